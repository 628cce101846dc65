/*
 * Works out each party's debt for the purchase and sales prints and exposes it as two extra fields
 * of the printed rows. partyDebts runs partyDebtsSql once with no ids for the whole debt and, when
 * rows are printed, once more with their ids for the debt before them. Both passes fill one map
 * keyed by jet::keyFold of the party. debtsFollowParty checks whether a template's bands print the
 * debt memos once per party. PartyDebtRows wraps the rows so columns past their own fields read
 * from that map.
 */
#include "trade/partydebts.h"

#include <QRegularExpression>
#include <QSet>

#include "platform/jet/jet.h"

namespace reportprint {

// Report objects are matched to these memo names without regard to case; the two field names are
// what the added columns are called.
const QString kBeforeMemo = QStringLiteral("mwqqk");
const QString kWholeMemo = QStringLiteral("Mljqk");
const QString kBeforeField = QStringLiteral("往期欠款");
const QString kWholeField = QStringLiteral("累计欠款");

QStringList partiesOf(const jet::Dataset& ds, const QString& field)
{
    QStringList out;
    // A field the dataset lacks gives an empty list rather than an error.
    const int col = ds.fieldIndex(field);
    if (col < 0)
        return out;
    QSet<QString> seen;
    for (int r = 0; r < ds.recordCount(); ++r) {
        const QString party = ds.text(r, col);
        // Parties whose texts fold to the same key count once, and the spelling of the first such
        // row is the one listed.
        if (!seen.contains(jet::keyFold(party))) {
            seen.insert(jet::keyFold(party));
            out << party;
        }
    }
    return out;
}

std::map<QString, PartyDebt> partyDebts(jet::Connection& conn, const query::debts::DebtKind& k,
                                        const QList<qint64>& printedIds)
{
    std::map<QString, PartyDebt> out;
    // Runs the statement for one set of ids and writes column 1 of each result row into the chosen
    // member of its party's entry, keyed by column 0 folded; entries are created on first mention,
    // so a party met only in the second pass keeps whole at 0.
    auto each = [&](const QList<qint64>& ids, double PartyDebt::*figure) {
        const query::SqlPart q = query::debts::partyDebtsSql(k, ids);
        jet::Dataset ds(&conn);
        ds.setSql(q.sql, q.params);
        ds.open();
        for (int r = 0; r < ds.recordCount(); ++r)
            out[jet::keyFold(ds.text(r, 0))].*figure = ds.number(r, 1);
    };
    each({}, &PartyDebt::whole);
    // Without printed rows the debt before them is the whole debt.
    if (printedIds.isEmpty()) {
        for (auto& [key, d] : out)
            d.before = d.whole;
    } else {
        // Only parties this pass returns get a before figure; one returned by the whole pass alone
        // keeps before at 0.
        each(printedIds, &PartyDebt::before);
    }
    return out;
}

namespace {

// "[RMDBDataSet1."客户"]" and its spellings (blanks, quotes, case of the alias).
bool namesField(const QString& expression, const QString& field)
{
    QString e = expression;
    // Blanks, brackets and double quotes are stripped before the case-blind compare, so both ` [
    // RMDBDataSet1."客户" ] ` and `rmdbdataset1.客户` name the field 客户.
    e.remove(QRegularExpression(QStringLiteral("[\\s\\[\\]\"]")));
    return e.compare(QStringLiteral("RMDBDataSet1.") + field, Qt::CaseInsensitive) == 0;
}

}  // namespace

bool debtsFollowParty(const report::Template& t, const QString& partyField)
{
    QStringList partyGroups;
    bool newPagePerParty = false;
    // First pass: collect the group headers grouping by the party field; if any of them starts a
    // new page, page headers and footers count as per party too.
    for (const report::Band& b : t.bands)
        if (b.type == report::BandType::GroupHeader && namesField(b.condition, partyField)) {
            partyGroups << b.name;
            newPagePerParty = newPagePerParty || b.startNewPage;
        }
    // Second pass: each band holding either memo must be a per-party band, or the template fails;
    // bands without the memos are skipped, so a template without them returns true.
    for (const report::Band& b : t.bands) {
        bool holds = false;
        for (const report::ReportObject& o : b.objects)
            holds = holds || o.name.compare(kBeforeMemo, Qt::CaseInsensitive) == 0 ||
                    o.name.compare(kWholeMemo, Qt::CaseInsensitive) == 0;
        if (!holds)
            continue;
        bool perParty = false;
        switch (b.type) {
        case report::BandType::MasterData: perParty = true; break;
        // Headers are matched by their own band name exactly, footers by the name of the group
        // they close, case-blind.
        case report::BandType::GroupHeader: perParty = partyGroups.contains(b.name); break;
        case report::BandType::GroupFooter: perParty = partyGroups.contains(b.group, Qt::CaseInsensitive); break;
        case report::BandType::PageHeader:
        case report::BandType::PageFooter: perParty = newPagePerParty; break;
        // Any other band type that holds a memo disqualifies the template.
        default: break;
        }
        if (!perParty)
            return false;
    }
    return true;
}

// own_ is the rows' own field count, so the added fields sit at own_ and own_ + 1; partyCol_ is -1
// when the party field is absent.
PartyDebtRows::PartyDebtRows(jet::Dataset* rows, const QString& partyField, std::map<QString, PartyDebt> debts)
    : rows_(rows), partyCol_(rows_.fieldIndex(partyField)), own_(int(rows_.fieldNames().size())),
      debts_(std::move(debts))
{
}

int PartyDebtRows::added(int col) const
{
    // With 5 own fields, column 5 gives 0 (往期欠款), column 6 gives 1 (累计欠款) and columns 0 to 4 give
    // -1.
    return col >= own_ ? col - own_ : -1;
}

double PartyDebtRows::figure(int row, int which) const
{
    // Without a party column, or for a party absent from the map, both figures read 0.
    if (partyCol_ < 0)
        return 0;
    const auto it = debts_.find(jet::keyFold(rows_.text(row, partyCol_)));
    if (it == debts_.end())
        return 0;
    return which == 0 ? it->second.before : it->second.whole;
}

int PartyDebtRows::fieldIndex(const QString& name) const
{
    // A field of the rows wins over an added name, so rows that already carry a 往期欠款 column keep
    // their own values.
    const int own = rows_.fieldIndex(name);
    if (own >= 0)
        return own;
    if (name.compare(kBeforeField, Qt::CaseInsensitive) == 0)
        return own_;
    if (name.compare(kWholeField, Qt::CaseInsensitive) == 0)
        return own_ + 1;
    return -1;
}

QStringList PartyDebtRows::fieldNames() const
{
    return rows_.fieldNames() << kBeforeField << kWholeField;
}

QVariant PartyDebtRows::value(int row, int col) const
{
    const int a = added(col);
    return a < 0 ? rows_.value(row, col) : QVariant(figure(row, a));
}

QString PartyDebtRows::text(int row, int col) const
{
    const int a = added(col);
    // Added figures are formatted by jet::floatText; the rows' own fields keep the dataset's text.
    return a < 0 ? rows_.text(row, col) : jet::floatText(figure(row, a));
}

double PartyDebtRows::number(int row, int col) const
{
    const int a = added(col);
    return a < 0 ? rows_.number(row, col) : figure(row, a);
}

}  // namespace reportprint
