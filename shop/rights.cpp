/*
 * Builds a user's rights either as all-on for the super user or from the named boolean columns of
 * a userinfo row, and shows the refusal message when a needed right is not set.
 */
#include "shop/rights.h"

#include "platform/forms/dialogs.h"
#include "platform/jet/jet.h"

UserRights UserRights::superUser()
{
    UserRights r;
    // Noeditright, NoHKright, ggyhright and Nockqtyhright stay false, so the super user has no
    // restriction.
    r.rkright = r.ckright = r.statright = r.kcright = r.khglright = r.yhright = true;
    r.Sjbfright = r.Sjhyright = r.Zxsjright = r.SZright = r.splrright = true;
    return r;
}

UserRights UserRights::fromRow(const jet::Dataset& row)
{
    auto flag = [&row](const char* name) {
        const QString n = QString::fromLatin1(name);
        // A column missing from the row reads as false instead of failing.
        return row.hasField(n) && row.fieldByName(n).asBoolean();
    };
    UserRights r;
    r.rkright = flag("rkright");
    r.ckright = flag("ckright");
    r.kcright = flag("kcright");
    r.splrright = flag("splrright");
    r.yhright = flag("yhright");
    r.khglright = flag("khglright");
    r.statright = flag("statright");
    r.SZright = flag("SZright");
    r.Noeditright = flag("Noeditright");
    r.NoHKright = flag("NoHKright");
    r.ggyhright = flag("ggyhright");
    r.Nockqtyhright = flag("Nockqtyhright");
    r.Sjbfright = flag("Sjbfright");
    r.Sjhyright = flag("Sjhyright");
    r.Zxsjright = flag("Zxsjright");
    return r;
}

bool CheckRight(bool right)
{
    if (!right)
        forms::showMessage(QStringLiteral("对不起，您无此权限"), QStringLiteral("提示"));
    return right;
}
