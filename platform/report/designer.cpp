/*
 * Report designer dialog. It edits a working copy of the report's template (work_) on a
 * DesignCanvas with a property panel, and writes the copy back into the Report only on save, or
 * for the length of a preview. The canvas stacks the bands top to bottom. Each band is a caption
 * strip over a white area scaled by the screen's pixels per millimetre, and its objects are drawn
 * with the same paintPage used for printed pages. Presses select an object, a band or a band's
 * bottom edge, and drags move, resize or change height in half-millimetre steps. The selection
 * travels as {band, object}, with object -1 meaning the band itself. The canvas emits selected and
 * changed, and the dialog answers by rebuilding the tree and refilling the boxes. filling_ stops
 * the boxes' own change signals from writing back while the dialog fills them.
 */
#include "platform/report/designer.h"

#include "platform/forms/dialogs.h"
#include "platform/forms/screenfit.h"
#include "platform/report/engine.h"
#include "platform/report/modal.h"
#include "platform/report/paint.h"
#include "platform/report/preview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QFrame>
#include <QStyle>
#include <QShortcut>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace report {

namespace {

// Pixels of grey caption strip above each band's area. Band captions, hit tests and the canvas
// height all add this.
constexpr double kCaption = 18;  // px above each band's area
constexpr double kBandGap = 4;
constexpr double kHandle = 7;    // px of the resize corner
// Grid step for every drag: positions, sizes and band heights.
constexpr double kSnapMm = 0.5;

// Caption text for each band type, used by the canvas captions, the object tree and the add-band
// menu.
QString bandTitle(BandType t)
{
    switch (t) {
    case BandType::ReportTitle: return QStringLiteral("报表标题");
    case BandType::PageHeader: return QStringLiteral("页眉");
    case BandType::GroupHeader: return QStringLiteral("分组头");
    case BandType::MasterData: return QStringLiteral("主数据");
    case BandType::DetailHeader: return QStringLiteral("明细头");
    case BandType::DetailData: return QStringLiteral("明细数据");
    case BandType::DetailFooter: return QStringLiteral("明细尾");
    case BandType::GroupFooter: return QStringLiteral("分组尾");
    case BandType::Summary: return QStringLiteral("报表合计");
    case BandType::PageFooter: return QStringLiteral("页脚");
    }
    return {};
}

QString kindTitle(ObjectKind k)
{
    switch (k) {
    case ObjectKind::Memo: return QStringLiteral("文本");
    case ObjectKind::Line: return QStringLiteral("线条");
    case ObjectKind::Frame: return QStringLiteral("框");
    case ObjectKind::Picture: return QStringLiteral("图片");
    case ObjectKind::Barcode: return QStringLiteral("条码");
    }
    return {};
}

// Rounds to the nearest half millimetre: 12.26 becomes 12.5 and 12.24 becomes 12.0.
double snapMm(double v)
{
    return std::round(v / kSnapMm) * kSnapMm;
}

QToolButton* tool(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setAutoRaise(true);
    return b;
}

// Millimetre spin box from 0 to max in 0.5 steps with one decimal. The constructor lowers edX's
// minimum and tightens the frame-width box.
QDoubleSpinBox* mmBox(const char* name, QWidget* parent, double max = 2000)
{
    auto* b = new QDoubleSpinBox(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setRange(0, max);
    b->setDecimals(1);
    b->setSingleStep(0.5);
    b->setSuffix(QStringLiteral(" mm"));
    return b;
}

QCheckBox* check(const char* name, const QString& text, QWidget* parent)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

}  // namespace

// ---------------------------------------------------------------- canvas

DesignCanvas::DesignCanvas(Template& t, QWidget* parent) : QWidget(parent), t_(t)
{
    setObjectName(QStringLiteral("DesignCanvas"));
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    relayout();
}

double DesignCanvas::pxPerMm() const
{
    // At 96 dpi this is about 3.78 pixels per millimetre.
    return logicalDpiX() / 25.4;
}

void DesignCanvas::relayout()
{
    // areaTop_ holds each band's area top in pixels. bandArea, hit testing and painting all read
    // it, so this must run after any band is added or removed or changes height. Example at 3.78
    // px/mm with two 10 mm bands: the first area starts at 4+18 = 22, and the second at
    // 22+37.8+4+18 = 81.8.
    areaTop_.clear();
    double y = kBandGap;
    for (const Band& b : t_.bands) {
        areaTop_.push_back(y + kCaption);
        y += kCaption + b.height * pxPerMm() + kBandGap;
    }
    updateGeometry();
    // The scroll area is not widget-resizable, so the canvas has to size itself here.
    resize(sizeHint());
    update();
}

QSize DesignCanvas::sizeHint() const
{
    // Same sum as relayout, plus a 20-pixel margin on both axes.
    double h = kBandGap;
    for (const Band& b : t_.bands)
        h += kCaption + b.height * pxPerMm() + kBandGap;
    return QSize(int(t_.page.pageWidth() * pxPerMm()) + 20, int(h) + 20);
}

QRectF DesignCanvas::bandArea(int band) const
{
    // An index outside areaTop_ gives an empty rect.
    if (band < 0 || band >= int(areaTop_.size()))
        return {};
    return QRectF(0, areaTop_[size_t(band)], t_.page.pageWidth() * pxPerMm(), t_.bands[size_t(band)].height * pxPerMm());
}

QRectF DesignCanvas::objectRect(int band, int object) const
{
    const QRectF area = bandArea(band);
    const QRectF r = t_.bands[size_t(band)].objects[size_t(object)].rect;
    const double px = pxPerMm();
    // Object rects are in millimetres, relative to the left margin and the band's top. Example: a
    // 10 mm margin and x = 5 give 15 × 3.78 ≈ 56.7 px. Each side is at least 2 px, so zero-height
    // lines can still be seen and hit.
    return QRectF((t_.page.marginLeft + r.x()) * px, area.top() + r.y() * px, std::max(r.width() * px, 2.0),
                  std::max(r.height() * px, 2.0));
}

void DesignCanvas::setSelection(DesignSelection s)
{
    sel_ = s;
    update();
}

void DesignCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xe8, 0xe8, 0xe8));
    const double px = pxPerMm();
    const double pageW = t_.page.pageWidth() * px;
    for (size_t i = 0; i < t_.bands.size(); ++i) {
        const Band& b = t_.bands[i];
        const QRectF area = bandArea(int(i));
        const QRectF caption(0, area.top() - kCaption, pageW, kCaption);
        // The caption lights up only when the band itself is selected, not one of its objects.
        const bool bandSelected = sel_.band == int(i) && sel_.object < 0;
        p.fillRect(caption, bandSelected ? QColor(0x9c, 0xc3, 0xf0) : QColor(0xd0, 0xd8, 0xe4));
        p.setPen(Qt::black);
        QString text = QStringLiteral("%1：%2").arg(b.name, bandTitle(b.type));
        if (!b.dataset.isEmpty())
            text += QStringLiteral("（%1）").arg(b.dataset);
        p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
        p.fillRect(area, Qt::white);
        p.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 1, Qt::DotLine));
        p.drawLine(QPointF(t_.page.marginLeft * px, area.top()), QPointF(t_.page.marginLeft * px, area.bottom()));
        p.drawLine(QPointF(pageW - t_.page.marginRight * px, area.top()), QPointF(pageW - t_.page.marginRight * px, area.bottom()));

        // The objects as designed: memo texts unevaluated.
        Page page;
        // Page items are laid out in millimetres from the page's left edge. Shifting by the margin
        // and painting from the area's top-left lines the items up with objectRect.
        const QPointF origin(t_.page.marginLeft, 0);
        for (const ReportObject& o : b.objects) {
            const QRectF r = o.rect.translated(origin);
            PageItem it;
            it.object = o.name;
            it.rect = r;
            switch (o.kind) {
            case ObjectKind::Memo:
                page.items.push_back(textItem(o, r, o.text));
                continue;
            case ObjectKind::Line:
                it.kind = PageItem::Line;
                it.p1 = r.topLeft();
                it.p2 = r.bottomRight();
                it.lineWidth = o.frame.width;
                it.color = o.color;
                break;
            case ObjectKind::Frame:
                it.kind = PageItem::Rect;
                it.frame = o.frame;
                // A frame with no sides ticked is still drawn with all four sides here, so it
                // stays visible on the canvas.
                if (!it.frame.any())
                    it.frame.left = it.frame.top = it.frame.right = it.frame.bottom = true;
                it.color = o.color;
                break;
            case ObjectKind::Picture:
                it.kind = PageItem::Image;
                it.image = o.picture;
                it.keepAspect = o.keepAspect;
                break;
            // A barcode is shown as a framed, centred, wrapped text naming its symbology and data,
            // not as an encoded symbol.
            case ObjectKind::Barcode: {
                ReportObject shown = o;
                shown.hAlign = HAlign::Center;
                shown.wordWrap = true;
                shown.frame.left = shown.frame.top = shown.frame.right = shown.frame.bottom = true;
                page.items.push_back(textItem(shown, r, QStringLiteral("条码 %1\n%2").arg(o.symbology, o.text)));
                continue;
            }
            }
            page.items.push_back(std::move(it));
        }
        p.save();
        // The clip keeps objects that reach past their band from painting over the next band. The
        // dashed outlines are drawn after the restore, so an overflowing object's outline still
        // shows.
        p.setClipRect(area);
        paintPage(p, page, area.topLeft(), px);
        p.restore();
        p.setPen(QPen(QColor(0xa0, 0xa0, 0xff), 1, Qt::DashLine));
        for (size_t k = 0; k < b.objects.size(); ++k)
            p.drawRect(objectRect(int(i), int(k)));
    }
    if (sel_.band >= 0 && sel_.object >= 0) {
        const QRectF r = objectRect(sel_.band, sel_.object);
        p.setPen(QPen(QColor(0x20, 0x60, 0xd0), 1.5));
        p.drawRect(r);
        // Square resize handle centred on the selected object's bottom-right corner.
        p.fillRect(QRectF(r.right() - kHandle / 2, r.bottom() - kHandle / 2, kHandle, kHandle), QColor(0x20, 0x60, 0xd0));
    }
}

void DesignCanvas::mousePressEvent(QMouseEvent* e)
{
    const QPointF at = e->position();
    pressAt_ = at;
    drag_ = Drag::None;
    DesignSelection hit;
    // Objects first (they may reach past their band), then band edges, then bands.
    for (int i = int(t_.bands.size()) - 1; i >= 0 && hit.band < 0; --i) {
        const auto& objs = t_.bands[size_t(i)].objects;
        for (int k = int(objs.size()) - 1; k >= 0; --k) {
            const QRectF r = objectRect(i, k);
            const QRectF handle(r.right() - kHandle, r.bottom() - kHandle, 2 * kHandle, 2 * kHandle);
            if (handle.contains(at) || r.adjusted(-2, -2, 2, 2).contains(at)) {
                hit = {i, k};
                drag_ = handle.contains(at) ? Drag::Resize : Drag::Move;
                startRect_ = objs[size_t(k)].rect;
                break;
            }
        }
    }
    // Within 3 px of an area's bottom a band-height drag starts; otherwise the caption or the area
    // selects the band. The loop stops at the first hit, so the upper band wins where two overlap.
    for (int i = 0; i < int(t_.bands.size()) && hit.band < 0; ++i) {
        const QRectF area = bandArea(i);
        if (std::abs(at.y() - area.bottom()) <= 3 && at.x() <= area.right()) {
            hit = {i, -1};
            drag_ = Drag::BandHeight;
            startHeight_ = t_.bands[size_t(i)].height;
        } else if (area.adjusted(0, -kCaption, 0, 0).contains(at)) {
            hit = {i, -1};
        }
    }
    // A miss leaves hit at its default and clears the selection. Every press emits selected.
    sel_ = hit;
    update();
    emit selected(sel_);
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* e)
{
    if (drag_ == Drag::None || !(e->buttons() & Qt::LeftButton) || sel_.band < 0)
        return;
    const double px = pxPerMm();
    // The offset is in millimetres from the press point. Each move applies it to the saved start
    // values rather than adding steps, so the snapping never builds up error.
    const QPointF d = (e->position() - pressAt_) / px;
    if (drag_ == Drag::BandHeight) {
        // Height is clamped at zero. relayout is needed because every band below shifts.
        // changed(false) means the tree structure is unchanged.
        t_.bands[size_t(sel_.band)].height = std::max(0.0, snapMm(startHeight_ + d.y()));
        relayout();
        emit changed(false);
        return;
    }
    if (sel_.object < 0)
        return;
    QRectF& r = t_.bands[size_t(sel_.band)].objects[size_t(sel_.object)].rect;
    if (drag_ == Drag::Move) {
        // x may reach -marginLeft, which is the page edge. y is unclamped while dragging; the
        // release either moves the object to another band or puts a negative y back to 0.
        r.moveTo(std::max(-t_.page.marginLeft, snapMm(startRect_.x() + d.x())), snapMm(startRect_.y() + d.y()));
    } else {
        // Width and height are clamped at zero, so a drag past the top-left corner leaves a
        // zero-size object.
        r.setWidth(std::max(0.0, snapMm(startRect_.width() + d.x())));
        r.setHeight(std::max(0.0, snapMm(startRect_.height() + d.y())));
    }
    update();
    emit changed(false);
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent*)
{
    const Drag was = drag_;
    drag_ = Drag::None;
    if (was != Drag::Move || sel_.band < 0 || sel_.object < 0)
        return;
    // Dropped on another band: the object goes there, where it was dropped.
    const QRectF r = objectRect(sel_.band, sel_.object);
    // The object's pixel centre is tested against each other band's caption plus area. A centre in
    // the gap between two bands matches no band.
    const double centre = r.center().y();
    for (int i = 0; i < int(t_.bands.size()); ++i) {
        const QRectF area = bandArea(i).adjusted(0, -kCaption, 0, 0);
        if (i == sel_.band || centre < area.top() || centre > area.bottom())
            continue;
        Band& from = t_.bands[size_t(sel_.band)];
        ReportObject o = from.objects[size_t(sel_.object)];
        // The new top is measured from the target area in millimetres, snapped, and kept at least
        // 0. Example: a top at 100 px, a target area at 81.8 px and 3.78 px/mm give 4.81, which
        // snaps to 5.0.
        o.rect.moveTop(std::max(0.0, snapMm((r.top() - bandArea(i).top()) / pxPerMm())));
        from.objects.erase(from.objects.begin() + sel_.object);
        // The object is appended, so it draws on top and the new selection is the last index.
        t_.bands[size_t(i)].objects.push_back(o);
        sel_ = {i, int(t_.bands[size_t(i)].objects.size()) - 1};
        update();
        // changed(true) because the tree must show the object under its new band.
        emit changed(true);
        emit selected(sel_);
        return;
    }
    // Kept inside its band.
    QRectF& mm = t_.bands[size_t(sel_.band)].objects[size_t(sel_.object)].rect;
    // An object dragged above its band's top is pushed back to y = 0.
    if (mm.y() < 0) {
        mm.moveTop(0);
        update();
        emit changed(false);
    }
}

// ---------------------------------------------------------------- designer

ReportDesigner::ReportDesigner(Report& r, const QStringList& protectedNames, QWidget* parent)
    : QDialog(parent), report_(r), work_(r.templ()), protected_(protectedNames)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(r.fileName().isEmpty() ? QStringLiteral("新报表") : r.fileName()));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1200, 800);
    // Lets the 1200 by 800 request shrink on smaller screens.
    forms::fitOnScreen(this);

    auto* bar = new QHBoxLayout;
    btnAddMemo = tool("btnAddMemo", QStringLiteral("文本"), this);
    btnAddLine = tool("btnAddLine", QStringLiteral("线条"), this);
    btnAddFrame = tool("btnAddFrame", QStringLiteral("框"), this);
    btnAddPicture = tool("btnAddPicture", QStringLiteral("图片"), this);
    btnAddBarcode = tool("btnAddBarcode", QStringLiteral("条码"), this);
    btnAddBand = tool("btnAddBand", QStringLiteral("添加栏"), this);
    btnDelete = tool("btnDelete", QStringLiteral("删除"), this);
    btnPreview = tool("btnPreview", QStringLiteral("预览"), this);
    btnSave = tool("btnSave", QStringLiteral("保存"), this);
    btnClose = tool("btnClose", QStringLiteral("关闭"), this);
    // Each menu entry inserts a band of that type through addBand.
    auto* bandMenu = new QMenu(btnAddBand);
    for (BandType t : {BandType::ReportTitle, BandType::PageHeader, BandType::GroupHeader, BandType::MasterData,
                       BandType::DetailHeader, BandType::DetailData, BandType::DetailFooter, BandType::GroupFooter,
                       BandType::Summary, BandType::PageFooter})
        bandMenu->addAction(bandTitle(t), this, [this, t] { addBand(t); });
    btnAddBand->setMenu(bandMenu);
    btnAddBand->setPopupMode(QToolButton::InstantPopup);
    for (QWidget* w : std::initializer_list<QWidget*>{btnAddMemo, btnAddLine, btnAddFrame, btnAddPicture, btnAddBarcode,
                                                      btnAddBand, btnDelete, btnPreview, btnSave})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(btnClose);

    objectTree = new QTreeWidget(this);
    objectTree->setObjectName(QStringLiteral("objectTree"));
    objectTree->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("类型")});
    objectTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    canvas = new DesignCanvas(work_, this);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("canvasScroll"));
    scroll->setWidget(canvas);
    // The canvas keeps its own size from relayout, and the scroll area scrolls over it.
    scroll->setWidgetResizable(false);

    // Object properties.
    objectBox_ = new QGroupBox(QStringLiteral("对象属性"), this);
    auto* of = new QFormLayout(objectBox_);
    edName = new QLineEdit(objectBox_);
    edName->setObjectName(QStringLiteral("edName"));
    cbBand = new QComboBox(objectBox_);
    cbBand->setObjectName(QStringLiteral("cbBand"));
    edText = new QPlainTextEdit(objectBox_);
    edText->setObjectName(QStringLiteral("edText"));
    edText->setMaximumHeight(90);
    cbFont = new QFontComboBox(objectBox_);
    cbFont->setObjectName(QStringLiteral("cbFont"));
    edFontSize = new QDoubleSpinBox(objectBox_);
    edFontSize->setObjectName(QStringLiteral("edFontSize"));
    edFontSize->setRange(4, 96);
    edFontSize->setDecimals(1);
    cbBold = check("cbBold", QStringLiteral("粗体"), objectBox_);
    cbItalic = check("cbItalic", QStringLiteral("斜体"), objectBox_);
    cbUnderline = check("cbUnderline", QStringLiteral("下划线"), objectBox_);
    cbHAlign = new QComboBox(objectBox_);
    cbHAlign->setObjectName(QStringLiteral("cbHAlign"));
    cbHAlign->addItems({QStringLiteral("左"), QStringLiteral("中"), QStringLiteral("右")});
    cbVAlign = new QComboBox(objectBox_);
    cbVAlign->setObjectName(QStringLiteral("cbVAlign"));
    cbVAlign->addItems({QStringLiteral("上"), QStringLiteral("中"), QStringLiteral("下")});
    cbWordWrap = check("cbWordWrap", QStringLiteral("自动换行"), objectBox_);
    cbStretch = check("cbStretch", QStringLiteral("自动伸展"), objectBox_);
    edFormat = new QLineEdit(objectBox_);
    edFormat->setObjectName(QStringLiteral("edFormat"));
    edFormat->setPlaceholderText(QStringLiteral("如 0.00"));
    cbFrameLeft = check("cbFrameLeft", QStringLiteral("左"), objectBox_);
    cbFrameTop = check("cbFrameTop", QStringLiteral("上"), objectBox_);
    cbFrameRight = check("cbFrameRight", QStringLiteral("右"), objectBox_);
    cbFrameBottom = check("cbFrameBottom", QStringLiteral("下"), objectBox_);
    edFrameWidth = mmBox("edFrameWidth", objectBox_, 5);
    edFrameWidth->setDecimals(2);
    edFrameWidth->setSingleStep(0.1);
    cbSymbology = new QComboBox(objectBox_);
    cbSymbology->setObjectName(QStringLiteral("cbSymbology"));
    cbSymbology->addItems(barcodeSymbologies());
    edX = mmBox("edX", objectBox_);
    // Negative x matches the drag limit, which lets objects sit left of the margin.
    edX->setMinimum(-100);
    edY = mmBox("edY", objectBox_);
    edW = mmBox("edW", objectBox_);
    edH = mmBox("edH", objectBox_);
    auto row = [](std::initializer_list<QWidget*> ws) {
        auto* l = new QHBoxLayout;
        for (QWidget* w : ws)
            l->addWidget(w);
        l->addStretch();
        return l;
    };
    of->addRow(QStringLiteral("名称"), edName);
    of->addRow(QStringLiteral("所在栏"), cbBand);
    of->addRow(QStringLiteral("内容"), edText);
    of->addRow(QStringLiteral("字体"), cbFont);
    of->addRow(QStringLiteral("字号"), row({edFontSize, cbBold, cbItalic, cbUnderline}));
    of->addRow(QStringLiteral("对齐"), row({cbHAlign, cbVAlign, cbWordWrap, cbStretch}));
    of->addRow(QStringLiteral("数字格式"), edFormat);
    of->addRow(QStringLiteral("边框"), row({cbFrameLeft, cbFrameTop, cbFrameRight, cbFrameBottom, edFrameWidth}));
    of->addRow(QStringLiteral("条码类型"), cbSymbology);
    of->addRow(QStringLiteral("位置"), row({edX, edY}));
    of->addRow(QStringLiteral("大小"), row({edW, edH}));

    // Band properties.
    bandBox_ = new QGroupBox(QStringLiteral("栏属性"), this);
    auto* bf = new QFormLayout(bandBox_);
    edBandHeight = mmBox("edBandHeight", bandBox_);
    cbDataset = new QComboBox(bandBox_);
    cbDataset->setObjectName(QStringLiteral("cbDataset"));
    cbDataset->setEditable(true);
    // The report's aliases, plus the two default names addBand gives data bands, each added only
    // if it is not already there in any letter case.
    QStringList aliases = r.aliases();
    for (const char* a : {"RMDBDataSet1", "RMDBDataSet2"})
        if (!aliases.contains(QString::fromLatin1(a), Qt::CaseInsensitive))
            aliases << QString::fromLatin1(a);
    cbDataset->addItems(aliases);
    edCondition = new QLineEdit(bandBox_);
    edCondition->setObjectName(QStringLiteral("edCondition"));
    edMasterLink = new QLineEdit(bandBox_);
    edMasterLink->setObjectName(QStringLiteral("edMasterLink"));
    edMasterLink->setPlaceholderText(QStringLiteral("明细字段=主字段"));
    cbGroup = new QComboBox(bandBox_);
    cbGroup->setObjectName(QStringLiteral("cbGroup"));
    cbNewPage = check("cbNewPage", QStringLiteral("每个新起一页"), bandBox_);
    cbReprint = check("cbReprint", QStringLiteral("明细跨页时在新页重印"), bandBox_);
    bf->addRow(QStringLiteral("高度"), edBandHeight);
    bf->addRow(QStringLiteral("数据集"), cbDataset);
    bf->addRow(QStringLiteral("分组条件"), edCondition);
    bf->addRow(QStringLiteral("主从关联"), edMasterLink);
    bf->addRow(QStringLiteral("对应分组头"), cbGroup);
    bf->addRow(QString(), cbNewPage);
    bf->addRow(QString(), cbReprint);

    // The two property boxes are taller than a 768-pixel screen leaves: they
    // scroll, so the window fits the screen and nothing is cut off.
    auto* props = new QWidget;
    auto* propsLayout = new QVBoxLayout(props);
    propsLayout->setContentsMargins(0, 0, 0, 0);
    propsLayout->addWidget(objectBox_);
    propsLayout->addWidget(bandBox_);
    propsLayout->addStretch();
    auto* propsScroll = new QScrollArea;
    propsScroll->setObjectName(QStringLiteral("propertiesScroll"));
    propsScroll->setFrameShape(QFrame::NoFrame);
    propsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    propsScroll->setWidgetResizable(true);
    propsScroll->setWidget(props);
    // Room for the content plus a vertical scroll bar, so the bar never covers the fields;
    // horizontal scrolling is off.
    propsScroll->setMinimumWidth(props->sizeHint().width() +
                                 propsScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(objectTree, 1);
    sideLayout->addWidget(propsScroll, 2);
    auto* split = new QSplitter(this);
    split->addWidget(scroll);
    split->addWidget(side);
    split->setStretchFactor(0, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split, 1);

    connect(btnAddMemo, &QToolButton::clicked, this, [this] { addObject(ObjectKind::Memo); });
    connect(btnAddLine, &QToolButton::clicked, this, [this] { addObject(ObjectKind::Line); });
    connect(btnAddFrame, &QToolButton::clicked, this, [this] { addObject(ObjectKind::Frame); });
    connect(btnAddPicture, &QToolButton::clicked, this, [this] { addObject(ObjectKind::Picture); });
    connect(btnAddBarcode, &QToolButton::clicked, this, [this] { addObject(ObjectKind::Barcode); });
    connect(btnDelete, &QToolButton::clicked, this, &ReportDesigner::deleteClick);
    // WidgetShortcut makes Delete act only while the canvas has focus, so Delete inside the text
    // boxes still edits text.
    auto* del = new QShortcut(QKeySequence::Delete, canvas);
    del->setContext(Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, &ReportDesigner::deleteClick);
    connect(btnPreview, &QToolButton::clicked, this, &ReportDesigner::previewClick);
    connect(btnSave, &QToolButton::clicked, this, &ReportDesigner::saveClick);
    connect(btnClose, &QToolButton::clicked, this, &ReportDesigner::closeClick);
    // Each tree item carries its band and object indices. filling_ ignores the changes that
    // rebuildTree itself causes with setCurrentItem.
    connect(objectTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (filling_ || !item)
            return;
        canvas->setSelection({item->data(0, Qt::UserRole).toInt(), item->data(0, Qt::UserRole + 1).toInt()});
        showSelection();
    });
    connect(canvas, &DesignCanvas::selected, this, [this](DesignSelection) {
        rebuildTree();
        showSelection();
    });
    connect(canvas, &DesignCanvas::changed, this, [this](bool structure) {
        touched(structure);
        showSelection();
    });
    connect(edName, &QLineEdit::editingFinished, this, &ReportDesigner::renameFromBox);
    // activated fires only on the user's pick, not when showSelection sets the index.
    connect(cbBand, &QComboBox::activated, this, [this](int i) { moveToBand(i); });
    // textChanged also fires on setPlainText; filling_ keeps that from writing back.
    connect(edText, &QPlainTextEdit::textChanged, this, &ReportDesigner::applyObject);
    connect(cbFont, &QFontComboBox::currentFontChanged, this, &ReportDesigner::applyObject);
    for (QDoubleSpinBox* b : {edFontSize, edFrameWidth, edX, edY, edW, edH})
        connect(b, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::applyObject);
    for (QCheckBox* c : {cbBold, cbItalic, cbUnderline, cbWordWrap, cbStretch, cbFrameLeft, cbFrameTop, cbFrameRight, cbFrameBottom})
        connect(c, &QCheckBox::toggled, this, &ReportDesigner::applyObject);
    for (QComboBox* c : {cbHAlign, cbVAlign, cbSymbology})
        connect(c, &QComboBox::currentIndexChanged, this, &ReportDesigner::applyObject);
    // textEdited reacts only to typing, not to setText from showSelection.
    connect(edFormat, &QLineEdit::textEdited, this, &ReportDesigner::applyObject);
    connect(edBandHeight, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::applyBand);
    connect(cbDataset, &QComboBox::currentTextChanged, this, &ReportDesigner::applyBand);
    connect(edCondition, &QLineEdit::textEdited, this, &ReportDesigner::applyBand);
    connect(edMasterLink, &QLineEdit::textEdited, this, &ReportDesigner::applyBand);
    connect(cbGroup, &QComboBox::currentTextChanged, this, &ReportDesigner::applyBand);
    connect(cbNewPage, &QCheckBox::toggled, this, &ReportDesigner::applyBand);
    connect(cbReprint, &QCheckBox::toggled, this, &ReportDesigner::applyBand);

    rebuildTree();
    showSelection();
}

bool ReportDesigner::isProtected(const QString& name) const
{
    // Protected names ignore case, so "Memo1" matches "memo1".
    return protected_.contains(name, Qt::CaseInsensitive);
}

bool ReportDesigner::askProtected(const QString& name, const QString& what)
{
    // Yes/No question built from the name and the action; Yes lets the action go on.
    return forms::askYesNo(QStringLiteral("程序按名称“%1”填写这个对象的内容，%2后程序就不能再填写它。确定要%2吗？").arg(name, what),
                           QStringLiteral("提示"), this);
}

ReportObject* ReportDesigner::selectedObject()
{
    // Indices are checked against work_ because a selection can outlive an erase. The returned
    // pointer points into the band's object vector and goes stale after any insert or erase there.
    const DesignSelection s = canvas->selection();
    if (s.band < 0 || s.band >= int(work_.bands.size()) || s.object < 0 ||
        s.object >= int(work_.bands[size_t(s.band)].objects.size()))
        return nullptr;
    return &work_.bands[size_t(s.band)].objects[size_t(s.object)];
}

Band* ReportDesigner::selectedBand()
{
    const DesignSelection s = canvas->selection();
    return s.band >= 0 && s.band < int(work_.bands.size()) ? &work_.bands[size_t(s.band)] : nullptr;
}

void ReportDesigner::select(const QString& name)
{
    // A band name match selects the band and ends the search. Otherwise each band's objects are
    // checked, and a later match replaces an earlier one.
    for (size_t i = 0; i < work_.bands.size(); ++i) {
        if (work_.bands[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            canvas->setSelection({int(i), -1});
            break;
        }
        for (size_t k = 0; k < work_.bands[i].objects.size(); ++k)
            if (work_.bands[i].objects[k].name.compare(name, Qt::CaseInsensitive) == 0)
                canvas->setSelection({int(i), int(k)});
    }
    rebuildTree();
    showSelection();
}

void ReportDesigner::rebuildTree()
{
    // filling_ stays set while items are created and made current, so currentItemChanged does not
    // set the selection back.
    filling_ = true;
    objectTree->clear();
    const DesignSelection s = canvas->selection();
    QTreeWidgetItem* current = nullptr;
    for (size_t i = 0; i < work_.bands.size(); ++i) {
        const Band& b = work_.bands[i];
        auto* bi = new QTreeWidgetItem(objectTree, {b.name, bandTitle(b.type)});
        // UserRole holds the band index and UserRole+1 the object index, with -1 for a band row.
        bi->setData(0, Qt::UserRole, int(i));
        bi->setData(0, Qt::UserRole + 1, -1);
        if (s.band == int(i) && s.object < 0)
            current = bi;
        for (size_t k = 0; k < b.objects.size(); ++k) {
            const ReportObject& o = b.objects[k];
            auto* oi = new QTreeWidgetItem(bi, {o.name, kindTitle(o.kind)});
            oi->setData(0, Qt::UserRole, int(i));
            oi->setData(0, Qt::UserRole + 1, int(k));
            if (s.band == int(i) && s.object == int(k))
                current = oi;
        }
    }
    objectTree->expandAll();
    if (current)
        objectTree->setCurrentItem(current);
    filling_ = false;
}

void ReportDesigner::showSelection()
{
    filling_ = true;
    const ReportObject* o = selectedObject();
    const Band* b = selectedBand();
    // The band box is refilled each time from work_, so its index always equals the band index.
    cbBand->clear();
    for (const Band& x : work_.bands)
        cbBand->addItem(x.name);
    if (o) {
        edName->setText(o->name);
        cbBand->setCurrentIndex(canvas->selection().band);
        // Setting the text only when it differs keeps the cursor in place if the box is refilled
        // while the user types.
        if (edText->toPlainText() != o->text)
            edText->setPlainText(o->text);
        cbFont->setCurrentFont(QFont(o->font.family));
        edFontSize->setValue(o->font.size);
        cbBold->setChecked(o->font.bold);
        cbItalic->setChecked(o->font.italic);
        cbUnderline->setChecked(o->font.underline);
        cbHAlign->setCurrentIndex(int(o->hAlign));
        cbVAlign->setCurrentIndex(int(o->vAlign));
        cbWordWrap->setChecked(o->wordWrap);
        cbStretch->setChecked(o->stretch);
        edFormat->setText(o->displayFormat);
        cbFrameLeft->setChecked(o->frame.left);
        cbFrameTop->setChecked(o->frame.top);
        cbFrameRight->setChecked(o->frame.right);
        cbFrameBottom->setChecked(o->frame.bottom);
        edFrameWidth->setValue(o->frame.width);
        cbSymbology->setCurrentText(o->symbology);
        edX->setValue(o->rect.x());
        edY->setValue(o->rect.y());
        edW->setValue(o->rect.width());
        edH->setValue(o->rect.height());
    } else if (b) {
        edName->setText(b->name);
        edBandHeight->setValue(b->height);
        cbDataset->setCurrentText(b->dataset);
        // Each band field is enabled only for the band types that use it: dataset for data bands,
        // condition for group headers, link for detail data, group for group footers.
        cbDataset->setEnabled(b->type == BandType::MasterData || b->type == BandType::DetailData);
        edCondition->setText(b->condition);
        edCondition->setEnabled(b->type == BandType::GroupHeader);
        edMasterLink->setText(b->masterLink);
        edMasterLink->setEnabled(b->type == BandType::DetailData);
        cbGroup->clear();
        for (const Band& x : work_.bands)
            if (x.type == BandType::GroupHeader)
                cbGroup->addItem(x.name);
        cbGroup->setCurrentText(b->group);
        cbGroup->setEnabled(b->type == BandType::GroupFooter);
        cbNewPage->setChecked(b->startNewPage);
        cbNewPage->setEnabled(b->type == BandType::MasterData || b->type == BandType::GroupHeader);
        cbReprint->setChecked(b->reprint);
        cbReprint->setEnabled(b->type == BandType::MasterData);
    }
    // The name box also renames a band.
    objectBox_->setEnabled(o || b);
    // Every object field is first enabled or disabled as a block, then the barcode and text fields
    // are narrowed by kind.
    for (QWidget* w : std::initializer_list<QWidget*>{cbBand, edText, cbFont, edFontSize, cbBold, cbItalic, cbUnderline,
                                                      cbHAlign, cbVAlign, cbWordWrap, cbStretch, edFormat, cbFrameLeft,
                                                      cbFrameTop, cbFrameRight, cbFrameBottom, edFrameWidth, cbSymbology,
                                                      edX, edY, edW, edH})
        w->setEnabled(o != nullptr);
    if (o) {
        cbSymbology->setEnabled(o->kind == ObjectKind::Barcode);
        // Text is editable only for memos and barcodes; other kinds ignore it in applyObject.
        edText->setEnabled(o->kind == ObjectKind::Memo || o->kind == ObjectKind::Barcode);
    }
    // The band box is live only when a band is selected with no object.
    bandBox_->setEnabled(b != nullptr && !o);
    if (!o && !b)
        edName->clear();
    filling_ = false;
}

void ReportDesigner::touched(bool structure)
{
    // A structure change rebuilds the tree; any other change only repaints.
    modified_ = true;
    if (structure)
        rebuildTree();
    canvas->update();
}

void ReportDesigner::applyObject()
{
    // Any box change writes every box back to the object at once, not just the box that changed.
    if (filling_)
        return;
    ReportObject* o = selectedObject();
    if (!o)
        return;
    if (o->kind == ObjectKind::Memo || o->kind == ObjectKind::Barcode)
        o->setText(edText->toPlainText());
    o->font.family = cbFont->currentFont().family();
    o->font.size = edFontSize->value();
    o->font.bold = cbBold->isChecked();
    o->font.italic = cbItalic->isChecked();
    o->font.underline = cbUnderline->isChecked();
    o->hAlign = HAlign(cbHAlign->currentIndex());
    o->vAlign = VAlign(cbVAlign->currentIndex());
    o->wordWrap = cbWordWrap->isChecked();
    o->stretch = cbStretch->isChecked();
    o->displayFormat = edFormat->text().trimmed();
    o->frame.left = cbFrameLeft->isChecked();
    o->frame.top = cbFrameTop->isChecked();
    o->frame.right = cbFrameRight->isChecked();
    o->frame.bottom = cbFrameBottom->isChecked();
    o->frame.width = edFrameWidth->value();
    if (o->kind == ObjectKind::Barcode)
        o->symbology = cbSymbology->currentText();
    // Position and size come straight from the four boxes, in millimetres.
    o->rect = QRectF(edX->value(), edY->value(), edW->value(), edH->value());
    touched();
}

void ReportDesigner::applyBand()
{
    // Band boxes stay filled while an object is selected, and must not write to the band then.
    if (filling_ || selectedObject())
        return;
    Band* b = selectedBand();
    if (!b)
        return;
    b->height = edBandHeight->value();
    if (b->type == BandType::MasterData || b->type == BandType::DetailData)
        b->dataset = cbDataset->currentText().trimmed();
    if (b->type == BandType::GroupHeader)
        b->condition = edCondition->text().trimmed();
    if (b->type == BandType::DetailData)
        b->masterLink = edMasterLink->text().trimmed();
    if (b->type == BandType::GroupFooter)
        b->group = cbGroup->currentText();
    b->startNewPage = cbNewPage->isChecked();
    // reprint is forced false for every type except MasterData, whatever the box shows.
    b->reprint = b->type == BandType::MasterData && cbReprint->isChecked();
    // A height change moves every band below, so the layout is redone.
    canvas->relayout();
    touched();
}

void ReportDesigner::renameFromBox()
{
    if (filling_)
        return;
    ReportObject* o = selectedObject();
    Band* b = selectedBand();
    QString* name = o ? &o->name : b ? &b->name : nullptr;
    if (!name)
        return;
    const QString wanted = edName->text().trimmed();
    // Checks run in order: unchanged, empty, taken, protected. Each refusal puts the old name back
    // in the box.
    if (wanted == *name)
        return;
    auto revert = [this, name] {
        // The box's signals are blocked while the old name is put back.
        const QSignalBlocker block(edName);
        edName->setText(*name);
    };
    if (wanted.isEmpty()) {
        forms::showWarning(QStringLiteral("名称不能为空"), QStringLiteral("提示"), this);
        revert();
        return;
    }
    // A change of letter case only, such as "memo1" to "Memo1", skips the taken check so it does
    // not trip over the object's own name.
    if (wanted.compare(*name, Qt::CaseInsensitive) != 0 && work_.nameTaken(wanted)) {
        forms::showWarning(QStringLiteral("名称“%1”已被使用").arg(wanted), QStringLiteral("提示"), this);
        revert();
        return;
    }
    if (o && isProtected(o->name) && !askProtected(o->name, QStringLiteral("改名"))) {
        revert();
        return;
    }
    if (b && !o) {
        // Bands are named by Sum(...) and group footers.
        for (Band& x : work_.bands)
            if (x.group.compare(*name, Qt::CaseInsensitive) == 0)
                x.group = wanted;
    }
    *name = wanted;
    // touched(true) so the tree shows the new name.
    touched(true);
}

void ReportDesigner::moveToBand(int band)
{
    if (filling_)
        return;
    const DesignSelection s = canvas->selection();
    if (s.object < 0 || band < 0 || band >= int(work_.bands.size()) || band == s.band)
        return;
    Band& from = work_.bands[size_t(s.band)];
    // The object is copied before the erase, because the erase invalidates the reference into the
    // source band.
    ReportObject o = from.objects[size_t(s.object)];
    from.objects.erase(from.objects.begin() + s.object);
    // The top is pulled up so the object fits in the target band, but never below 0. Example: y 8,
    // height 6 and a 10 mm target give min(8, 4) = 4.
    o.rect.moveTop(std::min(o.rect.y(), std::max(0.0, work_.bands[size_t(band)].height - o.rect.height())));
    work_.bands[size_t(band)].objects.push_back(o);
    canvas->setSelection({band, int(work_.bands[size_t(band)].objects.size()) - 1});
    touched(true);
    showSelection();
}

void ReportDesigner::addObject(ObjectKind kind)
{
    if (work_.bands.empty()) {
        forms::showWarning(QStringLiteral("请先添加一个栏"), QStringLiteral("提示"), this);
        return;
    }
    // The selected band, or band 0 when nothing is selected.
    const int band = std::max(0, canvas->selection().band);
    ReportObject o;
    o.kind = kind;
    o.name = work_.freeName(objectKindName(kind));
    // Default size is 40 mm wide, with a height equal to the band height clamped to between 1 and
    // 6 mm.
    o.rect = QRectF(0, 0, 40, std::min(6.0, std::max(1.0, work_.bands[size_t(band)].height)));
    switch (kind) {
    case ObjectKind::Memo:
        o.text = o.name;
        break;
    case ObjectKind::Line:
        // With zero height the line runs from top-left to bottom-right, which makes it horizontal.
        o.rect.setHeight(0);
        break;
    case ObjectKind::Picture: {
        const QString file = forms::getOpenFileName(QStringLiteral("选择图片"), QString(),
                                                    QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp)"), this);
        // A cancelled dialog or an unreadable file adds nothing.
        if (file.isEmpty())
            return;
        if (!o.picture.load(file)) {
            forms::showError(QStringLiteral("图片文件 %1 无法读取").arg(file), QStringLiteral("提示"), this);
            return;
        }
        o.rect.setSize(QSizeF(30, 20));
        break;
    }
    case ObjectKind::Barcode:
        o.text = QStringLiteral("123456");
        o.rect.setSize(QSizeF(40, 12));
        break;
    case ObjectKind::Frame:
        o.frame.left = o.frame.top = o.frame.right = o.frame.bottom = true;
        break;
    }
    work_.bands[size_t(band)].objects.push_back(o);
    canvas->setSelection({band, int(work_.bands[size_t(band)].objects.size()) - 1});
    touched(true);
    showSelection();
}

void ReportDesigner::addBand(BandType type)
{
    Band b;
    b.type = type;
    b.name = work_.freeName(bandTypeName(type));
    b.height = 10;
    if (type == BandType::MasterData)
        b.dataset = QStringLiteral("RMDBDataSet1");
    else if (type == BandType::DetailData)
        b.dataset = QStringLiteral("RMDBDataSet2");
    // Placed after the last band of an earlier or the same kind, so the canvas reads top down.
    size_t at = 0;
    // The band goes after the last band whose BandType value is not above the new one. Example:
    // existing types with values 1, 3 and 9, adding 5, inserts at index 2.
    for (size_t i = 0; i < work_.bands.size(); ++i)
        if (int(work_.bands[i].type) <= int(type))
            at = i + 1;
    work_.bands.insert(work_.bands.begin() + long(at), b);
    // relayout comes before setSelection so that areaTop_ already covers the new band.
    canvas->relayout();
    canvas->setSelection({int(at), -1});
    touched(true);
    showSelection();
}

void ReportDesigner::deleteClick()
{
    const DesignSelection s = canvas->selection();
    // A deleted object leaves its band selected.
    if (ReportObject* o = selectedObject()) {
        if (isProtected(o->name) && !askProtected(o->name, QStringLiteral("删除")))
            return;
        Band& b = work_.bands[size_t(s.band)];
        b.objects.erase(b.objects.begin() + s.object);
        canvas->setSelection({s.band, -1});
    } else if (Band* b = selectedBand()) {
        // Each protected object in the band is asked about in turn; any No cancels the whole
        // delete before the final question.
        for (const ReportObject& o : b->objects)
            if (isProtected(o.name) && !askProtected(o.name, QStringLiteral("删除")))
                return;
        if (!forms::askYesNo(QStringLiteral("确定要删除栏“%1”和其中的对象吗？").arg(b->name), QStringLiteral("提示"), this))
            return;
        // Any selection pointing at a later band is stale after the erase, so the selection is
        // cleared and the layout redone.
        work_.bands.erase(work_.bands.begin() + s.band);
        canvas->setSelection({});
        canvas->relayout();
    } else {
        return;
    }
    touched(true);
    showSelection();
}

void ReportDesigner::previewClick()
{
    // The report's own bindings and page-start handler, with the template as designed.
    Template kept = report_.templ();
    // The designed template is swapped in only for the preview, and the kept one is always put
    // back afterwards.
    report_.templ() = work_;
    PreviewOptions o;
    o.caption = QStringLiteral("预览");
    o.allowDesign = false;
    showPreview(report_, this, o);
    // Page set-up changed inside the preview is copied into work_ and counts as a change.
    if (!(report_.templ().page == work_.page)) {  // page set-up in the preview
        work_.page = report_.templ().page;
        touched();
        canvas->relayout();
    }
    report_.templ() = std::move(kept);
}

bool ReportDesigner::saveClick()
{
    const QStringList problems = work_.nameProblems();
    // Name problems block the save, and all of them are shown together.
    if (!problems.isEmpty()) {
        forms::showError(problems.join(QLatin1Char('\n')), QStringLiteral("提示"), this);
        return false;
    }
    Template kept = report_.templ();
    report_.templ() = work_;
    if (!report_.save()) {
        // A failed save puts back the template the report had, so it does not hold an unsaved
        // copy.
        report_.templ() = std::move(kept);
        forms::showError(report_.errorString(), QStringLiteral("提示"), this);
        return false;
    }
    modified_ = false;
    saved_ = true;
    return true;
}

void ReportDesigner::closeClick()
{
    // Cancel keeps the dialog open; so does Yes when the save fails. No closes without saving.
    if (modified_) {
        const forms::Reply r = forms::askYesNoCancel(QStringLiteral("报表已修改，是否保存？"), QStringLiteral("提示"), this);
        if (r == forms::Reply::Cancel)
            return;
        if (r == forms::Reply::Yes && !saveClick())
            return;
    }
    // Accepted if any save succeeded during the session, even when later changes were dropped.
    done(saved_ ? QDialog::Accepted : QDialog::Rejected);
}

void ReportDesigner::reject()
{
    // Esc and the title-bar close go through the same save prompt.
    closeClick();
}

bool showDesigner(Report& r, QWidget* parent, const QStringList& protectedNames)
{
    ReportDesigner d(r, protectedNames, parent);
    runModal(&d);
    // True when the template was saved at least once while the dialog was open.
    return d.saved();
}

}  // namespace report
