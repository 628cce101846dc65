// bench_export <folder> [--out FILE]
// Loads the all-time sales list of a signed-in main window over <folder>/dbOffice.db
// (made by gen_shop), as 全部记录(F6) does, and exports its grid to an .xlsx file
// as the list windows' Excel export does, once. Beside it, the same statement
// through a bare SQLite loop. Prints both times, their ratio and the memory the
// export takes on top of the loaded list. --out keeps the workbook.
#include "bench/barequery.h"
#include "bench/benchcommon.h"
#include "bench/benchframe.h"
#include "db/dataconn.h"
#include "platform/excel/oleexcel.h"
#include "platform/forms/datagrid.h"
#include "platform/os/paths.h"
#include "shell/shopmanage.h"
#include "trade/salespage.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>

using bench::Clock;
using bench::msSince;

int main(int argc, char** argv)
{
    QString folder, out;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            out = QString::fromLocal8Bit(argv[++i]);
        else if (argv[i][0] != '-' && folder.isEmpty())
            folder = QString::fromLocal8Bit(argv[i]);
        else {
            folder.clear();
            break;
        }
    }
    if (folder.isEmpty()) {
        std::fprintf(stderr, "usage: bench_export <folder> [--out FILE]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    int status = 0;
    try {
        TFrm_shopmanage* frame = bench::openSignedInFrame(app, folder, {1280, 800});
        SalesPage* page = frame->page<SalesPage>();
        frame->ActivatePage(frame->spSkinTabSheet2);
        app.processEvents();
        page->But_findallClick();  // the all-time list, as F6 loads it
        app.processEvents();
        const query::SqlPart statement = frame->lists().xslistsql;
        std::printf("%s\nstatement: %s\n", qPrintable(DatabaseFilePath()), qPrintable(statement.sql));

        auto t0 = Clock::now();
        const long long bareRows = bench::bareLoop(Frmdataconn->adoConn.handle(), statement);
        const double bare = msSince(t0);

        QTemporaryDir scratch(QFileInfo(folder).absoluteFilePath() + QStringLiteral("/bench_export-XXXXXX"));
        const QString file = out.isEmpty() ? scratch.filePath(QStringLiteral("销售清单.xlsx")) : out;
        excel::TOLEExcel excel;
        excel.Connect();
        excel.Title = QStringList{QStringLiteral("销售清单")};
        const forms::DataGrid& grid = *page->DBGridEh2;
        int visible = 0;
        for (const forms::GridColumn& c : grid.columns())
            visible += c.visible ? 1 : 0;

        const double rssBefore = bench::statusBytes("VmRSS") / 1048576.0;
        bench::resetPeak();
        t0 = Clock::now();
        const bool written = excel.exportGridTo(file, grid);
        const double exportMs = msSince(t0);
        const double peak = bench::statusBytes("VmHWM") / 1048576.0;
        if (!written)
            throw std::runtime_error("export failed: " + excel.lastError().toStdString());

        const int listed = frame->lists().ADOQ.recordCount();
        if (listed != bareRows)
            throw std::runtime_error("the list and the bare loop disagree on the row count");
        // A sheet holds 1,048,576 rows: a longer list is written in part, and the
        // export is compared with the bare loop over the rows it wrote.
        const long long writtenRows = listed - excel.rowsLeftOut();
        double bareWritten = bare;
        if (writtenRows < listed) {
            t0 = Clock::now();
            if (bench::bareLoop(Frmdataconn->adoConn.handle(), statement, writtenRows) != writtenRows)
                throw std::runtime_error("the bare loop read another number of rows");
            bareWritten = msSince(t0);
        }
        std::printf("rows: %d listed, %lld written, columns: %d, file: %s (%.1f MB)\n", listed, writtenRows, visible,
                    qPrintable(file), QFileInfo(file).size() / 1048576.0);
        std::printf("bare query:    %9.1f ms  (all %d rows)\n", bare, listed);
        if (writtenRows < listed)
            std::printf("bare query:    %9.1f ms  (the first %lld rows, as written)\n", bareWritten, writtenRows);
        std::printf("grid export:   %9.1f ms  (%.2f us per cell written)\n", exportMs,
                    exportMs * 1000.0 / (double(std::max(1LL, writtenRows)) * std::max(1, visible)));
        std::printf("ratio export/bare, rows written: %.2f (target <= 4)\n", exportMs / bareWritten);
        std::printf("memory: %.1f MB resident with the list loaded, peak %.1f MB during the export (+%.1f MB)\n",
                    rssBefore, peak, peak - rssBefore);
        delete frame;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_export: %s\n", e.what());
        status = 1;
    }
    try {
        CloseDatabase();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_export: %s\n", e.what());
        status = 1;
    }
    FreeDataModule();
    return status;
}
