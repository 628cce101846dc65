// A write of the accounts windows that the file refuses: each window says
// "数据处理失败！" and, on the next line, why.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

#include "accounts/money/frmhdlx.h"
#include "accounts/money/frmhdmc.h"
#include "accounts/money/moneypage.h"
#include "accounts/parties/frmwldw.h"
#include "accounts/parties/partiespage.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/skincontrols.h"
#include "platform/jet/jet.h"
#include "tests/common/controls.h"
#include "tests/common/gridclicks.h"
#include "tests/shell/nav_fixture.h"

namespace {

// Before each test, the fixture signs in as 超级用户 and shows the main window at 1366x740 as the
// active window. The writes below click and type into that window, so it has to be active first.
class FailedWrite : public NavTest {
protected:
    void SetUp() override
    {
        NavTest::SetUp();
        // ASSERT_TRUE in SetUp stops the test before sign-in when the database is not ready, so no
        // write runs against a missing file.
        ASSERT_TRUE(login()->databaseReady());
        signIn(QStringLiteral("超级用户"));
        Frm_shopmanage->resize(1366, 740);
        Frm_shopmanage->show();
        QApplication::setActiveWindow(Frm_shopmanage);
        ASSERT_TRUE(QTest::qWaitForWindowActive(Frm_shopmanage));
    }

    // Each write that starts from the income and expenses tab calls this first. It runs the tab's
    // command and returns the page, so a write never depends on which tab the previous write left
    // open.
    static MoneyPage* money()
    {
        Frm_shopmanage->run(Cmd::SBSZClick);
        return Frm_shopmanage->page<MoneyPage>();
    }
};

// The file was found damaged, as the start finds it: it takes no write, and
// every window names the way back, 数据还原.
TEST_F(FailedWrite, EachWindowSaysWhyOnTheNextLine)
{
    jet::Connection& db = Frmdataconn->adoConn;
    // The lambdas below reach the two activity windows only through FrmHdmc and FrmHdlx, so both
    // are built, and the list window shown, before any write runs.
    new TFrmHdmc(db, Frm_shopmanage);
    new TFrmHdlx(db, Frm_shopmanage);
    FrmHdlx->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FrmHdlx));
    // The 新添往来单位 write fills FrmWLDW's fields inside its modal callback, so that window must
    // already exist here.
    ASSERT_TRUE(FrmWLDW);
    // The damage is noted only after every window is up. Opening the windows therefore still
    // works, and each write that follows is expected to be refused.
    db.noteDamage(QStringLiteral("database disk image is malformed"));

    // Each entry pairs the window name shown by SCOPED_TRACE with the steps that try one write
    // through that window.
    const struct {
        const char* window;
        std::function<void()> write;
    } writes[] = {
        {"收入支出", [] {
             MoneyPage* p = money();
             p->ComHdmc->setText(QStringLiteral("房租(经营支出)"));
             p->SZje->setText(QStringLiteral("100"));
             clickButton(p->szADDbtn);
         }},
        {"新添往来单位", [] {
             MoneyPage* p = money();
             WhenModal add([](QWidget*) {
                 FrmWLDW->EdPeoName->setText(QStringLiteral("新单位"));
                 clickButton(FrmWLDW->spSkinButton7);
             });
             clickButton(p->BTADDWLDW);
             EXPECT_TRUE(add.ran());
         }},
        {"活动名称", [] {
             WhenModal add([](QWidget*) {
                 FrmHdmc->Com_product->setText(QStringLiteral("广告费"));
                 clickButton(FrmHdmc->spSkinButton7);
             });
             clickButton(FrmHdlx->btnadd);
             EXPECT_TRUE(add.ran());
             EXPECT_FALSE(add.leftOpen());
         }},
        {"活动名称的删除", [this] {
             clickCell(FrmHdlx->DBGridEh7, 0, 1);
             script->answer(forms::Reply::Yes);
             clickButton(FrmHdlx->BtnDel);
         }},
        {"供货商", [] {
             Frm_shopmanage->run(Cmd::MenuItem6Click);
             PartiesPage* p = Frm_shopmanage->page<PartiesPage>();
             p->EdPeoName->setText(QStringLiteral("新供"));
             clickButton(p->SBKHGLAdd);
         }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.window);
        // The script is cleared so that messages() holds only what this write produced, and the
        // last entry is its answer.
        script->clear();
        w.write();
        // With no message at all, value(-1) gives an empty QString, so the checks below fail with
        // the trace instead of reading past the list.
        const QString said = messages().value(messages().size() - 1);
        const QStringList lines = said.split(QLatin1Char('\n'));
        // Exactly two lines are expected: the fixed heading, then the reason that names 数据还原.
        EXPECT_EQ(lines.size(), 2) << said.toStdString();
        EXPECT_EQ(lines.value(0), QStringLiteral("数据处理失败！"));
        EXPECT_TRUE(lines.value(1).startsWith(QStringLiteral("数据库文件已损坏，为保护其中的数据，程序不再向它写入任何内容")))
            << said.toStdString();
        EXPECT_TRUE(lines.value(1).contains(QStringLiteral("“数据还原”"))) << said.toStdString();
    }
}

}  // namespace
