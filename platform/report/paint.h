// Painting prepared pages on any device: screen, printer, PDF.
#pragma once

#include "platform/report/pagemodel.h"

class QPainter;
class QPrinter;

namespace report {

class PreparedReport;

// Paints a page with its top-left corner at origin (device units), pxPerMm device
// units per mm.
void paintPage(QPainter& p, const Page& page, QPointF origin, double pxPerMm);

// Pages first..last (1-based; last -1 for the end). The error names the file.
bool writePdf(PreparedReport& r, const QString& path, int first, int last, QString* error);

// Prints the printer's page range (all when none), one report page per sheet,
// the page placed at the paper's top-left corner at its real size.
bool printPages(PreparedReport& r, QPrinter* printer, QString* error);

}  // namespace report
