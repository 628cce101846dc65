// 员工提成: each employee's sales, profit and repayments of a period and a
// commission on one of five bases times a rate, printed and exported as
// shown. The base, the rate and the period kind are kept in the settings file.
#pragma once

#include <QDialog>
#include <QString>

#include "platform/jet/jet.h"

class PeriodSelector;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace forms {
class DataGrid;
class HotKeys;
class SkinComboBox;
class SkinRadioGroup;
}  // namespace forms

namespace gridprint {
class GridPrinter;
}

class TFrmYGTC : public QDialog {
    Q_OBJECT
public:
    explicit TFrmYGTC(jet::Connection& conn, QWidget* parent = nullptr);
    ~TFrmYGTC() override;

    // Base and rate.
    forms::SkinRadioGroup* RBYGTC;
    QLineEdit* EdYGTCBL;
    // Period.
    PeriodSelector* period;
    forms::SkinRadioGroup* RBYGTCSJD;
    QLabel* LABQXZYGLR;
    QDateEdit* com_seldayYGLR;
    forms::SkinComboBox* com_seltimeYGLR;
    QWidget* xspanYGlr;
    forms::SkinComboBox* cbbcomyearYGLR;
    QWidget* PnlAsjdYGlr;
    QDateEdit* DateEditFromYGLR;
    QDateEdit* DateEditToYGLR;
    // The table and its buttons.
    QGroupBox* GBTCB;
    forms::DataGrid* DBYGTC;
    QPushButton* BTCSTC;         // 产生提成(Enter)
    QPushButton* EXCYGlr;        // 导出EXCEL(F8)
    QPushButton* BTPrintYGLR;    // 打印(F9)
    QPushButton* spSkinButton2;  // 关闭(ESC)
    forms::HotKeys* BTCSTCKeyDown;

    // The result, the year lists, the window's own grid printer.
    jet::Dataset ADOQ;
    jet::Dataset ADOQrk;
    gridprint::GridPrinter* PrintDBGridEh1;
    // The period as the titles show it: 6月, 6月12日, 2014年, a range, 所有时间.
    QString PeriodLabel;

    // The refusal of a rate that is not a number.
    static QString badRate(const QString& text);

    void FormShow();
    void RBYGTCClick();
    void RBYGTCSJDClick();
    void BtsureClick();
    void EXCYGlrClick();
    void BTPrintYGLRClick();
    void BtcloseClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildChoices();
    QWidget* buildTable();
    void bindKeys();
    void storeSettings(int base, const QString& rate, int periodKind);
    void decorateGrid(int base);
    // Widths in the result's proportions, filling the grid (no sideways scrolling).
    void fitWidths();
};

extern TFrmYGTC* FrmYGTC;

// Opens 员工提成 modally, making it on first use; it is hidden, not destroyed,
// when it closes.
void ShowEmployeeCommission(jet::Connection& conn, QWidget* owner);
