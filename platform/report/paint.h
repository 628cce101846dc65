// Painting prepared pages on any device: screen, printer, PDF.
#pragma once

#include "platform/report/pagemodel.h"

#include <functional>

class QPainter;
class QPrinter;

namespace report {

class PreparedReport;

// Paints a page with its top-left corner at origin (device units), pxPerMm device
// units per mm.
void paintPage(QPainter& p, const Page& page, QPointF origin, double pxPerMm);

// Told before each page with the pages done and all of them; once it answers
// false the work stops.
using PageProgress = std::function<bool(int done, int total)>;

// Pages first..last (1-based; last -1 for the end). The error names the file. The
// file is written whole or not at all: stopped or failed, a file that was there
// stays as it was.
bool writePdf(PreparedReport& r, const QString& path, int first, int last, QString* error,
              const PageProgress& progress = {});

// Prints the printer's page range (all when none), one report page per sheet,
// the page placed at the paper's top-left corner at its real size. Stopped, the
// print is aborted. A PDF file is written as writePdf writes one: whole or
// not at all.
bool printPages(PreparedReport& r, QPrinter* printer, QString* error, const PageProgress& progress = {});

}  // namespace report
