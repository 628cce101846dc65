// The two product lookup windows. TFrm_findcode (modal) finds a purchased
// product for the sales panel, TJH_findcode (modeless) for the purchase panel.
// Each is made once by its page and reused; every showing starts afresh.
// The hand-over sets the panel's own fields, so the panel's handlers bring
// price and stock as if the user had typed.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include "platform/jet/jet.h"
#include "query/sqlpart.h"

class PurchasePage;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SalesPage;

namespace forms {
class DataGrid;
class SkinComboBox;
}  // namespace forms

// What both windows share: the product list grid on ADOQCX, the fuzzy search
// box and the window keys.
class FindCodeWindow : public QDialog {
    Q_OBJECT
public:
    jet::Dataset ADOQRK;
    jet::Dataset ADOQCX;

    QGroupBox* spSkinGroupBox2;
    QLineEdit* Edbh;
    QPushButton* spSkinButton1;  // 确定(Enter) of the search
    forms::DataGrid* DBGridEhCX;
    QPushButton* But_sure;
    QPushButton* sbcancel;

    void DBGridEhCXTitleClick(int column);
    void DBGridEhCXDblClick();  // the row as 确定 takes it
    void sbcancelClick();

protected:
    FindCodeWindow(jet::Connection* conn, QWidget* parent, const QString& saleOrPurchase);

    virtual void FormShow() = 0;
    virtual void rowSelected() = 0;  // the grid's current row chosen
    virtual void But_sureClick() = 0;
    // The window keys of every control (But_sureKeyDown of 商品编码查询,
    // Com_numberKeyDown of the purchase window): Esc, Enter, F2 to the first
    // search field, F5 to the search box, F6 to the grid; true when used up.
    bool windowKey(int key);
    virtual QWidget* firstField() const = 0;  // F2's target

    // Opens ADOQCX on the statement: column 0 with a title button and the descending marker.
    void listProducts(const query::SqlPart& statement);
    // F6: the grid takes the focus and its current row is chosen.
    void focusGrid();
    // The current row's field of ADOQCX; empty without a row.
    QString rowField(const char* field) const;
    void fillItems(forms::SkinComboBox* combo, const query::SqlPart& statement);

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // The window keys reach the window from every control of it.
    void watchKeys(QWidget* w);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    const QEvent* lastKey_ = nullptr;
    QPointer<QObject> lastReceiver_;
};

// 商品编码查询: hands a product to the sales panel's code edit.
class TFrm_findcode : public FindCodeWindow {
    Q_OBJECT
public:
    TFrm_findcode(SalesPage& page, jet::Connection* conn);

    void FormShow() override;
    void Com_productClassClick();
    void Com_productClick();
    void Com_modelClick();
    void Com_numberChange();
    void EdbhChange();
    void DBGridEhCXCellClick();
    void ADOQCXAfterScroll();
    void But_sureClick() override;
    // A complete product stands in the four boxes; 确定 hands it over.
    bool productChosen() const { return productchosen; }

    QGroupBox* spSkinGroupBox1;
    forms::SkinComboBox* Com_productClass;
    forms::SkinComboBox* Com_product;
    forms::SkinComboBox* Com_model;
    forms::SkinComboBox* Com_number;

protected:
    void rowSelected() override;
    QWidget* firstField() const override;

private:
    void FormCreate();

    SalesPage& page_;
    bool productchosen = false;
};

// 快速录入商品编码进行采购登记: hands a product to the purchase panel.
class TJH_findcode : public FindCodeWindow {
    Q_OBJECT
public:
    TJH_findcode(PurchasePage& page, jet::Connection* conn);

    void FormShow() override;
    void Com_numberChange();
    void EdbhChange();
    void DBGridEhCXCellClick();
    void ADOQCXAfterScroll();
    void But_sureClick() override;

    QPlainTextEdit* mmo1;
    QGroupBox* spskngrpbx1;
    QLabel* Com_productClass;
    QLabel* com_product;
    forms::SkinComboBox* Com_model;
    QLineEdit* Com_number;

protected:
    void rowSelected() override;
    QWidget* firstField() const override;

private:
    void FormCreate();

    PurchasePage& page_;
};
