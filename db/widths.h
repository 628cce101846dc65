// The widths of the shop's text columns as the Jet file declares them
// (varchar(n)): the most characters an entry box may take, so the entry never
// stores what the import refuses. SQLite keeps any length, so the program
// holds them here.
#pragma once

#include <QString>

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

}  // namespace db
