// The grid printer: prints a data grid as it is shown (visible columns in
// display order, the rows in the view's sort and filter, the footers) with a
// title, page header and footer lines, texts before and after the grid and the
// codes &[Page], &[Pages] and &[Date]. A print is laid out into a page model
// first and painted from it, so the page model is what tests look at.
#pragma once

#include <QColor>
#include <QDate>
#include <QFont>
#include <QMarginsF>
#include <QObject>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QPainter;
class QWidget;

namespace forms {
class DataGrid;
class DatasetModel;
}

namespace gridprint {

class CharWidths;

struct FontSpec {
    QString family;
    double pointSize = 10;
    bool bold = false;
    bool operator==(const FontSpec&) const = default;
};

// The face a text is printed in. The Windows faces of the designs are not on
// this system, so they and any other face that is not installed print in
// Noto Sans CJK SC at the same size, which has every Chinese glyph.
QFont printFont(const FontSpec& spec);

// A page header or page footer: left, centre and right lines and one font.
struct PageBand {
    QStringList left;
    QStringList center;
    QStringList right;
    FontSpec font;
    bool operator==(const PageBand&) const = default;
};

// What a printer keeps from one print to the next until it is told otherwise.
struct PrintSettings {
    QStringList title;
    PageBand pageHeader;
    PageBand pageFooter;
    QStringList beforeGrid;
    QStringList afterGrid;
    bool fitToPageWidth = false;
    bool colour = false;
    bool stretchRows = false;      // rows grow to show their whole text
    bool fitByColumnWidths = false;  // fit by changing column widths, not by scaling the grid
    QMarginsF marginsMm{10, 10, 10, 10};
    FontSpec titleFont;
    FontSpec textFont;  // the texts before and after the grid
    bool operator==(const PrintSettings&) const = default;
};

// The main window's shared printer and the printers of the windows that have one.
PrintSettings mainPrinterDesign();
PrintSettings windowPrinterDesign();

// &[Page], &[Pages] and &[Date] (yyyy-MM-dd) replaced.
QString substituteCodes(QString text, int page, int pages, const QDate& date);

enum class ItemKind { Header, Title, BeforeGrid, Band, ColumnTitle, Cell, GridFooter, AfterGrid, Footer };

// One placed text of a page, in millimetres from the paper's top left corner.
struct PrintItem {
    ItemKind kind;
    QRectF rect;
    QString text;
    FontSpec font;
    Qt::Alignment alignment;
    bool framed = false;  // a grid cell with its lines
    bool shaded = false;  // title and footer cells of a colour print
};

// A column as printed.
struct PrintColumn {
    int pos = 0;  // the grid's column position
    QString title;
    QString band;
    double x = 0;      // mm
    double width = 0;  // mm
    Qt::Alignment alignment;  // empty: numbers right, text left
    Qt::Alignment footerAlignment;
    QString footer;    // as the grid shows it
    bool checkBox = false;
};

// The pages of one print. Pages keep their row ranges only; the texts of a
// page are made when it is asked for (items()), from the grid, which must stay
// alive and unchanged while the model is used.
class PageModel {
public:
    struct Page {
        int firstRow = 0;
        int endRow = 0;             // one past the last row on the page
        bool columnTitles = false;  // the grid goes on on this page
        bool gridFooter = false;
        bool afterGrid = false;
        double gridTop = 0;   // mm: the column titles' top
        double afterTop = 0;  // mm: the after-grid text's top
    };

    int pageCount() const { return int(pages_.size()); }
    const Page& page(int index) const { return pages_[size_t(index)]; }
    const std::vector<PrintColumn>& columns() const { return columns_; }
    int rowCount() const { return rows_; }
    QSizeF paperSize() const { return paper_; }    // mm
    QRectF contentRect() const { return content_; }  // mm: inside the margins
    double gridScale() const { return scale_; }      // below 1 when the grid was scaled to fit
    FontSpec gridFont() const { return gridFont_; }
    QDate date() const { return date_; }
    const PrintSettings& settings() const { return settings_; }

    // Every text of a page (0-based), codes substituted, in painting order.
    std::vector<PrintItem> items(int index) const;
    // The texts of one kind on a page, in order.
    QStringList texts(int index, ItemKind kind) const;

    // The lines a cell, title or footer item is painted in, and the height of a
    // grid row of that many lines.
    int paintedLines(const PrintItem& item) const;
    QStringList paintedText(const PrintItem& item) const;
    double gridRowHeight(int lines) const { return lines * gridLine_ + 2 * padV_; }

    // Paints one page on a painter whose device is the page (full page, any resolution).
    void paint(QPainter& painter, int index) const;

private:
    friend class GridPrinter;
    // How a column's cells are measured without their text where that is safe.
    struct Measure {
        int field = -1;  // -1: measure the text
        int minInt = 0;
        int maxDec = 0;
        bool grouping = false;
        double literal = 0, digit = 0, point = 0, comma = 0, minus = 0;  // device pixels
        double avail = 0;
        bool oneLine = false;  // every cell of the column was measured to fit on one line
    };
    // Widths of a column's contents in device pixels at the grid font: its widest
    // line and its widest piece that must stay on one line.
    struct ContentWidth {
        double line = 0;
        double piece = 0;
    };
    double numberWidth(int row, const Measure& m) const;
    bool numberFits(int row, const Measure& m) const;
    Measure measureOf(const PrintColumn& c) const;
    ContentWidth contentWidth(const PrintColumn& c, const Measure& m) const;
    std::vector<double> sizeByContent(double avail);
    void useGridFont(double pointSize, double scale);
    double rowHeight(int row) const;
    double lineHeight(const FontSpec& f) const;
    QStringList cellLines(const QString& text, double width) const;
    int cellLineCount(const QString& text, double width) const;
    QString cellText(int row, const PrintColumn& c) const;
    double titleBlockHeight() const;
    void addLines(std::vector<PrintItem>& out, ItemKind kind, const QStringList& lines, const FontSpec& font,
                  Qt::Alignment align, double top, int index) const;

    PrintSettings settings_;
    const forms::DatasetModel* model_ = nullptr;
    CharWidths* widths_ = nullptr;  // of the grid font
    std::vector<PrintColumn> columns_;
    std::vector<Measure> measures_;
    std::vector<Page> pages_;
    int rows_ = 0;
    bool hasBands_ = false;
    bool hasFooter_ = false;
    double scale_ = 1;
    FontSpec gridFont_;
    double gridLine_ = 0;  // mm: one line of the grid font
    double padV_ = 0;      // mm above and below a cell's text
    double padH_ = 0;      // mm left and right of a cell's text
    double bandHeight_ = 0;
    double titlesHeight_ = 0;  // column titles with the band row
    double footerHeight_ = 0;  // the grid's footer row
    double headerTop_ = 0, footerTop_ = 0;
    double areaBottom_ = 0;  // mm: where the grid must end
    bool pageNumbers_ = false;  // "n/m" in the footer: several pages and none of the texts numbers them
    QSizeF paper_;
    QRectF content_;
    QDate date_;
    QColor shade_;
};

// A grid printer with its design settings. Its settings keep their values
// between prints; resetToDesign() brings back the design values.
class GridPrinter : public QObject {
    Q_OBJECT
public:
    explicit GridPrinter(const PrintSettings& design = mainPrinterDesign(), QObject* parent = nullptr);

    const PrintSettings& design() const { return design_; }
    PrintSettings& settings() { return settings_; }
    const PrintSettings& settings() const { return settings_; }
    void resetToDesign();

    void setGrid(const forms::DataGrid* grid) { grid_ = grid; }
    const forms::DataGrid* grid() const { return grid_; }

    // The date of &[Date] and of the print-date lines; today unless set.
    void setDateSource(std::function<QDate()> source) { dateSource_ = std::move(source); }
    QDate printDate() const;

    // Paper and orientation as last chosen in the preview (A4 portrait at
    // first), with the settings' margins.
    QPageLayout pageLayout() const;

    // Lays the grid out on pages of the given layout (the printer's own when
    // none is given). Without a grid the model has one page with the texts.
    PageModel layout() const;
    PageModel layout(const QPageLayout& page) const;

    // The name a PDF of this print is proposed under, with the print date: the
    // title, else the chart's title before the grid, else the window's title.
    QString documentName(const QWidget* parent = nullptr) const;

    // Writes the print as PDF; maxPages < 0 writes every page. False when the
    // file cannot be written whole (an earlier file then stays as it was),
    // with "无法写入文件 <path>（<reason>）" in *error.
    bool writePdf(const QString& path, int maxPages = -1, QString* error = nullptr) const;

    // Points the printer at the grid and opens the preview (navigation, zoom,
    // page setup, printing, PDF); returns when it is closed. While a
    // PreviewScript exists nothing is shown and the print is recorded instead.
    void preview(const forms::DataGrid& grid, QWidget* parent = nullptr);

private:
    PageModel layout(const QPageLayout& page, bool pageNumbers) const;

    PrintSettings design_;
    PrintSettings settings_;
    const forms::DataGrid* grid_ = nullptr;
    std::function<QDate()> dateSource_;
    QPageSize paperSize_{QPageSize::A4};
    QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
};

// While one exists, GridPrinter::preview shows nothing and records each print:
// its settings and its page model (laid out on the printer's page layout).
class PreviewScript {
public:
    struct Shown {
        const GridPrinter* printer;
        PrintSettings settings;
        PageModel pages;
    };

    PreviewScript();
    ~PreviewScript();
    PreviewScript(const PreviewScript&) = delete;
    PreviewScript& operator=(const PreviewScript&) = delete;

    const std::vector<Shown>& shown() const { return shown_; }
    const Shown& last() const { return shown_.back(); }

    static PreviewScript* active();
    void record(Shown s) { shown_.push_back(std::move(s)); }

private:
    PreviewScript* previous_;
    std::vector<Shown> shown_;
};

}  // namespace gridprint
