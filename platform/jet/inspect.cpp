#include "platform/jet/inspect.h"

#include "platform/jet/jet_sql.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {

namespace {

// A file system that reads through the default one, showing other bytes in place of
// a given start of the main database file. Read-only use only: nothing is written
// through it (the files are opened immutable and read-only).
constexpr int kMaxStart = 64;
const char kViewName[] = "brim-startview";

struct ViewFile {
    sqlite3_file base;
    int n;  // bytes replaced; 0 reads the file as it is
    unsigned char seen[kMaxStart];
    unsigned char as[kMaxStart];
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
static_assert(sizeof(ViewFile) % alignof(void*) == 0);

sqlite3_vfs* rootVfs = nullptr;

ViewFile* view(sqlite3_file* f)
{
    return reinterpret_cast<ViewFile*>(f);
}

sqlite3_file* real(sqlite3_file* f)
{
    return view(f)->real();
}

int viewClose(sqlite3_file* f)
{
    sqlite3_file* r = real(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}

int viewRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off)
{
    sqlite3_file* r = real(f);
    const int rc = r->pMethods->xRead(r, buf, amt, off);
    ViewFile* v = view(f);
    if (rc != SQLITE_OK || v->n == 0 || off >= v->n)
        return rc;
    unsigned char start[kMaxStart];
    if (r->pMethods->xRead(r, start, v->n, 0) != SQLITE_OK || std::memcmp(start, v->seen, size_t(v->n)) != 0)
        return rc;
    const int from = int(off);
    const int to = std::min<sqlite3_int64>(v->n, off + amt);
    std::memcpy(static_cast<unsigned char*>(buf), v->as + from, size_t(to - from));
    return rc;
}

int viewWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off)
{
    sqlite3_file* r = real(f);
    return r->pMethods->xWrite(r, buf, amt, off);
}

int viewTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    sqlite3_file* r = real(f);
    return r->pMethods->xTruncate(r, size);
}

int viewSync(sqlite3_file* f, int flags)
{
    sqlite3_file* r = real(f);
    return r->pMethods->xSync(r, flags);
}

int viewFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    sqlite3_file* r = real(f);
    return r->pMethods->xFileSize(r, size);
}

int viewLock(sqlite3_file* f, int level)
{
    sqlite3_file* r = real(f);
    return r->pMethods->xLock(r, level);
}

int viewUnlock(sqlite3_file* f, int level)
{
    sqlite3_file* r = real(f);
    return r->pMethods->xUnlock(r, level);
}

int viewCheckReservedLock(sqlite3_file* f, int* out)
{
    sqlite3_file* r = real(f);
    return r->pMethods->xCheckReservedLock(r, out);
}

int viewFileControl(sqlite3_file* f, int op, void* arg)
{
    sqlite3_file* r = real(f);
    return r->pMethods->xFileControl(r, op, arg);
}

int viewSectorSize(sqlite3_file* f)
{
    sqlite3_file* r = real(f);
    return r->pMethods->xSectorSize(r);
}

int viewDeviceCharacteristics(sqlite3_file* f)
{
    sqlite3_file* r = real(f);
    return r->pMethods->xDeviceCharacteristics(r);
}

// Version 1: no shared memory and no memory mapping, so every read of the file
// goes through viewRead.
const sqlite3_io_methods kViewMethods = {
    1,
    viewClose,
    viewRead,
    viewWrite,
    viewTruncate,
    viewSync,
    viewFileSize,
    viewLock,
    viewUnlock,
    viewCheckReservedLock,
    viewFileControl,
    viewSectorSize,
    viewDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int hexBytes(const char* hex, unsigned char* out)
{
    if (!hex)
        return 0;
    const QByteArray b = QByteArray::fromHex(QByteArray(hex));
    if (b.isEmpty() || b.size() > kMaxStart)
        return 0;
    std::memcpy(out, b.constData(), size_t(b.size()));
    return int(b.size());
}

int viewOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    ViewFile* v = view(file);
    v->base.pMethods = nullptr;
    v->n = 0;
    if ((flags & SQLITE_OPEN_MAIN_DB) && name) {
        const int seen = hexBytes(sqlite3_uri_parameter(name, "seen"), v->seen);
        const int as = hexBytes(sqlite3_uri_parameter(name, "as"), v->as);
        if (seen > 0 && seen == as)
            v->n = seen;
    }
    const int rc = rootVfs->xOpen(rootVfs, name, v->real(), flags, outFlags);
    if (v->real()->pMethods)
        v->base.pMethods = &kViewMethods;
    return rc;
}

const char* viewVfs()
{
    static sqlite3_vfs vfs = [] {
        sqlite3_initialize();
        rootVfs = sqlite3_vfs_find(nullptr);
        sqlite3_vfs v = *rootVfs;
        v.pNext = nullptr;
        v.zName = kViewName;
        v.szOsFile = int(sizeof(ViewFile)) + rootVfs->szOsFile;
        v.xOpen = viewOpen;
        return v;
    }();
    static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    return registered ? kViewName : nullptr;
}

// Closes on every way out.
struct Handle {
    sqlite3* db = nullptr;
    ~Handle() { sqlite3_close_v2(db); }
};

QString words(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

QByteArray quoted(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return '"' + q.toUtf8() + '"';
}

// One row or none of a statement; the step's code, or the prepare's on failure.
int probe(sqlite3* db, const QByteArray& sql)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(st);
    sqlite3_finalize(st);
    return rc;
}

// The tables, then the first and the last row of each: the pages where reading
// and adding rows start. A damaged page there is reported, not thrown.
FileContents contentsOf(sqlite3* db, bool live)
{
    FileContents out;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db,
                                "SELECT type, name FROM sqlite_master "
                                "WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid",
                                -1, &st, nullptr);
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const QByteArray type(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                                   sqlite3_column_bytes(st, 1));
            (type == "table" ? out.tables : type == "index" ? out.indexes : out.others) << name;
        }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        if (live)
            detail::throwDb(db, rc);
        throw Error(words(db), rc);
    }
    for (const QString& t : out.tables) {
        // A table without rowid has no last row by it; that probe fails harmlessly.
        for (const char* tail : {" LIMIT 1", " ORDER BY rowid DESC LIMIT 1"}) {
            rc = probe(db, "SELECT 1 FROM " + quoted(t) + tail);
            if (rc == SQLITE_ROW)
                out.anyRows = true;
            else if (isDamage(rc) && out.damage.isEmpty())
                out.damage = words(db);
        }
    }
    if (live && !out.damage.isEmpty())
        if (Connection* c = detail::connectionOf(db))
            c->noteDamage(out.damage);
    return out;
}

quint32 bigEndian(const char* p)
{
    return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8)
           | quint32(quint8(p[3]));
}

}  // namespace

FileContents inspectFile(const QString& path, const QByteArray& seenStart, const QByteArray& asStart)
{
    const QFileInfo info(path);
    if (!info.isFile())
        throw Error(QStringLiteral("文件“%1”不存在").arg(path), SQLITE_CANTOPEN);
    // Immutable: no lock, no journal looked at or made; read-only on top.
    QByteArray uri = "file:" + QUrl::toPercentEncoding(info.absoluteFilePath(), "/") + "?immutable=1";
    if (!seenStart.isEmpty() && seenStart.size() == asStart.size() && seenStart.size() <= kMaxStart)
        uri += "&seen=" + seenStart.toHex() + "&as=" + asStart.toHex();
    Handle h;
    const int rc = sqlite3_open_v2(uri.constData(), &h.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                   viewVfs());
    if (rc != SQLITE_OK)
        throw Error(h.db ? words(h.db) : QString::fromUtf8(sqlite3_errstr(rc)), rc);
    return contentsOf(h.db, false);
}

FileContents inspect(Connection& c)
{
    if (!c.connected())
        c.open();
    return contentsOf(c.handle(), true);
}

qint64 journalRollbackPages(const QString& path)
{
    // The header of a rollback journal: 8 bytes of magic, the record count, the
    // checksum seed, then the database's size in pages before the transaction.
    static const char kMagic[8] = {'\xd9', '\xd5', '\x05', '\xf9', '\x20', '\xa1', '\x63', '\xd7'};
    const QByteArray name = QFile::encodeName(path + QStringLiteral("-journal"));
    // A pipe planted there would block a plain open until a writer came.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd < 0) {
        const bool notAFile = errno != ENOENT && ::lstat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode);
        return notAFile ? kJournalNotAFile : -1;
    }
    char head[20];
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const bool read = regular && ::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head);
    ::close(fd);
    if (!regular)
        return kJournalNotAFile;
    if (!read || std::memcmp(head, kMagic, sizeof kMagic) != 0)
        return -1;
    return qint64(bigEndian(head + 16));
}

}  // namespace jet
