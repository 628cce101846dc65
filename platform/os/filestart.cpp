#include "platform/os/filestart.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/syserror.h"

namespace os {

namespace {

// The journal: magic, the byte count n (4 bytes, little-endian), the n old bytes,
// the n new bytes, and a 64-bit FNV-1a sum of all that, so a journal torn by a
// crash while it was written is recognised and dropped.
const char kJournalMagic[8] = {'F', 'S', 'T', 'A', 'R', 'T', 'J', '1'};
constexpr int kMaxBytes = 64;

std::function<bool(RewriteStep)>& faultHook()
{
    static std::function<bool(RewriteStep)> hook;
    return hook;
}

// False when the test hook makes this step fail.
bool stepAllowed(RewriteStep step)
{
    const auto& hook = faultHook();
    return !hook || hook(step);
}

// The step and why in Chinese, the system's own words in brackets.
[[noreturn]] void fail(const char* what, const QString& path, int err)
{
    const QString text = QStringLiteral("%1文件“%2”失败：%3").arg(QString::fromUtf8(what), path, systemErrorText(err));
    throw FileError(text.toStdString());
}

// Closes on every way out.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

bool writeAll(int fd, const char* data, size_t len, off_t at)
{
    while (len > 0) {
        const ssize_t n = ::pwrite(fd, data, len, at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        len -= size_t(n);
        at += n;
    }
    return true;
}

// Exactly len bytes from `at`; false on an error or a short file (errno EINVAL).
bool readAll(int fd, char* data, size_t len, off_t at)
{
    while (len > 0) {
        const ssize_t n = ::pread(fd, data, len, at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EINVAL;
            return false;
        }
        data += n;
        len -= size_t(n);
        at += n;
    }
    return true;
}

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

quint64 fnv1a(const QByteArray& bytes)
{
    quint64 h = 14695981039346656037ull;
    for (const char c : bytes) {
        h ^= quint8(c);
        h *= 1099511628211ull;
    }
    return h;
}

void appendLe(QByteArray& out, quint64 v, int n)
{
    for (int i = 0; i < n; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

quint64 readLe(const char* p, int n)
{
    quint64 v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | quint8(p[i]);
    return v;
}

QByteArray journalRecord(const QByteArray& before, const QByteArray& after)
{
    QByteArray rec(kJournalMagic, sizeof kJournalMagic);
    appendLe(rec, quint64(before.size()), 4);
    rec += before;
    rec += after;
    appendLe(rec, fnv1a(rec), 8);
    return rec;
}

// The old and new bytes of a whole journal record; false for anything else.
bool parseJournal(const QByteArray& rec, QByteArray* before, QByteArray* after)
{
    constexpr int head = int(sizeof kJournalMagic) + 4;
    if (rec.size() < head + 2 + 8 || std::memcmp(rec.constData(), kJournalMagic, sizeof kJournalMagic) != 0)
        return false;
    const quint64 n = readLe(rec.constData() + sizeof kJournalMagic, 4);
    if (n == 0 || n > quint64(kMaxBytes) || rec.size() != head + 2 * int(n) + 8)
        return false;
    const QByteArray body = rec.left(rec.size() - 8);
    if (readLe(rec.constData() + body.size(), 8) != fnv1a(body))
        return false;
    *before = body.mid(head, int(n));
    *after = body.mid(head + int(n), int(n));
    return true;
}

}  // namespace

int trySyncFolder(const QString& path)
{
    const Fd dir(::open(nativePath(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0 || ::fsync(dir.fd) != 0)
        return errno ? errno : EIO;
    return 0;
}

void syncFolder(const QString& path)
{
    if (const int err = trySyncFolder(path))
        fail("同步文件夹", QFileInfo(path).absolutePath(), err);
}

namespace {

void removeStale(const QString& journal)
{
    if (::unlink(nativePath(journal).constData()) != 0 && errno != ENOENT)
        fail("删除", journal, errno);
}

// Writes a fresh journal and puts it on disk, entry included. On failure nothing
// is left at `journal`.
void writeJournal(const QString& journal, const QByteArray& before, const QByteArray& after)
{
    removeStale(journal);
    if (!stepAllowed(RewriteStep::Journal))
        fail("写入", journal, EIO);
    const QByteArray name = nativePath(journal);
    const QByteArray rec = journalRecord(before, after);
    try {
        {
            const Fd fd(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            if (fd.fd < 0)
                fail("创建", journal, errno);
            if (!writeAll(fd.fd, rec.constData(), size_t(rec.size()), 0))
                fail("写入", journal, errno);
            if (::fsync(fd.fd) != 0)
                fail("同步", journal, errno);
        }
        syncFolder(journal);
    } catch (...) {
        ::unlink(name.constData());
        throw;
    }
}

// The journal's whole text, or an empty array when there is none. A link planted
// at its name is not followed.
QByteArray readJournal(const QString& journal, bool* exists)
{
    *exists = false;
    const Fd fd(::open(nativePath(journal).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd.fd < 0) {
        if (errno == ENOENT)
            return {};
        *exists = true;  // a link or something unreadable: not a journal of ours
        return {};
    }
    *exists = true;
    struct stat st {};
    if (::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 4096)
        return {};
    QByteArray rec(int(st.st_size), '\0');
    if (!readAll(fd.fd, rec.data(), size_t(rec.size()), 0))
        return {};
    return rec;
}

}  // namespace

QByteArray readFileStart(const QString& path, int n)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(n);
}

bool isFileWritable(const QString& path)
{
    const Fd fd(::open(nativePath(path).constData(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
    return fd.fd >= 0;
}

Recovery recoverFileStart(const QString& path, const QString& journal)
{
    bool exists = false;
    const QByteArray rec = readJournal(journal, &exists);
    if (!exists)
        return Recovery::None;
    QByteArray before, after;
    if (!parseJournal(rec, &before, &after)) {
        removeStale(journal);
        return Recovery::Discarded;
    }

    const size_t n = size_t(after.size());
    QByteArray now(int(n), '\0');
    {
        const Fd f(::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (f.fd < 0 && errno != ENOENT)
            fail("打开", path, errno);
        const bool read = f.fd >= 0 && readAll(f.fd, now.data(), n, 0);
        if (!read && f.fd >= 0 && errno != EINVAL)
            fail("读取", path, errno);
        if (!read) {
            removeStale(journal);  // no such file, or too short to be the one rewritten
            return Recovery::Discarded;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (now[i] != before[i] && now[i] != after[i]) {
            removeStale(journal);  // about some other file
            return Recovery::Discarded;
        }
    }
    if (now != after) {
        const Fd f(::open(nativePath(path).constData(), O_RDWR | O_CLOEXEC));
        if (f.fd < 0)
            fail("以写入方式打开", path, errno);
        if (!writeAll(f.fd, after.constData(), n, 0))
            fail("写入", path, errno);
        if (::fdatasync(f.fd) != 0)
            fail("同步", path, errno);
    }
    removeStale(journal);
    return Recovery::Finished;
}

void rewriteFileStart(const QString& path, const QByteArray& bytes, const QString& journal)
{
    const int n = int(bytes.size());
    if (n == 0 || n > kMaxBytes)
        fail("改写开头字节的", path, EINVAL);
    recoverFileStart(path, journal);

    const Fd f(::open(nativePath(path).constData(), O_RDWR | O_CLOEXEC));
    if (f.fd < 0)
        fail("以写入方式打开", path, errno);
    struct stat st {};
    if (::fstat(f.fd, &st) != 0)
        fail("读取", path, errno);
    if (!S_ISREG(st.st_mode) || st.st_size < off_t(n))
        fail("改写开头字节的", path, EINVAL);
    QByteArray before(n, '\0');
    if (!readAll(f.fd, before.data(), size_t(n), 0))
        fail("读取", path, errno);
    if (before == bytes)
        return;

    writeJournal(journal, before, bytes);

    // A failed write or flush puts the old bytes back; the journal goes only once
    // they are on disk, else it stays for the next start to settle.
    const auto undo = [&] {
        if (writeAll(f.fd, before.constData(), size_t(n), 0) && ::fdatasync(f.fd) == 0)
            ::unlink(nativePath(journal).constData());
    };
    // 0 when the step went through, else the reason it failed.
    const auto stepError = [](RewriteStep step, const std::function<bool()>& run) {
        if (!stepAllowed(step))
            return EIO;
        return run() ? 0 : errno;
    };
    if (const int err = stepError(RewriteStep::Write,
                                  [&] { return writeAll(f.fd, bytes.constData(), size_t(n), 0); })) {
        undo();
        fail("写入", path, err);
    }
    if (const int err = stepError(RewriteStep::Sync, [&] { return ::fdatasync(f.fd) == 0; })) {
        undo();
        fail("同步", path, err);
    }
    if (!stepAllowed(RewriteStep::Remove))
        fail("删除", journal, EIO);
    removeStale(journal);
}

bool isFileLocked(const QString& path)
{
    // Without O_NONBLOCK a pipe at that name would wait for a writer.
    const Fd fd(::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.fd < 0)
        return false;
    // An open-file-description probe conflicts with every other lock holder, also a
    // connection of this same process. The whole range includes the lock bytes that
    // lie beyond the end of the file.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    if (::fcntl(fd.fd, F_OFD_GETLK, &fl) != 0)
        return false;
    return fl.l_type != F_UNLCK;
}

void setRewriteFaultHook(std::function<bool(RewriteStep)> hook)
{
    faultHook() = std::move(hook);
}

}  // namespace os
