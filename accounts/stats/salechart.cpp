#include "accounts/stats/salechart.h"

#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QScopedValueRollback>
#include <QTimer>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/forms/datagrid.h"

SaleChart::SaleChart(std::vector<SeriesStyle> series, QWidget* parent) : QChartView(parent)
{
    for (SeriesStyle& s : series)
        series_.push_back(Data{std::move(s), true, {}, {}, {}});
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->setAlignment(Qt::AlignRight);
    connect(chart(), &QChart::plotAreaChanged, this, [this] { placeMarks(); });
    rebuild();
}

void SaleChart::setTitle(const QString& title)
{
    title_ = title;
    applyTitle();
}

QString SaleChart::shownTitle() const
{
    return pieNote_.isEmpty() || title_.isEmpty() ? title_ : title_ + pieNote_;
}

void SaleChart::applyTitle()
{
    chart()->setTitle(shownTitle());
}

void SaleChart::setLegendAtBottom(bool bottom)
{
    chart()->legend()->setAlignment(bottom ? Qt::AlignBottom : Qt::AlignRight);
}

void SaleChart::clearSeries(int series)
{
    if (series < 0 || series >= seriesCount())
        return;
    series_[size_t(series)].values.clear();
    series_[size_t(series)].labels.clear();
    series_[size_t(series)].shares.clear();
    changed();
}

void SaleChart::clearAll()
{
    for (int i = 0; i < seriesCount(); ++i)
        clearSeries(i);
}

void SaleChart::add(int series, double value, const QString& label, const QString& share)
{
    if (series < 0 || series >= seriesCount())
        return;
    series_[size_t(series)].values.push_back(value);
    series_[size_t(series)].labels << label;
    series_[size_t(series)].shares << share;
    changed();
}

void SaleChart::setValueFormat(const QString& format)
{
    if (valueFormat_ == format)
        return;
    valueFormat_ = format;
    changed();
}

void SaleChart::setActive(int series, bool active)
{
    if (series < 0 || series >= seriesCount() || series_[size_t(series)].active == active)
        return;
    series_[size_t(series)].active = active;
    changed();
}

bool SaleChart::isActive(int series) const
{
    return series >= 0 && series < seriesCount() && series_[size_t(series)].active;
}

int SaleChart::pointCount(int series) const
{
    return series >= 0 && series < seriesCount() ? int(series_[size_t(series)].values.size()) : 0;
}

double SaleChart::value(int series, int point) const
{
    return point >= 0 && point < pointCount(series) ? series_[size_t(series)].values[size_t(point)] : 0.0;
}

QString SaleChart::label(int series, int point) const
{
    return point >= 0 && point < pointCount(series) ? series_[size_t(series)].labels[point] : QString();
}

std::vector<int> SaleChart::shownSeries() const
{
    std::vector<int> out;
    for (int i = 0; i < seriesCount(); ++i)
        if (series_[size_t(i)].active && !series_[size_t(i)].values.empty())
            out.push_back(i);
    return out;
}

void SaleChart::changed()
{
    dirty_ = true;
    if (queued_)
        return;
    // Many points come one by one: draw once, when the handler is done.
    queued_ = true;
    QTimer::singleShot(0, this, [this] {
        queued_ = false;
        sync();
    });
}

void SaleChart::sync()
{
    if (dirty_)
        rebuild();
}

void SaleChart::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    placeMarks();
}

void SaleChart::rebuild()
{
    dirty_ = false;
    QChart* c = chart();
    for (const Mark& m : marks_)
        delete m.item;
    marks_.clear();
    xAxis_ = nullptr;
    yAxis_ = nullptr;
    for (QGraphicsSimpleTextItem* n : names_)
        delete n;
    names_.clear();
    c->removeAllSeries();
    for (QAbstractAxis* a : c->axes())
        c->removeAxis(a), delete a;

    const std::vector<int> shown = shownSeries();
    pieNote_.clear();
    QStringList categories;
    double lo = 0, hi = 0;
    bool axes = false;
    QBarSeries* bars = nullptr;
    std::vector<QLineSeries*> lines;
    bool namedSeries = false;

    for (int i : shown) {
        const Data& d = series_[size_t(i)];
        if (d.labels.size() > categories.size())
            categories = d.labels;
        namedSeries = namedSeries || !d.style.title.isEmpty();
        switch (d.style.kind) {
        case Kind::Bar: {
            if (!bars)
                bars = new QBarSeries;  // the value marks are the chart's own (placeMarks)
            auto* set = new QBarSet(d.style.title);
            set->setColor(d.style.color);
            set->setBorderColor(d.style.color.darker(130));
            set->setLabelColor(Qt::black);
            for (double v : d.values)
                *set << v;
            bars->append(set);
            axes = true;
            break;
        }
        case Kind::Line: {
            auto* line = new QLineSeries;
            line->setName(d.style.title);
            line->setColor(d.style.color);
            QPen pen = line->pen();
            pen.setWidth(2);
            pen.setColor(d.style.color);
            line->setPen(pen);
            line->setPointsVisible(true);
            for (size_t p = 0; p < d.values.size(); ++p)
                line->append(double(p), d.values[p]);
            lines.push_back(line);
            axes = true;
            break;
        }
        case Kind::Pie: {
            auto* pie = new QPieSeries;
            pie->setName(d.style.title);
            // A slice can only show a part of the whole: a point at or below
            // zero (returns above sales) has none, and is left out.
            double total = 0;
            int leftOut = 0;
            for (double v : d.values) {
                if (v > 0)
                    total += v;
                else
                    ++leftOut;
            }
            if (leftOut > 0)
                pieNote_ = QStringLiteral("（饼图不含金额为零或负数的%1项）").arg(leftOut);
            // Distinct hues, one per slice; with many slices the marks of the
            // thinnest would only pile up on each other.
            static const QColor palette[] = {
                QColor(0, 0, 255),    QColor(255, 0, 0),     QColor(255, 255, 0), QColor(0, 128, 0),
                QColor(255, 128, 0),  QColor(128, 0, 128),   QColor(0, 255, 255), QColor(128, 128, 0),
                QColor(255, 0, 255),  QColor(0, 128, 128),   QColor(128, 0, 0),   QColor(0, 0, 128),
                QColor(192, 192, 192), QColor(0, 255, 0),    QColor(128, 128, 128), QColor(255, 192, 203)};
            const bool crowded = d.values.size() - size_t(leftOut) > 12;
            size_t slices = 0;
            for (size_t p = 0; p < d.values.size(); ++p) {
                const double v = d.values[p];
                if (!(v > 0))
                    continue;
                const double share = v / total;
                const QString given = d.shares[qsizetype(p)];
                const QString percent = given.isEmpty()
                                            ? forms::formatFloat(QStringLiteral("##0.##"), share * 100) + QLatin1Char('%')
                                            : given;
                auto* slice = pie->append(d.labels[qsizetype(p)] + QLatin1Char(' ') + percent, v);
                slice->setColor(palette[slices++ % std::size(palette)]);
                slice->setBorderColor(Qt::white);
                slice->setLabelVisible(!crowded || share >= 0.015);
            }
            pie->setPieSize(0.6);
            c->addSeries(pie);
            break;
        }
        }
        if (d.style.kind != Kind::Pie)
            for (double v : d.values)
                lo = std::min(lo, v), hi = std::max(hi, v);
    }

    if (bars)
        c->addSeries(bars);
    for (QLineSeries* l : lines)
        c->addSeries(l);
    if (axes) {
        auto* x = new QBarCategoryAxis;
        categories.removeDuplicates();  // the axis keeps one of each
        x->append(categories);
        // The axis only keeps the room; the chart draws the names itself,
        // whole, upright or thinned out where they are crowded (placeNames).
        x->setLabelsBrush(QBrush(Qt::transparent));
        xAxis_ = x;
        for (const QString& name : std::as_const(categories)) {
            auto* item = new QGraphicsSimpleTextItem(name, c);
            item->setFont(x->labelsFont());
            item->setBrush(Qt::black);
            names_.push_back(item);
        }
        auto* y = new QValueAxis;
        // The room the value marks need is made when they are placed.
        y->setRange(lo < 0 ? lo : 0, hi > 0 ? hi : (lo < 0 ? 0 : 1));
        y->applyNiceNumbers();
        y->setLabelFormat(y->max() - y->min() >= 10 ? QStringLiteral("%.0f") : QStringLiteral("%.2f"));
        yAxis_ = y;
        yMin_ = y->min();
        yMax_ = y->max();
        yTicks_ = y->tickCount();
        c->addAxis(x, Qt::AlignBottom);
        c->addAxis(y, Qt::AlignLeft);
        for (QAbstractSeries* s : c->series()) {
            s->attachAxis(x);
            s->attachAxis(y);
        }
        const auto mark = [&](QAbstractSeries* s, double index, double value, int set, int sets) {
            auto* item = new QGraphicsSimpleTextItem(forms::formatFloat(valueFormat_, value), c);
            item->setBrush(Qt::black);
            marks_.push_back({item, s, QPointF(index, value), set, sets});
        };
        if (bars) {
            const QList<QBarSet*> sets = bars->barSets();
            for (qsizetype b = 0; b < sets.size(); ++b)
                for (qsizetype p = 0; p < sets[b]->count(); ++p)
                    mark(bars, double(p), sets[b]->at(p), int(b), int(sets.size()));
        }
        for (QLineSeries* l : lines) {
            const QList<QPointF> points = l->points();
            for (qsizetype p = 0; p < points.size(); ++p) {
                mark(l, points[p].x(), points[p].y(), -1, 0);
                const double v = points[p].y();
                const double before = p > 0 ? points[p - 1].y() : v;
                const double after = p + 1 < points.size() ? points[p + 1].y() : v;
                marks_.back().valley = before >= v && after >= v && (before > v || after > v);
            }
        }
    }

    QLegend* legend = c->legend();
    // A lone unnamed bar series has nothing to tell in a legend: its axis names the points.
    legend->setVisible(!shown.empty() && (namedSeries || !bars));
    if (legendRows_ > 0) {
        const QList<QLegendMarker*> markers = legend->markers();
        for (qsizetype m = legendRows_; m < markers.size(); ++m)
            markers[m]->setVisible(false);
    }
    applyTitle();
    placeMarks();
}

void SaleChart::placeNames()
{
    const QRectF plot = chart()->plotArea();
    const double slot = names_.empty() ? 0 : plot.width() / double(names_.size());
    if (!xAxis_ || slot <= 0)
        return;
    // Names wider than their place turn upright; upright names closer than a
    // line apart are thinned to every step-th.
    double widest = 0, thick = 0;
    for (const QGraphicsSimpleTextItem* n : names_) {
        widest = std::max(widest, n->boundingRect().width());
        thick = std::max(thick, n->boundingRect().height());
    }
    const bool upright = widest + 6 > slot;
    const int step = upright ? std::max(1, int(std::ceil((thick + 2) / slot))) : 1;
    // The axis keeps as much room as its own names would take turned the same way.
    const int angle = upright ? -90 : 0;
    if (xAxis_->labelsAngle() != angle)
        xAxis_->setLabelsAngle(angle);
    const double top = plot.bottom() + 5;
    for (size_t i = 0; i < names_.size(); ++i) {
        QGraphicsSimpleTextItem* n = names_[i];
        const QRectF r = n->boundingRect();
        const double x = plot.left() + (double(i) + 0.5) * slot;
        n->setRotation(angle);
        if (upright)  // read upwards, ending at the axis
            n->setPos(x - r.height() / 2, top + r.width());
        else
            n->setPos(x - r.width() / 2, top);
        n->setVisible(i % size_t(step) == 0);
    }
}

void SaleChart::placeMarks()
{
    if (fitting_)
        return;
    QScopedValueRollback guard(fitting_, true);
    placeNames();
    const QRectF plot = chart()->plotArea();
    const double slot = names_.empty() ? plot.width() : plot.width() / double(names_.size());
    // Where each mark stands: the top of its bar (or its point), the room
    // across it, and whether it runs upright for want of that room.
    struct Place {
        double x;
        double room;
        bool upright;
        double length;  // upwards, in pixels
    };
    std::vector<Place> places;
    for (const Mark& m : marks_) {
        double x = chart()->mapToPosition(m.point, m.series).x();
        double room = slot;
        if (m.set >= 0) {
            // The bars of one category stand side by side in the series' bar
            // width; each mark may take its bar's share of the category.
            const double group = slot * static_cast<QBarSeries*>(m.series)->barWidth();
            x += -group / 2 + (m.set + 0.5) * group / m.sets;
            room = slot / m.sets;
        }
        const QRectF r = m.item->boundingRect();
        const bool upright = r.width() + 2 > room;
        places.push_back({x, room, upright, (upright ? r.width() : r.height()) + 2});
    }
    // Room above the highest mark and below the lowest: the value range grows
    // by whole ticks until every mark fits inside the plot.
    if (yAxis_ && yTicks_ > 1 && plot.height() > 0) {
        const double h = plot.height();
        double top = yMax_, bottom = yMin_;
        for (size_t i = 0; i < marks_.size(); ++i) {
            const double v = marks_[i].point.y(), a = places[i].length;
            if (a >= h / 2)
                continue;  // no range makes room for it
            const bool down = (marks_[i].set >= 0 && v < 0) || marks_[i].valley;
            // Pixels from the plot's top (or bottom) to the value must reach a.
            if (!down)
                top = std::max(top, (v * h - a * bottom) / (h - a));
            else
                bottom = std::min(bottom, (v * h - a * top) / (h - a));
        }
        const double step = (yMax_ - yMin_) / (yTicks_ - 1);
        const int over = int(std::ceil((top - yMax_) / step - 1e-9));
        const int under = int(std::ceil((yMin_ - bottom) / step - 1e-9));
        const double lo = yMin_ - under * step, hi = yMax_ + over * step;
        if (lo != yAxis_->min() || hi != yAxis_->max()) {
            yAxis_->setRange(lo, hi);
            yAxis_->setTickCount(yTicks_ + over + under);
        }
    }
    std::vector<size_t> order;
    for (size_t i = 0; i < marks_.size(); ++i) {
        const Mark& m = marks_[i];
        const Place& p = places[i];
        const double at = chart()->mapToPosition(m.point, m.series).y();
        const QRectF r = m.item->boundingRect();
        // Beyond the end of the bar, above a line's point, under it at a
        // valley, where the line would run through it; where that still
        // leaves the plot, on the other side.
        bool down = (m.set >= 0 && m.point.y() < 0) || m.valley;
        if (!down && at - p.length < plot.top())
            down = true;
        else if (down && at + p.length > plot.bottom())
            down = false;
        const double y = down ? at + 2 : at - p.length;  // the top of the text
        // Across: centred on its bar or point, but not past the plot's sides.
        const double across = p.upright ? r.height() : r.width();
        const double left = std::clamp(p.x - across / 2, plot.left(), std::max(plot.left(), plot.right() - across));
        m.item->setRotation(p.upright ? -90 : 0);
        if (p.upright)  // the text runs up from its position
            m.item->setPos(left, y + r.width());
        else
            m.item->setPos(left, y);
        order.push_back(i);
    }
    // Larger values keep their marks; a mark that would cover one kept is left out.
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        return std::fabs(marks_[a].point.y()) > std::fabs(marks_[b].point.y());
    });
    std::vector<QRectF> kept;
    for (size_t i : order) {
        QGraphicsSimpleTextItem* item = marks_[i].item;
        const QRectF r = item->mapRectToParent(item->boundingRect());
        const bool free = std::none_of(kept.begin(), kept.end(), [&](const QRectF& k) { return k.intersects(r); });
        item->setVisible(free);
        if (free)
            kept.push_back(r);
    }
}

namespace {

SaleChart::DrawnText drawn(const QGraphicsSimpleTextItem* item)
{
    return {item->text(), item->mapRectToParent(item->boundingRect()), item->isVisible(), item->brush().color()};
}

}  // namespace

std::vector<SaleChart::DrawnText> SaleChart::axisLabels() const
{
    std::vector<DrawnText> out;
    for (const QGraphicsSimpleTextItem* n : names_)
        out.push_back(drawn(n));
    return out;
}

std::vector<SaleChart::DrawnText> SaleChart::valueMarks() const
{
    std::vector<DrawnText> out;
    for (const Mark& m : marks_)
        out.push_back(drawn(m.item));
    return out;
}
