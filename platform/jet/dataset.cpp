// Dataset: every row of a statement loaded into memory in compact cells (16 bytes:
// a type tag and an integer, a real, or a pointer+length into the dataset's own
// UTF-8 arena); QString/QVariant are made only when a cell is read.
#include "platform/jet/jet.h"
#include "platform/jet/jet_internal.h"
#include "platform/jet/jet_sql.h"

#include <sqlite3.h>
#include <sys/mman.h>

#include <QHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <cstring>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace jet {

namespace {

// The type is kept in the low seven bits of byte 15. Bit 7 there is the inline flag, so the two
// never collide.
enum CellType : quint8 { Null = 0, Int = 1, Real = 2, Text = 3, Blob = 4 };

// 16 bytes: byte 15 is the type (bit 7 set: the text is inline). Integers and
// reals sit in bytes 0-7. Text or blob of up to 14 bytes sits inline in bytes
// 0-13 with its length in byte 14 (most shop texts: names, units, dates); longer
// ones are a pointer (bytes 0-7) and a length (bytes 8-11) into the arena.
struct Cell {
    alignas(8) unsigned char b[16];

    static constexpr quint8 kInline = 0x80;
    static constexpr size_t kInlineMax = 14;

    // The inline flag is masked off, so inline and arena text both report Text or Blob.
    quint8 type() const { return b[15] & 0x7f; }
    qint64 i() const
    {
        qint64 v;
        // memcpy reads the 8 bytes without alignment or aliasing trouble. i() and d() only mean
        // something after the matching setter ran.
        std::memcpy(&v, b, 8);
        return v;
    }
    double d() const
    {
        double v;
        std::memcpy(&v, b, 8);
        return v;
    }
    std::string_view bytes() const
    {
        // Inline bytes point into the cell itself. A view stays valid only while the chunk holding
        // this cell lives.
        if (b[15] & kInline) return std::string_view(reinterpret_cast<const char*>(b), b[14]);
        const char* p;
        quint32 n;
        std::memcpy(&p, b, sizeof p);
        std::memcpy(&n, b + 8, 4);
        return std::string_view(p, n);
    }
    // Only the tag byte is written. type() reads nothing else, so stale payload bytes do no harm.
    void setNull() { b[15] = Null; }
    void setInt(qint64 v)
    {
        std::memcpy(b, &v, 8);
        b[15] = Int;
    }
    void setReal(double v)
    {
        std::memcpy(b, &v, 8);
        b[15] = Real;
    }
    template <class Arena>
    void setBytes(quint8 t, const char* p, size_t n, Arena& arena)
    {
        if (n <= kInlineMax) {
            // Fixed-size moves instead of a memcpy call (this is the hot path of
            // a load): two overlapping 8-, 4- or 2-byte moves cover any length.
            if (n >= 8) {
                std::memcpy(b, p, 8);
                // Example: with n = 11 the moves cover bytes 0-7 and 3-10. The overlap rewrites
                // the same bytes, and nothing past byte 10 of either buffer is read or written.
                std::memcpy(b + n - 8, p + n - 8, 8);
            } else if (n >= 4) {
                std::memcpy(b, p, 4);
                std::memcpy(b + n - 4, p + n - 4, 4);
            } else if (n >= 2) {
                std::memcpy(b, p, 2);
                std::memcpy(b + n - 2, p + n - 2, 2);
            } else if (n == 1) {
                b[0] = static_cast<unsigned char>(p[0]);
            }
            b[14] = quint8(n);
            b[15] = t | kInline;
        } else {
            // The arena copy outlives the SQLite value, which is only valid until the next step.
            // The length is kept in 32 bits, taken from sqlite3_value_bytes.
            const char* q = arena.copy(p, n);
            const quint32 len = quint32(n);
            std::memcpy(b, &q, sizeof q);
            std::memcpy(b + 8, &len, 4);
            b[15] = t;
        }
    }
};
static_assert(sizeof(Cell) == 16, "a cell is 16 bytes");

// Cells live in chunks that start small (64 rows) and double up to 4 MB; text that
// is not inline lives in arena blocks that grow from 16 KB to 4 MB.
//
// Big blocks (4 MB) are mapped with MAP_POPULATE: filling fresh memory costs the
// kernel a fault, a zeroed page and a cgroup charge for every 4 KB, which for a
// million-row load was a fifth of the whole time; populating in one call halves
// that. A closed dataset's big blocks go back to a small process-wide pool after
// madvise(MADV_FREE): the kernel may take the pages back whenever it needs memory,
// and when it has not, the next load writes over them with no page faults at all.
// (Transparent huge pages were tried and dropped: with defrag=madvise their
// compaction stalls made some loads three times slower.)
constexpr size_t kBigBlock = size_t(4) << 20;
constexpr size_t kPoolMaxBlocks = 128;  // 512 MB of reclaimable address space at most
constexpr size_t kFirstChunkRows = 64;
constexpr size_t kFirstArenaBlock = 16 * 1024;

struct BlockPool {
    std::mutex m;
    std::vector<void*> blocks;
};

BlockPool& blockPool()
{
    // Blocks are taken from the pool with takePooled under the mutex.
    static BlockPool* pool = new BlockPool;  // never destroyed: blocks may be freed at exit
    return *pool;
}

struct Block {
    void* p = nullptr;
    size_t size = 0;
    bool mapped = false;
    Block() = default;
    Block(void* p_, size_t size_, bool mapped_) : p(p_), size(size_), mapped(mapped_) {}
    // Moving leaves the source empty, so only one Block frees the memory. noexcept lets
    // std::vector move blocks, rather than copy them, when it grows.
    Block(Block&& o) noexcept : p(o.p), size(o.size), mapped(o.mapped) { o.p = nullptr; }
    Block& operator=(Block&&) = delete;
    ~Block()
    {
        if (!p) return;
        // malloc'd blocks are freed. Mapped blocks of any size other than kBigBlock are unmapped.
        if (!mapped) {
            std::free(p);
            return;
        }
#ifdef MADV_FREE
        if (size == kBigBlock) {
            BlockPool& pool = blockPool();
            std::lock_guard<std::mutex> lock(pool.m);
            // A block is pooled only while the pool holds fewer than 128 and madvise succeeds.
            // Otherwise it is unmapped.
            if (pool.blocks.size() < kPoolMaxBlocks && madvise(p, size, MADV_FREE) == 0) {
                pool.blocks.push_back(p);
                return;
            }
        }
#endif
        munmap(p, size);
    }
    void* get() const { return p; }
};

void* mapBigBlock()
{
    void* p = mmap(nullptr, kBigBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    // Failure is returned as nullptr, not MAP_FAILED, so callers can test it plainly.
    return p == MAP_FAILED ? nullptr : p;
}

void* takePooled()
{
    BlockPool& pool = blockPool();
    std::lock_guard<std::mutex> lock(pool.m);
    if (pool.blocks.empty()) return nullptr;
    // Blocks come back last-in first-out, so the most recently returned block is reused first.
    void* p = pool.blocks.back();
    pool.blocks.pop_back();
    return p;
}

// During a big load a helper thread maps and populates the next few big blocks
// while the loading thread steps through the statement, so the kernel's work of
// providing fresh memory runs beside SQLite instead of after it.
class Prefetcher {
public:
    // The thread starts at once and keeps up to kAhead blocks mapped ahead of the loader.
    Prefetcher() : th_([this] { run(); }) {}
    ~Prefetcher()
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        cv_.notify_one();
        th_.join();
        // Each unused block is wrapped in a temporary Block, whose destructor pools it or unmaps
        // it.
        for (void* p : ready_) Block(p, kBigBlock, true);  // to the pool
    }
    void* take()
    {
        std::lock_guard<std::mutex> lock(m_);
        if (ready_.empty()) return nullptr;
        void* p = ready_.front();
        ready_.pop_front();
        // Wakes run() so that it can refill the slot just taken.
        cv_.notify_one();
        return p;
    }

private:
    static constexpr size_t kAhead = 6;
    void run()
    {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_);
                cv_.wait(lock, [this] { return stop_ || ready_.size() < kAhead; });
                if (stop_) return;
            }
            // The mapping and page population happen outside the lock, so take() never waits for
            // them. If mapping fails the thread ends; take() then returns nullptr and allocBlock
            // maps the block itself.
            void* p = mapBigBlock();
            if (!p) return;
            std::lock_guard<std::mutex> lock(m_);
            ready_.push_back(p);
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<void*> ready_;
    bool stop_ = false;
    std::thread th_;  // last: starts after the members it uses
};

// A block of at least `bytes`; requests of half a big block or more get a whole one
// (from the pool, the prefetcher, or a new mapping, in that order).
Block allocBlock(size_t bytes, std::unique_ptr<Prefetcher>* prefetch = nullptr)
{
    // Three tiers apply. Below 2 MB a block comes from malloc. From 2 MB to 4 MB it is a whole big
    // block. Above 4 MB it is a mapping of exactly the size asked for. A 3 MB request therefore
    // gets a 4 MB block, and callers read Block::size to use all of it.
    if (bytes >= kBigBlock / 2) {
        if (bytes <= kBigBlock) {
            if (void* p = takePooled()) return Block(p, kBigBlock, true);
            if (prefetch) {
                if (!*prefetch) {
                    try {
                        *prefetch = std::make_unique<Prefetcher>();
                    } catch (const std::system_error&) {
                        // Only this call falls back to mapping. The next call tries to start a
                        // prefetcher again.
                        prefetch = nullptr;  // no thread: map here
                    }
                }
                if (prefetch)
                    if (void* p = (*prefetch)->take()) return Block(p, kBigBlock, true);
            }
            if (void* p = mapBigBlock()) return Block(p, kBigBlock, true);
            throw std::bad_alloc();
        }
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return Block(p, bytes, true);
    }
    // A zero request still allocates one byte, so a null result always means failure.
    void* p = std::malloc(std::max<size_t>(bytes, 1));
    if (!p) throw std::bad_alloc();
    return Block(p, bytes, false);
}

// A non-null pointer for empty text. It spares an arena block for a zero length.
const char kEmpty[1] = {0};

QString cellText(const Cell& c)
{
    // Null, and any unknown tag, gives a null QString. Blob bytes are decoded as UTF-8 like text.
    switch (c.type()) {
    case Int: return QString::number(c.i());
    case Real: return floatText(c.d());
    case Text:
    case Blob: {
        const std::string_view v = c.bytes();
        return QString::fromUtf8(v.data(), qsizetype(v.size()));
    }
    default: return QString();
    }
}

double cellNumber(const Cell& c)
{
    switch (c.type()) {
    case Int: return double(c.i());
    case Real: return c.d();
    case Text: {
        const std::string_view s = c.bytes();
        double v;
        // Text that numberFromUtf8 rejects counts as 0.0, as do Null and Blob.
        return detail::numberFromUtf8(s.data(), s.size(), v) ? v : 0.0;
    }
    default: return 0.0;
    }
}

QVariant cellVariant(const Cell& c)
{
    switch (c.type()) {
    case Int: return QVariant(c.i());
    case Real: return QVariant(c.d());
    case Text: {
        const std::string_view v = c.bytes();
        return QVariant(QString::fromUtf8(v.data(), qsizetype(v.size())));
    }
    case Blob: {
        const std::string_view v = c.bytes();
        return QVariant(QByteArray(v.data(), qsizetype(v.size())));
    }
    default: return QVariant();
    }
}

// Reads of rows outside the view or the store return this cell, so they yield null values instead
// of failing.
const Cell kNullCell = [] {
    Cell c{};
    c.setNull();
    return c;
}();

}  // namespace

struct Dataset::Store {
    int cols = 0;
    int rows = 0;
    QStringList names;
    // When columns share a name, only the first is found by name. Later ones are reachable only by
    // column number.
    QHash<QString, int> index;  // case-folded name -> first column of that name
    std::vector<Block> chunks;      // cells, row-major
    std::vector<int> chunkStart;    // first row of each chunk
    std::vector<Block> blocks;      // text arena
    char* free = nullptr;
    size_t left = 0;
    size_t nextArena = kFirstArenaBlock;
    // When order is non-empty, rebuildView takes the view from it.
    std::vector<int> order;  // sorted raw rows; empty = statement order
    // cell() applies rowMap before it finds the chunk.
    std::vector<int> rowMap;  // raw row -> loaded row, when reordered; empty = as loaded
    std::unique_ptr<Prefetcher> prefetch;  // only while loading

    // Example: with chunkStart {0, 64, 192}, loaded row 100 finds upper_bound at index 2, so k =
    // 1. That gives row offset 36 in the second chunk.
    const Cell& cell(int raw, int col) const
    {
        if (!rowMap.empty()) raw = rowMap[size_t(raw)];
        const size_t k = size_t(std::upper_bound(chunkStart.begin(), chunkStart.end(), raw) - chunkStart.begin()) - 1;
        return static_cast<const Cell*>(chunks[k].get())[size_t(raw - chunkStart[k]) * size_t(cols) + size_t(col)];
    }

    // A new chunk for rows from `first`; returns its first cell and its row count.
    Cell* addChunk(int first, size_t& capRows)
    {
        // Chunks hold 64 rows first and then double, but never more rows than fit in a big block.
        // With 4 columns a row is 64 bytes, so the cap is 65536 rows. Asking for 32768 rows (2 MB)
        // gets a whole 4 MB block, so capRows becomes 65536.
        const size_t rowBytes = sizeof(Cell) * size_t(std::max(cols, 1));
        size_t rowsWanted = chunks.empty() ? kFirstChunkRows : capRows * 2;
        const size_t maxRows = std::max<size_t>(1, kBigBlock / rowBytes);
        rowsWanted = std::min(rowsWanted, maxRows);
        chunks.push_back(allocBlock(rowsWanted * rowBytes, &prefetch));
        chunkStart.push_back(first);
        capRows = std::max(rowsWanted, chunks.back().size / rowBytes);
        return static_cast<Cell*>(chunks.back().get());
    }

    const char* copy(const char* src, size_t n)
    {
        if (n == 0) return kEmpty;
        // The remaining space of the old block is abandoned. New blocks double from 16 KB up to 4
        // MB. A single value longer than that gets a block of exactly its own size.
        if (n > left) {
            const size_t size = std::max(nextArena, n);
            nextArena = std::min(nextArena * 2, kBigBlock);
            blocks.push_back(allocBlock(size, &prefetch));
            free = static_cast<char*>(blocks.back().get());
            left = blocks.back().size;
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
    // Whatever was loaded before, together with its sort, filter and row order, is dropped first.
    close();
    if (!conn_) throw Error(QStringLiteral("the dataset has no connection"));
    if (!conn_->connected()) conn_->open(false);
    sqlite3* db = conn_->handle();
    sqlite3_stmt* st = detail::prepareOne(db, sql_);
    detail::refuseWriteIfDamaged(db, st);
    // Fin finalizes the statement on every exit, including the throws from binding and stepping
    // below.
    struct Fin {
        sqlite3_stmt* s;
        ~Fin() { sqlite3_finalize(s); }
    } fin{st};
    // Rows are loaded into a local store and published only after the load completes. A failing
    // step therefore leaves the dataset closed.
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
    detail::clearUpperVectorState();  // after the Qt string work above
    int rc;
    int rows = 0;
    Cell* row = nullptr;
    size_t capRows = 0, leftRows = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (leftRows == 0) {
            row = store->addChunk(rows, capRows);
            // capRows may exceed what was asked for, because allocBlock can hand back a larger
            // block.
            leftRows = capRows;
        }
        --leftRows;
        // One sqlite3_column_value() per cell, then the value accessors: half the
        // API calls of column_type + column_text + column_bytes. The value is
        // "unprotected", which only matters for a connection with a mutex; ours is
        // opened SQLITE_OPEN_NOMUTEX and used from one thread.
        for (int c = 0; c < cols; ++c) {
            Cell& cell = row[c];
            sqlite3_value* v = sqlite3_column_value(st, c);
            switch (sqlite3_value_type(v)) {
            case SQLITE_INTEGER: cell.setInt(sqlite3_value_int64(v)); break;
            case SQLITE_FLOAT: cell.setReal(sqlite3_value_double(v)); break;
            case SQLITE_TEXT: {
                const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
                cell.setBytes(Text, p, size_t(sqlite3_value_bytes(v)), *store);
                break;
            }
            case SQLITE_BLOB: {
                const char* p = static_cast<const char*>(sqlite3_value_blob(v));
                cell.setBytes(Blob, p, size_t(sqlite3_value_bytes(v)), *store);
                break;
            }
            default: cell.setNull(); break;
            }
        }
        row += cols;
        // Stops at INT_MAX rows, because rows are indexed by int. The SQLITE_ROW left in rc is
        // accepted below as a normal end.
        if (++rows == std::numeric_limits<int>::max()) break;
    }
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) detail::throwDb(db, rc);
    // Joins the helper thread. Blocks it had mapped but not handed over go to the pool.
    store->prefetch.reset();
    store->rows = rows;
    store_ = std::move(store);
    active_ = true;
    rebuildView();
    // A new load puts the cursor on the first visible row. afterScroll fires only when a row
    // exists.
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    if (cur_ >= 0) scrolled();
}

void Dataset::close()
{
    // The filter, sort spec and sum cache are all discarded, and so is the store.
    active_ = false;
    store_.reset();
    view_.clear();
    view_.shrink_to_fit();
    sums_.clear();
    cur_ = -1;
    eof_ = bof_ = true;
    sortSpec_.clear();
    filter_ = nullptr;
}

// view_ lists raw row numbers in display order, and the cursor is an index into it. Sums depend on
// the view, so they are cleared here.
void Dataset::rebuildView()
{
    view_.clear();
    sums_.clear();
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
        // The predicate gets raw row numbers. It is called once per row, in sorted order when a
        // sort is active.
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
        // Past the end cur_ stays on the last row. Only the flag changes, and afterScroll does not
        // fire.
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
    // eof_ is set as well as moving to the final row, so eof() reports true right after last().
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
    // Example: with 10 visible rows, 25 becomes 9 and -3 becomes 0.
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
    // The name is trimmed and case-folded to match the keys built in open().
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

// checkCol runs before store_ is touched. With no store fieldCount() is 0, so every column throws
// first.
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
    return c.type() == Null;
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
    return c.type() == Null;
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

Dataset::RawCell Dataset::rawCell(int rawRow, int col) const
{
    JET_RAW_CELL(rawRow, col);
    RawCell out;
    switch (c.type()) {
    case Int: out.type = RawCell::Integer; out.i = c.i(); break;
    case Real: out.type = RawCell::Float; out.d = c.d(); break;
    // The views point into the dataset's own memory: the chunk for inline text, the arena
    // otherwise. They stay valid until close() or the next open().
    case Text: out.type = RawCell::Text; out.bytes = c.bytes(); break;
    case Blob: out.type = RawCell::Blob; out.bytes = c.bytes(); break;
    default: break;
    }
    return out;
}

void Dataset::setRowOrder(const std::vector<int>& order)
{
    if (!store_) return;
    const int n = store_->rows;
    // The order must be a permutation of 0..n-1. It is composed with any existing rowMap, so raw
    // row k then reads loaded row map[k]. Example: rowMap {2,0,1} with order {1,2,0} gives map
    // {0,1,2}.
    if (order.size() != size_t(n)) throw Error(QStringLiteral("a row order must name every row once"));
    std::vector<bool> seen(size_t(n), false);
    std::vector<int> map(static_cast<size_t>(n));
    for (size_t k = 0; k < order.size(); ++k) {
        const int r = order[k];
        if (r < 0 || r >= n || seen[size_t(r)]) throw Error(QStringLiteral("a row order must name every row once"));
        seen[size_t(r)] = true;
        map[k] = store_->rowMap.empty() ? r : store_->rowMap[size_t(r)];
    }
    store_->rowMap = std::move(map);
    // Raw numbering has changed, so any sorted order is dropped along with its spec.
    store_->order.clear();
    sortSpec_.clear();
    rebuildView();
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    if (cur_ >= 0) scrolled();
}

// ---------------------------------------------------------------- Field

namespace {
inline int fieldRow(const Dataset* ds, int row)
{
    // The current-row sentinel is resolved on every read, so a Field taken once follows the
    // cursor.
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
    // Text that parses as a whole integer is returned as it stands. Other text goes through
    // number() and is then rounded.
    case QMetaType::QString: {
        bool ok = false;
        const qint64 i = v.toString().trimmed().toLongLong(&ok);
        if (ok) return i;
        return qint64(jetRound(ds_->number(fieldRow(ds_, row_), col_), 0));
    }
    // Null and Blob values give 0.
    default: return 0;
    }
}

bool Field::asBoolean() const
{
    const int row = fieldRow(ds_, row_);
    const QVariant v = ds_->value(row, col_);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        // Only "true" or "yes", trimmed and in any case, count as true for text. Any other text is
        // decided by number() != 0.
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
    // Doubles are formatted with floatText, the same formatting cellText uses for Real cells, so
    // the search text matches how those cells read.
    case QMetaType::Float: want = floatText(value.toDouble()); break;
    case QMetaType::QDate: want = dateText(value.toDate()); break;
    case QMetaType::QDateTime: want = dateTimeText(value.toDateTime()); break;
    default: want = value.toString(); break;
    }
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // The search always starts at the first visible row. On a miss the cursor is left unchanged.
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
    // The cache is sized lazily. rebuildView clears it, so a change of filter or order forces a
    // new sum.
    if (sums_.size() != size_t(fieldCount())) sums_.assign(size_t(fieldCount()), std::nullopt);
    std::optional<double>& known = sums_[size_t(col)];
    if (!known) {
        FloatSum s;
        // Only visible rows are summed, through the view's raw row numbers.
        for (int raw : view_) s.add(cellNumber(store_->cell(raw, col)));
        known = s.value();
    }
    return *known;
}

// ---------------------------------------------------------------- sort, filter

namespace {

struct SortKey {
    int col;
    bool desc;
    // Rows compare by class first: empty values, then numbers, then texts. DESC reverses the whole
    // comparison, classes included.
    std::vector<quint8> cls;   // 0 NULL/empty, 1 number, 2 text
    std::vector<double> num;   // number, or the rank of the text
};

}  // namespace

void Dataset::sort(const QString& spec)
{
    if (!store_) {
        // With nothing loaded, only the trimmed spec is stored.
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
        // sp > 0 ignores a leading space. A field named "desc" alone is therefore not taken as a
        // direction.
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
    // The raw row under the cursor is remembered, so the cursor returns to it after reordering.
    const int keepRaw = cur_ >= 0 && cur_ < int(view_.size()) ? view_[size_t(cur_)] : -1;
    const int n = store_->rows;
    // An empty spec returns the view to the loaded order.
    if (keys.empty()) {
        store_->order.clear();
        store_->order.shrink_to_fit();
    } else {
        const detail::ZhCollator& coll = detail::zhCollator();
        for (SortKey& k : keys) {
            k.cls.resize(size_t(n));
            k.num.resize(size_t(n));
            // Distinct texts, ranked once in pinyin order.
            std::unordered_map<std::string_view, int> distinct;
            std::vector<std::string_view> texts;
            for (int r = 0; r < n; ++r) {
                // r runs over raw rows, and cell() maps each one through rowMap.
                const Cell& c = store_->cell(r, k.col);
                const quint8 t = c.type();
                if (t == Null || ((t == Text || t == Blob) && c.bytes().empty())) {
                    k.cls[size_t(r)] = 0;
                    k.num[size_t(r)] = 0;
                } else if (t == Int || t == Real) {
                    k.cls[size_t(r)] = 1;
                    k.num[size_t(r)] = t == Int ? double(c.i()) : c.d();
                } else {
                    k.cls[size_t(r)] = 2;
                    const std::string_view sv = c.bytes();
                    // num first holds the index of the distinct text. Further down it is replaced
                    // by that text's rank.
                    auto [it, added] = distinct.try_emplace(sv, int(texts.size()));
                    if (added) texts.push_back(sv);
                    k.num[size_t(r)] = it->second;
                }
            }
            if (!texts.empty()) {
                std::vector<QString> strs;
                std::vector<QByteArray> skeys;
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
                    // Texts with equal collation keys are put in order by a case-sensitive
                    // comparison, so their relative order is fixed.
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
        // stable_sort keeps raw row order for rows that tie on every key.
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
    // bof_ is set only when the kept row lands first. afterScroll always fires here, even if the
    // row is unchanged.
    if (cur_ == 0) bof_ = true;
    scrolled();
}

void Dataset::setFilter(RowPredicate pred)
{
    // The predicate is kept even with nothing loaded. close() clears it.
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
    // The cursor stays on the same row if that row still passes the filter. Otherwise it moves to
    // the first visible row.
    bof_ = cur_ == 0;
    eof_ = false;
    scrolled();
}

}  // namespace jet
