// The save of the purchase and sales entry panels without any window: one row
// of ypRk or ypck, and the party added to KhGHS when it is new, in one
// transaction. The pages hand it what their fields hold.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

#include "shop/entryrules.h"
#include "trade/tradeentry.h"

namespace jet {
class Connection;
}

namespace trade {

// The two panels' sides.
const EntrySide& PurchaseEntrySide();
const EntrySide& SalesEntrySide();

// One entry as checked by the panel. Amounts are as typed: a return's quantity
// and total are positive here and stored negated.
struct EntryRow {
    Product item;
    double price = 0;
    double quantity = 0;
    double total = 0;
    double paid = 0;  // ignored for a return: the settlement decides
    double debt = 0;  // ignored for a return
    QDate date;
    QString party;    // trimmed
    QString handler;  // trimmed; used only when the user is not held to his own name
    QString memo;
    bool isReturn = false;
};

// Who saves: a user held to his own name adds rows under it, and an edit
// keeps the row's handler.
using EntryUser = entryrules::EntryUser;

// Adds the row when `id` is empty, else writes the row `id`. A return is
// settled against the party's earlier rows first. Throws on any failure (a
// text longer than its column too), and then nothing is written.
void saveEntry(jet::Connection& conn, const EntrySide& side, const EntryRow& row, const QString& id,
               const EntryUser& user);

// Deletes the rows `ids` of the side's table together or not at all. Throws on
// any failure.
void deleteEntries(jet::Connection& conn, const EntrySide& side, const QStringList& ids);

// The stored product code of the purchase row `id`; nothing when the row is gone.
std::optional<QString> purchaseRowCode(jet::Connection& conn, qlonglong id);

}  // namespace trade
