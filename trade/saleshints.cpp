// The sales panel's hints: the customer's type-ahead list and debt lines, the
// product of a typed code, the last price charged and the stock count. Each
// hint reports its own failure, so the handler still runs the ones after it.
#include <QLabel>
#include <QLineEdit>

#include "platform/forms/skincontrols.h"
#include "query/debtsql.h"
#include "query/productlistsql.h"
#include "trade/entryhints.h"
#include "trade/salespage.h"

namespace {

jet::Connection* db(const SalesPage& page)
{
    return &page.context().conn;
}

}  // namespace

void SalesPage::wireHints()
{
    Com_Kh->setSorted(true);
    Edit_productmodul->setMaxVisibleItems(8);

    Com_Kh->OnChange = [this] { Com_KhChange(); };
    Com_Kh->OnClick = [this] { Com_KhClick(); };
    Com_Kh->OnDropDown = [this] { Com_KhDropDown(); };
    Com_Kh->OnEnter = [this] { Com_KhEnter(); };
    Com_Kh->OnExit = [this] { Com_KhExit(); };
    // A pick of a spec runs only its change: no click behaviour of its own.
    Edit_productmodul->OnChange = [this] { Edit_productmodulChange(); };
}

// ---------------------------------------------------------------- customer

void SalesPage::Com_KhChange()
{
    TradeState& s = state();
    guarded([&] {
        trade::typeAhead(Com_Kh, s.khfocused, s.khclicked, db(*this),
                         trade::partyList(entrySide(), Com_Kh->text().trimmed()));
    });
    guarded([this] { customerDebtLines(); });
    // Whatever has the focus: a customer set by the program prices the product too.
    guarded([this] {
        trade::partyPriceHint(db(*this), entrySide(), CEdit_productmoney,
                              {Edit_productNumber->text(), Edit_productmodul->text(), Com_Kh->text().trimmed()});
    });
}

void SalesPage::Com_KhClick()
{
    state().khclicked = true;
}

void SalesPage::Com_KhDropDown()
{
    guarded([this] {
        trade::fullListOnDropDown(Com_Kh, state().khclicked, db(*this), trade::partyList(entrySide()));
    });
}

void SalesPage::Com_KhEnter()
{
    state().khfocused = true;
}

void SalesPage::Com_KhExit()
{
    state().khfocused = false;
}

void SalesPage::setCustomerColour(const QColor& colour)
{
    QPalette p = Com_Kh->palette();
    p.setColor(QPalette::Text, colour);
    Com_Kh->setPalette(p);
}

void SalesPage::customerDebtLines()
{
    Labkhqkje->clear();
    setCustomerColour(Qt::black);
    if (Com_Kh->text().isEmpty())
        return;
    const QString customer = Com_Kh->text().trimmed();
    jet::Dataset q(db(*this));
    auto owed = [&q, &customer](query::debts::DebtPart part) {
        const query::SqlPart sql = query::debts::customerDebtHintSql(customer, part);
        q.setSql(sql.sql, sql.params);
        q.open();
        // To four decimals, as the debt label works: float residue is no debt.
        return jet::roundMoney(q.field(0).asFloat());
    };
    const double total = owed(query::debts::DebtPart::All);
    const double sales = owed(query::debts::DebtPart::Sales);
    const double returns = owed(query::debts::DebtPart::Returns);
    if (total <= 0)
        return;
    QString lines = QStringLiteral("该客户累计欠款:") + jet::floatText(total);
    if (returns != 0)
        lines += QStringLiteral("\n其中销售出货欠款:") + jet::floatText(sales) + QStringLiteral(";") +
                 QStringLiteral("\n销售退货抵消欠款") + jet::floatText(returns);
    Labkhqkje->setText(lines);
    setCustomerColour(Qt::red);
}

// ---------------------------------------------------------------- code and spec

void SalesPage::Edit_productNumberChange()
{
    bool known = false;
    guarded([&] { known = lookUpCode(); });
    if (!known)
        return;
    lastPriceHint();
    stockCountHint();
}

bool SalesPage::lookUpCode()
{
    // Only a product that was bought can be sold. Read first: a failing lookup
    // leaves the panel as it was.
    jet::Dataset q(db(*this));
    q.setSql(query::productOfCodeSql(), {Edit_productNumber->text()});
    q.open();

    Edit_productClass->clear();
    Edit_product->clear();
    Edit_productmodul->setItemIndex(-1);
    CEdit_productmoney->clear();
    CEdit_sumHJ->clear();
    CEdit_sum->clear();
    edqkje->clear();
    Labkc->setText(entrySide().noStockText);
    if (q.isEmpty())
        return false;
    Edit_productClass->setText(q.field(0).asString());
    Edit_product->setText(q.field(1).asString());
    QStringList specs;
    for (q.first(); !q.eof(); q.next())
        specs << q.field(2).asString();
    Edit_productmodul->items().clear();
    Edit_productmodul->items().add(specs);
    Edit_productmodul->setItemIndex(0);
    return true;
}

void SalesPage::Edit_productmodulChange()
{
    lastPriceHint();
    stockCountHint();
}

// ---------------------------------------------------------------- price and stock

void SalesPage::lastPriceHint()
{
    guarded([this] {
        trade::productPriceHint(db(*this), entrySide(), CEdit_productmoney,
                                {Edit_productNumber->text(), Edit_productmodul->text(), Com_Kh->text().trimmed()});
    });
}

void SalesPage::stockCountHint()
{
    if (Edit_product->text().isEmpty())
        return;
    guarded([this] {
        trade::stockHint(db(*this), entrySide(), Labkc, Edit_productNumber->text(), Edit_productmodul->text());
    });
}
