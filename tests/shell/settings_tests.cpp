/*
 * Checks how the program stores its settings and where they show up on screen. It covers the rule
 * that a Sys value is written only when it differs from what is stored, or from the default when
 * the key is absent, and the defaults that reads fall back on. It also drives each settings window
 * through its menu entry or command: the start-with-session window, the print header, the default
 * record range, and the about box. Windows are answered through WhenModal, which runs the callback
 * while the window is shown modally. Each check then reads back the settings file, the autostart
 * entry, the column layout file or the messages shown.
 */
#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "accounts/commission/frmygtc.h"
#include "accounts/stats/amountpages.h"
#include "accounts/stockpage.h"
#include "nav_fixture.h"
#include "platform/forms/skincontrols.h"
#include "platform/report/modal.h"
#include "platform/os/inifile.h"
#include "shop/clock.h"
#include "shop/settings.h"
#include "shell/settingswindows.h"
#include "tests/common/filesizelimit.h"
#include "tests/common/otheruser.h"

#include <optional>

#include <sys/stat.h>

namespace {

const QString kSys = QStringLiteral("Sys");

// Base fixture for these tests; its sysValue reads the file again on each call, so it always sees
// what is on disk rather than any cached state.
class Settings : public NavTest {
protected:
    QString sysValue(const char* key) const
    {
        // The "<absent>" fallback lets a check tell a key that was never written from one stored
        // empty, as with top2 and top1 in the print header test.
        return os::IniFile(settingsFile()).readString(kSys, QString::fromLatin1(key), QStringLiteral("<absent>"));
    }
};

TEST_F(Settings, WriteWhenChanged)
{
    // Each case sets the file's starting contents, which writer to call, the default that writer
    // compares against when the key is missing, and whether the file's bytes must change.
    struct Case {
        const char* file;  // nullptr: no settings file
        bool integer;
        const char* key;
        const char* value;
        const char* readDefault;
        bool written;
    };
    // The last row only works if lower-case section and key names are matched: the stored 2 then
    // differs from the 0 being written. If the stored 2 were not seen, 0 would equal the default 0
    // and nothing would be written.
    const Case cases[] = {
        // No file: written unconditionally, also a value equal to the default.
        {nullptr, false, "filename", "A", "A", true},
        {nullptr, true, "CGJHJL", "0", "0", true},
        // File without the key: the default is what is compared.
        {"[Sys]\nother=1\n", false, "filename", "A", "A", false},
        {"[Sys]\nother=1\n", false, "filename", "B", "A", true},
        {"[Sys]\nother=1\n", true, "CGJHJL", "0", "0", false},
        {"[Sys]\nother=1\n", true, "CGJHJL", "2", "0", true},
        // Key present: the stored value is what is compared.
        {"[Sys]\nfilename=  A  \n", false, "filename", "A", "", false},
        {"[Sys]\nfilename=A\n", false, "filename", "B", "A", true},
        {"[Sys]\nfilename=A\n", false, "filename", "", "", true},
        {"[Sys]\nCGJHJL=03\n", true, "CGJHJL", "3", "0", false},
        {"[sys]\ncgjhjl=2\n", true, "CGJHJL", "0", "0", true},
    };
    for (const Case& c : cases) {
        // Removed every round, so a case with no file really starts without one and no case
        // inherits the previous one's write.
        QFile::remove(settingsFile());
        if (c.file)
            writeAll(settingsFile(), QByteArray(c.file));
        // Byte snapshot taken before the write; "not written" means these exact bytes remain,
        // including padding such as "  A  ".
        const QByteArray before = readAll(settingsFile());
        const QString key = QString::fromLatin1(c.key);
        const QString value = QString::fromUtf8(c.value);
        bool ok = false;
        if (c.integer)
            ok = WriteSysInteger(key, value.toInt(), QString::fromUtf8(c.readDefault).toInt());
        else
            ok = WriteSysString(key, value, QString::fromUtf8(c.readDefault));
        // Success is expected even when the write is skipped because nothing changed.
        EXPECT_TRUE(ok);
        const QString where = QStringLiteral("%1 %2=%3").arg(QString::fromUtf8(c.file ? c.file : "(no file)"), key, value);
        if (c.written) {
            // A write must both change the bytes and read back as the new value, so touching the
            // file without storing the key is caught.
            EXPECT_NE(readAll(settingsFile()), before) << where.toStdString();
            EXPECT_EQ(os::IniFile(settingsFile()).readString(kSys, key, QStringLiteral("<absent>")), value)
                << where.toStdString();
        } else {
            EXPECT_EQ(readAll(settingsFile()), before) << where.toStdString();
        }
    }
}

TEST_F(Settings, KeysAreReadWithTheirDefaults)
{
    // Only XSNR2 and kcsl are stored; every other read must come from its own default.
    writeAll(settingsFile(), "[Sys]\nXSNR2=1\nkcsl=5\n");
    EXPECT_EQ(ReadSys(sys::CGJHJL), 0);
    EXPECT_EQ(ReadSys(sys::RBYGTCSJD), 1);
    EXPECT_TRUE(ReadSys(sys::XSNR1));
    EXPECT_TRUE(ReadSys(sys::XSNR2));
    EXPECT_FALSE(ReadSys(sys::DAYXSNR3));
    EXPECT_EQ(ReadSys(sys::EdYGTCBL), QStringLiteral("0.05"));
    EXPECT_EQ(ReadSys(sys::kcsl), QStringLiteral("5"));
    // The same key is read with two defaults, 1 at start and 0 in the window, which is why the two
    // can disagree when the key is absent.
    EXPECT_EQ(ReadSys(sys::RBKJZDYXSOFTAtStart), 1);
    EXPECT_EQ(ReadSys(sys::RBKJZDYXSOFTInWindow), 0);
}

class SystemSettings : public Settings {
protected:
    // Opens the window through its menu entry; `act` works on it while it is up.
    void open(const std::function<void(TFrmXTSZ*)>& act)
    {
        // Leftover windows are rejected, so use() returns even when act did not close the window
        // itself.
        WhenModal m([&act](QWidget* w) {
            auto* x = qobject_cast<TFrmXTSZ*>(w);
            ASSERT_NE(x, nullptr);
            act(x);
            if (x->isVisible())
                x->reject();
        });
        use("NXTSZ");
        EXPECT_TRUE(m.ran());
    }
    void choose(int index, int* shownIndex = nullptr)
    {
        // The shown index is captured before the click, so it reflects what the window loaded from
        // the settings, not the new choice.
        open([index, shownIndex](TFrmXTSZ* x) {
            if (shownIndex)
                *shownIndex = x->RBKJZDYXSOFT->itemIndex();
            clickButton(x->RBKJZDYXSOFT->button(index));
            clickButton(x->Btsure);
            EXPECT_FALSE(x->isVisible());
        });
    }
};

TEST_F(SystemSettings, NotRunningAtStartRemovesTheEntryAndBackAgainWritesIt)
{
    showSignedIn(QStringLiteral("超级用户"));
    // Creates the autostart entry first, so the first choice of 1 has something to remove.
    ASSERT_TRUE(SetStartWithSession(true));
    int shown = -1;
    // Opened with the entry present the window shows 0; choosing 1 stores the key and removes the
    // entry.
    choose(1, &shown);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(sysValue("RBKJZDYXSOFT"), QStringLiteral("1"));
    EXPECT_FALSE(QFile::exists(autostartEntry()));

    // Also when there is no entry to remove.
    choose(1, &shown);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(QFile::exists(autostartEntry()));

    // Switching back to 0 writes the entry, which must name this program's own executable path.
    choose(0, &shown);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(sysValue("RBKJZDYXSOFT"), QStringLiteral("0"));
    EXPECT_TRUE(readAll(autostartEntry()).contains(QCoreApplication::applicationFilePath().toUtf8()));
}

TEST_F(SystemSettings, CancelChangesNothing)
{
    showSignedIn(QStringLiteral("超级用户"));
    const QByteArray before = readAll(settingsFile());
    open([](TFrmXTSZ* x) {
        clickButton(x->RBKJZDYXSOFT->button(1));
        // Btclose leaves both the settings file bytes and the absent entry untouched, although a
        // choice was clicked.
        clickButton(x->Btclose);
        EXPECT_FALSE(x->isVisible());
    });
    EXPECT_EQ(readAll(settingsFile()), before);
    EXPECT_FALSE(QFile::exists(autostartEntry()));
}

// The settings file has no RBKJZDYXSOFT: the window shows 开机自动运行软件 while the
// program does not register itself; 确定 unchanged writes the entry but not the
// key, and the next start does not write the entry again.
TEST_F(SystemSettings, WithoutTheKeyTheWindowAndTheStartDisagree)
{
    showSignedIn(QStringLiteral("超级用户"));
    ASSERT_TRUE(QFile::exists(settingsFile()));
    EXPECT_FALSE(QFile::exists(autostartEntry()));
    int shown = -1;
    // The absent key reads as 0 in the window, and 0 equals the default, so the key stays
    // unwritten while the entry is still created.
    choose(0, &shown);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(QFile::exists(autostartEntry()));
    EXPECT_EQ(sysValue("RBKJZDYXSOFT"), QStringLiteral("<absent>"));

    QFile::remove(autostartEntry());
    // The main window is deleted so signIn builds a new one and runs the start logic again.
    delete Frm_shopmanage;
    signIn(QStringLiteral("超级用户"));
    // At start the absent key reads as 1, so the removed entry is not written back.
    EXPECT_FALSE(QFile::exists(autostartEntry()));

    // With the key at 0, every start writes the entry again.
    os::IniFile(settingsFile()).writeInteger(kSys, QStringLiteral("RBKJZDYXSOFT"), 0);
    delete Frm_shopmanage;
    signIn(QStringLiteral("超级用户"));
    EXPECT_TRUE(QFile::exists(autostartEntry()));
}

TEST_F(Settings, PrintHeaderWithoutSettingsFileStoresAllThreeKeys)
{
    TFrmGSSZ w;
    // With no file, each key is written even when empty, as the no-file cases of WriteWhenChanged
    // require; hence top2 is stored empty.
    ASSERT_FALSE(QFile::exists(settingsFile()));
    w.show();
    w.edtop1->setText(QStringLiteral("甲公司"));
    w.edtop3->setText(QStringLiteral("长街1号"));
    clickButton(w.btn1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(sysValue("top1"), QStringLiteral("甲公司"));
    EXPECT_EQ(sysValue("top2"), QString());
    EXPECT_EQ(sysValue("top3"), QStringLiteral("长街1号"));
}

TEST_F(Settings, PrintHeaderReadsStoresByTheRuleAndCancels)
{
    showSignedIn(QStringLiteral("超级用户"));
    ASSERT_NE(FrmGSSZ, nullptr);  // made with the main window
    os::IniFile(settingsFile()).writeString(kSys, QStringLiteral("top1"), QStringLiteral("乙商行"));

    QString shown;
    {
        WhenModal m([&shown](QWidget* w) {
            auto* g = qobject_cast<TFrmGSSZ*>(w);
            ASSERT_NE(g, nullptr);
            shown = g->edtop1->text();
            // Clearing top1 differs from the stored 乙商行, so an empty value is written; top2 was
            // empty and equals its empty default, so it stays absent.
            g->edtop1->clear();
            clickButton(g->btn1);
        });
        // The print menu's 打印信息设置.
        use("N3");
        EXPECT_TRUE(m.ran());
        EXPECT_FALSE(m.leftOpen());
    }
    EXPECT_EQ(shown, QStringLiteral("乙商行"));
    // Cleared: stored empty. Empty edits equal the empty default: not written.
    EXPECT_EQ(sysValue("top1"), QString());
    EXPECT_EQ(sysValue("top2"), QStringLiteral("<absent>"));

    const QByteArray before = readAll(settingsFile());
    {
        WhenModal m([](QWidget* w) {
            auto* g = static_cast<TFrmGSSZ*>(w);
            g->edtop2->setText(QStringLiteral("555"));
            // spSkinButton11 closes the window without saving; the changed top2 must not reach the
            // file.
            clickButton(g->spSkinButton11);
            EXPECT_FALSE(g->isVisible());
        });
        use("N3");
        EXPECT_TRUE(m.ran());
        EXPECT_FALSE(m.leftOpen());
    }
    EXPECT_EQ(readAll(settingsFile()), before);
}

// The default range window, opened from the last entry of a list's range menu.
class RecordRange : public Settings {
protected:
    void SetUp() override
    {
        Settings::SetUp();
        // A fixed date, 2014-06-12, makes titles such as 2014年 and 2014年6月 predictable for the
        // chosen ranges.
        shop::setClock([] { return QDate(2014, 6, 12); });
    }
    void TearDown() override
    {
        // Restores the real clock so later tests are not tied to this date.
        shop::setClock({});
        Settings::TearDown();
    }
    // The first six items are the ranges.
    static QList<int> checkedItems(QMenu* menu)
    {
        // Collects the indexes of the checked actions among the first six; any item after them is
        // ignored.
        QList<int> r;
        for (int i = 0; i < 6; ++i) {
            if (menu->actions()[i]->isChecked())
                r << i;
        }
        return r;
    }
    // Runs the menu entry; in the window, picks `index` and presses 确定 (or 取消).
    void pick(const char* entry, int index, bool ok, int* shownIndex, bool* purchase)
    {
        // The pointers are captured by value, so the callback writes the window's state into the
        // caller's variables.
        WhenModal m([=](QWidget* w) {
            auto* r = qobject_cast<TFrmJMCSSZ*>(w);
            ASSERT_NE(r, nullptr);
            *shownIndex = r->GPCSJL->itemIndex();
            *purchase = r->IsPurchaseList;
            clickButton(r->GPCSJL->button(index));
            clickButton(ok ? r->spSkinButton5 : r->spSkinButton11);
            EXPECT_FALSE(r->isVisible());
        });
        use(entry);
        EXPECT_TRUE(m.ran());
        EXPECT_FALSE(m.leftOpen());
    }
    QString listTitle(const char* box) const
    {
        auto* b = Frm_shopmanage->findChild<QGroupBox*>(QString::fromLatin1(box));
        // An empty title when the box is missing makes the comparison fail instead of
        // dereferencing null.
        return b ? b->title() : QString();
    }
};

TEST_F(RecordRange, ThisYearStoresTheIndexChecksAndLoadsIt)
{
    showSignedIn(QStringLiteral("超级用户"));
    QMenu* menu = Frm_shopmanage->findChild<QMenu*>(QStringLiteral("POPCGJL"));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(checkedItems(menu), QList<int>{0});  // the stored default, 全部记录
    ASSERT_EQ(listTitle("GPCG"), QStringLiteral("全部采购进货记录合计"));

    int shown = -1;
    bool purchase = false;
    // Index 3 gives a this-year range: with the fixed clock the title becomes 2014年采购进货记录合计, and
    // the index is stored as CGJHJL.
    pick("cgmrfw", 3, true, &shown, &purchase);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(purchase);
    EXPECT_EQ(sysValue("CGJHJL"), QStringLiteral("3"));
    EXPECT_EQ(checkedItems(menu), QList<int>{3});
    EXPECT_EQ(listTitle("GPCG"), QStringLiteral("2014年采购进货记录合计"));

    // Cancel: the index stays, and the mark cleared before showing stays
    // cleared; the list is not loaded again.
    pick("cgmrfw", 1, false, &shown, &purchase);
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(sysValue("CGJHJL"), QStringLiteral("3"));
    EXPECT_TRUE(checkedItems(menu).isEmpty());
    EXPECT_EQ(listTitle("GPCG"), QStringLiteral("2014年采购进货记录合计"));
}

TEST_F(RecordRange, SalesListUsesItsOwnKey)
{
    showSignedIn(QStringLiteral("超级用户"));
    Frm_shopmanage->ActivatePage(Frm_shopmanage->spSkinTabSheet2);
    QMenu* menu = Frm_shopmanage->findChild<QMenu*>(QStringLiteral("POPXSJL"));
    ASSERT_NE(menu, nullptr);
    int shown = -1;
    bool purchase = true;
    // On the sales list, index 2 yields 2014年6月 from the fixed clock and is stored under XSCHJL
    // only.
    pick("xsmrfw", 2, true, &shown, &purchase);
    EXPECT_FALSE(purchase);
    EXPECT_EQ(sysValue("XSCHJL"), QStringLiteral("2"));
    EXPECT_EQ(sysValue("CGJHJL"), QStringLiteral("<absent>"));
    EXPECT_EQ(checkedItems(menu), QList<int>{2});
    EXPECT_EQ(listTitle("GPXS"), QStringLiteral("2014年6月销售出货记录合计"));
}

// A settings file the account may not write (read-only, another owner's): each
// window that saves settings says so, naming the file, and the file stays as
// it was. A window's 确定 says it at every press; choices stored as the user
// goes (ticks, a tab left) are said once per window.
TEST_F(Settings, ASettingsFileThatCannotBeWrittenIsSaid)
{
    showSignedIn(QStringLiteral("超级用户"));
    writeAll(settingsFile(), "[Sys]\nfilename=Brimvale(绿色版)\ntop1=甲商行\n");
    const QByteArray before = readAll(settingsFile());
    // The expected message names the settings file's full path.
    const QString said = QStringLiteral("设置没有保存：无法写入设置文件 %1（没有写入权限）").arg(settingsFile());
    const auto inWindow = [](Cmd entry, const std::function<void(QWidget*)>& act) {
        WhenModal m([&](QWidget* w) {
            act(w);
            if (w->isVisible())
                static_cast<QDialog*>(w)->reject();
        });
        Frm_shopmanage->run(entry);
        EXPECT_TRUE(m.ran());
    };
    // Clicks 4 pixels from the left edge at half height rather than at the widget's centre.
    const auto tick = [](QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2)); };
    bool stayedOpen = false;
    const struct {
        const char* what;
        std::function<void()> act;
        int says;  // how often the message shows
    } cases[] = {
        {"系统设置 确定, twice",
         [&] {
             WhenModal m([&](QWidget* w) {
                 auto* x = qobject_cast<TFrmXTSZ*>(w);
                 clickButton(x->RBKJZDYXSOFT->button(1));
                 clickButton(x->Btsure);
                 // A second press must show the message again; the failed save keeps the window
                 // open, which stayedOpen checks.
                 clickButton(x->Btsure);
                 stayedOpen = x->isVisible();
                 x->reject();
             });
             use("NXTSZ");
             EXPECT_TRUE(m.ran());
             EXPECT_TRUE(stayedOpen);
         },
         2},
        {"打印信息设置 确定",
         [&] {
             inWindow(Cmd::N3Click, [](QWidget*) {
                 FrmGSSZ->edtop1->setText(QStringLiteral("乙商行"));
                 clickButton(FrmGSSZ->btn1);
             });
         },
         1},
        {"界面默认显示记录设置 确定",
         [&] {
             WhenModal m([](QWidget* w) {
                 auto* r = qobject_cast<TFrmJMCSSZ*>(w);
                 clickButton(r->GPCSJL->button(3));
                 clickButton(r->spSkinButton5);
                 if (r->isVisible())
                     r->reject();
             });
             use("cgmrfw");
             EXPECT_TRUE(m.ran());
         },
         1},
        {"库存报警 and 销售成本 ticked",
         [&] {
             Frm_shopmanage->run(Cmd::SBKCCKClick);
             auto* stock = Frm_shopmanage->page<StockPage>();
             tick(stock->Rbkcbj);
             // Two ticks in one window still give a single message, per the once-per-window rule.
             tick(stock->RBXSCB);
         },
         1},
        {"月销售统计's chart choice, the tab left",
         [&] {
             Frm_shopmanage->run(Cmd::N1Click);
             tick(Frm_shopmanage->page<MonthSalesPage>()->RBXSFS->button(1));
             Frm_shopmanage->run(Cmd::NRXSTJClick);
         },
         1},
        {"日销售统计's chart choice, the tab left",
         [&] {
             // Relies on the previous case having left the month page for the day page; reordering
             // the cases would tick a control on a page that is not shown.
             tick(Frm_shopmanage->page<DaySalesPage>()->RBDAYXSFS->button(1));
             Frm_shopmanage->run(Cmd::SBKCCKClick);
         },
         1},
        {"员工提成's rate",
         [&] {
             // Answers FrmYGTC's modal run: it sets the rate, presses BTCSTC, then returns
             // Rejected so the run ends.
             report::ModalScript modal;
             modal.then([](QDialog*) {
                 FrmYGTC->EdYGTCBL->setText(QStringLiteral("0.08"));
                 clickButton(FrmYGTC->BTCSTC);
                 return int(QDialog::Rejected);
             });
             Frm_shopmanage->run(Cmd::BTYGTCClick);
             EXPECT_EQ(modal.shown(), QStringList{QStringLiteral("FrmYGTC")});
         },
         1},
    };
    {
        // The unwritable state lasts only for this scope; the final byte comparison is made after
        // it ends.
        ReadOnlyForUs readOnly(dir.path(), {settingsFile()});
        ASSERT_TRUE(readOnly.active());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            script->clear();
            c.act();
            const QStringList shown = messages();
            EXPECT_EQ(shown.count(said), c.says) << shown.join(u'|').toStdString();
            // The total count must equal the expected message count, so no other message may
            // appear.
            EXPECT_EQ(shown.size(), c.says) << shown.join(u'|').toStdString();
        }
    }
    EXPECT_EQ(readAll(settingsFile()), before);
}

// A list whose column layout cannot be written (newcolumn/ read-only) says so
// once, naming the file, and still shows its list.
TEST_F(Settings, AColumnLayoutThatCannotBeWrittenIsSaidOnce)
{
    showSignedIn(QStringLiteral("超级用户"));
    const QString layout = dir.filePath(QStringLiteral("newcolumn/khcolumn.ini"));
    // Removed so the list has to write a new layout into the read-only folder.
    QFile::remove(layout);
    ReadOnlyForUs readOnly(dir.path(), {dir.filePath(QStringLiteral("newcolumn"))});
    ASSERT_TRUE(readOnly.active());
    script->clear();
    Frm_shopmanage->run(Cmd::SBKhglClick);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("设置没有保存：无法写入设置文件 %1（没有写入权限）").arg(layout)});
    EXPECT_EQ(currentPage(), QStringLiteral("spSkinTabSheet7"));
    Frm_shopmanage->run(Cmd::SBKhglClick);
    // The script is not cleared, so a size of 1 means opening the list again added no further
    // message.
    EXPECT_EQ(messages().size(), 1);
    EXPECT_FALSE(QFile::exists(layout));
}

// A list's column layout is written whole or not at all: a disk that takes
// only part of it (a size limit stands in) is said with the reason and leaves
// the earlier file byte for byte; a good write keeps an owner-only file so.
TEST_F(Settings, AColumnLayoutIsWrittenWholeWithItsModeOrSaysWhy)
{
    showSignedIn(QStringLiteral("超级用户"));
    const QString layout = dir.filePath(QStringLiteral("newcolumn/khcolumn.ini"));
    const QByteArray earlier = "a layout of another list\n";
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full disk" : "owner-only file");
        // The earlier contents do not match this list's layout, so the list writes its own.
        writeAll(layout, earlier);  // does not fit: the list writes its own
        ASSERT_TRUE(QFile::setPermissions(layout, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        script->clear();
        {
            // The size limit applies only inside this scope, while the list writes its layout.
            std::optional<FileSizeLimit> limit;
            if (full)
                limit.emplace(256);
            Frm_shopmanage->run(Cmd::SBKhglClick);
        }
        if (full) {
            EXPECT_EQ(messages(), QStringList{QStringLiteral("设置没有保存：无法写入设置文件 %1（文件超过了系统允许的大小）").arg(layout)});
            // A partial write must leave the earlier file exactly as it was.
            EXPECT_EQ(readAll(layout), earlier);
        } else {
            EXPECT_EQ(messages(), QStringList());
            EXPECT_TRUE(readAll(layout).startsWith("[grid]\n"));
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(layout).constData(), &st), 0);
            // After a good write, the owner-only mode 0600 set before the write is kept.
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
        // No temporary file is left behind in either case, hidden files included.
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("newcolumn"))).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden),
                  QStringList());
    }
}

TEST_F(Settings, AboutBoxShowsOnlyTheTitle)
{
    showSignedIn(QStringLiteral("超级用户"));
    ASSERT_NE(Frmabout, nullptr);
    EXPECT_EQ(Frmabout->Labrjmc->text(), QStringLiteral("Brimvale(绿色版)"));
    EXPECT_TRUE(Frmabout->Labbbh->text().isEmpty());
    bool shownModal = false;
    {
        WhenModal m([&shownModal](QWidget* w) {
            // The window counts only if it is Frmabout itself, with the title label visible and
            // the Labbbh label hidden.
            shownModal = w == Frmabout && Frmabout->Labrjmc->isVisible() && !Frmabout->Labbbh->isVisible();
            Frmabout->reject();
        });
        use("N7");
    }
    EXPECT_TRUE(shownModal);
}

}  // namespace
