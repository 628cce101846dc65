/*
 * Holds the rules of an Excel import that need no window. chooseTarget turns a tab caption and its
 * mode into a template statement, a table and a reload command, and specOf turns a template name
 * into its stored column and value kind. findHeader scans the first rows of a sheet for cells
 * matching template names. competingColumnsMessage and missingColumnMessage then refuse a header
 * that is ambiguous or lacks a required column. The remaining functions build the names line and
 * the messages shown to the user.
 */
#include "excel/importrules.h"

#include "platform/excel/sheetreader.h"

#include <algorithm>
#include <vector>

namespace excelimport {

namespace {

// Purchase template: its aliases are the import names (进货日期 for 入库日期), and it reads at most one
// row with a non-negative quantity.
const QString kPurchase = QStringLiteral(
    "select id,商品大类,商品名称,商品规格,商品编码,  入库日期 as 进货日期,入库数量 as 进货数量,入库单价 as 进货单价, "
    "合计, 已付金额,欠款金额,供货商,入库人 as 进货人,备注 from yprk where 入库数量>=0 ORDER BY id LIMIT 1");
// Purchase-return template: the same table with negative quantities, 退货 names, and no paid or debt
// columns.
const QString kPurchaseReturn = QStringLiteral(
    "select id,商品大类,商品名称,商品规格,商品编码,入库日期 as 退货日期,入库数量 as 退货数量,入库单价 as 退货单价, "
    "合计 , 供货商, 入库人 as 退货人,备注 from yprk  where 入库数量<0 ORDER BY id LIMIT 1");
// Sales templates mirror the purchase ones on ypck, with 出货 names and 客户 in place of 供货商.
const QString kSales = QStringLiteral(
    "SELECT id,商品大类,商品名称,商品规格,商品编码,   出库日期 as 出货日期,出库数量 as 出货数量,出库单价 as 出货单价,"
    "合计, 已付金额,欠款金额,客户,出库人 as 出货人,备注 from ypck where 出库数量>= 0 ORDER BY id LIMIT 1");
const QString kSalesReturn = QStringLiteral(
    "SELECT id,商品大类,商品名称,商品规格,商品编码,   出库日期 as 退货日期,出库数量 as 退货数量,出库单价 as 退货单价,"
    "合计 , 客户,出库人 as 退货人,备注 from ypck  where 出库数量<0 ORDER BY id LIMIT 1");

// Maps each yprk import name to its column and kind; purchase and return names share a column, so
// 进货数量 and 退货数量 both store into 入库数量.
const ColumnSpec kStockIn[] = {
    {"商品大类", "商品大类", Kind::Text}, {"商品名称", "商品名称", Kind::Text}, {"商品规格", "商品规格", Kind::Text},
    {"商品编码", "商品编码", Kind::Text}, {"进货日期", "入库日期", Kind::Date}, {"退货日期", "入库日期", Kind::Date},
    {"进货数量", "入库数量", Kind::Number}, {"退货数量", "入库数量", Kind::Number}, {"进货单价", "入库单价", Kind::Number},
    {"退货单价", "入库单价", Kind::Number}, {"合计", "合计", Kind::Number}, {"已付金额", "已付金额", Kind::Number},
    {"欠款金额", "欠款金额", Kind::Number}, {"供货商", "供货商", Kind::Text}, {"进货人", "入库人", Kind::Text},
    {"退货人", "入库人", Kind::Text}, {"备注", "备注", Kind::Text},
};

const ColumnSpec kStockOut[] = {
    {"商品大类", "商品大类", Kind::Text}, {"商品名称", "商品名称", Kind::Text}, {"商品规格", "商品规格", Kind::Text},
    {"商品编码", "商品编码", Kind::Text}, {"出货日期", "出库日期", Kind::Date}, {"退货日期", "出库日期", Kind::Date},
    {"出货数量", "出库数量", Kind::Number}, {"退货数量", "出库数量", Kind::Number}, {"出货单价", "出库单价", Kind::Number},
    {"退货单价", "出库单价", Kind::Number}, {"合计", "合计", Kind::Number}, {"已付金额", "已付金额", Kind::Number},
    {"欠款金额", "欠款金额", Kind::Number}, {"客户", "客户", Kind::Text}, {"出货人", "出库人", Kind::Text},
    {"退货人", "出库人", Kind::Text}, {"备注", "备注", Kind::Text},
};

// KhGHS names, all text. The short name is absent here because specOf matches it by its 简称 suffix.
const ColumnSpec kParties[] = {
    {"peotype", "Peotype", Kind::Text}, {"主联系人", "PeoContPeoname", Kind::Text}, {"公司名", "PeoCompanyname", Kind::Text},
    {"联系电话", "PeoTel", Kind::Text}, {"手机", "Peomobil", Kind::Text}, {"电子邮箱", "PeoEmail", Kind::Text},
    {"传真", "Peofax", Kind::Text}, {"通讯地址", "PeoAddr", Kind::Text}, {"邮编", "Peopostcode", Kind::Text},
    {"性别", "Peosex", Kind::Text}, {"职务", "Peojob", Kind::Text}, {"QQMSN", "PeoQQ", Kind::Text},
    {"网址", "Peowww", Kind::Text}, {"业务员", "Peoywy", Kind::Text}, {"备注", "PeoMemo", Kind::Text},
};

// Key column names, which the header search skips both as template names and as cell text.
bool isIdName(const QString& s)
{
    return s == QLatin1String("ID") || s == QLatin1String("peoHYid") || s == QLatin1String("id");
}

bool isProductName(const QString& n)
{
    return n == QStringLiteral("商品大类") || n == QStringLiteral("商品名称") || n == QStringLiteral("商品编码") ||
           n == QStringLiteral("商品规格");
}

// Names marked (*) in the names line: the four product names, any quantity, any unit price except
// 会员单价, a short name, and 会员卡号 and 会员名称.
bool required(const QString& n)
{
    return isProductName(n) || n.contains(QStringLiteral("数量")) ||
           (n.contains(QStringLiteral("单价")) && n != QStringLiteral("会员单价")) ||
           n.contains(QStringLiteral("简称")) || n == QStringLiteral("会员卡号") || n == QStringLiteral("会员名称");
}

bool mapped(const std::vector<HeaderMapping>& mappings, const std::function<bool(const QString&)>& pred)
{
    for (const HeaderMapping& m : mappings)
        if (pred(m.name))
            return true;
    return false;
}

QString addColumnMessage(const QString& middle)
{
    return QStringLiteral("EXCEL中缺少列名") + middle + QStringLiteral("，请先在EXCEL中增加此列名后，再重新导入");
}

QString quoted(const QString& s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

}  // namespace

// For KhGHS any name ending in 简称 maps to Peocode, so 客户简称 and 供货商简称 both find it. Other names are
// compared with the table's list case-insensitively. An unknown table or name gives nullopt.
std::optional<ColumnSpec> specOf(const QString& table, const QString& name)
{
    if (table == QLatin1String("KhGHS") && name.endsWith(QStringLiteral("简称")))
        return ColumnSpec{"", "Peocode", Kind::Text};
    const auto find = [&](const auto& list) -> std::optional<ColumnSpec> {
        for (const ColumnSpec& s : list)
            if (name.compare(QString::fromUtf8(s.name), Qt::CaseInsensitive) == 0)
                return s;
        return std::nullopt;
    };
    if (table == QLatin1String("yprk"))
        return find(kStockIn);
    if (table == QLatin1String("ypck"))
        return find(kStockOut);
    if (table == QLatin1String("KhGHS"))
        return find(kParties);
    return std::nullopt;
}

// The short-name alias is built from the kind word, so the 供货商 template carries the column 供货商简称.
QString partyTemplate(const QString& kindWord)
{
    // SQLite would name a bare peotype after the table's Peotype.
    return QStringLiteral("select Peocode as ") + kindWord +
           QStringLiteral("简称,peotype as peotype, PeoContPeoname as 主联系人,PeoCompanyname as 公司名, PeoTel as 联系电话,"
                          "Peomobil as 手机, PeoEmail as 电子邮箱,  Peofax as 传真,PeoAddr as 通讯地址 , "
                          "Peopostcode as 邮编, Peosex as 性别,Peojob as 职务,PeoQQ as QQMSN,Peowww as 网址, "
                          "Peoywy as 业务员, PeoMemo as 备注 from KhGHS ORDER BY PeoId LIMIT 1");
}

// Bijective base 26. For col 28: r=27%26=1 gives B and col becomes 27/26=1; then r=0 gives A,
// prepended, so AB. A col of 0 or below gives an empty string.
QString columnLetters(int col)
{
    QString s;
    while (col > 0) {
        const int r = (col - 1) % 26;
        s.prepend(QChar(u'A' + r));
        col = (col - 1) / 26;
    }
    return s;
}

QString kindWord(int partyKind)
{
    switch (partyKind) {
    case 2: return QStringLiteral("供货商");
    case 3: return QStringLiteral("往来单位");
    default: return QStringLiteral("客户");
    }
}

// The purchase and sales words are tested before the party words, so a caption holding both takes
// the stock target. A mode other than 1 or 2 still sets the flags, table and reload command but
// leaves TargetSql empty. The last step then clears the table.
ImportTarget chooseTarget(const QString& activeCaption, int cgsheettype, int xssheettype)
{
    ImportTarget t;
    t.TargetCaption = activeCaption;
    if (activeCaption.contains(QStringLiteral("采购"))) {
        if (cgsheettype == 2)
            t.TargetCaption = QStringLiteral("采购退货");
        t.IsStockMoveImport = true;
        t.table = QStringLiteral("yprk");
        t.reloadHandler = Cmd::But_findall1Click;
        if (cgsheettype == 1) {
            t.TargetSql = kPurchase;
        } else if (cgsheettype == 2) {
            t.TargetSql = kPurchaseReturn;
            t.IsReturnImport = true;
        }
    } else if (activeCaption.contains(QStringLiteral("销售"))) {
        if (xssheettype == 2)
            t.TargetCaption = QStringLiteral("销售退货");
        t.IsStockMoveImport = true;
        t.table = QStringLiteral("ypck");
        t.reloadHandler = Cmd::But_findallClick;
        if (xssheettype == 1) {
            t.TargetSql = kSales;
        } else if (xssheettype == 2) {
            t.TargetSql = kSalesReturn;
            t.IsReturnImport = true;
        }
    } else {
        // Kinds are tried from 1 to 3, and the first kind word found in the caption wins.
        for (int kind = 1; kind <= 3; ++kind) {
            const QString word = kindWord(kind);
            if (activeCaption.contains(word)) {
                t.TargetSql = partyTemplate(word);
                t.ImportPartyKind = kind;
                t.table = QStringLiteral("KhGHS");
                t.reloadHandler = Cmd::SBKHGLAllClick;
                break;
            }
        }
    }
    // An empty TargetSql means no import; the table is cleared with it so the two agree.
    if (t.TargetSql.isEmpty())
        t.table.clear();
    return t;
}

// Skips empty names, peotype and the key names, and marks required names with (*). For example,
// 商品名称 and 进货数量 read 商品名称(*),进货数量(*).
QString importableNamesLine(const QStringList& fieldNames)
{
    QString line;
    for (int i = 0; i < fieldNames.size(); ++i) {
        const QString& n = fieldNames[i];
        if (n.isEmpty() || n == QLatin1String("peotype") || n == QLatin1String("id") || n == QLatin1String("ID") ||
            n == QLatin1String("peoHYid"))
            continue;
        line += n;
        if (required(n))
            line += QStringLiteral("(*)");
        if (i != fieldNames.size() - 1)
            line += QLatin1Char(',');
    }
    return line;
}

HeaderSearch findHeader(const excel::SheetData& sheet, const QStringList& names, const QString& table,
                        const std::function<void()>& eachRow)
{
    HeaderSearch h;
    // Every used column, also where the used range starts right of column 1.
    const int lastCol = sheet.lastColumn();
    const QString qty = QStringLiteral("数量"), price = QStringLiteral("价格"), date = QStringLiteral("日期");
    // The search stops after the first row with an exact match, but that row is scanned to its
    // end. Loose matches from earlier rows stay in mappings until the pruning below.
    for (int row = 1; row <= 5 && !h.found; ++row) {
        if (eachRow)
            eachRow();
        for (const QString& n : names) {
            if (isIdName(n))
                continue;
            // The table's own name of the column counts as the name itself.
            const std::optional<ColumnSpec> spec = specOf(table, n);
            const QString own = spec ? QString::fromUtf8(spec->column) : QString();
            for (int c = 1; c <= lastCol; ++c) {
                const QString t = sheet.text(row, c);
                if (t.isEmpty() || isIdName(t))
                    continue;
                // Every exact hit sets headerRow and dataStart to the current row; since all exact
                // hits in one search share a row, they agree.
                if (t == n || t == own) {
                    h.mappings.push_back({c, n, true, t});
                    ++h.exactMatches;
                    h.headerRow = row;
                    h.dataStart = row + 1;
                    h.found = true;
                } else if ((n.contains(qty) && t.contains(qty)) || (n.contains(price) && t.contains(price)) ||
                           (n.contains(date) && t.contains(date))) {
                    // A loose match needs the name and the cell to share 数量, 价格 or 日期, so 进货数量
                    // takes a cell 赠送数量. A name such as 进货单价 holds 单价 but not 价格, so it matches
                    // only exactly.
                    h.mappings.push_back({c, n, false, t});
                }
            }
        }
    }
    // Names with at least one exact cell lose all their loose cells, so later checks see only the
    // exact column.
    QStringList exact;
    for (const HeaderMapping& m : h.mappings)
        if (m.exact)
            exact << m.name;
    std::erase_if(h.mappings, [&exact](const HeaderMapping& m) { return !m.exact && exact.contains(m.name); });
    return h;
}

// Pruning leaves loose mappings only for names with no exact cell, so any pair found here is two
// loose cells. The first such pair in mapping order gives the message, with its columns in sheet
// order. For example, 赠送数量 in C and 数量合计 in E for 进货数量 name C first.
QString competingColumnsMessage(const HeaderSearch& header)
{
    const auto& ms = header.mappings;
    for (size_t i = 0; i < ms.size(); ++i)
        for (size_t j = i + 1; j < ms.size(); ++j)
            if (!ms[i].exact && ms[i].name == ms[j].name && ms[i].column != ms[j].column) {
                // In the sheet's order, left column first.
                const HeaderMapping& a = ms[i].column < ms[j].column ? ms[i] : ms[j];
                const HeaderMapping& b = ms[i].column < ms[j].column ? ms[j] : ms[i];
                return QStringLiteral("EXCEL中的列%1(%2列)和列%3(%4列)都可作为%5导入，请把要导入的那一列的列名改为%6后，再重新导入")
                    .arg(quoted(a.header), columnLetters(a.column), quoted(b.header), columnLetters(b.column), a.name,
                         quoted(a.name));
            }
    return {};
}

// The checks run in order: the four product names when the template holds 商品大类, then a short name,
// then for stock moves the first quantity name and each unit price present. Any mapping counts,
// exact or loose, as long as its name fits.
QString missingColumnMessage(const ImportTarget& target, const QStringList& names,
                             const std::vector<HeaderMapping>& mappings)
{
    if (names.contains(QStringLiteral("商品大类"))) {
        for (const QString& n : {QStringLiteral("商品大类"), QStringLiteral("商品名称"), QStringLiteral("商品规格"),
                                QStringLiteral("商品编码")})
            if (!mapped(mappings, [&](const QString& m) { return m == n; }))
                return addColumnMessage(quoted(n));
    }
    const QString shortName = QStringLiteral("简称");
    if (std::any_of(names.begin(), names.end(), [&](const QString& n) { return n.contains(shortName); }) &&
        !mapped(mappings, [&](const QString& m) { return m.contains(shortName); }))
        return addColumnMessage(kindWord(target.ImportPartyKind) + shortName);
    if (target.IsStockMoveImport) {
        for (const QString& n : names)
            if (n.contains(QStringLiteral("数量"))) {
                if (!mapped(mappings, [](const QString& m) { return m.contains(QStringLiteral("数量")); }))
                    return addColumnMessage(n);
                break;
            }
        for (const QString& p : {QStringLiteral("进货单价"), QStringLiteral("退货单价"), QStringLiteral("出货单价")})
            if (names.contains(p) && !mapped(mappings, [&](const QString& m) { return m.contains(p); }))
                return addColumnMessage(quoted(p));
    }
    return {};
}

QString noHeaderMessage()
{
    return QStringLiteral("EXCEL中缺少要导入的表格对应的列名(标题行)，请先在EXCEL中增加列名(标题行)后，再重新导入");
}

QString chooseFileMessage()
{
    return QStringLiteral("请先选择您要导入的EXCEL文件");
}

}  // namespace excelimport
