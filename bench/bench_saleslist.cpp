// bench_saleslist <folder> [--runs 5]
// Opens the sales page of a signed-in main window over <folder>/dbOffice.db (made
// by gen_shop) and loads the sales list for all time, as 全部记录(F6) does: the
// statement, the grid's model reset, the layout and the footers. Beside it, the
// same statement with its bound values through a bare SQLite loop, in the same run.
#include "bench/benchcommon.h"
#include "db/dataconn.h"
#include "platform/forms/datagrid.h"
#include "platform/os/paths.h"
#include "shell/shopmanage.h"
#include "trade/salespage.h"

#include <sqlite3.h>

#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <vector>

using bench::Clock;
using bench::median;
using bench::msSince;

namespace {

// Every row stepped and every column read, as a hand-written loader would.
long long bareLoop(sqlite3* db, const KeptQuery& q)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = q.sql.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    for (int i = 0; i < q.params.size(); ++i) {
        const QVariant& v = q.params[i];
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        else {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
    }
    const int cols = sqlite3_column_count(st);
    long long rows = 0;
    uint64_t check = 0;
    bench::clearUpperVectorState();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < cols; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: check += uint64_t(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: {
                const double d = sqlite3_column_double(st, c);
                uint64_t bits;
                std::memcpy(&bits, &d, sizeof bits);
                check ^= bits;
                break;
            }
            case SQLITE_TEXT: check += uint64_t(sqlite3_column_bytes(st, c)) + *sqlite3_column_text(st, c); break;
            default: break;
            }
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
    if (check == 1)  // keeps the reads from being dropped
        std::fputs("", stdout);
    return rows;
}

}  // namespace

int main(int argc, char** argv)
{
    QString folder;
    int runs = 5;
    if (!bench::parseFolderAndRuns(argc, argv, "bench_saleslist", &folder, &runs))
        return 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    int status = 0;
    try {
        os::setProgramFolder(QFileInfo(folder).absoluteFilePath());
        CreateDataModule();
        OpenDatabase();
        auto* frame = new TFrm_shopmanage(QStringLiteral("超级用户"));
        frame->resize(1280, 800);
        frame->show();  // the first page shown loads the purchase list
        app.processEvents();
        SalesPage* page = frame->salesPage;
        frame->ActivatePage(frame->spSkinTabSheet2);  // warms the file cache; not counted
        app.processEvents();
        const KeptQuery query = frame->state().xslistsql;
        std::printf("%s\nstatement: %s\n", qPrintable(DatabaseFilePath()), qPrintable(query.sql));

        std::vector<double> bare, shown, painted, scrolled;
        long long bareRows = 0;
        for (int r = 0; r < runs; ++r) {
            auto t0 = Clock::now();
            bareRows = bareLoop(Frmdataconn->adoConn.handle(), query);
            bare.push_back(msSince(t0));

            t0 = Clock::now();
            page->But_findallClick();
            shown.push_back(msSince(t0));
            t0 = Clock::now();
            page->DBGridEh2->viewport()->repaint();
            painted.push_back(msSince(t0));
            // Responsiveness: a jump to the end of the list and its repaint.
            t0 = Clock::now();
            page->DBGridEh2->verticalScrollBar()->setValue(page->DBGridEh2->verticalScrollBar()->maximum());
            page->DBGridEh2->viewport()->repaint();
            scrolled.push_back(msSince(t0));
        }
        const int listed = frame->state().ADOQ.recordCount();
        if (listed != bareRows)
            throw std::runtime_error("the list and the bare loop disagree on the row count");
        const double b = median(bare), s = median(shown);
        std::printf("rows: %d, runs: %d, caption: %s, footer of 合计: %s\n", listed, runs,
                    qPrintable(page->GPXS->title()), qPrintable(page->DBGridEh2->footerText(8)));
        std::printf("bare query:          median %8.1f ms  min %8.1f ms\n", b, *std::min_element(bare.begin(), bare.end()));
        std::printf("list shown (F6):     median %8.1f ms  min %8.1f ms\n", s, *std::min_element(shown.begin(), shown.end()));
        std::printf("first paint:         median %8.1f ms\n", median(painted));
        std::printf("jump to end + paint: median %8.1f ms\n", median(scrolled));
        std::printf("ratio shown/bare: %.2f (target <= 2)\n", s / b);
        delete frame;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_saleslist: %s\n", e.what());
        status = 1;
    }
    try {
        CloseDatabase();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_saleslist: %s\n", e.what());
        status = 1;
    }
    FreeDataModule();
    return status;
}
