// What the four sales statistics tabs share: the left bar of entries, a grid
// over the main window's list beside a chart, the print and export buttons
// under the grid, and running one statistic into the list.
#pragma once

#include <QString>

#include <initializer_list>
#include <vector>

#include "accounts/stats/salechart.h"
#include "panels/shoppage.h"
#include "query/sqlpart.h"

class QBoxLayout;
class QHBoxLayout;
class QSplitter;
class QPushButton;

namespace forms {
class DataGrid;
class SkinComboBox;
}  // namespace forms

class StatPage : public ShopPage {
    Q_OBJECT
public:
    struct Names {
        const char* grid;
        const char* chart;
        const char* print;
        const char* excel;
    };

    StatPage(PageHost& host, QWidget* sheet, const Names& names, std::vector<SaleChart::SeriesStyle> series);

    // The title sort of the four grids.
    void DBGridEh2TitleClick(int column);

    // The left bar: the four statistics and the two debt windows.
    QWidget* leftBar;
    QPushButton* leftButtons[6];
    forms::DataGrid* grid;
    SaleChart* chart;
    QPushButton* printButton;
    QPushButton* excelButton;

protected:
    // The row above the grid and chart, for the period and display controls.
    QHBoxLayout* controlRow() const { return controls_; }
    // Enters this tab: the hint, the right, then the tab's show runs the statistic.
    void enter(const QString& hint);
    // The year list of every statistic: the years of the sales, ascending.
    void fillYears(forms::SkinComboBox* combo);
    // Replaces the list's statement and opens it. On failure the list is left
    // empty, the chart loses its points and title, and the error is shown.
    bool openStatistic(const query::SqlPart& statement);
    struct Column {
        int width;
        const char* format;
        bool sum;
    };
    // One column per field with its width and format; "合计" under the first and
    // sums under the others that ask for one, while the list has rows.
    void decorate(std::initializer_list<Column> columns);
    bool hasRows() const;
    // The tab's print: the grid under its chart's title through the shared
    // grid printer; and its export of the list as shown, under the chart's title.
    void printUnderChart();
    void exportList();
    // A bad year or month: the message, and nothing runs.
    static void refuse(const QString& why);

private:
    void showWholeColumns();

    QHBoxLayout* controls_;
    QSplitter* split_;
};

// A combo of the statistics' period controls.
forms::SkinComboBox* statCombo(const char* name, int chars);
