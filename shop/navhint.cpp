/*
 * Holds the hint texts that the function switches write on the navigation page, one constant for
 * each switch, under the switch's name. They are namespace-scope QStrings made at static
 * initialisation, so another file's static initialiser must not read them, because the order of
 * initialisation across files is unspecified.
 */
#include "shop/navhint.h"

namespace NavHint {
const QString SBCgjh = QStringLiteral(
    "界面导航--操作提示：依次录入商品大类，商品名称，商品规格，商品编码，进货数量(初次登记为此商品的库存数量)，"
    "进货单价等，最后按\"增加\"按钮，即完成商品的采购登记");
// Some hints quote button names in full-width quotes and others in escaped straight quotes; each
// text is shown as written.
const QString SBXsch = QStringLiteral(
    "界面导航--操作提示：点商品编码右边的“查找商品”按钮，选择要销售的商品后，录入出货数量，出货单价等，"
    "最后按\"增加\"按钮即完成商品的销售登记");
// MenuItem2 is the hint for returns to a supplier, and MenuItem4 the hint for returns from a
// customer.
const QString MenuItem2 = QStringLiteral(
    "界面导航--操作提示：如需要退货给供货商，在此界面录入要退货的商品信息，退货数量和单价等，最后按\"增加\"按钮");
const QString MenuItem4 = QStringLiteral(
    "界面导航--操作提示：如客户需要退货，在此界面录入客户要退货的商品信息，退货数量和单价等，最后按\"增加\"按钮");
// SBKCCK is the hint for the stock view and SBKCLR the hint for the product-profit view.
const QString SBKCCK = QStringLiteral(
    "界面导航--可查看所有商品的库存，按\"查询\"按钮可查询指定商品的库存，或者查询某一月的采购，销售，利润情况");
const QString SBKCLR = QStringLiteral(
    "界面导航--可查看所有商品的利润，尝试点下方的\"客户利润\"，\"员工销售业绩\",\"员工提成\"按钮给您更多惊喜哦");
const QString MenuKHLR =
    QStringLiteral("界面导航--可查看所有客户的利润，按表格下面的加号“+”。可展开此客户的详细销售记录哦！");
const QString MenuYGLR =
    QStringLiteral("界面导航--可查看所有员工的销售业绩情况，按表格下面的加号“+”。可展开此员工的详细销售记录哦！");
// N1 is the monthly sales chart hint and N2 the per-employee chart hint; the names give no such
// clue.
const QString N1 = QStringLiteral("界面导航--轻松查看每月销售的图表");
const QString NRXSTJ = QStringLiteral("界面导航--轻松查看每日销售的图表");
const QString N2 = QStringLiteral("界面导航--轻松查看各员工销售的图表");
const QString NKHXSTJ = QStringLiteral("界面导航--轻松查看各客户销售统计图表");
const QString BTYGTC = QStringLiteral("界面导航--可按不同的提成方式来统计各员工的销售提成");
// The bracket is left open, as the shop has always shown it.
const QString SBKhgl = QStringLiteral(
    "界面导航--登记您的客户的姓名，联系电话，地址等资料，点下\"短信群发\"按钮将给您更多惊喜哦！"
    "（短信群发可给客户发送促销打折，活动通知等短信，增加顾客购买回头率，有效提升营业额！");
const QString MenuItem6 = QStringLiteral("界面导航--登记您的供货商的姓名，联系电话，地址等资料");
const QString Menuwldw = QStringLiteral("界面导航--登记您的往来单位（对应其他收支界面）的姓名，联系电话，地址等资料");
const QString SBSZ = QStringLiteral("界面导航--可在此界面登记一些您的其他收入或者支出，如房租，水电，员工工资等");
const QString KHQKTJ = QStringLiteral("界面导航--轻松查看各客户欠款记录");
const QString GHSQKTJ = QStringLiteral("界面导航--轻松查看各供货商欠款记录");
const QString SBYGGL = QStringLiteral("界面导航--操作提示：按\"增加\"按钮增加员工名，并分配该员工对应的权限");
}  // namespace NavHint
