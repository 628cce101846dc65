// Test helpers that make workbook files by hand and look inside written ones.
#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <utility>
#include <vector>

namespace testxl {

using Entries = std::vector<std::pair<QString, QByteArray>>;

// A zip archive with these entries (deflated), replacing any file at path.
bool writeZip(const QString& path, const Entries& entries);
QByteArray zipEntry(const QString& path, const QString& name);

// A workbook made of the given parts, with content types and package
// relationships; sheets: the XML of each worksheet, listed in this order in the
// workbook as xl/worksheets/sheet<n>.xml unless files says otherwise.
struct HandWorkbook {
    std::vector<QByteArray> sheets;
    QByteArray sharedStrings;  // <sst> document; none when empty
    QByteArray styles;         // <styleSheet> document; none when empty
    bool date1904 = false;
};
bool writeHandWorkbook(const QString& path, const HandWorkbook& wb);

// A cell as written in the sheet XML of a workbook from our writer.
struct RawCell {
    QString type;    // the t attribute: "" (number), "inlineStr", "s", "b", "str"
    QString value;   // <v> or the inline text
    QString format;  // its number format code: "General", "@", "yyyy-mm-dd", ...
    bool formula = false;
};
std::map<QString, RawCell> rawCells(const QString& xlsx);
// The number format of a whole column from <cols> (1-based); "" when none.
QString columnFormat(const QString& xlsx, int col);

// An OLE compound file holding these streams (each at least 4096 bytes, padded
// with zeros, so no mini stream is needed).
QByteArray compoundFile(const Entries& streams);

}  // namespace testxl
