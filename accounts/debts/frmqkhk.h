// The debt and repayment statistics: one window class for customers (over the
// sales rows) and suppliers (over the purchase rows), told apart by a kind.
// Its first tab lists the parties that owe with their sums, each opening its
// own rows under a "+"; its second lists the repayments of that kind, which
// may be deleted. One instance per kind, made on first use and reused; the
// opener sets the public fields before each show.
#pragma once

#include <QDialog>
#include <QHeaderView>
#include <QString>

#include <functional>
#include <map>
#include <vector>

#include "platform/jet/jet.h"
#include "query/sqlpart.h"

class PeriodSelector;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
struct ShopContext;

namespace forms {
class DataGrid;
struct GridColumn;
class SkinComboBox;
class SkinRadioGroup;
}  // namespace forms

namespace gridprint {
class GridPrinter;
}

namespace query::debts {
struct DebtKind;
}

// What differs between the customer and the supplier window besides their statements.
struct DebtWindowKind {
    const query::debts::DebtKind& rows;
    QString objectName;
    QString caption;
    QString partyLabel;    // labqkdx
    QString historyLabel;  // lhkdx
    QString templateFile;  // the debt report, in the program folder
    QString titleWord;     // of the debt report and the debt export
    QString historyTitle;  // of the history print
};
const DebtWindowKind& CustomerDebtWindow();
const DebtWindowKind& SupplierDebtWindow();

// The "+" at the head of every master row: "−" on the row whose own rows are open.
class DetailMarkHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit DetailMarkHeader(QWidget* parent = nullptr);
    std::function<bool(int row)> isOpen;
    std::function<int()> footerHeight;  // the grid's footer row, drawn over the last rows

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sizeHint() const override;
};

class TFrmKHqkhk : public QDialog {
    Q_OBJECT
public:
    TFrmKHqkhk(const DebtWindowKind& kind, jet::Connection& conn, QWidget* parent = nullptr);
    ~TFrmKHqkhk() override;

    const DebtWindowKind& kind() const { return kind_; }

    // Set by the opener.
    bool NoDeleteRight = false;
    QString curusername;

    // Handlers.
    void FormShow();
    void btqbhyqkClick();
    void btnqkcxClick();
    void RB_SeltimeType1Click();
    void But_find1Click();
    void spSkinButton1Click();
    void bthkexcelClick();
    void btqkprintClick();
    // The "+" of a master row: opens its rows, or closes them when open.
    void DBGridEh1RowDetailPanelShow(int row);
    // Title sorts; each leaves one mark on its grid.
    void DBGridEh1TitleClick(int column);
    void DBGridEh2TitleClick(int column);
    void dbhkjlTitleClick(int column);
    void spSkinTabSheet2Show();
    void BTNXFALLClick();
    void spSkinButton3Click();
    void RB_SeltimeTypeClick();
    void btnczcxClick();
    void blhkcxqxClick();
    void DBhkjlCellClick(int row, int column);
    void BTNSCHKJLClick();
    void btxfprintClick();
    void btxfexcelClick();

    // The id of the history row last clicked in the list shown; empty when none.
    QString selectedRepaymentId() const { return SelectedRepaymentId; }
    // The party whose rows are open under the master grid; null when none.
    QString openParty() const { return openParty_; }

    QTabWidget* pgqkhk;
    QWidget* spSkinTabSheet1;
    QWidget* spSkinTabSheet2;
    // Debt tab.
    QPushButton* btqbhyqk;
    QPushButton* spSkinButton10;
    QPushButton* spSkinButton8;
    QPushButton* spSkinButton6;
    QPushButton* spSkinButton7;
    QGroupBox* plqkcx;
    PeriodSelector* period1;
    forms::SkinRadioGroup* RB_SeltimeType1;
    QGroupBox* partyBox1;
    QLabel* labqkdx;
    forms::SkinComboBox* Com_Kh1;
    QPushButton* But_find1;
    QPushButton* spSkinButton4;
    QPushButton* spSkinButton1;
    QLabel* hintLabel;
    forms::DataGrid* DBGridEh1;
    QWidget* detailPanel;
    forms::DataGrid* DBGridEh2;
    // History tab.
    QPushButton* BTNXFALL;
    QPushButton* spSkinButton3;
    QPushButton* BTNSCHKJL;
    QPushButton* btxfprint;
    QPushButton* btxfexcel;
    QPushButton* spSkinButton2;
    QGroupBox* plhkjl;
    PeriodSelector* period2;
    forms::SkinRadioGroup* RB_SeltimeType;
    QLabel* lhkdx;
    forms::SkinComboBox* Com_Kh;
    QLineEdit* edbz;
    QPushButton* btnczcx;
    QPushButton* BtnCZALLCX;
    QPushButton* blhkcxqx;
    forms::DataGrid* DBhkjl;

    jet::Dataset ADOQMS;    // the master rows
    jet::Dataset adoqMX;    // every detail row; filtered to the open party for the panel
    jet::Dataset adoqhkjl;  // the history
    jet::Dataset ADOQRK;    // lists
    gridprint::GridPrinter* PrintDBGridEh1;

private:
    void loadDebts(const query::SqlPart& filter);
    void closeDetail();
    void layoutMaster();
    void filterDetail(const QString& party);
    void layoutDetail();
    void layoutHistory();
    void loadHistory(const QString& sql, const QVariantList& params);

    const DebtWindowKind& kind_;
    jet::Connection& conn_;
    QString SelectedRepaymentId;
    QString openParty_;
};
using TFrmGHSqkhk = TFrmKHqkhk;

// The instances; null until first opened.
extern TFrmKHqkhk* FrmKHqkhk;
extern TFrmKHqkhk* FrmGHSqkhk;

// The four ways in: the repayment drop-downs of the sales and purchase tabs,
// and the statistics buttons and menus.
enum class DebtEntry { MKHQK, MGHSQK, KHQKTJ, GHSQKTJ };

// The entry's rights (every entry needs statright; the drop-downs also refuse
// NoHKright), then the window of the entry's kind, application-modal; returns
// once it is shown. False when refused.
bool OpenDebtStats(ShopContext& context, DebtEntry entry, QWidget* owner);
