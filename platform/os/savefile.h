// A file written whole or not at all through a QIODevice (a QPdfWriter, a
// QTextStream, plain bytes): os::ScratchFile with a device's face. Nothing
// reaches the target before commit(), and commit() puts it there only when
// every byte reached the disk; a failed write, a full disk or a dropped
// SaveFile leaves a file that was there byte for byte. Qt's QSaveFile is not
// used: the commit of Qt 6.4 passes over a failed flush of its buffer.
#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include "platform/os/scratchfile.h"

namespace os {

class SaveFile : public QIODevice {
public:
    explicit SaveFile(const QString& target);
    ~SaveFile() override;  // drops the scratch file unless committed

    // Makes the scratch file and opens the device for writing (the mode is
    // always write-only). False with errorReason().
    bool open(OpenMode mode = WriteOnly) override;
    // Sequential: a writer that would seek back is refused, never misplaced.
    bool isSequential() const override { return true; }
    // Drops what was written; the target stays as it was.
    void close() override;

    // Narrows the new file's mode before anything is written into it.
    bool setPermissions(QFileDevice::Permissions permissions);

    // Puts the file in the target's place. False with errorReason() when any
    // write failed or the disk did not take all of it.
    bool commit();

    const QString& target() const { return file_.target(); }
    int error() const { return file_.error(); }
    QString errorReason() const { return file_.errorReason(); }
    // "无法写入文件 <target>（<reason>）".
    QString failureText() const { return file_.failureText(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool flushBuffer();

    ScratchFile file_;
    QByteArray buffer_;
};

}  // namespace os
