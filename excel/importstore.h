// The import's writes without any window: the rows of the first worksheet
// appended to yprk, ypck or KhGHS, and the report row of DRBG. Either every
// row of the workbook is stored with its report, or none is and the report
// says which row, column and value stopped it.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

#include "excel/importrules.h"
#include "shop/entryrules.h"

namespace excel {
class SheetData;
}
namespace jet {
class Connection;
}

namespace excelimport {

struct ImportRequest {
    ImportTarget target;
    QStringList fieldNames;  // the template's, in order
    QString path;            // the workbook, as the report names it
    QDate today;             // for empty dates
    QDateTime now;           // the report's time
    entryrules::EntryUser user;  // who imports: one held to his own name is every row's handler
};

struct ImportOutcome {
    enum Kind {
        NoHeader,       // no header row: nothing written
        MissingColumn,  // a required column is missing: nothing written
        CompetingColumns,  // two columns may be one name's: nothing written
        Cancelled,      // a row stopped the import: no row stored, a report written
        Finished,       // every row stored or skipped, a report written
        Stopped,        // stopped from outside (the program is ending): nothing written
    };
    Kind kind = NoHeader;
    QString message;   // what the window shows at the end; Stopped: what the log says
    int successes = 0;
    int skipped = 0;
    QString failures;  // 失败详情
    int progressMaximum = 0;
};

// The window's share of a run: `progress` gets the gauge's value (and lets the
// window repaint) once per header row searched and once per data row;
// `duplicate` shows the message of a party already in the book; `stopped`,
// asked before each data row and before the rows are kept, ends the run
// (Stopped) when it answers true.
struct ImportHooks {
    std::function<void(int)> progress;
    std::function<void(const QString&)> duplicate;
    std::function<bool()> stopped;
};

// Runs the import of `sheet`. Throws jet::Error when the database fails; then
// nothing of it is stored.
ImportOutcome runImport(jet::Connection& conn, const excel::SheetData& sheet, const ImportRequest& request,
                        const ImportHooks& hooks = {});

// The report list, newest first, and the delete of reports by ID (one transaction).
QString reportListSql();
int deleteReports(jet::Connection& conn, const QStringList& ids);

}  // namespace excelimport
