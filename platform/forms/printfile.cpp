#include "platform/forms/printfile.h"

#include <QByteArrayView>
#include <QFile>
#include <QPrinter>

#include "platform/os/scratchfile.h"

#include <cctype>

namespace forms {

namespace {

// The next word of a PDF's cross-reference part from `at` on; moves `at` past it.
QByteArrayView word(QByteArrayView pdf, qsizetype& at)
{
    while (at < pdf.size() && std::isspace(static_cast<unsigned char>(pdf[at])))
        ++at;
    const qsizetype start = at;
    while (at < pdf.size() && !std::isspace(static_cast<unsigned char>(pdf[at])))
        ++at;
    return pdf.sliced(start, at - start);
}

qint64 number(QByteArrayView w)
{
    bool ok = false;
    const qint64 n = w.toLongLong(&ok);
    return ok && n >= 0 ? n : -1;
}

// A PDF file written whole: it ends with %%EOF after a startxref that points
// at its cross-reference table, and each object the table lists starts where
// the table says. A write lost on the way leaves it short or its objects
// moved.
bool pdfWhole(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 32)
        return false;
    const uchar* data = f.map(0, f.size());
    if (!data)
        return false;
    const QByteArrayView pdf(reinterpret_cast<const char*>(data), f.size());
    if (!pdf.startsWith("%PDF-") || !pdf.trimmed().endsWith("%%EOF"))
        return false;
    const qsizetype start = pdf.lastIndexOf(QByteArrayView("startxref"));
    if (start < 0)
        return false;
    qsizetype at = start + 9;
    const qint64 xref = number(word(pdf, at));
    if (xref < 0 || xref >= start || !pdf.sliced(xref).startsWith("xref"))
        return false;
    at = xref + 4;
    int objects = 0;
    for (;;) {
        const QByteArrayView first = word(pdf, at);
        if (first == "trailer")
            break;
        const qint64 from = number(first), count = number(word(pdf, at));
        if (from < 0 || count < 0 || at >= start)
            return false;
        for (qint64 i = 0; i < count; ++i) {
            const qint64 offset = number(word(pdf, at)), generation = number(word(pdf, at));
            const QByteArrayView kind = word(pdf, at);
            if (offset < 0 || generation < 0 || at >= start)
                return false;
            if (kind == "f")
                continue;
            if (kind != "n" || offset >= xref)
                return false;
            const QByteArray head = QByteArray::number(from + i) + ' ' + QByteArray::number(generation) + " obj";
            if (!pdf.sliced(offset).startsWith(head))
                return false;
            ++objects;
        }
    }
    return objects > 0;
}

}  // namespace

PrintFile::PrintFile(QPrinter* printer) : printer_(printer), target_(printer->outputFileName())
{
    if (target_.isEmpty())
        return;
    file_ = std::make_unique<os::ScratchFile>(target_);
    // The printer opens the file by its name; the descriptor stays open so
    // that finish() flushes through it.
    if (!file_->create()) {
        ready_ = false;
        error_ = file_->failureText();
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
    if (!file_)
        return true;
    // The printer's own write errors stay inside it (painter.end() says
    // true over a full disk): what it left is read back.
    if (!pdfWhole(file_->path()))
        file_->failShortWrite();
    if (!file_->commit()) {
        error_ = file_->failureText();
        return false;
    }
    return true;
}

}  // namespace forms
