// A signed-in main window over a temporary program folder, with a fixed day for
// the record ranges, and the two pages seen through one table of their parts.
#pragma once

#include <QDate>
#include <QGroupBox>
#include <QMenu>

#include "platform/forms/datagrid.h"
#include "tests/shell/shell_fixture.h"
#include "trade/purchasepage.h"
#include "trade/salespage.h"

// One stored purchase or sale; the memo names the row in the tests.
struct TradeRow {
    QString date;
    double quantity = 1;
    double price = 10;
    QString handler = QStringLiteral("超级用户");
    QString memo;
    double paid = -1;  // -1: the total
    double debt = 0;
};

// The parts of a page that the shared tests look at.
struct PageView {
    const char* name;
    QWidget* sheet;
    QMenu* menu;
    QGroupBox* listBox;
    forms::DataGrid* grid;
    query::SqlPart* listsql;
    QString* listtitle;
    int* mode;
    QString word;  // record word of mode 1
    bool shortYearFooter;
    QString layoutFile;
    QString returnLayoutFile;
};

class TradeTest : public ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A main window signed in as `user` (not yet shown).
    TFrm_shopmanage* openFrame(const QString& user = QStringLiteral("超级用户"));
    // The same window shown at 1366x768 and active, its first page open, so
    // that clicks and keys land.
    TFrm_shopmanage* showFrame(const QString& user = QStringLiteral("超级用户"));
    // A mode opened as the user opens it: the toolbar's 采购进货 or 销售出货
    // button, or the return item of its menu.
    void openMode(bool purchaseSide, bool returns = false);
    PurchasePage* purchase() const { return Frm_shopmanage->page<PurchasePage>(); }
    SalesPage* sales() const { return Frm_shopmanage->page<SalesPage>(); }
    SharedLists& lists() const { return Frm_shopmanage->lists(); }
    ShopContext& context() const { return Frm_shopmanage->context(); }
    // What the purchase (or sales) page keeps to itself.
    TradeState& state(bool purchaseSide) const { return purchaseSide ? purchase()->state() : sales()->state(); }
    PageView purchaseView() const;
    PageView salesView() const;
    std::vector<PageView> views() const { return {purchaseView(), salesView()}; }

    void addPurchase(const TradeRow& row);
    void addSale(const TradeRow& row);
    void addRow(bool purchase, const TradeRow& row) { purchase ? addPurchase(row) : addSale(row); }

    // The memos of the listed rows, in list order.
    QStringList listedMemos() const;
    QStringList shownTexts() const { return script->texts(); }
    bool errorShown() const;

    QDate today{2014, 6, 12};
};
