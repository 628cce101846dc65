// Printing to a file whole or not at all: while a PrintFile lives, a printer
// whose output is a file writes a scratch file beside it; finish() puts that
// in the file's place. A stop or a failure leaves a file that was there byte
// for byte. A printer that prints on paper is left as it is.
#pragma once

#include <QString>

#include <memory>

class QPrinter;

namespace os {
class ScratchFile;
}

namespace forms {

class PrintFile {
public:
    explicit PrintFile(QPrinter* printer);
    ~PrintFile();  // gives the printer its file name back; drops the scratch file unless finished
    PrintFile(const PrintFile&) = delete;
    PrintFile& operator=(const PrintFile&) = delete;

    // False when the scratch file could not be made; error() says so.
    bool ready() const { return ready_; }
    // After the painter has ended: puts the file in place. False with error().
    bool finish();
    // "无法写入文件 <name>", with the reason when one is known.
    QString error() const { return error_; }

private:
    QPrinter* printer_;
    QString target_;
    std::unique_ptr<os::ScratchFile> file_;
    bool ready_ = true;
    QString error_;
};

}  // namespace forms
