// The customer profit (TabSheetKHLR, 客户利润) and employee performance
// (TabSheetYGLR, 员工销售业绩) tabs: per customer or seller the quantity, amount,
// sales cost and profit of the sales of a period, each master row opening its
// sales rows under a "+", with the query panel, the all-time and this-month
// shortcuts, the report print and the ways to the other profit views. The two
// tabs are twins: one page class told by its names and texts.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>

#include "panels/periodselector.h"
#include "panels/shoppage.h"
#include "platform/jet/jet.h"
#include "query/profitsql.h"
#include "shop/commands.h"

class ProductCascade;
class QLabel;
class QPushButton;
class RowDetailPanel;

namespace forms {
class DataGrid;
class HotKeys;
class SkinComboBox;
}  // namespace forms

class ProfitPage : public ShopPage {
    Q_OBJECT
public:
    // What tells the twins apart.
    struct Twin {
        query::ProfitBy by;
        Cmd entry;                   // the tab entry
        const char* caption;         // caption label
        const char* masterGrid;
        const char* detailGrid;
        const char* findPanel;
        PeriodSelectorNames period;  // see panels/periodselector.h
        const char* customerCombo;
        const char* sellerCombo;
        const char* productCombos[4];
        const char* panelButtons[4];  // 查询, 取消, 全部…, 本月…
        const char* tabButtons[5];    // 查询, 全部…, 本月…, 打印, 导出EXCEL
        const char* commission;       // 员工提成(F10) on the tab; nullptr for none
        const char* leftButtons[4];   // product profit, customer profit, employee, commission
        const char* hotKeys;
        const char* findHotKeys;
        const char* allCaption;       // 全部…(F6)
        const char* monthCaption;     // 本月…(F7)
        const char* captionTail;      // after the period text in the caption label
        const char* profitTitle;      // the profit column's title after the period text
        const char* hint;             // "操作提示：…"
        const QString* navHint;       // written before the right is checked
        const char* templateFile;     // report template in the program folder
    };

    ProfitPage(PageHost& host, QWidget* sheet, const Twin& twin);
    ~ProfitPage() override;

    // The handlers, by their work; the twins name them.
    void enter();         // tab entry
    void openPanel();     // the tab's 查询(F5)
    void runQuery();      // the panel's 查询(F5)
    void cancelPanel();   // 取消(ESC)
    void allTime();       // 全部…(F6)
    void thisMonth();     // 本月…(F7)
    void printReport();   // 打印(F9)
    void exportList();    // 导出EXCEL(F8)
    void selectorClick();
    void classClick();
    void productClick();
    void modelClick();
    void tabShow();

    const Twin& twin() const { return twin_; }

    QLabel* caption;
    QLabel* hintLabel;
    QWidget* leftBar;
    QPushButton* leftButtons[4];
    QPushButton* findButton;
    QPushButton* allButton;
    QPushButton* monthButton;
    QPushButton* printButton;
    QPushButton* excelButton;
    QPushButton* commissionButton = nullptr;
    QWidget* findPanel;
    PeriodSelector* period;
    forms::SkinComboBox* customerCombo;
    forms::SkinComboBox* sellerCombo;
    forms::SkinComboBox* productCombos[4];  // class, name, spec, code
    QPushButton* panelFind;
    QPushButton* panelCancel;
    QPushButton* panelAll;
    QPushButton* panelMonth;
    forms::DataGrid* masterGrid;
    forms::DataGrid* detailGrid;
    RowDetailPanel* rowDetail;
    forms::HotKeys* hotKeys = nullptr;
    forms::HotKeys* findHotKeys = nullptr;

    // The master and detail memory tables: each query's own copy of the rows.
    jet::Dataset master;
    jet::Dataset detail;
    // The page's look-up dataset (ADOQRK).
    jet::Dataset lookups;
    // True only while a shortcut's query runs: the query drops its person filter.
    bool allMode = false;

protected:
    void shown() override { tabShow(); }

private:
    void buildBars();
    void buildPanel();
    void buildGrids();
    void bindKeys();
    // The query while allMode is set, cleared again on every path.
    void shortcut(int periodKind, bool wait);
    query::ProfitFilters panelFilters() const;
    // Widths always; titles, footers, formats and markers while there are rows.
    void decorate();
    // Links the detail rows to a master row: the rows of its key (empty with empty).
    void linkDetail(int masterRow);

    Twin twin_;
    std::unique_ptr<ProductCascade> cascade_;
};

// 客户利润.
class CustomerProfitPage : public ProfitPage {
    Q_OBJECT
public:
    CustomerProfitPage(PageHost& host, QWidget* sheet);

    void MenuKHLRClick() { enter(); }
    void btnCXKHLRClick() { runQuery(); }
    void BTQBKHLRClick() { allTime(); }
    void BTBykhlrClick() { thisMonth(); }
    void BTPrintKHLRClick() { printReport(); }
    void Com_modelKHLRClick() { modelClick(); }

    bool& khlrallmode = allMode;
};

// 员工销售业绩.
class EmployeePerformancePage : public ProfitPage {
    Q_OBJECT
public:
    EmployeePerformancePage(PageHost& host, QWidget* sheet);

    void MenuYGLRClick() { enter(); }
    void btnCXYGLRClick() { runQuery(); }
    void BTQBYGLRClick() { allTime(); }
    void BTPrintYGLRClick() { printReport(); }
    void EXCYGlrClick() { exportList(); }

    bool& yglrallmode = allMode;
};
