/*
 * Starts the Excel import for the active tab. It picks the target from the tab's caption and the
 * two sheet modes, and checks the user's right to add rows there. It then fills the reused import
 * window with that target and the user, and reloads the tab's list once the window is accepted.
 */
#include "excel/importentry.h"

#include "excel/frmdrexecel.h"
#include "excel/importrules.h"
#include "shop/context.h"
#include "shop/pagehost.h"
#include "shop/rights.h"

namespace excelimport {

void MenuDREXECELClick(PageHost& host, const QString& activeCaption, QWidget* owner)
{
    const SharedLists& lists = host.lists();
    const ImportTarget target = chooseTarget(activeCaption, lists.cgsheettype, lists.xssheettype);
    if (target.TargetSql.isEmpty())
        return;  // not a tab that imports
    // An import adds rows as the tab's entry does, under the same right.
    const ShopContext& ctx = host.context();
    // Party imports take khglright, the ypck table takes ckright, and every other target takes
    // rkright.
    const bool right = target.ImportPartyKind != 0 ? ctx.rights.khglright
                       : target.table == QLatin1String("ypck") ? ctx.rights.ckright
                                                                 : ctx.rights.rkright;
    if (!CheckRight(right))
        return;
    if (!FrmDREXECEL)
        new TFrmDREXECEL(ctx.conn, owner);
    FrmDREXECEL->setTarget(target);
    FrmDREXECEL->User = {ctx.rights.ggyhright, ctx.curusername};
    if (FrmDREXECEL->exec() == QDialog::Accepted && target.reloadHandler)
        host.run(*target.reloadHandler);
}

}  // namespace excelimport
