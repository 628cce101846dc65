// A PDF's text layer read back with poppler's pdftotext, as a reader of the file
// gets it when searching or copying.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace testpdf {

// The text of every page; with layout the lines keep their places. Empty, with
// the reason in error, when pdftotext is missing or fails.
inline QString pdfText(const QString& file, bool layout = false, QString* error = nullptr)
{
    QProcess p;
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    args << QStringLiteral("-enc") << QStringLiteral("UTF-8") << file << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("pdftotext (poppler-utils) failed: ") + p.errorString() +
                     QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The characters of a text that lie in the CJK radical blocks, which a reader
// gets where the ideograph was printed.
inline QString radicalsIn(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF)
            out += c;
    return out;
}

}  // namespace testpdf
