#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "nav_fixture.h"
#include "platform/os/inifile.h"
#include "shop/settings.h"
#include "shell/settingswindows.h"

namespace {

const QString kSys = QStringLiteral("Sys");

class Settings : public NavTest {
protected:
    QString sysValue(const char* key) const
    {
        return os::IniFile(settingsFile()).readString(kSys, QString::fromLatin1(key), QStringLiteral("<absent>"));
    }
};

TEST_F(Settings, WriteWhenChanged)
{
    struct Case {
        const char* file;  // nullptr: no settings file
        bool integer;
        const char* key;
        const char* value;
        const char* readDefault;
        bool written;
    };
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
        QFile::remove(settingsFile());
        if (c.file)
            writeAll(settingsFile(), QByteArray(c.file));
        const QByteArray before = readAll(settingsFile());
        const QString key = QString::fromLatin1(c.key);
        const QString value = QString::fromUtf8(c.value);
        bool ok = false;
        if (c.integer)
            ok = WriteSysInteger(key, value.toInt(), QString::fromUtf8(c.readDefault).toInt());
        else
            ok = WriteSysString(key, value, QString::fromUtf8(c.readDefault));
        EXPECT_TRUE(ok);
        const QString where = QStringLiteral("%1 %2=%3").arg(QString::fromUtf8(c.file ? c.file : "(no file)"), key, value);
        if (c.written) {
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
    writeAll(settingsFile(), "[Sys]\nXSNR2=1\nkcsl=5\n");
    EXPECT_EQ(ReadSys(sys::CGJHJL), 0);
    EXPECT_EQ(ReadSys(sys::RBYGTCSJD), 1);
    EXPECT_TRUE(ReadSys(sys::XSNR1));
    EXPECT_TRUE(ReadSys(sys::XSNR2));
    EXPECT_FALSE(ReadSys(sys::DAYXSNR3));
    EXPECT_EQ(ReadSys(sys::EdYGTCBL), QStringLiteral("0.05"));
    EXPECT_EQ(ReadSys(sys::kcsl), QStringLiteral("5"));
    EXPECT_EQ(ReadSys(sys::RBKJZDYXSOFTAtStart), 1);
    EXPECT_EQ(ReadSys(sys::RBKJZDYXSOFTInWindow), 0);
}

class SystemSettings : public Settings {
protected:
    // Opens the window through its menu entry; `act` works on it while it is up.
    void open(const std::function<void(TFrmXTSZ*)>& act)
    {
        WhenModal m([&act](QWidget* w) {
            auto* x = qobject_cast<TFrmXTSZ*>(w);
            ASSERT_NE(x, nullptr);
            act(x);
            if (x->isVisible())
                x->reject();
        });
        Frm_shopmanage->NXTSZClick();
        EXPECT_TRUE(m.ran());
    }
    void choose(int index, int* shownIndex = nullptr)
    {
        open([index, shownIndex](TFrmXTSZ* x) {
            if (shownIndex)
                *shownIndex = x->RBKJZDYXSOFT->itemIndex();
            x->RBKJZDYXSOFT->button(index)->click();
            x->Btsure->click();
        });
    }
};

TEST_F(SystemSettings, NotRunningAtStartRemovesTheEntryAndBackAgainWritesIt)
{
    signIn(QStringLiteral("超级用户"));
    ASSERT_TRUE(SetStartWithSession(true));
    int shown = -1;
    choose(1, &shown);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(sysValue("RBKJZDYXSOFT"), QStringLiteral("1"));
    EXPECT_FALSE(QFile::exists(autostartEntry()));

    // Also when there is no entry to remove.
    choose(1, &shown);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(QFile::exists(autostartEntry()));

    choose(0, &shown);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(sysValue("RBKJZDYXSOFT"), QStringLiteral("0"));
    EXPECT_TRUE(readAll(autostartEntry()).contains(QCoreApplication::applicationFilePath().toUtf8()));
}

TEST_F(SystemSettings, CancelChangesNothing)
{
    signIn(QStringLiteral("超级用户"));
    const QByteArray before = readAll(settingsFile());
    open([](TFrmXTSZ* x) {
        x->RBKJZDYXSOFT->button(1)->click();
        x->Btclose->click();
    });
    EXPECT_EQ(readAll(settingsFile()), before);
    EXPECT_FALSE(QFile::exists(autostartEntry()));
}

// The settings file has no RBKJZDYXSOFT: the window shows 开机自动运行软件 while the
// program does not register itself; 确定 unchanged writes the entry but not the
// key, and the next start does not write the entry again.
TEST_F(SystemSettings, WithoutTheKeyTheWindowAndTheStartDisagree)
{
    signIn(QStringLiteral("超级用户"));
    ASSERT_TRUE(QFile::exists(settingsFile()));
    EXPECT_FALSE(QFile::exists(autostartEntry()));
    int shown = -1;
    choose(0, &shown);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(QFile::exists(autostartEntry()));
    EXPECT_EQ(sysValue("RBKJZDYXSOFT"), QStringLiteral("<absent>"));

    QFile::remove(autostartEntry());
    delete Frm_shopmanage;
    signIn(QStringLiteral("超级用户"));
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
    ASSERT_FALSE(QFile::exists(settingsFile()));
    w.FormShow();
    w.edtop1->setText(QStringLiteral("甲公司"));
    w.edtop3->setText(QStringLiteral("长街1号"));
    w.btn1Click();
    EXPECT_EQ(sysValue("top1"), QStringLiteral("甲公司"));
    EXPECT_EQ(sysValue("top2"), QString());
    EXPECT_EQ(sysValue("top3"), QStringLiteral("长街1号"));
}

TEST_F(Settings, PrintHeaderReadsStoresByTheRuleAndCancels)
{
    signIn(QStringLiteral("超级用户"));
    ASSERT_NE(FrmGSSZ, nullptr);  // made with the main window
    os::IniFile(settingsFile()).writeString(kSys, QStringLiteral("top1"), QStringLiteral("乙商行"));

    QString shown;
    {
        WhenModal m([&shown](QWidget* w) {
            auto* g = qobject_cast<TFrmGSSZ*>(w);
            ASSERT_NE(g, nullptr);
            shown = g->edtop1->text();
            g->edtop1->clear();
            g->btn1->click();
        });
        Frm_shopmanage->N3Click();
        EXPECT_TRUE(m.ran());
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
            g->spSkinButton11->click();
        });
        Frm_shopmanage->N3Click();
        EXPECT_TRUE(m.ran());
    }
    EXPECT_EQ(readAll(settingsFile()), before);
}

class RecordRange : public Settings {
protected:
    // The purchase page's range menu as the page builds it: items 0-3 are the ranges.
    QMenu* rangeMenu(const char* name, QList<int>* clicked)
    {
        auto* menu = new QMenu(Frm_shopmanage);
        menu->setObjectName(QString::fromLatin1(name));
        for (int i = 0; i < 7; ++i) {
            QAction* a = menu->addAction(QStringLiteral("item %1").arg(i));
            a->setCheckable(true);
            // As on the page, a click loads and leaves the item's mark as it was.
            QObject::connect(a, &QAction::triggered, [clicked, i, a](bool checked) {
                a->setChecked(!checked);
                clicked->append(i);
            });
        }
        return menu;
    }
    static QList<int> checkedItems(QMenu* menu)
    {
        QList<int> r;
        for (int i = 0; i < menu->actions().size(); ++i) {
            if (menu->actions()[i]->isChecked())
                r << i;
        }
        return r;
    }
    // Runs the entry; in the window, picks `index` and presses 确定 (or 取消).
    void pick(void (TFrm_shopmanage::*entry)(), int index, bool ok, int* shownIndex, bool* purchase)
    {
        WhenModal m([=](QWidget* w) {
            auto* r = qobject_cast<TFrmJMCSSZ*>(w);
            ASSERT_NE(r, nullptr);
            *shownIndex = r->GPCSJL->itemIndex();
            *purchase = r->IsPurchaseList;
            r->GPCSJL->button(index)->click();
            (ok ? r->spSkinButton5 : r->spSkinButton11)->click();
        });
        (Frm_shopmanage->*entry)();
        EXPECT_TRUE(m.ran());
    }
};

TEST_F(RecordRange, ThisYearStoresTheIndexChecksAndLoadsIt)
{
    signIn(QStringLiteral("超级用户"));
    QList<int> clicked;
    QMenu* menu = rangeMenu("POPCGJL", &clicked);
    menu->actions()[0]->setChecked(true);  // as the list's reset leaves it

    int shown = -1;
    bool purchase = false;
    pick(&TFrm_shopmanage::cgmrfwClick, 3, true, &shown, &purchase);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(purchase);
    EXPECT_EQ(sysValue("CGJHJL"), QStringLiteral("3"));
    EXPECT_EQ(checkedItems(menu), QList<int>{3});
    EXPECT_EQ(clicked, QList<int>{3});

    // Cancel: the index stays, and the mark cleared before showing stays cleared.
    pick(&TFrm_shopmanage::cgmrfwClick, 1, false, &shown, &purchase);
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(sysValue("CGJHJL"), QStringLiteral("3"));
    EXPECT_TRUE(checkedItems(menu).isEmpty());
    EXPECT_EQ(clicked, QList<int>{3});
}

TEST_F(RecordRange, SalesListUsesItsOwnKey)
{
    signIn(QStringLiteral("超级用户"));
    QList<int> clicked;
    QMenu* menu = rangeMenu("POPXSJL", &clicked);
    int shown = -1;
    bool purchase = true;
    pick(&TFrm_shopmanage::xsmrfwClick, 2, true, &shown, &purchase);
    EXPECT_FALSE(purchase);
    EXPECT_EQ(sysValue("XSCHJL"), QStringLiteral("2"));
    EXPECT_EQ(sysValue("CGJHJL"), QStringLiteral("<absent>"));
    EXPECT_EQ(checkedItems(menu), QList<int>{2});
    EXPECT_EQ(clicked, QList<int>{2});
}

TEST_F(Settings, AboutBoxShowsOnlyTheTitle)
{
    signIn(QStringLiteral("超级用户"));
    ASSERT_NE(Frmabout, nullptr);
    EXPECT_EQ(Frmabout->Labrjmc->text(), QStringLiteral("Brimvale(绿色版)"));
    EXPECT_TRUE(Frmabout->Labbbh->text().isEmpty());
    bool shownModal = false;
    {
        WhenModal m([&shownModal](QWidget* w) {
            shownModal = w == Frmabout && Frmabout->Labrjmc->isVisible() && !Frmabout->Labbbh->isVisible();
            Frmabout->reject();
        });
        Frm_shopmanage->N7Click();
    }
    EXPECT_TRUE(shownModal);
}

}  // namespace
