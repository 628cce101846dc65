// The report's preview window: pages at a zoom, print, page set-up, export to
// Excel, design, exit. Modal; generic (no shop rules).
#pragma once

#include "platform/report/report.h"

#include <QAbstractScrollArea>
#include <QDialog>

#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace report {

struct PreviewOptions {
    QString caption;             // empty: "打印预览"
    QString documentTitle;       // the name a print to a file is proposed under, before the date; empty: the title
    QStringList protectedNames;  // memos the program fills by name (the designer asks before renaming them)
    bool allowDesign = true;
    double zoom = 1.0;           // 1.0 is the page's real size; a page wider than the window opens at its width
    int progressAfterMs = 400;   // a preparation, print or export that takes longer shows its progress and 取消
};

// Prepares the report and shows it modally. False, after telling the user why,
// when the report cannot be prepared; false and nothing said when the user
// stopped the preparation.
bool showPreview(Report& r, QWidget* parent = nullptr, const PreviewOptions& options = {});

// Pages one below the other; only the pages in sight are laid out and painted.
class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);
    void setReport(PreparedReport* r);
    void setZoom(double zoom);  // 1.0: real size
    // Follows the window's size: 1 fits the page's width, 2 the whole page, 0 none.
    void setFit(int fit);
    double zoom() const { return zoom_; }
    double fitWidthZoom() const;
    double fitPageZoom() const;
    int currentPage() const;  // 0-based: the page at the top third of the view
    void scrollToPage(int index);
    double pxPerMm() const;

signals:
    void currentPageChanged(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateBars();
    double pageStride() const;
    PreparedReport* report_ = nullptr;
    double zoom_ = 1.0;
    int fit_ = 0;
    int lastPage_ = -1;
};

// Paper, orientation and margins of a report.
class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit PageSetupDialog(const PageSettings& ps, QWidget* parent = nullptr);
    PageSettings settings() const;
    void okClick();  // checks that the margins leave room, then accepts

    QComboBox* cbPaper;
    QDoubleSpinBox* edWidth;
    QDoubleSpinBox* edHeight;
    QRadioButton* rbPortrait;
    QRadioButton* rbLandscape;
    QDoubleSpinBox* edLeft;
    QDoubleSpinBox* edTop;
    QDoubleSpinBox* edRight;
    QDoubleSpinBox* edBottom;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(Report& r, std::unique_ptr<PreparedReport> prepared, const PreviewOptions& options,
                  QWidget* parent = nullptr);
    ~ReportPreview() override;

    PreparedReport* prepared() const { return prepared_.get(); }
    int currentPage() const;  // 1-based
    void gotoPage(int page);  // 1-based

    // The buttons' actions.
    void zoomChanged(int index);
    void printClick();
    void pageSetupClick();
    void exportClick();
    void designClick();
    // The report's own title: the document title or caption it was opened
    // with, else the text of its title memo "mcaption" on the first page.
    QString documentTitle() const;

    QComboBox* zoomBox;
    QToolButton* btnFirst;
    QToolButton* btnPrior;
    QSpinBox* pageBox;
    QLabel* pageCount;
    QToolButton* btnNext;
    QToolButton* btnLast;
    QToolButton* btnPrint;
    QToolButton* btnPageSetup;
    QToolButton* btnExport;
    QToolButton* btnDesign;
    QToolButton* btnExit;
    PageView* view;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool reprepare();
    void pagesChanged();
    bool opened_ = false;
    Report& report_;
    std::unique_ptr<PreparedReport> prepared_;
    PreviewOptions options_;
};

}  // namespace report
