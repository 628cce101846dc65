// What the entry panels offer while a purchase or a sale is typed: the
// type-ahead lists of the party and product combos, the product lists of the
// purchase cascade, the last price of a product and its stock on hand. Both
// panels run these; EntrySide holds what differs. Every typed text travels as
// a bound value, so a quote, % or _ is only a character.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "query/stocksql.h"
#include "trade/tradeentry.h"

class QLabel;
class QLineEdit;

namespace forms {
class SkinComboBox;
}

namespace jet {
class Connection;
}

namespace trade {

using query::SqlPart;

// The first column of every row, read in full before anything is shown.
QStringList readColumn(jet::Connection* conn, const SqlPart& statement);

// Replaces the combo's items by the statement's values; a failing statement
// leaves them as they were.
void fillList(forms::SkinComboBox* combo, jet::Connection* conn, const SqlPart& statement);

// The type-ahead of one combo. The drop-ok flag is cleared; only while the
// combo is focused the typed statement runs: no row closes the list and keeps
// its items; rows replace the items, and the list opens unless a value equals
// the untrimmed text (the exact match, returned) or the text is empty.
bool typeAhead(forms::SkinComboBox* combo, bool focused, bool& dropOk, jet::Connection* conn,
               const SqlPart& typed);

// OnDropDown of a type-ahead combo: the full list only while the drop-ok flag is set.
void fullListOnDropDown(forms::SkinComboBox* combo, bool dropOk, jet::Connection* conn, const SqlPart& all);

// The lists. `typed` (trimmed) narrows a list to the values that contain it;
// class and name are compared as given.
SqlPart partyList(const EntrySide& side, const std::optional<QString>& typed = std::nullopt);
SqlPart classList(const std::optional<QString>& typed = std::nullopt);
SqlPart nameList(const QString& productClass, const std::optional<QString>& typed = std::nullopt);
SqlPart specList(const QString& productClass, const QString& product,
                 const std::optional<QString>& typed = std::nullopt);
SqlPart codeList(const QString& productClass, const QString& product, const QString& spec);

// The product and party the last price is looked up for: code and spec as
// typed, the party trimmed.
struct PriceQuery {
    QString code;
    QString spec;
    QString party;
};

// Last price of a product, as the price box gets it when code or spec change:
// the party's own, else one bought or sold without a party, else anyone's.
// Nothing found: the purchase box keeps its value, the sales box is emptied.
void productPriceHint(jet::Connection* conn, const EntrySide& side, QLineEdit* box, const PriceQuery& q);

// When the party changes: its own last price replaces the box; the others
// fill only an empty or "0" box.
void partyPriceHint(jet::Connection* conn, const EntrySide& side, QLineEdit* box, const PriceQuery& q);

// Stock on hand of the product in the label, red unless above 0; the side's
// no-stock text when the code and spec are not known.
void stockHint(jet::Connection* conn, const EntrySide& side, QLabel* label, const QString& code,
               const QString& spec);

}  // namespace trade
