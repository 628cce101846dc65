/*
 * Builds parameterised queries for the entry panels' type-ahead lists over ypRk and khghs, and
 * fills skin combo boxes from them. typeAhead and fullListOnDropDown work as a pair through
 * dropOk: the first sets it after each typed search, and the second loads the full list on
 * drop-down only when it is true. The price hints try three rules in turn, each giving the price
 * of the latest non-return row: the party's own, then rows without a party, then anyone's.
 * stockHint shows the stock count in black when positive and in red otherwise.
 */
#include "trade/entryhints.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include "platform/forms/skincontrols.h"
#include "platform/jet/jet.h"

namespace trade {

namespace {

// The text is found anywhere, as plain text: its own %, _ and \ match only themselves.
SqlPart containing(const QString& column, const QString& text)
{
    return query::contains(column, text, query::Wildcards::Literal);
}

// One product list of ypRk: the column's values under the given conditions,
// grouped and in the zh order, so the first value is always the same one.
SqlPart groupedList(const QString& column, SqlPart where, const std::optional<QString>& typed)
{
    // "(1=1)" lets every later condition be appended starting with " and".
    SqlPart q(QStringLiteral("select %1 from yprk where (1=1)").arg(column));
    q += where;
    if (typed)
        q += containing(column, *typed);
    // Grouping gives each value once, and the zh collation fixes which one comes first.
    q += SqlPart(QStringLiteral(" group by %1 order by %1 collate zh").arg(column));
    return q;
}

// The price text of the most recent row of one rule; nullopt when it has no row.
// Rows of one day: the one entered last.
std::optional<QString> lastPriceRow(jet::Connection* conn, const EntrySide& side, const PriceQuery& q,
                                    const SqlPart& partyCondition)
{
    // "%3 >= 0" leaves out returns, whose quantity is stored negative.
    SqlPart sql(QStringLiteral("select %1 from %2 where 商品编码=? and 商品规格=? and %3 >= 0")
                    .arg(side.priceColumn, side.table, side.quantityColumn),
                {q.code, q.spec});
    sql += partyCondition;
    // Latest day first; on a tie, the highest ID, which is the row entered last.
    sql += SqlPart(QStringLiteral(" order by %1 desc, ID desc limit 1").arg(side.dateColumn));
    jet::Dataset ds(conn);
    ds.setSql(sql.sql, sql.params);
    ds.open();
    if (ds.isEmpty())
        return std::nullopt;
    return ds.field(0).asString();
}

// A: the party's own purchases or sales.
std::optional<QString> ruleA(jet::Connection* conn, const EntrySide& side, const PriceQuery& q)
{
    return lastPriceRow(conn, side, q, SqlPart(QStringLiteral(" and %1=?").arg(side.partyColumn), {q.party}));
}

// B: those without a party (an empty or missing name).
std::optional<QString> ruleB(jet::Connection* conn, const EntrySide& side, const PriceQuery& q)
{
    // ifnull makes NULL and '' both count as having no party.
    return lastPriceRow(conn, side, q, SqlPart(QStringLiteral(" and ifnull(%1,'')=''").arg(side.partyColumn)));
}

// C: anyone's.
std::optional<QString> ruleC(jet::Connection* conn, const EntrySide& side, const PriceQuery& q)
{
    return lastPriceRow(conn, side, q, {});
}

bool found(const std::optional<QString>& price)
{
    // A row whose price text is empty counts as not found, so the next rule is tried.
    return price && !price->isEmpty();
}

void setTextColour(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

}  // namespace

QStringList readColumn(jet::Connection* conn, const SqlPart& statement)
{
    jet::Dataset ds(conn);
    ds.setSql(statement.sql, statement.params);
    ds.open();
    QStringList values;
    // Only the first column is read. An empty result gives an empty list.
    for (ds.first(); !ds.eof(); ds.next())
        values << ds.field(0).asString();
    return values;
}

void fillList(forms::SkinComboBox* combo, jet::Connection* conn, const SqlPart& statement)
{
    const QStringList values = readColumn(conn, statement);
    // The old items are dropped before the new values are added.
    combo->items().clear();
    combo->items().add(values);
}

// Returns true when the typed text equals one of the matches. dropOk is left true only when a
// later drop-down should load the full list.
bool typeAhead(forms::SkinComboBox* combo, bool focused, bool& dropOk, jet::Connection* conn,
               const SqlPart& typed)
{
    dropOk = false;
    // A text set by the program does not search.
    if (!focused)
        return false;
    const QStringList values = readColumn(conn, typed);
    // No match: the list closes, and dropOk lets a drop-down show everything.
    if (values.isEmpty()) {
        combo->setDroppedDown(false);
        dropOk = true;
        return false;
    }
    combo->items().clear();
    bool exact = false;
    for (const QString& v : values) {
        combo->items().add(v);
        // An exact match closes the list and marks the result, even while later matches are still
        // being added.
        if (v == combo->text()) {
            combo->setDroppedDown(false);
            dropOk = true;
            exact = true;
        }
    }
    if (!exact) {
        // dropOk is still false here, so the drop-down keeps the matches.
        combo->setDroppedDown(true);
        dropOk = true;
        // With the box emptied, the list stays closed and a drop-down keeps these matches.
        if (combo->text().isEmpty()) {
            combo->setDroppedDown(false);
            dropOk = false;
        }
    }
    return exact;
}

void fullListOnDropDown(forms::SkinComboBox* combo, bool dropOk, jet::Connection* conn, const SqlPart& all)
{
    if (dropOk)
        fillList(combo, conn, all);
}

SqlPart partyList(const EntrySide& side, const std::optional<QString>& typed)
{
    // Party type is bound as text, for example 1 as "1".
    SqlPart q(QStringLiteral("select peocode as %1 from khghs where peotype=?").arg(side.partyColumn),
              {QString::number(side.partyType)});
    if (typed)
        q += containing(QStringLiteral("peocode"), *typed);
    // Parties are listed in PeoId order, not by name.
    q += SqlPart(" order by PeoId");
    return q;
}

SqlPart classList(const std::optional<QString>& typed)
{
    return groupedList(QStringLiteral("商品大类"), {}, typed);
}

SqlPart nameList(const QString& productClass, const std::optional<QString>& typed)
{
    return groupedList(QStringLiteral("商品名称"), SqlPart(" and 商品大类=?", {productClass}), typed);
}

SqlPart specList(const QString& productClass, const QString& product, const std::optional<QString>& typed)
{
    return groupedList(QStringLiteral("商品规格"), SqlPart(" and 商品大类=? and 商品名称=?", {productClass, product}),
                       typed);
}

SqlPart codeList(const QString& productClass, const QString& product, const QString& spec)
{
    return groupedList(QStringLiteral("商品编码"),
                       SqlPart(" and 商品大类=? and 商品名称=? and 商品规格=?", {productClass, product, spec}),
                       std::nullopt);
}

void productPriceHint(jet::Connection* conn, const EntrySide& side, QLineEdit* box, const PriceQuery& q)
{
    // Rules are tried in order A, B, C, and the first with a non-empty price wins.
    std::optional<QString> price = ruleA(conn, side, q);
    if (!found(price))
        price = ruleB(conn, side, q);
    if (!found(price)) {
        price = ruleC(conn, side, q);
        // With nothing found and a side that keeps unknown prices, the box is left as it was.
        // Otherwise it gets rule C's text or an empty one.
        if (!found(price) && !side.emptiesUnknownPrice)
            return;
    }
    box->setText(price.value_or(QString()));
}

// The party's own price always wins. Otherwise an existing price other than "0" is kept, and only
// then do rules B and C fill the box.
void partyPriceHint(jet::Connection* conn, const EntrySide& side, QLineEdit* box, const PriceQuery& q)
{
    const std::optional<QString> own = ruleA(conn, side, q);
    if (found(own)) {
        box->setText(*own);
        return;
    }
    // Another party's price never replaces one already in the box.
    if (!box->text().isEmpty() && box->text() != QStringLiteral("0"))
        return;
    const std::optional<QString> noParty = ruleB(conn, side, q);
    if (found(noParty)) {
        box->setText(*noParty);
        return;
    }
    // Rule C sets the box whenever it has a row, even when that row's price text is empty.
    if (const std::optional<QString> any = ruleC(conn, side, q))
        box->setText(*any);
}

void stockHint(jet::Connection* conn, const EntrySide& side, QLabel* label, const QString& code,
               const QString& spec)
{
    // Code and spec are trimmed before the lookup, so surrounding spaces still find the product.
    const SqlPart sql = query::StockHintSql(code.trimmed(), spec.trimmed());
    jet::Dataset ds(conn);
    ds.setSql(sql.sql, sql.params);
    ds.open();
    if (ds.isEmpty()) {
        // No stock row shows the side's own hint text instead of a count.
        label->setText(side.noStockText);
        return;
    }
    label->setText(QStringLiteral("库存数:   ") + ds.field(0).asString());
    // Black only above zero. A count of zero or below is shown in red.
    setTextColour(label, ds.field(0).asFloat() > 0 ? QColor(Qt::black) : QColor(Qt::red));
}

}  // namespace trade
