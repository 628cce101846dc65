/*
 * Shows the stored import reports in a grid bound to ADOQ and the chosen report's details in
 * Memo1, and prints that report to the default printer or into a PDF file. Each show reopens the
 * list and refills the memo from the current row; a cell click refills it, and a delete reopens
 * the list. A print takes its lines from printLines, layoutReport splits them into pages of the
 * device and paintReport draws them. FrmDRBG points at the instance from its construction until
 * its destructor.
 */
#include "excel/frmdrbg.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "excel/importstore.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/desktop.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/fonts.h"
#include "platform/forms/named.h"
#include "platform/forms/printfile.h"

using forms::named;

TFrmDRBG* FrmDRBG = nullptr;

namespace excelimport {

QList<PrintedPage> layoutReport(const QStringList& paragraphs, const QFont& font, QPagedPaintDevice& device)
{
    QList<PrintedPage> pages;
    const QFontMetricsF fm(font, &device);
    // Whole device pixels at least as tall as a line, so the lines stay apart
    // when their tops are rounded.
    const double lineHeight = std::max(std::ceil(fm.lineSpacing()), double(QFontMetrics(font, &device).lineSpacing()));
    // The printable area in device pixels at the device's own resolution, so it matches the
    // metrics taken against the device.
    const QRect page = device.pageLayout().paintRectPixels(device.logicalDpiX());
    // These floors keep the wrap width positive and let at least one line fit on a page.
    const double width = std::max(1.0, double(page.width()));
    const double height = std::max(lineHeight, double(page.height()));
    PrintedPage current;
    double y = 0;
    // Opens a new page when the next line would end below the page, but never leaves a page empty.
    // Example: height 1000 and lineHeight 16 give tops 0, 16 … 976, which is 62 lines; the next
    // top, 992, would end at 1008 and opens a page.
    const auto put = [&](const QString& text) {
        if (y + lineHeight > height && !current.isEmpty()) {
            pages << current;
            current.clear();
            y = 0;
        }
        current << PrintedLine{int(y), text};
        y += lineHeight;
    };
    for (const QString& para : paragraphs) {
        // The memo's own line breaks start new lines too.
        for (const QString& piece : para.split(QLatin1Char('\n'))) {
            // An empty piece still takes one blank line, keeping the report's blank separators.
            if (piece.isEmpty()) {
                put(QString());
                continue;
            }
            QTextLayout layout(piece, font, &device);
            QTextOption opt;
            // Breaks at spaces where it can and inside a word otherwise, so a long run without
            // spaces still fits the width.
            opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(opt);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                put(piece.mid(line.textStart(), line.textLength()));
            }
            layout.endLayout();
        }
    }
    // The last page is kept only when it holds a line; no paragraphs give no pages.
    if (!current.isEmpty())
        pages << current;
    return pages;
}

bool paintReport(const QStringList& paragraphs, const QFont& font, QPagedPaintDevice& device)
{
    const QList<PrintedPage> pages = layoutReport(paragraphs, font, device);
    QPainter p;
    if (!p.begin(&device))
        return false;
    // The font is resolved for the device, so its metrics agree with those layoutReport used.
    p.setFont(QFont(font, &device));
    const QFontMetrics fm(p.font());
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // Each page after the first needs newPage; a failure ends the print with false.
        if (i > 0 && !device.newPage())
            return false;
        // drawText takes a baseline, so each line's top is moved down by the ascent.
        for (const PrintedLine& l : pages[i])
            p.drawText(0, l.y + fm.ascent(), l.text);
    }
    return p.end();
}

}  // namespace excelimport

// Registers itself as FrmDRBG; the grid reads ADOQ, which runs on conn.
TFrmDRBG::TFrmDRBG(jet::Connection& conn, QWidget* parent)
    : QDialog(parent), ADOQ(&conn), conn_(conn)
{
    setObjectName(QStringLiteral("FrmDRBG"));
    setWindowTitle(QStringLiteral("导入报告"));
    setModal(true);
    FrmDRBG = this;

    DgDRBB = named(new forms::DataGrid, "DgDRBB");
    DgDRBB->setDataset(&ADOQ);
    DgDRBB->setToolTip(QStringLiteral("按 CTRL 或 SHIFT 键实现隔行选取多条记录"));
    Memo1 = named(new QPlainTextEdit, "Memo1");
    Memo1->setReadOnly(true);

    btxfprint = named(new QToolButton, "btxfprint");
    btxfprint->setText(QStringLiteral("打印"));
    // The main part of the button prints at once, and its arrow opens the menu with the PDF
    // output.
    btxfprint->setPopupMode(QToolButton::MenuButtonPopup);
    btxfprint->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    PopPrint = named(new QMenu(btxfprint), "PopPrint");
    MenuPrintPdf = PopPrint->addAction(QStringLiteral("输出为PDF文件"));
    MenuPrintPdf->setObjectName(QStringLiteral("MenuPrintPdf"));
    btxfprint->setMenu(PopPrint);
    Btdel = named(new QPushButton(QStringLiteral("删除记录")), "Btdel");
    spSkinButton2 = named(new QPushButton(QStringLiteral("关闭")), "spSkinButton2");
    for (QPushButton* b : {Btdel, spSkinButton2})
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btxfprint);
    buttons->addWidget(Btdel);
    buttons->addWidget(spSkinButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DgDRBB, 1);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    resize(640, 480);

    connect(DgDRBB, &forms::DataGrid::cellClicked, this, [this] { DgDRBBCellClick(); });
    connect(btxfprint, &QToolButton::clicked, this, &TFrmDRBG::btxfprintClick);
    connect(MenuPrintPdf, &QAction::triggered, this, &TFrmDRBG::btxfprintPdfClick);
    connect(Btdel, &QPushButton::clicked, this, &TFrmDRBG::BtdelClick);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFrmDRBG::spSkinButton2Click);
}

TFrmDRBG::~TFrmDRBG()
{
    // Clears the global only while it still points here, so a newer instance stays registered.
    if (FrmDRBG == this)
        FrmDRBG = nullptr;
}

void TFrmDRBG::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Every show reloads the list, so reports written since the last show appear.
    FormShow();
}

void TFrmDRBG::FormShow()
{
    Memo1->clear();
    // A failure inside the block skips the rest of it, yet the memo below is still refilled from
    // whatever ADOQ holds.
    forms::guarded([this] {
        ADOQ.close();
        ADOQ.setSql(excelimport::reportListSql());
        ADOQ.open();
        DgDRBB->refresh();
        DgDRBB->setColumnHidden(0, true);
        DgDRBB->setColumnHidden(3, true);
        DgDRBB->setColumnHidden(4, true);
        DgDRBB->setColumnWidth(1, 200);
        DgDRBB->horizontalHeader()->setStretchLastSection(true);
    });
    DgDRBBCellClick();
}

void TFrmDRBG::DgDRBBCellClick()
{
    // An inactive dataset gives empty text for every field, which clears the memo and
    // SelectedReportId; BtdelClick relies on that id to tell whether any row is current.
    const auto text = [this](const char* f) {
        return ADOQ.active() ? ADOQ.fieldByName(QString::fromUtf8(f)).asString() : QString();
    };
    SelectedReportId = text("ID");
    const QString date = text("导入日期");
    const QString summary = text("导入报告");
    if (date.isEmpty() && summary.isEmpty()) {
        Memo1->clear();
        return;
    }
    // Time, summary and a blank line, then the unknown-cause detail if any, another blank line and
    // the failed-rows detail if any.
    QStringList lines{QStringLiteral("导入时间:") + date, summary, QString()};
    if (!text("未知详情").isEmpty())
        lines << QStringLiteral("导入不成功原因:") + text("未知详情");
    lines << QString();
    if (!text("失败详情").isEmpty())
        lines << QStringLiteral("失败记录原因:") + text("失败详情");
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

QFont TFrmDRBG::printFont()
{
    QFont f = forms::paperFont(QStringLiteral("Microsoft Sans Serif"));
    f.setPointSize(10);
    return f;
}

QStringList TFrmDRBG::printLines() const
{
    QStringList lines{QStringLiteral("-----------导入报告------------------------")};
    // With no open list or no current row, the print holds only its heading.
    if (!ADOQ.active() || ADOQ.eof())
        return lines;
    const auto text = [this](const char* f) { return ADOQ.fieldByName(QString::fromUtf8(f)).asString(); };
    lines << QStringLiteral("导入时间:") + text("导入日期") << text("导入报告");
    if (!text("未知详情").isEmpty())
        lines << QStringLiteral("导入不成功原因:") + text("未知详情");
    if (!text("失败详情").isEmpty())
        lines << QStringLiteral("失败记录原因:") + text("失败详情");
    return lines;
}

bool TFrmDRBG::print(const QString& pdfFile, QString* error)
{
    *error = QStringLiteral("打印失败，请检查打印机！");
    QPrinter printer(QPrinter::HighResolution);
    if (pdfFile.isEmpty()) {
        // An empty pdfFile means paper; with no default printer there is nothing to print to.
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            return false;
        printer.setPrinterName(info.printerName());
    } else {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfFile);
    }
    // The edge of the paper is out of a printer's reach.
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    printer.setDocName(documentName());
    if (!printer.isValid())
        return false;
    // A PDF file is put in place only when whole.
    forms::PrintFile file(&printer);
    // Evaluated in order: the file must be ready before painting, and it is finished only after a
    // full paint.
    if (!file.ready() || !excelimport::paintReport(printLines(), printFont(), printer) || !file.finish()) {
        if (!file.error().isEmpty())
            *error = file.error();
        return false;
    }
    return true;
}

QString TFrmDRBG::documentName()
{
    return forms::documentName(QStringLiteral("导入报告"), QDate::currentDate(), QString());
}

void TFrmDRBG::btxfprintClick()
{
    QString error;
    if (!print(QString(), &error))
        forms::showError(error, QString(), this);
}

void TFrmDRBG::btxfprintPdfClick()
{
    QString file = forms::getSaveFileName(QStringLiteral("输出为PDF文件"),
                                          QDir(forms::documentsFolder()).filePath(documentName() + QStringLiteral(".pdf")),
                                          QStringLiteral("PDF文件 (*.pdf)"), this);
    if (file.isEmpty())
        return;
    // A name typed without the extension gets it; "a.PDF" is kept as typed.
    if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    QString error;
    if (!print(file, &error))
        forms::showError(error, QString(), this);
}

void TFrmDRBG::BtdelClick()
{
    const QString caption = QStringLiteral("提示");
    if (SelectedReportId.isEmpty()) {
        forms::showMessage(QStringLiteral("当前表记录为空。"), caption, this);
        return;
    }
    // The selected rows, or else the current record; three selected rows ask about 3 records.
    std::vector<int> rows = DgDRBB->selectedRows();
    if (rows.empty() && ADOQ.recNo() >= 0)
        rows.push_back(ADOQ.recNo());
    const QString question = rows.size() > 1
                                 ? QStringLiteral("您确定要删除选中的这%1条记录吗？！").arg(rows.size())
                                 : QStringLiteral("您确定要删除这条记录吗？！");
    if (!forms::askYesNo(question, caption, this))
        return;
    QStringList ids;
    const int idCol = ADOQ.fieldIndex(QStringLiteral("ID"));
    // Ids are read by row index, from the last row to the first, without moving the current
    // record.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        ids << ADOQ.text(*it, idCol);
    // ok turns true only when deleteReports returns, so a failure skips the success message and
    // the reload.
    bool ok = false;
    forms::guarded([&] {
        excelimport::deleteReports(conn_, ids);
        ok = true;
    });
    if (!ok)
        return;
    forms::showMessage(QStringLiteral("删除记录成功！"), caption, this);
    // Reopens the same list query, then refills the memo for whatever row is current now.
    forms::guarded([this] {
        ADOQ.close();
        ADOQ.open();
        DgDRBB->refresh();
    });
    DgDRBBCellClick();
}

void TFrmDRBG::spSkinButton2Click()
{
    close();
}
