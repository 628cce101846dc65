#include "platform/forms/printfile.h"

#include <QDir>
#include <QPrinter>

#include "platform/os/scratchfile.h"

namespace forms {

namespace {

QString cannotWrite(const QString& path, const os::ScratchFile& file)
{
    return QStringLiteral("无法写入文件 %1（%2）").arg(QDir::toNativeSeparators(path), file.errorReason());
}

}  // namespace

PrintFile::PrintFile(QPrinter* printer) : printer_(printer), target_(printer->outputFileName())
{
    if (target_.isEmpty())
        return;
    file_ = std::make_unique<os::ScratchFile>(target_);
    // The printer opens the file by its name.
    if (!file_->create() || !file_->close()) {
        ready_ = false;
        error_ = cannotWrite(target_, *file_);
        return;
    }
    printer_->setOutputFileName(file_->path());
}

PrintFile::~PrintFile()
{
    if (file_)
        printer_->setOutputFileName(target_);
}

bool PrintFile::finish()
{
    if (!ready_)
        return false;
    if (file_ && !file_->commit()) {
        error_ = cannotWrite(target_, *file_);
        return false;
    }
    return true;
}

}  // namespace forms
