#include "platform/os/filestart.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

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

[[noreturn]] void fail(const char* what, const QString& path, int err)
{
    const QString text = QStringLiteral("%1 \"%2\" failed: %3")
                             .arg(QString::fromUtf8(what), path,
                                  QString::fromLocal8Bit(std::strerror(err)));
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

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

// Copies src into a freshly created scratch file with the source's permissions,
// then writes `bytes` at offset 0 and syncs it.
void buildScratch(const QString& path, const QString& scratch, const QByteArray& bytes)
{
    const Fd src(::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC));
    if (src.fd < 0)
        fail("Opening", path, errno);
    struct stat st {};
    if (::fstat(src.fd, &st) != 0)
        fail("Reading", path, errno);
    if (st.st_size < off_t(bytes.size()))
        fail("Rewriting the start of", path, EINVAL);

    // A stale scratch file (or a link planted there) is removed, never written through.
    if (::unlink(nativePath(scratch).constData()) != 0 && errno != ENOENT)
        fail("Removing", scratch, errno);
    const Fd dst(::open(nativePath(scratch).constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777));
    if (dst.fd < 0)
        fail("Creating", scratch, errno);

    char buf[1 << 16];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::read(src.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("Copying to", scratch, errno);
        }
        if (n == 0)
            break;
        if (!writeAll(dst.fd, buf, size_t(n), at))
            fail("Copying to", scratch, errno);
        at += n;
    }
    if (!stepAllowed(RewriteStep::Copy))
        fail("Copying to", scratch, EIO);
    if (at != st.st_size)
        fail("Copying to", scratch, EIO);

    if (!stepAllowed(RewriteStep::Write))
        fail("Writing", scratch, EIO);
    if (!writeAll(dst.fd, bytes.constData(), size_t(bytes.size()), 0))
        fail("Writing", scratch, errno);
    if (!stepAllowed(RewriteStep::Sync))
        fail("Syncing", scratch, EIO);
    if (::fsync(dst.fd) != 0)
        fail("Syncing", scratch, errno);
}

}  // namespace

QByteArray readFileStart(const QString& path, int n)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(n);
}

void rewriteFileStart(const QString& path, const QByteArray& bytes, const QString& scratch)
{
    try {
        buildScratch(path, scratch, bytes);
        if (!stepAllowed(RewriteStep::Rename))
            fail("Replacing", path, EIO);
        if (::rename(nativePath(scratch).constData(), nativePath(path).constData()) != 0)
            fail("Replacing", path, errno);
    } catch (...) {
        ::unlink(nativePath(scratch).constData());
        throw;
    }
    // The rename is only durable once the folder's entry is on disk.
    const QString folder = QFileInfo(path).absolutePath();
    const Fd dir(::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0 || ::fsync(dir.fd) != 0)
        fail("Syncing folder", folder, errno);
}

bool isFileLocked(const QString& path)
{
    const Fd fd(::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC));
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
