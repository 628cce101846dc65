// The purchase page (spSkinTabSheet1, 采购进货): purchases and purchase returns
// of ypRk, the switches into its two modes, its reset and its record ranges.
#pragma once

#include "trade/tradepage.h"

class PurchaseQueryPanel;
class TJH_findcode;

namespace forms {
class HotKeys;
}

class PurchasePage : public TradePage {
    Q_OBJECT
public:
    PurchasePage(PageHost& host, QWidget* sheet);

    // Mode switches (toolbar, menus, navigation page).
    void SBCgjhClick();
    void MenuItem1Click();
    void MenuItem2Click();
    void spSkinTabSheet1Show();
    // Reset and list load; both throw on a database failure.
    void cgsheetinit();
    void cgrangeload(const QString& Y, const QString& M);
    // Items of the range menu POPCGJL (the last one opens the default-range window).
    void But_findall1Click();
    void JRCGJLClick();
    void bycgjlClick();
    void bncgjkClick();
    void sycgjlClick();
    void qncgjlClick();
    // Entry (purchaseentry.cpp): add, edit, delete, the row click and the amount fields.
    void Button_inClick();
    void BtnEditRKClick();
    void Button_delClick();
    void DBGridEh1CellClick();
    void Edit_productmoneyExit();
    void Edit_productcountExit();
    void Edit_sumEnter();
    void Edit_productmoneyChange();
    void Edit_productcountChange();
    void Edit_sumChange();  // also the change of Edit_sumYF
    void cgqkjeClick();
    // Hints and type-ahead lists (purchasehints.cpp): the supplier, the product
    // cascade class -> name -> spec -> code, the last price and the stock count.
    void Com_GhsChange();
    void Com_GhsClick();
    void Com_GhsDropDown();
    void Com_GhsEnter();
    void Com_GhsExit();
    void Com_productClassChange();
    void Com_productClassClick();
    void Com_productClassDropDown();
    void Com_productClassEnter();
    void Com_productClassExit();
    void Com_productChange();
    void Com_productClick();
    void Com_productDropDown();
    void Com_productEnter();
    void Com_productExit();
    void Com_modelChange();
    void Com_modelClick();
    void Com_modelDropDown();
    void Com_modelEnter();
    void Com_modelExit();
    void Com_numberChange();
    void Com_numberExit();

    // Entry panel.
    QGroupBox* spSkinGroupBox12;
    forms::SkinComboBox* Com_productClass;
    forms::SkinComboBox* Com_product;
    forms::SkinComboBox* Com_model;
    forms::SkinComboBox* Com_number;
    QLabel* spSkinLabel4;
    QLineEdit* Edit_productmoney;
    QLabel* spSkinLabel5;
    QLineEdit* Edit_productcount;
    QLineEdit* Edit_sum;
    QLabel* spSkinLabel3;
    QDateEdit* Edit_Date;
    forms::SkinComboBox* Com_Ghs;
    QPushButton* spSkinButton15;  // 新添供货商(F12)
    QLabel* spSkinLabel50;
    forms::SkinComboBox* Com_jhr;
    QPlainTextEdit* memo_rk;
    QWidget* pancgqk;
    QLabel* lcgyf;
    QLineEdit* Edit_sumYF;
    QLabel* lcgqk;
    QLabel* cgqkje;
    QLabel* labkccg;
    QPushButton* Button_in;
    QPushButton* BtnEditRK;
    QPushButton* Button_del;
    QPushButton* Button_find;
    QToolButton* But_findall1;
    QToolButton* sbcgdy;       // 打印(F9)
    QPushButton* sbcgsjbb;  // 设计报表(F10)
    QToolButton* Btn_ExcelRK;  // 导入/出 EXCEL(F8)
    QMenu* POPCGJL;
    QAction* qbcgjl;
    QAction* jrcgjl;
    QAction* bycgjl;
    QAction* bncgjk;
    QAction* sycgjl;
    QAction* qncgjl;
    QAction* cgmrfw;
    QToolButton* btncghk;  // 还供货商款(F7), its menu POPGHSHK
    QMenu* POPGHSHK;
    // Query panel.
    QWidget* Panel_find1;
    forms::SkinComboBox* Com_productClass1;
    forms::SkinComboBox* Com_product1;
    forms::SkinComboBox* Com_model1;
    forms::SkinComboBox* Com_number1;
    QLabel* spSkinLabel51;
    forms::SkinComboBox* Com_jhr1;
    forms::SkinCheckBox* RBCGQK;
    QWidget* PLJHandTH;
    QRadioButton* RGJJH;
    QRadioButton* RGJHandTH;
    QPushButton* sbcgall;
    // Its filters, cascade and handlers.
    PurchaseQueryPanel* queryPanel;
    // The list.
    QGroupBox* GPCG;
    forms::DataGrid* DBGridEh1;

    // Quick-add of a party from the entry panel.
    void spSkinButton15Click();

    // Keyboard (tradekeys.cpp): the function keys of the page and of its query
    // panel, by key code; keys not in the tables do nothing.
    void PurchaseHotKeys(int key);
    void PurchaseFindHotKeys(int key);
    forms::HotKeys* purchaseHotKeys = nullptr;
    forms::HotKeys* purchaseFindHotKeys = nullptr;
    // The product lookup window (findcode.cpp), made at its first opening.
    void spSkinSpeedButton1Click();
    QToolButton* spSkinSpeedButton1;  // 查找商品(F11)
    TJH_findcode* JH_findcode = nullptr;

protected:
    void shown() override { spSkinTabSheet1Show(); }
    void sheetInit() override { cgsheetinit(); }
    const EntrySide& entrySide() const override;
    trade::Product product() const override;
    QString missingProduct() const override;
    bool productCodeFree(bool editing) override;
    void switchToReturnMode() override { MenuItem2Click(); }
    void clearForRefusedSwitch() override;
    void resetForNextItem(bool afterEdit) override;
    void loadRowProduct(const trade::ListedRow& row) override;

private:
    void wireKeys();
    void wireEntry();
    void wireHints();
    // Cascade steps: the next level's list, its first item selected.
    void listNames();
    void listSpecs();
    void listCodes();
    void lastPriceHint();   // product variant
    void stockCountHint();
};
