// A prepared report into an Excel workbook: every memo becomes a cell where it
// stands; pagesPerSheet report pages one below the other on each sheet.
#pragma once

#include <QString>

#include <functional>

namespace report {

class PreparedReport;

// progress is told before each page with the pages done and all of them; once
// it answers false nothing is written and a file that was there stays as it was.
bool writeXlsx(PreparedReport& r, const QString& path, int pagesPerSheet, QString* error,
               const std::function<bool(int done, int total)>& progress = {});

}  // namespace report
