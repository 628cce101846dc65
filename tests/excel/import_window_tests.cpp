// The import window and the report window, opened from the tabs of the
// signed-in main window.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <optional>

#include "accounts/parties/partiespage.h"
#include "excel/frmdrbg.h"
#include "excel/frmdrexecel.h"
#include "excel/importentry.h"
#include "platform/excel/sheetreader.h"
#include "platform/forms/datagrid.h"
#include "tests/common/controls.h"
#include "tests/common/filesizelimit.h"
#include "tests/common/gridclicks.h"
#include "tests/common/pdftext.h"
#include "tests/common/urlcatcher.h"
#include "tests/excel/sheetbuilder.h"
#include "tests/excel/tablerows.h"
#include "tests/excel/workbookfiles.h"
#include "tests/shell/nav_fixture.h"
#include "trade/purchasepage.h"
#include "trade/salespage.h"

// Tests for the Excel import window and its report window, run through GoogleTest fixtures, with a
// PrintTo overload so that failed QString comparisons print readable text. A WhenUp poller acts on
// a modal window from inside the event loop that the opening call blocks in, so each WhenUp has to
// be created before the click or key press that opens its window. ImportWindow drives a whole
// import in chooseAndImport and keeps what the report window showed in fields that the tests then
// check, along with messages, database rows and the reloaded page list. ReportWindow inserts DRBG
// rows directly and prints them to PDF, which the tests read back for text, layout and font.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Runs `act` once `window` is the modal window in front.
class WhenUp {
public:
    // Polls every 5 ms. Because the opening call runs a nested modal loop, the timer fires inside
    // that loop, and window() is asked again on each tick because the global may still be null at
    // construction.
    WhenUp(std::function<QWidget*()> window, std::function<void()> act)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, window, act] {
            QWidget* w = window();
            // Both checks are needed: a created but hidden window, or one sitting behind another
            // modal, must not receive the act yet.
            if (w && w->isVisible() && QApplication::activeModalWidget() == w) {
                // Stopped before act, so that a modal loop started inside act cannot run this
                // handler again.
                timer_.stop();
                ran_ = true;
                act();
                // Left open, it is closed here: the test fails instead of waiting.
                if (w->isVisible()) {
                    // This failure is non-fatal. The window is then closed so that the blocked
                    // opening call returns instead of hanging the run.
                    ADD_FAILURE() << w->objectName().toStdString() << " stayed open";
                    // reject() ends a dialog's exec() loop. A window that is not a dialog is
                    // closed instead.
                    if (auto* d = qobject_cast<QDialog*>(w))
                        d->reject();
                    else
                        w->close();
                }
            }
        });
        timer_.start(5);
    }
    // False when the opening call returned without the window ever becoming the active modal
    // window, for example when a rights check refused to open it.
    bool ran() const { return ran_; }

private:
    QTimer timer_;
    bool ran_ = false;
};

// Fixture for the import tests. Each test signs in itself, and SetUp stops the test at once if the
// database is not ready.
class ImportWindow : public NavTest {
protected:
    void SetUp() override
    {
        NavTest::SetUp();
        ASSERT_TRUE(login()->databaseReady());
    }
    static jet::Connection& db() { return Frmdataconn->adoConn; }

    // Rows of a query as strings, with fields joined by '|', as the expectation "新供|王|2" shows.
    QStringList rows(const QString& sql) { return testxl::tableRows(db(), sql); }

    // Saves the built sheet into the test's directory. The check uses EXPECT, so a failed save
    // still returns the path and the import that follows reports the failure.
    QString book(const testxl::SheetBuilder& b, const QString& name = QStringLiteral("进货.xlsx"))
    {
        const QString file = dir.filePath(name);
        EXPECT_TRUE(b.save(file));
        return file;
    }

    // In the import window: choose `file`, import, and note what the report
    // window shows; closes the report window.
    void chooseAndImport(const QString& file)
    {
        // Scripts the answer for the file dialog that spSkinButton1 opens next.
        script->answerFile(file);
        clickButton(FrmDREXECEL->spSkinButton1);
        // Created before BtDRExc is clicked, because the import opens the report window modally
        // from inside that click.
        WhenUp report([] { return static_cast<QWidget*>(FrmDRBG); }, [this] {
            reportMemo = FrmDRBG->Memo1->toPlainText();
            reportListShown = !FrmDRBG->DgDRBB->isHidden();
            reportDeleteShown = !FrmDRBG->Btdel->isHidden();
            // Closing the report window lets the import's modal loop, and so the click at the
            // bottom, return.
            clickButton(FrmDRBG->spSkinButton2);
        });
        // Noted while the import runs: its first progress step lets this timer in.
        QTimer::singleShot(0, [this] {
            for (QPushButton* b : FrmDREXECEL->findChildren<QPushButton*>())
                if (b->window() == FrmDREXECEL && b->isEnabled())
                    enabledWhileImporting << b->objectName();
            closeRefused = true;
            FrmDREXECEL->close();
            closeRefused = FrmDREXECEL->isVisible();
        });
        // Blocks until the import finishes and the report window above has been closed.
        clickButton(FrmDREXECEL->BtDRExc);
        reportShown = report.ran();
    }

    QString reportMemo;
    bool reportShown = false;
    // Both start true, so an EXPECT_FALSE on them fails when the report window never came up.
    bool reportListShown = true;
    bool reportDeleteShown = true;
    QStringList enabledWhileImporting;
    bool closeRefused = false;
};

// The six columns that the purchase target marks with (*) in the names list checked below; the
// optional date column is left out.
const std::vector<QString> kHeader = {QStringLiteral("商品大类"), QStringLiteral("商品名称"), QStringLiteral("商品规格"),
                                      QStringLiteral("商品编码"), QStringLiteral("进货数量"), QStringLiteral("进货单价")};

// F8 from the purchase quantity field opens the import window. A sheet whose header sits on row 3,
// below a title, imports both rows.
TEST_F(ImportWindow, F8OnThePurchaseTabImportsAndReloadsTheList)
{
    signIn(QStringLiteral("超级用户"));
    Frm_shopmanage->run(Cmd::SBCgjhClick);
    script->clear();  // the first-product hint of an empty book
    PurchasePage* page = Frm_shopmanage->page<PurchasePage>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Btn_ExcelRK->text(), QStringLiteral("导入/出 EXCEL(F8)"));
    // Title in row 1, column 2, and header on row 3: the same layout that the sample sheet of
    // TheSampleSheetHoldsTheImportableNames has.
    const QString file = book(testxl::SheetBuilder()
                                  .text(1, 2, QStringLiteral("采购单"))
                                  .row(3, kHeader)
                                  .row(4, {"文具", "铅笔", "HB", "001", "10", "1.5"})
                                  .row(5, {"文具", "橡皮", "", "002", "2", "0.5"}));
    QString caption, names;
    bool importDisabledBeforeChoice = false;
    // Set up before the key press, which blocks in the import window's modal loop.
    WhenUp window([] { return static_cast<QWidget*>(FrmDREXECEL); }, [&] {
        caption = FrmDREXECEL->windowTitle();
        names = FrmDREXECEL->DRMEMO->toPlainText();
        importDisabledBeforeChoice = !FrmDREXECEL->BtDRExc->isEnabled();
        chooseAndImport(file);
    });
    QTest::keyClick(page->Edit_productcount, Qt::Key_F8);
    ASSERT_TRUE(window.ran());
    EXPECT_EQ(caption, QStringLiteral("导入Execel"));
    EXPECT_EQ(names, QStringLiteral("商品大类(*),商品名称(*),商品规格(*),商品编码(*),进货日期,进货数量(*),进货单价(*),合计,"
                                    "已付金额,欠款金额,供货商,进货人,备注"));
    EXPECT_TRUE(importDisabledBeforeChoice);
    // Printed on failure, the list names each button that stayed usable during the import.
    EXPECT_TRUE(enabledWhileImporting.isEmpty()) << enabledWhileImporting.join(',').toStdString();
    EXPECT_TRUE(closeRefused);
    EXPECT_FALSE(FrmDREXECEL->isVisible());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("导入完成")});
    ASSERT_TRUE(reportShown);
    EXPECT_FALSE(reportListShown);
    EXPECT_FALSE(reportDeleteShown);
    const QStringList memo = reportMemo.split(QLatin1Char('\n'));
    ASSERT_GE(memo.size(), 3);
    EXPECT_TRUE(memo[0].startsWith(QStringLiteral("导入时间:") + QDate::currentDate().toString(Qt::ISODate)));
    EXPECT_EQ(memo[1], QStringLiteral("导入") + file + QStringLiteral("文件,成功2条,失败0条."));
    EXPECT_EQ(FrmDREXECEL->lbarts->text(), QStringLiteral("导入完成"));
    EXPECT_EQ(FrmDREXECEL->PBar->value(), FrmDREXECEL->PBar->maximum());
    // The purchase list was loaded again: both rows are in it.
    QStringList listed;
    jet::Dataset& list = Frm_shopmanage->lists().ADOQ;
    for (int r = 0; r < list.recordCount(); ++r)
        listed << list.text(r, list.fieldIndex(QStringLiteral("商品编码")));
    // The reloaded list holds the sheet's second row first.
    EXPECT_EQ(listed, (QStringList{"002", "001"}));
}

// The target caption and the names list follow from where the window was opened: the sales page in
// return mode, or the suppliers list of the party tab.
TEST_F(ImportWindow, TheSalesReturnModeAndThePartyTabChooseTheirTargets)
{
    signIn(QStringLiteral("超级用户"));
    Frm_shopmanage->run(Cmd::MenuItem4Click);  // customer returns
    SalesPage* sales = Frm_shopmanage->page<SalesPage>();
    QString target, names;
    WhenUp first([] { return static_cast<QWidget*>(FrmDREXECEL); }, [&] {
        target = FrmDREXECEL->TargetCaption;
        names = FrmDREXECEL->DRMEMO->toPlainText();
        // spSkinButton11 closes the window without importing anything.
        clickButton(FrmDREXECEL->spSkinButton11);
    });
    sales->Btn_ExcelcK->click();
    ASSERT_TRUE(first.ran());
    EXPECT_EQ(target, QStringLiteral("销售退货"));
    EXPECT_TRUE(FrmDREXECEL->IsReturnImport);
    EXPECT_TRUE(names.startsWith(QStringLiteral("商品大类(*)")));
    EXPECT_TRUE(names.contains(QStringLiteral("退货数量(*)")));

    // The party tab's menu item, on the suppliers' list: a supplier is imported.
    Frm_shopmanage->run(Cmd::MenuItem6Click);
    PartiesPage* parties = Frm_shopmanage->page<PartiesPage>();
    const QString file = book(testxl::SheetBuilder()
                                  .row(1, {"供货商简称", "主联系人"})
                                  .row(2, {"新供", "王"}),
                              QStringLiteral("供货商.xlsx"));
    // TargetCaption is read at open time, before chooseAndImport, to show that the menu item set
    // it.
    WhenUp second([] { return static_cast<QWidget*>(FrmDREXECEL); }, [&] {
        target = FrmDREXECEL->TargetCaption;
        chooseAndImport(file);
    });
    parties->MenuDREXECEL->trigger();
    ASSERT_TRUE(second.ran());
    EXPECT_EQ(target, QStringLiteral("供货商清单"));
    // One supplier row is written from the two sheet columns, with the Peotype value the test
    // expects.
    EXPECT_EQ(rows(QStringLiteral("select Peocode,PeoContPeoname,Peotype from KhGHS")), QStringList{"新供|王|2"});
    jet::Dataset& list = Frm_shopmanage->lists().ADOQ;
    ASSERT_EQ(list.recordCount(), 1);  // the list of suppliers again
    EXPECT_EQ(list.text(0, 1), QStringLiteral("新供"));
}

// Neither an encrypted workbook nor a text file named .xls gets past reading, and neither writes a
// purchase row or a report record.
TEST_F(ImportWindow, AFileItCannotReadChangesNothing)
{
    signIn(QStringLiteral("超级用户"));
    Frm_shopmanage->run(Cmd::SBCgjhClick);
    script->clear();  // the first-product hint of an empty book
    PurchasePage* page = Frm_shopmanage->page<PurchasePage>();
    const QString encrypted = dir.filePath(QStringLiteral("加密.xlsx"));
    {
        QFile f(encrypted);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A compound file that only holds streams with the names of an encrypted workbook, enough
        // for the reader to tell the file is encrypted.
        f.write(testxl::compoundFile({{"EncryptionInfo", "x"}, {"EncryptedPackage", "y"}}));
    }
    const QString text = dir.filePath(QStringLiteral("文本.xls"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Comma-separated text with a workbook extension, so the extension alone does not decide
        // the format.
        f.write("商品大类,商品名称\n文具,铅笔\n");
    }
    QStringList errors;
    bool importStaysOff = false;
    QString emptyPathMessage;
    WhenUp window([] { return static_cast<QWidget*>(FrmDREXECEL); }, [&] {
        // The button is off until a file is chosen; its handler still refuses an empty path.
        FrmDREXECEL->BtDRExcClick();
        emptyPathMessage = messages().value(0);
        for (const QString& f : {encrypted, text}) {
            // Cleared for each file, so message 0 is that file's own error.
            script->clear();
            script->answerFile(f);
            clickButton(FrmDREXECEL->spSkinButton1);
            clickButton(FrmDREXECEL->BtDRExc);
            errors << messages().value(0);
        }
        // After both failures, choosing stays possible but importing does not.
        importStaysOff = !FrmDREXECEL->BtDRExc->isEnabled() && FrmDREXECEL->spSkinButton1->isEnabled();
        clickButton(FrmDREXECEL->spSkinButton11);
    });
    page->Btn_ExcelRK->click();
    ASSERT_TRUE(window.ran());
    EXPECT_EQ(emptyPathMessage, QStringLiteral("请先选择您要导入的EXCEL文件"));
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("加密"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].contains(QStringLiteral("不是Excel工作簿"))) << errors[1].toStdString();
    EXPECT_TRUE(importStaysOff);
    EXPECT_TRUE(rows(QStringLiteral("select * from yprk")).isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("select * from DRBG")).isEmpty());
}

// A bad number in any row cancels the whole import. The valid row 2 is not written either, and the
// import window stays open with the reason shown.
TEST_F(ImportWindow, ACancelledImportShowsTheReasonAndKeepsTheWindowOpen)
{
    signIn(QStringLiteral("超级用户"));
    Frm_shopmanage->run(Cmd::SBCgjhClick);
    script->clear();  // the first-product hint of an empty book
    PurchasePage* page = Frm_shopmanage->page<PurchasePage>();
    const QString file = book(testxl::SheetBuilder()
                                  .row(1, kHeader)
                                  .row(2, {"a", "b", "c", "1", "1", "1"})
                                  .row(3, {"a", "b", "c", "2", "x", "1"}));
    bool stillOpen = false, importOff = false;
    WhenUp window([] { return static_cast<QWidget*>(FrmDREXECEL); }, [&] {
        chooseAndImport(file);
        stillOpen = FrmDREXECEL->isVisible();
        importOff = !FrmDREXECEL->BtDRExc->isEnabled();
        clickButton(FrmDREXECEL->spSkinButton11);
    });
    page->Btn_ExcelRK->click();
    ASSERT_TRUE(window.ran());
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(importOff);
    const QString why = QStringLiteral("EXCEL第3行(E列)记录进货数量的值\"x\"不是有效的数字,导入取消,请在EXCEL中改正后再导入;");
    // The message box shows the same reason with "检测到" in front, and the report memo carries it
    // after "导入不成功原因: ".
    EXPECT_EQ(messages(), QStringList{QStringLiteral("检测到") + why});
    EXPECT_TRUE(reportMemo.contains(QStringLiteral("导入不成功原因: ") + why)) << reportMemo.toStdString();
    EXPECT_TRUE(rows(QStringLiteral("select * from yprk")).isEmpty());
}

// A user signed in with only these two rights has sales imported under their own name, whatever
// seller the sheet gives, and is refused a party import.
TEST_F(ImportWindow, AnEmployeeHeldToHisNameImportsSalesUnderItAndNoneWithoutTheTabsRight)
{
    // Inserted before sign-in, so product S1 already exists for the sales row.
    db().execute(QStringLiteral("insert into yprk (商品大类,商品名称,商品编码,入库数量) values ('五金','合页','S1',50)"));
    signInWith({QStringLiteral("ckright"), QStringLiteral("ggyhright")});
    const QString me = Frm_shopmanage->context().curusername;
    ASSERT_FALSE(me.isEmpty());
    Frm_shopmanage->run(Cmd::SBXschClick);
    SalesPage* page = Frm_shopmanage->page<SalesPage>();
    ASSERT_TRUE(page);
    script->clear();
    const QString file = book(testxl::SheetBuilder()
                                  .row(1, {"商品大类", "商品名称", "商品规格", "商品编码", "出货数量", "出货单价", "出货人"})
                                  .row(2, {"五金", "合页", "", "S1", "2", "5", "李丽"}),
                              QStringLiteral("销售.xlsx"));
    WhenUp window([] { return static_cast<QWidget*>(FrmDREXECEL); }, [&] { chooseAndImport(file); });
    QTest::keyClick(page->CEdit_productcount, Qt::Key_F8);
    ASSERT_TRUE(window.ran());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("导入完成")});
    // 出库人 comes from the signed-in user, not from the sheet's seller column.
    EXPECT_EQ(rows(QStringLiteral("select 出库人,出库数量 from ypck")), QStringList{me + QStringLiteral("|2")});

    // A party import asks the party book's right, as the book's add does.
    script->clear();
    // Cleared so that the check below shows the refused call never set a target.
    FrmDREXECEL->TargetCaption.clear();
    // Called directly, with the 客户清单 target, instead of through a menu.
    excelimport::MenuDREXECELClick(*Frm_shopmanage, QStringLiteral("客户清单"), Frm_shopmanage);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("对不起，您无此权限")});
    EXPECT_TRUE(FrmDREXECEL->TargetCaption.isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("select * from KhGHS")).isEmpty());
}

TEST_F(ImportWindow, TheSampleSheetHoldsTheImportableNames)
{
    signIn(QStringLiteral("超级用户"));
    Frm_shopmanage->run(Cmd::SBCgjhClick);
    script->clear();  // the first-product hint of an empty book
    const QString file = dir.filePath(QStringLiteral("样式.xlsx"));
    // Records the URLs that are opened while it exists; one is expected below, after the sample is
    // saved.
    UrlCatcher opened;
    WhenUp window([] { return static_cast<QWidget*>(FrmDREXECEL); }, [&] {
        script->answerFile(file);
        // EXCELDEMO writes the sample workbook to the path answered above.
        clickButton(FrmDREXECEL->EXCELDEMO);
        clickButton(FrmDREXECEL->spSkinButton11);
    });
    Frm_shopmanage->page<PurchasePage>()->Btn_ExcelRK->click();
    ASSERT_TRUE(window.ran());
    excel::SheetData s;
    QString error;
    ASSERT_TRUE(excel::readFirstSheet(file, &s, &error)) << error.toStdString();
    EXPECT_EQ(s.text(1, 2), QStringLiteral("采购进货"));
    QStringList header;
    for (int c = 1; c <= s.lastColumn(); ++c)
        header << s.text(3, c);
    EXPECT_EQ(header.join(','), QStringLiteral("商品大类,商品名称,商品规格,商品编码,进货日期,进货数量,进货单价,合计,已付金额,"
                                               "欠款金额,供货商,进货人,备注"));
    EXPECT_EQ(opened.urls.size(), 1);
}

// ------------------------------------------------------------------ report window

class ReportWindow : public ImportWindow {
protected:
    // Makes sure the import window exists, creating it on the shop window when the global is null,
    // and returns the report window global, which the tests check for null.
    TFrmDRBG* open()
    {
        signIn(QStringLiteral("超级用户"));
        if (!FrmDREXECEL)
            new TFrmDREXECEL(db(), Frm_shopmanage);
        return FrmDRBG;
    }
    void report(const QString& when, const QString& summary, const QString& unknown = {}, const QString& failed = {})
    {
        // Parameters are bound in column order. When unknown and failed are left out they are
        // stored empty, and the memo then leaves their lines blank.
        db().execute(QStringLiteral("insert into DRBG (导入日期,导入报告,未知详情,失败详情) values (?,?,?,?)"),
                     {when, summary, unknown, failed});
    }
    // Opens the report window from the import window, prints it to pdf through
    // its menu (under a file-size limit when one is given) and closes it; false
    // when the window never came up.
    bool printToPdf(TFrmDRBG* w, const QString& pdf, rlim_t sizeLimit = 0)
    {
        WhenUp up([w] { return static_cast<QWidget*>(w); }, [&] {
            script->answerFile(pdf);
            {
                // The limit lives only in this block, so it applies to the print and is lifted
                // before the window closes.
                std::optional<FileSizeLimit> limit;
                if (sizeLimit)
                    limit.emplace(sizeLimit);
                chooseMenuItem(w->PopPrint, w->MenuPrintPdf);
            }
            clickButton(w->spSkinButton2);
        });
        // The report window is opened from the import window's BTDRBG button.
        FrmDREXECEL->BTDRBG->click();
        return up.ran();
    }
};

// Three reports are listed newest first, the first one's details fill the memo, and a delete of
// all selected rows empties both the table and the memo.
TEST_F(ReportWindow, ListNewestFirstDetailsAndDeleteOfSelectedRows)
{
    TFrmDRBG* w = open();
    ASSERT_TRUE(w);
    report(QStringLiteral("2026-12-12 09:05:03"), QStringLiteral("早"));
    report(QStringLiteral("2026-12-12 10:20:00"), QStringLiteral("晚"), QString(), QStringLiteral("EXCEL第3行记录,重复"));
    report(QStringLiteral("2026-12-11 23:00:00"), QStringLiteral("昨天"), QStringLiteral("第7行为空"));
    int seen = 0;
    WhenUp up([w] { return static_cast<QWidget*>(w); }, [&] {
        seen = w->ADOQ.recordCount();
        // With no unknown details, two empty lines sit between the summary and the failed-record
        // line.
        EXPECT_EQ(w->Memo1->toPlainText(), QStringLiteral("导入时间:2026-12-12 10:20:00\n晚\n\n\n失败记录原因:EXCEL第3行记录,重复"));
        // Of the first five grid columns, only 1 and 2 are shown.
        EXPECT_TRUE(w->DgDRBB->isColumnHidden(0));
        EXPECT_FALSE(w->DgDRBB->isColumnHidden(1));
        EXPECT_FALSE(w->DgDRBB->isColumnHidden(2));
        EXPECT_TRUE(w->DgDRBB->isColumnHidden(3));
        EXPECT_TRUE(w->DgDRBB->isColumnHidden(4));
        // Newest first, the order is 10:20, 09:05, then the previous day's 23:00, so row 2 is the
        // oldest report.
        clickCell(w->DgDRBB, 2, 1);
        EXPECT_EQ(w->Memo1->toPlainText(), QStringLiteral("导入时间:2026-12-11 23:00:00\n昨天\n\n导入不成功原因:第7行为空\n"));
        // The print lines leave out the empty parts that the memo keeps as blank lines.
        EXPECT_EQ(w->printLines(), (QStringList{"-----------导入报告------------------------", "导入时间:2026-12-11 23:00:00",
                                                "昨天", "导入不成功原因:第7行为空"}));
        w->DgDRBB->selectAll();
        // Answers the delete confirmation that Btdel raises.
        script->answer(forms::Reply::Yes);
        clickButton(w->Btdel);
        clickButton(w->spSkinButton2);
    });
    FrmDREXECEL->BTDRBG->click();
    ASSERT_TRUE(up.ran());
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(messages(), (QStringList{"您确定要删除选中的这3条记录吗？！", "删除记录成功！"}));
    EXPECT_TRUE(rows(QStringLiteral("select * from DRBG")).isEmpty());
    EXPECT_TRUE(w->Memo1->toPlainText().isEmpty());
}

TEST_F(ReportWindow, DeleteInAnEmptyBookAndPrintWithoutAPrinterSayWhy)
{
    TFrmDRBG* w = open();
    WhenUp up([w] { return static_cast<QWidget*>(w); }, [&] {
        EXPECT_TRUE(w->Memo1->toPlainText().isEmpty());
        clickButton(w->Btdel);
        // Printing is only tried when no default printer exists, and the expected messages are
        // built the same way.
        if (QPrinterInfo::defaultPrinter().isNull()) {
            clickButton(w->btxfprint);
        }
        clickButton(w->spSkinButton2);
    });
    FrmDREXECEL->BTDRBG->click();
    ASSERT_TRUE(up.ran());
    QStringList expected{QStringLiteral("当前表记录为空。")};
    if (QPrinterInfo::defaultPrinter().isNull())
        expected << QStringLiteral("打印失败，请检查打印机！");
    EXPECT_EQ(messages(), expected);
}

// A PDF that cannot be written whole (a size limit stands in for a full disk)
// is said to be so, with the reason, and the earlier file stays byte for byte.
TEST_F(ReportWindow, APdfThatCannotBeWrittenWholeSaysWhyAndKeepsTheEarlierFile)
{
    TFrmDRBG* w = open();
    // One report row, so the print has content to write.
    report(QStringLiteral("2026-12-12 10:20:00"), QStringLiteral("导入完成"), QString(), QStringLiteral("EXCEL第3行记录,重复"));
    const QString pdf = dir.filePath(QStringLiteral("报告.pdf"));
    // The bytes that must still be in the file after the failed write.
    const QByteArray earlier = "%PDF-1.4 earlier report\n";
    {
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(earlier);
    }
    // The 8 KiB limit is passed to printToPdf as a byte count.
    ASSERT_TRUE(printToPdf(w, pdf, 8 * 1024));
    // The message names the path with native separators and gives the reason.
    EXPECT_EQ(messages(), QStringList{QStringLiteral("无法写入文件 %1（文件超过了系统允许的大小）").arg(QDir::toNativeSeparators(pdf))});
    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), earlier);
    // Hidden files are included in the search, so a hidden temporary file left behind also fails
    // the check.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden), QStringList());
}

// The printed report keeps 5 mm or more off the paper's edge, as a reader of
// the PDF finds its words, and its PDF is proposed under a dated name.
TEST_F(ReportWindow, ThePrintKeepsOffThePapersEdgeUnderADatedName)
{
    TFrmDRBG* w = open();
    QString failures;
    // Rows 2 to 119 give the 118 failures that the summary reports.
    for (int r = 2; r < 120; ++r)
        failures += QStringLiteral("EXCEL第%1行记录,客户简称:\"客户%1\",此联系人已存在,不导入").arg(r);
    report(QStringLiteral("2026-12-12 10:20:00"), QStringLiteral("导入/tmp/客户.xlsx文件,成功0条,失败118条."), QString(),
           failures);
    const QString pdf = dir.filePath(QStringLiteral("边距.pdf"));
    ASSERT_TRUE(printToPdf(w, pdf));
    bool asked = false;
    // Only save-file dialogs are checked; their text is expected to end with the proposed name.
    for (const forms::ShownDialog& d : script->shown())
        if (d.kind == forms::DialogKind::SaveFile) {
            asked = true;
            EXPECT_TRUE(d.text.endsWith(QStringLiteral("/导入报告") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                                        QStringLiteral(".pdf")))
                << d.text.toStdString();
        }
    EXPECT_TRUE(asked);
    QString error;
    const std::vector<testpdf::Word> words = testpdf::pdfWords(pdf, &error);
    ASSERT_GT(words.size(), 10u) << error.toStdString();
    for (const testpdf::Word& word : words) {
        // Every word box is checked against all four page edges, within testpdf::kPtRounding.
        EXPECT_GE(word.box.left(), 5.0 - testpdf::kPtRounding) << word.text.toStdString();
        EXPECT_GE(word.box.top(), 5.0 - testpdf::kPtRounding) << word.text.toStdString();
        EXPECT_LE(word.box.right(), word.page.width() - 5.0 + testpdf::kPtRounding) << word.text.toStdString();
        EXPECT_LE(word.box.bottom(), word.page.height() - 5.0 + testpdf::kPtRounding) << word.text.toStdString();
    }
}

// A report longer than a page prints on as many pages as it takes: every
// character of it reads back from the PDF in order, nothing lost at a wrap or a
// page break, and no printed line lies over another.
TEST_F(ReportWindow, ALongReportPrintsWholeOverSeveralPagesWithItsLinesApart)
{
    TFrmDRBG* w = open();
    QString failures;
    // Rows 2 to 399 give 398 failure entries, matching "失败398条".
    for (int r = 2; r < 400; ++r)
        failures += QStringLiteral("EXCEL第%1行记录,客户简称:\"客户%1\" 主联系人:\"王\",此联系人已存在,不导入").arg(r);
    const QString when = QStringLiteral("2026-12-12 10:20:00");
    const QString summary = QStringLiteral("导入/tmp/客户.xlsx文件,成功0条,失败398条.");
    report(when, summary, QString(), failures);
    const QString pdf = dir.filePath(QStringLiteral("报告.pdf"));
    ASSERT_TRUE(printToPdf(w, pdf));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();

    QString error;
    const int pages = testpdf::pdfPageCount(pdf, &error);
    EXPECT_GE(pages, 3) << error.toStdString();
    // Laid out as printed: plain pdftotext takes a dash at a line's end for a hyphen and drops it.
    const QString text = testpdf::pdfText(pdf, true, &error);
    ASSERT_FALSE(text.isEmpty()) << error.toStdString();
    // Each page's text ends with one form feed, so the counts must agree.
    EXPECT_EQ(text.count(QLatin1Char('\f')), pages);  // pdftotext ends each page with a form feed
    // Line breaks and blanks aside, the PDF holds the report's text whole and in order.
    const auto squeezed = [](QString t) { return t.remove(QRegularExpression(QStringLiteral("\\s"))); };
    const QString got = squeezed(text);
    const QString want = squeezed(QStringLiteral("-----------导入报告------------------------导入时间:") + when + summary +
                                  QStringLiteral("失败记录原因:") + failures);
    // The length of the common prefix locates the first character that differs. The failure
    // message shows about 20 characters before that point and 40 after.
    qsizetype same = 0;
    while (same < got.size() && same < want.size() && got[same] == want[same])
        ++same;
    EXPECT_EQ(same, want.size()) << "the PDF reads \"" << got.mid(same - 20, 60).toStdString() << "\" where the report has \""
                                 << want.mid(same - 20, 60).toStdString() << "\"";
    // Checks that the PDF has no extra text after the report's end.
    EXPECT_EQ(got.size(), want.size());

    // On each page a line starts below the bottom of the line above it.
    const std::vector<testpdf::Word> words = testpdf::pdfWords(pdf, &error);
    ASSERT_FALSE(words.empty()) << error.toStdString();
    std::vector<std::vector<QRectF>> lines;  // per page, line boxes top down
    QSizeF page;
    for (const testpdf::Word& word : words) {
        // A word whose top lies more than 0.5 above the last line's top starts a new page group.
        // Words are assumed to come page by page, top down.
        if (lines.empty() || word.box.top() < lines.back().back().top() - 0.5)
            lines.emplace_back();  // a new page starts at its top again
        std::vector<QRectF>& mine = lines.back();
        // Words whose tops differ by less than 0.5 belong to one line, and their boxes are joined.
        if (!mine.empty() && std::abs(word.box.top() - mine.back().top()) < 0.5)
            mine.back() |= word.box;
        else
            mine.push_back(word.box);
        page = word.page;
    }
    // The grouping is only trusted when it finds one group per page.
    EXPECT_EQ(int(lines.size()), pages);
    int lineCount = 0;
    for (const std::vector<QRectF>& p : lines) {
        lineCount += int(p.size());
        for (size_t i = 1; i < p.size(); ++i)
            EXPECT_GE(p[i].top(), p[i - 1].bottom() - testpdf::kPtRounding) << "line " << i;
    }
    // The paragraph of 20000 characters was wrapped to the page, not run past its edge.
    EXPECT_GT(lineCount, 100);
    for (const testpdf::Word& word : words)
        EXPECT_LE(word.box.right(), page.width()) << word.text.toStdString();
}

// The printed report's text reads back from the PDF as printed, in the
// Simplified Chinese face although the design names a Windows face.
TEST_F(ReportWindow, PdfTextReadsBackAsPrinted)
{
    TFrmDRBG* w = open();
    // Latin text, digits, CJK characters and full-width symbols on one line, all of which must
    // read back unchanged.
    const QString line = QStringLiteral("DS32 1.25L 金额 客户 日期 食 入 一 胶州路一号店 ～／");
    report(QStringLiteral("2026-12-12 10:20:00"), line, QString(), QStringLiteral("商品编码KL001,规格0.5mm,重复"));
    const QString pdf = dir.filePath(QStringLiteral("报告.pdf"));
    ASSERT_TRUE(printToPdf(w, pdf));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();

    QString error;
    const QString text = testpdf::pdfText(pdf, false, &error);
    ASSERT_FALSE(text.isEmpty()) << error.toStdString();
    EXPECT_TRUE(text.contains(line)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("失败记录原因:商品编码KL001,规格0.5mm,重复"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("导入时间:2026-12-12 10:20:00"))) << text.toStdString();
    // radicalsIn must find nothing, so no character was printed as a radical form that only looks
    // alike.
    EXPECT_TRUE(testpdf::radicalsIn(text).isEmpty()) << testpdf::radicalsIn(text).toStdString();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The PDF bytes are checked by font name: the Simplified Chinese face is embedded, and the two
    // other faces are not.
    EXPECT_TRUE(bytes.contains("NotoSansCJKsc"));
    for (const char* other : {"NotoSansCJKjp", "DejaVu"})
        EXPECT_FALSE(bytes.contains(other)) << other;
}

}  // namespace
