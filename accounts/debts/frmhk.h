// The repayment window: a supplier is paid, or a customer pays back, by an
// amount spread over the ticked rows of the party's debts. One instance, made
// on first use and reused; the opener sets the public fields before each show.
// It closes with Accepted only after a payment.
#pragma once

#include <QDialog>
#include <QString>

#include "platform/jet/jet.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct ShopContext;

namespace forms {
class DataGrid;
class SkinComboBox;
}  // namespace forms

namespace repay {
struct RepaySide;
}

class TFrmHK : public QDialog {
    Q_OBJECT
public:
    explicit TFrmHK(jet::Connection& conn, QWidget* parent = nullptr);
    ~TFrmHK() override;

    void FormShow();
    void hyKHChange();
    void DBqkhkCellClick(int row, int column);
    void btnqbhqClick();
    void btnbcClick();
    void DBqkhkTitleClick(int column);
    void FormClose();
    void ShowReturnOffsetHint(int kind);  // 0 supplier, 1 customer

    bool IsSupplierMode = true;
    QString curusername;
    // Locks the handler combo on the signed-in user (a user held to his own name).
    bool HandlerLocked = false;

    QLabel* Labfb;
    QLabel* LQKKH;
    forms::SkinComboBox* hykh;
    QLabel* LKHHJQK;
    QLineEdit* hkje;
    QPushButton* btnqbhq;
    QDateEdit* HKRQ;
    forms::SkinComboBox* SZJSR;
    QLineEdit* BZ;
    QLabel* LABTHDXQK;
    forms::DataGrid* DBqkhk;
    QPushButton* btnbc;
    QPushButton* But_findcancel;
    QGroupBox* tipPanel;  // 操作提示
    QPlainTextEdit* spSkinMemo1;

    jet::Dataset ADOQqkhk;

    // Whether ticks add to the amount box (AutoSumOnTick).
    bool autoSumOnTick() const { return AutoSumOnTick; }

    // Every close (关闭, the title bar, after a payment) runs FormClose first.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const repay::RepaySide& side() const;
    void loadDebtRows(const QString& party);
    void layoutGrid(bool withTotal);
    void reopenKeepingView();
    double footerTotal() const;

    jet::Connection& conn_;
    bool AutoSumOnTick = true;
};

// The one instance; null until the first opening.
extern TFrmHK* FrmHK;

// btncghkClick (supplier) / btnhyhkClick (customer): the right, the parties
// that owe, then the window, modal. True when it closed after a payment, so
// the opener reloads its list.
bool OpenRepayment(ShopContext& context, bool supplierMode, QWidget* owner);
