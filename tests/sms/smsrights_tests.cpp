/*
 * Checks that the group-SMS menu entry NQFDX refuses a user without the khglright right, showing a
 * message and no window, and opens the titled modal window for one who has it.
 */
#include <QPushButton>

#include "sms/groupsms.h"
#include "tests/shell/nav_fixture.h"

namespace {

class SmsMenuEntry : public NavTest {};

}  // namespace

// 短信群发 reads the party book and spends the shop's credit: only a user with
// the party right gets the window.
TEST_F(SmsMenuEntry, OpensOnlyWithThePartyRight)
{
    ASSERT_TRUE(login()->databaseReady());
    addUser(QStringLiteral("clerk"), QStringLiteral("pw"), QStringLiteral("店员"), {QStringLiteral("ckright")});
    addUser(QStringLiteral("boss"), QStringLiteral("pw"), QStringLiteral("店长"), {QStringLiteral("khglright")});

    new TFrm_shopmanage(QStringLiteral("clerk"));
    use("NQFDX");
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("对不起，您无此权限")});
    EXPECT_EQ(FrmQFDXPT, nullptr);
    delete Frm_shopmanage;
    script->clear();

    new TFrm_shopmanage(QStringLiteral("boss"));
    QString shownTitle;
    {
        // The handler runs while the window is modal; it records the title and clicks cancel so
        // that use() returns with the window closed.
        WhenModal m([&shownTitle](QWidget* w) {
            shownTitle = w->windowTitle();
            clickButton(FrmQFDXPT->sbcancel);
        });
        use("NQFDX");
        EXPECT_TRUE(m.ran());
        EXPECT_FALSE(m.leftOpen());
    }
    EXPECT_EQ(shownTitle, QStringLiteral("群发短信"));
    EXPECT_FALSE(FrmQFDXPT->isVisible());
    EXPECT_TRUE(script->texts().isEmpty());
}
