// A PDF's text layer read back with poppler's pdftotext, as a reader of the file
// gets it when searching or copying.
#pragma once

#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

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

// The number of pages poppler's pdfinfo finds in a PDF; -1, with the reason in
// error, when pdfinfo is missing, fails or names no page count.
inline int pdfPageCount(const QString& file, QString* error = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("pdfinfo (poppler-utils) failed: ") + p.errorString() +
                     QString::fromUtf8(p.readAllStandardError());
        return -1;
    }
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)\\s*$"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = pages.match(QString::fromUtf8(p.readAllStandardOutput()));
    if (!m.hasMatch()) {
        if (error)
            *error = QStringLiteral("pdfinfo names no page count for ") + file;
        return -1;
    }
    return m.captured(1).toInt();
}

// The text pieces of a PDF as poppler's pdftohtml gives them (XML), which keeps
// the kind of every space; empty when it fails.
inline QString pdfXml(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftohtml"), {QStringLiteral("-i"), QStringLiteral("-xml"), QStringLiteral("-stdout"), file});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A4 is 595 x 842 pt in a PDF, a tenth of a mm short of 210 x 297 mm: how far
// a position read back in points may stray from one laid out in mm.
constexpr double kPtRounding = 0.15;

// A word of a PDF where pdftotext finds it, in mm from its page's top left.
struct Word {
    QString text;
    QRectF box;
    QSizeF page;
};

// Every word of every page with its box (pdftotext -bbox). Empty, with the
// reason in error, when pdftotext is missing or fails.
inline std::vector<Word> pdfWords(const QString& file, QString* error = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), file,
                                          QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("pdftotext (poppler-utils) failed: ") + p.errorString() +
                     QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    constexpr double mmPerPt = 25.4 / 72;
    static const QRegularExpression tag(QStringLiteral(
        "<(page|word) (?:width=\"([\\d.]+)\" height=\"([\\d.]+)\"|xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
        "xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\")>([^<]*)"));
    std::vector<Word> out;
    QSizeF page;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1) == QLatin1String("page")) {
            page = QSizeF(m.captured(2).toDouble() * mmPerPt, m.captured(3).toDouble() * mmPerPt);
            continue;
        }
        const QPointF a(m.captured(4).toDouble() * mmPerPt, m.captured(5).toDouble() * mmPerPt);
        const QPointF b(m.captured(6).toDouble() * mmPerPt, m.captured(7).toDouble() * mmPerPt);
        out.push_back({m.captured(8), QRectF(a, b), page});
    }
    return out;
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
