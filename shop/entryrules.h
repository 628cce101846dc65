// What every path that adds purchase or sales rows checks, the entry panels
// and the Excel import alike: a product code names one product, nothing is
// paid beyond the total, a sale takes a purchased code, and a user held to his
// own name is the handler of what he adds.
#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace jet {
class Connection;
}

namespace entryrules {

// The product a code already names: class and name of its first purchase row
// (by ID), and how many purchase rows carry it (0, 1, or 2 for two or more).
struct CodeOwner {
    QString productClass;
    QString product;
    int rows = 0;
};

// The code's owner in ypRk, the code compared as the table compares it.
// Throws jet::Error.
CodeOwner codeOwner(jet::Connection& conn, const QString& code);

// Every code of ypRk with its owner in one read, keyed by jet::keyFold().
// Throws jet::Error.
QHash<QString, CodeOwner> codeOwners(jet::Connection& conn);

// The refusal of a product whose code already names another product, empty
// when the code may be used. A new code registers a new product; a known one
// keeps its class and name, and the first stored row decides. For an edit,
// `editedRowCode` is the stored code of the row being edited: the only row of
// a code may change its class or name.
QString codeTakenMessage(const CodeOwner& owner, const QString& productClass, const QString& product,
                         const QString& code, const std::optional<QString>& editedRowCode = std::nullopt);

// A sale or customer return takes only a code that was purchased.
QString unknownCodeMessage();

// An amount worked out as an amount box shows it, to 15 digits: 0.7 x 3 is 2.1.
double shownAmount(double x);

// Paid beyond the total, both taken as their boxes show them.
bool paidAboveTotal(double paid, double total);
QString paidAboveTotalMessage();

// Who saves rows: a user held to his own name (`ggyhright`) is the handler of
// every row he adds, whatever name was typed or imported.
struct EntryUser {
    bool heldToOwnName = false;
    QString userName;
};

// The handler a new row is stored with.
QString newRowHandler(const EntryUser& user, const QString& given);

}  // namespace entryrules
