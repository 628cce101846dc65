#include <QTimer>

#include "sms/groupsms.h"
#include "tests/shell/shell_fixture.h"

namespace {

class SmsMenuEntry : public ShellTest {};

}  // namespace

// 短信群发 reads the party book and spends the shop's credit: only a user with
// the party right gets the window.
TEST_F(SmsMenuEntry, OpensOnlyWithThePartyRight)
{
    ASSERT_TRUE(login()->databaseReady());
    addUser(QStringLiteral("clerk"), QStringLiteral("pw"), QStringLiteral("店员"), {QStringLiteral("ckright")});
    addUser(QStringLiteral("boss"), QStringLiteral("pw"), QStringLiteral("店长"), {QStringLiteral("khglright")});

    new TFrm_shopmanage(QStringLiteral("clerk"));
    Frm_shopmanage->NQFDXClick();
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("对不起，您无此权限")});
    EXPECT_EQ(FrmQFDXPT, nullptr);
    delete Frm_shopmanage;
    script->clear();

    new TFrm_shopmanage(QStringLiteral("boss"));
    QString shownTitle;
    QTimer::singleShot(0, [&] {
        if (FrmQFDXPT && FrmQFDXPT->isVisible()) {
            shownTitle = FrmQFDXPT->windowTitle();
            FrmQFDXPT->reject();
        }
    });
    Frm_shopmanage->NQFDXClick();
    EXPECT_EQ(shownTitle, QStringLiteral("群发短信"));
    EXPECT_TRUE(script->texts().isEmpty());
}
