// The entry operations of the purchase and the sales page: add, edit, delete,
// the row click and the amount handlers, on the panel parts both pages share.
#include "trade/tradeentry.h"

#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>
#include <optional>

#include "db/widths.h"
#include "panels/confirmdelete.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/dialogs.h"
#include "platform/jet/jet.h"
#include "platform/forms/maxlength.h"
#include "platform/forms/skincontrols.h"
#include "platform/jet/jet.h"
#include "shop/entryrules.h"
#include "shop/failure.h"
#include "shop/rights.h"
#include "shop/clock.h"
#include "trade/entryhints.h"
#include "trade/entrystore.h"
#include "trade/tradepage.h"

namespace trade {

// Gives the debt for a total and a paid amount as text: a positive difference as it is, and
// anything at or below zero as "0". For example, total 100 and paid 30 give "70", while paid 120
// gives "0", so overpaying never shows a negative debt.
QString debtText(double total, double paid)
{
    // Each amount to four decimals first, as the stored figures are kept; the
    // difference of two such figures again, so 0.3 - 0.1 stays 0.2.
    const double owed = jet::roundMoney(jet::roundMoney(total) - jet::roundMoney(paid));
    return owed > 0 ? jet::floatText(owed) : QStringLiteral("0");
}

namespace {

// Runs a handler on one kind of event of the widget it watches. The widget is its QObject parent,
// so the hook is destroyed with the widget; dropHooks finds hooks by this type.
class EventHook : public QObject {
public:
    EventHook(QWidget* w, QEvent::Type type, std::function<void()> handler)
        : QObject(w), type_(type), handler_(std::move(handler))
    {
        // The filter is installed in the constructor, so a hook works as soon as it is made and
        // needs no further call.
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // In click mode the left press is swallowed and the handler runs on a left release inside
        // the widget's rect. A press that is dragged off and released outside runs nothing.
        if (type_ == QEvent::MouseButtonRelease) {
            auto* m = static_cast<QMouseEvent*>(event);
            if (event->type() == QEvent::MouseButtonPress && m->button() == Qt::LeftButton)
                return true;  // so the release comes here too
            if (event->type() == QEvent::MouseButtonRelease && m->button() == Qt::LeftButton &&
                static_cast<QWidget*>(watched)->rect().contains(m->position().toPoint())) {
                handler_();
                return true;
            }
            // Every other event, right-button clicks included, goes on to the widget.
            return false;
        }
        if (event->type() == type_) {
            const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
            // Focus that moves because the window was switched, or because of a popup such as a
            // combo box's own list, does not count as the user entering or leaving the field.
            if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason)
                handler_();
        }
        // Focus events are never swallowed: the widget still gets them after the handler has run.
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> handler_;
};

}  // namespace

// Each call adds another hook as a child of the widget, so two onEnter calls on one field make
// both handlers run.
void onEnter(QWidget* w, std::function<void()> handler)
{
    new EventHook(w, QEvent::FocusIn, std::move(handler));
}

void onExit(QWidget* w, std::function<void()> handler)
{
    new EventHook(w, QEvent::FocusOut, std::move(handler));
}

void onClick(QWidget* w, std::function<void()> handler)
{
    new EventHook(w, QEvent::MouseButtonRelease, std::move(handler));
}

// findChildren searches recursively, so hooks at any depth below root are deleted. Deleting a
// filter object also removes it from its widget, so no handler set with onEnter, onExit or onClick
// runs afterwards.
void dropHooks(QWidget* root)
{
    for (QObject* o : root->findChildren<QObject*>())
        if (dynamic_cast<EventHook*>(o))
            delete o;
}

}  // namespace trade

namespace {

// The caption of the messages and questions shown through tell, askYesNo and ConfirmDelete in this
// file.
const QString kCaption = QStringLiteral("提示");

void tell(const QString& text)
{
    forms::showMessage(text, kCaption);
}

}  // namespace

// The figures that checkEntry reads from the panel and saveEntry stores. For a return, paid and
// debt stay 0 here.
struct TradePage::Amounts {
    double price = 0;
    double quantity = 0;
    double total = 0;
    double paid = 0;
    double debt = 0;
};

QString TradePage::amountWord() const
{
    // Leads the field names in messages: 退货 in mode 2, the return mode, and otherwise the side's
    // own word.
    return mode() == 2 ? QStringLiteral("退货") : entrySide().word;
}

bool TradePage::showsReturnWords() const
{
    // True in mode 1 while the quantity caption reads 退货数量, as a clicked return row's words can
    // leave it. Adding or editing then asks about switching modes instead of saving.
    return mode() == 1 && quantityLabel_->text() == QStringLiteral("退货数量");
}

void TradePage::setEntryWords(const ModeWords& w, bool returnAmounts)
{
    priceLabel_->setText(w.price);
    quantityLabel_->setText(w.quantity);
    dateLabel_->setText(w.date);
    handlerLabel_->setText(w.handler);
    // With returnAmounts set, the two captions name what a return stores: money paid back and debt
    // cancelled.
    paidCaption_->setText(returnAmounts ? QStringLiteral("实际退还金额") : QStringLiteral("已付金额"));
    debtCaption_->setText(returnAmounts ? QStringLiteral("退货抵消欠款") : QStringLiteral("欠款金额"));
}

// ---------------------------------------------------------------- add, edit, delete

void TradePage::limitEntryLengths()
{
    const EntrySide& e = entrySide();
    // Each field is capped at the width db::TextWidth gives for the side's table and the column it
    // is saved into.
    forms::limitLength(partyCombo_, db::TextWidth(e.table, e.partyColumn));
    forms::limitLength(handlerCombo_, db::TextWidth(e.table, e.handlerColumn));
    forms::limitLength(memo_, db::TextWidth(e.table, QStringLiteral("备注")));
}

void TradePage::addEntry()
{
    // The right is picked through the member pointer side_.right, so one method serves both pages,
    // each with its own right.
    if (!CheckRight(context().rights.*side_.right))
        return;
    // A return row was clicked while in normal mode, so nothing is saved. Yes switches to return
    // mode; no lets the page clear the panel.
    if (showsReturnWords()) {
        if (forms::askYesNo(entrySide().addSwitchQuestion, kCaption))
            switchToReturnMode();
        else
            clearForRefusedSwitch();
        return;
    }
    Amounts a;
    // checkEntry can write the total and paid fields while it reads them. productCodeFree can
    // still refuse, though the sales page always allows.
    if (!checkEntry(false, &a) || !productCodeFree(false))
        return;
    // The product is taken before the save because resetForNextItem clears the fields, and
    // refreshHints needs the saved product to read its stock.
    const trade::Product saved = product();
    if (!saveEntry(QString(), a))
        return;
    tell(mode() == 2 ? QStringLiteral("退货登记成功！") : entrySide().addedMessage);
    // The reload runs after the success message. If it fails, only a warning is shown, since the
    // row is already stored.
    refreshAfterSave([this] { reloadList(); });
    guarded([this] { resetForNextItem(false); });
    refreshHints(saved);
}

void TradePage::editEntry()
{
    TradeState& s = state();
    if (!CheckRight(context().rights.*side_.right))
        return;
    // selid is set by rowClick; without a clicked row there is nothing to edit.
    if (s.selid.isEmpty()) {
        tell(QStringLiteral("请选择您要修改的记录。"));
        return;
    }
    // The button is disabled here, but rowClick enables it again at the next row click, so the
    // right is checked on every call.
    if (context().rights.Noeditright) {
        editButton_->setEnabled(false);
        tell(QStringLiteral("您无此权限。"));
        return;
    }
    // Unlike adding, a refused switch leaves the panel as it is.
    if (showsReturnWords()) {
        if (forms::askYesNo(entrySide().editSwitchQuestion, kCaption))
            switchToReturnMode();
        return;
    }
    Amounts a;
    if (!checkEntry(true, &a) || !productCodeFree(true))
        return;
    const QString id = s.selid;
    const trade::Product saved = product();
    if (!saveEntry(id, a))
        return;
    if (mode() == 2) {
        // The return list is loaded again; the edited row stays the current one.
        refreshAfterSave([this, id] {
            sheetInit();
            if (lists().ADOQ.locate(QStringLiteral("id"), id))
                grid_->refresh();
        });
    } else {
        // In normal mode the kept statement runs again, keeping the sort and putting the cursor
        // back on the edited row.
        refreshAfterSave([this, id] { refreshRowsKeeping(id); });
    }
    tell(QStringLiteral("修改成功！"));
    guarded([this] { resetForNextItem(true); });
    refreshHints(saved);
}

void TradePage::deleteEntries()
{
    TradeState& s = state();
    if (!CheckRight(context().rights.*side_.right))
        return;
    if (context().rights.Noeditright) {
        deleteButton_->setEnabled(false);
        tell(QStringLiteral("您无此权限。"));
        return;
    }
    if (s.selid.isEmpty()) {
        tell(QStringLiteral("当前表记录为空。"));
        return;
    }
    jet::Dataset& q = lists().ADOQ;
    QStringList ids;
    // The index is -1 when the list is closed or has no id column; then no marked rows are read
    // and only the clicked row is deleted.
    const int idCol = q.active() ? q.fieldIndex(QStringLiteral("id")) : -1;
    if (idCol >= 0)
        for (int row : grid_->selectedRows())
            ids << q.text(row, idCol);
    if (ids.isEmpty())
        ids << s.selid;  // nothing marked: the row that was clicked
    // The question gives the count, for example one question for 3 marked rows.
    if (!ConfirmDelete(ids.size(), kCaption))
        return;
    trade::deleteEntries(*q.connection(), entrySide(), ids);
    // The rows are removed from the store first and then hidden from the list without a reload.
    // selid is cleared because the clicked row may be among them.
    hideDeletedRows(ids);
    tell(entrySide().deletedMessage);
    s.selid.clear();
    // The stock is read again for the product the panel still shows.
    refreshHints(product());
}

bool TradePage::checkEntry(bool editing, Amounts* out)
{
    auto refuse = [](const QString& text) {
        tell(text);
        return false;
    };
    // The checks run in a fixed order and stop at the first failure with one message: product,
    // date, quantity, price, then the numbers.
    const QString missing = missingProduct();
    if (!missing.isEmpty())
        return refuse(missing);
    const QString w = amountWord();
    const bool returns = mode() == 2;
    if (dateEdit_->text().trimmed().isEmpty())
        return refuse(w + QStringLiteral("日期不能为空！"));
    const QString quantity = quantityEdit_->text().trimmed();
    const QString price = priceEdit_->text().trimmed();
    if (quantity.isEmpty())
        return refuse(w + QStringLiteral("数量不能为空！"));
    if (price.isEmpty())
        return refuse((returns || editing ? w : entrySide().addPriceWord) + QStringLiteral("单价不能为空！"));

    Amounts a;
    const std::optional<double> priceValue = jet::readAmount(price);
    if (!priceValue)
        return refuse(w + QStringLiteral("单价输入有误,应为数字！"));
    const std::optional<double> quantityValue = jet::readAmount(quantity);
    if (!quantityValue)
        return refuse(w + QStringLiteral("数量输入有误,应为数字！"));
    a.price = *priceValue;
    a.quantity = *quantityValue;
    // An empty total becomes price times quantity, for example 2.5 times 4 gives 10. A typed total
    // is kept even when it differs.
    if (totalEdit_->text().trimmed().isEmpty())
        totalEdit_->setText(jet::floatText(a.price * a.quantity));
    if (!returns && paidEdit_->text().trimmed().isEmpty()) {
        // Nothing owed: the purchase or sale is paid in full.
        if (debtLabel_->text() != QStringLiteral("0"))
            return refuse(QStringLiteral("已付金额不能为空！"));
        paidEdit_->setText(totalEdit_->text());
    }
    const std::optional<double> total = jet::readAmount(totalEdit_->text());
    if (!total)
        return refuse(QStringLiteral("合计输入有误,应为数字！"));
    a.total = *total;
    if (!returns) {
        const std::optional<double> paid = jet::readAmount(paidEdit_->text());
        if (!paid)
            return refuse(QStringLiteral("已付金额输入有误,应为数字！"));
        a.paid = *paid;
    }
    // Checked only while the debt panel is visible. The message is shown first, and then focus
    // goes back to the paid field.
    if (!debtPanel_->isHidden() && entryrules::paidAboveTotal(a.paid, a.total)) {
        refuse(entryrules::paidAboveTotalMessage());
        paidEdit_->setFocus();
        return false;
    }
    // The debt is what the label shows; a label never computed follows the rule.
    if (!returns) {
        const std::optional<double> shown = jet::readAmount(debtLabel_->text());
        // A label that reads as a number wins, for example "70". Otherwise total 100 and paid 30
        // give debtText "70", and 70 is stored.
        a.debt = shown ? *shown : jet::readAmount(trade::debtText(a.total, a.paid)).value_or(0);
    }
    *out = a;
    return true;
}

bool TradePage::saveEntry(const QString& id, const Amounts& a)
{
    trade::EntryRow row;
    row.item = product();
    row.price = a.price;
    row.quantity = a.quantity;
    row.total = a.total;
    row.paid = a.paid;
    row.debt = a.debt;
    row.date = dateEdit_->date();
    // Party and handler are trimmed; the memo is saved exactly as typed.
    row.party = partyCombo_->text().trimmed();
    row.handler = handlerCombo_->text().trimmed();
    row.memo = memo_->toPlainText();
    // Whether the row is a return comes from the mode alone, not from the captions a clicked row
    // loaded.
    row.isReturn = mode() == 2;
    try {
        // Any std::exception from the store is caught and shown as a message. The page state is
        // then left unchanged and the caller stops.
        trade::saveEntry(context().conn, entrySide(), row, id,
                         {context().rights.ggyhright, context().curusername});
    } catch (const std::exception& e) {
        tell(shop::dataFailedText(e));
        return false;
    }
    // curpeotype records the party type of the side, and only after a successful save.
    state().curpeotype = entrySide().partyType;
    return true;
}

void TradePage::refreshAfterSave(const std::function<void()>& reload)
{
    // The row is saved by now: a list that cannot be shown again is no failure of the save.
    try {
        reload();
    } catch (const std::exception& e) {
        tell(QStringLiteral("记录已保存，但列表未能刷新。\n") + jet::userText(e));
    }
}

void TradePage::refreshRowsKeeping(const QString& id)
{
    // The kept statement again, without the loaders' layout and captions: the
    // edited row shows its new values where it was.
    const query::SqlPart& kept = lists().*side_.listsql;
    // With no kept statement nothing is reloaded, and the list keeps showing its old values.
    if (kept.isEmpty())
        return;
    jet::Dataset& q = lists().ADOQ;
    // The user's sort is read before close and applied again after the new open, so the reload
    // keeps the order.
    const QString sort = q.sortSpec();
    q.close();
    q.setSql(kept.sql, kept.params);
    q.open();
    if (!sort.isEmpty())
        q.sort(sort);
    q.locate(QStringLiteral("id"), id);
    grid_->refresh();
}

void TradePage::refreshHints(const trade::Product& item)
{
    // The stock and debt the panel showed were read before this change: the
    // cashier reads them to the customer next, so they are read again. The
    // stock is the changed product's, also once the fields are cleared for the
    // next item.
    if (!item.code.isEmpty() || !item.product.isEmpty())
        guarded([&] { trade::stockHint(&context().conn, entrySide(), stockLabel_, item.code, item.model); });
    // The party's lines follow in every case, for example customerDebtLines on the sales page.
    partyHints();
}

void TradePage::hideDeletedRows(const QStringList& ids)
{
    // The ids are added to deletedIds_, and the filter hides every id collected there. Deleting 5
    // and later 7 hides both.
    deletedIds_ += ids;
    jet::Dataset& q = lists().ADOQ;
    const int col = q.active() ? q.fieldIndex(QStringLiteral("id")) : -1;
    if (col < 0)
        return;
    // The list is not loaded again: the rows just leave it, and the sums follow.
    q.setFilter([this, col](const jet::Dataset& ds, int raw) { return !deletedIds_.contains(ds.rawText(raw, col)); });
    grid_->refresh();
}

// ---------------------------------------------------------------- row click

void TradePage::rowClick()
{
    const jet::Dataset& q = lists().ADOQ;
    const QString code = QStringLiteral("商品编码");
    // A closed list, no current record, or a row without a product code does nothing, and selid
    // keeps its old value.
    if (!q.active() || q.recNo() < 0 || !q.hasField(code) || q.fieldByName(code).asString().isEmpty())
        return;
    // Read first: the handlers that loading runs may move the list's cursor.
    const trade::ListedRow row = listedRow();
    // Product and party come before the amounts, so the hints they run cannot
    // replace the stored price, total, paid amount or debt.
    loadRowProduct(row);
    loadRowAmounts(row);
    memo_->setPlainText(row.memo);
    rowLoaded(row);
    // Both buttons become usable again even after editEntry or deleteEntries disabled them for
    // lack of rights; those methods check the right on each call.
    editButton_->setEnabled(true);
    deleteButton_->setEnabled(true);
    state().selid = row.id;
}

trade::ListedRow TradePage::listedRow() const
{
    const jet::Dataset& q = lists().ADOQ;
    // A field the list lacks reads as empty, so a missing column never stops the load.
    auto text = [&q](const QString& field) {
        return q.hasField(field) ? q.fieldByName(field).asString() : QString();
    };
    const EntrySide& e = entrySide();
    trade::ListedRow r;
    r.id = text(QStringLiteral("id"));
    r.item = {text(QStringLiteral("商品大类")), text(QStringLiteral("商品名称")), text(QStringLiteral("商品规格")),
              text(QStringLiteral("商品编码"))};
    r.party = text(e.partyColumn);
    r.memo = text(QStringLiteral("备注"));
    r.paid = text(QStringLiteral("已付金额"));
    r.debt = text(QStringLiteral("欠款金额"));
    // In return mode the values come from the return columns, and every row is marked returned.
    if (mode() == 2) {
        r.price = text(QStringLiteral("退货单价"));
        r.quantity = text(QStringLiteral("退货数量"));
        r.total = text(QStringLiteral("退货合计"));
        r.date = text(QStringLiteral("退货日期"));
        r.handler = text(QStringLiteral("退货人"));
        r.returned = true;
        return r;
    }
    // Column names are built from the side's word plus 单价, 数量, 日期 or 人, so each side reads its own
    // columns.
    r.price = text(e.word + QStringLiteral("单价"));
    r.quantity = text(e.word + QStringLiteral("数量"));
    r.total = text(QStringLiteral("合计"));
    r.date = text(e.word + QStringLiteral("日期"));
    r.handler = text(e.word + QStringLiteral("人"));
    // In normal mode a negative quantity marks a return in the same list. The amounts are shown
    // without their sign, so quantity -3 and total -30 load as 3 and 30.
    if (jet::readAmount(r.quantity).value_or(0) < 0) {
        r.returned = true;
        for (QString* v : {&r.price, &r.quantity, &r.total, &r.paid, &r.debt})
            *v = jet::floatText(std::fabs(jet::readAmount(*v).value_or(0)));
    }
    return r;
}

void TradePage::loadRowAmounts(const trade::ListedRow& row)
{
    const bool returns = mode() == 2;
    // Only normal mode swaps the captions by the row's kind; return mode keeps its own.
    if (!returns)
        setEntryWords(row.returned ? side_.returnWords : side_.modeWords, row.returned);
    // Each value runs its field's change handler; the stored ones come last.
    priceEdit_->setText(row.price);
    quantityEdit_->setText(row.quantity);
    totalEdit_->setText(row.total);
    if (!returns) {
        paidEdit_->setText(row.paid);
        // The stored debt overwrites whatever the change handlers computed from the total and paid
        // amount just set.
        debtLabel_->setText(row.debt);
    }
    const QDate date = jet::parseDate(row.date);
    // A stored date that cannot be parsed falls back to shop::today().
    dateEdit_->setDate(date.isValid() ? date : shop::today());
    handlerCombo_->setText(row.handler);
}

// ---------------------------------------------------------------- amount handlers

bool TradePage::amountFieldOk(QLineEdit* own)
{
    const QString text = own->text().trimmed();
    // An empty field passes, so clearing a field gives no message. Any other text must read as an
    // amount.
    if (text.isEmpty() || jet::readAmount(text))
        return true;
    // Only the price field is named as such; any other field is reported as the quantity.
    const QString what = own == priceEdit_ ? QStringLiteral("单价") : QStringLiteral("数量");
    tell(amountWord() + what + QStringLiteral("输入有误,应为合法的数字值"));
    own->setFocus();
    return false;
}

bool TradePage::priceTimesQuantity(QString* out) const
{
    const std::optional<double> price = jet::readAmount(priceEdit_->text());
    const std::optional<double> quantity = jet::readAmount(quantityEdit_->text());
    // Fails unless both fields read as numbers. For example, price "2" with an empty quantity
    // gives no product, and the callers change nothing.
    if (!price || !quantity)
        return false;
    *out = jet::floatText(*price * *quantity);
    return true;
}

void TradePage::amountChanged(QLineEdit* own)
{
    QString value;
    // A new purchase or sale is fully paid until the user says otherwise.
    if (amountFieldOk(own) && priceTimesQuantity(&value)) {
        totalEdit_->setText(value);
        paidEdit_->setText(value);
    }
}

void TradePage::totalFromAmounts(QLineEdit* own)
{
    QString value;
    // Like amountChanged, but only the total follows, and the paid amount stays as typed.
    if (amountFieldOk(own) && priceTimesQuantity(&value))
        totalEdit_->setText(value);
}

void TradePage::paidFromAmounts(QLineEdit* own)
{
    QString value;
    // Only the paid field follows price times quantity; the total is left as it is.
    if (amountFieldOk(own) && priceTimesQuantity(&value))
        paidEdit_->setText(value);
}

void TradePage::debtChanged()
{
    // A half-typed amount ("." or "1.2.3") leaves the label as it was.
    const std::optional<double> total = jet::readAmount(totalEdit_->text());
    const std::optional<double> paid = jet::readAmount(paidEdit_->text());
    if (total && paid)
        debtLabel_->setText(trade::debtText(*total, *paid));
}

void TradePage::showDebtHelp()
{
    // The help on the debt field: changing the paid amount produces the debt, so a total of 100
    // with paid 0 gives a debt of 100.
    forms::showMessage(QStringLiteral("直接修改＂已付金额＂，欠款金额则自动产生；如:合计(总金额)为\"１００\"，"
                                      "将已付金额修改为\"０\"．欠款金额\"１００\"则自动产生；"));
}
