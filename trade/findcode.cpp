/*
 * Two product lookup dialogs fill the product boxes of the sales and purchase entry panels.
 * FindCodeWindow holds the search box, which lists matches in the grid through ADOQCX. It also
 * installs an event filter on every widget of the window, mapping Esc, Enter, F2, F5 and F6 to
 * close, confirm and focus moves. TFrm_findcode is modal and offers a class, name, spec and code
 * cascade; productchosen decides whether confirming hands the code to the sales page or searches
 * instead. TJH_findcode is modeless; it looks up a typed code and copies class, name, spec and
 * code into the purchase page's combos.
 */
#include "trade/findcode.h"

#include <QApplication>
#include <QChildEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/forms/datagrid.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/named.h"
#include "platform/forms/skincontrols.h"
#include "shop/pagehost.h"
#include "trade/entryhints.h"
#include "query/findcodesql.h"
#include "query/productlistsql.h"
#include "trade/purchasepage.h"
#include "trade/salespage.h"

using forms::named;
namespace fc = query::findcode;

namespace {

// Caption of every message box these windows show.
const QString kCaption = QStringLiteral("提示");

// A blue hint; `columnChars` > 0 wraps it in a column that many characters wide.
QLabel* hint(const QString& text, int columnChars = 0)
{
    auto* l = new QLabel(text);
    if (columnChars > 0) {
        l->setWordWrap(true);
        // The width is the advance of one CJK character times columnChars, so 13 gives a column as
        // wide as 13 such characters, and longer text wraps inside it.
        l->setFixedWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("商")) * columnChars);
    }
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    l->setPalette(p);
    return l;
}

}  // namespace

// ---------------------------------------------------------------- shared

FindCodeWindow::FindCodeWindow(jet::Connection* conn, QWidget* parent, const QString& saleOrPurchase)
    : QDialog(parent), ADOQRK(conn), ADOQCX(conn)
{
    // ADOQRK serves the lookups of single products by code, and ADOQCX feeds the grid; both run on
    // the given connection.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    spSkinGroupBox2 = new QGroupBox;
    spSkinGroupBox2->setObjectName(QStringLiteral("spSkinGroupBox2"));
    Edbh = named(new QLineEdit, "Edbh");
    spSkinButton1 = forms::button("spSkinButton1", QStringLiteral("确定(Enter)"));
    DBGridEhCX = named(new forms::DataGrid, "DBGridEhCX");
    DBGridEhCX->setDataset(&ADOQCX);
    DBGridEhCX->setMinimumHeight(220);
    DBGridEhCX->setShareWidth(true);  // the names must be told apart
    But_sure = forms::button("But_sure", QStringLiteral("确定(Enter)"));
    sbcancel = forms::button("sbcancel", QStringLiteral("关闭(Esc)"));

    auto* box = new QGridLayout(spSkinGroupBox2);
    box->addWidget(new QLabel(QStringLiteral("请直接输入商品名称或规格等信息进行查询")), 0, 0, 1, 2);
    box->addWidget(Edbh, 1, 0);
    box->addWidget(spSkinButton1, 1, 1);
    box->addWidget(DBGridEhCX, 2, 0, 1, 2);
    auto* hints = new QVBoxLayout;
    hints->addWidget(hint(QStringLiteral("双击表格中的商品或按“确定”按钮即可开始") + saleOrPurchase, 13));
    hints->addWidget(hint(QStringLiteral("按“F6”键光标移到表格中，按“F5”键光标返回查询框"), 13));
    hints->addStretch(1);
    // The hints take a third column beside the grid. Only column 0 stretches, so the search box
    // and the grid get the extra width.
    box->addLayout(hints, 2, 2);
    box->setColumnStretch(0, 1);

    // The grid's title clicks go through the window's own handler.
    QObject::disconnect(DBGridEhCX->horizontalHeader(), &QHeaderView::sectionClicked, DBGridEhCX,
                        &forms::DataGrid::titleClick);
    connect(DBGridEhCX->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &FindCodeWindow::DBGridEhCXTitleClick);
    connect(sbcancel, &QPushButton::clicked, this, &FindCodeWindow::sbcancelClick);
    connect(But_sure, &QPushButton::clicked, this, [this] { But_sureClick(); });
    connect(spSkinButton1, &QPushButton::clicked, this, [this] { But_sureClick(); });
    connect(DBGridEhCX, &QAbstractItemView::doubleClicked, this, &FindCodeWindow::DBGridEhCXDblClick);
}

void FindCodeWindow::watchKeys(QWidget* w)
{
    // A message box (or any other window) made on this one is a child too,
    // but its keys are its own.
    if (w != this && w->isWindow())
        return;
    // Installs the filter on w and, recursively, on each widget child, so a key pressed anywhere
    // in the window reaches eventFilter. Removing it first means a widget visited twice still
    // carries the filter only once.
    w->removeEventFilter(this);
    w->installEventFilter(this);
    for (QObject* c : w->children())
        if (c->isWidgetType())
            watchKeys(static_cast<QWidget*>(c));
}

bool FindCodeWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ChildAdded) {
        // Widgets added after watchKeys(this) are watched as they arrive.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            watchKeys(static_cast<QWidget*>(child));
    } else if (event->type() == QEvent::KeyRelease || event->type() == QEvent::ShortcutOverride) {
        // A release, or the ShortcutOverride that Qt sends ahead of a press, clears the remembered
        // press. A later press is then never taken for one that is only being passed up.
        lastKey_ = nullptr;
    } else if (event->type() == QEvent::KeyPress && watched->isWidgetType()
               && static_cast<QWidget*>(watched)->window() == this) {
        // Once, where the key arrives: an ignored key travels on to the parents.
        bool passedUp = false;
        // The same event arriving again at a parent of the widget that last received it is a key
        // that was ignored and is travelling up. It was already handled, so a key ignored by Edbh
        // and then reaching its group box acts only once.
        if (event == lastKey_)
            for (QObject* o = lastReceiver_ ? lastReceiver_->parent() : nullptr; o && !passedUp; o = o->parent())
                passedUp = o == watched;
        if (!passedUp) {
            lastKey_ = event;
            lastReceiver_ = watched;
            // Esc and Enter are consumed here. The F keys only move focus and return false, so the
            // focused widget still receives them.
            return windowKey(static_cast<QKeyEvent*>(event)->key());
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FindCodeWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc are the window keys' own: no default button, no second close.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FindCodeWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show made by the program, through show or exec, resets the window. A spontaneous show
    // from the window system, such as a restore, keeps what the user had.
    if (!event->spontaneous())
        FormShow();
}

void FindCodeWindow::listProducts(const query::SqlPart& statement)
{
    // The dataset is closed before it takes the new statement. The grid is then refreshed, and
    // column 0 gets the Down sort marker.
    ADOQCX.close();
    ADOQCX.setSql(statement.sql, statement.params);
    ADOQCX.open();
    DBGridEhCX->refresh();
    DBGridEhCX->setSortMarker(0, forms::SortMarker::Down);
}

QString FindCodeWindow::rowField(const char* field) const
{
    // An inactive or empty result gives an empty text, which rowSelected treats as no row.
    if (!ADOQCX.active() || ADOQCX.isEmpty())
        return {};
    return ADOQCX.fieldByName(QString::fromUtf8(field)).asString();
}

void FindCodeWindow::fillItems(forms::SkinComboBox* combo, const query::SqlPart& statement)
{
    // The list runs on ADOQRK's connection; a failing statement leaves the combo's items as they
    // were.
    trade::fillList(combo, ADOQRK.connection(), statement);
}

bool FindCodeWindow::windowKey(int key)
{
    // Returns whether the key is consumed. F2 goes to firstField, which is the class combo in the
    // sales window and the code box in the purchase window.
    switch (key) {
    case Qt::Key_Escape:
        sbcancelClick();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        But_sureClick();
        return true;
    case Qt::Key_F2:
        firstField()->setFocus();
        break;
    case Qt::Key_F5:
        Edbh->setFocus();
        break;
    case Qt::Key_F6:
        // F6 also copies the grid's current row into the fields, as a click on it would.
        focusGrid();
        break;
    default:
        break;
    }
    return false;
}

void FindCodeWindow::focusGrid()
{
    DBGridEhCX->setFocus();
    rowSelected();
}

void FindCodeWindow::DBGridEhCXTitleClick(int column)
{
    // Forwards to the grid's own title handler, which the constructor disconnected, so sorting
    // works as the grid does it.
    DBGridEhCX->titleClick(column);
}

void FindCodeWindow::DBGridEhCXDblClick()
{
    But_sureClick();
}

void FindCodeWindow::sbcancelClick()
{
    close();
}

// ---------------------------------------------------------------- TFrm_findcode

TFrm_findcode::TFrm_findcode(SalesPage& page, jet::Connection* conn)
    : FindCodeWindow(conn, page.window(), QStringLiteral("销售")), page_(page)
{
    FormCreate();
}

void TFrm_findcode::FormCreate()
{
    setObjectName(QStringLiteral("Frm_findcode"));
    setWindowTitle(QStringLiteral("商品编码查询"));
    setModal(true);

    spSkinGroupBox1 = named(new QGroupBox(QStringLiteral("查找方法1 ：依次下拉选中商品大类，名称，规格，"
                                                         "找到商品后按“确定”按钮返回“销售出货”主界面")),
                            "spSkinGroupBox1");
    Com_productClass = named(new forms::SkinComboBox, "Com_productClass");
    Com_product = named(new forms::SkinComboBox, "Com_product");
    Com_model = named(new forms::SkinComboBox, "Com_model");
    Com_number = named(new forms::SkinComboBox, "Com_number");
    auto* one = new QGridLayout(spSkinGroupBox1);
    const std::pair<QString, forms::SkinComboBox*> boxes[] = {{QStringLiteral("商品大类"), Com_productClass},
                                                            {QStringLiteral("商品名称"), Com_product},
                                                            {QStringLiteral("规格(型号)"), Com_model},
                                                            {QStringLiteral("商品编码"), Com_number}};
    int at = 0;
    for (const auto& [label, combo] : boxes) {
        combo->setMinimumContentsLength(12);
        combo->setMaxVisibleItems(15);
        // Two label and combo pairs go in each row. Entry at goes to row at/2, with its label in
        // column (at%2)*2 and its combo to the right; at=3, the code combo, lands in row 1,
        // columns 2 and 3. The buttons take column 4.
        one->addWidget(new QLabel(label), at / 2, (at % 2) * 2);
        one->addWidget(combo, at / 2, (at % 2) * 2 + 1);
        ++at;
    }
    one->addWidget(But_sure, 0, 4);
    one->addWidget(sbcancel, 1, 4);
    one->setColumnStretch(1, 1);
    one->setColumnStretch(3, 1);

    spSkinGroupBox2->setTitle(
        QStringLiteral("查找方法2：模糊查询---如查“电视机” 只需输入“电”字即可显示所有带“电”字的商品"));

    auto* page = new QVBoxLayout(this);
    page->addWidget(spSkinGroupBox1);
    page->addWidget(spSkinGroupBox2, 1);
    resize(860, 520);

    // The cascade runs on clicks of class, name and spec. The code reacts to any text change,
    // whether typed or set.
    Com_productClass->OnClick = [this] { Com_productClassClick(); };
    Com_product->OnClick = [this] { Com_productClick(); };
    Com_model->OnClick = [this] { Com_modelClick(); };
    Com_number->OnChange = [this] { Com_numberChange(); };
    connect(Edbh, &QLineEdit::textChanged, this, &TFrm_findcode::EdbhChange);
    connect(DBGridEhCX, &forms::DataGrid::cellClicked, this, &TFrm_findcode::DBGridEhCXCellClick);
    ADOQCX.afterScroll = [this] { ADOQCXAfterScroll(); };
    // Runs once all widgets exist; later children come in through ChildAdded.
    watchKeys(this);
}

void TFrm_findcode::FormShow()
{
    productchosen = false;
    forms::guarded([this] { listProducts(fc::allProducts()); });
    try {
        Com_productClass->items().clear();
        fillItems(Com_productClass, fc::classes());
    } catch (const std::exception&) {
        // The class list is a convenience; the window works without it.
    }
    {
        // Emptied without its search: the grid already lists everything.
        const QSignalBlocker quiet(Edbh);
        Edbh->clear();
    }
    for (forms::SkinComboBox* c : {Com_productClass, Com_product, Com_model, Com_number})
        c->setText(QString());
    // Cleared again after the combos are emptied, whatever their change handlers did in between.
    productchosen = false;
    Edbh->setFocus();
}

void TFrm_findcode::rowSelected()
{
    // A row without a code changes nothing. Otherwise the four combos take the row's values and
    // the product counts as chosen, so the next confirm hands it to the sales page.
    const QString code = rowField("商品编码");
    if (code.isEmpty())
        return;
    const QString cls = rowField("商品大类");
    const QString name = rowField("商品名称");
    const QString spec = rowField("商品规格");
    Com_productClass->setText(cls);
    Com_product->setText(name);
    Com_model->setText(spec);
    Com_number->setText(code);
    productchosen = true;
}

void TFrm_findcode::DBGridEhCXCellClick()
{
    rowSelected();
}

void TFrm_findcode::ADOQCXAfterScroll()
{
    rowSelected();
}

void TFrm_findcode::Com_productClassClick()
{
    forms::guarded([this] {
        // Each cascade step lists the next combo's values for what the earlier combos show, then
        // selects the first of them.
        fillItems(Com_product, fc::namesOf(Com_productClass->text()));
        Com_product->setItemIndex(0);
    });
}

void TFrm_findcode::Com_productClick()
{
    forms::guarded([this] {
        fillItems(Com_model, fc::specsOf(Com_productClass->text(), Com_product->text()));
        Com_model->setItemIndex(0);
    });
}

void TFrm_findcode::Com_modelClick()
{
    forms::guarded([this] {
        fillItems(Com_number, fc::codesOf(Com_productClass->text(), Com_product->text(), Com_model->text()));
        Com_number->setItemIndex(0);
        // Picking a spec completes the cascade: its first code is shown and the product counts as
        // chosen.
        productchosen = true;
    });
}

void TFrm_findcode::Com_numberChange()
{
    // Every change to the code first clears the choice. rowSelected and Com_modelClick set
    // productchosen only after the code is set, so this reset does not undo them.
    productchosen = false;
    const QString code = Com_number->text();
    // Only a code entered while no spec is shown is looked up; once the cascade has filled a spec,
    // changing the code only clears the choice.
    if (code.isEmpty() || !Com_model->text().isEmpty())
        return;
    forms::guarded([&] {
        ADOQRK.close();
        const query::SqlPart q = fc::productsOfCode(code);
        ADOQRK.setSql(q.sql, q.params);
        ADOQRK.open();
        // The first row found for the code gives the class, name and spec.
        const QString cls = ADOQRK.field(0).asString();
        const QString name = ADOQRK.field(1).asString();
        const QString spec = ADOQRK.field(2).asString();
        if (Com_productClass->text() == cls && Com_product->text() == name && Com_model->text() == spec)
            return;
        Com_productClass->setText(cls);
        Com_product->setText(name);
        // The choice holds only when the code yielded a class.
        productchosen = !Com_productClass->text().isEmpty();
        const int item = Com_model->items().indexOf(spec);
        if (item >= 0) {
            // The spec's step lists its codes and shows the first one; the
            // product is the one of the code typed, so that code stays.
            Com_model->setItemIndex(item);
            if (Com_number->text() != code) {
                const int typed = Com_number->items().indexOf(code);
                if (typed >= 0)
                    Com_number->setItemIndex(typed);
                else
                    Com_number->setText(code);
                productchosen = true;
            }
        } else {
            // A spec that is not in the list is set as text. Names and specs are then relisted for
            // the class and name just set, so the drop-downs match the product.
            Com_model->setText(spec);
            fillItems(Com_product, fc::namesOf(Com_productClass->text()));
            fillItems(Com_model, fc::specsOf(Com_productClass->text(), Com_product->text()));
        }
    });
}

void TFrm_findcode::EdbhChange()
{
    forms::guarded([this] {
        // Every keystroke reruns the search across any column. With no match, the combos and the
        // choice are cleared.
        listProducts(fc::anyColumn(Edbh->text()));
        if (ADOQCX.isEmpty()) {
            for (forms::SkinComboBox* c : {Com_productClass, Com_product, Com_model, Com_number})
                c->setText(QString());
            productchosen = false;
        }
    });
}

void TFrm_findcode::But_sureClick()
{
    if (productchosen) {
        const QString cls = Com_productClass->text();
        const QString name = Com_product->text();
        const QString spec = Com_model->text();
        page_.Edit_productNumber->setText(Com_number->text());
        // The spec is also selected on the sales page only when that page already shows the same
        // class and name, since its spec list belongs to them.
        if (page_.Edit_product->text() == name && page_.Edit_productClass->text() == cls) {
            const int item = page_.Edit_productmodul->items().indexOf(spec);
            if (item >= 0)
                page_.Edit_productmodul->setItemIndex(item);
        }
        // accept ends the exec started by the sales page.
        accept();
        return;
    }
    forms::guarded([this] {
        // Without a choice, the four combo texts become a search on each column. The combos are
        // then emptied, and the message asks the user to double-click a row, which sets the
        // choice, or to type again.
        listProducts(fc::eachColumn(Com_productClass->text(), Com_product->text(), Com_model->text(),
                                    Com_number->text()));
        for (forms::SkinComboBox* c : {Com_productClass, Com_product, Com_model, Com_number})
            c->setText(QString());
        productchosen = false;
        forms::showMessage(ADOQCX.isEmpty() ? QStringLiteral("未找到商品，请重新输入！")
                                            : QStringLiteral("请从下表中双击选中要销售的商品！"),
                           kCaption, this);
    });
}

QWidget* TFrm_findcode::firstField() const
{
    return Com_productClass;
}

// ---------------------------------------------------------------- TJH_findcode

TJH_findcode::TJH_findcode(PurchasePage& page, jet::Connection* conn)
    : FindCodeWindow(conn, page.window(), QStringLiteral("采购登记")), page_(page)
{
    FormCreate();
}

void TJH_findcode::FormCreate()
{
    setObjectName(QStringLiteral("JH_findcode"));
    setWindowTitle(QStringLiteral("快速录入商品编码进行采购登记"));
    // Modeless, so the purchase page stays usable while this window is open.
    setModal(false);

    mmo1 = named(new QPlainTextEdit, "mmo1");
    mmo1->setReadOnly(true);
    mmo1->setPlainText(QStringLiteral("作用：\n"
                                      "     若您记得以前录入的商品编码，则通过在此直接输入以前已录入的商品编码后使商品大类，\n"
                                      "商品名称，商品规格等自动显示在采购界面，以此达到快速录入采购进货商品的目的。"));
    mmo1->setMinimumWidth(mmo1->fontMetrics().horizontalAdvance(QStringLiteral("商")) * 30);
    // About 30 CJK characters wide and six lines high, plus a margin.
    mmo1->setFixedHeight(mmo1->fontMetrics().lineSpacing() * 6 + 12);
    // Click focus only, so Tab passes over the read-only text.
    mmo1->setFocusPolicy(Qt::ClickFocus);

    Com_number = named(new QLineEdit, "Com_number");
    Com_number->setToolTip(QStringLiteral("输入已经录入的商品编码"));
    Com_number->setPlaceholderText(QStringLiteral("输入已经录入的商品编码"));
    spskngrpbx1 = named(new QGroupBox(QStringLiteral("该编码对照商品提示框")), "spskngrpbx1");
    Com_productClass = named(new QLabel, "Com_productClass");
    com_product = named(new QLabel, "com_product");
    Com_model = named(new forms::SkinComboBox(nullptr, false), "Com_model");
    Com_model->setMinimumContentsLength(14);
    auto* shown = new QGridLayout(spskngrpbx1);
    shown->addWidget(new QLabel(QStringLiteral("商品大类")), 0, 0);
    shown->addWidget(Com_productClass, 0, 1);
    shown->addWidget(new QLabel(QStringLiteral("商品名称")), 1, 0);
    shown->addWidget(com_product, 1, 1);
    shown->addWidget(new QLabel(QStringLiteral("规格(型号颜色)")), 2, 0);
    shown->addWidget(Com_model, 2, 1);
    shown->setColumnStretch(1, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(mmo1);
    auto* codeRow = new QGridLayout;
    codeRow->addWidget(new QLabel(QStringLiteral("商品编码")), 0, 0);
    codeRow->addWidget(Com_number, 0, 1);
    codeRow->addWidget(hint(QStringLiteral("按“F2”键返回到左边商品编码框")), 1, 1);
    left->addLayout(codeRow);
    left->addWidget(spskngrpbx1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(But_sure);
    buttons->addWidget(sbcancel);
    left->addLayout(buttons);
    left->addStretch(1);

    spSkinGroupBox2->setTitle(QStringLiteral("模糊查询(若不记得商品编码可使用以下模糊查询)"));

    auto* page = new QHBoxLayout(this);
    page->addLayout(left, 2);
    page->addWidget(spSkinGroupBox2, 3);
    resize(1040, 440);

    // A code change shows its product below at once; the search box and the grid work as in the
    // sales window.
    connect(Com_number, &QLineEdit::textChanged, this, &TJH_findcode::Com_numberChange);
    connect(Edbh, &QLineEdit::textChanged, this, &TJH_findcode::EdbhChange);
    connect(DBGridEhCX, &forms::DataGrid::cellClicked, this, &TJH_findcode::DBGridEhCXCellClick);
    ADOQCX.afterScroll = [this] { ADOQCXAfterScroll(); };
    watchKeys(this);
}

void TJH_findcode::FormShow()
{
    forms::guarded([this] { listProducts(fc::allProducts()); });
    // Clearing the code also clears the shown product, through Com_numberChange.
    Com_number->clear();
    Com_number->setFocus();
}

void TJH_findcode::Com_numberChange()
{
    // The shown product is cleared first, so an empty or unknown code shows nothing.
    Com_productClass->clear();
    com_product->clear();
    Com_model->setItemIndex(-1);
    Com_model->setText(QString());
    const QString code = Com_number->text();
    if (code.isEmpty())
        return;
    forms::guarded([&] {
        ADOQRK.close();
        const query::SqlPart q = fc::productsOfCode(code);
        ADOQRK.setSql(q.sql, q.params);
        ADOQRK.open();
        if (ADOQRK.isEmpty())
            return;
        Com_productClass->setText(ADOQRK.field(0).asString());
        com_product->setText(ADOQRK.field(1).asString());
        // Class and name come from the first row, but the specs of all rows are listed. A code
        // used by several specs offers each of them, with the first selected.
        QStringList specs;
        for (ADOQRK.first(); !ADOQRK.eof(); ADOQRK.next())
            specs << ADOQRK.field(2).asString();
        Com_model->items().clear();
        Com_model->items().add(specs);
        Com_model->setItemIndex(0);
    });
}

void TJH_findcode::rowSelected()
{
    const QString code = rowField("商品编码");
    if (code.isEmpty())
        return;
    const QString cls = rowField("商品大类");
    const QString name = rowField("商品名称");
    const QString spec = rowField("商品规格");
    // Setting the code runs Com_numberChange, which relists the specs for this code before the
    // spec is looked up below. An empty spec takes index 0, and a spec that is not found leaves
    // the first one from that relisting.
    Com_number->setText(code);
    Com_productClass->setText(cls);
    com_product->setText(name);
    const int item = spec.isEmpty() ? 0 : Com_model->items().indexOf(spec);
    if (item >= 0)
        Com_model->setItemIndex(item);
}

void TJH_findcode::DBGridEhCXCellClick()
{
    rowSelected();
}

void TJH_findcode::ADOQCXAfterScroll()
{
    rowSelected();
}

void TJH_findcode::EdbhChange()
{
    forms::guarded([this] {
        listProducts(fc::anyColumn(Edbh->text()));
        if (ADOQCX.isEmpty())
            Com_number->clear();
    });
}

void TJH_findcode::But_sureClick()
{
    const QString code = Com_number->text();
    // An empty code just closes the window. An unknown code keeps it open after the message.
    if (code.isEmpty()) {
        close();
        return;
    }
    bool known = false;
    forms::guarded([&] {
        ADOQRK.close();
        const query::SqlPart q = fc::productsOfCode(code);
        ADOQRK.setSql(q.sql, q.params);
        ADOQRK.open();
        known = !ADOQRK.isEmpty();
        if (!known)
            forms::showMessage(QStringLiteral("在已录入的商品采购纪录中未找到该商品编码！"), kCaption, this);
    });
    if (!known)
        return;
    // The panel's combos do not have the focus: what is set here must not
    // search as typing does.
    TradeState& s = page_.state();
    // Each rollback sets the page's flag to false now and restores its previous value when the
    // function returns, after close().
    QScopedValueRollback classFlag(s.classentered, false);
    QScopedValueRollback productFlag(s.productentered, false);
    QScopedValueRollback modelFlag(s.modelentered, false);
    page_.Com_productClass->setText(Com_productClass->text());
    page_.Com_product->setText(com_product->text());
    page_.Com_model->setText(Com_model->text());
    page_.Com_number->setText(code);
    close();
}

QWidget* TJH_findcode::firstField() const
{
    return Com_number;
}

// ---------------------------------------------------------------- openers

void SalesPage::But_FCodeClick()
{
    bool products = false;
    forms::guarded([&] {
        // The page's own dataset checks that any product class exists. If none does, the user may
        // open the purchase panel instead, and no window is made.
        jet::Dataset& q = state().ADOQRK;
        q.close();
        q.setSql(query::productClassesSql(false));
        q.open();
        products = !q.isEmpty();
    });
    if (!products) {
        if (forms::askYesNo(QStringLiteral("您尚未登记商品，是否先打开“采购进货”界面增加商品信息！"), kCaption))
            host().run(Cmd::SBCgjhClick);
        return;
    }
    if (!Frm_findcode)
        Frm_findcode = new TFrm_findcode(*this, &context().conn);
    Frm_findcode->exec();
}

void PurchasePage::spSkinSpeedButton1Click()
{
    if (!JH_findcode)
        JH_findcode = new TJH_findcode(*this, &context().conn);
    JH_findcode->show();
    JH_findcode->raise();
    JH_findcode->activateWindow();
}
