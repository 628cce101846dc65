#include "excel/importentry.h"

#include "excel/frmdrexecel.h"
#include "excel/importrules.h"
#include "shop/context.h"
#include "shop/pagehost.h"

namespace excelimport {

void MenuDREXECELClick(PageHost& host, const QString& activeCaption, QWidget* owner)
{
    const SharedLists& lists = host.lists();
    const ImportTarget target = chooseTarget(activeCaption, lists.cgsheettype, lists.xssheettype);
    if (target.TargetSql.isEmpty())
        return;  // not a tab that imports
    if (!FrmDREXECEL)
        new TFrmDREXECEL(host.context().conn, owner);
    FrmDREXECEL->setTarget(target);
    if (FrmDREXECEL->exec() == QDialog::Accepted && target.reloadHandler)
        host.run(*target.reloadHandler);
}

}  // namespace excelimport
