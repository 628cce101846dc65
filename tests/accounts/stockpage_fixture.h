// A signed-in main window over a temporary program folder, with a fixed day, for
// the stock and product-profit page.
#pragma once

#include <QDate>

#include "accounts/stockpage.h"
#include "tests/shell/shell_fixture.h"

class StockPageTest : public ShellTest {
public:
    struct Product {
        QString cls, name, spec, code;
    };

protected:
    void SetUp() override;
    void TearDown() override;

    // A main window signed in as `user` (not shown).
    TFrm_shopmanage* openFrame(const QString& user = QStringLiteral("超级用户"));
    // The same window shown at 1366x768 and active, so its controls take clicks and keys.
    TFrm_shopmanage* showFrame(const QString& user = QStringLiteral("超级用户"));
    StockPage* page() const { return Frm_shopmanage->page<StockPage>(); }
    SharedLists& lists() const { return Frm_shopmanage->lists(); }
    ShopContext& context() const { return Frm_shopmanage->context(); }

    static void buy(const Product& p, double qty, double total, const QString& date);
    static void sell(const Product& p, double qty, double total, const QString& date,
                     const QString& customer = QStringLiteral("乙"), const QString& seller = QStringLiteral("李四"));

    // The row of ADOQkc whose code is `code`; -1 when it is not listed.
    int rowOf(const QString& code) const;
    // Codes of the listed products, in list order.
    QStringList listedCodes() const;
    QStringList shownTexts() const { return script->texts(); }

    QDate today{2014, 6, 12};
};
