// The entry panels over a real database: rows stored directly as earlier
// business, rows read back after a save, and the settlement cases that both
// kinds of return are checked against.
#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "trade_fixture.h"

// One row of ypRk or ypck as stored.
struct StoredRow {
    qint64 id = 0;
    QString productClass, product, model, code, date, party, handler, memo;
    double price = 0, quantity = 0, total = 0, paid = 0, debt = 0;
};

// An earlier row of a party, for the settlement: its 合计, 已付金额, 欠款金额.
struct EarlierRow {
    double total;
    double paid;
    double debt;
    const char* date = "2014-06-01";
};

// A return of `returnTotal` against the party's earlier rows, and the two
// amounts it must be stored with.
struct SettlementCase {
    const char* name;
    std::vector<EarlierRow> earlier;
    double returnTotal;
    double paid;
    double debt;
};

// The one table of settlement cases; the purchase and the sales side both run it.
const std::vector<SettlementCase>& settlementCases();

// What a test types into an entry panel; an unset field is left as the panel has it.
struct EntryInput {
    QString productClass = QStringLiteral("类");  // purchase only
    QString product = QStringLiteral("品");       // purchase only
    QString model = QStringLiteral("规");         // purchase only
    QString code = QStringLiteral("C1");
    QString price = QStringLiteral("10");
    QString quantity = QStringLiteral("2");
    std::optional<QString> total;
    std::optional<QString> paid;
    QString party;
    QString memo;
};

class EntryTest : public TradeTest {
protected:
    // A shown, active main window (1366x768) signed in as `user`.
    void open(const QString& user = QStringLiteral("超级用户"));

    // Rows stored without the panel. Product 类/品/规/C1 unless given.
    qint64 insertRow(bool purchase, const QString& party, double quantity, double price, double paid, double debt,
                     const QString& date = QStringLiteral("2014-06-01"), const QString& memo = {},
                     const QString& handler = QStringLiteral("超级用户"), const QString& code = QStringLiteral("C1"),
                     const QString& productClass = QStringLiteral("类"), const QString& product = QStringLiteral("品"));
    // Earlier business of a party: each row as quantity 1 at its total.
    void insertEarlier(bool purchase, const QString& party, const std::vector<EarlierRow>& rows);

    std::vector<StoredRow> stored(bool purchase) const;  // by id
    StoredRow storedRow(bool purchase, qint64 id) const;
    StoredRow lastRow(bool purchase) const;
    int rowCount(bool purchase) const { return int(stored(purchase).size()); }
    int partyRows(const QString& name, int type) const;
    int partyCount() const;

    // Types into the purchase or the sales panel.
    void fillPurchase(const EntryInput& in);
    void fillSales(const EntryInput& in);
    void fill(bool purchase, const EntryInput& in) { purchase ? fillPurchase(in) : fillSales(in); }
    // The panel's 增加, 修改 and 删除, clicked.
    void add(bool purchase);
    void edit(bool purchase);
    void remove(bool purchase);

    // Clicks the listed row with this id in the grid.
    void clickRow(bool purchase, qint64 id);
    int listRowOf(qint64 id) const;

    QString lastShown() const { return shownTexts().isEmpty() ? QString() : shownTexts().last(); }
};
