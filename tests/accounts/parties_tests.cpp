// The parties tab and the quick-add window in the signed-in main window.
#include <QApplication>
#include <QStyle>
#include <QHeaderView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "accounts/money/moneypage.h"
#include "accounts/money/moneystore.h"
#include "accounts/parties/frmwldw.h"
#include "accounts/parties/partiespage.h"
#include "accounts/parties/partystore.h"
#include "excel/importrules.h"
#include "excel/importstore.h"
#include "platform/forms/datagrid.h"
#include "platform/excel/sheetreader.h"
#include "platform/forms/skincontrols.h"
#include "platform/gridprint/gridprint.h"
#include "platform/jet/jet.h"
#include "tests/common/controls.h"
#include "tests/common/keyoutcome.h"
#include "tests/common/gridclicks.h"
#include "tests/common/pdftext.h"
#include "tests/common/urlcatcher.h"
#include "tests/shell/nav_fixture.h"
#include "trade/entrystore.h"
#include "trade/purchasepage.h"
#include "trade/salespage.h"

namespace {

// Fixture on NavTest that signs in, shows the main window on the parties tab and reads KhGHS back
// through the shared connection, so each test compares what the window did with what the book
// holds.
class PartiesTab : public NavTest {
protected:
    void SetUp() override
    {
        NavTest::SetUp();
        // Asserted in SetUp, so no test runs against a login that failed to open the database.
        ASSERT_TRUE(login()->databaseReady());
    }

    PartiesPage* page() const { return Frm_shopmanage->page<PartiesPage>(); }
    // The dataset behind the parties grid; listed() and rowOf() read their rows from it.
    jet::Dataset& list() const { return Frm_shopmanage->lists().ADOQ; }
    static jet::Connection& db() { return Frmdataconn->adoConn; }

    // Inserts a party straight into KhGHS with its kind as text, a fixed phone 0571 and an
    // optional salesman, and returns its new PeoId. The kinds' test pairs '1' with customers, '2'
    // with suppliers and '3' with 往来单位.
    static qint64 party(int type, const QString& name, const QString& salesman = {})
    {
        db().execute(QStringLiteral("insert into KhGHS (Peocode, Peotype, Peoywy, PeoTel) values (?,?,?,'0571')"),
                     {name, QString::number(type), salesman});
        return db().lastInsertId();
    }

    // Reads one column of the row with this PeoId, or "<gone>" when no row is left, so one helper
    // checks both deletes and edits.
    static QString stored(qint64 id, const QString& column)
    {
        jet::Dataset q(&db());
        q.setSql(QStringLiteral("select * from KhGHS where PeoId=?"), {id});
        q.open();
        return q.isEmpty() ? QStringLiteral("<gone>") : q.fieldByName(column).asString();
    }

    // Counts rows holding exactly this name under this kind: 0 means absent, 1 present once.
    static int stored(const QString& name, int type)
    {
        jet::Dataset q(&db());
        q.setSql(QStringLiteral("select PeoId from KhGHS where Peocode=? and Peotype=?"), {name, QString::number(type)});
        q.open();
        return q.recordCount();
    }

    // Short names in list order.
    QStringList listed() const
    {
        QStringList out;
        // Column 1 is the short name; column 0 is hidden in every kind's layout.
        for (int r = 0; r < list().recordCount(); ++r)
            out << list().text(r, 1);
        return out;
    }

    // -1 when the name is not listed.
    int rowOf(const QString& name) const { return int(listed().indexOf(name)); }

    // The main window on a 1366x768 screen, active, on the given tab.
    PartiesPage* shown(Cmd entry)
    {
        // The window must be active before the command runs, because tests below send keys to its
        // widgets; processEvents then lets the page lay out before it is returned.
        Frm_shopmanage->resize(1366, 740);
        Frm_shopmanage->show();
        QApplication::setActiveWindow(Frm_shopmanage);
        EXPECT_TRUE(QTest::qWaitForWindowActive(Frm_shopmanage));
        Frm_shopmanage->run(entry);
        QApplication::processEvents();
        return page();
    }

    // A click on the row's short name.
    void click(int row, Qt::KeyboardModifiers mods = {}) { clickCell(page()->DBGridEh5, row, 1, mods); }

    // Layout files sit in the fixture directory's newcolumn folder, one per kind.
    QString layoutFile(const QString& file) const { return dir.filePath(QStringLiteral("newcolumn/") + file); }
};

// The three buttons beside the list switch between the kinds of party.
TEST_F(PartiesTab, EachKindsButtonShowsItsWordsListAndLayout)
{
    // One party of each kind, so each kind's list must show only its own name.
    party(1, QStringLiteral("顾客甲"));
    party(2, QStringLiteral("供货商乙"));
    party(3, QStringLiteral("单位丙"));
    signIn(QStringLiteral("超级用户"));
    shown(Cmd::SBKhglClick);
    struct Kind {
        const char* button;
        const char* word;
        const char* file;
        const char* only;
    };
    // Button 26 lists suppliers, 27 往来单位 and 28 customers, each with its own layout file.
    const Kind kinds[] = {{"spSkinButton26", "供货商", "ghscolumn.ini", "供货商乙"},
                          {"spSkinButton27", "往来单位", "wldwcolumn.ini", "单位丙"},
                          {"spSkinButton28", "客户", "khcolumn.ini", "顾客甲"}};
    for (const Kind& k : kinds) {
        const QString word = QString::fromUtf8(k.word);
        SCOPED_TRACE(k.word);
        clickButton(page(), QString::fromLatin1(k.button));
        // All three buttons stay on spSkinTabSheet7; only the kind word, the list and the layout
        // change.
        EXPECT_EQ(currentPage(), QStringLiteral("spSkinTabSheet7"));
        EXPECT_EQ(page()->curpeokind, word);
        EXPECT_EQ(Frm_shopmanage->spSkinTabSheet7->windowTitle(), word + QStringLiteral("清单"));
        EXPECT_EQ(page()->spSkinGroupBox1->title(), word + QStringLiteral("管理"));
        EXPECT_EQ(page()->spSkinLabel41->text(), word + QStringLiteral("名称(必填)"));
        EXPECT_EQ(page()->spSkinLabel46->text(), word + QStringLiteral("姓名"));
        EXPECT_EQ(page()->spSkinLabel47->text(), word + QStringLiteral("公司名"));
        EXPECT_EQ(listed(), QStringList{QString::fromUtf8(k.only)});
        EXPECT_EQ(list().fieldNames().at(1), word + QStringLiteral("简称"));
        // The layout file exists after each switch, and its 17 columns keep the first and last
        // hidden, with the widths checked below.
        EXPECT_TRUE(QFile::exists(layoutFile(QString::fromUtf8(k.file))));
        const auto cols = page()->DBGridEh5->columns();
        ASSERT_EQ(cols.size(), 17u);
        EXPECT_FALSE(cols[0].visible);
        EXPECT_FALSE(cols[16].visible);
        EXPECT_EQ(cols[1].width, 80);
        EXPECT_EQ(cols[15].width, 90);
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

// At 1366x768 the list has room: telephone numbers, mobiles and addresses
// show whole, for every kind of party.
TEST_F(PartiesTab, PhonesAndAddressesShowWholeWhereTheListHasRoom)
{
    // The same name goes under all three kinds, since names clash only within a kind; the long
    // phone numbers and address are what must fit.
    for (int type : {1, 2, 3}) {
        const qint64 id = party(type, QStringLiteral("滨江五金店"));
        db().execute(QStringLiteral("update KhGHS set PeoTel=?, Peomobil=?, PeoAddr=? where PeoId=?"),
                     {QStringLiteral("0571-88801234"), QStringLiteral("13900001111"),
                      QStringLiteral("杭州市滨江区江南大道一千零八十八号"), id});
    }
    signIn(QStringLiteral("超级用户"));
    Frm_shopmanage->resize(1366, 740);
    Frm_shopmanage->show();
    // The three commands open the tab for the three kinds, and each must list just its one party.
    for (const Cmd entry : {Cmd::SBKhglClick, Cmd::MenuItem6Click, Cmd::MenuwldwClick}) {
        Frm_shopmanage->run(entry);
        QApplication::processEvents();
        forms::DataGrid* g = page()->DBGridEh5;
        ASSERT_EQ(list().recordCount(), 1);
        // A section shows its text whole when it is at least the text's pixel advance plus, on
        // each side, the style's focus-frame margin and one more pixel.
        const int margin = g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1;
        for (const char* field : {"联系电话", "手机", "通讯地址"}) {
            const int pos = list().fieldIndex(QString::fromUtf8(field));
            const QString text = list().text(0, pos);
            EXPECT_GE(g->horizontalHeader()->sectionSize(pos), g->fontMetrics().horizontalAdvance(text) + 2 * margin)
                << field << " " << text.toStdString();
        }
    }
}

TEST_F(PartiesTab, WithoutTheRightNothingOpens)
{
    // rkright alone gives no right to the parties tab: the command shows the refusal, leaves the
    // current page, and sets no kind.
    signInWith({QStringLiteral("rkright")});
    Frm_shopmanage->run(Cmd::MenuItem6Click);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("对不起，您无此权限")});
    EXPECT_NE(currentPage(), QStringLiteral("spSkinTabSheet7"));
    EXPECT_TRUE(page()->curpeokind.isEmpty());
}

// MenuItem6Click opens the tab for suppliers, so the party is saved as kind 2, trimmed of its
// spaces and keeping its apostrophe.
TEST_F(PartiesTab, AddSavesThePanelAndReloads)
{
    signIn(QStringLiteral("超级用户"));
    PartiesPage* p = shown(Cmd::MenuItem6Click);
    p->EdPeoName->setText(QStringLiteral(" O'Neil "));
    p->MemoPeoAddr->setText(QStringLiteral("King's Road"));
    p->edpeosex->setText(QStringLiteral("男"));
    clickButton(p->SBKHGLAdd);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("供货商增加成功")});
    EXPECT_EQ(listed(), QStringList{QStringLiteral("O'Neil")});
    EXPECT_EQ(stored(QStringLiteral("O'Neil"), 2), 1);
    // The list load empties the text fields; the combos keep theirs.
    EXPECT_TRUE(p->EdPeoName->text().isEmpty());
    EXPECT_TRUE(p->MemoPeoAddr->text().isEmpty());
    EXPECT_EQ(p->edpeosex->text(), QStringLiteral("男"));

    // Clears the recorded messages so each later check sees only what the next step said.
    script->clear();
    p->EdPeoName->setText(QStringLiteral("o'neil"));
    // A name that differs only in case is refused as a duplicate.
    clickButton(p->SBKHGLAdd);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("该供货商简称已被使用,请重新输入另外一个供货商简称")});
    script->clear();
    p->EdPeoName->clear();
    // F2 from a field of the panel.
    QTest::keyClick(p->EdPeoTel, Qt::Key_F2);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("供货商名称不能为空！")});
    EXPECT_EQ(listed().size(), 1);
    script->clear();

    // The row back in the panel, found by search.
    click(0);
    // The click loads the row into the panel, address included.
    EXPECT_EQ(p->MemoPeoAddr->text(), QStringLiteral("King's Road"));
    clickButton(p->SBKHGLQuery);
    EXPECT_TRUE(p->PalKhgl->isVisible());
    EXPECT_TRUE(p->Memokhfind->toPlainText().startsWith(QStringLiteral("您可以输入供货商名称")));
    p->EdfindKh->setText(QStringLiteral("nobody"));
    // A search that finds nothing hides the panel and leaves the list empty.
    clickButton(p->SBFindKH);
    EXPECT_FALSE(p->PalKhgl->isVisible());
    EXPECT_TRUE(listed().isEmpty());
    // 全部记录 in the search panel lists everything again; 取消 only closes it.
    clickButton(p->SBKHGLQuery);
    clickButton(p->SBFINDKhglALL);
    EXPECT_FALSE(p->PalKhgl->isVisible());
    EXPECT_EQ(listed(), QStringList{QStringLiteral("O'Neil")});
    clickButton(p->SBKHGLQuery);
    p->EdfindKh->setText(QStringLiteral("king's"));
    clickButton(p->SBCANCELFIND);
    EXPECT_FALSE(p->PalKhgl->isVisible());
    // The search reruns with whatever the box holds after 取消, and it must still list the one
    // supplier.
    clickButton(p->SBKHGLQuery);
    clickButton(p->SBFindKH);
    EXPECT_EQ(listed(), QStringList{QStringLiteral("O'Neil")});
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

// The edit goes to the row last clicked into the panel (Ann), not to the row under the dataset
// cursor (Bob), and Bob keeps his inserted name and phone.
TEST_F(PartiesTab, ModifyAfterMovingTheCursorWritesTheClickedRow)
{
    const qint64 ann = party(1, QStringLiteral("Ann"));
    const qint64 bob = party(1, QStringLiteral("Bob"));
    signIn(QStringLiteral("超级用户"));
    PartiesPage* p = shown(Cmd::SBKhglClick);
    click(rowOf(QStringLiteral("Ann")));
    EXPECT_TRUE(p->SBKHGLEdit->isEnabled());
    // The cursor goes on to Bob's row; the panel still holds Ann.
    QTest::keyClick(p->DBGridEh5, rowOf(QStringLiteral("Bob")) > rowOf(QStringLiteral("Ann")) ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(list().recNo(), rowOf(QStringLiteral("Bob")));
    p->EdPeoName->setText(QStringLiteral("Anna"));
    p->EdPeoTel->setText(QStringLiteral("88"));
    clickButton(p->SBKHGLEdit);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("客户修改成功！")});
    EXPECT_EQ(stored(ann, QStringLiteral("Peocode")), QStringLiteral("Anna"));
    EXPECT_EQ(stored(ann, QStringLiteral("PeoTel")), QStringLiteral("88"));
    EXPECT_EQ(stored(bob, QStringLiteral("Peocode")), QStringLiteral("Bob"));
    EXPECT_EQ(stored(bob, QStringLiteral("PeoTel")), QStringLiteral("0571"));
    // The list shows the new text; the panel keeps its own.
    EXPECT_TRUE(listed().contains(QStringLiteral("Anna")));
    EXPECT_EQ(p->EdPeoName->text(), QStringLiteral("Anna"));

    script->clear();
    p->EdPeoName->setText(QStringLiteral("BOB"));
    clickButton(p->SBKHGLEdit);
    // Renaming Ann's row to "BOB" clashes with Bob whatever the case, and nothing is written.
    EXPECT_EQ(messages(), QStringList{QStringLiteral("该客户简称已被使用,请重新输入另外一个客户简称")});
    EXPECT_EQ(stored(ann, QStringLiteral("Peocode")), QStringLiteral("Anna"));

    // After a reload no row is chosen: F4 writes nothing.
    clickButton(p->SBKHGLAll);
    EXPECT_FALSE(p->SBKHGLEdit->isEnabled());
    script->clear();
    p->EdPeoName->setText(QStringLiteral("Zed"));
    QTest::keyClick(p->EdPeoName, Qt::Key_F4);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("请选择您要修改的记录。")});
    EXPECT_EQ(stored(ann, QStringLiteral("Peocode")), QStringLiteral("Anna"));
    EXPECT_EQ(stored(bob, QStringLiteral("Peocode")), QStringLiteral("Bob"));
}

TEST_F(PartiesTab, DeleteActsOnChosenRowsOnly)
{
    for (const char* n : {"A", "B", "C", "D"})
        party(1, QString::fromLatin1(n));
    signIn(QStringLiteral("超级用户"));
    PartiesPage* p = shown(Cmd::SBKhglClick);

    // A reload forgets the row clicked before it: F3 deletes nothing.
    click(0);
    clickButton(p->SBKHGLAll);
    EXPECT_FALSE(p->SBKHGLDel->isEnabled());
    QTest::keyClick(p->DBGridEh5, Qt::Key_F3);
    // F3 with no chosen row reports the table as empty and deletes nothing.
    EXPECT_EQ(messages(), QStringList{QStringLiteral("当前表记录为空。")});
    EXPECT_EQ(listed().size(), 4);

    // Sorted by a click on the short name's title, twice: last name first.
    clickTitle(p->DBGridEh5, 1);
    clickTitle(p->DBGridEh5, 1);
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("D"), QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(p->DBGridEh5->sortMarker(1), forms::SortMarker::Down);

    // Three rows chosen with Ctrl: the question counts them.
    script->clear();
    click(0);
    click(1, Qt::ControlModifier);
    click(2, Qt::ControlModifier);
    // Queues Yes for the confirmation the delete asks next.
    script->answer(forms::Reply::Yes);
    clickButton(p->SBKHGLDel);
    // The question counts the three chosen rows; after the delete the chosen ids are cleared.
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("您确定要删除选中的这3条记录吗？！"), QStringLiteral("删除记录成功！")}));
    for (const char* n : {"D", "C", "B"})
        EXPECT_EQ(stored(QString::fromLatin1(n), 1), 0) << n;
    EXPECT_EQ(listed(), QStringList{QStringLiteral("A")});
    EXPECT_TRUE(p->selid.isEmpty());

    // One row, answered No: it stays.
    script->clear();
    click(0);
    // A No answer leaves A in the book, and only the question is recorded.
    script->answer(forms::Reply::No);
    clickButton(p->SBKHGLDel);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("您确定要删除这条记录吗？！")});
    EXPECT_EQ(stored(QStringLiteral("A"), 1), 1);
}

TEST_F(PartiesTab, EnterGoesOnToTheNextFieldOfTheEntryOrder)
{
    signIn(QStringLiteral("超级用户"));
    PartiesPage* p = shown(Cmd::SBKhglClick);
    enterEdit(p->EdPeoName);
    // Return in the name field moves focus to the phone field, the next one in the page's entry
    // order.
    pressKey(p->EdPeoName, Qt::Key_Return);
    EXPECT_TRUE(p->EdPeoTel->hasFocus());
}

// Every key of the page's map (the list and the panel's fields and buttons)
// and of the search box's, and what it did. Before the key a party not yet
// listed is in the book, so a reload shows; the search box holds "bob".
struct PartyKey {
    // Test name suffix, and the label PrintTo prints.
    const char* name;
    // When set, the search panel is opened and "bob" typed into its box before the key.
    bool searchOpen;
    bool chosen;  // Ann clicked in the list first
    // Object name of the widget that gets the key, looked up under the page.
    const char* control;
    int key;
    const char* outcome;  // as PartyKeys::outcome writes it; empty: nothing
};

// Prints a case by its name, so failures show the name instead of the struct's raw bytes.
void PrintTo(const PartyKey& k, std::ostream* os)
{
    *os << k.name;
}

// Parameterised over PartyKey; outcome() turns whatever a key did into one string to compare.
class PartyKeys : public PartiesTab, public ::testing::WithParamInterface<PartyKey> {
protected:
    // Messages (not the file dialog), the workbook written, the print's
    // title, the search panel left open (and whether the caret is in its
    // box), a reloaded list (how many rows).
    QString outcome(int rowsBefore, const QString& file, const gridprint::PreviewScript& prints) const
    {
        QStringList parts;
        for (const QString& m : messages())
            parts << "msg:" + m;
        // Shared helpers append the export and print parts, which the cases expect as
        // "export:<title>" and "print:<title>".
        addExported(parts, file);
        addPrinted(parts, prints);
        // An open panel is reported, together with whether its search box holds the focus.
        if (page()->PalKhgl->isVisible())
            parts << (page()->EdfindKh->hasFocus() ? "panel, caret in it" : "panel");
        // Only a changed row count shows a reload. rowsBefore was taken after Cid was inserted but
        // before any reload, so a reload reads 3 rows.
        if (list().recordCount() != rowsBefore)
            parts << QStringLiteral("list:%1").arg(list().recordCount());
        return parts.join(QLatin1Char('|'));
    }
};

TEST_P(PartyKeys, KeyRunsItsAction)
{
    const PartyKey& c = GetParam();
    party(1, QStringLiteral("Ann"));
    party(1, QStringLiteral("Bob"));
    signIn(QStringLiteral("超级用户"));
    PartiesPage* p = shown(Cmd::SBKhglClick);
    if (c.chosen)
        click(rowOf(QStringLiteral("Ann")));
    if (c.searchOpen) {
        clickButton(p->SBKHGLQuery);
        p->EdfindKh->setText(QStringLiteral("bob"));
    }
    // Cid is written after the page is shown, so it appears only if the key reloads the list.
    party(1, QStringLiteral("Cid"));
    const int before = list().recordCount();
    const QString file = dir.filePath(QStringLiteral("keys.xlsx"));
    script->clear();
    // The export's save dialog is answered with this path.
    script->answerFile(file);
    // Catches the open the export asks for, while prints records each preview shown.
    UrlCatcher opened;
    gridprint::PreviewScript prints;
    pressKey(control<QWidget>(p, QString::fromLatin1(c.control)), c.key);
    EXPECT_EQ(outcome(before, file, prints).toStdString(), c.outcome);
}

// F3 asks its question but, with no answer queued, deletes nothing. F4 saves the clicked Ann and
// reloads to 3 rows. In the search box, F6 runs the search for bob and lists 1 row, F5 lists all
// 3, and Esc closes the panel and does nothing else.
INSTANTIATE_TEST_SUITE_P(
    Keys, PartyKeys,
    ::testing::Values(
        // The page's map.
        PartyKey{"F2", false, false, "EdPeoTel", Qt::Key_F2, "msg:客户名称不能为空！"},
        PartyKey{"F3", false, true, "DBGridEh5", Qt::Key_F3, "msg:您确定要删除这条记录吗？！"},
        PartyKey{"F4", false, true, "EdPeoName", Qt::Key_F4, "msg:客户修改成功！|list:3"},
        PartyKey{"F5", false, false, "EdPeoQQ", Qt::Key_F5, "list:3"},
        PartyKey{"F6", false, false, "DBGridEh5", Qt::Key_F6, "panel, caret in it"},
        PartyKey{"F7", false, false, "SBKHGLQuery", Qt::Key_F7, "export:客户清单"},
        PartyKey{"F8", false, false, "SBKHGLAll", Qt::Key_F8, "print:客户清单"},
        // The search box's map.
        PartyKey{"SearchF6", true, false, "EdfindKh", Qt::Key_F6, "list:1"},
        PartyKey{"SearchF5", true, false, "EdfindKh", Qt::Key_F5, "list:3"},
        PartyKey{"SearchEsc", true, false, "EdfindKh", Qt::Key_Escape, ""}),
    [](const ::testing::TestParamInfo<PartyKey>& info) { return std::string(info.param.name); });

TEST_F(PartiesTab, NoEditRightRefusesModifyAndDelete)
{
    const qint64 id = party(1, QStringLiteral("A"));
    // Noeditright takes away editing: both buttons answer with the refusal and end up disabled,
    // and the row keeps its name.
    signInWith({QStringLiteral("khglright"), QStringLiteral("Noeditright")});
    PartiesPage* p = shown(Cmd::SBKhglClick);
    click(0);
    p->EdPeoName->setText(QStringLiteral("Z"));
    clickButton(p->SBKHGLEdit);
    clickButton(p->SBKHGLDel);
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("您无此权限。"), QStringLiteral("您无此权限。")}));
    EXPECT_FALSE(p->SBKHGLEdit->isEnabled());
    EXPECT_FALSE(p->SBKHGLDel->isEnabled());
    EXPECT_EQ(stored(id, QStringLiteral("Peocode")), QStringLiteral("A"));
}

// These rights hold the user to parties under their own salesman. The party for 员工1 is inserted
// after sign-in, and only it is listed, never 员工9's.
TEST_F(PartiesTab, UserHeldToOwnPartiesSeesAndAddsOnlyThose)
{
    party(1, QStringLiteral("别人的"), QStringLiteral("员工9"));
    signInWith({QStringLiteral("khglright"), QStringLiteral("Nockqtyhright"), QStringLiteral("ggyhright")});
    party(1, QStringLiteral("我的"), QStringLiteral("员工1"));
    Frm_shopmanage->run(Cmd::SBKhglClick);
    PartiesPage* p = page();
    EXPECT_EQ(listed(), QStringList{QStringLiteral("我的")});
    // The salesman box is fixed to the user's own name.
    EXPECT_FALSE(p->edPeoywy->isEnabled());
    EXPECT_EQ(p->edPeoywy->text(), QStringLiteral("员工1"));
    p->EdPeoName->setText(QStringLiteral("新的"));
    p->SBKHGLAddClick();
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("新的"), QStringLiteral("我的")}));
    // A search text with quotes and an or clause lists nothing rather than widening the filter.
    p->EdfindKh->setText(QStringLiteral("') or ('1'='1"));
    p->SBFindKHClick();
    EXPECT_TRUE(listed().isEmpty());
}

// Without the restricting right the user sees another salesman's party, and clicking it fills the
// salesman box with 员工9. The new party is still saved under the signed-in user's own name.
TEST_F(PartiesTab, AUserHeldToHisNameAddsUnderItAfterClickingAnothersParty)
{
    party(1, QStringLiteral("别人的"), QStringLiteral("员工9"));
    signInWith({QStringLiteral("khglright"), QStringLiteral("ggyhright")});
    PartiesPage* p = shown(Cmd::SBKhglClick);
    click(rowOf(QStringLiteral("别人的")));
    EXPECT_EQ(p->edPeoywy->text(), QStringLiteral("员工9"));
    p->EdPeoName->setText(QStringLiteral("新的"));
    clickButton(p->SBKHGLAdd);
    jet::Dataset q(&db());
    q.setSql(QStringLiteral("select Peoywy from KhGHS where Peocode='新的'"));
    q.open();
    ASSERT_FALSE(q.isEmpty());
    EXPECT_EQ(q.field(0).asString(), Frm_shopmanage->context().curusername);
}

// With the layout file removed, the search still lists without a message, writes the file again
// and keeps the first column hidden.
TEST_F(PartiesTab, SearchFallsBackToDefaultLayoutWhenTheFileIsGone)
{
    party(1, QStringLiteral("A"));
    signIn(QStringLiteral("超级用户"));
    Frm_shopmanage->run(Cmd::SBKhglClick);
    ASSERT_TRUE(QFile::remove(layoutFile(QStringLiteral("khcolumn.ini"))));
    page()->EdfindKh->setText(QStringLiteral("A"));
    page()->SBFindKHClick();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    EXPECT_EQ(listed(), QStringList{QStringLiteral("A")});
    EXPECT_TRUE(QFile::exists(layoutFile(QStringLiteral("khcolumn.ini"))));
    EXPECT_FALSE(page()->DBGridEh5->columns()[0].visible);
}

// ------------------------------------------------------------------ quick-add

TEST_F(PartiesTab, QuickAddFromThePurchasePanelPutsTheSupplierIntoItsCombo)
{
    party(1, QStringLiteral("老王"));  // a customer: free as a supplier's name
    signIn(QStringLiteral("超级用户"));
    Frm_shopmanage->run(Cmd::SBCgjhClick);
    PurchasePage* purchase = Frm_shopmanage->page<PurchasePage>();
    ASSERT_TRUE(FrmWLDW);
    QString caption, label;
    bool ywyEnabled = false;
    // WhenModal runs the callback once the modal window shows, so the window's state is read and
    // filled while it is open.
    WhenModal save([&](QWidget* w) {
        caption = w->windowTitle();
        label = FrmWLDW->spSkinLabel41->text();
        ywyEnabled = FrmWLDW->edPeoywy->isEnabled();
        FrmWLDW->EdPeoName->setText(QStringLiteral(" 老王 "));
        FrmWLDW->EdPeoTel->setText(QStringLiteral("0571"));
        // Enter in the note saves.
        QTest::keyClick(FrmWLDW->MemoPeoMemo, Qt::Key_Return);
    });
    purchase->spSkinButton15->click();
    ASSERT_TRUE(save.ran());
    EXPECT_EQ(caption, QStringLiteral("新添供货商"));
    EXPECT_EQ(label, QStringLiteral("供货商简称（必填）"));
    EXPECT_TRUE(ywyEnabled);
    EXPECT_EQ(purchase->Com_Ghs->text(), QStringLiteral("老王"));
    EXPECT_TRUE(purchase->Com_Ghs->items().toList().contains(QStringLiteral("老王")));
    // 老王 is now in the book twice, once as a supplier and once as a customer.
    EXPECT_EQ(stored(QStringLiteral("老王"), 2), 1);
    EXPECT_EQ(stored(QStringLiteral("老王"), 1), 1);
}

// KhGHS.Peocode holds 20 characters. Every path that writes the parties book
// takes no more: a box typed into stops at 20, and a store handed a longer
// name past any box refuses it with nothing written, as the import does.
TEST_F(PartiesTab, NoPathStoresAPartyLongerThanTheBookHolds)
{
    signIn(QStringLiteral("超级用户"));
    // Typed as the keyboard sends them (QTest types Latin-1 only).
    const auto thirty = [](char16_t c) { return QString(30, QChar(c)); };
    const auto kept = [](char16_t c) { return QString(20, QChar(c)); };
    // Runs SQL that yields one value and returns that value as an integer.
    const auto number = [](const char* sql) {
        jet::Dataset q(&db());
        q.setSql(QString::fromUtf8(sql));
        q.open();
        return q.field(0).asInteger();
    };
    const auto partner = [&](char16_t c) {
        jet::Dataset q(&db());
        q.setSql(QStringLiteral("select 往来单位 from zjsz where 往来单位 like ?"), {QString(QChar(c)) + u'%'});
        q.open();
        return q.isEmpty() ? QStringLiteral("<none>") : q.field(0).asString();
    };

    // Typed into the windows' boxes: cut to the column and saved.
    const struct {
        const char* path;
        char16_t letter;
        int kind;
        std::function<void(const QString&)> type;
        QString says;
    } typed[] = {
        {"the parties page", u'a', 1,
         [&](const QString& t) {
             PartiesPage* p = shown(Cmd::SBKhglClick);
             QTest::keyClicks(p->EdPeoName, t);
             clickButton(p->SBKHGLAdd);
         },
         QStringLiteral("客户增加成功")},
        {"the quick-add window", u'b', 2,
         [&](const QString& t) {
             Frm_shopmanage->run(Cmd::SBCgjhClick);
             script->clear();  // the tab's own tip
             WhenModal save([&](QWidget*) {
                 QTest::keyClicks(FrmWLDW->EdPeoName, t);
                 // spSkinButton7 saves the quick-add window, as the duplicate test below also
                 // relies on.
                 clickButton(FrmWLDW->spSkinButton7);
             });
             Frm_shopmanage->page<PurchasePage>()->spSkinButton15->click();
             EXPECT_TRUE(save.ran());
         },
         QString()},
        {"其他收支's partner", u'c', 3,
         [&](const QString& t) {
             Frm_shopmanage->run(Cmd::SBSZClick);
             MoneyPage* m = Frm_shopmanage->page<MoneyPage>();
             m->ComHdmc->setText(QStringLiteral("房租(经营支出)"));
             m->SZje->setText(QStringLiteral("100"));
             m->comwldw->setFocus();
             QTest::keyClicks(m->comwldw->lineEdit(), t);
             // The partner combo itself stops at 20 characters before anything is saved.
             EXPECT_EQ(m->comwldw->text(), kept(u'c'));
             clickButton(m->szADDbtn);
         },
         QStringLiteral("登记成功！")},
    };
    for (const auto& c : typed) {
        SCOPED_TRACE(c.path);
        script->clear();
        c.type(thirty(c.letter));
        // The quick-add path expects no message at all.
        EXPECT_EQ(messages(), c.says.isEmpty() ? QStringList() : QStringList{c.says}) << messages().join('|').toStdString();
        EXPECT_EQ(stored(kept(c.letter), c.kind), 1);
    }
    // The money entry's partner is stored cut to 20 characters as well.
    EXPECT_EQ(partner(u'c'), kept(u'c'));

    // Handed to the stores past any box: refused, nothing written.
    const qint64 old = party(1, QStringLiteral("老客户"));
    trade::EntryRow sale;
    sale.item = {QStringLiteral("文具"), QStringLiteral("铅笔"), QStringLiteral("HB"), QStringLiteral("001")};
    // Price, quantity, total and paid are all 1.
    sale.price = sale.quantity = sale.total = sale.paid = 1;
    sale.date = QDate(2024, 5, 1);
    excel::SheetData sheet;
    // The header cell names the short-name column; row 2 gets the name.
    sheet.set(1, 1, QStringLiteral("客户简称"));
    const struct {
        const char* path;
        char16_t letter;
        std::function<QString(const QString&)> write;  // what the refusal says
    } handed[] = {
        {"addParty", u'd', [](const QString& t) {
             parties::PartyFields f;
             f.name = t;
             try {
                 parties::addParty(db(), 1, f);
             } catch (const jet::Error& e) {
                 return e.message();
             }
             return QStringLiteral("<stored>");
         }},
        {"modifyParty", u'e', [&](const QString& t) {
             parties::PartyFields f;
             f.name = t;
             try {
                 parties::modifyParty(db(), old, 1, f);
             } catch (const jet::Error& e) {
                 return e.message();
             }
             return QStringLiteral("<stored>");
         }},
        {"an income row's new partner", u'f', [](const QString& t) {
             try {
                 money::addEntry(db(), {QStringLiteral("房租(经营支出)"), t, QStringLiteral("超级用户"),
                                        QDate(2024, 5, 1), QStringLiteral("100"), QString()});
             } catch (const jet::Error& e) {
                 return e.message();
             }
             return QStringLiteral("<stored>");
         }},
        {"a sale's new customer", u'g', [&](const QString& t) {
             // The first 20 letters plus two more characters make 22, still over the column.
             sale.party = t.left(20) + QStringLiteral("超长");  // fits no column
             try {
                 trade::saveEntry(db(), trade::SalesEntrySide(), sale, QString(), {});
             } catch (const jet::Error& e) {
                 return e.message();
             }
             return QStringLiteral("<stored>");
         }},
        {"the parties import", u'h', [&](const QString& t) {
             sheet.set(2, 1, t);
             excelimport::ImportRequest r;
             // The import's field names come from opening the target's own SQL.
             r.target = excelimport::chooseTarget(QStringLiteral("客户清单"), 0, 0);
             jet::Dataset q(&db());
             q.setSql(r.target.TargetSql);
             q.open();
             r.fieldNames = q.fieldNames();
             r.today = QDate(2024, 5, 1);
             r.now = QDateTime(r.today, QTime(9, 0));
             const excelimport::ImportOutcome out = excelimport::runImport(db(), sheet, r);
             // A Cancelled import hands back its message; any other outcome counts as stored.
             return out.kind == excelimport::ImportOutcome::Cancelled ? out.message : QStringLiteral("<stored>");
         }},
    };
    // Counts taken before the handed paths run, to show below that no refused path wrote a row.
    const auto before = number("select count(*) from KhGHS");
    const auto rows = number("select count(*) from zjsz")
                        + number("select count(*) from ypck");
    for (const auto& c : handed) {
        SCOPED_TRACE(c.path);
        const QString said = c.write(thirty(c.letter));
        // Each refusal says the value goes over the maximum length.
        EXPECT_TRUE(said.contains(QStringLiteral("超过了最大长度"))) << said.toStdString();
    }
    EXPECT_EQ(number("select count(*) from KhGHS"), before);
    EXPECT_EQ(number("select count(*) from zjsz")
                  + number("select count(*) from ypck"),
              rows);
    EXPECT_EQ(stored(old, QStringLiteral("Peocode")), QStringLiteral("老客户"));
    // The longest name in the book is 20 characters: the typed rows were cut to fit and nothing
    // longer got in.
    EXPECT_EQ(number("select max(length(Peocode)) from KhGHS"), 20);
}

TEST_F(PartiesTab, QuickAddKeepsTheWindowOpenOnADuplicateAndEscLeavesThePanel)
{
    party(1, QStringLiteral("Ann"));
    signIn(QStringLiteral("超级用户"));
    Frm_shopmanage->run(Cmd::SBXschClick);
    SalesPage* sales = Frm_shopmanage->page<SalesPage>();
    sales->Com_Kh->setText(QStringLiteral("before"));
    bool stayedOpen = false;
    QString shownName;
    WhenModal dup([&](QWidget*) {
        shownName = FrmWLDW->EdPeoName->text();  // every show starts empty
        FrmWLDW->EdPeoName->setText(QStringLiteral("ANN"));
        // ANN clashes with the customer Ann. The window stays open after the refusal, Esc then
        // closes it, and the sales combo keeps its text.
        clickButton(FrmWLDW->spSkinButton7);
        stayedOpen = FrmWLDW->isVisible();
        QTest::keyClick(FrmWLDW->EdPeoName, Qt::Key_Escape);
    });
    // Text left in the box before the window shows, which the showing must clear.
    FrmWLDW->EdPeoName->setText(QStringLiteral("left over"));
    sales->spSkinButton13->click();
    ASSERT_TRUE(dup.ran());
    EXPECT_TRUE(shownName.isEmpty());
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("该客户简称已被使用,请重新输入另外一个客户简称")});
    EXPECT_EQ(sales->Com_Kh->text(), QStringLiteral("before"));
    EXPECT_EQ(stored(QStringLiteral("Ann"), 1), 1);
}

// Each showing of the quick-add window puts the caret in the short name,
// wherever the last one left it.
TEST_F(PartiesTab, EachShowingOfTheQuickAddStartsInTheShortName)
{
    signIn(QStringLiteral("超级用户"));
    shown(Cmd::SBXschClick);
    for (int showing = 1; showing <= 2; ++showing) {
        QString caret;
        WhenModal leave([&](QWidget*) {
            caret = FrmWLDW->focusWidget() ? FrmWLDW->focusWidget()->objectName() : QString();
            // The caret is left in the phone field before Esc, so the second showing proves the
            // window moves it back.
            enterEdit(FrmWLDW->EdPeoTel);
            pressKey(FrmWLDW->EdPeoTel, Qt::Key_Escape);
        });
        Frm_shopmanage->page<SalesPage>()->spSkinButton13->click();
        ASSERT_TRUE(leave.ran());
        EXPECT_EQ(caret.toStdString(), "EdPeoName") << "showing " << showing;
    }
}

// The keys of the quick-add window, opened from the sales panel: Enter saves
// and Esc leaves from any field, but an open list takes its own Enter and Esc.
struct QuickAddKey {
    const char* name;
    // Object name of the widget under the quick-add window that gets the key.
    const char* control;
    bool listOpen;  // the sex list opened and its first item highlighted first
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* outcome;  // as the test writes it
};

void PrintTo(const QuickAddKey& k, std::ostream* os)
{
    *os << k.name;
}

class QuickAddKeys : public PartiesTab, public ::testing::WithParamInterface<QuickAddKey> {};

TEST_P(QuickAddKeys, KeyRunsItsAction)
{
    const QuickAddKey& c = GetParam();
    signIn(QStringLiteral("超级用户"));
    shown(Cmd::SBXschClick);
    SalesPage* sales = Frm_shopmanage->page<SalesPage>();
    QString window;
    WhenModal act([&](QWidget*) {
        // A name is filled first, so a key that saves has a valid party to save.
        FrmWLDW->EdPeoName->setText(QStringLiteral("Dan"));
        auto* target = FrmWLDW->findChild<QWidget*>(QString::fromLatin1(c.control));
        ASSERT_NE(target, nullptr) << c.control;
        if (c.listOpen) {
            // Alt+Down opens the sex combo's list and Down highlights its first item, which the
            // ReturnInTheOpenList case expects to be 男.
            pressKey(target, Qt::Key_Down, Qt::AltModifier);
            ASSERT_TRUE(FrmWLDW->edpeosex->droppedDown());
            pressKey(target, Qt::Key_Down);
        }
        pressKey(target, c.key, c.modifiers);
        // Records whether the window closed, and any sex the key chose.
        window = FrmWLDW->isVisible() ? QStringLiteral("open") : QStringLiteral("closed");
        if (!FrmWLDW->edpeosex->text().isEmpty())
            window += "|sex:" + FrmWLDW->edpeosex->text();
    });
    sales->spSkinButton13->click();
    ASSERT_TRUE(act.ran());
    QString outcome = window;
    // Only when customer Dan was saved does the outcome add the sales combo's text.
    if (stored(QStringLiteral("Dan"), 1) > 0)
        outcome += "|saved, customer:" + sales->Com_Kh->text();
    EXPECT_EQ(outcome.toStdString(), c.outcome);
}

// Return and keypad Enter save and close from plain fields, and Esc closes without saving. With
// the list open, Return only picks 男 and Esc only closes the list, and the window stays open.
INSTANTIATE_TEST_SUITE_P(
    Keys, QuickAddKeys,
    ::testing::Values(QuickAddKey{"Return", "EdPeoTel", false, Qt::Key_Return, {}, "closed|saved, customer:Dan"},
                      QuickAddKey{"Enter", "MemoPeoAddr", false, Qt::Key_Enter, Qt::KeypadModifier,
                                  "closed|saved, customer:Dan"},
                      QuickAddKey{"Esc", "EdPeoQQ", false, Qt::Key_Escape, {}, "closed"},
                      QuickAddKey{"ReturnInTheOpenList", "edpeosex", true, Qt::Key_Return, {}, "open|sex:男"},
                      QuickAddKey{"EscInTheOpenList", "edpeosex", true, Qt::Key_Escape, {}, "open"}),
    [](const ::testing::TestParamInfo<QuickAddKey>& info) { return std::string(info.param.name); });

TEST_F(PartiesTab, QuickAddForAnEmployeeFixesTheSalesman)
{
    // An employee signed in with rkright finds the salesman box fixed in the quick-add, and the
    // new supplier is stored under 员工1.
    signInWith({QStringLiteral("rkright")});
    shown(Cmd::SBCgjhClick);
    bool ywyEnabled = true;
    WhenModal save([&](QWidget*) {
        ywyEnabled = FrmWLDW->edPeoywy->isEnabled();
        FrmWLDW->EdPeoName->setText(QStringLiteral("新供"));
        clickButton(FrmWLDW->spSkinButton7);
    });
    clickButton(Frm_shopmanage->page<PurchasePage>()->spSkinButton15);
    ASSERT_TRUE(save.ran());
    EXPECT_FALSE(ywyEnabled);
    jet::Dataset q(&db());
    q.setSql(QStringLiteral("select Peoywy from KhGHS where Peocode='新供' and Peotype='2'"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("Peoywy")).asString(), QStringLiteral("员工1"));
}

}  // namespace

namespace {

TEST_F(PartiesTab, PrintAndExportTheListUnderTheKindsTitle)
{
    party(2, QStringLiteral("O'Neil"));
    party(2, QStringLiteral("华强"));
    signIn(QStringLiteral("超级用户"));
    PartiesPage* p = shown(Cmd::MenuItem6Click);
    ASSERT_EQ(listed().size(), 2);

    // A print before it left other texts on the shared printer.
    gridprint::GridPrinter& printer = Frm_shopmanage->gridPrinter();
    // Another report's text is left on the shared printer; the parties print must not carry it
    // into the PDF.
    printer.settings().afterGrid = {QStringLiteral("月销售统计")};
    gridprint::PreviewScript prints;
    clickButton(p->SBKHGLPrint);
    // One preview is shown, and writePdf then renders the printer's current job.
    ASSERT_EQ(prints.shown().size(), 1u);
    const QString pdf = dir.filePath(QStringLiteral("parties.pdf"));
    ASSERT_TRUE(printer.writePdf(pdf));
    QString error;
    const QString text = testpdf::pdfText(pdf, false, &error);
    ASSERT_FALSE(text.isEmpty()) << error.toStdString();
    // The PDF holds the kind's title, both names and the print-date label.
    for (const char* shown : {"供货商清单", "O'Neil", "华强", "打印日期:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown;
    EXPECT_FALSE(text.contains(QStringLiteral("月销售统计")));

    // The button's own part and the first item of its menu both export.
    const QString file = dir.filePath(QStringLiteral("parties.xlsx"));
    const QString again = dir.filePath(QStringLiteral("again.xlsx"));
    // Two file answers, used in order by the button and then the menu item.
    script->answerFile(file);
    script->answerFile(again);
    UrlCatcher opened;
    clickButton(p->SBKHGLExcel);
    chooseMenuItem(p->PopEXCEL, QStringLiteral("导出EXCEL"));
    for (const QString& f : {file, again}) {
        excel::SheetData sheet;
        ASSERT_TRUE(excel::readFirstSheet(f, &sheet, &error)) << error.toStdString();
        // Cell (1,2) holds the title in each workbook.
        EXPECT_EQ(sheet.text(1, 2), QStringLiteral("供货商清单"));
        QStringList written;
        for (int r = sheet.firstRow(); r <= sheet.lastRow(); ++r)
            for (int c = sheet.firstColumn(); c <= sheet.lastColumn(); ++c)
                written << sheet.text(r, c);
        EXPECT_TRUE(written.contains(QStringLiteral("O'Neil")));
        EXPECT_TRUE(written.contains(QStringLiteral("华强")));
    }
    // Each export asks to open its file once, and the first open is the button's.
    ASSERT_EQ(opened.urls.size(), 2);
    EXPECT_EQ(opened.urls[0].toLocalFile(), file);
}

// 导入EXCEL in the Excel button's menu and 短信群发 open their windows.
TEST_F(PartiesTab, TheImportItemAndTheSmsButtonOpenTheirWindows)
{
    signIn(QStringLiteral("超级用户"));
    PartiesPage* p = shown(Cmd::SBKhglClick);
    QStringList opened;
    for (int i = 0; i < 2; ++i) {
        // Records the modal window's object name and rejects the window so the loop can go on.
        WhenModal close([&opened](QWidget* w) {
            opened << w->objectName();
            static_cast<QDialog*>(w)->reject();
        });
        if (i == 0)
            chooseMenuItem(p->PopEXCEL, QStringLiteral("导入EXCEL"));
        else
            clickButton(p->BTdxqf);
        ASSERT_TRUE(close.ran()) << i;
    }
    // The import item opens FrmDREXECEL and the SMS button FrmQFDXPT.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("FrmDREXECEL"), QStringLiteral("FrmQFDXPT")}));
}

// The customer list of a shop of 300 customers prints one customer a line:
// columns as wide as their contents, phone numbers whole, empty columns narrow.
TEST_F(PartiesTab, CustomerListPrintsOneCustomerALine)
{
    const char* const surnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄"};
    const char* const kinds[] = {"五金店", "超市", "便利店", "建材行", "日杂店"};
    const char* const streets[] = {"文三路", "莫干山路", "延安路", "解放路", "凤起路"};
    const char* const districts[] = {"西湖区", "拱墅区", "上城区", "滨江区"};
    // A fixed seed, so every run makes the same 300 customers.
    unsigned seed = 7;
    auto next = [&seed](unsigned below) {
        // A linear congruential step, in which unsigned arithmetic wraps modulo 2^32.
        seed = seed * 1103515245u + 12345u;
        // Shifting out the low 8 bits drops the bits that repeat with the shortest periods in such
        // a generator.
        return (seed >> 8) % below;
    };
    QStringList mobiles;
    {
        // One transaction for the 300 inserts, committed once.
        jet::Transaction t(db());
        for (int i = 0; i < 300; ++i) {
            const QString surname = QString::fromUtf8(surnames[next(8)]);
            const QString code = surname + QStringLiteral("记") + QString::fromUtf8(kinds[next(5)]) + QString::number(i);
            // 100000000 + next(899999999) always has nine digits, so every mobile is "15" plus
            // nine digits, eleven in all.
            const QString mobile = QStringLiteral("15%1").arg(100000000 + next(899999999), 9, 10, QLatin1Char('0'));
            // A landline when next(10) < 6 and a QQ number when next(10) < 4; the email exists
            // only with a QQ number. No row sets a fax, so that column stays empty.
            const QString tel = next(10) < 6 ? QStringLiteral("0571-8%1").arg(next(10000000), 7, 10, QLatin1Char('0'))
                                             : QString();
            const QString qq = next(10) < 4 ? QString::number(10000000 + next(899999999)) : QString();
            db().execute(QStringLiteral("insert into KhGHS (Peocode, Peotype, PeoContPeoname, PeoCompanyname, PeoTel, "
                                        "Peomobil, PeoQQ, PeoEmail, PeoAddr, Peoywy) values (?,'1',?,?,?,?,?,?,?,?)"),
                         {code, surname + QStringLiteral("伟"), QStringLiteral("杭州") + code + QStringLiteral("有限公司"),
                          tel, mobile, qq, qq.isEmpty() ? QString() : qq + QStringLiteral("@qq.com"),
                          QStringLiteral("杭州市") + QString::fromUtf8(districts[next(4)]) +
                              QString::fromUtf8(streets[next(5)]) + QString::number(1 + next(399)) + QStringLiteral("号"),
                          QStringLiteral("店长")});
            mobiles << mobile;
        }
        t.commit();
    }
    signIn(QStringLiteral("超级用户"));
    PartiesPage* page = shown(Cmd::SBKhglClick);
    ASSERT_EQ(listed().size(), 300);

    gridprint::PreviewScript prints;
    // F8 on the grid prints the list.
    pressKey(page->DBGridEh5, Qt::Key_F8);
    ASSERT_EQ(prints.shown().size(), 1u);
    const gridprint::PageModel& m = prints.last().pages;
    int cells = 0;
    for (int p = 0; p < m.pageCount(); ++p)
        for (const gridprint::PrintItem& it : m.items(p))
            if (it.kind == gridprint::ItemKind::Cell) {
                ++cells;
                // Every cell paints on exactly one line, and the count below needs one cell per
                // customer and column.
                EXPECT_EQ(m.paintedLines(it), 1) << it.text.toStdString();
            }
    EXPECT_EQ(cells, 300 * int(m.columns().size()));
    // 300 lines must fit in at most 8 pages.
    EXPECT_LE(m.pageCount(), 8);
    double fax = 0, address = 0;
    for (const gridprint::PrintColumn& c : m.columns()) {
        if (c.title == QStringLiteral("传真")) fax = c.width;
        if (c.title == QStringLiteral("通讯地址")) address = c.width;
    }
    EXPECT_GT(fax, 0);
    // The empty fax column keeps some width but stays under 1/2.5 of the address column's width.
    EXPECT_LT(fax * 2.5, address);

    // In the PDF each customer's line holds the name and the mobile number.
    const QString pdf = dir.filePath(QStringLiteral("customers.pdf"));
    ASSERT_TRUE(Frm_shopmanage->gridPrinter().writePdf(pdf));
    QString error;
    const QString text = testpdf::pdfText(pdf, true, &error);
    ASSERT_FALSE(text.isEmpty()) << error.toStdString();
    int whole = 0;
    for (const QString& line : text.split(u'\n')) {
        // The first word of a PDF line is taken as a customer's short name.
        const QString name = line.simplified().section(u' ', 0, 0);
        const int i = int(listed().indexOf(name));
        // The list shows customers in the reverse of their insertion order, so list row i is
        // insert 299 - i and its mobile is mobiles[299 - i].
        if (i >= 0 && line.contains(mobiles[299 - i]))
            ++whole;
    }
    EXPECT_EQ(whole, 300);
}

}  // namespace
