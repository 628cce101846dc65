// bench_import <folder> [--rows 100000]
// Makes a new shop database in <folder> (which must hold none), writes a sales
// workbook of N rows with the export component, and imports it once as the
// sales tab's import does: the workbook read, then the rows checked and stored
// in one transaction with the report. Beside it, the same rows (as the import
// stored them) inserted again by a bare prepared INSERT loop in one
// transaction. Prints the times and their ratio.
#include "benchcommon.h"
#include "db/dataconn.h"
#include "excel/importrules.h"
#include "excel/importstore.h"
#include "platform/excel/oleexcel.h"
#include "platform/excel/sheetreader.h"
#include "platform/jet/jet.h"
#include "platform/os/paths.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

using bench::Clock;
using bench::msSince;

namespace {

// sqlite3_step reports a finished INSERT as SQLITE_DONE and a row as SQLITE_ROW, so both count as
// success beside SQLITE_OK; any other code throws with the connection's message.
void check(sqlite3* db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void exec(sqlite3* db, const char* sql)
{
    check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

// The order here fixes the bind order in fill and the read order in bareInsert; kColumnCount must
// equal the number of names and of ? placeholders, 13.
const char* const kColumns = "商品大类,商品名称,商品规格,商品编码,出库日期,出库数量,出库单价,合计,已付金额,欠款金额,客户,出库人,备注";
constexpr int kColumnCount = 13;

// Synthetic sales, as a shop's list holds them.
void fill(sqlite3* db, int rows)
{
    // Every row goes through one prepared statement inside one transaction, so the rows are
    // committed once at the end.
    const std::string sql = std::string("INSERT INTO ypck (") + kColumns + ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)";
    sqlite3_stmt* st = nullptr;
    check(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr));
    const char* classes[] = {"饮料", "零食", "日用品", "文具", "粮油"};
    exec(db, "BEGIN");
    for (int i = 0; i < rows; ++i) {
        // Values repeat on fixed cycles: 5000 products, 7 sizes, 700 days from 2024-01-01 and 300
        // customers.
        const std::string name = "商品" + std::to_string(i % 5000);
        const std::string spec = std::to_string(100 + i % 7) + "ml";
        // For i = 7 the code is "69" followed by 10000000007, so each of the 5000 products has one
        // code.
        const std::string code = "69" + std::to_string(10000000000LL + i % 5000);
        const std::string date = QDate(2024, 1, 1).addDays(i % 700).toString(Qt::ISODate).toStdString();
        const std::string customer = "客户" + std::to_string(i % 300);
        // For i = 10: qty 1 + 10 % 9 = 2, price 2.5 + 10 × 0.5 = 7.5, total 15; as i % 10 == 0,
        // paid is 0 and the debt bound below is 15.
        const double qty = 1 + i % 9, price = 2.5 + (i % 40) * 0.5, total = qty * price;
        const double paid = i % 10 == 0 ? 0 : total;
        int k = 1;
        // String literals outlive the step and are bound SQLITE_STATIC; the std::string locals die
        // each iteration and are bound SQLITE_TRANSIENT so SQLite copies them.
        sqlite3_bind_text(st, k++, classes[i % 5], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, k++, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, k++, spec.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, k++, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, k++, date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, k++, qty);
        sqlite3_bind_double(st, k++, price);
        sqlite3_bind_double(st, k++, total);
        sqlite3_bind_double(st, k++, paid);
        sqlite3_bind_double(st, k++, total - paid);
        sqlite3_bind_text(st, k++, customer.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, k++, "员工1", -1, SQLITE_STATIC);
        // Every twentieth row carries the remark 赊账, the others an empty one.
        sqlite3_bind_text(st, k++, i % 20 == 0 ? "赊账" : "", -1, SQLITE_STATIC);
        check(db, sqlite3_step(st));
        // Reset lets the same statement run again; the next row's binds replace every parameter.
        sqlite3_reset(st);
    }
    exec(db, "COMMIT");
    sqlite3_finalize(st);
}

// One stored row's 13 values, each a copy owned by the Row and freed after the timed insert.
struct Row {
    sqlite3_value* values[kColumnCount];
};

// The bare counterpart: the stored rows read back, the table emptied, and the
// same rows inserted again through one prepared statement in one transaction.
double bareInsert(sqlite3* db, long long* inserted, double* cpu)
{
    // Read in ID order, the order the import stored them, so the bare loop inserts the same rows
    // in the same sequence.
    const std::string select = std::string("SELECT ") + kColumns + " FROM ypck ORDER BY ID";
    sqlite3_stmt* read = nullptr;
    check(db, sqlite3_prepare_v2(db, select.c_str(), -1, &read, nullptr));
    std::vector<Row> rows;
    while (sqlite3_step(read) == SQLITE_ROW) {
        Row r;
        for (int c = 0; c < kColumnCount; ++c)
            r.values[c] = sqlite3_value_dup(sqlite3_column_value(read, c));
        rows.push_back(r);
    }
    sqlite3_finalize(read);
    // Emptied before the clock starts, so the bare insert, like the import, starts from an empty
    // ypck.
    exec(db, "DELETE FROM ypck");

    const std::string sql = std::string("INSERT INTO ypck (") + kColumns + ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)";
    // The timed span covers prepare, the transaction and the commit, but not the read-back above
    // or the frees below.
    const auto t0 = Clock::now();
    const double cpu0 = bench::cpuMs();
    sqlite3_stmt* st = nullptr;
    check(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr));
    // IMMEDIATE takes the write lock when the transaction begins rather than at the first insert.
    exec(db, "BEGIN IMMEDIATE");
    for (const Row& r : rows) {
        for (int c = 0; c < kColumnCount; ++c)
            sqlite3_bind_value(st, c + 1, r.values[c]);
        check(db, sqlite3_step(st));
        sqlite3_reset(st);
    }
    exec(db, "COMMIT");
    sqlite3_finalize(st);
    const double ms = msSince(t0);
    *cpu = bench::cpuMs() - cpu0;
    // Each duplicated value is freed here, outside the timed span.
    for (Row& r : rows)
        for (sqlite3_value* v : r.values)
            sqlite3_value_free(v);
    *inserted = (long long)rows.size();
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    QString folder;
    int rows = 100000;
    for (int i = 1; i < argc; ++i) {
        // A value that is not a number gives 0, which the check below rejects.
        if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc)
            rows = std::atoi(argv[++i]);
        else if (argv[i][0] != '-' && folder.isEmpty())
            folder = QString::fromLocal8Bit(argv[i]);
        else {
            folder.clear();
            break;
        }
    }
    if (folder.isEmpty() || rows < 1) {
        std::fprintf(stderr, "usage: bench_import <folder> [--rows 100000]\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    try {
        // Makes the folder if it is missing; a folder that already holds a database is refused
        // below, so the import always starts from a new file.
        QDir().mkpath(folder);
        os::setProgramFolder(QFileInfo(folder).absoluteFilePath());
        if (QFileInfo::exists(DatabaseFilePath()))
            throw std::runtime_error("the folder already holds a database; give a fresh folder");
        CreateDataModule();
        PrepareDatabaseFile();  // makes the file with its tables
        OpenDatabase();
        jet::Connection& conn = Frmdataconn->adoConn;
        sqlite3* db = conn.handle();
        fill(db, rows);
        // A sale takes only a purchased code: one purchase of each product sold.
        exec(db, "INSERT INTO ypRk (商品大类,商品名称,商品规格,商品编码,入库日期,入库数量,入库单价,合计,已付金额,欠款金额) "
                 "SELECT 商品大类,商品名称,商品规格,商品编码,'2023-12-31',1000,1,1000,1000,0 FROM ypck GROUP BY 商品编码");

        // The workbook, as the sales list's export writes it.
        const excelimport::ImportTarget target =
            excelimport::chooseTarget(QStringLiteral("销售出货"), 0, 1);
        // The target's statement without " LIMIT 1" (exact case) lists every row for the export;
        // the unchanged statement is opened below only for its field names.
        QString listSql = target.TargetSql;
        listSql.replace(QStringLiteral(" LIMIT 1"), QString());
        jet::Dataset list(&conn);
        list.setSql(listSql);
        list.open();
        const QString file = QDir(folder).filePath(QStringLiteral("销售.xlsx"));
        excel::TOLEExcel x;
        x.Connect();
        x.Title = {QStringLiteral("销售出货")};
        auto t0 = Clock::now();
        // The export is timed on its own and takes no part in the import's times.
        if (!x.exportDataSourceTo(file, list))
            throw std::runtime_error("export failed: " + x.lastError().toStdString());
        const double exportMs = msSince(t0);
        list.close();
        // The sales are removed so the import stores into an empty ypck and its success count can
        // equal rows; the purchases added above stay.
        exec(db, "DELETE FROM ypck");

        excelimport::ImportRequest req;
        req.target = target;
        jet::Dataset templ(&conn);
        templ.setSql(target.TargetSql);
        templ.open();
        // The import is given the column names the target's statement yields.
        req.fieldNames = templ.fieldNames();
        req.path = file;
        req.today = QDate::currentDate();
        req.now = QDateTime::currentDateTime();

        // Memory from here on: the heap's free pages given back first, so that
        // what the import allocates shows as growth.
        malloc_trim(0);
        // The peak is reset after this reading, so VmHWM afterwards is the highest resident size
        // reached by the read and the store.
        const double rssBefore = bench::statusBytes("VmRSS");
        bench::resetPeak();
        t0 = Clock::now();
        const double cpu0 = bench::cpuMs();
        excel::SheetData sheet;
        QString error;
        if (!excel::readFirstSheet(file, &sheet, &error))
            throw std::runtime_error(error.toStdString());
        const double readMs = msSince(t0);
        const double readCpu = bench::cpuMs() - cpu0;
        // Read while the sheet is still held, so the growth over rssBefore is what the read
        // workbook occupies.
        const double rssRead = bench::statusBytes("VmRSS");
        const auto t1 = Clock::now();
        const excelimport::ImportOutcome out = excelimport::runImport(conn, sheet, req);
        const double storeMs = msSince(t1);
        // Measured from t0, so the import's time is the read plus the check and store.
        const double importMs = msSince(t0);
        const double importCpu = bench::cpuMs() - cpu0;
        const double peak = bench::statusBytes("VmHWM");
        // Fails unless the import finished and stored exactly as many rows as fill wrote.
        if (out.kind != excelimport::ImportOutcome::Finished || out.successes != rows)
            throw std::runtime_error("the import did not store every row: " + out.message.toStdString());

        long long inserted = 0;
        double bareCpu = 0;
        // Runs after the import and reads back the rows it stored, so both insert the same data.
        const double bareMs = bareInsert(db, &inserted, &bareCpu);
        if (inserted != rows)
            throw std::runtime_error("the bare loop saw another number of rows");

        std::printf("rows: %d, columns: %d, workbook: %s (%.1f MB, written in %.0f ms)\n", rows,
                    sheet.lastColumn(), qPrintable(file), QFileInfo(file).size() / 1048576.0, exportMs);
        std::printf("import:            %9.1f ms  (read %.1f ms, check and store %.1f ms)\n", importMs, readMs,
                    storeMs);
        std::printf("bare INSERT loop:  %9.1f ms\n", bareMs);
        std::printf("ratio import/bare: %9.2f  (target 3)\n", importMs / bareMs);
        std::printf("ratio store/bare:  %9.2f  (without reading the workbook)\n", storeMs / bareMs);
        std::printf("cpu time: import %.1f ms (read %.1f ms), bare loop %.1f ms, ratio %.2f\n", importCpu, readCpu,
                    bareCpu, importCpu / bareCpu);
        // For 100,000 rows and a peak 25,000,000 bytes above rssBefore, the last figure is 250
        // bytes a row.
        std::printf("memory: %.1f MB resident before the read; the workbook read holds %.1f MB (%.0f bytes a row); "
                    "peak over the import +%.1f MB (%.0f bytes a row, target < 300)\n",
                    rssBefore / 1e6, (rssRead - rssBefore) / 1e6, (rssRead - rssBefore) / rows,
                    (peak - rssBefore) / 1e6, (peak - rssBefore) / rows);
        CloseDatabase();
        FreeDataModule();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_import: %s\n", e.what());
        return 1;
    }
    return 0;
}
