// The database layer: one SQLite connection standing in for the ADO connection,
// in-memory datasets standing in for ADO queries, and the SQL functions and
// collations that the shop's statements rely on.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace jet {

// A failing open or statement. what() carries SQLite's own message (UTF-8).
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, int code = 0);
    QString message() const;
    int code() const { return code_; }  // SQLite result code, 0 when not from SQLite
private:
    int code_;
};

// True for the result codes by which SQLite reports a damaged file (CORRUPT, NOTADB).
bool isDamage(int code);

// What a user reads for a failure: for a database Error with a SQLite code, what
// went wrong in Chinese with SQLite's own words in brackets; our own messages
// (code 0) and any other exception as they are. A damage that a statement of a
// Connection found also says that nothing more is written and where to turn.
QString userText(const std::exception& e);

// Dates go into and come out of the database as zero-padded ISO text, so text
// order is time order. Every write of a date goes through these.
QString dateText(const QDate& d);              // yyyy-MM-dd
QString dateTimeText(const QDateTime& dt);     // yyyy-MM-dd hh:mm:ss
QDate parseDate(const QString& text);          // accepts both forms; invalid QDate on junk
QDateTime parseDateTime(const QString& text);  // accepts both forms (midnight for a date)

// The one connection (adoConn). Not copyable.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Full path of the database file; takes effect at the next open().
    void setDatabaseName(const QString& path);
    QString databaseName() const;

    // Opens the existing file (never creates one unless `create` is set) with
    // exclusive locking, registers the shop's functions and collations, switches
    // double-quoted string literals off and takes the exclusive lock at once, so a
    // file held by another process fails here. Throws Error.
    void open(bool create = false);
    void close();  // harmless when closed
    bool connected() const;

    // Runs a statement that returns no rows, with `?` parameters bound in order.
    // Opens the connection first when it is closed. Returns the number of changed
    // rows (0 for a statement that writes nothing). Throws Error with SQLite's
    // message; also when the number of values differs from the number of `?`, and
    // when anything but blanks, ';' or comments follows the one statement.
    int execute(const QString& sql, const QVariantList& params = {});
    qint64 lastInsertId() const;

    // Transactions. Nested begin() is an error.
    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Names of the user tables (no sqlite_ ones), in creation order.
    QStringList tableNames();
    // Column names of a table, in column order; empty when the table is missing.
    QStringList fieldNames(const QString& table);

    sqlite3* handle() const { return db_; }

    // Once a statement of this connection found the file damaged (isDamage), it
    // writes nothing more to it, also after a close and a new open: every statement
    // that would change the file throws Error unrun, saying so in Chinese. Reads
    // still run. SQLite's words of the first report; empty while sound.
    QString damage() const { return damage_; }
    void noteDamage(const QString& words);
    // For a file that was replaced whole (a restore) or a new look at the start;
    // pointing the connection at another file clears it too.
    void clearDamage() { damage_.clear(); }

private:
    void dropCachedStatement();

    sqlite3* db_ = nullptr;
    QString path_;
    // The statement execute() ran last, reset, for a run of the same text (a
    // batched import or a loop of updates prepares it once).
    sqlite3_stmt* cached_ = nullptr;
    QString cachedSql_;
    QString damage_;
};

// All of a transaction or none: rolls back in the destructor unless commit() ran.
class Transaction {
public:
    explicit Transaction(Connection& c);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
private:
    Connection& c_;
    bool done_ = false;
};

class Dataset;

// A read-only view of one field of the dataset's current row. A NULL field reads
// as empty text and as 0.
//
// Dataset::fieldByName() and Dataset::field() give a Field on `currentRow`: it
// follows the cursor, as a Delphi TField does, so a Field taken before a loop reads
// each row in turn. A Field made with an explicit row reads that visible row. A row
// outside the visible rows (an empty dataset, eof) reads as NULL.
class Field {
public:
    static constexpr int currentRow = -2;
    Field(const Dataset* ds, int row, int col) : ds_(ds), row_(row), col_(col) {}
    QString name() const;
    QVariant value() const;  // invalid QVariant for NULL
    bool isNull() const;
    QString asString() const;
    double asFloat() const;
    qint64 asInteger() const;
    bool asBoolean() const;  // any non-zero number is true
private:
    const Dataset* ds_;
    int row_;
    int col_;
};

// An ADO query stand-in: a statement with bound values whose rows are all
// loaded into memory on open(). Rows are addressed by their visible position
// (after sort and filter); the cursor moves over visible rows.
class Dataset {
public:
    explicit Dataset(Connection* c = nullptr);
    ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    void setConnection(Connection* c);
    Connection* connection() const { return conn_; }

    // The statement and its bound values; kept together so a re-run is the same query.
    void setSql(const QString& sql, const QVariantList& params = {});
    QString sql() const { return sql_; }
    QVariantList params() const { return params_; }

    // Runs the statement and loads every row; opens the connection when closed.
    // Drops any sort and filter. Runs afterScroll for the first row. On error the
    // dataset is left closed and Error is thrown.
    void open();
    void close();
    bool active() const { return active_; }

    // Cursor over visible rows.
    void first();
    void next();
    void prior();
    void last();
    bool eof() const;
    bool bof() const;
    bool isEmpty() const { return recordCount() == 0; }
    int recordCount() const;   // visible rows
    int recNo() const { return cur_; }  // 0-based visible position; -1 when empty
    void setRecNo(int row);

    // Fields.
    int fieldCount() const;
    QStringList fieldNames() const;
    int fieldIndex(const QString& name) const;  // case-insensitive; -1 when absent
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    Field fieldByName(const QString& name) const;  // throws Error for an unknown field
    Field field(int col) const;
    // Direct cell access by visible row, for views.
    QVariant value(int row, int col) const;
    bool isNull(int row, int col) const;
    QString text(int row, int col) const;
    double number(int row, int col) const;

    // Moves to the first visible row whose field equals value (text compare, case-
    // insensitive unless told; `partial` matches a prefix). False leaves the cursor.
    bool locate(const QString& field, const QVariant& value, bool caseInsensitive = true,
                bool partial = false);

    // Sorts the loaded rows without a new query: "field" or "field DESC"; empty
    // restores the statement's order. Numbers compare as numbers, text by the
    // zh collation, NULL first ascending.
    void sort(const QString& spec);
    QString sortSpec() const { return sortSpec_; }

    // Shows only the rows the predicate accepts (by underlying row); nullptr clears.
    using RowPredicate = std::function<bool(const Dataset& ds, int rawRow)>;
    void setFilter(RowPredicate pred);
    QVariant rawValue(int rawRow, int col) const;
    // Cheaper reads by underlying row for predicates (same conversions as text()/number()).
    bool rawIsNull(int rawRow, int col) const;
    QString rawText(int rawRow, int col) const;
    double rawNumber(int rawRow, int col) const;
    int rawCount() const;  // all loaded rows, ignoring the filter
    // A cell by underlying row as SQLite gave it: its storage class and value
    // (bytes: the UTF-8 of a text, a blob's bytes), no conversion.
    struct RawCell {
        enum Type : quint8 { Null, Integer, Float, Text, Blob } type = Null;
        qint64 i = 0;
        double d = 0;
        std::string_view bytes;
    };
    RawCell rawCell(int rawRow, int col) const;
    // Makes `order` (every underlying row once) the rows' own order, as if the
    // statement had returned them so: underlying row k becomes the row that
    // was order[k]. Clears the sort and keeps the filter.
    void setRowOrder(const std::vector<int>& order);

    // Sum of a field over the visible rows; NULL and non-numbers count as 0.
    // Added as FloatSum adds; worked out once per column until the rows change
    // (open, close, sort, filter), so several footers of one load cost one pass.
    double sum(const QString& field) const;

    // Runs after open() positions on the first row and after every cursor move.
    std::function<void()> afterScroll;

private:
    struct Store;
    void rebuildView();
    void scrolled();

    Connection* conn_ = nullptr;
    QString sql_;
    QVariantList params_;
    bool active_ = false;
    std::unique_ptr<Store> store_;
    std::vector<int> view_;  // visible row -> raw row
    int cur_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    QString sortSpec_;
    RowPredicate filter_;
    mutable std::vector<std::optional<double>> sums_;  // by column; empty: none worked out
};

// A total of doubles that comes out as the figures' own total would. Money and
// quantities are decimals of a few places held in binary (2.55 is really
// 2.54999...), so a plain running total drifts: 33 x 2.55 gives 84.1499999999999.
// While every value is a decimal of up to six places (within a few ulps), those
// decimals are added exactly and value() is the double nearest their sum; past
// that, the doubles are added with Neumaier's compensation.
// Registered as the SQL aggregate decsum(x): sum(x) with this total (NULL over no
// values, an integer while every value is one), for every sum a user reads.
class FloatSum {
public:
    void add(double x);
    double value() const;
private:
    double sum_ = 0;
    double comp_ = 0;
    qint64 millionths_ = 0;
    bool decimal_ = true;
};

// The compare of the zh collation and of client-side sorts: digits and Latin
// letters before Chinese, Chinese in pinyin order.
int compareZh(const QString& a, const QString& b);

// The compare of the shop's key columns (parties, products, people: TEXT
// COLLATE NOCASE, SQLite's NOCASE): ASCII letters folded and nothing else, so
// "abc" and "ABC" are one key, "Ａ公司" and "ａ公司" or "Émile" and "émile" two.
// Every match in memory against keys a statement grouped or joined goes
// through these, so a list's rows under a key are the rows SQL put there.
// compareKey: texts as stored (UTF-8), in SQLite's order. keyFold: a text that
// is equal for two keys exactly when sameKey holds (for hashing).
int compareKey(std::string_view a, std::string_view b);
bool sameKey(QStringView a, QStringView b);
QString keyFold(QStringView s);

// Jet's round: half to even at n decimals (negative n rounds to tens, hundreds...).
// "Exactly half" is decided on the decimal digits: the shortest ones that read
// back as x (0.125 -> 0.12, 2.675 -> 2.68, and 1.005 -> 1 though binary holds
// 1.00499...), or the noise of arithmetic: within 4 ulps of a half, off it
// by at most one unit of the 16th significant digit while 15 digits reach past
// the half's 5 (0.1 + 0.20005 -> 0.3 at 4). Anything else rounds as its digits
// say, at every magnitude: 20000000000.123456 -> 20000000000.1235. A value
// holding no digit at the n-th decimal (1e20, DBL_MAX) stays. Registered as the
// SQL round(x) and round(x, n).
double jetRound(double x, int decimals);

// A figure as a person rounds it for showing: the value taken to 15 significant
// digits, then rounded half away from zero at `decimals` places (0..30; outside,
// the nearest end). So 5.994999999999999 -> 6.00, 2.675 -> 2.68, 1.005 -> 1.01,
// -2.5 -> -3 at 0, whatever the binary value lies just below or above. Every
// figure a user reads (grid cells and footers, charts, reports, exports, Format())
// is rounded by this one rule, so no two places differ by a cent; stored values
// are never rounded by it. (Jet's SQL round, jetRound, keeps its half-to-even.)
// shownFixed: the fixed text with exactly `decimals` decimals and a '-' before a
// non-zero negative result ("-6.00", "0.00" for -0.001); floatText when not finite.
// roundShown: the double nearest that text, no negative zero; unchanged when not
// finite or when that text lies beyond the largest double (DBL_MAX at 2 decimals).
QString shownFixed(double x, int decimals);
double roundShown(double x, int decimals);

// Shows a float as the class library did: up to 15 significant digits, no
// trailing zeros.
QString floatText(double x);
// The figure floatText shows, as a number: 85.71000000000001 -> 85.71. What a
// cell of a column without a display format holds in an export. Unchanged when
// not finite or when the figure lies beyond the largest double (DBL_MAX).
double floatShown(double x);

// A typed amount or quantity as a number, read as the entry boxes read one:
// blanks around, an optional sign, digits with at most one point ("12", "1.5",
// ".5", "5."), an optional exponent ("1e3"), the point "." whatever the locale.
// Nothing else is a number: "", ".", "1.2.3", "1,5", "0x10", "inf", "nan", and
// no value a double cannot hold ("1e400"). Every amount box and the Excel
// import read through this.
std::optional<double> readAmount(QStringView text);

// Money to four decimals, as paid amounts and debts are kept: half to even, a
// half judged on the decimal digits (1.00005 -> 1, 0.00015 -> 0.0002), so it
// agrees with round(x, 4) in the statements; never "-0".
double roundMoney(double x);

// Jet's Str(): a leading blank for non-negative numbers, and as VB does, no zero
// before the point of a pure fraction (Str(0.5) = " .5", Str(-3) = "-3").
QString jetStr(double x);

// Jet's/VB's Format(value, format), also registered as the SQL function format().
// Numeric formats: digit placeholders 0 and #, one '.', ',' between integer
// placeholders for thousands grouping, '%' (multiplies by 100), literals (any
// other character, "quoted" text, \x), up to three ';' sections (positive;
// negative;zero). Halves round away from zero (as VB's Format); '#' decimals drop
// trailing zeros; a zero result carries no minus sign. E.g. "###0.00%", "0.00",
// "#,##0.00". Named: Fixed, Standard, Percent, General Number.
// Date formats (no 0/# in the format): yyyy yy m mm d dd h hh n nn s ss, and m/mm
// right after an hour means minutes; input is ISO date text, QDate or QDateTime.
// E.g. "yyyy-mm-dd", "yyyy-mm", "yyyy年m月". Named: Short Date, Long Time, Short
// Time, General Date (ISO forms).
// NULL gives an empty string; text that is not a number (numeric formats) or not
// a date (date formats) comes back unchanged; an empty format gives floatText for
// numbers.
QString jetFormat(const QVariant& value, const QString& format);

}  // namespace jet
