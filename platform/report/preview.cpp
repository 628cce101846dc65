/*
 * Shows prepared report pages in a scrolling view and wraps that view in a preview dialog with
 * zoom, paging, printing, page set-up, Excel export and the designer. PageView stacks the pages
 * vertically, one stride apart (the page height plus kGap), and works out the scroll ranges and
 * the current page from that stride and the zoom. ReportPreview owns the PreparedReport. Page
 * set-up and design prepare the report anew, and only a successful preparation replaces the pages
 * shown: the view is pointed at the new pages before the old ones are released. Dialogs run
 * through runModal.
 */
#include "platform/report/preview.h"

#include "platform/forms/desktop.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/screenfit.h"
#include "platform/report/designer.h"
#include "platform/report/modal.h"
#include "platform/report/paint.h"
#include "platform/report/progress.h"
#include "platform/report/xlsxexport.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace report {

namespace {

constexpr int kGap = 12;  // pixels around pages

struct Paper {
    const char* name;
    double width, height;  // portrait, mm
};
// Sizes are portrait; the paper box stores each as item data, and an invalid QSizeF marks the
// custom entry that follows.
const Paper kPapers[] = {{"A4", 210, 297}, {"A5", 148, 210}, {"A3", 297, 420}, {"B5", 176, 250}, {"Letter", 215.9, 279.4}};

// A length box for 0..max mm with one decimal; its objectName is the given name.
QDoubleSpinBox* mm(const char* name, QWidget* parent, double max)
{
    auto* b = new QDoubleSpinBox(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setRange(0, max);
    b->setDecimals(1);
    b->setSuffix(QStringLiteral(" mm"));
    return b;
}

QToolButton* button(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

// Preset zoom factors; the zoom box lists them first, then fit-width (-1) and fit-page (-2).
const double kZooms[] = {0.5, 0.75, 1.0, 1.5, 2.0};

}  // namespace

// ---------------------------------------------------------------- PageView

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("PageView"));
    // paintEvent fills the whole viewport itself, grey background included.
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
}

void PageView::setReport(PreparedReport* r)
{
    report_ = r;
    // With -1, the next scroll emits currentPageChanged even when the page is 0.
    lastPage_ = -1;
    updateBars();
    viewport()->update();
}

double PageView::pxPerMm() const
{
    // Zoom 1 is real size at the screen's logical dpi; at 96 dpi that is 3.78 px per mm.
    return zoom_ * logicalDpiX() / 25.4;
}

double PageView::pageStride() const
{
    // For example, A4 at zoom 1 and 96 dpi: 297 × 3.78 ≈ 1122.5 px, plus the 12 px gap, gives a
    // stride of 1134.5.
    return report_ ? report_->pageSize().height() * pxPerMm() + kGap : 0;
}

void PageView::setZoom(double zoom)
{
    // The current page is read before the zoom changes and scrolled back to afterwards, because
    // the same scroll value points elsewhere at a new stride.
    const int page = currentPage();
    // The zoom is kept within 0.1..8.
    zoom_ = std::clamp(zoom, 0.1, 8.0);
    updateBars();
    scrollToPage(page);
    viewport()->update();
}

double PageView::fitWidthZoom() const
{
    if (!report_)
        return 1.0;
    // The viewport width less a gap on each side, divided by the page width at zoom 1. An 800 px
    // viewport and A4 at 96 dpi give 776 / 793.7 ≈ 0.98.
    return std::max(0.1, (viewport()->width() - 2.0 * kGap) / (report_->pageSize().width() * logicalDpiX() / 25.4));
}

double PageView::fitPageZoom() const
{
    if (!report_)
        return 1.0;
    const double h = (viewport()->height() - 2.0 * kGap) / (report_->pageSize().height() * logicalDpiY() / 25.4);
    // A whole page is in view only when both width and height fit, hence the smaller factor,
    // floored at 0.1.
    return std::max(0.1, std::min(fitWidthZoom(), h));
}

void PageView::updateBars()
{
    if (!report_) {
        verticalScrollBar()->setRange(0, 0);
        horizontalScrollBar()->setRange(0, 0);
        return;
    }
    // Total height is every page's stride plus one more gap below the last page.
    const double total = report_->pageCount() * pageStride() + kGap;
    const double width = report_->pageSize().width() * pxPerMm() + 2 * kGap;
    const QSize vp = viewport()->size();
    // The range is capped at 2e9 so that a very long report still fits the scroll bar's int.
    verticalScrollBar()->setRange(0, int(std::max(0.0, std::min(total - vp.height(), 2.0e9))));
    verticalScrollBar()->setPageStep(vp.height());
    horizontalScrollBar()->setRange(0, int(std::max(0.0, width - vp.width())));
    horizontalScrollBar()->setPageStep(vp.width());
}

int PageView::currentPage() const
{
    if (!report_ || report_->pageCount() == 0)
        return 0;
    // The page under a point one third down the viewport counts as current. For example, a scroll
    // of 1000 with a 600 px viewport gives y = 1200, and with a stride of 1134.5 that is index 1.
    const double y = verticalScrollBar()->value() + viewport()->height() / 3.0;
    return std::clamp(int(y / pageStride()), 0, report_->pageCount() - 1);
}

void PageView::scrollToPage(int index)
{
    if (!report_)
        return;
    // Scrolls to the start of the page's stride, so the gap above the page shows; the scroll bar
    // clamps values past its range.
    verticalScrollBar()->setValue(int(index * pageStride()));
}

// fit_ 0 keeps the zoom as set, 1 follows the page width and 2 the whole page; resizeEvent applies
// it again on each resize.
void PageView::setFit(int fit)
{
    fit_ = fit;
    if (fit_ == 1)
        setZoom(fitWidthZoom());
    else if (fit_ == 2)
        setZoom(fitPageZoom());
}

void PageView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    if (fit_)
        setFit(fit_);
    else
        updateBars();
}

// The deltas are ignored because paintEvent draws everything from the scroll values;
// currentPageChanged is emitted only when the page actually changes.
void PageView::scrollContentsBy(int, int)
{
    viewport()->update();
    const int page = currentPage();
    if (page != lastPage_) {
        lastPage_ = page;
        emit currentPageChanged(page);
    }
}

void PageView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), QColor(0x80, 0x80, 0x80));
    if (!report_ || report_->pageCount() == 0)
        return;
    const double px = pxPerMm();
    const QSizeF size = report_->pageSize() * px;
    const double stride = pageStride();
    const double top = verticalScrollBar()->value();
    // A page narrower than the viewport is centred; a wider one starts at kGap and moves with the
    // horizontal scroll.
    const double x = std::max(double(kGap), (viewport()->width() - size.width()) / 2) - horizontalScrollBar()->value();
    // Starts at the page whose stride holds the top edge and stops at the first page that begins
    // below the viewport, so only pages in view are painted.
    int first = std::max(0, int(top / stride));
    for (int i = first; i < report_->pageCount(); ++i) {
        const double y = kGap + i * stride - top;
        if (y > viewport()->height())
            break;
        const QRectF pageRect(x, y, size.width(), size.height());
        // The darker rectangle, offset by 3 px and drawn before the page, shows as its shadow.
        p.fillRect(pageRect.translated(3, 3), QColor(0x50, 0x50, 0x50));
        p.fillRect(pageRect, Qt::white);
        paintPage(p, report_->page(i), pageRect.topLeft(), px);
    }
}

// ---------------------------------------------------------------- PageSetupDialog

PageSetupDialog::PageSetupDialog(const PageSettings& ps, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PageSetupDialog"));
    setWindowTitle(QStringLiteral("页面设置"));
    cbPaper = new QComboBox(this);
    cbPaper->setObjectName(QStringLiteral("cbPaper"));
    for (const Paper& p : kPapers)
        cbPaper->addItem(QString::fromLatin1(p.name), QSizeF(p.width, p.height));
    cbPaper->addItem(QStringLiteral("自定义"), QSizeF());
    edWidth = mm("edWidth", this, 2000);
    edHeight = mm("edHeight", this, 2000);
    rbPortrait = new QRadioButton(QStringLiteral("纵向"), this);
    rbPortrait->setObjectName(QStringLiteral("rbPortrait"));
    rbLandscape = new QRadioButton(QStringLiteral("横向"), this);
    rbLandscape->setObjectName(QStringLiteral("rbLandscape"));
    edLeft = mm("edLeft", this, 500);
    edTop = mm("edTop", this, 500);
    edRight = mm("edRight", this, 500);
    edBottom = mm("edBottom", this, 500);
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    // A paper name matching a preset selects that entry; any other name leaves the last entry,
    // custom.
    int paper = cbPaper->count() - 1;
    for (int i = 0; i < int(std::size(kPapers)); ++i)
        if (ps.paper == QLatin1String(kPapers[i].name))
            paper = i;
    cbPaper->setCurrentIndex(paper);
    edWidth->setValue(ps.width);
    edHeight->setValue(ps.height);
    (ps.landscape ? rbLandscape : rbPortrait)->setChecked(true);
    edLeft->setValue(ps.marginLeft);
    edTop->setValue(ps.marginTop);
    edRight->setValue(ps.marginRight);
    edBottom->setValue(ps.marginBottom);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("纸张"), cbPaper);
    auto pair = [this](QWidget* a, QWidget* b) {
        auto* l = new QHBoxLayout;
        l->addWidget(a);
        l->addWidget(b);
        return l;
    };
    form->addRow(QStringLiteral("宽 × 高"), pair(edWidth, edHeight));
    form->addRow(QStringLiteral("方向"), pair(rbPortrait, rbLandscape));
    form->addRow(QStringLiteral("左、右边距"), pair(edLeft, edRight));
    form->addRow(QStringLiteral("上、下边距"), pair(edTop, edBottom));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // A preset's size is copied with both boxes' signals blocked; otherwise the first of the two
    // updates would mismatch the preset and the custom check below would switch the box to custom.
    connect(cbPaper, &QComboBox::activated, this, [this](int i) {
        const QSizeF size = cbPaper->itemData(i).toSizeF();
        if (size.isValid()) {
            const QSignalBlocker a(edWidth), b(edHeight);
            edWidth->setValue(size.width());
            edHeight->setValue(size.height());
        }
    });
    // Editing a size more than 0.05 mm away from the preset's switches to custom; within that, the
    // one-decimal boxes' rounding still counts as the preset.
    auto custom = [this] {
        const QSizeF size = cbPaper->currentData().toSizeF();
        if (size.isValid() && (std::abs(size.width() - edWidth->value()) > 0.05 || std::abs(size.height() - edHeight->value()) > 0.05))
            cbPaper->setCurrentIndex(cbPaper->count() - 1);
    };
    connect(edWidth, &QDoubleSpinBox::valueChanged, this, custom);
    connect(edHeight, &QDoubleSpinBox::valueChanged, this, custom);
    connect(btnOk, &QPushButton::clicked, this, &PageSetupDialog::okClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

PageSettings PageSetupDialog::settings() const
{
    PageSettings ps;
    const QSizeF size = cbPaper->currentData().toSizeF();
    // The name is the preset's text, or "Custom" when the custom entry is chosen.
    ps.paper = size.isValid() ? cbPaper->currentText() : QStringLiteral("Custom");
    // Width is always the shorter side and height the longer, whatever was typed, so 297 × 210
    // gives width 210 and height 297; orientation comes only from the radio buttons.
    ps.width = std::min(edWidth->value(), edHeight->value());
    ps.height = std::max(edWidth->value(), edHeight->value());
    ps.landscape = rbLandscape->isChecked();
    ps.marginLeft = edLeft->value();
    ps.marginTop = edTop->value();
    ps.marginRight = edRight->value();
    ps.marginBottom = edBottom->value();
    return ps;
}

void PageSetupDialog::okClick()
{
    const PageSettings ps = settings();
    // Refuses, leaving the dialog open, when the shorter side is under 20 mm or the margins leave
    // 10 mm or less of the page across or down.
    if (ps.width < 20 || ps.marginLeft + ps.marginRight >= ps.pageWidth() - 10 ||
        ps.marginTop + ps.marginBottom >= ps.pageHeight() - 10) {
        forms::showWarning(QStringLiteral("纸张太小或边距太大"), QStringLiteral("提示"), this);
        return;
    }
    accept();
}

// ---------------------------------------------------------------- ReportPreview

ReportPreview::ReportPreview(Report& r, std::unique_ptr<PreparedReport> prepared, const PreviewOptions& options,
                             QWidget* parent)
    : QDialog(parent), report_(r), prepared_(std::move(prepared)), options_(options)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(options.caption.isEmpty() ? QStringLiteral("打印预览") : options.caption);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(1024, 760);
    forms::fitOnScreen(this);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 4);
    zoomBox = new QComboBox(this);
    zoomBox->setObjectName(QStringLiteral("zoomBox"));
    for (double z : kZooms)
        zoomBox->addItem(QStringLiteral("%1%").arg(int(z * 100)), z);
    zoomBox->addItem(QStringLiteral("页宽"), -1.0);
    zoomBox->addItem(QStringLiteral("整页"), -2.0);
    btnFirst = button("btnFirst", QStringLiteral("首页"), this);
    btnPrior = button("btnPrior", QStringLiteral("上页"), this);
    pageBox = new QSpinBox(this);
    pageBox->setObjectName(QStringLiteral("pageBox"));
    pageCount = new QLabel(this);
    pageCount->setObjectName(QStringLiteral("pageCount"));
    btnNext = button("btnNext", QStringLiteral("下页"), this);
    btnLast = button("btnLast", QStringLiteral("末页"), this);
    btnPrint = button("btnPrint", QStringLiteral("打印"), this);
    btnPageSetup = button("btnPageSetup", QStringLiteral("页面设置"), this);
    btnExport = button("btnExport", QStringLiteral("导出Excel"), this);
    btnDesign = button("btnDesign", QStringLiteral("设计"), this);
    btnDesign->setVisible(options.allowDesign);
    btnExit = button("btnExit", QStringLiteral("退出"), this);
    bar->addWidget(new QLabel(QStringLiteral("缩放"), this));
    bar->addWidget(zoomBox);
    bar->addSpacing(12);
    for (QWidget* w : std::initializer_list<QWidget*>{btnFirst, btnPrior, pageBox, pageCount, btnNext, btnLast})
        bar->addWidget(w);
    bar->addSpacing(12);
    for (QWidget* w : std::initializer_list<QWidget*>{btnPrint, btnPageSetup, btnExport, btnDesign})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(btnExit);

    view = new PageView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(view, 1);

    view->setReport(prepared_.get());
    view->setZoom(options.zoom);
    // A zoom that is not a preset leaves the 100% entry selected, though the view uses the given
    // zoom.
    int zoomIndex = 2;
    for (int i = 0; i < int(std::size(kZooms)); ++i)
        if (std::abs(kZooms[i] - options.zoom) < 1e-9)
            zoomIndex = i;
    zoomBox->setCurrentIndex(zoomIndex);
    // Sets the page box's range and the count label now; later page moves come in through
    // currentPageChanged.
    pagesChanged();

    connect(zoomBox, &QComboBox::activated, this, &ReportPreview::zoomChanged);
    connect(btnFirst, &QToolButton::clicked, this, [this] { gotoPage(1); });
    // gotoPage clamps, so Prior on page 1 and Next on the last page stay where they are.
    connect(btnPrior, &QToolButton::clicked, this, [this] { gotoPage(currentPage() - 1); });
    connect(btnNext, &QToolButton::clicked, this, [this] { gotoPage(currentPage() + 1); });
    connect(btnLast, &QToolButton::clicked, this, [this] { gotoPage(prepared_->pageCount()); });
    connect(pageBox, &QSpinBox::editingFinished, this, [this] { gotoPage(pageBox->value()); });
    connect(view, &PageView::currentPageChanged, this, [this](int index) {
        // Blocked so that updating the box while scrolling does not send a page change back.
        const QSignalBlocker block(pageBox);
        pageBox->setValue(index + 1);
    });
    connect(btnPrint, &QToolButton::clicked, this, &ReportPreview::printClick);
    connect(btnPageSetup, &QToolButton::clicked, this, &ReportPreview::pageSetupClick);
    connect(btnExport, &QToolButton::clicked, this, &ReportPreview::exportClick);
    connect(btnDesign, &QToolButton::clicked, this, &ReportPreview::designClick);
    connect(btnExit, &QToolButton::clicked, this, &QDialog::accept);
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Runs only on the first show, once the viewport has its real size, which fitWidthZoom depends
    // on.
    if (opened_)
        return;
    opened_ = true;
    // A page wider than the window (a landscape report) opens at the page's
    // width, so its right-hand columns are in sight.
    if (options_.zoom == 1.0 && view->fitWidthZoom() < 1.0) {
        zoomBox->setCurrentIndex(zoomBox->findData(-1.0));
        view->setFit(1);
    }
}

void ReportPreview::pagesChanged()
{
    const int n = prepared_->pageCount();
    const QSignalBlocker block(pageBox);
    // The range is at least 1, so a report with no pages still gives the box a valid range.
    pageBox->setRange(1, std::max(1, n));
    pageBox->setValue(view->currentPage() + 1);
    pageCount->setText(QStringLiteral("/ %1").arg(n));
}

int ReportPreview::currentPage() const
{
    return view->currentPage() + 1;
}

void ReportPreview::gotoPage(int page)
{
    // For example, page 0 becomes 1 and page 12 of 10 becomes 10; with no pages the target is 1.
    page = std::clamp(page, 1, std::max(1, prepared_->pageCount()));
    view->scrollToPage(page - 1);
    const QSignalBlocker block(pageBox);
    pageBox->setValue(page);
}

void ReportPreview::zoomChanged(int index)
{
    const double z = zoomBox->itemData(index).toDouble();
    if (z < 0) {
        // -1 selects fit-width (1) and -2 selects fit-page (2).
        view->setFit(z == -1.0 ? 1 : 2);
    } else {
        // The fit is cleared before the zoom is set, or the next resize would bring the old fit
        // back.
        view->setFit(0);
        view->setZoom(z);
    }
}

void ReportPreview::printClick()
{
    QPrinter printer(QPrinter::HighResolution);
    const PageSettings& ps = prepared_->pageSettings();
    // The printer takes the report's paper size and orientation with no margins; FuzzyMatch lets a
    // size near a standard one take that standard paper.
    printer.setPageLayout(QPageLayout(QPageSize(QSizeF(ps.width, ps.height), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                                      ps.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                                      QPageLayout::Millimeter));
    // The print dialog proposes this name for printing to a PDF file.
    printer.setDocName(forms::documentName(documentTitle(), QDate::currentDate(), windowTitle()));
    QPrintDialog dlg(&printer, this);
    dlg.setObjectName(QStringLiteral("PrintDialog"));
    dlg.setWindowTitle(QStringLiteral("打印"));
    // The dialog offers the report's pages; printPages reads the chosen range back from the
    // printer.
    dlg.setMinMax(1, prepared_->pageCount());
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (runModal(&dlg) != QDialog::Accepted)
        return;
    QString why;
    bool done = false, stopped = false;
    {
        // The progress window lives only in this block, so it is gone before any error box; a stop
        // by the user shows nothing.
        PrepareProgress progress(this, options_.progressAfterMs, QStringLiteral("打印"),
                                 QStringLiteral("正在打印，已完成 %1 / %2 页……"));
        done = printPages(*prepared_, &printer, &why, progress.callback());
        stopped = progress.cancelled();
    }
    if (!done && !stopped)
        forms::showError(why, QStringLiteral("提示"), this);
}

QString ReportPreview::documentTitle() const
{
    // The title is the options' documentTitle, then the caption, then the text of the first page's
    // memo made by "mcaption", else empty.
    if (!options_.documentTitle.isEmpty())
        return options_.documentTitle;
    if (!options_.caption.isEmpty())
        return options_.caption;
    if (prepared_->pageCount() > 0)
        if (const PageItem* caption = prepared_->page(0).find(QStringLiteral("mcaption")))
            return caption->text;
    return {};
}

void ReportPreview::pageSetupClick()
{
    PageSetupDialog dlg(report_.templ().page, this);
    if (runModal(&dlg) != QDialog::Accepted)
        return;
    const PageSettings before = report_.templ().page;
    // The new settings go into the template before preparing; a failed or stopped preparation
    // restores the old ones, and the old pages stay shown.
    report_.templ().page = dlg.settings();
    if (!reprepare())
        report_.templ().page = before;
}

void ReportPreview::exportClick()
{
    QString path = forms::getSaveFileName(QStringLiteral("导出到Excel"), QDir::homePath(),
                                          QStringLiteral("Excel 文件 (*.xlsx)"), this);
    if (path.isEmpty())
        return;
    // ".xlsx" is added when the name lacks it in any case.
    if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        path += QLatin1String(".xlsx");
    QString why;
    bool done = false, stopped = false;
    {
        PrepareProgress progress(this, options_.progressAfterMs, QStringLiteral("导出Excel"),
                                 QStringLiteral("正在导出，已完成 %1 / %2 页……"));
        done = writeXlsx(*prepared_, path, 10, &why, progress.callback());
        stopped = progress.cancelled();
    }
    // A stopped export shows nothing.
    if (stopped)
        return;
    if (!done) {
        forms::showError(why, QStringLiteral("提示"), this);
        return;
    }
    // Opens the written file; when it cannot be opened, the user is told where it went instead.
    if (!forms::openDocument(path))
        forms::showInfo(QStringLiteral("已导出到 %1").arg(QDir::toNativeSeparators(path)), QStringLiteral("提示"), this);
}

void ReportPreview::designClick()
{
    // The page number is taken before the designer runs and returned to after the new pages; if
    // preparing fails, the old pages stay and gotoPage clamps.
    const int page = currentPage();
    // The pages read the datasets; the designer's own preview prepares anew.
    showDesigner(report_, this, options_.protectedNames);
    reprepare();
    gotoPage(page);
}

bool ReportPreview::reprepare()
{
    std::unique_ptr<PreparedReport> p;
    {
        PrepareProgress progress(this, options_.progressAfterMs);
        p = report_.prepare(progress.callback());
    }
    if (!p) {
        // Stopped: the pages shown so far stay.
        if (!report_.cancelled())
            forms::showError(report_.errorString(), QStringLiteral("提示"), this);
        return false;
    }
    // The page is read from the old pages, and the view is switched to the new ones before the
    // move releases the old PreparedReport, so the view never holds a released report.
    const int page = currentPage();
    view->setReport(p.get());
    prepared_ = std::move(p);
    pagesChanged();
    gotoPage(page);
    return true;
}

// Prepares before building the dialog. A failed or stopped preparation returns false with no
// preview, showing an error only when it was not stopped. Once a preview has run, the result is
// true whatever the dialog returned.
bool showPreview(Report& r, QWidget* parent, const PreviewOptions& options)
{
    std::unique_ptr<PreparedReport> p;
    {
        PrepareProgress progress(parent, options.progressAfterMs);
        p = r.prepare(progress.callback());
    }
    if (!p) {
        if (!r.cancelled())
            forms::showError(r.errorString(), QStringLiteral("提示"), parent);
        return false;
    }
    ReportPreview preview(r, std::move(p), options, parent);
    runModal(&preview);
    return true;
}

}  // namespace report
