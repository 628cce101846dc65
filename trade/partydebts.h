// The debts the purchase and sales prints show beside their rows: a party's
// debt without the printed rows (往期欠款, memo mwqqk) and its whole debt
// (累计欠款, memo Mljqk). A print of one party's rows shows its figures as
// text; a voucher of several parties' rows reads each party's own figures from
// two fields added to the printed rows, where its template prints those memos
// once per party.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <map>

#include "platform/report/datasource.h"
#include "platform/report/template.h"
#include "query/debtsql.h"

namespace jet {
class Connection;
class Dataset;
}

namespace reportprint {

// The memos' names and the fields that carry them per party.
extern const QString kBeforeMemo;   // mwqqk
extern const QString kWholeMemo;    // Mljqk
extern const QString kBeforeField;  // 往期欠款
extern const QString kWholeField;   // 累计欠款

struct PartyDebt {
    double before = 0;  // without the printed rows
    double whole = 0;
};

// The distinct parties of the dataset's visible rows in the field, in the
// order they first come (by jet::keyFold; a NULL reads as "").
QStringList partiesOf(const jet::Dataset& ds, const QString& field);

// Every party's debts in one pass per figure, by jet::keyFold; a party without
// rows is absent (its debts are 0).
std::map<QString, PartyDebt> partyDebts(jet::Connection& conn, const query::debts::DebtKind& k,
                                        const QList<qint64>& printedIds);

// Whether the template prints each present debt memo once per party: on the
// master band, on the header or footer of a group whose condition is the party
// field of RMDBDataSet1, or on a page header or footer when that group starts
// a new page. A template without the memos qualifies.
bool debtsFollowParty(const report::Template& t, const QString& partyField);

// The printed rows as they stand, with the fields 往期欠款 and 累计欠款 of each
// row's party after them. The dataset must outlive it.
class PartyDebtRows : public report::DataSource {
public:
    PartyDebtRows(jet::Dataset* rows, const QString& partyField, std::map<QString, PartyDebt> debts);
    int rowCount() const override { return rows_.rowCount(); }
    int currentRow() const override { return rows_.currentRow(); }
    void setCurrentRow(int row) override { rows_.setCurrentRow(row); }
    int fieldIndex(const QString& name) const override;
    QStringList fieldNames() const override;
    QVariant value(int row, int col) const override;
    QString text(int row, int col) const override;
    double number(int row, int col) const override;
    void suspendEvents() override { rows_.suspendEvents(); }
    void resumeEvents() override { rows_.resumeEvents(); }

private:
    // 0: 往期欠款, 1: 累计欠款, -1: a field of the rows themselves.
    int added(int col) const;
    double figure(int row, int which) const;

    report::JetSource rows_;
    int partyCol_;
    int own_;
    std::map<QString, PartyDebt> debts_;
};

}  // namespace reportprint
