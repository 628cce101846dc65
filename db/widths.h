// The widths of the shop's text columns as the Jet file declares them
// (varchar(n)): the most characters an entry box may take, so the entry never
// stores what the import refuses. SQLite keeps any length, so the program
// holds them here, and every store checks what it writes against them.
#pragma once

#include <QString>

#include <string_view>

namespace db {

struct TextColumn {
    const char* table;
    const char* column;
    int width;
};

inline constexpr TextColumn kTextColumns[] = {
    {"ypRk", "商品大类", 30}, {"ypRk", "商品名称", 30}, {"ypRk", "商品规格", 30}, {"ypRk", "商品编码", 30},
    {"ypRk", "供货商", 20},   {"ypRk", "入库人", 20},   {"ypRk", "备注", 50},
    {"ypck", "商品大类", 30}, {"ypck", "商品名称", 30}, {"ypck", "商品规格", 30}, {"ypck", "商品编码", 30},
    {"ypck", "客户", 20},     {"ypck", "出库人", 20},   {"ypck", "备注", 50},
    {"zjsz", "活动名称", 30}, {"zjsz", "往来单位", 30}, {"zjsz", "经手人", 30}, {"zjsz", "备注", 35},
    {"hdmc", "活动类型", 20}, {"hdmc", "活动名称", 20}, {"hdmc", "备注", 50},
    {"hkjl", "JSR", 20},      {"hkjl", "bz", 50},
    {"userinfo", "userId", 20}, {"userinfo", "userName", 20},
    {"KhGHS", "Peocode", 20},        {"KhGHS", "PeoTel", 30},         {"KhGHS", "PeoEmail", 20},
    {"KhGHS", "PeoQQ", 20},          {"KhGHS", "PeoContPeoname", 10}, {"KhGHS", "PeoCompanyname", 40},
    {"KhGHS", "PeoAddr", 60},        {"KhGHS", "Peomobil", 60},       {"KhGHS", "Peofax", 60},
    {"KhGHS", "Peowww", 60},         {"KhGHS", "Peopostcode", 60},    {"KhGHS", "Peosex", 60},
    {"KhGHS", "Peojob", 60},         {"KhGHS", "Peoywy", 60},         {"KhGHS", "PeoMemo", 60},
    {"KhGHS", "Peotype", 2},
};

// Boxes whose text no table column keeps, with the most characters the
// windows take: two values of filename.ini ([Sys] key) and two boxes named by
// their window.
inline constexpr TextColumn kOtherBoxes[] = {
    {"Sys", "kcsl", 10},                   // the stock alarm threshold
    {"Sys", "EdYGTCBL", 10},               // the commission rate
    {"TFrmHdlx", "Edbh", 10},              // the activity list's quick search
    {"TFrmHdmc", "Com_productClass", 10},  // the activity editor's category
};

// The column's width; table and column compare without case. 0 for a column
// not listed: a caller must not guess one.
inline int TextWidth(const QString& table, const QString& column)
{
    for (const TextColumn& c : kTextColumns)
        if (table.compare(QLatin1String(c.table), Qt::CaseInsensitive) == 0 &&
            column.compare(QString::fromUtf8(c.column), Qt::CaseInsensitive) == 0)
            return c.width;
    return 0;
}

// The width of a column or box spelled as listed above, known when compiling:
// a name that is not listed does not compile.
consteval int Width(std::string_view table, std::string_view column)
{
    for (const TextColumn& c : kTextColumns)
        if (table == c.table && column == c.column)
            return c.width;
    for (const TextColumn& c : kOtherBoxes)
        if (table == c.table && column == c.column)
            return c.width;
    throw "not a listed column";
}

// The store's own guard behind the boxes: a text longer than its column holds
// is refused as the file's engine refused it, with nothing written. Throws
// jet::Error naming the column.
void CheckWidth(const QString& table, const QString& column, const QString& text);
// "超过了最大长度N个字符": what a store and the import say of a text too long.
QString OverWidthText(int width);

}  // namespace db
