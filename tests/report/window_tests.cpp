// The preview and the designer, worked through scripted modal windows.
#include "report_fixture.h"

#include "platform/forms/dialogs.h"
#include "platform/os/termination.h"
#include "tests/common/controls.h"
#include "tests/common/filesizelimit.h"
#include "tests/common/pdftext.h"
#include "platform/report/designer.h"
#include "platform/report/modal.h"
#include "platform/report/preview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QFontComboBox>
#include <QImage>
#include <QUrl>

#include <zip.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>

#include <sys/stat.h>

#include <unistd.h>

using namespace report;
using rt::band;
using rt::memo;

namespace {

// Registered as the handler for file: URLs through QDesktopServices::setUrlHandler. When the
// program asks to open a file, the URL is recorded here instead of being launched, so a test can
// count what would have been opened.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

// Entries of a zip file and the text of one of them.
QStringList zipEntries(const QString& file, const QString& wanted = {}, QByteArray* content = nullptr)
{
    // An unreadable or non-zip file gives an empty list. Names come in the archive's own order.
    // content is filled only when a pointer is passed and an entry's name equals wanted exactly.
    QStringList out;
    int err = 0;
    zip_t* z = zip_open(file.toLocal8Bit().constData(), ZIP_RDONLY, &err);
    if (!z)
        return out;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0));
        out << name;
        if (content && name == wanted) {
            zip_stat_t st;
            zip_stat_index(z, zip_uint64_t(i), 0, &st);
            zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
            // The buffer is sized from the entry's stat before reading, so zip_fread writes into
            // memory the QByteArray owns.
            content->resize(qsizetype(st.size));
            zip_fread(f, content->data(), st.size);
            zip_fclose(f);
        }
    }
    zip_close(z);
    return out;
}

// Every test here starts from a report bound to 100 sales rows and a three-band template saved as
// xsbb.chm in the temporary folder, which is the file the designer saves back to.
class Windows : public rt::ReportTest {
protected:
    void SetUp() override
    {
        rt::ReportTest::SetUp();
        // Rows 客户1 to 客户100 sell at price i and quantity 2, so 合计 is 2i. The grand total is 2 ×
        // 5050 = 10100, which the summary-band test expects.
        for (int i = 1; i <= 100; ++i)
            sale(QStringLiteral("客户%1").arg(i), QStringLiteral("商品"), i, 2);
        open(ds, QStringLiteral("select * from ypck order by ID"));
        Template t;
        t.bands.push_back(band(BandType::ReportTitle, QStringLiteral("ReportTitle1"), 12,
                               {memo(QStringLiteral("mcaption"), QStringLiteral("销售出货报表")),
                                memo(QStringLiteral("mkdr"), QStringLiteral("开单人："), QRectF(80, 0, 60, 6))}));
        // The data band's dataset alias and its memos' field references both name RMDBDataSet1.
        // That alias is the name bound below, so the three must agree.
        t.bands.push_back(band(BandType::MasterData, QStringLiteral("MasterData1"), 6,
                               {memo(QStringLiteral("vParty"), QStringLiteral("[RMDBDataSet1.\"客户\"]")),
                                memo(QStringLiteral("vSum"), QStringLiteral("[RMDBDataSet1.\"合计\"]"), QRectF(70, 0, 30, 6))},
                               QStringLiteral("RMDBDataSet1")));
        t.bands.push_back(band(BandType::PageFooter, QStringLiteral("PageFooter1"), 8,
                               {memo(QStringLiteral("mPage"), QStringLiteral("[Page#]/[TotalPages]"))}));
        // The template goes through a save and a load, so r works from the file on disk, as the
        // designer and preview do.
        ASSERT_TRUE(t.save(path("xsbb.chm"), nullptr));
        ASSERT_TRUE(r.load(path("xsbb.chm")));
        r.bind(QStringLiteral("RMDBDataSet1"), &ds);
    }
    // ds is declared before r, so r is destroyed first and its binding never outlives the dataset.
    jet::Dataset ds;
    Report r;
};

TEST_F(Windows, PreviewShowsPagesZoomsAndPrintsToPdf)
{
    // Each then() step receives the next modal window opened under showPreview, in order.
    // script.shown() later lists which windows came.
    ModalScript script;
    int pages = 0, lastShown = 0;
    bool painted = false;
    script.then([&](QDialog* d) {
        auto* p = qobject_cast<ReportPreview*>(d);
        EXPECT_NE(p, nullptr);
        if (!p)
            return 0;
        EXPECT_EQ(p->windowTitle(), QStringLiteral("打印预览"));
        // 100 rows at 6 high per row under a 12-high title and an 8-high footer lay out as three
        // pages, so the label should read "/ 3".
        pages = p->prepared()->pageCount();
        EXPECT_EQ(p->pageCount->text(), QStringLiteral("/ %1").arg(pages));
        pickComboItem(p->zoomBox, QStringLiteral("页宽"));
        EXPECT_NEAR(p->view->zoom(), p->view->fitWidthZoom(), 1e-9);
        // Going to the last page and grabbing the viewport samples every third pixel. The page
        // counts as painted with more than 100 near-white samples and more than 10 dark ones.
        clickButton(p->btnLast);
        lastShown = p->currentPage();
        // The last page is drawn where it shows.
        const QImage shot = p->view->viewport()->grab().toImage();
        // Some page (white) and some text (dark) in sight.
        int white = 0, dark = 0;
        for (int y = 0; y < shot.height(); y += 3)
            for (int x = 0; x < shot.width(); x += 3) {
                const int g = qGray(shot.pixel(x, y));
                white += g > 250;
                dark += g < 100;
            }
        painted = white > 100 && dark > 10;
        // From page 3, Prior gives 2, First gives 1, Next gives 2, and typing 3 then Return gives
        // 3. Each step checks a different control driving the same current page.
        clickButton(p->btnPrior);
        EXPECT_EQ(p->currentPage(), 2);
        clickButton(p->btnFirst);
        EXPECT_EQ(p->currentPage(), 1);
        clickButton(p->btnNext);
        EXPECT_EQ(p->pageBox->value(), 2);
        retypeText(p->pageBox, QStringLiteral("3"));
        pressKey(p->pageBox, Qt::Key_Return);
        EXPECT_EQ(p->currentPage(), 3);
        // Scrolled back to the top, the page box follows.
        p->view->verticalScrollBar()->setValue(0);
        // The page box follows the scroll position, not only the buttons, so scrolling to the top
        // shows page 1.
        EXPECT_EQ(p->pageBox->value(), 1);
        clickButton(p->btnPrint);  // the next action prints to a file
        clickButton(p->btnExit);
        return int(QDialog::Accepted);
    });
    script.then([&](QDialog* d) {
        auto* dlg = qobject_cast<QPrintDialog*>(d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return 0;
        // Printing to a file proposes the report's title and the day as its name.
        EXPECT_EQ(dlg->printer()->docName(),
                  QStringLiteral("销售出货报表") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        // Output goes to a PDF in the temporary folder. Pages 2 to 3 are two pages, and with two
        // copies the file should hold four. The final count checks both the range and the copy
        // count.
        dlg->printer()->setOutputFormat(QPrinter::PdfFormat);
        dlg->printer()->setOutputFileName(path("printed.pdf"));
        dlg->printer()->setPrintRange(QPrinter::PageRange);
        dlg->printer()->setFromTo(2, 3);
        dlg->printer()->setCopyCount(2);
        return int(QDialog::Accepted);
    });
    // showPreview returns true once the preview window has run. The preparation test shows it
    // returns false when preparation is stopped.
    EXPECT_TRUE(showPreview(r));
    EXPECT_EQ(script.shown(), (QStringList{"ReportPreview", "PrintDialog"}));
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(lastShown, 3);
    EXPECT_TRUE(painted);
    EXPECT_EQ(testpdf::pdfPageCount(path("printed.pdf")), 4);  // pages 2-3, twice
}

// The progress box over a preparation: 取消 stops it and nothing else is shown;
// left alone, the preview follows.
TEST_F(Windows, PreparationShowsItsProgressAndStopsOnCancel)
{
    // The same flow runs twice: once pressing 取消 on the preparation box and once leaving it alone.
    for (bool cancel : {true, false}) {
        forms::DialogScript dialogs;
        ModalScript script;
        bool previewed = false;
        // This step runs only if the preview window opens after preparation, so previewed tells
        // whether the preview was reached.
        script.then([&](QDialog*) {
            previewed = true;
            return int(QDialog::Accepted);
        });
        QString title, label;
        bool modal = false;
        // Runs at the box's first look at the events.
        int tries = 0;
        // Polls the top-level widgets for the visible PrepareProgress box. It re-queues itself
        // through zero-delay timers, at most 100 times, until the box appears. It records the
        // title, label and modality before optionally clicking the box's button. It is a
        // std::function captured by reference so it can queue itself by name.
        std::function<void()> press = [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QProgressDialog*>(w);
                if (!box || box->objectName() != QLatin1String("PrepareProgress") || !box->isVisible())
                    continue;
                title = box->windowTitle();
                label = box->labelText();
                modal = box->windowModality() == Qt::ApplicationModal;
                if (cancel)
                    box->findChild<QPushButton*>()->click();
                return;
            }
            if (++tries < 100)
                QTimer::singleShot(0, press);
        };
        // Queued before showPreview, so the first run happens once the preparation lets events
        // through.
        QTimer::singleShot(0, press);
        PreviewOptions o;
        // With 0 the box is expected from the start of preparation, even for this three-page
        // report. The checks on its title and label rely on that.
        o.progressAfterMs = 0;
        // Cancelling makes showPreview return false, opens no preview and leaves r.cancelled()
        // true. Not cancelling gives the opposite for all three.
        EXPECT_EQ(showPreview(r, nullptr, o), !cancel);
        EXPECT_EQ(previewed, !cancel);
        EXPECT_EQ(r.cancelled(), cancel);
        EXPECT_EQ(title, QStringLiteral("准备报表"));
        EXPECT_TRUE(label.startsWith(QStringLiteral("正在准备报表"))) << label.toStdString();
        EXPECT_TRUE(modal);
        EXPECT_TRUE(dialogs.shown().isEmpty());  // a stop is no error
        // In both runs the box must be gone once showPreview returns.
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->objectName() == QLatin1String("PrepareProgress") && w->isVisible());
    }
}

// Printing to a PDF file and exporting show their pages done of all in a box;
// 取消 (its button or Esc) stops them, and so does the session's end (a real
// signal through the program's handler, which waits for the stop): a file of
// the name that was there before stays byte for byte (cmp says so), no scratch
// file is left, nothing is opened and no error is said. Done, the new file
// replaces the old.
TEST_F(Windows, PrintAndExportShowTheirPagesAndStopOnCancel)
{
    // Rows 101 to 400 raise the report to 400 rows, enough for at least ten pages. A stop at page
    // 3 then lands well before the end, which the checks on values rely on.
    for (int i = 101; i <= 400; ++i)
        sale(QStringLiteral("客户%1").arg(i), QStringLiteral("商品"), 1, 1);
    // Reopened so the dataset sees the rows just added.
    open(ds, QStringLiteral("select * from ypck order by ID"));
    enum class Stop { Click, Esc, SessionEnd };
    struct Case {
        bool print;  // else export
        Stop by;
        bool cancel;
    };
    // Six cases stop the work: a click, Esc or the session's end, for both print and export. Two
    // cases run to the end, one for print and one for export.
    const Case cases[] = {{true, Stop::Click, true},       {true, Stop::Esc, true},
                          {false, Stop::Click, true},      {false, Stop::Esc, true},
                          {true, Stop::SessionEnd, true},  {false, Stop::SessionEnd, true},
                          {true, Stop::Click, false},      {false, Stop::Click, false}};
    // The program's end, once the work lets it run: the box must be gone by then.
    int requests = 0;
    bool boxAtRequest = false;
    // The program's termination handler is replaced for this test. It counts requests and notes
    // whether the PageProgress box was still visible when the request ran. It is set back to an
    // empty handler at the end, because it captures these locals.
    os::onTerminationRequest([&] {
        ++requests;
        for (QWidget* w : QApplication::topLevelWidgets())
            boxAtRequest = boxAtRequest || (w->objectName() == QLatin1String("PageProgress") && w->isVisible());
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.print ? "print" : "export") << " stop " << int(c.by)
                                        << (c.cancel ? " cancel" : ""));
        // requests and boxAtRequest are reset before each case, since the handler outlives the
        // loop's iterations.
        requests = 0;
        boxAtRequest = false;
        const QString out = path(c.print ? QStringLiteral("printed.pdf") : QStringLiteral("导出.xlsx"));
        const QString kept = path(QStringLiteral("earlier.copy"));
        {  // an earlier print or export of the same name, and a copy to compare with
            QFile old(out);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write("%PDF-1.4 earlier pages 37278-37279\n");
        }
        QFile::remove(kept);
        ASSERT_TRUE(QFile::copy(out, kept));
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        forms::DialogScript dialogs;
        // Answers the save-file question with out. Export takes its file name from here, and the
        // checks below allow only SaveFile dialogs to appear.
        dialogs.answerFile(out);
        ModalScript script;
        int pages = 0;
        // The preview step records the page count and presses print or export. Print goes on to
        // the print dialog step queued next.
        script.then([&](QDialog* d) {
            auto* p = static_cast<ReportPreview*>(d);
            pages = p->prepared()->pageCount();
            clickButton(c.print ? p->btnPrint : p->btnExport);
            return int(QDialog::Accepted);
        });
        if (c.print)
            script.then([&](QDialog* d) {
                auto* dlg = static_cast<QPrintDialog*>(d);
                dlg->printer()->setOutputFormat(QPrinter::PdfFormat);
                dlg->printer()->setOutputFileName(out);
                return int(QDialog::Accepted);
            });
        // Looks at the box each time the work lets events in; waits a little so
        // that the bar moves between two looks.
        std::vector<int> values;
        QString title, label;
        int maximum = 0;
        bool modal = false;
        bool pressed = false, finished = false;
        // Each run records the box's value only when it changed, so values holds the distinct
        // progress steps seen. Once a cancel case sees 3 or more, it stops the work once, in the
        // case's way, and queues no further look. Sleeping 60 ms after seeing the box lets the
        // work advance between looks.
        std::function<void()> look = [&] {
            if (finished)
                return;
            bool seen = false;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QProgressDialog*>(w);
                if (!box || box->objectName() != QLatin1String("PageProgress") || !box->isVisible())
                    continue;
                seen = true;
                if (values.empty() || values.back() != box->value())
                    values.push_back(box->value());
                title = box->windowTitle();
                label = box->labelText();
                maximum = box->maximum();
                modal = box->windowModality() == Qt::ApplicationModal;
                if (values.back() >= 3 && c.cancel && !pressed) {
                    pressed = true;
                    if (c.by == Stop::SessionEnd)
                        ::kill(::getpid(), SIGHUP);
                    else if (c.by == Stop::Esc)
                        QTest::keyClick(box, Qt::Key_Escape);
                    else
                        QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
                    // Returns without re-queueing: after the stop, no more looks are needed.
                    return;
                }
                break;
            }
            if (!pressed) {
                if (seen)
                    QThread::msleep(60);
                QTimer::singleShot(0, look);
            }
        };
        QTimer::singleShot(0, look);
        PreviewOptions o;
        o.progressAfterMs = 0;
        // The preview itself is accepted in every case, so showPreview returns true whether or not
        // the print or export was stopped.
        EXPECT_TRUE(showPreview(r, nullptr, o));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        finished = true;  // the look still queued does nothing
        // Flushes any look still queued; it returns at once because finished is set.
        QCoreApplication::processEvents();
        ASSERT_GE(pages, 10);

        EXPECT_EQ(title, c.print ? QStringLiteral("打印") : QStringLiteral("导出Excel"));
        EXPECT_TRUE(modal);
        EXPECT_EQ(maximum, pages);
        // At least two distinct values must have been seen, starting at 0 and never going back.
        // The label must end with the last one, for example "已完成 3 / 12 页……" for a twelve-page
        // report.
        ASSERT_GE(values.size(), 2u);
        EXPECT_EQ(values.front(), 0);
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
        EXPECT_TRUE(label.endsWith(QStringLiteral("已完成 %1 / %2 页……").arg(values.back()).arg(pages))) << label.toStdString();
        for (const forms::ShownDialog& d : dialogs.shown())  // a stop is no error
            EXPECT_EQ(d.kind, forms::DialogKind::SaveFile) << d.text.toStdString();
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->objectName() == QLatin1String("PageProgress") && w->isVisible());
        // Scratch files are hidden: they are looked for too.
        const QString name = QFileInfo(out).fileName();
        // The pattern matches the file name anywhere in an entry, hidden files included. Any
        // scratch file named after out would show up as a second entry.
        EXPECT_EQ(QDir(path(QString())).entryList({QLatin1Char('*') + name + QLatin1Char('*')}, QDir::Files | QDir::Hidden),
                  QStringList{name});
        // cmp -s exits with 0 when the files are the same and 1 when they differ. This compares
        // the kept copy with what now sits at out.
        const int same = QProcess::execute(QStringLiteral("cmp"), {QStringLiteral("-s"), kept, out});
        // Only the session-end cases should reach the handler, and then exactly once.
        EXPECT_EQ(requests, c.by == Stop::SessionEnd ? 1 : 0);
        EXPECT_FALSE(boxAtRequest) << "the program's end ran under the work";
        // A stopped run must leave the earlier file unchanged and open nothing. A finished print
        // must replace it with a PDF of all pages. A finished export must replace it with a
        // workbook and open it once.
        if (c.cancel) {
            EXPECT_GE(values.back(), 3);
            EXPECT_LT(values.back(), pages);
            EXPECT_TRUE(catcher.urls.isEmpty());
            EXPECT_EQ(same, 0) << "cmp: the earlier file changed";
        } else if (c.print) {
            EXPECT_EQ(same, 1);
            EXPECT_EQ(testpdf::pdfPageCount(out), pages);
        } else {
            EXPECT_EQ(same, 1);
            EXPECT_EQ(catcher.urls.size(), 1);
            EXPECT_TRUE(zipEntries(out).contains(QStringLiteral("xl/worksheets/sheet1.xml")));
        }
    }
    // Resets the handler so a later request does not touch this test's locals, which are about to
    // go away.
    os::onTerminationRequest([] {});
}

// A print to a PDF file that cannot be written whole (a size limit stands in
// for a full disk; the printer itself never hears of it) says so with the
// reason and leaves the earlier file byte for byte, no scratch file beside it.
TEST_F(Windows, APrintToAPdfThatCannotBeWrittenWholeSaysWhyAndKeepsTheEarlierFile)
{
    const QString out = path(QStringLiteral("printed.pdf"));
    // The earlier content is a short marker, not a real PDF. The check only compares bytes.
    const QByteArray earlier = "%PDF-1.4 earlier pages\n";
    {
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(earlier);
    }
    forms::DialogScript dialogs;
    ModalScript script;
    script.then([&](QDialog* d) {
        // The limit lives for the rest of this step, so it covers the click, the print dialog step
        // queued next and the writing of the PDF. It ends when the step returns.
        FileSizeLimit limit(8 * 1024);
        clickButton(static_cast<ReportPreview*>(d)->btnPrint);
        return int(QDialog::Accepted);
    });
    script.then([&](QDialog* d) {
        auto* dlg = static_cast<QPrintDialog*>(d);
        dlg->printer()->setOutputFormat(QPrinter::PdfFormat);
        dlg->printer()->setOutputFileName(out);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(showPreview(r));
    // The print dialog is handled by the modal script, so the single scripted dialog must be the
    // error. No other message may accompany it.
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, forms::DialogKind::Error);
    EXPECT_EQ(dialogs.shown()[0].text,
              QStringLiteral("无法写入文件 %1（文件超过了系统允许的大小）").arg(QDir::toNativeSeparators(out)));
    QFile kept(out);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), earlier);
    // Hidden files are listed too, so a hidden .tmp left beside out would fail the check.
    EXPECT_EQ(QDir(path(QString())).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden), QStringList());
}

// The files the report windows write themselves, each from its own button:
// the preview's workbook and the designer's template. One the disk does not
// take whole (a size limit stands in for a full disk) says why and leaves the
// earlier file byte for byte; a good write keeps an owner-only file so.
TEST_F(Windows, WindowFilesAreWrittenWholeWithTheirModeOrNotAtAll)
{
    const QString tooBig = QStringLiteral("文件超过了系统允许的大小");
    // One row per window that writes its own file. act performs the user's action, under a size
    // limit when full. fullSays builds the expected error for a target. readsBack checks that a
    // completed file is whole.
    const struct {
        const char* name;
        const char* file;
        bool designer;
        std::function<void(QDialog*, bool)> act;  // under a size limit when full
        std::function<QString(const QString&)> fullSays;
        std::function<bool(const QString&)> readsBack;
    } writers[] = {
        {"preview's workbook", "导出.xlsx", false,
         [](QDialog* d, bool full) {
             // The optional limit is set only on the full run and is lifted when the lambda
             // returns.
             std::optional<FileSizeLimit> limit;
             if (full)
                 limit.emplace(2 * 1024);
             clickButton(static_cast<ReportPreview*>(d)->btnExport);
         },
         [&](const QString& f) { return QStringLiteral("无法写入文件 %1（%2）").arg(QDir::toNativeSeparators(f), tooBig); },
         [](const QString& f) { return zipEntries(f).contains(QStringLiteral("xl/worksheets/sheet1.xml")); }},
        {"designer's template", "xsbb.chm", true,
         [](QDialog* d, bool full) {
             auto* des = static_cast<ReportDesigner*>(d);
             // The caption is changed before saving, so a good save must produce different bytes
             // from the earlier file.
             des->select(QStringLiteral("mcaption"));
             des->edText->setPlainText(QStringLiteral("采购进货报表"));
             std::optional<FileSizeLimit> limit;
             if (full)
                 limit.emplace(512);
             clickButton(des->btnSave);
         },
         [&](const QString& f) { return QStringLiteral("报表模板文件 %1 无法保存：%2").arg(QDir::toNativeSeparators(f), tooBig); },
         [](const QString& f) {
             Template t;
             return t.load(f, nullptr) && t.findObject(QStringLiteral("mcaption"))->text == QStringLiteral("采购进货报表");
         }},
    };
    // Returns the permission bits, for example 0600, or -1 when stat fails. The -1 would then fail
    // the 0600 check.
    auto modeOf = [](const QString& f) {
        struct stat st {};
        return ::stat(QFile::encodeName(f).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    // Each writer runs under the limit first, then normally. The normal run starts from whatever
    // the full run left, which must still be the earlier file.
    for (const auto& w : writers) {
        for (const bool full : {true, false}) {
            SCOPED_TRACE(std::string(w.name) + (full ? ", full disk" : ", owner-only file"));
            const QString target = path(QString::fromUtf8(w.file));
            // An earlier file is created only when none exists. For the template, the fixture's
            // saved xsbb.chm is already there.
            if (!QFile::exists(target)) {
                QFile old(target);
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                old.write("earlier file\n");
            }
            // The mode is set to owner-only before each run. Both a failed and a good write must
            // leave it 0600.
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
            QFile before(target);
            ASSERT_TRUE(before.open(QIODevice::ReadOnly));
            const QByteArray earlier = before.readAll();
            before.close();
            UrlCatcher opened;
            QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
            forms::DialogScript dialogs;
            dialogs.answerFile(target);
            ModalScript script;
            script.then([&](QDialog* d) {
                w.act(d, full);
                // Returning Rejected closes the window after the action without accepting it.
                return int(QDialog::Rejected);
            });
            if (w.designer)
                showDesigner(r, nullptr, {});
            else
                showPreview(r);
            QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
            QStringList errors;
            for (const forms::ShownDialog& shown : dialogs.shown())
                if (shown.kind == forms::DialogKind::Error)
                    errors << shown.text;
            QFile after(target);
            ASSERT_TRUE(after.open(QIODevice::ReadOnly));
            // Under the limit there must be exactly one error and unchanged bytes. Otherwise there
            // must be no error, new bytes, and a file that reads back.
            if (full) {
                EXPECT_EQ(errors, QStringList{w.fullSays(target)});
                EXPECT_EQ(after.readAll(), earlier);
            } else {
                EXPECT_EQ(errors, QStringList());
                EXPECT_NE(after.readAll(), earlier);
                EXPECT_TRUE(w.readsBack(target));
            }
            EXPECT_EQ(modeOf(target), 0600);
            EXPECT_EQ(QDir(path(QString())).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden), QStringList());
        }
    }
}

// A page wider than the window opens at the page's width, a narrower one at
// its real size; either way the window fits on the screen.
TEST_F(Windows, PreviewOpensWithThePagesWidthInSight)
{
    for (bool landscape : {false, true}) {
        SCOPED_TRACE(landscape);
        // The orientation is changed in r's template directly, so each pass prepares pages of the
        // other shape.
        r.templ().page.landscape = landscape;
        ModalScript script;
        script.then([&](QDialog* d) {
            auto* p = qobject_cast<ReportPreview*>(d);
            EXPECT_NE(p, nullptr);
            if (!p)
                return 0;
            const QRect screen = p->screen()->availableGeometry();
            EXPECT_LE(p->width(), screen.width());
            EXPECT_LE(p->height(), screen.height());
            // The page's width in pixels as the view draws it must fit inside the viewport on
            // opening.
            const double pageWidth = p->prepared()->pageSize().width() * p->view->pxPerMm();
            EXPECT_LE(pageWidth, p->view->viewport()->width());
            // A fit-width zoom below 1 means the page would not fit at its real size. The preview
            // must then open at 页宽, and otherwise at 100%.
            if (p->view->fitWidthZoom() < 1.0) {
                EXPECT_EQ(p->zoomBox->currentText(), QStringLiteral("页宽"));
                EXPECT_NEAR(p->view->zoom(), p->view->fitWidthZoom(), 1e-9);
            } else {
                EXPECT_EQ(p->zoomBox->currentText(), QStringLiteral("100%"));
                EXPECT_DOUBLE_EQ(p->view->zoom(), 1.0);
            }
            return int(QDialog::Accepted);
        });
        EXPECT_TRUE(showPreview(r));
        EXPECT_EQ(script.shown(), QStringList{"ReportPreview"});
    }
}

TEST_F(Windows, PageSetupLaysThePagesOutAgain)
{
    forms::DialogScript dialogs;
    ModalScript script;
    int before = 0, after = 0;
    QSizeF size;
    script.then([&](QDialog* d) {
        auto* p = static_cast<ReportPreview*>(d);
        // The count is read before and after the click. The page setup dialog runs as the next
        // step inside the click, and accepting it lays the pages out again.
        before = p->prepared()->pageCount();
        clickButton(p->btnPageSetup);
        after = p->prepared()->pageCount();
        size = p->prepared()->pageSize();
        EXPECT_EQ(p->pageCount->text(), QStringLiteral("/ %1").arg(after));
        return int(QDialog::Accepted);
    });
    script.then([](QDialog* d) {
        auto* dlg = qobject_cast<PageSetupDialog*>(d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return 0;
        // A5 in landscape is 210 wide and 148 high, which the checks on size at the end rely on.
        pickComboItem(dlg->cbPaper, QStringLiteral("A5"));
        dlg->rbLandscape->setChecked(true);
        dlg->edLeft->setValue(100);
        dlg->edRight->setValue(100);
        clickButton(dlg->btnOk);  // 200 mm of margins on a 210 mm page: refused
        // A refused OK leaves the dialog open with result 0. The refusal's message is the one
        // scripted dialog the test expects.
        EXPECT_EQ(dlg->result(), 0);
        dlg->edLeft->setValue(8);
        dlg->edRight->setValue(8);
        clickButton(dlg->btnOk);
        return dlg->result();
    });
    // This step and the next serve the second showPreview call, because the first preview has
    // already used the two steps above.
    script.then([](QDialog* d) {  // opened again: a width typed makes the paper custom; 取消 keeps the pages
        auto* p = static_cast<ReportPreview*>(d);
        clickButton(p->btnPageSetup);
        return int(QDialog::Accepted);
    });
    QString customPaper;
    script.then([&](QDialog* d) {
        auto* dlg = static_cast<PageSetupDialog*>(d);
        // Typing a width switches the paper box to 自定义. Cancelling must then keep the template at
        // A5, as checked after both previews.
        retypeText(dlg->edWidth, QStringLiteral("200"));
        customPaper = dlg->cbPaper->currentText();
        clickButton(dlg->btnCancel);
        EXPECT_FALSE(dlg->isVisible());  // closed by 取消
        return dlg->result();
    });
    EXPECT_TRUE(showPreview(r));
    EXPECT_TRUE(showPreview(r));
    EXPECT_EQ(customPaper, QStringLiteral("自定义"));
    EXPECT_EQ(before, 3);
    EXPECT_GT(after, before);  // 148 mm high pages hold fewer rows
    EXPECT_NEAR(size.width(), 210, 0.5);
    EXPECT_NEAR(size.height(), 148, 0.5);
    EXPECT_EQ(r.templ().page.paper, QStringLiteral("A5"));
    EXPECT_TRUE(r.templ().page.landscape);
    EXPECT_NEAR(r.templ().page.marginLeft, 8, 1e-6);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("纸张太小或边距太大"));
}

TEST_F(Windows, ExportWritesTenPagesASheetAndOpensTheWorkbook)
{
    // Rows 101 to 450 bring the report to 450 rows, which lay out as 11 pages. At ten pages a
    // sheet, sheet1 takes pages 1 to 10, sheet2 takes page 11 alone, and there is no sheet3.
    for (int i = 101; i <= 450; ++i)
        sale(QStringLiteral("客户%1").arg(i), QStringLiteral("商品"), 1, 1);
    open(ds, QStringLiteral("select * from ypck order by ID"));
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    forms::DialogScript dialogs;
    // The answer has no extension. The workbook is expected at the same name with .xlsx added.
    dialogs.answerFile(path("导出"));
    ModalScript script;
    int pages = 0;
    script.then([&](QDialog* d) {
        auto* p = static_cast<ReportPreview*>(d);
        pages = p->prepared()->pageCount();
        clickButton(p->btnExport);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(showPreview(r));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(pages, 11);
    const QString xlsx = path("导出.xlsx");
    // Exactly one open request, pointing at the workbook that was written.
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), xlsx);
    QByteArray sheet2;
    const QStringList entries = zipEntries(xlsx, QStringLiteral("xl/worksheets/sheet2.xml"), &sheet2);
    EXPECT_TRUE(entries.contains(QStringLiteral("xl/worksheets/sheet1.xml")));
    EXPECT_TRUE(entries.contains(QStringLiteral("xl/worksheets/sheet2.xml")));
    EXPECT_FALSE(entries.contains(QStringLiteral("xl/worksheets/sheet3.xml")));
    // Page 11 alone on the second sheet: its rows, its page number, numbers as numbers.
    EXPECT_TRUE(sheet2.contains(QStringLiteral("客户450").toUtf8()));
    EXPECT_TRUE(sheet2.contains("11/11"));
    // The "<" after 客户1 matches only a cell holding exactly 客户1, so 客户10 and its like do not
    // count. Page 1's first row must not be on the second sheet.
    EXPECT_FALSE(sheet2.contains(QStringLiteral("客户1<").toUtf8()));
    EXPECT_TRUE(sheet2.contains("<v>1</v>"));
}

// A workbook the folder does not take: the box says why, in Chinese.
TEST_F(Windows, AnExportTheFolderDoesNotTakeSaysWhyInChinese)
{
    sale(QStringLiteral("客户"), QStringLiteral("商品"), 1, 1);
    open(ds, QStringLiteral("select * from ypck order by ID"));
    forms::DialogScript dialogs;
    // The folder 没有 does not exist, so the write fails. The reason must name the full .xlsx path
    // in native separators.
    dialogs.answerFile(path("没有/导出"));
    ModalScript script;
    script.then([](QDialog* d) {
        clickButton(static_cast<ReportPreview*>(d)->btnExport);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(showPreview(r));
    ASSERT_FALSE(dialogs.shown().isEmpty());
    const QString said = dialogs.shown().last().text;
    EXPECT_EQ(said, QStringLiteral("无法写入文件 %1（文件夹不存在）").arg(QDir::toNativeSeparators(path("没有/导出.xlsx"))));
}

TEST_F(Windows, AReportThatCannotBePreparedIsReportedNotShown)
{
    // The memo now refers to a field 没有 that the query does not return, so preparing the report
    // fails.
    r.setMemoText(QStringLiteral("vSum"), QStringLiteral("[RMDBDataSet1.\"没有\"]"));
    forms::DialogScript dialogs;
    ModalScript script;
    EXPECT_FALSE(showPreview(r));
    // No window reaches the modal script. The only thing shown is one error naming the missing
    // field and the memo.
    EXPECT_TRUE(script.shown().isEmpty());
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.shown()[0].text.contains(QStringLiteral("没有字段")));
    EXPECT_TRUE(dialogs.shown()[0].text.contains(QStringLiteral("vSum")));
}

TEST_F(Windows, ScriptedMessageBoxesAloneNeverLeaveAReportWindowOpen)
{
    forms::DialogScript dialogs;
    // With no modal script, the preview returns true and the designer false, and neither shows a
    // message box.
    EXPECT_TRUE(showPreview(r));  // returns at once
    EXPECT_FALSE(showDesigner(r, nullptr, {}));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// ------------------------------------------------------------------ designer

TEST_F(Windows, DesignerEditsMovesAndSavesBackToTheFile)
{
    ModalScript script;
    script.then([&](QDialog* d) {
        auto* des = qobject_cast<ReportDesigner*>(d);
        EXPECT_NE(des, nullptr);
        if (!des)
            return 0;
        const QRect screen = des->screen()->availableGeometry();
        EXPECT_LE(des->width(), screen.width());
        EXPECT_LE(des->height(), screen.height());
        // It can be made as small as a 1366x768 screen leaves below a title bar.
        EXPECT_LE(des->minimumSizeHint().width(), 1366);
        EXPECT_LE(des->minimumSizeHint().height(), 768 - 40);
        // The tree lists bands with their objects.
        EXPECT_EQ(des->objectTree->topLevelItemCount(), 3);
        EXPECT_EQ(des->objectTree->topLevelItem(1)->child(1)->text(0), QStringLiteral("vSum"));

        des->select(QStringLiteral("mcaption"));
        EXPECT_EQ(des->edText->toPlainText(), QStringLiteral("销售出货报表"));
        des->edText->setPlainText(QStringLiteral("采购进货报表"));
        des->edFontSize->setValue(18);
        des->cbBold->setChecked(true);
        // Index 1 of the alignment box is saved as HAlign::Center, as the reload checks.
        des->cbHAlign->setCurrentIndex(1);
        des->cbFrameBottom->setChecked(true);

        // Drag vParty 10 mm right and 2 mm down; drag its corner 5 mm wider.
        des->select(QStringLiteral("vParty"));
        DesignCanvas* c = des->canvas;
        // Moves in millimetres are turned into canvas pixels through pxPerMm and rounded, so 10 mm
        // becomes lround(10 × px) pixels.
        const double px = c->pxPerMm();
        const QRectF box = c->objectRect(1, 0);
        const QPoint from = box.center().toPoint();
        QTest::mousePress(c, Qt::LeftButton, {}, from);
        QTest::mouseMove(c, from + QPoint(int(std::lround(10 * px)), int(std::lround(2 * px))));
        QTest::mouseRelease(c, Qt::LeftButton, {}, from + QPoint(int(std::lround(10 * px)), int(std::lround(2 * px))));
        const QRectF moved = c->objectRect(1, 0);
        // The press is one pixel inside the bottom-right corner, so it grabs the resize corner
        // rather than starting a move. The box goes from x 0, width 60 to x 10, width 65 and y 2,
        // matching the saved rect (10, 2, 65, 6).
        const QPoint corner = QPointF(moved.right() - 1, moved.bottom() - 1).toPoint();
        QTest::mousePress(c, Qt::LeftButton, {}, corner);
        QTest::mouseMove(c, corner + QPoint(int(std::lround(5 * px)), 0));
        QTest::mouseRelease(c, Qt::LeftButton, {}, corner + QPoint(int(std::lround(5 * px)), 0));
        EXPECT_EQ(des->edX->value(), 10);
        EXPECT_EQ(des->edW->value(), 65);

        // Dropped on the rows' band, the memo moves there.
        const QRectF kdr = c->objectRect(0, 1);
        // The drop point is 3 mm below the top of band 1's area, inside the data band, so mkdr
        // changes band and the band box follows.
        const QPointF target(kdr.center().x(), c->bandArea(1).top() + 3 * px);
        QTest::mousePress(c, Qt::LeftButton, {}, kdr.center().toPoint());
        QTest::mouseMove(c, target.toPoint());
        QTest::mouseRelease(c, Qt::LeftButton, {}, target.toPoint());
        EXPECT_EQ(des->work().bandOf(des->work().findObject(QStringLiteral("mkdr")))->name, QStringLiteral("MasterData1"));
        EXPECT_EQ(des->cbBand->currentText(), QStringLiteral("MasterData1"));

        // The band's data alias.
        des->select(QStringLiteral("MasterData1"));
        EXPECT_TRUE(des->cbDataset->isEnabled());
        EXPECT_EQ(des->cbDataset->currentText(), QStringLiteral("RMDBDataSet1"));
        des->edBandHeight->setValue(7);

        clickButton(des->btnSave);
        // After a save, closing asks nothing, which the empty dialog list after showDesigner
        // confirms.
        clickButton(des->btnClose);  // saved: closes without a question
        return des->result();
    });
    forms::DialogScript dialogs;
    EXPECT_TRUE(showDesigner(r, nullptr, {}));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    Template back;
    ASSERT_TRUE(back.load(path("xsbb.chm"), nullptr));
    const ReportObject* cap = back.findObject(QStringLiteral("mcaption"));
    EXPECT_EQ(cap->text, QStringLiteral("采购进货报表"));
    EXPECT_EQ(cap->font.size, 18);
    EXPECT_TRUE(cap->font.bold);
    EXPECT_EQ(cap->hAlign, HAlign::Center);
    EXPECT_TRUE(cap->frame.bottom);
    EXPECT_EQ(back.findObject(QStringLiteral("vParty"))->rect, QRectF(10, 2, 65, 6));
    EXPECT_EQ(back.findBand(QStringLiteral("MasterData1"))->height, 7);
    EXPECT_EQ(back.bandOf(back.findObject(QStringLiteral("mkdr")))->name, QStringLiteral("MasterData1"));
    // Saving also updates the template r holds, not only the file.
    EXPECT_EQ(r.templ().findObject(QStringLiteral("mcaption"))->text, QStringLiteral("采购进货报表"));
}

// Every editor of the designer's panel, worked as a user does, changes the
// chosen object or band; the tree chooses what it lists; the tool buttons add
// their kind of object.
TEST_F(Windows, EachEditorOfThePanelChangesWhatIsChosen)
{
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(path("logo.png")));
    forms::DialogScript dialogs;
    dialogs.answerFile(path("logo.png"));
    // The work in a function of its own, so an ASSERT leaves it and the window closes.
    const auto work = [&](ReportDesigner* des) {
        // Sized like a 1366-wide screen below a title bar, so every editor of the panel is
        // reachable.
        des->resize(1366, 740);
        // Returns a copy each time, so every check reads vParty as it is at that moment.
        const auto party = [des] { return *des->work().findObject(QStringLiteral("vParty")); };
        des->select(QStringLiteral("vParty"));
        // Chooses a face other than the current one, so the face edit is certain to change
        // something.
        const QString otherFace = des->cbFont->itemText(des->cbFont->currentIndex() == 0 ? 1 : 0);
        const struct {
            const char* what;
            std::function<void()> act;
            std::function<bool(const ReportObject&)> holds;
        } objectEdits[] = {
            {"italic", [&] { tickCheck(des->cbItalic); }, [](const ReportObject& o) { return o.font.italic; }},
            {"underline", [&] { tickCheck(des->cbUnderline); }, [](const ReportObject& o) { return o.font.underline; }},
            {"word wrap", [&] { tickCheck(des->cbWordWrap); }, [](const ReportObject& o) { return o.wordWrap; }},
            {"stretch", [&] { tickCheck(des->cbStretch); }, [](const ReportObject& o) { return o.stretch; }},
            {"left line", [&] { tickCheck(des->cbFrameLeft); }, [](const ReportObject& o) { return o.frame.left; }},
            {"top line", [&] { tickCheck(des->cbFrameTop); }, [](const ReportObject& o) { return o.frame.top; }},
            {"right line", [&] { tickCheck(des->cbFrameRight); }, [](const ReportObject& o) { return o.frame.right; }},
            {"line width", [&] { retypeText(des->edFrameWidth, QStringLiteral("2")); },
             [](const ReportObject& o) { return o.frame.width == 2; }},
            {"top", [&] { retypeText(des->edY, QStringLiteral("3")); }, [](const ReportObject& o) { return o.rect.y() == 3; }},
            {"height", [&] { retypeText(des->edH, QStringLiteral("5")); },
             [](const ReportObject& o) { return o.rect.height() == 5; }},
            {"vertical alignment", [&] { pickComboItem(des->cbVAlign, QStringLiteral("下")); },
             [](const ReportObject& o) { return o.vAlign == VAlign::Bottom; }},
            {"face", [&] { pickComboItem(des->cbFont, otherFace); },
             [&](const ReportObject& o) { return o.font.family == otherFace; }},
            {"format", [&] { typeText(des->edFormat, QStringLiteral("0.00")); },
             [](const ReportObject& o) { return o.displayFormat == QStringLiteral("0.00"); }},
        };
        // Every edit must not hold before it acts and must hold after. All of them work on the
        // same vParty, so none may undo an earlier one.
        for (const auto& e : objectEdits) {
            SCOPED_TRACE(e.what);
            EXPECT_FALSE(e.holds(party()));
            e.act();
            EXPECT_TRUE(e.holds(party()));
        }
        // Choosing another band in the band box moves the chosen object there.
        pickComboItem(des->cbBand, QStringLiteral("ReportTitle1"));
        EXPECT_EQ(des->work().bandOf(des->work().findObject(QStringLiteral("vParty")))->name, QStringLiteral("ReportTitle1"));

        // The tree chooses; each tool button adds its kind to the chosen band.
        QTreeWidgetItem* page = des->objectTree->topLevelItem(2);  // the bands in their order
        des->objectTree->scrollToItem(page);
        QTest::mouseClick(des->objectTree->viewport(), Qt::LeftButton, {},
                          des->objectTree->visualItemRect(page).center());
        ASSERT_NE(des->selectedBand(), nullptr);
        EXPECT_EQ(des->selectedBand()->name, QStringLiteral("PageFooter1"));
        EXPECT_EQ(des->selectedObject(), nullptr);
        const struct {
            QToolButton* button;
            ObjectKind kind;
        } adds[] = {{des->btnAddLine, ObjectKind::Line}, {des->btnAddFrame, ObjectKind::Frame},
                    {des->btnAddPicture, ObjectKind::Picture}, {des->btnAddBarcode, ObjectKind::Barcode}};
        // Each tool button adds its kind to PageFooter1 and chooses the new object. The picture is
        // loaded from the file the dialog script answers with, so its first pixel is red.
        for (const auto& a : adds) {
            clickButton(a.button);
            ASSERT_NE(des->selectedObject(), nullptr);
            EXPECT_EQ(des->selectedObject()->kind, a.kind);
            EXPECT_EQ(des->work().bandOf(des->selectedObject())->name, QStringLiteral("PageFooter1"));
            if (a.kind == ObjectKind::Picture) {
                EXPECT_EQ(des->selectedObject()->picture.pixelColor(0, 0), QColor(Qt::red));  // the file chosen
            }
        }
        // The barcode was added last and is still chosen, so the symbology box applies to it.
        pickComboItem(des->cbSymbology, QStringLiteral("QRCode"));
        EXPECT_EQ(des->selectedObject()->symbology, QStringLiteral("QRCode"));

        // The band editors, each on a band of the kind it belongs to.
        des->select(QStringLiteral("MasterData1"));
        tickCheck(des->cbNewPage);
        tickCheck(des->cbReprint);
        retypeText(des->cbDataset, QStringLiteral("RMDBDataSet2"));
        const Band* master = des->work().findBand(QStringLiteral("MasterData1"));
        EXPECT_TRUE(master->startNewPage);
        EXPECT_TRUE(master->reprint);
        EXPECT_EQ(master->dataset, QStringLiteral("RMDBDataSet2"));
        // Each added band becomes the chosen band, so the next editor acts on it. The second 分组头
        // is named GroupHeader2, and the 分组尾 added after it is tied to it through the group box.
        chooseMenuItem(des->btnAddBand->menu(), QStringLiteral("分组头"));
        typeText(des->edCondition, QStringLiteral("[客户]"));
        EXPECT_EQ(des->selectedBand()->condition, QStringLiteral("[客户]"));
        chooseMenuItem(des->btnAddBand->menu(), QStringLiteral("明细数据"));
        typeText(des->edMasterLink, QStringLiteral("客户=客户"));
        EXPECT_EQ(des->selectedBand()->masterLink, QStringLiteral("客户=客户"));
        chooseMenuItem(des->btnAddBand->menu(), QStringLiteral("分组头"));
        chooseMenuItem(des->btnAddBand->menu(), QStringLiteral("分组尾"));
        pickComboItem(des->cbGroup, QStringLiteral("GroupHeader2"));
        EXPECT_EQ(des->selectedBand()->group, QStringLiteral("GroupHeader2"));
    };
    ModalScript script;
    script.then([&](QDialog* d) {
        work(static_cast<ReportDesigner*>(d));
        return int(QDialog::Rejected);
    });
    showDesigner(r, nullptr, {});
    EXPECT_EQ(script.shown(), QStringList{"ReportDesigner"});
}

TEST_F(Windows, ProtectedMemosAskBeforeTheyAreRenamedOrDeleted)
{
    const QStringList protectedNames = {QStringLiteral("mcaption"), QStringLiteral("mkdr")};
    forms::DialogScript dialogs;
    // Four replies are used in the order the questions come. pendingReplies() being 0 afterwards
    // proves each one was asked.
    dialogs.answer(forms::Reply::No);   // rename mcaption: no
    dialogs.answer(forms::Reply::Yes);  // rename mcaption: yes
    dialogs.answer(forms::Reply::No);   // delete mkdr: no
    dialogs.answer(forms::Reply::No);   // close without saving
    ModalScript script;
    script.then([&](QDialog* d) {
        auto* des = static_cast<ReportDesigner*>(d);
        auto rename = [des](const QString& from, const QString& to) {
            des->select(from);
            retypeText(des->edName, to);
            pressKey(des->edName, Qt::Key_Return);
        };
        rename(QStringLiteral("mcaption"), QStringLiteral("Memo1"));
        EXPECT_NE(des->work().findObject(QStringLiteral("mcaption")), nullptr);
        // A refused rename puts the old name back in the name box.
        EXPECT_EQ(des->edName->text(), QStringLiteral("mcaption"));
        rename(QStringLiteral("mcaption"), QStringLiteral("Memo1"));
        EXPECT_EQ(des->work().findObject(QStringLiteral("mcaption")), nullptr);
        EXPECT_NE(des->work().findObject(QStringLiteral("Memo1")), nullptr);
        // Taken names and empty names are refused without a question.
        rename(QStringLiteral("vSum"), QStringLiteral("VPARTY"));
        rename(QStringLiteral("vSum"), QStringLiteral("  "));
        EXPECT_NE(des->work().findObject(QStringLiteral("vSum")), nullptr);

        des->select(QStringLiteral("mkdr"));
        clickButton(des->btnDelete);
        EXPECT_NE(des->work().findObject(QStringLiteral("mkdr")), nullptr);
        des->select(QStringLiteral("vSum"));  // not protected: no question; the Delete key on the page
        des->canvas->setFocus();
        pressKey(des->canvas, Qt::Key_Delete);
        EXPECT_EQ(des->work().findObject(QStringLiteral("vSum")), nullptr);

        // The designer now holds changes, so closing asks to save. The last scripted No closes it
        // without saving, and showDesigner returns false.
        clickButton(des->btnClose);  // modified: asks to save; No
        return des->result();
    });
    EXPECT_FALSE(showDesigner(r, nullptr, protectedNames));
    EXPECT_EQ(dialogs.pendingReplies(), 0);
    QStringList texts = dialogs.texts();
    // Six texts in order: the first rename question (No), the second (Yes), the taken name, the
    // empty name, the delete question and the save question.
    ASSERT_EQ(texts.size(), 6);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("mcaption")) && texts[0].contains(QStringLiteral("改名")));
    EXPECT_TRUE(texts[2].contains(QStringLiteral("已被使用")));
    EXPECT_TRUE(texts[3].contains(QStringLiteral("不能为空")));
    EXPECT_TRUE(texts[4].contains(QStringLiteral("mkdr")) && texts[4].contains(QStringLiteral("删除")));
    EXPECT_TRUE(texts[5].contains(QStringLiteral("是否保存")));
    // Not saved: the report and its file are as before.
    EXPECT_NE(r.templ().findObject(QStringLiteral("mcaption")), nullptr);
    Template back;
    ASSERT_TRUE(back.load(path("xsbb.chm"), nullptr));
    // The deletion of vSum was never saved, so the file still has it.
    EXPECT_NE(back.findObject(QStringLiteral("vSum")), nullptr);
}

TEST_F(Windows, DesignerBuildsANewBandAndPreviewsIt)
{
    ModalScript script;
    QStringList previewTexts;
    script.then([&](QDialog* d) {
        auto* des = static_cast<ReportDesigner*>(d);
        // New bands and memos get names from their kind and a number. The first summary band is
        // Summary1 and the first memo is Memo1.
        chooseMenuItem(des->btnAddBand->menu(), QStringLiteral("报表合计"));
        EXPECT_EQ(des->selectedBand()->name, QStringLiteral("Summary1"));
        clickButton(des->btnAddMemo);
        EXPECT_EQ(des->selectedObject()->name, QStringLiteral("Memo1"));
        // The sum of 合计 over the 100 rows is 2 × (1 + … + 100) = 10100, so the memo should read
        // 合计：10100.
        des->edText->setPlainText(QStringLiteral("合计：[Sum(RMDBDataSet1.\"合计\")]"));
        clickButton(des->btnPreview);
        return int(QDialog::Rejected);
    });
    script.then([&](QDialog* d) {
        auto* p = static_cast<ReportPreview*>(d);
        EXPECT_FALSE(p->btnDesign->isVisible());
        // The summary band prints once at the end, so Memo1 is looked for on the last page only.
        const Page& last = p->prepared()->page(p->prepared()->pageCount() - 1);
        if (const PageItem* it = last.find(QStringLiteral("Memo1")))
            previewTexts << it->text;
        return int(QDialog::Accepted);
    });
    EXPECT_FALSE(showDesigner(r, nullptr, {}));
    EXPECT_EQ(previewTexts, QStringList{QStringLiteral("合计：10100")});
    // The designer closed without saving, so r's template never gains the band.
    EXPECT_EQ(r.templ().findBand(QStringLiteral("Summary1")), nullptr);  // never saved
}

TEST_F(Windows, PreviewsDesignButtonReopensTheChangedReport)
{
    ModalScript script;
    QString before, after;
    script.then([&](QDialog* d) {
        auto* p = static_cast<ReportPreview*>(d);
        before = p->prepared()->page(0).find(QStringLiteral("mcaption"))->text;
        // The design button opens the designer as the next step. After it saves and closes, the
        // preview lays the report out again, so the title on page 1 changes.
        clickButton(p->btnDesign);
        after = p->prepared()->page(0).find(QStringLiteral("mcaption"))->text;
        return int(QDialog::Accepted);
    });
    script.then([&](QDialog* d) {
        auto* des = static_cast<ReportDesigner*>(d);
        des->select(QStringLiteral("mcaption"));
        des->edText->setPlainText(QStringLiteral("新标题"));
        clickButton(des->btnSave);
        clickButton(des->btnClose);
        return des->result();
    });
    EXPECT_TRUE(showPreview(r));
    EXPECT_EQ(before, QStringLiteral("销售出货报表"));
    EXPECT_EQ(after, QStringLiteral("新标题"));
}

}  // namespace

#include "window_tests.moc"
