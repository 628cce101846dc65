// The Excel import window: the importable names of the target, the choice of
// a workbook, the sample sheet, the import itself with its progress and the
// import report. One instance, made by the first import entry and reused; the
// opener sets the public members and shows it modally: Accepted means an
// import finished.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

#include "excel/importrules.h"
#include "shop/entryrules.h"
#include "platform/jet/jet.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace excel {
class SheetData;
}

class TFrmDREXECEL : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDREXECEL(jet::Connection& conn, QWidget* parent = nullptr);
    ~TFrmDREXECEL() override;

    // Takes the five members from a chosen target.
    void setTarget(const excelimport::ImportTarget& target);

    QString TargetSql;
    QString TargetCaption;
    int ImportPartyKind = 0;
    bool IsReturnImport = false;
    bool IsStockMoveImport = false;
    // Who imports: a user held to his own name is the handler of every row.
    entryrules::EntryUser User;

    void FormShow();
    void spSkinButton1Click();   // 选择
    void spSkinButton11Click();  // 关闭
    void EXCELDEMOClick();
    void BTDRBGClick();
    void BtDRExcClick();

    // Whether an import is running (every button is off meanwhile).
    bool importing() const { return importing_; }

    QLineEdit* EDDATAPATH;
    QPushButton* spSkinButton1;
    QProgressBar* PBar;
    QLabel* lbarts;
    QPlainTextEdit* DRMEMO;
    QPushButton* EXCELDEMO;
    QPushButton* BTDRBG;
    QPushButton* BtDRExc;
    QPushButton* spSkinButton11;
    QLabel* spSkinLabel1;
    QLabel* spSkinLabel2;

    jet::Dataset ADOQACCESS;

    // The sample sheet's writer; tests point it at a file instead of the dialog.
    std::function<void(const jet::Dataset& ds, const QString& title)> exportSample;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void CloseExcel();
    void setButtonsEnabled(bool on);
    void showReportAfterRun();

    jet::Connection& conn_;
    QString table_;
    QStringList TargetFieldNames;
    std::unique_ptr<excel::SheetData> sheet_;  // the workbook read, while importing
    bool importing_ = false;
};

// The one instance; null until the first import entry makes it.
extern TFrmDREXECEL* FrmDREXECEL;
