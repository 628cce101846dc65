// The stock and product-profit page (spSkinTabSheet3, 库存利润): one row per
// product with its purchases, sales, stock, stock values and profit over the
// main window's ADOQkc, in two views (库存查看: quantities only, 商品利润: all
// columns), with its query panel, the all-products shortcuts and the stock alarm.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <memory>

#include "panels/shoppage.h"
#include "platform/jet/jet.h"
#include "query/stocklist.h"

class PeriodSelector;
class ProductCascade;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace forms {
class DataGrid;
class HotKeys;
class SkinCheckBox;
class SkinComboBox;
class SkinRadioGroup;
}  // namespace forms

class StockPage : public ShopPage {
    Q_OBJECT
public:
    StockPage(PageHost& host, QWidget* sheet);
    ~StockPage() override;


    // The two entries.
    void SBKCCKClick();  // 库存查看
    void SBKCLRClick();  // 商品利润
    void spSkinTabSheet3Show();

    // Button bar.
    void BtnFindXSTJClick();
    void spSkinButton10Click();  // 导出EXCEL(F8)
    void SBKCALLClick();         // all products, this year
    void sbqbspbytjClick();      // all products, this month
    void spSkinButton9Click();   // 打印(F9)
    void RbkcbjClick();
    void EDKCSLChange();
    void EDKCSLExit();
    void RBXSCBClick();

    // Query panel.
    void RB_SeltimeTypeXstjClick();
    void Com_productClassXSTJClick();
    void Com_productXSTJClick();
    void Com_modelXSTJClick();
    void Com_numberXSTJChange();
    void ButXstjFindClick();
    void spSkinButton11Click();

    // The text colour of a cell of DBGridEh3: red for a product whose stock on
    // hand is below the alarm threshold, the button text colour when it is not;
    // invalid for a cell that keeps the grid's colours.
    QColor DBGridEh3DrawColumnCell(int row, int column) const;
    // The threshold the alarm compares with, read when the list was last loaded.
    double alarmThreshold() const { return alarmThreshold_; }

    // Button bar (spSkinGroupBox19).
    QGroupBox* spSkinGroupBox19;
    QPushButton* BtnFindXSTJ;
    QPushButton* spSkinButton10;
    QPushButton* SBKCALL;
    QPushButton* sbqbspbytj;
    QPushButton* spSkinButton9;
    forms::SkinCheckBox* Rbkcbj;
    QWidget* plkcbj;
    QLineEdit* EDKCSL;
    QPushButton* BTKCSPLR;
    QPushButton* btKHLR;
    QPushButton* btspyglr;
    QPushButton* btspygTC;
    forms::SkinCheckBox* RBXSCB;
    // Query panel.
    QWidget* PanelFind;
    PeriodSelector* period;
    forms::SkinRadioGroup* RB_SeltimeTypeXstj;
    QLabel* spSkinLabel15;
    QDateEdit* com_seldayXSTJ;
    forms::SkinComboBox* com_seltimeXSTJ;
    QWidget* pansely;
    forms::SkinComboBox* cbbcomyear;
    QWidget* PnlAsjdCx;
    QDateEdit* DateEditFrom;
    QDateEdit* DateEditTo;
    forms::SkinComboBox* Com_productClassXSTJ;
    forms::SkinComboBox* Com_productXSTJ;
    forms::SkinComboBox* Com_modelXSTJ;
    forms::SkinComboBox* Com_numberXSTJ;
    forms::SkinComboBox* Com_kh2;
    forms::SkinComboBox* Com_chr2;
    QGroupBox* AKCCX;
    QCheckBox* AKCCXItems[3];
    QPushButton* ButXstjFind;
    QPushButton* SBKCLRALL;
    QPushButton* SBbykc;
    QPushButton* spSkinButton11;
    // The list.
    forms::DataGrid* DBGridEh3;
    forms::HotKeys* StockHotKeys = nullptr;
    forms::HotKeys* StockFindHotKeys = nullptr;

    // The page's own look-up dataset, and whether the list query runs without
    // the panel's filters (the all-products shortcuts).
    jet::Dataset ADOQRK;
    bool kcallmode = false;

protected:
    void shown() override { spSkinTabSheet3Show(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildButtonBar();
    void buildQueryPanel();
    void buildGrid();
    void bindHotKeys();
    // The work both entries share after their right is checked.
    void enterView(bool stockView);
    void allProducts(int periodKind);
    void emptyPanelTexts();
    query::StockListFilters panelFilters() const;
    // Titles, footers, formats, widths and visibility after a load.
    void decorateGrid();
    void setProfitWidths(bool salesCost);
    void loadAlarmThreshold();

    std::unique_ptr<ProductCascade> cascade_;
    double alarmThreshold_ = 1;
};
