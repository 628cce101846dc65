/*
 * Shows a jet::Dataset as a read-only table. DatasetModel turns the dataset's records and a list
 * of GridColumn settings into cells and header data. GridHeader paints the titles under an
 * optional band row, with the model's sort markers. GridFooter paints a row of fixed captions or
 * column sums laid over the bottom of the viewport. DataGrid ties them together: setDataset and
 * refresh reload the model, recompute the footers, put the current index on the dataset's record
 * and share the viewport width among the columns. Widths are stored in design units, scaled to
 * pixels from the font, and layouts are saved to and loaded from an INI-like text file.
 */
#include "platform/forms/datagrid.h"

#include "platform/jet/jet.h"
#include "platform/os/savefile.h"

#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QMap>
#include <QPainter>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace forms {

// ---------------------------------------------------------------- formats

NumberFormat NumberFormat::parse(const QString& format)
{
    NumberFormat f;
    // The pattern runs from the first to the last of these characters, whatever lies between, and
    // the text around it becomes head and tail. For "Sum #,##0.0# kg" the head is "Sum ", the
    // pattern "#,##0.0#" and the tail " kg".
    static const QString kPattern = QStringLiteral("#0.,");
    qsizetype b = -1, e = -1;
    for (qsizetype i = 0; i < format.size(); ++i)
        if (kPattern.contains(format[i])) {
            if (b < 0)
                b = i;
            e = i;
        }
    // No pattern character at all: the whole format is literal text, and formatFloat returns it
    // unchanged.
    if (b < 0) {
        f.head = format;
        return f;
    }
    f.hasDigits = true;
    f.head = format.left(b);
    f.tail = format.mid(e + 1);
    const QString pat = format.mid(b, e - b + 1);
    const qsizetype dot = pat.indexOf(u'.');
    const QString intPat = dot < 0 ? pat : pat.left(dot);
    const QString decPat = dot < 0 ? QString() : pat.mid(dot + 1);
    // Each '0' among the decimals raises both counts, each '#' only the maximum, and any other
    // character is skipped. So minDec counts the decimals up to the last '0': "0.0#" gives minDec
    // 1 and maxDec 2.
    for (QChar c : decPat) {
        if (c == u'0')
            f.minDec = ++f.maxDec;
        else if (c == u'#')
            ++f.maxDec;
    }
    // Every '0' before the point counts, wherever it stands, so "#,##0" gives minInt 1 with
    // grouping.
    f.minInt = int(intPat.count(u'0'));
    f.grouping = intPat.contains(u',');
    return f;
}

QString formatFloat(const QString& format, double value)
{
    // An empty format falls back to the dataset library's plain float text.
    if (format.isEmpty())
        return jet::floatText(value);
    const NumberFormat f = NumberFormat::parse(format);
    if (!f.hasDigits)
        return format;
    // Only the magnitude is rounded to maxDec places, so padding and grouping see digits alone;
    // the sign is added last.
    QString s = jet::shownFixed(std::fabs(value), f.maxDec);
    QString intPart = s, decPart;
    if (const qsizetype p = s.indexOf(u'.'); p >= 0) {
        intPart = s.left(p);
        decPart = s.mid(p + 1);
        // Trailing zeros beyond minDec are dropped. With "0.0#", a fixed text "2.50" becomes "2.5"
        // and "2.00" becomes "2.0".
        while (decPart.size() > f.minDec && decPart.endsWith(u'0'))
            decPart.chop(1);
    }
    // With no '0' before the point, a zero integer part is left empty, so "#.##" shows 0.5 as
    // ".5".
    if (intPart == QLatin1String("0") && f.minInt == 0)
        intPart.clear();
    while (intPart.size() < f.minInt)
        intPart.prepend(u'0');
    // Commas go in every three digits from the right, and the loop stops before index 0 so there
    // is no leading comma: "1234567" becomes "1,234,567".
    if (f.grouping)
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, u',');
    QString digits = intPart + (decPart.isEmpty() ? QString() : u'.' + decPart);
    // A value that rounds to all zeros gets no minus sign, so -0.001 with "0.00" shows "0.00" and
    // not "-0.00".
    const bool zero = std::all_of(digits.begin(), digits.end(),
                                  [](QChar c) { return c == u'0' || c == u'.' || c == u','; });
    if (value < 0 && !zero)
        digits.prepend(u'-');
    return f.head + digits + f.tail;
}

// ---------------------------------------------------------------- model

DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

void DatasetModel::setDataset(jet::Dataset* ds)
{
    // Only the pointer is stored; reload then rereads the row count and, for automatic columns,
    // the field list.
    ds_ = ds;
    reload();
}

std::vector<GridColumn> DatasetModel::automaticSet() const
{
    // One column per dataset field, in the dataset's order, titled with the field name. The list
    // is empty when there is no dataset.
    std::vector<GridColumn> cols;
    if (ds_)
        for (const QString& f : ds_->fieldNames()) {
            GridColumn c;
            c.field = c.title = f;
            cols.push_back(c);
        }
    return cols;
}

void DatasetModel::resolveFields()
{
    // fieldIdx_ holds, for each column position, the dataset's index of that column's field, or
    // -1. It must be rebuilt whenever cols_ or the dataset changes, because cellText and data read
    // through it.
    fieldIdx_.clear();
    for (const GridColumn& c : cols_)
        fieldIdx_.push_back(ds_ ? ds_->fieldIndex(c.field) : -1);
}

void DatasetModel::reload()
{
    beginResetModel();
    // An absent or inactive dataset shows no rows but keeps the columns.
    rows_ = ds_ && ds_->active() ? ds_->recordCount() : 0;
    bool rebuilt = false;
    // Automatic columns are rebuilt only when the field names differ from those shown, so
    // reloading the same query keeps the widths and markers written into cols_. columnsReset
    // follows endResetModel, so the grid applies widths to sections that already exist.
    if (automatic_) {
        QStringList shown;
        for (const GridColumn& c : cols_)
            shown << c.field;
        if (!ds_ || shown != ds_->fieldNames()) {
            cols_ = automaticSet();
            rebuilt = true;
        }
    }
    resolveFields();
    endResetModel();
    if (rebuilt)
        emit columnsReset();
}

void DatasetModel::resetColumns(std::vector<GridColumn> columns, bool automatic)
{
    beginResetModel();
    automatic_ = automatic;
    // With automatic set, the given list is ignored and the columns follow the dataset's fields.
    cols_ = automatic ? automaticSet() : std::move(columns);
    resolveFields();
    endResetModel();
    emit columnsReset();
}

void DatasetModel::setColumns(std::vector<GridColumn> columns)
{
    resetColumns(std::move(columns), false);
}

void DatasetModel::clearColumns()
{
    resetColumns({}, true);
}

void DatasetModel::setColumn(int pos, const GridColumn& column)
{
    // Replaces one column without a model reset, so the view keeps its sections and only this
    // column's header and cells are signalled. A position out of range is ignored.
    if (pos < 0 || pos >= int(cols_.size()))
        return;
    cols_[size_t(pos)] = column;
    fieldIdx_[size_t(pos)] = ds_ ? ds_->fieldIndex(column.field) : -1;
    emit headerDataChanged(Qt::Horizontal, pos, pos);
    if (rows_ > 0)
        emit dataChanged(index(0, pos), index(rows_ - 1, pos));
}

int DatasetModel::fieldOf(int pos) const
{
    if (!ds_ || pos < 0 || pos >= int(fieldIdx_.size()))
        return -1;
    // The stored index is checked against the current field count. -1 means the column has no
    // field, and its cells show empty.
    const int f = fieldIdx_[size_t(pos)];
    return f < ds_->fieldCount() ? f : -1;  // the dataset may have been reopened since
}

QString DatasetModel::cellText(int row, int pos) const
{
    const int f = fieldOf(pos);
    // A NULL value or a missing field shows as empty text.
    if (f < 0 || ds_->isNull(row, f))
        return {};
    const QString& format = cols_[size_t(pos)].format;
    // The column's format applies only to integer and floating values. Other types, and numbers in
    // a column without a format, use the dataset's own text.
    if (!format.isEmpty()) {
        const QVariant v = ds_->value(row, f);
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double)
            return formatFloat(format, v.toDouble());
    }
    return ds_->text(row, f);
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(cols_.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= int(cols_.size()))
        return {};
    const GridColumn& c = cols_[size_t(index.column())];
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        // A check-box column shows no text, only its check state.
        return c.checkBox ? QVariant() : QVariant(cellText(row, index.column()));
    case Qt::CheckStateRole: {
        const int f = fieldOf(index.column());
        if (!c.checkBox || f < 0)
            return {};
        return ds_->number(row, f) != 0 ? Qt::Checked : Qt::Unchecked;  // any non-zero is true
    }
    case Qt::TextAlignmentRole: {
        // An explicit alignment wins. Otherwise each cell is aligned by its value's type: numbers
        // go right, and everything else, a missing field included, goes left.
        if (c.alignment)
            return int(c.alignment);
        const int f = fieldOf(index.column());
        const int t = f < 0 ? 0 : ds_->value(row, f).typeId();
        const bool number = t == QMetaType::LongLong || t == QMetaType::Double;
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || section < 0 || section >= int(cols_.size()))
        return {};
    const GridColumn& c = cols_[size_t(section)];
    // Besides the title and its alignment, the header reads the band and the sort marker through
    // two custom roles, which GridHeader uses when painting.
    switch (role) {
    case Qt::DisplayRole:
        return c.title.isEmpty() ? c.field : c.title;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case BandRole:
        return c.band;
    case MarkerRole:
        return int(c.marker);
    default:
        return {};
    }
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    // Cells can be selected but never edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---------------------------------------------------------------- header

namespace {

// Titles with a band row: a column with a band shows it in the upper row,
// drawn across the run of neighbouring columns that share it. A title wider
// than its column wraps, and the title row grows to its lines.
class GridHeader : public QHeaderView {
public:
    explicit GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
    {
        // Clickable sections make the header emit sectionClicked, which the grid connects to
        // titleClick.
        setSectionsClickable(true);
        setHighlightSections(false);
        setDefaultAlignment(Qt::AlignCenter);
        // A band's text is centred over all its columns, so any resize moves it.
        connect(this, &QHeaderView::sectionResized, viewport(), qOverload<>(&QWidget::update));
    }

    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        // The height is the tallest wrapped title, plus one more text line for the band row when
        // any column has a band.
        s.setHeight(titleHeight() + (hasBands() ? lineRow() : 0));
        return s;
    }

protected:
    void paintSection(QPainter* p, const QRect& rect, int logical) const override
    {
        if (!rect.isValid())
            return;
        const QString b = band(logical);
        QRect title = rect;
        // The upper line shows the band. The run of visually adjacent sections sharing this band
        // is found, and the band cell is drawn across the whole run but clipped to this section,
        // so each section paints its own share of one centred text. With columns A, B and C of 100
        // pixels banded together, B draws a 300-pixel cell from A's left edge, of which only its
        // own 100 pixels show.
        if (!b.isEmpty()) {
            const int half = lineRow();
            title.setTop(rect.top() + half);
            int first = visualIndex(logical), last = first;
            while (first > 0 && band(logicalIndex(first - 1)) == b)
                --first;
            while (last + 1 < count() && band(logicalIndex(last + 1)) == b)
                ++last;
            const int x0 = sectionViewportPosition(logicalIndex(first));
            const int x1 = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
            p->save();
            p->setClipRect(QRect(rect.left(), rect.top(), rect.width(), half));
            drawCell(p, QRect(x0, rect.top(), x1 - x0, half), logical, b, SortMarker::None, Qt::AlignCenter);
            p->restore();
        }
        // The title sits below the band row, or fills the full height when there is no band.
        drawCell(p, title, logical, titleText(logical), marker(logical), kTitleFlags);
    }

private:
    static constexpr int kTitleFlags = Qt::AlignCenter | Qt::TextWordWrap;
    static constexpr int kMarkerRoom = 8 + 4 + 2;  // the marker, its gap to the edge and to the text

    // One line of text with the style's margins.
    int lineRow() const { return QHeaderView::sizeHint().height(); }
    QString titleText(int logical) const { return model()->headerData(logical, Qt::Horizontal).toString(); }
    SortMarker marker(int logical) const
    {
        return SortMarker(model()->headerData(logical, Qt::Horizontal, DatasetModel::MarkerRole).toInt());
    }
    QRect labelRect(const QRect& cell, int logical, SortMarker m) const
    {
        // This is the style's label area for a cell. The style's own sort indicator is switched
        // off so that it reserves no room, and the label is narrowed instead when a marker is
        // drawn, so the title never runs under the triangle.
        QStyleOptionHeader opt;
        initStyleOptionForIndex(&opt, logical);
        opt.rect = cell;
        opt.sortIndicator = QStyleOptionHeader::None;
        QRect r = style()->subElementRect(QStyle::SE_HeaderLabel, &opt, this);
        if (m != SortMarker::None)
            r.setRight(std::min(r.right(), cell.right() - kMarkerRoom));
        return r;
    }
    // The height of the title row: every shown title whole, wrapped where it must.
    int titleHeight() const
    {
        const int row = lineRow();
        if (!model())
            return row;
        const QFontMetrics fm = fontMetrics();
        // The title row is never lower than a single text line.
        int h = row;
        for (int i = 0; i < count(); ++i) {
            // Hidden sections do not count toward the height.
            if (isSectionHidden(i))
                continue;
            // The lines a wrap adds; one line is in the style's row already.
            const QString text = titleText(i);
            // The label is measured at the section's real width with a tall rectangle, so only the
            // width limits the wrapping. Subtracting the single-line height leaves only the added
            // lines: a title that wraps to three lines adds two line heights.
            const QRect label = labelRect(QRect(0, 0, sectionSize(i), 10000), i, marker(i));
            const int wrapped = fm.boundingRect(label, kTitleFlags, text).height();
            const int single = fm.boundingRect(QRect(0, 0, 100000, 10000), Qt::AlignCenter, text).height();
            h = std::max(h, row + wrapped - single);
        }
        return h;
    }
    QString band(int logical) const
    {
        // Without a model there are no bands, and so no band row.
        return model() ? model()->headerData(logical, Qt::Horizontal, DatasetModel::BandRole).toString()
                       : QString();
    }
    bool hasBands() const
    {
        for (int i = 0; i < count(); ++i)
            if (!band(i).isEmpty())
                return true;
        return false;
    }
    void drawCell(QPainter* p, const QRect& r, int logical, const QString& text, SortMarker m, int flags) const
    {
        QStyleOptionHeader opt;
        initStyleOptionForIndex(&opt, logical);
        opt.rect = r;
        opt.sortIndicator = QStyleOptionHeader::None;
        // The marker sits at the title's right end, whatever the style does with
        // its own (single) sort indicator.
        const int w = 8, h = 5, x = r.right() - w - 4, y = r.center().y() - h / 2;
        p->save();
        // The style draws only the section's background and frame. The text is drawn separately,
        // so the caller's flags (wrapping for titles) and the narrowed label rect apply.
        style()->drawControl(QStyle::CE_HeaderSection, &opt, p, this);
        p->setPen(opt.palette.buttonText().color());
        p->drawText(labelRect(r, logical, m), flags, text);
        p->restore();
        if (m == SortMarker::None)
            return;
        // The up polygon points to the top and the down polygon to the bottom; the marker's value
        // picks which one is drawn.
        const QPolygon up({QPoint(x, y + h), QPoint(x + w, y + h), QPoint(x + w / 2, y)});
        const QPolygon down({QPoint(x, y), QPoint(x + w, y), QPoint(x + w / 2, y + h)});
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(palette().buttonText());
        p->drawPolygon(m == SortMarker::Up ? up : down);
        p->restore();
    }
};

}  // namespace

// ---------------------------------------------------------------- footer

// The footer row, laid over the bottom of the viewport and kept in line with
// the header's sections.
class GridFooter : public QWidget {
public:
    // The grid is the parent, so the footer is placed in grid coordinates over the viewport. grid_
    // supplies the columns, the header geometry and the footer texts.
    explicit GridFooter(DataGrid* grid) : QWidget(grid), grid_(grid) {}

    // Where a cell's text goes: a margin each side and the separator line.
    static QRect textRect(const QRect& cell) { return cell.adjusted(kMargin, 0, -kMargin - 1, 0); }
    static constexpr int kMargin = 3;
    static constexpr int kPadding = 2 * kMargin + 1;  // a cell's width beyond its text
    static Qt::Alignment footerAlignment(const GridColumn& c)
    {
        // An explicit column alignment wins. Otherwise sums go right and captions go left.
        return c.alignment ? c.alignment
               : c.footer == FooterKind::Sum ? Qt::AlignRight | Qt::AlignVCenter
                                             : Qt::AlignLeft | Qt::AlignVCenter;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        p.setPen(palette().mid().color());
        p.drawLine(0, 0, width(), 0);
        const QHeaderView* h = grid_->horizontalHeader();
        // n guards against a header that has more sections than the model has columns.
        const int n = std::min(h->count(), int(grid_->datasetModel()->columns().size()));
        int covered = std::numeric_limits<int>::min();  // right edge of a caption running on
        for (int v = 0; v < h->count(); ++v) {
            const int pos = h->logicalIndex(v);
            // Sections are walked in visual order. One whose left edge lies under a caption run on
            // from an earlier column is skipped, so the caption is not drawn over. covered is
            // updated before the visibility check, so the skip still holds for a caption that
            // starts off screen.
            if (pos >= n || h->isSectionHidden(pos) || h->sectionViewportPosition(pos) < covered)
                continue;
            const QRect r = grid_->footerCell(pos);
            covered = r.right();
            // Cells lying wholly outside the footer are not painted.
            if (r.right() < 0 || r.left() > width())
                continue;
            p.setPen(palette().mid().color());
            p.drawLine(r.topRight(), r.bottomRight());
            p.setPen(palette().buttonText().color());
            p.drawText(textRect(r), int(footerAlignment(grid_->datasetModel()->columns()[size_t(pos)])),
                       grid_->footerDisplayText(pos));
        }
    }

private:
    DataGrid* grid_;
};

// ---------------------------------------------------------------- grid

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent), model_(new DatasetModel(this)), footer_(new GridFooter(this))
{
    // The custom header replaces the default one before the model is set.
    setHorizontalHeader(new GridHeader(this));
    setModel(model_);
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setEditTriggers(NoEditTriggers);
    setWordWrap(false);
    setVerticalScrollMode(ScrollPerPixel);  // the footer covers part of the viewport
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are fixed at one text line plus 6 pixels; changeEvent sets this again when the font
    // changes.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    footer_->setObjectName(QStringLiteral("footer"));
    // The footer starts hidden; updateGeometries shows it once any column has a footer.
    footer_->hide();

    // columnsReset means new sections, so widths and hidden flags are applied again from the
    // column settings.
    connect(model_, &DatasetModel::columnsReset, this, &DataGrid::applyColumnGeometry);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::titleClick);
    // A resize by the user or by applyColumnGeometry is written back into the column as design
    // units, so it survives hiding and shows in column(). While shareOutWidth sets widths
    // (sharing_), the stored width is left alone, so a shared-out width never becomes the column's
    // own.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int pos, int, int size) {
        if (size > 0 && pos < int(model_->cols_.size()) && !sharing_)
            model_->cols_[size_t(pos)].width = designUnits(size);  // kept while the column is hidden
        footer_->update();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, footer_, qOverload<>(&QWidget::update));
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { emit cellClicked(i.row(), i.column()); });
    // The dataset's cursor follows the grid, so its after-scroll handler runs.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& cur) {
        jet::Dataset* ds = dataset();
        // syncing_ is set while syncCurrentRow moves the index to the dataset's record, so that
        // move is not sent back to the dataset.
        if (syncing_ || !cur.isValid() || !ds || !ds->active())
            return;
        if (cur.row() != ds->recNo() && cur.row() < ds->recordCount())
            ds->setRecNo(cur.row());
    });
}

void DataGrid::setDataset(jet::Dataset* ds)
{
    // The model's pointer is set directly, so refresh does the only reload, together with the
    // footers, the current row and the widths.
    model_->ds_ = ds;
    refresh();
}

jet::Dataset* DataGrid::dataset() const
{
    return model_->dataset();
}

void DataGrid::refresh()
{
    // Order matters. The reload comes first because the sums read the reloaded dataset. needs_ is
    // cleared afterwards so shareOutWidth measures the new rows and not the old ones.
    model_->reload();
    updateFooters();
    syncCurrentRow();
    needs_.clear();
    shareOutWidth();
}

void DataGrid::syncCurrentRow()
{
    jet::Dataset* ds = dataset();
    // Nothing happens without an active dataset, or when its record lies outside the model's rows.
    if (!ds || !ds->active() || ds->recNo() < 0 || ds->recNo() >= model_->rowCount())
        return;
    int col = 0;
    while (col < model_->columnCount() && isColumnHidden(col))
        ++col;
    if (col >= model_->columnCount())
        return;
    // The current index moves to the dataset's record on the first shown column without changing
    // the selection. It does nothing when every column is hidden.
    QScopedValueRollback guard(syncing_, true);
    selectionModel()->setCurrentIndex(model_->index(ds->recNo(), col), QItemSelectionModel::NoUpdate);
}

int DataGrid::defaultWidth(const GridColumn& c) const
{
    const QString title = c.title.isEmpty() ? c.field : c.title;
    // The result is the title's width plus 24 pixels, never under 64. It is in pixels, not design
    // units.
    return std::max(64, fontMetrics().horizontalAdvance(title) + 24);
}

// The lists' widths were set for a 9-point song-style font at 96 dpi: 6 pixels
// a digit, 12 a Chinese character.
namespace {
constexpr double kDesignDigit = 6.0;
constexpr double kDesignHan = 12.0;
}  // namespace

double DataGrid::widthScale() const
{
    // The scale is cached in scale_ until a font change clears it. It is the larger of the font's
    // mean digit width over 6 and its mean Han width over 12, never below 1, so design widths only
    // ever grow. Digits of 7.2 and Han characters of 14.4 pixels give 1.2, turning a design width
    // of 100 into 120 pixels.
    if (scale_ <= 0) {
        const QFontMetricsF fm(font());
        const double digit = fm.horizontalAdvance(QStringLiteral("0123456789")) / 10 / kDesignDigit;
        const double han = fm.horizontalAdvance(QStringLiteral("商品名称")) / 4 / kDesignHan;
        scale_ = std::max({1.0, digit, han});
    }
    return scale_;
}

int DataGrid::pixels(int designWidth) const
{
    // The result is rounded to the nearest pixel. designUnits is the inverse, so a round trip may
    // differ by one unit.
    return int(std::lround(designWidth * widthScale()));
}

int DataGrid::designUnits(int pixels) const
{
    return int(std::lround(pixels / widthScale()));
}

void DataGrid::setColumnWidth(int pos, int designWidth)
{
    // A column is never set narrower than its sum footer needs.
    QTableView::setColumnWidth(pos, std::max(pixels(designWidth), footerWidth(pos)));
}

int DataGrid::columnWidth(int pos) const
{
    // While widths are shared out, a section's width is not the column's own, so the stored width
    // (or the default, when none is stored) is returned instead. Otherwise the section's pixels
    // are converted back to design units.
    if (shareWidth_ && pos >= 0 && pos < model_->columnCount()) {
        const GridColumn& c = model_->columns()[size_t(pos)];
        return c.width > 0 ? c.width : designUnits(defaultWidth(c));
    }
    return designUnits(QTableView::columnWidth(pos));
}

void DataGrid::applyColumnGeometry()
{
    const auto& cols = model_->columns();
    for (int pos = 0; pos < int(cols.size()); ++pos) {
        const GridColumn& c = cols[size_t(pos)];
        // A stored width of 0 means the default width. After the columns, the footers are fitted
        // and the footer is placed. needs_ is cleared so that sharing measures the texts again.
        QTableView::setColumnWidth(pos, c.width > 0 ? pixels(c.width) : defaultWidth(c));
        setColumnHidden(pos, !c.visible);
    }
    updateFooters();
    updateGeometries();
    needs_.clear();
    shareOutWidth();
}

void DataGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    // A new font changes the scale, the row height and every pixel width. So the cached scale is
    // cleared before the geometry is applied again.
    scale_ = 0;
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    applyColumnGeometry();
}

std::vector<GridColumn> DataGrid::columns() const
{
    std::vector<GridColumn> cols;
    for (int pos = 0; pos < model_->columnCount(); ++pos)
        cols.push_back(column(pos));
    return cols;
}

GridColumn DataGrid::column(int pos) const
{
    if (pos < 0 || pos >= model_->columnCount())
        return {};
    // Returns the model's settings merged with the view's state: visibility comes from the section
    // and width from columnWidth. A hidden column keeps its stored width or gets the default in
    // design units, so a saved layout always carries a width. A position out of range gives
    // default settings.
    GridColumn c = model_->columns()[size_t(pos)];
    c.visible = !isColumnHidden(pos);
    if (c.visible)
        c.width = columnWidth(pos);
    else if (c.width <= 0)
        c.width = designUnits(defaultWidth(c));
    return c;
}

void DataGrid::setColumns(const std::vector<GridColumn>& columns)
{
    // The model's reset emits columnsReset, which applies the geometry. The current index is then
    // placed again, because the reset cleared it.
    model_->setColumns(columns);
    syncCurrentRow();
}

void DataGrid::clearColumns()
{
    model_->clearColumns();
    syncCurrentRow();
}

void DataGrid::setColumn(int pos, const GridColumn& column)
{
    if (pos < 0 || pos >= model_->columnCount())
        return;
    // The model's setColumn emits no columnsReset, so the geometry is applied here directly.
    model_->setColumn(pos, column);
    QTableView::setColumnWidth(pos, column.width > 0 ? pixels(column.width) : defaultWidth(column));
    setColumnHidden(pos, !column.visible);
    updateFooters();
    updateGeometries();
    needs_.clear();
    shareOutWidth();
}

void DataGrid::setFooter(int pos, FooterKind kind, const QString& text)
{
    // This starts from column(pos), so the current width and visibility are kept rather than the
    // stored settings.
    GridColumn c = column(pos);
    c.footer = kind;
    c.footerText = text;
    setColumn(pos, c);
}

QString DataGrid::footerText(int pos) const
{
    // Returns the text computed by updateFooters, either the caption or the formatted sum, or
    // empty out of range.
    return pos >= 0 && pos < int(footerTexts_.size()) ? footerTexts_[size_t(pos)] : QString();
}

int DataGrid::textWidth(const QString& text) const
{
    // Whole pixels rounded up: the eliding works on the unrounded width.
    return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text)));
}

int DataGrid::footerWidth(int pos) const
{
    const auto& cols = model_->columns();
    // Only sums reserve width; captions may be elided or run on into later columns.
    if (pos < 0 || pos >= int(cols.size()) || cols[size_t(pos)].footer != FooterKind::Sum)
        return 0;
    return textWidth(footerText(pos)) + GridFooter::kPadding;
}

void DataGrid::fitFooters()
{
    // Widens any shown column that is too narrow for its sum. Hidden columns are left as they are.
    for (int pos = 0; pos < int(footerTexts_.size()); ++pos)
        if (!isColumnHidden(pos) && horizontalHeader()->sectionSize(pos) < footerWidth(pos))
            QTableView::setColumnWidth(pos, footerWidth(pos));
}

QRect DataGrid::footerCell(int pos) const
{
    const QHeaderView* h = horizontalHeader();
    const auto& cols = model_->columns();
    if (pos < 0 || pos >= int(cols.size()))
        return {};
    QRect r(h->sectionViewportPosition(pos), 0, h->sectionSize(pos), footer_->height());
    const GridColumn& c = cols[size_t(pos)];
    // Only a left-aligned text caption runs on; sums and right-aligned or centred captions stay in
    // their own column.
    if (c.footer != FooterKind::Text || !(GridFooter::footerAlignment(c) & Qt::AlignLeft))
        return r;
    // A caption runs on into the following columns without footer text, as far as it needs.
    const int need = textWidth(footerText(pos));
    // Widening stops at the first column with footer text of its own, or once the text fits, and
    // hidden columns are passed over. A 150-pixel caption in a 60-pixel column, followed by two
    // empty 80-pixel columns, spans all three: 53, then 133 pixels of text room are too few, while
    // 213 are enough.
    for (int v = h->visualIndex(pos) + 1; v < h->count() && GridFooter::textRect(r).width() < need; ++v) {
        const int next = h->logicalIndex(v);
        if (h->isSectionHidden(next))
            continue;
        if (!footerText(next).isEmpty())
            break;
        r.setRight(h->sectionViewportPosition(next) + h->sectionSize(next) - 1);
    }
    return r;
}

QString DataGrid::footerDisplayText(int pos) const
{
    if (pos < 0 || pos >= int(footerTexts_.size()) || isColumnHidden(pos))
        return {};
    // The text is elided to the text room of the cell, which may have been widened by a caption's
    // run.
    return fontMetrics().elidedText(footerText(pos), Qt::ElideRight, GridFooter::textRect(footerCell(pos)).width());
}

bool DataGrid::footerShown() const
{
    const auto& cols = model_->columns();
    return std::any_of(cols.begin(), cols.end(), [](const GridColumn& c) { return c.footer != FooterKind::None; });
}

void DataGrid::updateFooters()
{
    jet::Dataset* ds = dataset();
    const auto& cols = model_->columns();
    // Texts are rebuilt for every column, and columns with no footer get empty text.
    footerTexts_.assign(cols.size(), QString());
    for (size_t i = 0; i < cols.size(); ++i) {
        const GridColumn& c = cols[i];
        if (c.footer == FooterKind::Text) {
            footerTexts_[i] = c.footerText;
        } else if (c.footer == FooterKind::Sum) {
            const bool known = ds && ds->active() && ds->hasField(c.field);
            // A missing field or an inactive dataset shows a sum of 0 in the column's format.
            footerTexts_[i] = formatFloat(c.format, known ? ds->sum(c.field) : 0.0);  // NULL counts as 0
        }
    }
    fitFooters();
    // Geometry is redone only when the footer has to appear or disappear.
    if (footerShown() == footer_->isHidden())
        updateGeometries();
    footer_->update();
}

SortMarker DataGrid::sortMarker(int pos) const
{
    return pos >= 0 && pos < model_->columnCount() ? model_->columns()[size_t(pos)].marker : SortMarker::None;
}

void DataGrid::setSortMarker(int pos, SortMarker marker)
{
    if (pos < 0 || pos >= model_->columnCount())
        return;
    // The marker is stored on the model's column and signalled as header data so the header
    // repaints. Setting it sorts nothing.
    model_->cols_[size_t(pos)].marker = marker;
    emit model_->headerDataChanged(Qt::Horizontal, pos, pos);
    updateGeometries();  // the marker takes room from the title
}

void DataGrid::titleClick(int pos)
{
    jet::Dataset* ds = dataset();
    if (pos < 0 || pos >= model_->columnCount() || !ds || !ds->active())
        return;
    const GridColumn& c = model_->columns()[size_t(pos)];
    // Clicks on columns whose field is not in the dataset do nothing.
    if (!ds->hasField(c.field))
        return;
    // A column marked Up sorts descending and turns Down; any other marker sorts ascending and
    // turns Up, so repeated clicks toggle. Other columns keep their markers, and the refresh
    // reloads the sorted rows.
    const bool descending = c.marker == SortMarker::Up;
    ds->sort(descending ? c.field + QLatin1String(" DESC") : c.field);
    setSortMarker(pos, descending ? SortMarker::Down : SortMarker::Up);
    refresh();
}

void DataGrid::titleClickOneMark(int pos)
{
    jet::Dataset* ds = dataset();
    if (pos < 0 || pos >= model_->columnCount() || !ds || !ds->active() ||
        !ds->hasField(model_->columns()[size_t(pos)].field))
        return;
    // Every other column's marker is cleared first, so only the clicked column shows one.
    for (int other = 0; other < model_->columnCount(); ++other)
        if (other != pos)
            model_->cols_[size_t(other)].marker = SortMarker::None;
    emit model_->headerDataChanged(Qt::Horizontal, 0, model_->columnCount() - 1);
    titleClick(pos);
}

int DataGrid::selectedRowCount() const
{
    return int(selectedRows().size());
}

std::vector<int> DataGrid::selectedRows() const
{
    std::vector<int> rows;
    // Rows are gathered from every selection range, then sorted with duplicates removed.
    for (const QItemSelectionRange& r : selectionModel()->selection())
        for (int row = r.top(); row <= r.bottom(); ++row)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QList<qint64> DataGrid::selectedIds(const QString& field) const
{
    QList<qint64> ids;
    const jet::Dataset* ds = dataset();
    // Returns one field's values in the selected rows, as integers. The list is empty when the
    // dataset or the field is missing, and rows past the record count are skipped.
    const int col = ds && ds->active() ? ds->fieldIndex(field) : -1;
    if (col < 0)
        return ids;
    for (const int row : selectedRows())
        if (row < ds->recordCount())
            ids << ds->value(row, col).toLongLong();
    return ids;
}

void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // The footer is one row high, and 0 when no column has a footer.
    const int fh = footerShown() ? verticalHeader()->defaultSectionSize() : 0;
    if (fh > 0) {
        // Scroll far enough that the last row clears the footer.
        QScrollBar* vb = verticalScrollBar();
        const int h = std::max(0, viewport()->height() - fh);
        vb->setPageStep(h);
        // With a 400-pixel viewport, a 24-pixel footer and 100 rows of 24 pixels, h is 376 and the
        // range ends at 2400 − 376 = 2024. At that point the last row ends at the footer's top.
        vb->setRange(0, std::max(0, verticalHeader()->length() - h));
    }
    const QRect vg = viewport()->geometry();
    // The footer sits on the viewport's bottom edge, and raise keeps it above the viewport.
    footer_->setGeometry(vg.left(), vg.bottom() + 1 - fh, vg.width(), fh);
    footer_->setVisible(fh > 0);
    footer_->raise();
}

void DataGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // Only a change of width can change the shares.
    if (event->size().width() != event->oldSize().width())
        shareOutWidth();
}

void DataGrid::setShareWidth(bool on)
{
    if (on == shareWidth_)
        return;
    shareWidth_ = on;
    // Turning sharing on measures afresh. Turning it off restores every column's own width.
    if (on) {
        needs_.clear();
        shareOutWidth();
    } else {
        applyColumnGeometry();
    }
}

namespace {

// A short text that cannot be cut without losing its sense: a figure, a
// telephone number, a code, a date. Latin letters, digits and signs only, no
// blank, at most this many characters.
constexpr int kCompactChars = 24;

bool compactText(const QString& t)
{
    // Texts longer than the limit are never compact.
    if (t.size() > kCompactChars)
        return false;
    // Anything from U+0300 on, or any space, makes the text not compact.
    for (const QChar c : t)
        if (c.unicode() >= 0x300 || c.isSpace())
            return false;
    return true;
}

// The level every want is cut to so that they share `room`, the smallest met
// whole first.
double shareLevel(std::vector<double> wants, double room)
{
    // Wants are taken in ascending order. Each one either fits in an equal share of what is left,
    // or that share becomes the level. Wants 10, 30 and 50 in a room of 60: 10 fits a share of 20,
    // leaving 50; then 30 exceeds 25, so the level is 25 and the wants get 10, 25 and 25. If every
    // want fits, the level is the largest want; with none, it is 0.
    std::sort(wants.begin(), wants.end());
    double level = 0;
    double left = std::max(0.0, room);
    for (size_t i = 0; i < wants.size(); ++i) {
        const double each = left / double(wants.size() - i);
        if (wants[i] > each)
            return each;
        left -= wants[i];
        level = wants[i];
    }
    return level;
}

}  // namespace

void DataGrid::measureNeeds()
{
    // The first screens of rows: past them the widest text is very likely
    // seen already, and a long list is not read whole on every load.
    constexpr int kSampleRows = 200;
    const int n = model_->columnCount();
    // Only the first rows are measured; see the comment above.
    const int rows = std::min(model_->rowCount(), kSampleRows);
    const QFontMetricsF cells(font());
    const QFontMetricsF titles(horizontalHeader()->font());
    // A cell's text margins and grid line; a title's margins and the sort marker.
    const int cellPad = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 3;
    const int titlePad = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader()) + 16;
    // needs_ holds pixels per column. compact_ marks the columns whose sampled texts are all
    // compact and not all empty.
    needs_.assign(size_t(n), 0);
    compact_.assign(size_t(n), false);
    // Names, dates and categories repeat: each text is measured once.
    QHash<QString, double> widths;
    for (int pos = 0; pos < n; ++pos) {
        const GridColumn& c = model_->columns()[size_t(pos)];
        double widest = 0;
        // Check-box columns have no text, so they are never compact and need only their title's
        // width.
        bool compact = !c.checkBox;
        bool any = false;
        if (!c.checkBox)
            for (int row = 0; row < rows; ++row) {
                const QString text = model_->cellText(row, pos);
                auto w = widths.constFind(text);
                if (w == widths.constEnd())
                    w = widths.insert(text, cells.horizontalAdvance(text));
                widest = std::max(widest, *w);
                any = any || !text.isEmpty();
                compact = compact && compactText(text);
            }
        compact_[size_t(pos)] = compact && any;
        const QString title = c.title.isEmpty() ? c.field : c.title;
        // The need is the largest of the widest cell text, the title and the sum footer.
        needs_[size_t(pos)] = std::max({int(std::ceil(widest)) + cellPad,
                                        int(std::ceil(titles.horizontalAdvance(title))) + titlePad, footerWidth(pos)});
    }
}

void DataGrid::shareOutWidth()
{
    if (!shareWidth_ || sharing_)
        return;
    const int n = std::min(model_->columnCount(), horizontalHeader()->count());
    if (n <= 0)
        return;
    // needs_ is measured again only when it was cleared or the column count changed, so a plain
    // resize reuses it.
    if (int(needs_.size()) != n)
        measureNeeds();
    std::vector<double> set(size_t(n), 0), shown(size_t(n), 0), want(size_t(n), 0);
    double room = viewport()->width();
    // Each shown column first gets the smaller of its set width and its need, but at least its sum
    // footer. want is what the need exceeds that by, and room is what is left of the viewport. A
    // column set at 100 that needs 160 starts at 100 and wants 60.
    for (int pos = 0; pos < n; ++pos) {
        if (isColumnHidden(pos))
            continue;
        const GridColumn& c = model_->columns()[size_t(pos)];
        set[size_t(pos)] = c.width > 0 ? pixels(c.width) : defaultWidth(c);
        shown[size_t(pos)] = std::max(double(footerWidth(pos)), std::min(double(needs_[size_t(pos)]), set[size_t(pos)]));
        want[size_t(pos)] = std::max(0.0, needs_[size_t(pos)] - shown[size_t(pos)]);
        room -= shown[size_t(pos)];
    }
    // Short unbreakable texts first, the smallest wants whole; the long texts
    // share what is left by the same rule.
    for (const bool compact : {true, false}) {
        std::vector<double> wants;
        for (int pos = 0; pos < n; ++pos)
            if (want[size_t(pos)] > 0 && compact_[size_t(pos)] == compact)
                wants.push_back(want[size_t(pos)]);
        // room is negative when the columns already overflow. shareLevel then gives 0, and nothing
        // is added.
        const double level = shareLevel(wants, room);
        for (int pos = 0; pos < n; ++pos) {
            // Hidden columns have a want of 0 and get nothing here.
            if (compact_[size_t(pos)] != compact)
                continue;
            const double add = std::min(want[size_t(pos)], level);
            shown[size_t(pos)] += add;
            room -= add;
        }
    }
    // What is left over goes to every column by its set width.
    const double setTotal = std::accumulate(set.begin(), set.end(), 0.0);
    // The extra is spread in proportion to set width: a column set at 200 gets twice the extra of
    // one set at 100. Hidden columns have a set width of 0.
    if (room > 0 && setTotal > 0)
        for (int pos = 0; pos < n; ++pos)
            shown[size_t(pos)] += room * set[size_t(pos)] / setTotal;
    // sharing_ keeps the sectionResized handler from storing these widths as the columns' own, and
    // stops re-entry through the resize.
    QScopedValueRollback guard(sharing_, true);
    for (int pos = 0; pos < n; ++pos)
        if (!isColumnHidden(pos))
            QTableView::setColumnWidth(pos, std::max(1, int(std::floor(shown[size_t(pos)]))));
}

void DataGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // The base class treats the whole viewport as visible. A row still under the footer is
    // scrolled up by the covered part.
    QTableView::scrollTo(index, hint);
    if (!index.isValid() || !footer_->isVisible())
        return;
    const int hidden = rowViewportPosition(index.row()) + rowHeight(index.row()) -
                       (viewport()->height() - footer_->height());
    if (hidden > 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + hidden);
}

// ---------------------------------------------------------------- layouts

namespace {

QString escaped(QString s)
{
    // Backslashes are doubled first, so the ones added for newlines are not doubled again, and
    // every value fits on one line.
    return s.replace(u'\\', QLatin1String("\\\\")).replace(u'\n', QLatin1String("\\n"));
}

QString unescaped(const QString& s)
{
    // "\n" becomes a newline and any other escaped character stands for itself. A lone trailing
    // backslash is kept as it is.
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'\\' && i + 1 < s.size()) {
            ++i;
            out += s[i] == u'n' ? QChar(u'\n') : s[i];
        } else {
            out += s[i];
        }
    }
    return out;
}

const char* footerName(FooterKind k)
{
    return k == FooterKind::Text ? "text" : k == FooterKind::Sum ? "sum" : "none";
}

bool readBool(const QString& s, bool& out)
{
    // Only "0" and "1" are accepted, and out is left unchanged on failure.
    if (s != QLatin1String("0") && s != QLatin1String("1"))
        return false;
    out = s == QLatin1String("1");
    return true;
}

}  // namespace

bool DataGrid::saveLayout(const QString& path, QString* error) const
{
    // Writes through os::SaveFile, and the save ends with commit. On any failure, error receives
    // the file's reason.
    os::SaveFile file(path);
    auto fail = [&] {
        if (error)
            *error = file.errorReason();
        return false;
    };
    if (!file.open())
        return fail();
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    // The columns come from columns(), so widths and visibility are the view's current ones.
    const std::vector<GridColumn> cols = columns();
    // The file has a [grid] section with version and column count, then one [columnN] section per
    // column, with key=value lines.
    out << "[grid]\nversion=1\ncolumns=" << cols.size() << "\n";
    for (size_t i = 0; i < cols.size(); ++i) {
        const GridColumn& c = cols[i];
        out << "\n[column" << i << "]\n"
            << "field=" << escaped(c.field) << "\ntitle=" << escaped(c.title) << "\nband=" << escaped(c.band)
            << "\nwidth=" << c.width << "\nvisible=" << int(c.visible) << "\nalignment=" << int(c.alignment)
            << "\nformat=" << escaped(c.format) << "\ncheckbox=" << int(c.checkBox)
            << "\nfooter=" << footerName(c.footer) << "\nfootertext=" << escaped(c.footerText) << "\n";
    }
    out.flush();
    if (out.status() != QTextStream::Ok || !file.commit())
        return fail();
    return true;
}

bool DataGrid::loadLayout(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    QMap<QString, QMap<QString, QString>> sections;
    QString section;
    // Parsing is strict: a repeated section, a line with no key before '=', or a key outside any
    // section fails the whole load.
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty())
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2);
            if (sections.contains(section))
                return false;
            sections[section];
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || section.isEmpty())
            return false;
        // A repeated key within a section keeps its last value.
        sections[section][line.left(eq)] = unescaped(line.mid(eq + 1));
    }
    const auto& grid = sections.value(QStringLiteral("grid"));
    bool ok = false;
    const int n = grid.value(QStringLiteral("columns")).toInt(&ok);
    // Only version 1 with 1 to 1000 columns is accepted.
    if (grid.value(QStringLiteral("version")) != QLatin1String("1") || !ok || n < 1 || n > 1000)
        return false;
    std::vector<GridColumn> cols;
    for (int i = 0; i < n; ++i) {
        const QString name = QStringLiteral("column%1").arg(i);
        if (!sections.contains(name))
            return false;
        const auto& s = sections[name];
        GridColumn c;
        c.field = s.value(QStringLiteral("field"));
        c.title = s.value(QStringLiteral("title"));
        c.band = s.value(QStringLiteral("band"));
        c.format = s.value(QStringLiteral("format"));
        c.footerText = s.value(QStringLiteral("footertext"));
        bool okWidth = false, okAlign = false;
        c.width = s.value(QStringLiteral("width")).toInt(&okWidth);
        // Alignment and checkbox default to 0 and footer to none when missing. Field, width and
        // visible must be present, and the width must be non-negative.
        c.alignment = Qt::Alignment(s.value(QStringLiteral("alignment"), QStringLiteral("0")).toInt(&okAlign));
        const QString footer = s.value(QStringLiteral("footer"), QStringLiteral("none"));
        if (footer == QLatin1String("text"))
            c.footer = FooterKind::Text;
        else if (footer == QLatin1String("sum"))
            c.footer = FooterKind::Sum;
        else if (footer != QLatin1String("none"))
            return false;
        if (c.field.isEmpty() || !okWidth || c.width < 0 || !okAlign ||
            !readBool(s.value(QStringLiteral("visible")), c.visible) ||
            !readBool(s.value(QStringLiteral("checkbox"), QStringLiteral("0")), c.checkBox))
            return false;
        cols.push_back(c);
    }
    // Nothing is applied until every column has been read, so a failed load leaves the grid as it
    // was. The columns are set as fixed, not automatic.
    setColumns(cols);
    return true;
}

}  // namespace forms
