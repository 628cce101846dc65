// The statistics' chart: numbered series of (value, label) points, each bar,
// line or pie, that are switched on and off. Points take their series' colour
// (bars, lines) or one colour each (pie slices). Bars and lines carry their
// values as marks, the axis below them the points' labels; pie slices carry
// label and percent. A pie shows only the points above zero, and its chart's
// title then says how many it leaves out.
#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QtCharts/QChartView>

#include <vector>

class QGraphicsSimpleTextItem;
class QBarCategoryAxis;
class QValueAxis;

class SaleChart : public QChartView {
    Q_OBJECT
public:
    enum class Kind { Bar, Line, Pie };
    struct SeriesStyle {
        Kind kind;
        QString title;
        QColor color;  // invalid: one colour per point
    };

    explicit SaleChart(std::vector<SeriesStyle> series, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return title_; }
    // The legend below the plot, or at its right; at most `rows` entries shown.
    void setLegendAtBottom(bool bottom);
    void setLegendRows(int rows) { legendRows_ = rows; }

    int seriesCount() const { return int(series_.size()); }
    void clearSeries(int series);
    void clearAll();
    // `share`: the text a pie slice gives as its part of the whole, as the
    // list beside the chart shows it; empty: worked out over the slices.
    void add(int series, double value, const QString& label, const QString& share = {});
    // The display format of the values' column in the list beside the chart
    // (forms::formatFloat); the value marks show each value as the list does.
    void setValueFormat(const QString& format);
    void setActive(int series, bool active);
    bool isActive(int series) const;
    int pointCount(int series) const;
    double value(int series, int point) const;
    QString label(int series, int point) const;
    // The title as drawn: the title and any note of points left out of a pie.
    QString shownTitle() const;
    // The series drawn: active ones with their points.
    std::vector<int> shownSeries() const;

    // Builds the drawing now rather than when the event loop next runs.
    void sync();

    // A text the chart draws itself: a value mark of a bar or line point, or
    // a point's name under the axis. `shown` is false for a mark left out
    // because it would cover one of a larger value, and for a name left out
    // of a crowded axis.
    struct DrawnText {
        QString text;
        QRectF rect;  // in chart coordinates
        bool shown;
        QColor color;
    };
    std::vector<DrawnText> valueMarks() const;
    std::vector<DrawnText> axisLabels() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Data {
        SeriesStyle style;
        bool active = true;
        std::vector<double> values;
        QStringList labels;
        QStringList shares;
    };
    void changed();
    void applyTitle();
    void rebuild();
    void placeNames();
    void placeMarks();

    std::vector<Data> series_;
    QString title_;
    QString pieNote_;  // the pie's points left out, for the title
    QString valueFormat_;
    int legendRows_ = 0;  // 0: no limit
    bool dirty_ = false;
    bool queued_ = false;
    struct Mark {
        QGraphicsSimpleTextItem* item;
        QAbstractSeries* series;
        QPointF point;  // category index, value
        int set = -1;   // the bar's set within its category; -1 for a line point
        int sets = 0;
        bool valley = false;  // a line point no neighbour lies below: its line leaves it upwards
    };
    std::vector<Mark> marks_;
    QBarCategoryAxis* xAxis_ = nullptr;
    QValueAxis* yAxis_ = nullptr;
    double yMin_ = 0, yMax_ = 0;  // the value range before room is made for marks
    int yTicks_ = 0;
    std::vector<QGraphicsSimpleTextItem*> names_;  // under the axis, one per category
    bool fitting_ = false;
};
