// A prepared report into an Excel workbook: every memo becomes a cell where it
// stands; pagesPerSheet report pages one below the other on each sheet.
#pragma once

#include <QString>

namespace report {

class PreparedReport;

bool writeXlsx(PreparedReport& r, const QString& path, int pagesPerSheet, QString* error);

}  // namespace report
