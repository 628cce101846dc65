#include "accounts/stats/salechart.h"

#include <QGraphicsSimpleTextItem>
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
#include "platform/jet/jet.h"

SaleChart::SaleChart(std::vector<SeriesStyle> series, QWidget* parent) : QChartView(parent)
{
    for (SeriesStyle& s : series)
        series_.push_back(Data{std::move(s), true, {}, {}, {}});
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->setAlignment(Qt::AlignRight);
    connect(chart(), &QChart::plotAreaChanged, this, [this] { placeLineMarks(); });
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
    placeLineMarks();
}

void SaleChart::rebuild()
{
    dirty_ = false;
    QChart* c = chart();
    for (const LineMark& m : lineMarks_)
        delete m.item;
    lineMarks_.clear();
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
            if (!bars) {
                bars = new QBarSeries;
                bars->setLabelsVisible(true);
                bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
                bars->setLabelsFormat(QStringLiteral("@value"));
                bars->setLabelsPrecision(15);
            }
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
        x->append(categories);
        // A month of days leaves little room: smaller names, upright marks.
        const bool dense = categories.size() > 16;
        if (dense) {
            QFont small = x->labelsFont();
            small.setPointSizeF(small.pointSizeF() * 0.62);
            x->setLabelsFont(small);
            if (bars)
                bars->setLabelsAngle(-90);
        }
        auto* y = new QValueAxis;
        // Room above and below for the value marks.
        const double pad = (hi - lo) * 0.12;
        y->setRange(lo < 0 ? lo - pad : 0, hi > 0 ? hi + pad : (lo < 0 ? 0 : 1));
        y->applyNiceNumbers();
        y->setLabelFormat(y->max() - y->min() >= 10 ? QStringLiteral("%.0f") : QStringLiteral("%.2f"));
        c->addAxis(x, Qt::AlignBottom);
        c->addAxis(y, Qt::AlignLeft);
        for (QAbstractSeries* s : c->series()) {
            s->attachAxis(x);
            s->attachAxis(y);
        }
        for (QLineSeries* l : lines) {
            const QList<QPointF> points = l->points();
            for (const QPointF& p : points) {
                auto* item = new QGraphicsSimpleTextItem(jet::floatText(p.y()), c);
                item->setBrush(Qt::black);
                if (dense)
                    item->setRotation(-90);
                lineMarks_.push_back({item, l, p});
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
    placeLineMarks();
}

void SaleChart::placeLineMarks()
{
    for (const LineMark& m : lineMarks_) {
        const QPointF at = chart()->mapToPosition(m.point, m.series);
        const QRectF r = m.item->boundingRect();
        if (m.item->rotation() != 0)  // upright: the text runs up from above the point
            m.item->setPos(at.x() - r.height() / 2, at.y() - 6);
        else
            m.item->setPos(at.x() - r.width() / 2, at.y() - r.height() - 4);
    }
}
