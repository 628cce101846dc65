// The sales page (spSkinTabSheet2, 销售出货): sales and customer returns of
// ypck, the switches into its two modes, its reset and its record ranges.
#pragma once

#include "trade/tradepage.h"

class SalesQueryPanel;
class TFrm_findcode;

namespace forms {
class HotKeys;
}

class SalesPage : public TradePage {
    Q_OBJECT
public:
    SalesPage(PageHost& host, QWidget* sheet);

    // Mode switches (toolbar, menus, navigation page).
    void SBXschClick();
    void MenuItem3Click();
    void MenuItem4Click();
    void spSkinTabSheet2Show();
    // Reset and list load; both throw on a database failure.
    void xssheetinit();
    void xsrangeload(const QString& Y, const QString& M);
    // The main part of But_findall and the query panel's 全部记录(F6).
    void But_findallClick();
    // Items of the range menu POPXSJL (the last one opens the default-range window).
    void qbxsjlClick();
    void jrxsjlClick();
    void byxsjlClick();
    void bnxsjlClick();
    void syxsjlClick();
    void qnxsjlClick();
    // Entry (salesentry.cpp): add, edit, delete, the row click and the amount fields.
    void cButton_inClick();
    void BtnEditCKClick();
    void cButton_delClick();
    void DBGridEh2CellClick();
    void CEdit_productmoneyExit();
    void CEdit_productmoneyChange();
    void CEdit_productcountChange();
    void CEdit_sumHJChange();
    void CEdit_sumChange();
    void edqkjeClick();
    void lxsqkClick();
    void lxsyfClick();
    // Hints and type-ahead lists (saleshints.cpp): the customer with its debt
    // lines, the typed code's product, the last price and the stock count.
    void Com_KhChange();
    void Com_KhClick();
    void Com_KhDropDown();
    void Com_KhEnter();
    void Com_KhExit();
    // The typed code's class, name and specs from the purchases.
    void Edit_productNumberChange();
    void Edit_productmodulChange();
    // What the customer in Com_Kh owes, in Labkhqkje; the name red while it is owed.
    void customerDebtLines();

    // Entry panel.
    QGroupBox* spSkinGroupBox13;
    QLineEdit* Edit_productNumber;
    QLabel* Edit_productClass;
    QLabel* Edit_product;
    forms::SkinComboBox* Edit_productmodul;
    QLabel* spSkinLabel11;
    QLineEdit* CEdit_productmoney;
    QLabel* spSkinLabel12;
    QLineEdit* CEdit_productcount;
    QLineEdit* CEdit_sumHJ;
    QLabel* spSkinLabel10;
    QDateEdit* cEdit_Date;
    forms::SkinComboBox* Com_Kh;
    QPushButton* spSkinButton13;  // 新添客户(F12)
    QLabel* spSkinLabel49;
    forms::SkinComboBox* Com_chr;
    QPlainTextEdit* memo_ck;
    QWidget* panqk;
    QLabel* lxsyf;
    QLineEdit* CEdit_sum;
    QLabel* lxsqk;
    QLabel* edqkje;
    QLabel* Labkhqkje;
    QLabel* Labkc;
    QPushButton* cButton_in;
    QPushButton* BtnEditCK;
    QPushButton* cButton_del;
    QPushButton* cButton_find;
    QToolButton* But_findall;
    QToolButton* cButton_spint;       // 打印(F9)
    QPushButton* sbxschsjbb;  // 设计报表(F10)
    QToolButton* Btn_ExcelcK;  // 导入/出EXCEL(F8)
    QMenu* POPXSJL;
    QAction* qbxsjl;
    QAction* jrxsjl;
    QAction* byxsjl;
    QAction* bnxsjl;
    QAction* syxsjl;
    QAction* qnxsjl;
    QAction* xsmrfw;
    QToolButton* btnhyhk;  // 客户还款(F7), its menu POPKHHK
    QMenu* POPKHHK;
    // Query panel.
    QWidget* Panel_find;
    forms::SkinComboBox* Com_productClass2;
    forms::SkinComboBox* Com_product2;
    forms::SkinComboBox* Com_model2;
    forms::SkinComboBox* Com_number2;
    QLabel* spSkinLabel52;
    forms::SkinComboBox* Com_chr1;
    forms::SkinCheckBox* RBQK;
    QWidget* PLCHandTH;
    QRadioButton* RGJCH;
    QRadioButton* RGCHandTH;
    QPushButton* spSkinButton5;
    // Its filters, cascade and handlers.
    SalesQueryPanel* queryPanel;
    // The list.
    QGroupBox* GPXS;
    forms::DataGrid* DBGridEh2;

    // Quick-add of a party from the entry panel.
    void spSkinButton13Click();

    // Keyboard (tradekeys.cpp): the function keys of the page and of its query
    // panel, by key code; keys not in the tables do nothing.
    void SalesHotKeys(int key);
    void SalesFindHotKeys(int key);
    forms::HotKeys* salesHotKeys = nullptr;
    forms::HotKeys* salesFindHotKeys = nullptr;
    // The product lookup window (findcode.cpp), made at its first opening.
    void But_FCodeClick();
    QToolButton* But_FCode;  // 查找商品(F11)
    TFrm_findcode* Frm_findcode = nullptr;

protected:
    void shown() override { spSkinTabSheet2Show(); }
    void sheetInit() override { xssheetinit(); }
    const EntrySide& entrySide() const override;
    trade::Product product() const override;
    QString missingProduct() const override;
    bool productCodeFree(bool) override { return true; }  // a sale only takes a purchased code
    void switchToReturnMode() override { MenuItem4Click(); }
    void clearForRefusedSwitch() override;
    void resetForNextItem(bool afterEdit) override;
    // The item's fields as a new entry starts; the customer is not touched.
    void clearItemFields();
    void loadRowProduct(const trade::ListedRow& row) override;
    void rowLoaded(const trade::ListedRow&) override { customerDebtLines(); }
    void partyHints() override { guarded([this] { customerDebtLines(); }); }

private:
    void wireKeys();
    void wireEntry();
    void wireHints();
    void setCustomerColour(const QColor& colour);
    bool lookUpCode();  // the code lookup's own steps; false when the code was never bought
    void lastPriceHint();  // product variant
    void stockCountHint();
};
