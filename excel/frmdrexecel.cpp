/*
 * Runs one Excel import into the target the opener set. Each show opens TargetSql to learn the
 * column names and lists them; the user picks a workbook, and the import button reads its first
 * sheet and hands it to runImport with a request and hooks for progress, duplicates and stopping.
 * importing_, the disabled buttons and the refused close keep a second run or a close out while
 * progress events are processed. After a cancelled or finished run the shared FrmDRBG shows
 * without its list; a finished run accepts the dialog.
 */
#include "excel/frmdrexecel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "excel/frmdrbg.h"
#include "excel/importstore.h"
#include "platform/excel/oleexcel.h"
#include "platform/excel/sheetreader.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/named.h"
#include "platform/os/termination.h"
#include "shop/clock.h"

Q_LOGGING_CATEGORY(lcImport, "brim.import")

using forms::named;

TFrmDREXECEL* FrmDREXECEL = nullptr;

TFrmDREXECEL::TFrmDREXECEL(jet::Connection& conn, QWidget* parent)
    : QDialog(parent), ADOQACCESS(&conn), conn_(conn)
{
    setObjectName(QStringLiteral("FrmDREXECEL"));
    setWindowTitle(QStringLiteral("导入Execel"));
    setModal(true);
    FrmDREXECEL = this;
    // The report window is made as a child of this one, so it goes with this window and its
    // destructor clears FrmDRBG.
    if (!FrmDRBG)
        new TFrmDRBG(conn, this);

    spSkinLabel1 = named(new QLabel(QStringLiteral("注意要导入的EXCEL文件中须含有以下字段名：")), "spSkinLabel1");
    DRMEMO = named(new QPlainTextEdit, "DRMEMO");
    DRMEMO->setReadOnly(true);
    DRMEMO->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Room for four lines of names plus 12 pixels of frame.
    DRMEMO->setFixedHeight(DRMEMO->fontMetrics().lineSpacing() * 4 + 12);
    spSkinLabel2 = named(new QLabel(QStringLiteral("提示1：带*号表示EXCEL内必须含有此字段；2：EXCEL中各字段先后顺序可不区分")),
                         "spSkinLabel2");
    spSkinLabel2->setWordWrap(true);
    EDDATAPATH = named(new QLineEdit, "EDDATAPATH");
    EDDATAPATH->setReadOnly(true);
    EDDATAPATH->setMinimumWidth(EDDATAPATH->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 48);
    spSkinButton1 = named(new QPushButton(QStringLiteral("选择")), "spSkinButton1");
    lbarts = named(new QLabel(QStringLiteral("导入进度:")), "lbarts");
    PBar = named(new QProgressBar, "PBar");
    PBar->setRange(0, 100);
    PBar->setValue(0);
    EXCELDEMO = named(new QPushButton(QStringLiteral("EXCEL参考样式")), "EXCELDEMO");
    BTDRBG = named(new QPushButton(QStringLiteral("导入报告")), "BTDRBG");
    BtDRExc = named(new QPushButton(QStringLiteral("导入")), "BtDRExc");
    spSkinButton11 = named(new QPushButton(QStringLiteral("关闭")), "spSkinButton11");
    // Import waits until a workbook is chosen.
    BtDRExc->setEnabled(false);
    for (QPushButton* b : {spSkinButton1, EXCELDEMO, BTDRBG, BtDRExc, spSkinButton11})
        b->setAutoDefault(false);

    auto* file = new QHBoxLayout;
    file->addWidget(new QLabel(QStringLiteral("EXCEL文件:")));
    file->addWidget(EDDATAPATH, 1);
    file->addWidget(spSkinButton1);
    auto* bar = new QHBoxLayout;
    bar->addWidget(lbarts);
    bar->addWidget(PBar, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(EXCELDEMO);
    buttons->addWidget(BTDRBG);
    buttons->addStretch(1);
    buttons->addWidget(BtDRExc);
    buttons->addWidget(spSkinButton11);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(spSkinLabel1);
    layout->addWidget(DRMEMO);
    layout->addWidget(spSkinLabel2);
    layout->addLayout(file);
    layout->addLayout(bar);
    layout->addLayout(buttons);
    setMinimumWidth(560);

    connect(spSkinButton1, &QPushButton::clicked, this, &TFrmDREXECEL::spSkinButton1Click);
    connect(spSkinButton11, &QPushButton::clicked, this, &TFrmDREXECEL::spSkinButton11Click);
    connect(EXCELDEMO, &QPushButton::clicked, this, &TFrmDREXECEL::EXCELDEMOClick);
    connect(BTDRBG, &QPushButton::clicked, this, &TFrmDREXECEL::BTDRBGClick);
    connect(BtDRExc, &QPushButton::clicked, this, &TFrmDREXECEL::BtDRExcClick);

    // The default sample writer exports the dataset, with the caption as its title, through a
    // visible TOLEExcel.
    exportSample = [this](const jet::Dataset& ds, const QString& title) {
        excel::TOLEExcel x(this);
        x.Connect();
        x.SetVisible(true);
        x.Title = {title};
        x.ExportDataSource(ds);
    };
}

TFrmDREXECEL::~TFrmDREXECEL()
{
    if (FrmDREXECEL == this)
        FrmDREXECEL = nullptr;
}

// Also takes the table name, which goes to runImport in the request.
void TFrmDREXECEL::setTarget(const excelimport::ImportTarget& target)
{
    TargetSql = target.TargetSql;
    TargetCaption = target.TargetCaption;
    ImportPartyKind = target.ImportPartyKind;
    IsReturnImport = target.IsReturnImport;
    IsStockMoveImport = target.IsStockMoveImport;
    table_ = target.table;
}

void TFrmDREXECEL::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFrmDREXECEL::FormShow()
{
    EDDATAPATH->clear();
    PBar->setValue(0);
    // Cleared first, so a target query that fails to open leaves the names empty and the memo
    // shows the line made from no names.
    TargetFieldNames.clear();
    DRMEMO->clear();
    forms::guarded([this] {
        ADOQACCESS.close();
        ADOQACCESS.setSql(TargetSql);
        ADOQACCESS.open();
        TargetFieldNames = ADOQACCESS.fieldNames();
    });
    DRMEMO->setPlainText(excelimport::importableNamesLine(TargetFieldNames));
}

void TFrmDREXECEL::spSkinButton1Click()
{
    const QString file = forms::getOpenFileName(QStringLiteral("打开"), QString(),
                                                QStringLiteral("Excel文件 (*.xls *.xlsx)"), this);
    // A cancelled choice keeps the previous path and button state; only the bar is reset.
    if (!file.isEmpty()) {
        EDDATAPATH->setText(file);
        BtDRExc->setEnabled(true);
    }
    PBar->setValue(0);
}

void TFrmDREXECEL::spSkinButton11Click()
{
    close();
}

void TFrmDREXECEL::EXCELDEMOClick()
{
    // Ignored during an import and when the target query did not open, since the sample is built
    // from its rows.
    if (importing_ || !ADOQACCESS.active())
        return;
    exportSample(ADOQACCESS, TargetCaption);
}

void TFrmDREXECEL::BTDRBGClick()
{
    if (importing_ || !FrmDRBG)
        return;
    // These settings stay on the shared window, so each opener sets both; here the list and delete
    // show.
    FrmDRBG->Btdel->setVisible(true);
    FrmDRBG->DgDRBB->setVisible(true);
    FrmDRBG->exec();
}

void TFrmDREXECEL::showReportAfterRun()
{
    // Nobody is left to close it when the session has ended.
    if (!FrmDRBG || forms::sessionEnded())
        return;
    FrmDRBG->Btdel->setVisible(false);
    FrmDRBG->DgDRBB->setVisible(false);
    FrmDRBG->exec();
}

void TFrmDREXECEL::setButtonsEnabled(bool on)
{
    for (QPushButton* b : {spSkinButton1, EXCELDEMO, BTDRBG, BtDRExc, spSkinButton11})
        b->setEnabled(on);
}

void TFrmDREXECEL::CloseExcel()
{
    // The workbook was read whole; nothing stays open but what was read.
    sheet_.reset();
}

void TFrmDREXECEL::BtDRExcClick()
{
    // Refuses a second run started from within the event processing of the progress hook.
    if (importing_)
        return;
    if (EDDATAPATH->text().isEmpty()) {
        forms::showMessage(excelimport::chooseFileMessage(), QString(), this);
        return;
    }
    importing_ = true;
    setButtonsEnabled(false);
    // The program's end stops the import; its one transaction takes back what
    // it wrote, and the end waits for that.
    bool ending = false;
    // The hold's callback sets ending, which hooks.stopped reports to runImport.
    os::TerminationHold hold([&ending] { ending = true; });
    bool finished = false;
    // Its destructor runs on every return below: it frees the sheet, clears importing_ and turns
    // the buttons back on, with 导入 enabled only when finished is true.
    const struct Guard {
        TFrmDREXECEL* w;
        bool* finished;
        ~Guard()
        {
            w->CloseExcel();
            w->importing_ = false;
            w->setButtonsEnabled(true);
            // 导入 comes back only after a finished import; else a file is chosen again.
            w->BtDRExc->setEnabled(*finished);
        }
    } guard{this, &finished};

    sheet_ = std::make_unique<excel::SheetData>();
    QString error;
    if (!excel::readFirstSheet(EDDATAPATH->text(), sheet_.get(), &error)) {
        PBar->setValue(0);
        forms::showError(error, QString(), this);
        return;
    }

    excelimport::ImportRequest req;
    req.target.TargetSql = TargetSql;
    req.target.TargetCaption = TargetCaption;
    req.target.ImportPartyKind = ImportPartyKind;
    req.target.IsReturnImport = IsReturnImport;
    req.target.IsStockMoveImport = IsStockMoveImport;
    req.target.table = table_;
    req.fieldNames = TargetFieldNames;
    req.path = EDDATAPATH->text();
    req.today = shop::today();
    // The date comes from shop::today and only the time of day from the system clock.
    req.now = QDateTime(req.today, QTime::currentTime());
    req.user = User;

    excelimport::ImportHooks hooks;
    bool ranged = false;
    hooks.progress = [&](int v) {
        if (!ranged) {
            // The range is fixed at the first progress call: rows × 100 plus the field count, at
            // least 1; 50 rows and 8 fields give 5008.
            PBar->setRange(0, std::max(1, sheet_->lastRow() * 100 + int(TargetFieldNames.size())));
            ranged = true;
        }
        // Values are clamped into the range; processEvents keeps the window painting between
        // steps.
        PBar->setValue(std::clamp(v, PBar->minimum(), PBar->maximum()));
        QCoreApplication::processEvents();
    };
    // Each duplicate that runImport reports is shown as its own message.
    hooks.duplicate = [this](const QString& text) { forms::showMessage(text, QString(), this); };
    hooks.stopped = [&ending] { return ending; };

    excelimport::ImportOutcome out;
    bool ran = false;
    forms::guarded([&] {
        out = excelimport::runImport(conn_, *sheet_, req, hooks);
        ran = true;
    });
    // ran stays false when runImport did not return, and the bar drops back to 0.
    if (!ran) {
        PBar->setValue(0);
        return;
    }
    switch (out.kind) {
    // The program is ending, so the outcome is only logged, with no dialog.
    case excelimport::ImportOutcome::Stopped:
        PBar->setValue(0);
        qCWarning(lcImport).noquote() << out.message;
        return;
    // A refused sheet only shows its message; the report window stays closed.
    case excelimport::ImportOutcome::NoHeader:
    case excelimport::ImportOutcome::MissingColumn:
    case excelimport::ImportOutcome::CompetingColumns:
        PBar->setValue(0);
        forms::showMessage(out.message, QString(), this);
        return;
    // Cancelled and finished runs show their message, then the report window.
    case excelimport::ImportOutcome::Cancelled:
        PBar->setValue(0);
        forms::showMessage(out.message, QString(), this);
        showReportAfterRun();
        return;
    case excelimport::ImportOutcome::Finished:
        PBar->setValue(PBar->maximum());
        lbarts->setText(QStringLiteral("导入完成"));
        forms::showMessage(out.message, QString(), this);
        showReportAfterRun();
        // Set after the report window closes; the guard then leaves 导入 enabled.
        finished = true;
        break;
    }
    // The guard's work first: the window may be reused after it closes.
    CloseExcel();
    importing_ = false;
    setButtonsEnabled(true);
    // Accepted tells the opener that an import finished.
    accept();
}

void TFrmDREXECEL::closeEvent(QCloseEvent* event)
{
    // The window cannot close during an import; Esc goes through reject, which ignores it too.
    if (importing_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFrmDREXECEL::reject()
{
    if (!importing_)
        QDialog::reject();
}
