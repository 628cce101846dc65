#include "platform/os/scratchfile.h"

#include "platform/os/filestart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

ScratchFile::ScratchFile(const QString& target) : target_(target) {}

ScratchFile::~ScratchFile()
{
    discard();
}

bool ScratchFile::fail(int err)
{
    if (!error_)
        error_ = err ? err : EIO;
    return false;
}

namespace {

// The file a path names, through any symbolic links (a relative link counts
// from the folder it lies in). Empty when the links run in a loop.
QByteArray throughLinks(QByteArray path)
{
    for (int hops = 0; hops < 40; ++hops) {
        char link[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), link, sizeof link);
        if (n < 0 || n == ssize_t(sizeof link))
            return path;  // not a link (or nothing there yet)
        if (link[0] == '/')
            path = QByteArray(link, n);
        else
            path = path.left(path.lastIndexOf('/') + 1) + QByteArray(link, n);
    }
    return {};
}

// The owner, group and mode of the file replaced, from the start: a private
// file's new content is never readable by others, and a file written for
// another account stays theirs. Only root gives a file away; anyone keeps a
// group they belong to. A folder without modes (a FAT stick) may refuse and
// needs none.
void keepOwnerAndMode(int fd, const struct stat& old)
{
    struct stat now {};
    if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)
        && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        [[maybe_unused]] const int rc = ::fchown(fd, uid_t(-1), old.st_gid);
    }
    // After the owner: a change of owner drops the set-id bits.
    [[maybe_unused]] const int rc = ::fchmod(fd, old.st_mode & 0777);
}

}  // namespace

bool ScratchFile::create()
{
    if (!path_.isEmpty())
        return fd_ >= 0;
    // Through a link the file it points to is replaced: the scratch file goes
    // beside that one, and the link stays.
    const QByteArray real = throughLinks(QFile::encodeName(QFileInfo(target_).absoluteFilePath()));
    if (real.isEmpty())
        return fail(ELOOP);
    real_ = QFile::decodeName(real);
    struct stat old {};
    const bool replaces = ::stat(real.constData(), &old) == 0 && S_ISREG(old.st_mode);
    // A file this account may not write is not replaced behind its back
    // either (the folder may well let the rename through).
    if (replaces && ::faccessat(AT_FDCWD, real.constData(), W_OK, AT_EACCESS) != 0)
        return fail(errno);
    const qsizetype slash = real_.lastIndexOf(QLatin1Char('/'));
    const QString dir = real_.left(slash), name = real_.mid(slash + 1);
    // A fresh name with O_EXCL: never someone else's file, and an unwritable
    // folder is known before anything is written.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString scratch = QStringLiteral("%1/.%2.%3.tmp")
                                    .arg(dir, name)
                                    .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const int fd = ::open(QFile::encodeName(scratch).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (replaces)
                keepOwnerAndMode(fd, old);
            fd_ = fd;
            path_ = scratch;
            return true;
        }
        if (errno != EEXIST)
            return fail(errno);
    }
    return fail(EEXIST);
}

bool ScratchFile::close()
{
    if (fd_ < 0)
        return true;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR)
        return fail(errno);
    return true;
}

bool ScratchFile::write(const char* data, qint64 size)
{
    if (error_)
        return false;
    if (fd_ < 0)
        return fail(EBADF);
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        data += n;
        size -= n;
    }
    return true;
}

void ScratchFile::failShortWrite()
{
    if (path_.isEmpty() || error_)
        return;
    const bool own = fd_ >= 0;
    const int fd = own ? fd_ : ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CLOEXEC);
    int err = 0;
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0)
        err = ::posix_fallocate(fd, st.st_size, st.st_blksize > 0 ? st.st_blksize : 4096);
    if (!own && fd >= 0)
        ::close(fd);
    fail(err);  // 0 (room again by now): reason unknown, EIO
}

bool ScratchFile::commit()
{
    if (committed_)
        return true;
    if (path_.isEmpty() || error_) {
        discard();
        return fail(error_);
    }
    const QByteArray local = QFile::encodeName(path_);
    // On disk before it replaces anything: a crash after the rename must not
    // leave an empty file in the target's place.
    const bool own = fd_ >= 0;
    const int fd = own ? fd_ : ::open(local.constData(), O_RDONLY | O_CLOEXEC);
    int err = 0;
    if (fd < 0 || ::fsync(fd) != 0)
        err = errno;
    if (!own && fd >= 0)
        ::close(fd);
    if (!err && !close())
        err = error_;
    if (!err && std::rename(local.constData(), QFile::encodeName(real_).constData()) != 0)
        err = errno;
    if (err) {
        fail(err);
        discard();
        return false;
    }
    committed_ = true;
    // The rename itself on disk.
    if (const int syncErr = trySyncFolder(real_))
        return fail(syncErr);
    return true;
}

void ScratchFile::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!committed_ && !path_.isEmpty())
        QFile::remove(path_);
    path_.clear();
}

QString ScratchFile::errorReason() const
{
    return fileErrorReason(error_);
}

QString ScratchFile::failureText() const
{
    return QStringLiteral("无法写入文件 %1（%2）").arg(QDir::toNativeSeparators(target_), errorReason());
}

}  // namespace os
