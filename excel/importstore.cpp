/*
 * Runs one Excel import into the database and manages the report table. runImport builds a Run,
 * whose constructor turns template names into fields with their column, kind and width and
 * prepares the insert text. go searches the header, refuses an ambiguous or incomplete one, and
 * walks the data rows in one transaction. Each row is filled from its cells, checked against
 * stored parties, completed with derived amounts and dates, checked as the entry panels check, and
 * queued for a batched insert. A stopping row keeps no row and writes only a failure report; a
 * finished run commits rows and summary together.
 */
#include "excel/importstore.h"

#include "platform/excel/sheetreader.h"
#include "db/widths.h"
#include "platform/jet/jet.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace excelimport {

namespace {

// One template field of the record being filled.
struct Field {
    QString name;
    QString column;
    Kind kind = Kind::Text;
    // Most characters of a stored text, taken from db::TextWidth; 0 skips the width check in post.
    int length = 0;
    bool stored = false;  // has a table column
    // Stays true until a mapped cell or a derived value sets it; a null field is stored as SQL
    // NULL.
    bool isNull = true;
    QString text;
    bool blank = false;      // its cell is empty
    bool hasNumber = false;  // a number field's value, once checked or derived
    double number = 0;
    int sourceColumn = 0;  // the sheet column it came from
};

// Empty input gives false, so an empty date or time part fails.
bool allDigits(QStringView t)
{
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !t.isEmpty();
}

// A day typed as y-m-d with one- or two-digit month and day, maybe with a time
// (as a date-formatted cell with a time reads); stored without the time. Empty
// when it is no day.
QString storedDate(QStringView text)
{
    // The day ends at the first space or, failing that, at the first T, so a date cell read with a
    // time splits there.
    qsizetype cut = text.indexOf(QLatin1Char(' '));
    if (cut < 0)
        cut = text.indexOf(QLatin1Char('T'));
    const QStringView day = cut < 0 ? text : text.left(cut);
    const QList<QStringView> parts = day.split(QLatin1Char('-'));
    // The year must be four digits and the month and day one or two digits. QDate then refuses a
    // month 13 or a 31st in a 30-day month.
    if (parts.size() != 3 || parts[0].size() != 4 || parts[1].size() > 2 || parts[2].size() > 2 ||
        !allDigits(parts[0]) || !allDigits(parts[1]) || !allDigits(parts[2]))
        return {};
    const QDate d(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
    if (!d.isValid())
        return {};
    if (cut >= 0) {
        // Two or three time parts, each at most two digits and within 23, 59 and 59. The time is
        // only checked and never stored.
        const QList<QStringView> hms = text.mid(cut + 1).split(QLatin1Char(':'));
        if (hms.size() < 2 || hms.size() > 3)
            return {};
        const int limits[] = {23, 59, 59};
        for (qsizetype k = 0; k < hms.size(); ++k)
            if (hms[k].size() > 2 || !allDigits(hms[k]) || hms[k].toInt() > limits[k])
                return {};
    }
    return jet::dateText(d);
}

// Sets `to` to the text of `v` with no new copy where it can: a column's value
// often repeats the row's above, and a number's text is not kept after its row.
void keepText(QString& to, QStringView v)
{
    // Equal text leaves the current buffer untouched.
    if (to == v)
        return;
    if (to.isDetached() && to.capacity() >= v.size()) {  // no one else holds it: written over
        to.resize(v.size());
        std::copy(v.begin(), v.end(), to.data());
        return;
    }
    to = v.toString();
}

QString shortValue(const QString& v)
{
    // Values longer than 60 characters are cut to 60 plus an ellipsis in messages.
    return v.size() > 60 ? v.left(60) + QStringLiteral("…") : v;
}

// The report's summary holds 200 characters: a long path gives way in its middle.
QString finishedSummary(const QString& path, int successes, int skipped)
{
    const QString tail = QStringLiteral("文件,成功%1条,失败%2条.").arg(successes).arg(skipped);
    QString p = path;
    // Room for the path is 200, minus the tail, minus the two characters of 导入. With a
    // 20-character tail, room is 178 and keep is 177, so 88 characters from the start, an ellipsis
    // and 89 from the end fill exactly 178.
    const int room = 200 - 2 - int(tail.size());
    if (p.size() > room) {
        const int keep = room - 1;
        p = p.left(keep / 2) + QStringLiteral("…") + p.right(keep - keep / 2);
    }
    return QStringLiteral("导入") + p + tail;
}

void insertReport(jet::Connection& conn, const QDateTime& now, const QString& summary, const QString& unknown,
                  const QString& failures)
{
    // One report row holds the time, the summary and the unknown and failure details.
    conn.execute(QStringLiteral("INSERT INTO DRBG (导入日期,导入报告,未知详情,失败详情) VALUES(?,?,?,?)"),
                 {jet::dateTimeText(now), summary, unknown, failures});
}

// Why a row stops the import.
struct Stop {
    int row = 0;
    QString message;  // shown
    QString summary;  // 导入报告
    QString detail;   // 未知详情
};

// Used for an empty short name or product code, which, unlike other empty cells, gets no default.
Stop emptyCellStop(int r, const QString& n)
{
    Stop s;
    s.row = r;
    s.message = QStringLiteral("检测到EXCEL第%1行记录%2为空,导入取消,请在EXCEL中输入好后再导入;").arg(r).arg(n);
    s.summary = QStringLiteral("导入不成功,EXCEL第%1行有空白的%2").arg(r).arg(n);
    s.detail = QStringLiteral(" EXCEL第%1行记录%2为空,导入取消,请在EXCEL中输入好后再导入;").arg(r).arg(n);
    return s;
}

// A row the entry panel would refuse, with the panel's own message.
Stop entryStop(int r, const QString& entryMessage)
{
    Stop s;
    s.row = r;
    s.message = QStringLiteral("EXCEL第%1行记录:").arg(r) + entryMessage +
                QStringLiteral(",导入取消,请在EXCEL中改正后再导入;");
    s.summary = QStringLiteral("导入不成功,EXCEL第%1行:").arg(r) + entryMessage;
    // The detail is the shown message with a leading space, as in the other stops.
    s.detail = QLatin1Char(' ') + s.message;
    return s;
}

// The message names the row, the column letters and the shortened value; the summary leaves out
// the value.
Stop badValueStop(int r, int col, const QString& n, const QString& value, const QString& why)
{
    Stop s;
    s.row = r;
    const QString what = QStringLiteral("EXCEL第%1行(%2列)记录%3的值\"%4\"%5,导入取消,请在EXCEL中改正后再导入;")
                             .arg(r)
                             .arg(columnLetters(col), n, shortValue(value), why);
    s.message = QStringLiteral("检测到") + what;
    s.summary = QStringLiteral("导入不成功,EXCEL第%1行的%2%3").arg(r).arg(n, why);
    s.detail = QLatin1Char(' ') + what;
    return s;
}

// Rows go to the table in statements of this many rows: one statement per
// row would spend most of the time preparing it.
constexpr int kBatchRows = 64;

// One import pass. fields_ hold the current row's record and are overwritten row by row. mappings_
// tie sheet columns to fields, owners_ caches product-code owners, and pending_ queues insert
// values until flush.
class Run {
public:
    // Names with no spec become unstored fields. When several names fit a role, the last one wins,
    // so two 日期 names leave nd_ at the later one. insertHead_ lists stored columns in field order,
    // which post follows when it queues values.
    Run(jet::Connection& conn, const excel::SheetData& sheet, const ImportRequest& req, const ImportHooks& hooks)
        : conn_(conn), sheet_(sheet), req_(req), hooks_(hooks)
    {
        const ImportTarget& t = req.target;
        for (const QString& n : req.fieldNames) {
            Field f;
            f.name = n;
            if (const auto spec = specOf(t.table, n)) {
                f.column = QString::fromUtf8(spec->column);
                f.kind = spec->kind;
                f.length = db::TextWidth(t.table, f.column);
                f.stored = true;
                ++storedCount_;
            }
            fields_.push_back(f);
        }
        for (int i = 0; i < int(fields_.size()); ++i) {
            const QString& n = fields_[size_t(i)].name;
            // Quantity and unit price are tracked only for stock moves; derive multiplies them
            // into an empty total.
            if (t.IsStockMoveImport && n.contains(QStringLiteral("数量")))
                nq_ = i;
            if (t.IsStockMoveImport &&
                (n.contains(QStringLiteral("商品单价")) || n.contains(QStringLiteral("进货单价")) ||
                 n.contains(QStringLiteral("退货单价")) || n.contains(QStringLiteral("出货单价"))))
                np_ = i;
            if (n.contains(QStringLiteral("日期")))
                nd_ = i;
            if (n.compare(QLatin1String("peotype"), Qt::CaseInsensitive) == 0)
                kindField_ = i;
            if (n.contains(QStringLiteral("简称")))
                shortName_ = i;
            const QString& column = fields_[size_t(i)].column;
            // The handler is the field stored in 入库人, 出库人 or Peoywy, whatever its import name.
            if (column == QStringLiteral("入库人") || column == QStringLiteral("出库人") ||
                column == QLatin1String("Peoywy"))
                handler_ = i;
        }
        class_ = indexOf(QStringLiteral("商品大类"));
        name_ = indexOf(QStringLiteral("商品名称"));
        code_ = indexOf(QStringLiteral("商品编码"));
        total_ = indexOf(QStringLiteral("合计"));
        paid_ = indexOf(QStringLiteral("已付金额"));
        debt_ = indexOf(QStringLiteral("欠款金额"));
        QStringList cols;
        for (const Field& f : fields_)
            if (f.stored)
                cols << f.column;
        insertHead_ = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(t.table, cols.join(QLatin1Char(',')));
        // One ? per stored column, so three stored fields give (?,?,?).
        rowMarks_ = QLatin1Char('(') + QStringList(storedCount_, QStringLiteral("?")).join(QLatin1Char(',')) +
                    QLatin1Char(')');
    }

    ImportOutcome go()
    {
        ImportOutcome out;
        const ImportTarget& t = req_.target;
        // Each sheet row is worth 100 steps, and each template name adds one: 50 rows and 14 names
        // give 5014.
        out.progressMaximum = sheet_.lastRow() * 100 + int(req_.fieldNames.size());
        progress(0);
        // The header search reports the unchanged value before each row it reads.
        const HeaderSearch h = findHeader(sheet_, req_.fieldNames, t.table, [this] { progress(value_); });
        if (!h.found) {
            out.kind = ImportOutcome::NoHeader;
            out.message = noHeaderMessage();
            return out;
        }
        // Once a header is found, progress shows the count of exact matches.
        progress(h.exactMatches);
        const QString competing = competingColumnsMessage(h);
        if (!competing.isEmpty()) {
            progress(0);
            out.kind = ImportOutcome::CompetingColumns;
            out.message = competing;
            return out;
        }
        const QString missing = missingColumnMessage(t, req_.fieldNames, h.mappings);
        if (!missing.isEmpty()) {
            progress(0);
            out.kind = ImportOutcome::MissingColumn;
            out.message = missing;
            return out;
        }
        // A name with two exact columns gives two mappings to one field, and the later mapping's
        // cell wins.
        for (const HeaderMapping& m : h.mappings)
            mappings_.push_back({m.column, indexOf(m.name)});

        std::optional<Stop> stop;
        {
            // All rows share this transaction. Leaving the block without commit, by a stop or a
            // return, keeps none of them.
            jet::Transaction tx(conn_);
            for (int r = h.dataStart; r <= sheet_.lastRow(); ++r) {
                progress(value_);
                // What was written so far goes back with the transaction.
                if (stoppedFromOutside())
                    return stoppedAt(r);
                // Blank rows advance progress but count neither as success nor as failure.
                if (blankRow(r)) {
                    progress(value_ + 100);
                    continue;
                }
                stop = fillRecord(r);
                if (stop)
                    break;
                if (t.ImportPartyKind != 0 && duplicateParty(r, &out))
                    continue;  // counted as a failure; its progress step is not made
                // derive runs before entryChecks so the paid-above-total check sees the worked-out
                // amounts.
                derive();
                stop = entryChecks(r);
                if (stop)
                    break;
                stop = post(r);
                if (stop)
                    break;
                ++out.successes;
                progress(value_ + 100);
            }
            // A stop requested after the last row still ends the import before the final flush and
            // is reported as before saving.
            if (!stop && stoppedFromOutside())
                return stoppedAt(sheet_.lastRow() + 1);
            if (!stop) {
                // The last, shorter batch is written, then the summary report, both inside the
                // same transaction as the rows.
                flush();
                insertReport(conn_, req_.now, finishedSummary(req_.path, out.successes, out.skipped), QString(),
                             out.failures);
                tx.commit();
            }
        }
        if (stop) {
            // Nothing of the rows stays; the report says why.
            progress(0);
            // The failure report gets its own transaction, started after the rows' transaction has
            // ended uncommitted.
            jet::Transaction tx(conn_);
            insertReport(conn_, req_.now, stop->summary, stop->detail, QString());
            tx.commit();
            out.kind = ImportOutcome::Cancelled;
            out.message = stop->message;
            // The counts are zeroed because no row stayed.
            out.successes = 0;
            out.skipped = 0;
            out.failures.clear();
            return out;
        }
        progress(out.progressMaximum);
        out.kind = ImportOutcome::Finished;
        out.message = QStringLiteral("导入完成");
        return out;
    }

private:
    struct Mapping {
        int column;
        int field;
    };

    // With no stopped hook, the run never stops from outside.
    bool stoppedFromOutside() const { return hooks_.stopped && hooks_.stopped(); }

    ImportOutcome stoppedAt(int row) const
    {
        ImportOutcome out;
        out.kind = ImportOutcome::Stopped;
        out.progressMaximum = sheet_.lastRow() * 100 + int(req_.fieldNames.size());
        // A row past the last sheet row reads as 保存前.
        const QString where = row > sheet_.lastRow() ? QStringLiteral("保存前")
                                                      : QStringLiteral("EXCEL第%1行前").arg(row);
        out.message = QStringLiteral("导入%1文件在%2停止(程序结束),没有导入任何记录.").arg(req_.path, where);
        return out;
    }

    void progress(int v)
    {
        value_ = v;
        if (hooks_.progress)
            hooks_.progress(v);
    }

    int indexOf(const QString& name) const
    {
        for (int i = 0; i < int(fields_.size()); ++i)
            if (fields_[size_t(i)].name == name)
                return i;
        return -1;
    }

    // Rows with nothing in any mapped column: a blank line inside the data or
    // formatted empty rows after it.
    bool blankRow(int r) const
    {
        // Characters up to 0x20, such as spaces and control characters, count as empty.
        for (const Mapping& m : mappings_)
            for (const QChar c : sheet_.view(r, m.column))
                if (c.unicode() > 0x20)
                    return false;
        return true;
    }

    std::optional<Stop> fillRecord(int r)
    {
        for (Field& f : fields_) {
            f.isNull = true;
            // A mapped field's text is set below; until then it holds the row
            // above's, which a repeated value keeps without a new copy.
            if (f.sourceColumn == 0)
                f.text.clear();
            f.hasNumber = false;
            f.blank = false;
            f.sourceColumn = 0;
        }
        const bool isReturn = req_.target.IsReturnImport;
        for (const Mapping& m : mappings_) {
            Field& f = fields_[size_t(m.field)];
            const QString& n = f.name;
            // Cells are trimmed; the view points into the sheet, so keepText copies only when the
            // text differs.
            const QStringView v = sheet_.view(r, m.column).trimmed();
            f.isNull = false;
            f.hasNumber = false;
            f.blank = v.isEmpty();
            f.sourceColumn = m.column;
            if (!v.isEmpty()) {
                // A return stores negative quantities and totals: 5 becomes -5, and a cell that
                // already holds a minus is kept as written.
                if (isReturn && (n.contains(QStringLiteral("数量")) || n.contains(QStringLiteral("合计"))))
                    f.text = v.contains(QLatin1Char('-')) ? v.toString() : QStringLiteral("-") + v.toString();
                else if (n.contains(QStringLiteral("日期"))) {
                    // Only the first separator kind found is replaced, so a text like y/m/d or
                    // y.m.d becomes y-m-d before storedDate reads it.
                    keepText(f.text, v);
                    if (f.text.contains(QLatin1Char('/')))
                        f.text.replace(QLatin1Char('/'), QLatin1Char('-'));
                    else if (f.text.contains(QLatin1Char('\\')))
                        f.text.replace(QLatin1Char('\\'), QLatin1Char('-'));
                    else if (f.text.contains(QLatin1Char('.')))
                        f.text.replace(QLatin1Char('.'), QLatin1Char('-'));
                } else {
                    // 是/否/True/False stay as written.
                    keepText(f.text, v);
                }
                // A number field keeps its text, but post stores the parsed number.
                if (f.kind == Kind::Number) {
                    // Read as the entry boxes read an amount.
                    const std::optional<double> x = jet::readAmount(f.text);
                    if (!x)
                        return badValueStop(r, m.column, n, v.toString(), QStringLiteral("不是有效的数字"));
                    f.number = *x;
                    f.hasNumber = true;
                } else if (f.kind == Kind::Date) {
                    // A date that storedDate cannot read stops the import and names the cell's
                    // original value.
                    f.text = storedDate(f.text);
                    if (f.text.isEmpty())
                        return badValueStop(r, m.column, n, v.toString(), QStringLiteral("不是有效的日期"));
                }
            } else {
                // Empty cells take defaults: 0 for quantities and unit prices, today for dates,
                // and 未知 for class and name. An empty short name or code stops the import.
                f.text.clear();
                if (n.contains(QStringLiteral("数量")) || n.contains(QStringLiteral("单价"))) {
                    f.text = QStringLiteral("0");
                    // The 0 counts as a number only for a Number field.
                    f.hasNumber = f.kind == Kind::Number;
                    f.number = 0;
                }
                if (n.contains(QStringLiteral("日期")))
                    f.text = jet::dateText(req_.today);
                if (n.contains(QStringLiteral("商品大类")) || n.contains(QStringLiteral("商品名称")))
                    f.text = QStringLiteral("未知");
                if (n.contains(QStringLiteral("简称")) || n.contains(QStringLiteral("商品编码")))
                    return emptyCellStop(r, n);
            }
        }
        return std::nullopt;
    }

    bool duplicateParty(int r, ImportOutcome* out)
    {
        // On every party row, the kind field is set to the target's kind, whatever the sheet says.
        const QString kind = QString::number(req_.target.ImportPartyKind);
        if (kindField_ >= 0) {
            fields_[size_t(kindField_)].isNull = false;
            fields_[size_t(kindField_)].text = kind;
        }
        const QString name = shortName_ >= 0 ? fields_[size_t(shortName_)].text : QString();
        flush();  // rows of this workbook count as already there
        jet::Dataset q(&conn_);
        // A party is a duplicate only when the same Peocode is stored under the same Peotype; the
        // same code under another kind is imported.
        q.setSql(QStringLiteral("select Peocode,PeoContPeoname from KhGHS where Peocode=? and Peotype=?"), {name, kind});
        q.open();
        if (q.isEmpty())
            return false;
        const QString word = kindWord(req_.target.ImportPartyKind);
        const QString text = word + QStringLiteral("简称:\"") + q.fieldByName(QStringLiteral("Peocode")).asString() +
                             QStringLiteral("\" 主联系人:\"") +
                             q.fieldByName(QStringLiteral("PeoContPeoname")).asString() +
                             QStringLiteral("\",此联系人已存在,不导入");
        out->failures += QStringLiteral("EXCEL第%1行记录,").arg(r) + text;
        ++out->skipped;
        if (hooks_.duplicate)
            hooks_.duplicate(text);
        return true;
    }

    // A field is empty when absent, null, or without text and number; a derived number counts as
    // filled.
    bool empty(int i) const
    {
        if (i < 0)
            return true;
        const Field& f = fields_[size_t(i)];
        return f.isNull || (f.text.isEmpty() && !f.hasNumber);
    }
    // An absent field or one without a number reads as 0.
    double value(int i) const { return i >= 0 && fields_[size_t(i)].hasNumber ? fields_[size_t(i)].number : 0; }
    void setNumber(int i, double x)
    {
        Field& f = fields_[size_t(i)];
        f.isNull = false;
        f.hasNumber = true;
        f.number = x;
    }

    // An empty total becomes quantity times price. An empty paid becomes total minus debt, or the
    // whole total when debt is empty too. An empty debt becomes total minus paid. With a negative
    // total, a positive paid or debt is negated. For example, quantity 3 and price 2.5 give total
    // 7.5, paid 7.5 and debt 0.
    void derive()
    {
        if (req_.target.IsStockMoveImport) {
            // Worked out amounts are stored as the entry's boxes would show them.
            if (total_ >= 0 && empty(total_))
                setNumber(total_, entryrules::shownAmount(value(nq_) * value(np_)));
            const double sum = value(total_);
            if (paid_ >= 0) {
                if (empty(paid_))
                    setNumber(paid_, !empty(debt_) ? entryrules::shownAmount(sum - value(debt_)) : sum);
                if (sum < 0 && value(paid_) > 0)
                    setNumber(paid_, -value(paid_));
            }
            if (debt_ >= 0) {
                if (empty(debt_))
                    setNumber(debt_, entryrules::shownAmount(sum - value(paid_)));
                if (sum < 0 && value(debt_) > 0)
                    setNumber(debt_, -value(debt_));
            }
        }
        // An empty date takes today, also in a party import whose template has a 日期 name.
        if (nd_ >= 0 && empty(nd_)) {
            fields_[size_t(nd_)].isNull = false;
            fields_[size_t(nd_)].text = jet::dateText(req_.today);
        }
    }

    // What the entry panels check before they store a row, on every row of a
    // purchase or sales sheet; and the handler of a user held to his own name.
    std::optional<Stop> entryChecks(int r)
    {
        const ImportTarget& t = req_.target;
        // For a user held to his own name, the handler goes through newRowHandler on every row,
        // stock or party.
        if (handler_ >= 0 && req_.user.heldToOwnName) {
            Field& f = fields_[size_t(handler_)];
            f.isNull = false;
            f.text = entryrules::newRowHandler(req_.user, f.text);
        }
        if (!t.IsStockMoveImport)
            return std::nullopt;
        // Only non-return stock imports refuse negative quantities and paid above total; a
        // negative total is compared with both signs flipped.
        if (!t.IsReturnImport) {
            // A minus belongs to a return, which is settled against the party's debt.
            if (nq_ >= 0 && value(nq_) < 0) {
                const Field& q = fields_[size_t(nq_)];
                const QString screen = t.table == QLatin1String("yprk") ? QStringLiteral("采购退货")
                                                                         : QStringLiteral("销售退货");
                return badValueStop(r, q.sourceColumn, q.name, q.text,
                                    QStringLiteral("为负数,退货请在\"%1\"界面导入").arg(screen));
            }
            if (paid_ >= 0 && total_ >= 0) {
                const double total = value(total_), paid = value(paid_);
                if (total < 0 ? entryrules::paidAboveTotal(-paid, -total) : entryrules::paidAboveTotal(paid, total))
                    return entryStop(r, entryrules::paidAboveTotalMessage());
            }
        }
        // Code checks need all three product fields; without them the row passes.
        if (code_ < 0 || class_ < 0 || name_ < 0)
            return std::nullopt;
        // A code names one product, and a sale takes only a purchased one.
        if (!owners_)
            owners_ = entryrules::codeOwners(conn_);
        Field& cls = fields_[size_t(class_)];
        Field& name = fields_[size_t(name_)];
        const QString& code = fields_[size_t(code_)].text;
        // Codes are keyed folded by keyFold, and operator[] inserts a default owner for a code not
        // yet seen.
        entryrules::CodeOwner& owner = (*owners_)[jet::keyFold(code)];
        // A sale needs a code with stored rows, and its empty class or name cells take the owner's
        // values.
        if (t.table == QLatin1String("ypck")) {
            if (owner.rows == 0)
                return entryStop(r, entryrules::unknownCodeMessage());
            // The panel shows the code's class and name: an empty cell takes them.
            if (cls.blank)
                cls.text = owner.productClass;
            if (name.blank)
                name.text = owner.product;
        }
        const QString taken = entryrules::codeTakenMessage(owner, cls.text, name.text, code);
        if (!taken.isEmpty())
            return entryStop(r, taken);
        // A purchase records the code's class and name on its first row and counts rows, capped at
        // 2.
        if (t.table == QLatin1String("yprk")) {
            // Later rows of the workbook meet this one as stored.
            if (owner.rows == 0) {
                owner.productClass = cls.text;
                owner.product = name.text;
            }
            owner.rows = std::min(owner.rows + 1, 2);
        }
        return std::nullopt;
    }

    std::optional<Stop> post(int r)
    {
        // Text over its column's width stops the row before any value is queued, so a refused row
        // leaves pending_ untouched.
        for (const Field& f : fields_)
            if (f.stored && f.kind == Kind::Text && !f.isNull && f.length > 0 && f.text.size() > f.length)
                return badValueStop(r, f.sourceColumn, f.name, f.text, db::OverWidthText(f.length));
        // Values follow field order to match insertHead_; null fields, numbers without a value and
        // empty dates go as NULL.
        for (const Field& f : fields_) {
            if (!f.stored)
                continue;
            if (f.isNull)
                pending_ << QVariant();
            else if (f.kind == Kind::Number)
                pending_ << (f.hasNumber ? QVariant(f.number) : QVariant());
            else if (f.kind == Kind::Date)
                pending_ << (f.text.isEmpty() ? QVariant() : QVariant(f.text));
            else
                pending_ << f.text;
        }
        // Every kBatchRows-th queued row triggers a flush.
        if (++pendingRows_ == kBatchRows)
            flush();
        return std::nullopt;
    }

    void flush()
    {
        if (pendingRows_ == 0)
            return;
        // The placeholder list is rebuilt only when the row count changes, so full batches reuse
        // it and only a short last batch rebuilds it.
        if (pendingRows_ != batchMarksRows_) {
            batchMarks_ = QStringList(pendingRows_, rowMarks_).join(QLatin1Char(','));
            batchMarksRows_ = pendingRows_;
        }
        conn_.execute(insertHead_ + batchMarks_, pending_);
        pending_.clear();
        pendingRows_ = 0;
    }

    jet::Connection& conn_;
    const excel::SheetData& sheet_;
    const ImportRequest& req_;
    const ImportHooks& hooks_;
    std::vector<Field> fields_;
    std::vector<Mapping> mappings_;
    // Field indexes by role, -1 when the template lacks that name.
    int nq_ = -1, np_ = -1, nd_ = -1, total_ = -1, paid_ = -1, debt_ = -1, kindField_ = -1, shortName_ = -1;
    int handler_ = -1, class_ = -1, name_ = -1, code_ = -1;
    std::optional<QHash<QString, entryrules::CodeOwner>> owners_;  // read once, when a row first needs it
    // The last progress value reported, which later steps add to.
    int value_ = 0;
    int storedCount_ = 0;
    QString insertHead_;
    QString rowMarks_;
    QString batchMarks_;
    // The row count that batchMarks_ was built for.
    int batchMarksRows_ = 0;
    // Queued values, one per stored column per row, for up to kBatchRows rows.
    QVariantList pending_;
    int pendingRows_ = 0;
};

}  // namespace

ImportOutcome runImport(jet::Connection& conn, const excel::SheetData& sheet, const ImportRequest& request,
                        const ImportHooks& hooks)
{
    // Each import gets a fresh Run, so no row state carries over between imports.
    return Run(conn, sheet, request, hooks).go();
}

QString reportListSql()
{
    // Newest reports first; reports with the same date put the higher ID first.
    return QStringLiteral(" select ID,导入日期,导入报告,未知详情,失败详情 from drbg ORDER BY  导入日期 desc, ID desc ");
}

// Deletes all ids in one transaction and sums what execute returns for each; an id that is not a
// number converts to 0.
int deleteReports(jet::Connection& conn, const QStringList& ids)
{
    jet::Transaction tx(conn);
    int n = 0;
    for (const QString& id : ids)
        n += conn.execute(QStringLiteral("DELETE FROM DRBG WHERE ID=?"), {id.toLongLong()});
    tx.commit();
    return n;
}

}  // namespace excelimport
