// The import report window: the reports of DRBG, newest first, the details of
// the chosen one, its print and the delete of reports. One instance, made by
// the import window and reused; the import shows it with the list and the
// delete button hidden, its own button 导入报告 with both.
#pragma once

#include <QDialog>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/jet/jet.h"

class QPagedPaintDevice;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QAction;
class QMenu;

namespace forms {
class DataGrid;
}

namespace excelimport {

// One printed line: its top on the page and its text.
struct PrintedLine {
    int y;
    QString text;
};
using PrintedPage = QList<PrintedLine>;

// The report's lines laid out on pages of the device: each paragraph wrapped
// to the page width, lines one line height apart, a new page where the next
// line would run past the bottom.
QList<PrintedPage> layoutReport(const QStringList& paragraphs, const QFont& font, QPagedPaintDevice& device);
// Lays out and draws; false when the device cannot be painted on.
bool paintReport(const QStringList& paragraphs, const QFont& font, QPagedPaintDevice& device);

}  // namespace excelimport

class TFrmDRBG : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDRBG(jet::Connection& conn, QWidget* parent = nullptr);
    ~TFrmDRBG() override;

    void FormShow();
    void DgDRBBCellClick();
    void btxfprintClick();
    void btxfprintPdfClick();  // the same print into a PDF file
    void BtdelClick();
    void spSkinButton2Click();

    // The lines the print shows for the current report.
    QStringList printLines() const;
    static QFont printFont();
    // "导入报告" and today's date: the PDF file the print proposes.
    static QString documentName();

    jet::Dataset ADOQ;
    forms::DataGrid* DgDRBB;
    QPlainTextEdit* Memo1;
    QToolButton* btxfprint;
    QMenu* PopPrint;
    QAction* MenuPrintPdf;
    QPushButton* Btdel;
    QPushButton* spSkinButton2;

    QString SelectedReportId;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // To the default printer, or into pdfFile. False with what to tell the user.
    bool print(const QString& pdfFile, QString* error);
    jet::Connection& conn_;
};

// The one instance; null until the import window makes it.
extern TFrmDRBG* FrmDRBG;
