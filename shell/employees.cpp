/*
 * Manages employees on one tab: a grid of userinfo rows opened into the shared lists().ADOQ, and a
 * hidden edit panel that adds or modifies one user. kRights ties each right's column name,
 * check-box caption, grid title and UserRights member together by index. The grid columns, filling
 * the panel from a row, and building a UserRecord all walk that one table in the same order.
 * seluserid holds the login name of the row last clicked or being changed, and but_sure's caption
 * decides between adding and modifying. Saving validates the boxes, writes through users::addUser
 * or users::modifyUser, then reloads the list and hides the panel.
 */
#include "shell/employees.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

#include "platform/forms/datagrid.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/enterchain.h"
#include "platform/forms/hotkeys.h"
#include "platform/jet/jet.h"
#include "shell/login.h"
#include "shell/userstore.h"
#include "shop/context.h"
#include "shop/failure.h"
#include "shop/pagehost.h"
#include "db/widths.h"

namespace {

const QString kCaption = QStringLiteral("提示");
const QString kTaken = QStringLiteral("该用户名已经存在,请重新输入用户名");
const QString kNoId = QStringLiteral("用户名不能为空！");
const QString kRequired = QStringLiteral(" (*必填字段)");

// field is the userinfo column that the grid shows and flagAt reads; right points at the matching
// UserRights member, so writeUser can set it by index.
struct RightItem {
    const char* field;
    const char* caption;  // of the check-group item
    const char* title;    // of the grid column
    bool UserRights::*right;
};

// Item i of Group_UserRight stands for column i of this table.
const RightItem kRights[EmployeePage::kRightItems] = {
    {"rkright", "采购进货/退货", "采购进货/退货", &UserRights::rkright},
    {"ckright", "销售出货/退货", "销售出货/退货", &UserRights::ckright},
    {"kcright", "库存查看", "库存查看", &UserRights::kcright},
    {"splrright", "商品利润", "商品利润", &UserRights::splrright},
    {"SZright", "其他收支", "其他收支", &UserRights::SZright},
    {"yhright", "员工管理", "员工管理", &UserRights::yhright},
    {"khglright", "客户/供货商/往来管理", "客户/供货商/往来单位管理", &UserRights::khglright},
    {"statright", "销售统计", "销售统计", &UserRights::statright},
    {"Sjbfright", "数据备份", "数据备份", &UserRights::Sjbfright},
    {"Sjhyright", "数据还原", "数据还原", &UserRights::Sjhyright},
    {"Zxsjright", "在线升级", "在线升级", &UserRights::Zxsjright},
};
// A new user starts with 销售出货/退货 alone.
constexpr int kDefaultRightItem = 1;

// The kRights field names are plain ASCII literals, read as Latin-1.
QString latin(const char* s)
{
    return QString::fromLatin1(s);
}

// Empty when the list has no userId column or the row is out of range (for example, -1 with no
// current record); callers treat an empty name as nothing chosen.
QString userIdAt(const jet::Dataset& ds, int row)
{
    const int col = ds.fieldIndex(QStringLiteral("userId"));
    return col < 0 || row < 0 || row >= ds.recordCount() ? QString() : ds.text(row, col);
}

// A flag counts as set when its value is non-zero; a missing column or an out-of-range row gives
// false.
bool flagAt(const jet::Dataset& ds, int row, const QString& field)
{
    const int col = ds.fieldIndex(field);
    return col >= 0 && row >= 0 && row < ds.recordCount() && ds.number(row, col) != 0;
}

}  // namespace

EmployeePage::EmployeePage(PageHost& host, QWidget* sheet) : ShopPage(host, sheet)
{
    setObjectName(QStringLiteral("EmployeePage"));

    // The list and its buttons.
    Button_add = new QPushButton(QStringLiteral("增加(F2)"), this);
    Button_add->setObjectName(QStringLiteral("Button_add"));
    Button_change = new QPushButton(QStringLiteral("修改(F3)"), this);
    Button_change->setObjectName(QStringLiteral("Button_change"));
    Button_dele = new QPushButton(QStringLiteral("删除(F4)"), this);
    Button_dele->setObjectName(QStringLiteral("Button_dele"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Button_add, Button_change, Button_dele})
        buttons->addWidget(b);
    buttons->addStretch(1);

    DBGridEh4 = new forms::DataGrid(this);
    DBGridEh4->setObjectName(QStringLiteral("DBGridEh4"));
    DBGridEh4->setToolTip(QStringLiteral("按 CTRL 或 SHIFT 键实现隔行选取多条记录"));
    // The grid shows whatever openList last loaded into lists().ADOQ, including a single-user
    // lookup made while saving.
    DBGridEh4->setDataset(&lists().ADOQ);
    std::vector<forms::GridColumn> cols;
    auto column = [&cols](const QString& field, const QString& title, const QString& band, bool bit) {
        forms::GridColumn c;
        c.field = field;
        c.title = title;
        c.band = band;
        c.checkBox = bit;
        cols.push_back(c);
    };
    column(QStringLiteral("userid"), QStringLiteral("登录名"), {}, false);
    column(QStringLiteral("username"), QStringLiteral("员工姓名"), {}, false);
    // One check-box column per kRights item under the band 员工享有权限, in table order, followed by the
    // four restriction columns.
    for (const RightItem& r : kRights)
        column(latin(r.field), QString::fromUtf8(r.title), QStringLiteral("员工享有权限"), true);
    column(QStringLiteral("noeditright"), QStringLiteral("不允许删除修改已录入的采购记录和销售记录（只允许增加记录）"), {},
           true);
    column(QStringLiteral("NoHKright"), QStringLiteral("不允许执行“还供货商款”和“客户还款”操作"), {}, true);
    column(QStringLiteral("Nockqtyhright"),
           QStringLiteral("不允许看到其他用户录入的记录（仅可以查看并操作自己录入的记录）"), {}, true);
    column(QStringLiteral("ggyhright"), QStringLiteral("不允许更改进货和出货人"), {}, true);
    DBGridEh4->setColumns(cols);
    // The title click goes through this tab's handler, once.
    disconnect(DBGridEh4->horizontalHeader(), &QHeaderView::sectionClicked, DBGridEh4, &forms::DataGrid::titleClick);
    connect(DBGridEh4->horizontalHeader(), &QHeaderView::sectionClicked, this, &EmployeePage::DBGridEh4TitleClick);
    // A click only records that row's login name, or refills the panel while modifying.
    connect(DBGridEh4, &forms::DataGrid::cellClicked, this, [this](int row, int) { DBGridEh4CellClick(row); });

    // The edit panel.
    pan_usermaneage = new QWidget(this);
    pan_usermaneage->setObjectName(QStringLiteral("pan_usermaneage"));
    Edit_userId = new QLineEdit(pan_usermaneage);
    Edit_userId->setObjectName(QStringLiteral("Edit_userId"));
    Edit_userName = new QLineEdit(pan_usermaneage);
    Edit_userName->setObjectName(QStringLiteral("Edit_userName"));
    Edit_userPass = new QLineEdit(pan_usermaneage);
    Edit_userPass->setObjectName(QStringLiteral("Edit_userPass"));
    Edit_userPass->setEchoMode(QLineEdit::Password);
    // The boxes' maximum lengths follow the userinfo column widths, so a typed name cannot be
    // longer than the table holds.
    Edit_userId->setMaxLength(db::TextWidth(QStringLiteral("userinfo"), QStringLiteral("userId")));
    Edit_userName->setMaxLength(db::TextWidth(QStringLiteral("userinfo"), QStringLiteral("userName")));

    Group_UserRight = new QGroupBox(QStringLiteral("该员工享有权限"), pan_usermaneage);
    Group_UserRight->setObjectName(QStringLiteral("Group_UserRight"));
    auto* items = new QGridLayout(Group_UserRight);
    for (int i = 0; i < kRightItems; ++i) {
        auto* box = new QCheckBox(QString::fromUtf8(kRights[i].caption), Group_UserRight);
        box->setObjectName(QStringLiteral("Group_UserRight%1").arg(i));
        // Four boxes per row: item i goes to row i/4, column i%4, so item 9 lands in row 2, column
        // 1.
        items->addWidget(box, i / 4, i % 4);
        // Group_UserRightItems[i] always stands for kRights[i], the same index writeUser and
        // fillPanelFromRow use.
        Group_UserRightItems[size_t(i)] = box;
    }

    auto makeBox = [this](const char* name, const QString& caption) {
        auto* box = new QCheckBox(caption, pan_usermaneage);
        box->setObjectName(latin(name));
        return box;
    };
    ChectEdit = makeBox("ChectEdit", QStringLiteral("不允许删除修改已录入的采购记录,销售记录,收支记录（只允许增加记录）"));
    Checkckqtyh = makeBox("Checkckqtyh", QStringLiteral("不允许看到其他员工录入的记录（仅可以查看并操作自己录入的记录）"));
    CheckHK = makeBox("CheckHK", QStringLiteral("不允许执行“还供货商款”和“客户还款”操作"));
    Checkggyh = makeBox("Checkggyh", QStringLiteral("不允许该员工任意更改进货人（采购进货）和出货人（销售出货）的名称"));

    but_sure = new QPushButton(QStringLiteral("增加(F6)"), pan_usermaneage);
    but_sure->setObjectName(QStringLiteral("but_sure"));
    but_cancel = new QPushButton(QStringLiteral("取消(ESC)"), pan_usermaneage);
    but_cancel->setObjectName(QStringLiteral("but_cancel"));

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("登录名"), pan_usermaneage), 0, 0);
    fields->addWidget(Edit_userId, 0, 1);
    fields->addWidget(new QLabel(kRequired, pan_usermaneage), 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("员工姓名"), pan_usermaneage), 1, 0);
    fields->addWidget(Edit_userName, 1, 1);
    fields->addWidget(new QLabel(kRequired, pan_usermaneage), 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("员工密码"), pan_usermaneage), 2, 0);
    fields->addWidget(Edit_userPass, 2, 1);
    fields->setColumnStretch(3, 1);
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addWidget(but_sure);
    panelButtons->addWidget(but_cancel);
    panelButtons->addStretch(1);
    auto* panel = new QVBoxLayout(pan_usermaneage);
    panel->addLayout(fields);
    panel->addWidget(Group_UserRight);
    for (QCheckBox* b : {ChectEdit, Checkckqtyh, CheckHK, Checkggyh})
        panel->addWidget(b);
    panel->addLayout(panelButtons);
    // The panel starts hidden; Button_add or Button_change shows it, and cancelling or a finished
    // save hides it again.
    pan_usermaneage->hide();

    auto* hint = new QGroupBox(QStringLiteral("操作提示"), this);
    auto* hintLayout = new QVBoxLayout(hint);
    auto* hintText = new QLabel(QStringLiteral("可以为店长、店员等不同的员工分别设置不同的权限：增加或修改员工时，"
                                               "勾选该员工可以使用的功能及各项限制即可。权限在该员工下次登录时生效。"),
                                hint);
    hintText->setWordWrap(true);
    hintLayout->addWidget(hintText);

    auto* page = new QVBoxLayout(this);
    page->addLayout(buttons);
    page->addWidget(DBGridEh4, 1);
    page->addWidget(pan_usermaneage);
    page->addWidget(hint);

    connect(Button_add, &QPushButton::clicked, this, &EmployeePage::Button_addClick);
    connect(Button_change, &QPushButton::clicked, this, &EmployeePage::Button_changeClick);
    connect(Button_dele, &QPushButton::clicked, this, &EmployeePage::Button_deleClick);
    connect(but_sure, &QPushButton::clicked, this, &EmployeePage::but_sureClick);
    connect(but_cancel, &QPushButton::clicked, this, &EmployeePage::but_cancelClick);

    // F2 to F4 work while the grid or one of its three buttons has focus; F6 and Escape work from
    // the three edit boxes and the four restriction boxes.
    StaffHotKeys = forms::installHotKeys(DBGridEh4, {{Qt::Key_F2, [this] { Button_addClick(); }},
                                                     {Qt::Key_F3, [this] { Button_changeClick(); }},
                                                     {Qt::Key_F4, [this] { Button_deleClick(); }}});
    StaffHotKeys->setObjectName(QStringLiteral("StaffHotKeys"));
    for (QWidget* w : {Button_add, Button_change, Button_dele})
        StaffHotKeys->watch(w);
    StaffEditHotKeys = forms::installHotKeys(Edit_userId, {{Qt::Key_F6, [this] { but_sureClick(); }},
                                                           {Qt::Key_Escape, [this] { but_cancelClick(); }}});
    StaffEditHotKeys->setObjectName(QStringLiteral("StaffEditHotKeys"));
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_userName, Edit_userPass, ChectEdit, Checkckqtyh, CheckHK,
                                                      Checkggyh})
        StaffEditHotKeys->watch(w);
    // Enter moves from the login name to the name, then to the password.
    forms::chainEnter({Edit_userId, Edit_userName, Edit_userPass});
}

// The mode comes from but_sure's caption: Button_addClick sets "增加(F6)" and Button_changeClick
// sets "修改(F6)", and writeUser and but_sureClick both rely on it.
bool EmployeePage::addMode() const
{
    return but_sure->text().contains(QStringLiteral("增加"));
}

// The dataset is closed before its statement and parameters change. The grid refreshes whether the
// open succeeds or throws, and an exception still reaches the caller.
void EmployeePage::openList(const query::SqlPart& statement)
{
    lists().ADOQ.close();
    lists().ADOQ.setSql(statement.sql, statement.params);
    try {
        lists().ADOQ.open();
    } catch (...) {
        DBGridEh4->refresh();
        throw;
    }
    DBGridEh4->refresh();
}

void EmployeePage::openUserList()
{
    openList(users::userListSql());
}

void EmployeePage::focusButtonAdd()
{
    // Focus is moved only while the sheet is enabled.
    if (sheet()->isEnabled())
        Button_add->setFocus();
}

void EmployeePage::refuse(const QString& text, QWidget* focus)
{
    forms::showMessage(text, kCaption);
    focus->setFocus();
}

// Showing the tab clears the host's main lists and reloads the users. A load failure is shown, but
// the panel is still hidden and focus still goes to 增加.
void EmployeePage::spSkinTabSheet4Show()
{
    host().clearMainLists();
    try {
        openUserList();
    } catch (const std::exception& e) {
        forms::showException(e);
    }
    pan_usermaneage->hide();
    focusButtonAdd();
}

void EmployeePage::Button_addClick()
{
    but_sure->setText(QStringLiteral("增加(F6)"));
    pan_usermaneage->show();
    // Only item kDefaultRightItem (index 1, 销售出货/退货) starts checked, and every restriction box
    // starts clear.
    for (int i = 0; i < kRightItems; ++i)
        Group_UserRightItems[size_t(i)]->setChecked(i == kDefaultRightItem);
    for (QCheckBox* b : {ChectEdit, Checkckqtyh, CheckHK, Checkggyh})
        b->setChecked(false);
    Edit_userId->setFocus();
}

// The stored password is never shown: the box starts empty, and left empty it
// keeps the password as it is.
void EmployeePage::fillPanelFromRow(int row)
{
    const jet::Dataset& ds = lists().ADOQ;
    Edit_userId->setText(userIdAt(ds, row));
    Edit_userPass->clear();
    const int nameCol = ds.fieldIndex(QStringLiteral("userName"));
    // An out-of-range row or a missing userName column leaves the name box empty.
    Edit_userName->setText(nameCol >= 0 && row >= 0 && row < ds.recordCount() ? ds.text(row, nameCol) : QString());
    for (int i = 0; i < kRightItems; ++i)
        Group_UserRightItems[size_t(i)]->setChecked(flagAt(ds, row, latin(kRights[i].field)));
    ChectEdit->setChecked(flagAt(ds, row, QStringLiteral("Noeditright")));
    Checkckqtyh->setChecked(flagAt(ds, row, QStringLiteral("Nockqtyhright")));
    CheckHK->setChecked(flagAt(ds, row, QStringLiteral("NoHKright")));
    Checkggyh->setChecked(flagAt(ds, row, QStringLiteral("ggyhright")));
}

void EmployeePage::DBGridEh4CellClick(int row)
{
    // seluserid follows every click, but the panel refills only in modify mode, so an add in
    // progress keeps what was typed.
    seluserid = userIdAt(lists().ADOQ, row);
    if (pan_usermaneage->isVisible() && but_sure->text().contains(QStringLiteral("修改")))
        fillPanelFromRow(row);
}

void EmployeePage::DBGridEh4TitleClick(int column)
{
    DBGridEh4->titleClick(column);
}

void EmployeePage::Button_changeClick()
{
    // seluserid is empty until a row is clicked, and again after a delete.
    if (seluserid.isEmpty()) {
        forms::showMessage(QStringLiteral("请指定您要修改的记录！"), kCaption);
        return;
    }
    but_sure->setText(QStringLiteral("修改(F6)"));
    // The panel fills from the dataset's current record, and seluserid is reset from that same
    // row, so the login name being modified is the one shown in the panel.
    const int row = lists().ADOQ.recNo();
    fillPanelFromRow(row);
    seluserid = userIdAt(lists().ADOQ, row);
    pan_usermaneage->show();
    Edit_userId->setFocus();
}

void EmployeePage::Button_deleClick()
{
    jet::Dataset& ds = lists().ADOQ;
    // An inactive or empty list is refused before the selection is checked.
    if (!ds.active() || ds.isEmpty()) {
        forms::showMessage(QStringLiteral("当前用户表中记录为空"), kCaption);
        return;
    }
    if (seluserid.isEmpty()) {
        forms::showMessage(QStringLiteral("请指定您要删除的记录！"), kCaption);
        return;
    }
    // The rows deleted are exactly the ones the question names.
    QStringList ids;
    const std::vector<int> selected = DBGridEh4->selectedRows();
    QString question;
    // With fewer than two selected rows the current record alone is deleted; with two or more,
    // every selected row is deleted, so three selected rows ask about 3 records.
    if (selected.size() < 2) {
        const int row = ds.recNo();
        ids << userIdAt(ds, row);
        const int nameCol = ds.fieldIndex(QStringLiteral("username"));
        // Without a username column the question shows an empty name in the brackets.
        question = QStringLiteral("您确定要删除用户") + ids.first() + QStringLiteral(" ( ") +
                   (nameCol >= 0 ? ds.text(row, nameCol) : QString()) + QStringLiteral(")吗！");
    } else {
        for (int row : selected)
            ids << userIdAt(ds, row);
        question = QStringLiteral("您确定要删除选中的这") + QString::number(selected.size()) + QStringLiteral("条记录吗？！");
    }
    if (!forms::askYesNo(question, kCaption))
        return;

    QString failure;
    try {
        // A failure is only recorded here, so the list still reloads before its message is shown.
        users::deleteUsers(*ds.connection(), ids);
    } catch (const std::exception& e) {
        failure = shop::dataFailedText(e);
    }
    // Nothing is chosen in the reloaded list, so a second 删除 asks for a row.
    seluserid.clear();
    try {
        openUserList();
    } catch (const std::exception& e) {
        forms::showException(e);
    }
    forms::showMessage(failure.isEmpty() ? QStringLiteral("删除成功！") : failure, kCaption);
}

void EmployeePage::writeUser(const QString& id, const QString& name, const QString& password)
{
    // The rights start value-initialised, then each kRights member is set from its box by index,
    // and the four restrictions from their own boxes.
    users::UserRecord user{id, name, password, {}};
    for (int i = 0; i < kRightItems; ++i)
        user.rights.*kRights[i].right = Group_UserRightItems[size_t(i)]->isChecked();
    user.rights.Noeditright = ChectEdit->isChecked();
    user.rights.Nockqtyhright = Checkckqtyh->isChecked();
    user.rights.NoHKright = CheckHK->isChecked();
    user.rights.ggyhright = Checkggyh->isChecked();
    // Modifying targets seluserid, the login name before editing, so the login name itself can
    // change in the same save.
    if (addMode())
        users::addUser(context().conn, user, passwordIterations);
    else
        users::modifyUser(context().conn, seluserid, user, passwordIterations);
}

void EmployeePage::but_sureClick()
{
    const QString id = Edit_userId->text().trimmed();
    const QString name = Edit_userName->text().trimmed();
    const QString password = Edit_userPass->text().trimmed();

    // The super user's name is refused in both modes, before any database read.
    if (id == SuperUserName) {
        refuse(QLatin1Char('"') + SuperUserName + QStringLiteral("\"系统已经默认存在,请重新输入用户名"), Edit_userId);
        return;
    }
    try {
        const bool adding = addMode();
        // Uniqueness is checked when adding, or when a modify changes the login name; modifying
        // "a" into "b" looks up "b", while keeping "a" skips the lookup.
        if (adding || id != seluserid) {
            // In modify mode an empty login name is refused before the lookup; in add mode the
            // lookup runs first, and the empty name is refused afterwards.
            if (!adding && id.isEmpty()) {
                refuse(kNoId, Edit_userId);
                return;
            }
            // The lookup reuses ADOQ, so the grid shows its result until openUserList or
            // spSkinTabSheet4Show reloads the full list.
            openList(users::userByIdSql(id));
            if (!lists().ADOQ.isEmpty()) {
                refuse(kTaken, Edit_userId);
                openUserList();
                return;
            }
        }
        if (adding && id.isEmpty()) {
            refuse(kNoId, Edit_userId);
            return;
        }
        // A name is required only when adding.
        if (adding && name.isEmpty()) {
            refuse(QStringLiteral("用户名称不能为空！"), Edit_userName);
            return;
        }
        writeUser(id, name, password);
        if (adding) {
            for (QLineEdit* e : {Edit_userId, Edit_userName, Edit_userPass})
                e->clear();
            forms::showMessage(QStringLiteral("数据处理成功！"), kCaption);
        } else {
            // After a modify, seluserid follows the new login name.
            seluserid = id;
            forms::showMessage(QStringLiteral("修改成功"), kCaption);
            for (QLineEdit* e : {Edit_userId, Edit_userName, Edit_userPass})
                e->clear();
        }
    } catch (const std::exception& e) {
        forms::showMessage(shop::dataFailedText(e), kCaption);
    }
    // Reached after a save or a thrown error: the list reloads and the panel hides. The refusals
    // above return earlier, which keeps the panel open with the typed values.
    spSkinTabSheet4Show();
    focusButtonAdd();
}

void EmployeePage::but_cancelClick()
{
    // Cancelling only hides the panel; the boxes keep their text until the next add or change
    // refills them.
    pan_usermaneage->hide();
    focusButtonAdd();
}
