/*
 * Puts a QIODevice face on ScratchFile. Writes gather in buffer_ and reach the scratch file in
 * pieces of kBuffer bytes or more. commit() sends what is left, then lets the scratch file take
 * the target's place. Closing or destroying the device without commit() drops the scratch file.
 */
#include "platform/os/savefile.h"

#include <QFile>

#include <sys/stat.h>

namespace os {

namespace {
// Writers such as a QTextStream or a QPdfWriter hand over small pieces.
constexpr qsizetype kBuffer = 64 * 1024;
}  // namespace

SaveFile::SaveFile(const QString& target) : file_(target) {}

SaveFile::~SaveFile()
{
    close();
}

bool SaveFile::open(OpenMode mode)
{
    if (isOpen() || !file_.create())
        return false;
    // Unbuffered makes QIODevice hand each write straight to writeData, so buffer_ is the only
    // buffer. ReadOnly is stripped because readData always refuses.
    return QIODevice::open((mode & ~ReadOnly) | WriteOnly | Unbuffered);
}

void SaveFile::close()
{
    if (!isOpen())
        return;
    buffer_.clear();
    file_.discard();
    QIODevice::close();
}

bool SaveFile::setPermissions(QFileDevice::Permissions permissions)
{
    if (!isOpen())
        return false;
    mode_t mode = 0;
    const std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH},
    };
    for (const auto& [permission, bit] : bits)
        if (permissions & permission)
            mode |= bit;
    // Each Qt flag adds its POSIX bit; ReadOwner|WriteOwner gives fchmod 0600 on the scratch
    // descriptor.
    return ::fchmod(file_.fd(), mode) == 0;
}

bool SaveFile::flushBuffer()
{
    const bool ok = file_.write(buffer_.constData(), buffer_.size());
    buffer_.clear();
    return ok;
}

qint64 SaveFile::readData(char*, qint64)
{
    return -1;
}

qint64 SaveFile::writeData(const char* data, qint64 size)
{
    if (file_.error())
        return -1;
    buffer_.append(data, size);
    // Pieces of 100 bytes are flushed on the 656th write (65,600 ≥ 65,536 bytes). A failed flush
    // still empties buffer_, and the file's error then refuses every later write.
    if (buffer_.size() >= kBuffer && !flushBuffer())
        return -1;
    return size;
}

bool SaveFile::commit()
{
    if (!isOpen())
        return false;
    const bool ok = flushBuffer() && file_.commit();
    if (!ok)
        file_.discard();
    QIODevice::close();
    return ok;
}

}  // namespace os
