// The connection: one SQLite file opened exclusively, with the shop's SQL
// functions (year, month, day, round, format, str, decsum) and the zh collation.
#include "platform/jet/jet.h"
#include "platform/jet/jet_internal.h"
#include "platform/jet/jet_sql.h"

#include <QHash>

#include <sqlite3.h>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

namespace jet {

// ---------------------------------------------------------------- Error

Error::Error(const QString& message, int code)
    : std::runtime_error(message.toStdString()), code_(code)
{
}

// The constructor stores the text through QString::toStdString, which encodes UTF-8, so decoding
// what() as UTF-8 gives the original message back, Chinese text included.
QString Error::message() const
{
    return QString::fromUtf8(what());
}

// Only these two primary codes count as damage. Connection::open turns extended result codes off,
// so codes from a connection arrive in primary form and compare equal here.
bool isDamage(int code)
{
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

namespace {

// Maps a primary result code to a fixed user-facing sentence. Codes without their own sentence
// fall through to SQLite's English words: a missing table or column is named in the message, and
// anything else gets a generic one.
QString failureText(int code, const QString& words)
{
    switch (code) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("数据库文件已损坏");
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开或创建数据库文件");
    case SQLITE_FULL:
        return QStringLiteral("磁盘已满，数据没有写入");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("数据库文件不能写入");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("数据库文件正被其他程序使用");
    case SQLITE_IOERR:
        return QStringLiteral("读写数据库文件时出错");
    case SQLITE_NOMEM:
        return QStringLiteral("内存不足");
    case SQLITE_TOOBIG:
        return QStringLiteral("数据太大，无法写入数据库");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("数据不符合数据库的约束");
    case SQLITE_INTERRUPT:
        return QStringLiteral("数据库操作被中断");
    default:
        break;
    }
    // "no such table: X" and "no such column: X" name what the file lacks.
    static const QLatin1String kTable("no such table: "), kColumn("no such column: ");
    if (words.startsWith(kTable))
        return QStringLiteral("数据库中没有表“%1”").arg(words.mid(kTable.size()));
    if (words.startsWith(kColumn))
        return QStringLiteral("数据库中没有列“%1”").arg(words.mid(kColumn.size()));
    return QStringLiteral("数据库操作出错");
}

}  // namespace

// Anything that is not an Error, or an Error with code 0, is shown as its own text unchanged. A
// FoundDamage gets the full damage notice. Any other Error gets the sentence for its code followed
// by SQLite's words in full-width parentheses, for example the SQLITE_FULL sentence plus
// "（database or disk is full）".
QString userText(const std::exception& e)
{
    const auto* err = dynamic_cast<const Error*>(&e);
    const QString words = QString::fromUtf8(e.what());
    if (!err || err->code() == 0)
        return words;
    if (dynamic_cast<const detail::FoundDamage*>(err))
        return detail::damageFound(words);
    return failureText(err->code(), words) + QStringLiteral("（") + words + QStringLiteral("）");
}

namespace detail {

namespace {

// The open handles and their connections; one thread uses the connections.
QHash<sqlite3*, Connection*>& owners()
{
    // Filled by Connection::open after a successful open and emptied by Connection::close. A
    // handle that is missing here, such as the one inspectFile opens, has no connection, and its
    // damage is never noted.
    static QHash<sqlite3*, Connection*> map;
    return map;
}

}  // namespace

namespace {

// The one notice for a damaged file. When `refused` is set, a clause is added saying this change
// was not saved. SQLite's words always go last, in parentheses.
QString damageText(const QString& words, bool refused)
{
    return QStringLiteral("数据库文件已损坏，为保护其中的数据，程序不再向它写入任何内容%1。"
                          "请用“数据管理”菜单中的“数据还原”从备份恢复（%2）")
        .arg(refused ? QStringLiteral("，这次的修改没有保存") : QString(), words);
}

}  // namespace

QString damageRefusal(const QString& words)
{
    return damageText(words, true);
}

QString damageFound(const QString& words)
{
    return damageText(words, false);
}

// A null handle gives null without touching the map, so callers may pass a handle that failed to
// open.
Connection* connectionOf(sqlite3* db)
{
    return db ? owners().value(db) : nullptr;
}

// Runs after a statement is prepared and before it is bound or stepped. Once its connection has
// noted damage, only read-only statements pass. The statement is finalized here before the throw
// because the caller has not yet taken charge of it, so this must be called before the statement
// is handed to any owner such as the Keep in execute.
void refuseWriteIfDamaged(sqlite3* db, sqlite3_stmt* st)
{
    const Connection* c = connectionOf(db);
    if (!c || c->damage().isEmpty())
        return;
    // BEGIN and ROLLBACK count as read-only; a COMMIT would put earlier writes on disk.
    const QByteArray text = QByteArray(sqlite3_sql(st)).trimmed().toUpper();
    if (sqlite3_stmt_readonly(st) && !text.startsWith("COMMIT") && !text.startsWith("END"))
        return;
    sqlite3_finalize(st);
    throw Error(damageRefusal(c->damage()));
}

// Prefers the connection's own message, because it names the table or column, and falls back to
// the generic text for the code. Damage on a registered connection is recorded first, so every
// later write on it is refused. It is then thrown as FoundDamage, which userText shows as the
// damage notice instead of a plain failure.
[[noreturn]] void throwDb(sqlite3* db, int rc)
{
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const QString words = QString::fromUtf8(msg ? msg : sqlite3_errstr(rc));
    if (isDamage(rc))
        if (Connection* c = connectionOf(db)) {
            c->noteDamage(words);
            throw FoundDamage(words, rc);
        }
    throw Error(words, rc);
}

// The count of values must match the statement's placeholders exactly, or nothing is bound.
// Positions are 1-based, so params[0] binds to ?1. Each value's bytes live only inside their case
// block, so text and blobs are bound SQLITE_TRANSIENT to make SQLite copy them before the block
// ends.
void bindParams(sqlite3* db, sqlite3_stmt* st, const QVariantList& params)
{
    const int want = sqlite3_bind_parameter_count(st);
    if (want != params.size())
        throw Error(QStringLiteral("the statement has %1 parameters, %2 values given")
                        .arg(want)
                        .arg(params.size()));
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        const int at = i + 1;
        int rc = SQLITE_OK;
        // Both an invalid QVariant and a null of any type become SQL NULL.
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(st, at);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(st, at, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
            case QMetaType::Long:
            case QMetaType::ULong:
                rc = sqlite3_bind_int64(st, at, v.toLongLong());
                break;
            case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(st, at, qint64(v.toULongLong()));
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(st, at, v.toDouble());
                break;
            case QMetaType::QDate: {
                const QByteArray b = dateText(v.toDate()).toUtf8();
                rc = sqlite3_bind_text(st, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDateTime: {
                const QByteArray b = dateTimeText(v.toDateTime()).toUtf8();
                rc = sqlite3_bind_text(st, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QTime: {
                // Times are stored as text without fractions, for example 09:05:07. Dates and
                // date-times go through the shared text helpers, so they compare as text in the
                // same form they are stored.
                const QByteArray b = v.toTime().toString(QStringLiteral("hh:mm:ss")).toUtf8();
                rc = sqlite3_bind_text(st, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob64(st, at, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {  // QString and anything convertible to text
                const QByteArray b = v.toString().toUtf8();
                rc = sqlite3_bind_text64(st, at, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) throwDb(db, rc);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
namespace {
// Compiled for AVX alone, so that the instruction can be emitted while the rest of the file keeps
// the default target.
__attribute__((target("avx"))) void zeroUpper()
{
    _mm256_zeroupper();
}
}  // namespace

// The CPU check runs once, through the static. On CPUs without AVX, and on builds for other
// platforms, this does nothing.
void clearUpperVectorState()
{
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        zeroUpper();
}
#else
void clearUpperVectorState() {}
#endif

// Returns exactly one prepared statement, which the caller owns, or throws. Text holding only
// blanks or comments prepares to no statement and is rejected as empty.
sqlite3_stmt* prepareOne(sqlite3* db, const QString& sql)
{
    const QByteArray b = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(db, b.constData(), int(b.size()), 0, &st, &tail);
    if (rc != SQLITE_OK) throwDb(db, rc);
    if (!st) throw Error(QStringLiteral("empty statement"));
    // Anything after the statement other than blanks, semicolons and comments is
    // a second statement: refuse it rather than silently drop it.
    const char* end = b.constData() + b.size();
    // Each pass prepares the next piece of the remainder. Blanks, semicolons and comments prepare
    // to nothing and advance `next`. For "SELECT 1; -- done" the comment is consumed and the loop
    // ends, while "SELECT 1; SELECT 2" yields a second statement and is refused with
    // SQLITE_MISUSE.
    while (tail && tail < end) {
        sqlite3_stmt* more = nullptr;
        const char* next = nullptr;
        rc = sqlite3_prepare_v3(db, tail, int(end - tail), 0, &more, &next);
        if (more || rc != SQLITE_OK) {
            sqlite3_finalize(more);
            sqlite3_finalize(st);
            throw Error(QStringLiteral("only one statement at a time: trailing SQL \"%1\"")
                            .arg(QString::fromUtf8(tail, int(end - tail)).trimmed()),
                        SQLITE_MISUSE);
        }
        // A pass that consumes nothing would repeat forever, so the loop stops there.
        if (next == tail) break;
        tail = next;
    }
    return st;
}

}  // namespace detail

// ---------------------------------------------------------------- SQL functions

namespace {

// The text must parse as an ISO date or date-time; anything else, and any non-text value, gives
// NULL. `part` picks the field: 0 the year, 1 the month, any other the day. So month('2024-03-15')
// is 3.
void dateFunc(sqlite3_context* ctx, int, sqlite3_value** argv, int part)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_null(ctx);
        return;
    }
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int n = sqlite3_value_bytes(argv[0]);
    int y, mo, d, h, mi, s;
    if (!p || !detail::parseIso(p, size_t(n), y, mo, d, h, mi, s)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, part == 0 ? y : part == 1 ? mo : d);
}

void yearFunc(sqlite3_context* c, int n, sqlite3_value** v) { dateFunc(c, n, v, 0); }
void monthFunc(sqlite3_context* c, int n, sqlite3_value** v) { dateFunc(c, n, v, 1); }
void dayFunc(sqlite3_context* c, int n, sqlite3_value** v) { dateFunc(c, n, v, 2); }

// The number in a value: integers and reals as they are, numeric text converted.
bool numberArg(sqlite3_value* v, double& out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        out = sqlite3_value_double(v);
        return true;
    case SQLITE_TEXT: {
        const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return p && detail::numberFromUtf8(p, size_t(sqlite3_value_bytes(v)), out);
    }
    default:
        return false;
    }
}

// NULL in either argument gives NULL. Text that is not a number falls back to SQLite's own double
// conversion. Digits are clamped to the range -30..30, so round(x, 99) rounds as round(x, 30), and
// a one-argument call uses 0 digits.
void roundFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL ||
        (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_NULL)) {
        sqlite3_result_null(ctx);
        return;
    }
    double x = 0;
    if (!numberArg(argv[0], x)) x = sqlite3_value_double(argv[0]);
    int n = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
    if (n > 30) n = 30;
    if (n < -30) n = -30;
    sqlite3_result_double(ctx, jetRound(x, n));
}

// Maps each storage class onto the QVariant type that jetFormat expects: integers become qint64
// and text keeps its byte length. NULL becomes an invalid QVariant.
QVariant variantOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                          sqlite3_value_bytes(v)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(reinterpret_cast<const char*>(sqlite3_value_blob(v)),
                                   sqlite3_value_bytes(v)));
    default: return QVariant();
    }
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray b = s.toUtf8();
    sqlite3_result_text64(ctx, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// A NULL value gives NULL, while a NULL or missing format gives an empty format string.
void formatFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QString fmt;
    if (argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_NULL)
        fmt = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])),
                                sqlite3_value_bytes(argv[1]));
    resultText(ctx, jetFormat(variantOf(argv[0]), fmt));
}

// Numbers and numeric text are formatted by jetStr. NULL stays NULL, and other values, such as
// non-numeric text or blobs, are returned unchanged.
void strFunc(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    double x;
    if (!numberArg(argv[0], x)) {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) sqlite3_result_null(ctx);
        else sqlite3_result_value(ctx, argv[0]);
        return;
    }
    resultText(ctx, jetStr(x));
}

// decsum(x): sum(x) with the total FloatSum gives, so a money column sums as its
// decimals do (33 x 2.55 is 84.15, not 84.1499999999999). Otherwise as sum():
// NULL over no values, an integer while every value is one, text read as its
// number. The context comes zeroed; the FloatSum is made on the first value.
struct DecimalSum {
    bool started;
    bool real;
    bool overflow;
    qint64 whole;
    alignas(FloatSum) unsigned char total[sizeof(FloatSum)];
    FloatSum& sum() { return *std::launder(reinterpret_cast<FloatSum*>(total)); }
};
static_assert(std::is_trivially_destructible_v<FloatSum>);

void decimalSumStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // The numeric type applies numeric affinity first, so the text '2.5' arrives as a float and
    // '7' as an integer. NULLs are skipped before any context is allocated, which is how an
    // all-NULL input leaves no context and ends as NULL.
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (type == SQLITE_NULL)
        return;
    auto* s = static_cast<DecimalSum*>(sqlite3_aggregate_context(ctx, sizeof(DecimalSum)));
    if (!s) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (!s->started) {
        new (s->total) FloatSum;
        s->started = true;
    }
    // Integers are summed twice: exactly in `whole` and as doubles in the FloatSum. This lets the
    // final step return an exact integer until a non-integer or an overflow appears. Any other
    // value, non-numeric text and blobs included, is added through sqlite3_value_double and makes
    // the result real.
    if (type == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_value_int64(argv[0]);
        s->sum().add(double(v));
        if (!s->real && !s->overflow && __builtin_add_overflow(s->whole, qint64(v), &s->whole))
            s->overflow = true;
    } else {
        s->sum().add(sqlite3_value_double(argv[0]));
        s->real = true;
    }
}

void decimalSumFinal(sqlite3_context* ctx)
{
    // A size of 0 fetches the context without allocating one, so no steps, or only NULLs, give
    // NULL. For example, 1 and 2 give the integer 3, while 1 and 2.5 give the real 3.5 from the
    // FloatSum.
    auto* s = static_cast<DecimalSum*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || !s->started)
        sqlite3_result_null(ctx);
    else if (!s->real && !s->overflow)
        sqlite3_result_int64(ctx, s->whole);
    else
        sqlite3_result_double(ctx, s->sum().value());
}

int zhCollate(void*, int na, const void* a, int nb, const void* b)
{
    return compareZh(QString::fromUtf8(static_cast<const char*>(a), na),
                     QString::fromUtf8(static_cast<const char*>(b), nb));
}

void registerShopFunctions(sqlite3* db)
{
    // Deterministic and innocuous, so the functions may be used in indexes, in generated columns
    // and inside the schema. The two entries named round replace SQLite's built-in round for one
    // and two arguments.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    struct F {
        const char* name;
        int argc;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    const F fs[] = {
        {"year", 1, yearFunc},     {"month", 1, monthFunc},   {"day", 1, dayFunc},
        {"round", 1, roundFunc},   {"round", 2, roundFunc},   {"format", 1, formatFunc},
        {"format", 2, formatFunc}, {"str", 1, strFunc},
    };
    for (const F& f : fs) {
        const int rc = sqlite3_create_function_v2(db, f.name, f.argc, flags, nullptr, f.fn, nullptr,
                                                  nullptr, nullptr);
        if (rc != SQLITE_OK) detail::throwDb(db, rc);
    }
    const int sumRc = sqlite3_create_function_v2(db, "decsum", 1, flags, nullptr, nullptr, decimalSumStep,
                                                 decimalSumFinal, nullptr);
    if (sumRc != SQLITE_OK) detail::throwDb(db, sumRc);
    const int rc = sqlite3_create_collation_v2(db, "zh", SQLITE_UTF8, nullptr, zhCollate, nullptr);
    if (rc != SQLITE_OK) detail::throwDb(db, rc);
}

}  // namespace

// ---------------------------------------------------------------- Connection

Connection::Connection() = default;

Connection::~Connection()
{
    close();
}

// Damage recorded for one file must not carry over to another, so it is cleared only when the path
// changes. Setting the same path again keeps it.
void Connection::setDatabaseName(const QString& path)
{
    if (path != path_)
        damage_.clear();
    path_ = path;
}

QString Connection::databaseName() const
{
    return path_;
}

bool Connection::connected() const
{
    return db_ != nullptr;
}

// Always closes any earlier handle first. Without `create`, a missing file fails with CANTOPEN
// instead of being made.
void Connection::open(bool create)
{
    close();
    if (path_.isEmpty()) throw Error(QStringLiteral("no database file set"), SQLITE_CANTOPEN);
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create) flags |= SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(path_.toUtf8().constData(), &db, flags, nullptr);
    // On any failure the half-open handle is closed here, before throwing, with SQLite's message
    // taken first, since the handle never reaches db_ or the owner map.
    auto fail = [&](int code) {
        QString msg = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
        if (db) sqlite3_close_v2(db);
        throw Error(msg, code);
    };
    if (rc != SQLITE_OK) fail(rc);
    // Primary codes only, so that isDamage and failureText match the codes this connection
    // returns. Double-quoted strings are turned off, so "x" is always an identifier and never a
    // string. With no busy timeout, a file locked elsewhere fails at once with BUSY.
    sqlite3_extended_result_codes(db, 0);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, static_cast<int*>(nullptr));
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, static_cast<int*>(nullptr));
    sqlite3_busy_timeout(db, 0);
    // Exclusive use: the lock is taken by the first write transaction and held
    // until close. The schema read makes a file that is not SQLite fail here,
    // before anything could be written.
    const char* steps[] = {
        "PRAGMA locking_mode=EXCLUSIVE",
        "BEGIN EXCLUSIVE",
        "SELECT count(*) FROM sqlite_master",
        "COMMIT",
        "PRAGMA journal_mode=DELETE",
    };
    for (const char* sql : steps) {
        rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) fail(rc);
    }
    try {
        // The handle is registered as an owner only after this succeeds. So a throwDb raised
        // during registration has no connection to note damage on.
        registerShopFunctions(db);
    } catch (const Error& e) {
        sqlite3_close_v2(db);
        throw;
    }
    db_ = db;
    detail::owners().insert(db_, this);
}

// The first words stay. Later damage never replaces them, and empty words get SQLite's usual text
// for a malformed file.
void Connection::noteDamage(const QString& words)
{
    if (damage_.isEmpty())
        damage_ = words.isEmpty() ? QStringLiteral("database disk image is malformed") : words;
}

// The handle leaves the owner map first, so nothing finds this connection through a handle that is
// closing.
void Connection::close()
{
    if (!db_) return;
    detail::owners().remove(db_);
    // A statement left unfinalized would keep the file open after the close.
    dropCachedStatement();
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void Connection::dropCachedStatement()
{
    sqlite3_finalize(cached_);
    cached_ = nullptr;
    cachedSql_.clear();
}

// Opens lazily without creating the file. The cached statement is reused only for the same text.
// It is detached from cached_ while in use, so Keep's dropCachedStatement cannot finalize it. Rows
// are stepped through and thrown away. The result is 0 for read-only statements and otherwise the
// count of rows changed.
int Connection::execute(const QString& sql, const QVariantList& params)
{
    if (!db_) open(false);
    sqlite3_stmt* st = nullptr;
    if (cached_ && cachedSql_ == sql) {
        st = cached_;
        cached_ = nullptr;
    } else {
        st = detail::prepareOne(db_, sql);
    }
    detail::refuseWriteIfDamaged(db_, st);
    // Kept for the next call, reset and unbound, whether this one succeeded or not.
    struct Keep {
        Connection* c;
        sqlite3_stmt* s;
        const QString& text;
        ~Keep()
        {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
            c->dropCachedStatement();
            c->cached_ = s;
            c->cachedSql_ = text;
        }
    } keep{this, st, sql};
    detail::bindParams(db_, st, params);
    detail::clearUpperVectorState();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) detail::throwDb(db_, rc);
    return sqlite3_stmt_readonly(st) ? 0 : sqlite3_changes(db_);
}

qint64 Connection::lastInsertId() const
{
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

// IMMEDIATE takes the write lock at the start, so a locked file fails here and not halfway through
// the work. Nested transactions are refused with SQLITE_MISUSE.
void Connection::beginTransaction()
{
    if (!db_) open(false);
    if (inTransaction()) throw Error(QStringLiteral("a transaction is already running"), SQLITE_MISUSE);
    execute(QStringLiteral("BEGIN IMMEDIATE"));
}

void Connection::commit()
{
    if (!inTransaction()) throw Error(QStringLiteral("no transaction to commit"), SQLITE_MISUSE);
    execute(QStringLiteral("COMMIT"));
}

// Unlike commit, this does nothing when no transaction is open, which lets Transaction's
// destructor call it unconditionally.
void Connection::rollback()
{
    if (!inTransaction()) return;
    execute(QStringLiteral("ROLLBACK"));
}

bool Connection::inTransaction() const
{
    // SQLite leaves autocommit mode from BEGIN until the transaction ends, so this reads the live
    // state, including transactions begun by raw SQL through execute.
    return db_ && !sqlite3_get_autocommit(db_);
}

namespace {

// Collects the first column of every row as text. Fin finalizes the statement on every exit,
// including a throw from binding or stepping. With `arg` set, the statement must have exactly one
// placeholder.
QStringList stringColumn(Connection& c, const char* sql, const QString* arg)
{
    QStringList out;
    sqlite3* db = c.handle();
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) detail::throwDb(db, rc);
    struct Fin {
        sqlite3_stmt* s;
        ~Fin() { sqlite3_finalize(s); }
    } fin{st};
    if (arg) detail::bindParams(db, st, {*arg});
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                 sqlite3_column_bytes(st, 0));
    if (rc != SQLITE_DONE) detail::throwDb(db, rc);
    return out;
}

}  // namespace

// The escape makes the underscore literal, so only names starting with "sqlite_" are left out, and
// a name like "sqliteX" is kept.
QStringList Connection::tableNames()
{
    if (!db_) open(false);
    return stringColumn(*this,
                        "SELECT name FROM sqlite_master WHERE type='table' "
                        "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid",
                        nullptr);
}

QStringList Connection::fieldNames(const QString& table)
{
    if (!db_) open(false);
    return stringColumn(*this, "SELECT name FROM pragma_table_info(?) ORDER BY cid", &table);
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Connection& c) : c_(c)
{
    // Throws when a transaction is already running, so one Transaction object stands for exactly
    // one BEGIN IMMEDIATE.
    c_.beginTransaction();
}

// A Transaction that was never committed rolls back, including one left by an exception. Errors
// from the rollback are swallowed because a destructor must not throw.
Transaction::~Transaction()
{
    if (done_) return;
    try {
        c_.rollback();
    } catch (...) {
    }
}

// done_ is set only after the COMMIT succeeds, so a failed commit still leaves the destructor to
// roll back.
void Transaction::commit()
{
    c_.commit();
    done_ = true;
}

}  // namespace jet
