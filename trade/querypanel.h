// The query panels of the purchase and sales pages: a period, the product
// cascade, party, handler, remark and debt filters and the kind radios. The
// list found replaces the page's kept list query and its totals caption, so
// later adds and edits reload it. One implementation serves both pages; the
// two subclasses carry the components' and handlers' names.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "query/stocksql.h"
#include "panels/periodselector.h"

class ProductCascade;
class PurchasePage;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class SalesPage;
class TradePage;

namespace forms {
class SkinComboBox;
class SkinRadioGroup;
}  // namespace forms

// What differs between the two panels, as data.
struct QuerySide {
    PeriodSelectorNames periodNames;
    PeriodYears years;
    bool focusRunAfterPeriodClick;
    QString partyColumn;  // 供货商 / 客户, the column of the party combo's list
    const char* partyCombo;
    const char* remark;
    const char* runButton;
    const char* cancelButton;
};

class QueryPanel : public QObject {
    Q_OBJECT
public:
    // The totals caption of a found list.
    static const QString Caption;

    ~QueryPanel() override;

    // The list statement of the panel's filters and the page's mode for a period.
    query::SqlPart listQuery(const query::PeriodFilterSet& period) const;

protected:
    QueryPanel(TradePage& page, const QuerySide& side);

    // The shared work of the named handlers; each reports its own failure.
    void openPanel();    // Button_findClick / cButton_findClick
    void runQuery();     // But_find1Click / But_findClick
    void cancelPanel();  // spSkinButton1Click / But_findcancelClick
    void periodClick();  // RB_SeltimeType1Click / RB_SeltimeTypeClick
    void classClick();   // Com_productClass1Click / Com_productClass2Click
    void productClick(); // Com_product1Click / Com_product2Click
    void modelClick();   // Com_model1Click / Com_model2Click
    void numberChange(); // Com_number1Change / Com_number2Change

    TradePage& page_;
    const QuerySide& side_;
    PeriodSelector* period_;
    forms::SkinComboBox* party_;
    QPlainTextEdit* remark_;
    QPushButton* run_;
    QPushButton* cancel_;
    std::unique_ptr<ProductCascade> cascade_;

private:
    void fillLists();
    // Shows the list of `query` and keeps it; a failure keeps the previous one.
    void find(const query::SqlPart& query);
};

// Panel_find1 of the purchase page.
class PurchaseQueryPanel : public QueryPanel {
    Q_OBJECT
public:
    explicit PurchaseQueryPanel(PurchasePage& page);

    void Button_findClick();
    void But_find1Click();
    void spSkinButton1Click();
    void RB_SeltimeType1Click();
    void Com_productClass1Click();
    void Com_product1Click();
    void Com_model1Click();
    void Com_number1Change();

    PeriodSelector* period;
    forms::SkinRadioGroup* RB_SeltimeType1;
    QLabel* spSkinLabel29;
    QDateEdit* com_selday1;
    forms::SkinComboBox* com_seltime1;
    QWidget* cgpansely;
    forms::SkinComboBox* cgcbbcomyear;
    QWidget* PnlAsjdCxJH;
    QDateEdit* DateEditFromJH;
    QDateEdit* DateEditToJH;
    forms::SkinComboBox* Com_Ghs1;
    QPlainTextEdit* BZCG;
    QPushButton* But_find1;
    QPushButton* spSkinButton1;
};

// Panel_find of the sales page.
class SalesQueryPanel : public QueryPanel {
    Q_OBJECT
public:
    explicit SalesQueryPanel(SalesPage& page);

    void cButton_findClick();
    void But_findClick();
    void But_findcancelClick();
    void RB_SeltimeTypeClick();
    void Com_productClass2Click();
    void Com_product2Click();
    void Com_model2Click();
    void Com_number2Change();

    PeriodSelector* period;
    forms::SkinRadioGroup* RB_SeltimeType;
    QLabel* spSkinLabel24;
    QDateEdit* com_selday;
    forms::SkinComboBox* com_seltime;
    QWidget* xspansely;
    forms::SkinComboBox* xscbbcomyear;
    QWidget* PnlAsjdCxCH;
    QDateEdit* DateEditFromCH;
    QDateEdit* DateEditToCH;
    forms::SkinComboBox* Com_Kh1;
    QPlainTextEdit* BZXS;
    QPushButton* But_find;
    QPushButton* But_findcancel;
};
