// The column-layout files of the purchase and sales lists: written with the
// defaults when missing, read back, and never a reason for a load to fail.
#include <QDir>
#include <QFile>
#include <QStackedWidget>

#include "panels/columnlayout.h"
#include "tests/common/controls.h"
#include "trade_fixture.h"

namespace {

// Expected widths of the visible columns after a default layout. Entry i belongs to column i+1,
// because column 0 is hidden and has no width check. For example, kDefaultWidths[1] = 120 is
// column 2, the width that WidthsComeFromTheFileAtEveryLoad edits to 201.
const int kDefaultWidths[] = {120, 120, 110, 94, 75, 50, 50, 68, 65, 50, 60, 80, 120};  // columns 1 to 13

class Layouts : public TradeTest {
protected:
    void SetUp() override
    {
        TradeTest::SetUp();
        // Both lists get the same two rows, so purchase and sales start alike. The rows differ in
        // date, memo and the second value (2 against -1); after a reload only memo "a" is expected
        // to be listed.
        for (bool p : {true, false}) {
            addRow(p, {QStringLiteral("2014-06-01"), 2, 10, QStringLiteral("超级用户"), QStringLiteral("a")});
            addRow(p, {QStringLiteral("2014-06-02"), -1, 10, QStringLiteral("超级用户"), QStringLiteral("b")});
        }
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened reads as empty bytes. A caller's indexOf then gives -1, so
        // the ASSERT_GE in WidthsComeFromTheFileAtEveryLoad fails rather than editing at a bad
        // offset.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        // An ASSERT in a void helper returns only from the helper; the failure is still recorded,
        // but the calling test keeps running.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Truncate lets an empty write leave a zero-byte file, which the "empty" damage relies on.
        f.write(bytes);
    }
    static void expectDefaults(const forms::DataGrid* grid, const char* where)
    {
        // The loaders address columns by position: each shows the list's field there.
        const QStringList fields = grid->dataset()->fieldNames();
        // The size is asserted first, so the loop by position stays inside the grid's columns.
        ASSERT_EQ(int(grid->columns().size()), fields.size()) << where;
        for (int pos = 0; pos < fields.size(); ++pos)
            EXPECT_EQ(grid->column(pos).field, fields[pos]) << where << " column " << pos;
        // Only column 0 is checked as hidden, and widths only for columns 1 to 13. Any further
        // columns of a longer list go unchecked here.
        EXPECT_TRUE(grid->isColumnHidden(0)) << where;
        for (int pos = 1; pos <= 13; ++pos)
            EXPECT_EQ(grid->column(pos).width, kDefaultWidths[pos - 1]) << where << " column " << pos;
    }
    // Shows the page in the mode whose list uses `returns`.
    void showList(const PageView& v, bool returns)
    {
        // The purchase page is recognised by its tab sheet; any other view is driven as the sales
        // page.
        const bool purchasing = v.sheet == Frm_shopmanage->spSkinTabSheet1;
        if (returns)
            purchasing ? purchase()->MenuItem2Click() : sales()->MenuItem4Click();
        else
            purchasing ? purchase()->SBCgjhClick() : sales()->SBXschClick();
    }
};

TEST_F(Layouts, FirstLoadWritesEachListsFileWithTheDefaults)
{
    // With no folder before the frame opens, every file found below was written by this run's
    // loads.
    ASSERT_FALSE(QFileInfo::exists(layoutFolder()));
    openFrame();
    for (const PageView& v : views()) {
        for (bool returns : {false, true}) {
            showList(v, returns);
            const QString file = returns ? v.returnLayoutFile : v.layoutFile;
            const QString path = dir.filePath(QStringLiteral("newcolumn/") + file);
            ASSERT_TRUE(QFileInfo::exists(path)) << file.toStdString();
            expectDefaults(v.grid, v.name);

            // The file alone gives a fresh grid over the same list the same columns.
            forms::DataGrid fresh;
            fresh.setDataset(&lists().ADOQ);
            ASSERT_TRUE(fresh.loadLayout(path)) << file.toStdString();
            // A return list's file holds 16 columns and a plain list's 14. In a return file,
            // columns 14 and 15 are hidden as well as column 0.
            EXPECT_EQ(fresh.columns().size(), returns ? 16u : 14u);
            for (int pos = 0; pos < int(fresh.columns().size()); ++pos) {
                const bool hidden = pos == 0 || (returns && pos >= 14);
                EXPECT_EQ(fresh.isColumnHidden(pos), hidden) << file.toStdString() << " column " << pos;
                if (pos >= 1 && pos <= 13) {
                    EXPECT_EQ(fresh.column(pos).width, kDefaultWidths[pos - 1]) << file.toStdString() << pos;
                }
            }
        }
    }
    EXPECT_FALSE(errorShown());
}

TEST_F(Layouts, WidthsComeFromTheFileAtEveryLoad)
{
    openFrame();
    for (const PageView& v : views()) {
        showList(v, false);
        const QString path = layoutFilePath(v.layoutFile);
        QByteArray bytes = read(path);
        const int at = bytes.indexOf("[column2]");
        ASSERT_GE(at, 0);
        // Only the first "width=120" after the [column2] header changes. The 9 is the length of
        // "width=120", so it becomes "width=201" and the rest of the file stays in place.
        bytes.replace(bytes.indexOf("width=120", at), 9, "width=201");
        write(path, bytes);

        // This reload must pick up the edited width from the file rather than keep the grid's
        // current one.
        v.menu->actions().at(2)->trigger();
        EXPECT_EQ(v.grid->column(2).width, 201) << v.name;
        // Widths dragged in the grid are not written back.
        v.grid->setColumnWidth(3, 33);
        v.menu->actions().at(0)->trigger();
        // The 33 set by hand gives way to the file's 110 on the next load, which shows the grid
        // never wrote it back.
        EXPECT_EQ(v.grid->column(3).width, 110) << v.name;
        EXPECT_EQ(v.grid->column(2).width, 201) << v.name;
        EXPECT_EQ(v.grid->footerText(6), QStringLiteral("2")) << v.name;  // footers set after the file
    }
}

TEST_F(Layouts, MissingOrDamagedFileFallsBackToTheDefaults)
{
    struct Damage {
        const char* what;
        std::function<void(const QString& path)> apply;
    };
    // Each damage hits each page's plain-list file in turn. The last one puts the purchase return
    // file, laid out for 16 columns, in place of a 14-column file.
    const Damage damages[] = {
        {"missing", [](const QString& path) { QFile::remove(path); }},
        {"garbage", [](const QString& path) { write(path, "\x01\x02 not a layout\n[column0\n"); }},
        {"empty", [](const QString& path) { write(path, ""); }},
        {"future version", [](const QString& path) { write(path, "[grid]\nversion=2\ncolumns=1\n"); }},
        {"another list's columns",
         [](const QString& path) {
             QFile::remove(path);
             QFile::copy(QFileInfo(path).dir().filePath(QStringLiteral("cgthcolumn.ini")), path);
         }},
    };
    openFrame();
    // This makes cgthcolumn.ini exist before the copy damage needs it.
    showList(purchaseView(), true);  // writes the return list's file too
    for (const Damage& d : damages) {
        for (const PageView& v : views()) {
            showList(v, false);
            const QString path = layoutFilePath(v.layoutFile);
            d.apply(path);
            // Cleared so that the check for shown boxes covers only this reload and the range
            // load.
            script->clear();
            // The reload an add or a query runs, then a range load.
            EXPECT_NO_THROW(v.sheet == Frm_shopmanage->spSkinTabSheet1 ? purchase()->reloadList()
                                                                       : sales()->reloadList())
                << d.what << v.name;
            expectDefaults(v.grid, d.what);
            EXPECT_EQ(listedMemos(), QStringList{"a"}) << d.what << v.name;
            v.menu->actions().at(0)->trigger();
            expectDefaults(v.grid, d.what);
            EXPECT_TRUE(script->shown().isEmpty()) << d.what << " " << shownTexts().join('|').toStdString();
            // The file is sound again.
            forms::DataGrid fresh;
            fresh.setDataset(&lists().ADOQ);
            // The fallback rewrote the damaged file with the defaults, so a fresh grid now loads
            // it.
            EXPECT_TRUE(fresh.loadLayout(path)) << d.what << v.name;
        }
    }
}

TEST_F(Layouts, DeletedFolderComesBack)
{
    showFrame();
    Frm_shopmanage->ActivatePage(Frm_shopmanage->spSkinTabSheet2);
    // The folder is removed after the page is shown, so the find-all click alone must recreate
    // both the folder and the file.
    ASSERT_TRUE(QDir(layoutFolder()).removeRecursively());
    clickButton(sales()->But_findall);
    EXPECT_TRUE(QFileInfo::exists(layoutFilePath(QStringLiteral("xschcolumn.ini"))));
    expectDefaults(sales()->DBGridEh2, "sales");
}

TEST_F(Layouts, AnEmptyListKeepsTheFilesFootersButGetsItsCaption)
{
    openFrame();
    Frm_shopmanage->ActivatePage(Frm_shopmanage->spSkinTabSheet1);
    // The seeded rows fall on other days, so the list is empty while the title still carries the
    // date.
    chooseMenuItem(purchase()->POPCGJL, purchase()->POPCGJL->actions().at(1));  // today: no row
    EXPECT_EQ(lists().ADOQ.recordCount(), 0);
    EXPECT_EQ(purchase()->GPCG->title(), QStringLiteral("2014年6月12日采购进货记录合计"));
    EXPECT_FALSE(purchase()->DBGridEh1->footerShown());
    // With no rows, no footer is shown and column 5 keeps no sort marker.
    EXPECT_EQ(purchase()->DBGridEh1->sortMarker(5), forms::SortMarker::None);
}

}  // namespace
