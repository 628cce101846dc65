// Dataset: every row of a statement loaded into memory in compact cells (16 bytes:
// a type tag and an integer, a real, or a pointer+length into the dataset's own
// UTF-8 arena); QString/QVariant are made only when a cell is read.
#include "platform/jet/jet.h"
#include "platform/jet/jet_internal.h"
#include "platform/jet/jet_sql.h"

#include <sqlite3.h>

#include <QHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace jet {

namespace {

enum CellType : quint8 { Null = 0, Int = 1, Real = 2, Text = 3, Blob = 4 };

struct Cell {
    union {
        qint64 i;
        double d;
        const char* p;
    };
    quint32 len;
    quint8 type;
};
static_assert(sizeof(Cell) == 16, "a cell is 16 bytes");

constexpr int kChunkShift = 10;  // 1024 rows per cell chunk
constexpr int kChunkRows = 1 << kChunkShift;
constexpr size_t kArenaBlock = 256 * 1024;

const char kEmpty[1] = {0};

QString cellText(const Cell& c)
{
    switch (c.type) {
    case Int: return QString::number(c.i);
    case Real: return floatText(c.d);
    case Text:
    case Blob: return QString::fromUtf8(c.p, qsizetype(c.len));
    default: return QString();
    }
}

double cellNumber(const Cell& c)
{
    switch (c.type) {
    case Int: return double(c.i);
    case Real: return c.d;
    case Text: {
        double v;
        return detail::numberFromUtf8(c.p, c.len, v) ? v : 0.0;
    }
    default: return 0.0;
    }
}

QVariant cellVariant(const Cell& c)
{
    switch (c.type) {
    case Int: return QVariant(c.i);
    case Real: return QVariant(c.d);
    case Text: return QVariant(QString::fromUtf8(c.p, qsizetype(c.len)));
    case Blob: return QVariant(QByteArray(c.p, qsizetype(c.len)));
    default: return QVariant();
    }
}

const Cell kNullCell = [] {
    Cell c;
    c.i = 0;
    c.len = 0;
    c.type = Null;
    return c;
}();

}  // namespace

struct Dataset::Store {
    int cols = 0;
    int rows = 0;
    QStringList names;
    QHash<QString, int> index;  // case-folded name -> first column of that name
    std::vector<std::unique_ptr<Cell[]>> chunks;
    std::vector<std::unique_ptr<char[]>> blocks;
    char* free = nullptr;
    size_t left = 0;
    std::vector<int> order;  // sorted raw rows; empty = statement order

    const Cell& cell(int raw, int col) const
    {
        return chunks[size_t(raw) >> kChunkShift][size_t(raw & (kChunkRows - 1)) * size_t(cols) + size_t(col)];
    }

    const char* copy(const char* src, size_t n)
    {
        if (n == 0) return kEmpty;
        if (n > left) {
            const size_t size = std::max(kArenaBlock, n);
            blocks.emplace_back(new char[size]);
            free = blocks.back().get();
            left = size;
        }
        char* dst = free;
        std::memcpy(dst, src, n);
        free += n;
        left -= n;
        return dst;
    }
};

Dataset::Dataset(Connection* c) : conn_(c) {}

Dataset::~Dataset() = default;

void Dataset::setConnection(Connection* c)
{
    conn_ = c;
}

void Dataset::setSql(const QString& sql, const QVariantList& params)
{
    sql_ = sql;
    params_ = params;
}

void Dataset::open()
{
    close();
    if (!conn_) throw Error(QStringLiteral("the dataset has no connection"));
    if (!conn_->connected()) conn_->open(false);
    sqlite3* db = conn_->handle();
    sqlite3_stmt* st = detail::prepareOne(db, sql_);
    struct Fin {
        sqlite3_stmt* s;
        ~Fin() { sqlite3_finalize(s); }
    } fin{st};
    auto store = std::make_unique<Store>();
    detail::bindParams(db, st, params_);
    const int cols = sqlite3_column_count(st);
    store->cols = cols;
    for (int c = 0; c < cols; ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(st, c));
        store->names << name;
        const QString key = name.toCaseFolded();
        if (!store->index.contains(key)) store->index.insert(key, c);
    }
    int rc;
    int rows = 0;
    Cell* row = nullptr;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if ((rows & (kChunkRows - 1)) == 0) {
            store->chunks.emplace_back(new Cell[size_t(kChunkRows) * size_t(std::max(cols, 1))]);
            row = store->chunks.back().get();
        }
        for (int c = 0; c < cols; ++c) {
            Cell& cell = row[c];
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                cell.type = Int;
                cell.i = sqlite3_column_int64(st, c);
                break;
            case SQLITE_FLOAT:
                cell.type = Real;
                cell.d = sqlite3_column_double(st, c);
                break;
            case SQLITE_TEXT: {
                const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                const int n = sqlite3_column_bytes(st, c);
                cell.type = Text;
                cell.len = quint32(n);
                cell.p = store->copy(p, size_t(n));
                break;
            }
            case SQLITE_BLOB: {
                const char* p = static_cast<const char*>(sqlite3_column_blob(st, c));
                const int n = sqlite3_column_bytes(st, c);
                cell.type = Blob;
                cell.len = quint32(n);
                cell.p = store->copy(p, size_t(n));
                break;
            }
            default:
                cell.type = Null;
                cell.i = 0;
                break;
            }
        }
        row += cols;
        if (++rows == std::numeric_limits<int>::max()) break;
    }
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) detail::throwDb(db, rc);
    store->rows = rows;
    store_ = std::move(store);
    active_ = true;
    rebuildView();
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    if (cur_ >= 0) scrolled();
}

void Dataset::close()
{
    active_ = false;
    store_.reset();
    view_.clear();
    view_.shrink_to_fit();
    cur_ = -1;
    eof_ = bof_ = true;
    sortSpec_.clear();
    filter_ = nullptr;
}

void Dataset::rebuildView()
{
    view_.clear();
    if (!store_) return;
    const int n = store_->rows;
    const bool sorted = !store_->order.empty();
    if (!filter_) {
        if (sorted) {
            view_ = store_->order;
        } else {
            view_.resize(size_t(n));
            std::iota(view_.begin(), view_.end(), 0);
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        const int raw = sorted ? store_->order[size_t(i)] : i;
        if (filter_(*this, raw)) view_.push_back(raw);
    }
}

void Dataset::scrolled()
{
    if (afterScroll) afterScroll();
}

// ---------------------------------------------------------------- cursor

void Dataset::first()
{
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    if (cur_ >= 0) scrolled();
}

void Dataset::next()
{
    if (view_.empty()) {
        eof_ = bof_ = true;
        return;
    }
    if (cur_ + 1 < int(view_.size())) {
        ++cur_;
        bof_ = eof_ = false;
        scrolled();
    } else {
        eof_ = true;
        bof_ = false;
    }
}

void Dataset::prior()
{
    if (view_.empty()) {
        eof_ = bof_ = true;
        return;
    }
    if (cur_ > 0) {
        --cur_;
        bof_ = eof_ = false;
        scrolled();
    } else {
        bof_ = true;
        eof_ = false;
    }
}

void Dataset::last()
{
    cur_ = int(view_.size()) - 1;
    eof_ = true;
    bof_ = view_.empty();
    if (cur_ >= 0) scrolled();
}

bool Dataset::eof() const
{
    return eof_ || view_.empty();
}

bool Dataset::bof() const
{
    return bof_ || view_.empty();
}

int Dataset::recordCount() const
{
    return int(view_.size());
}

void Dataset::setRecNo(int row)
{
    if (view_.empty()) return;
    cur_ = std::clamp(row, 0, int(view_.size()) - 1);
    bof_ = eof_ = false;
    scrolled();
}

// ---------------------------------------------------------------- fields

int Dataset::fieldCount() const
{
    return store_ ? store_->cols : 0;
}

QStringList Dataset::fieldNames() const
{
    return store_ ? store_->names : QStringList();
}

int Dataset::fieldIndex(const QString& name) const
{
    if (!store_) return -1;
    return store_->index.value(name.trimmed().toCaseFolded(), -1);
}

Field Dataset::fieldByName(const QString& name) const
{
    const int col = fieldIndex(name);
    if (col < 0) throw Error(QStringLiteral("field '%1' not found").arg(name));
    return Field(this, Field::currentRow, col);
}

Field Dataset::field(int col) const
{
    if (col < 0 || col >= fieldCount()) throw Error(QStringLiteral("field number %1 not found").arg(col));
    return Field(this, Field::currentRow, col);
}

namespace {
void checkCol(int col, int cols)
{
    if (col < 0 || col >= cols) throw Error(QStringLiteral("field number %1 not found").arg(col));
}
}  // namespace

#define JET_VISIBLE_CELL(row, col)                                              \
    checkCol(col, fieldCount());                                                \
    const Cell& c = (row) >= 0 && (row) < int(view_.size())                     \
                        ? store_->cell(view_[size_t(row)], col)                 \
                        : kNullCell
#define JET_RAW_CELL(raw, col)                                                  \
    checkCol(col, fieldCount());                                                \
    const Cell& c = (raw) >= 0 && (raw) < store_->rows ? store_->cell(raw, col) \
                                                       : kNullCell

QVariant Dataset::value(int row, int col) const
{
    JET_VISIBLE_CELL(row, col);
    return cellVariant(c);
}

bool Dataset::isNull(int row, int col) const
{
    JET_VISIBLE_CELL(row, col);
    return c.type == Null;
}

QString Dataset::text(int row, int col) const
{
    JET_VISIBLE_CELL(row, col);
    return cellText(c);
}

double Dataset::number(int row, int col) const
{
    JET_VISIBLE_CELL(row, col);
    return cellNumber(c);
}

QVariant Dataset::rawValue(int rawRow, int col) const
{
    JET_RAW_CELL(rawRow, col);
    return cellVariant(c);
}

bool Dataset::rawIsNull(int rawRow, int col) const
{
    JET_RAW_CELL(rawRow, col);
    return c.type == Null;
}

QString Dataset::rawText(int rawRow, int col) const
{
    JET_RAW_CELL(rawRow, col);
    return cellText(c);
}

double Dataset::rawNumber(int rawRow, int col) const
{
    JET_RAW_CELL(rawRow, col);
    return cellNumber(c);
}

int Dataset::rawCount() const
{
    return store_ ? store_->rows : 0;
}

// ---------------------------------------------------------------- Field

namespace {
inline int fieldRow(const Dataset* ds, int row)
{
    return row == Field::currentRow ? ds->recNo() : row;
}
}  // namespace

QString Field::name() const
{
    const QStringList names = ds_->fieldNames();
    return col_ >= 0 && col_ < names.size() ? names[col_] : QString();
}

QVariant Field::value() const
{
    return ds_->value(fieldRow(ds_, row_), col_);
}

bool Field::isNull() const
{
    return ds_->isNull(fieldRow(ds_, row_), col_);
}

QString Field::asString() const
{
    return ds_->text(fieldRow(ds_, row_), col_);
}

double Field::asFloat() const
{
    return ds_->number(fieldRow(ds_, row_), col_);
}

qint64 Field::asInteger() const
{
    const QVariant v = ds_->value(fieldRow(ds_, row_), col_);
    switch (v.typeId()) {
    case QMetaType::LongLong: return v.toLongLong();
    case QMetaType::Double: return qint64(jetRound(v.toDouble(), 0));
    case QMetaType::QString: {
        bool ok = false;
        const qint64 i = v.toString().trimmed().toLongLong(&ok);
        if (ok) return i;
        return qint64(jetRound(ds_->number(fieldRow(ds_, row_), col_), 0));
    }
    default: return 0;
    }
}

bool Field::asBoolean() const
{
    const int row = fieldRow(ds_, row_);
    const QVariant v = ds_->value(row, col_);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
            s.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return ds_->number(row, col_) != 0.0;
}

// ---------------------------------------------------------------- locate, sum

bool Dataset::locate(const QString& field, const QVariant& value, bool caseInsensitive, bool partial)
{
    const int col = fieldIndex(field);
    if (col < 0) throw Error(QStringLiteral("field '%1' not found").arg(field));
    QString want;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: want = floatText(value.toDouble()); break;
    case QMetaType::QDate: want = dateText(value.toDate()); break;
    case QMetaType::QDateTime: want = dateTimeText(value.toDateTime()); break;
    default: want = value.toString(); break;
    }
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int row = 0; row < int(view_.size()); ++row) {
        const QString t = text(row, col);
        const bool hit = partial ? t.startsWith(want, cs) : t.compare(want, cs) == 0;
        if (hit) {
            cur_ = row;
            bof_ = eof_ = false;
            scrolled();
            return true;
        }
    }
    return false;
}

double Dataset::sum(const QString& field) const
{
    const int col = fieldIndex(field);
    if (col < 0) throw Error(QStringLiteral("field '%1' not found").arg(field));
    double s = 0;
    for (int raw : view_) s += cellNumber(store_->cell(raw, col));
    return s;
}

// ---------------------------------------------------------------- sort, filter

namespace {

struct SortKey {
    int col;
    bool desc;
    std::vector<quint8> cls;   // 0 NULL/empty, 1 number, 2 text
    std::vector<double> num;   // number, or the rank of the text
};

}  // namespace

void Dataset::sort(const QString& spec)
{
    if (!store_) {
        sortSpec_ = spec.trimmed();
        return;
    }
    // Parse "field [ASC|DESC][, field [ASC|DESC]]...".
    std::vector<SortKey> keys;
    const QStringList parts = spec.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& part0 : parts) {
        QString part = part0.trimmed();
        if (part.isEmpty()) continue;
        bool desc = false;
        const int sp = part.lastIndexOf(QLatin1Char(' '));
        if (sp > 0) {
            const QString word = part.mid(sp + 1);
            if (word.compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0) {
                desc = true;
                part = part.left(sp).trimmed();
            } else if (word.compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0) {
                part = part.left(sp).trimmed();
            }
        }
        if (part.size() >= 2 && ((part.startsWith(QLatin1Char('[')) && part.endsWith(QLatin1Char(']'))) ||
                                 (part.startsWith(QLatin1Char('"')) && part.endsWith(QLatin1Char('"')))))
            part = part.mid(1, part.size() - 2);
        const int col = fieldIndex(part);
        if (col < 0) throw Error(QStringLiteral("field '%1' not found").arg(part));
        keys.push_back({col, desc, {}, {}});
    }
    const int keepRaw = cur_ >= 0 && cur_ < int(view_.size()) ? view_[size_t(cur_)] : -1;
    const int n = store_->rows;
    if (keys.empty()) {
        store_->order.clear();
        store_->order.shrink_to_fit();
    } else {
        QCollator& coll = detail::zhCollator();
        for (SortKey& k : keys) {
            k.cls.resize(size_t(n));
            k.num.resize(size_t(n));
            // Distinct texts, ranked once in pinyin order.
            std::unordered_map<std::string_view, int> distinct;
            std::vector<std::string_view> texts;
            for (int r = 0; r < n; ++r) {
                const Cell& c = store_->cell(r, k.col);
                if (c.type == Null || ((c.type == Text || c.type == Blob) && c.len == 0)) {
                    k.cls[size_t(r)] = 0;
                    k.num[size_t(r)] = 0;
                } else if (c.type == Int || c.type == Real) {
                    k.cls[size_t(r)] = 1;
                    k.num[size_t(r)] = c.type == Int ? double(c.i) : c.d;
                } else {
                    k.cls[size_t(r)] = 2;
                    std::string_view sv(c.p, c.len);
                    auto [it, added] = distinct.try_emplace(sv, int(texts.size()));
                    if (added) texts.push_back(sv);
                    k.num[size_t(r)] = it->second;
                }
            }
            if (!texts.empty()) {
                std::vector<QString> strs;
                std::vector<QCollatorSortKey> skeys;
                strs.reserve(texts.size());
                skeys.reserve(texts.size());
                for (const auto& sv : texts) {
                    strs.push_back(QString::fromUtf8(sv.data(), qsizetype(sv.size())));
                    skeys.push_back(coll.sortKey(strs.back()));
                }
                std::vector<int> idx(texts.size());
                std::iota(idx.begin(), idx.end(), 0);
                std::sort(idx.begin(), idx.end(), [&](int a, int b) {
                    const int c = skeys[size_t(a)].compare(skeys[size_t(b)]);
                    if (c != 0) return c < 0;
                    return QString::compare(strs[size_t(a)], strs[size_t(b)], Qt::CaseSensitive) < 0;
                });
                std::vector<int> rank(texts.size());
                for (size_t i = 0; i < idx.size(); ++i) rank[size_t(idx[i])] = int(i);
                for (int r = 0; r < n; ++r)
                    if (k.cls[size_t(r)] == 2) k.num[size_t(r)] = rank[size_t(k.num[size_t(r)])];
            }
        }
        std::vector<int> order(static_cast<size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            for (const SortKey& k : keys) {
                int c;
                const quint8 ca = k.cls[size_t(a)], cb = k.cls[size_t(b)];
                if (ca != cb) c = ca < cb ? -1 : 1;
                else {
                    const double x = k.num[size_t(a)], y = k.num[size_t(b)];
                    c = x < y ? -1 : (x > y ? 1 : 0);
                }
                if (c != 0) return k.desc ? c > 0 : c < 0;
            }
            return false;
        });
        store_->order = std::move(order);
    }
    sortSpec_ = spec.trimmed();
    rebuildView();
    int pos = -1;
    if (keepRaw >= 0) {
        auto it = std::find(view_.begin(), view_.end(), keepRaw);
        if (it != view_.end()) pos = int(it - view_.begin());
    }
    if (view_.empty()) {
        cur_ = -1;
        eof_ = bof_ = true;
        return;
    }
    cur_ = pos >= 0 ? pos : 0;
    bof_ = eof_ = false;
    if (cur_ == 0) bof_ = true;
    scrolled();
}

void Dataset::setFilter(RowPredicate pred)
{
    filter_ = std::move(pred);
    if (!store_) return;
    const int keepRaw = cur_ >= 0 && cur_ < int(view_.size()) ? view_[size_t(cur_)] : -1;
    rebuildView();
    int pos = -1;
    if (keepRaw >= 0) {
        auto it = std::find(view_.begin(), view_.end(), keepRaw);
        if (it != view_.end()) pos = int(it - view_.begin());
    }
    if (view_.empty()) {
        cur_ = -1;
        eof_ = bof_ = true;
        return;
    }
    cur_ = pos >= 0 ? pos : 0;
    bof_ = cur_ == 0;
    eof_ = false;
    scrolled();
}

}  // namespace jet
