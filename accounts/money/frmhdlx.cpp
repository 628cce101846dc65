/*
 * Lists activity names for picking and upkeep, showing the editor FrmHdmc's dataset adoq, so that
 * editor must exist before this dialog is built. The category tree and the search field both
 * reopen that dataset through openList, which ends in afterQuery and so forgets any chosen row. A
 * row click stores its id in pickid and enables modify and delete. The pick button or a double
 * click finds that id again and accepts with pickedname and pickedtype. Add and modify hand the
 * row to the editor, run it modally, and reload the shared list when it reports saved.
 */
#include "accounts/money/frmhdlx.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "accounts/money/activitystore.h"
#include "accounts/money/frmhdmc.h"
#include "db/widths.h"
#include "panels/confirmdelete.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/named.h"
#include "shop/failure.h"

using forms::named;

// Set by the constructor; the destructor clears it only while it still points at that instance.
TFrmHdlx* FrmHdlx = nullptr;

using forms::button;

namespace {

const QString kCaption = QStringLiteral("提示");
const QString kNoPick = QStringLiteral("你尚未在下表中选择某一活动。");
const QString kEmpty = QStringLiteral("当前表记录为空。");

}  // namespace

TFrmHdlx::TFrmHdlx(jet::Connection& conn, QWidget* parent) : QDialog(parent), conn_(conn)
{
    FrmHdlx = this;
    setObjectName(QStringLiteral("FrmHdlx"));
    setWindowTitle(QStringLiteral("活动管理"));
    setModal(true);
    resize(800, 480);

    TreeView1 = named(new QTreeWidget, "TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The root carries AllCategories, which listSql reads as every category; its six children are
    // the fixed categories.
    auto* root = new QTreeWidgetItem(QStringList{activities::AllCategories});
    for (const QString& c : activities::categories())
        root->addChild(new QTreeWidgetItem(QStringList{c}));
    TreeView1->addTopLevelItem(root);
    root->setExpanded(true);
    TreeView1->setMinimumWidth(150);
    TreeView1->setMaximumWidth(200);
    auto* treeBox = new QGroupBox(QStringLiteral("活动类别"));
    (new QVBoxLayout(treeBox))->addWidget(TreeView1);

    Edbh = named(new QLineEdit, "Edbh");
    Edbh->setMaxLength(db::Width("TFrmHdlx", "Edbh"));
    auto* searchBox = new QGroupBox(QStringLiteral("活动名快速搜索"));
    auto* search = new QHBoxLayout(searchBox);
    search->addWidget(new QLabel(QStringLiteral("输入活动名称快速查询：")));
    search->addWidget(Edbh, 1);

    BtnSelSP = button("BtnSelSP", QStringLiteral("选中"));
    btnadd = button("btnadd", QStringLiteral("增加"));
    BtnDel = button("BtnDel", QStringLiteral("删除"));
    btnedit = button("btnedit", QStringLiteral("修改"));
    DBGridEh7 = named(new forms::DataGrid, "DBGridEh7");
    DBGridEh7->setToolTip(QStringLiteral("按 CTRL 或 SHIFT 键实现隔行选取多条记录"));
    auto* listBox = new QGroupBox(QStringLiteral("活动名称"));
    auto* list = new QVBoxLayout(listBox);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BtnSelSP, btnadd, BtnDel, btnedit})
        buttons->addWidget(b);
    buttons->addStretch(1);
    list->addLayout(buttons);
    list->addWidget(DBGridEh7, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(searchBox);
    right->addWidget(listBox, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(treeBox);
    layout->addLayout(right, 1);

    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { TreeView1Change(); });
    // Focus on the tree arms treereload through eventFilter, which TreeView1Change waits for.
    TreeView1->installEventFilter(this);  // TreeView1Enter
    connect(Edbh, &QLineEdit::textChanged, this, [this] { EdbhChange(); });
    connect(DBGridEh7, &forms::DataGrid::cellClicked, this, [this](int row, int) { DBGridEh7CellClick(row); });
    // Double clicks reach the grid's viewport, not the grid itself, so the filter sits there.
    DBGridEh7->viewport()->installEventFilter(this);  // DBGridEh7DblClick
    // The header's click goes through DBGridEh7TitleClick instead of straight to titleClick; the
    // call it ends in is the same.
    disconnect(DBGridEh7->horizontalHeader(), &QHeaderView::sectionClicked, DBGridEh7, &forms::DataGrid::titleClick);
    connect(DBGridEh7->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFrmHdlx::DBGridEh7TitleClick);
    connect(BtnSelSP, &QPushButton::clicked, this, &TFrmHdlx::BtnSelSPClick);
    connect(btnadd, &QPushButton::clicked, this, &TFrmHdlx::btnaddClick);
    connect(BtnDel, &QPushButton::clicked, this, &TFrmHdlx::BtnDelClick);
    connect(btnedit, &QPushButton::clicked, this, &TFrmHdlx::btneditClick);

    FormCreate();
}

TFrmHdlx::~TFrmHdlx()
{
    if (FrmHdlx == this)
        FrmHdlx = nullptr;
}

void TFrmHdlx::FormCreate()
{
    // The grid shows the editor's dataset, so reloadList on the editor refreshes this list too.
    DBGridEh7->setDataset(&FrmHdmc->adoq);
    const query::SqlPart q = activities::listSql({});
    forms::guarded([&] { openList(q.sql, q.params); });
}

void TFrmHdlx::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFrmHdlx::FormShow()
{
    treereload = true;
}

void TFrmHdlx::TreeView1Enter()
{
    treereload = true;
}

bool TFrmHdlx::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeView1 && event->type() == QEvent::FocusIn)
        TreeView1Enter();
    if (watched == DBGridEh7->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        DBGridEh7DblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmHdlx::openList(const QString& sql, const QVariantList& params)
{
    jet::Dataset& ds = FrmHdmc->adoq;
    ds.close();
    ds.setSql(sql, params);
    try {
        ds.open();
    } catch (...) {
        DBGridEh7->refresh();
        afterQuery();
        throw;
    }
    DBGridEh7->refresh();
    DBGridEh7->clearColumns();
    std::vector<forms::GridColumn> cols = DBGridEh7->columns();
    // With kSelect's four columns: id hidden, 活动名称 120, 活动类型 70, 备注 140; any columns past the
    // fourth keep their defaults.
    const int widths[] = {0, 120, 70, 140};
    for (size_t i = 0; i < cols.size() && i < std::size(widths); ++i) {
        cols[i].visible = i != 0;
        cols[i].width = widths[i];
    }
    DBGridEh7->setColumns(cols);
    afterQuery();
}

void TFrmHdlx::afterQuery()
{
    // A re-query chooses nothing: modify, delete and pick wait for a row click.
    pickid.clear();
    DBGridEh7->clearSelection();
    BtnDel->setEnabled(false);
    btnedit->setEnabled(false);
}

void TFrmHdlx::TreeView1Change()
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    // Tree changes before the dialog was first shown or the tree got focus do nothing, and neither
    // does a cleared current item.
    if (!treereload || !node)
        return;
    const query::SqlPart q = activities::listSql(node->text(0));
    forms::guarded([&] {
        openList(q.sql, q.params);
        // Only a down marker on column 3, set when the result has at least four columns.
        if (DBGridEh7->datasetModel()->columnCount() > 3)
            DBGridEh7->setSortMarker(3, forms::SortMarker::Down);
    });
}

void TFrmHdlx::EdbhChange()
{
    // Runs on each keystroke and searches every category, whatever the tree shows; an empty field
    // lists all rows.
    const query::SqlPart q = activities::searchSql(Edbh->text());
    forms::guarded([&] { openList(q.sql, q.params); });
}

void TFrmHdlx::DBGridEh7CellClick(int row)
{
    const jet::Dataset& ds = FrmHdmc->adoq;
    if (!ds.active() || row < 0 || row >= ds.recordCount())
        return;
    // Column 0 is the hidden id; a row without one enables nothing.
    pickid = ds.text(row, 0);
    if (pickid.isEmpty())
        return;
    btnedit->setEnabled(true);
    BtnDel->setEnabled(true);
    // The editor's fields take the clicked row, so a modify opens on it.
    FrmHdmc->Com_productClass->setText(ds.text(row, ds.fieldIndex(QStringLiteral("活动类型"))));
    FrmHdmc->Com_product->setText(ds.text(row, ds.fieldIndex(QStringLiteral("活动名称"))));
    FrmHdmc->memo_rk->setText(ds.text(row, ds.fieldIndex(QStringLiteral("备注"))));
}

// Finds the row by id rather than by position, so a title-click reorder keeps the pick; -1 when
// nothing is picked, the list is closed or the row is no longer listed.
int TFrmHdlx::rowOfPickId() const
{
    const jet::Dataset& ds = FrmHdmc->adoq;
    if (pickid.isEmpty() || !ds.active())
        return -1;
    for (int r = 0; r < ds.recordCount(); ++r)
        if (ds.text(r, 0) == pickid)
            return r;
    return -1;
}

void TFrmHdlx::pickRow(int row)
{
    const jet::Dataset& ds = FrmHdmc->adoq;
    pickedname = ds.text(row, ds.fieldIndex(QStringLiteral("活动名称")));
    pickedtype = ds.text(row, ds.fieldIndex(QStringLiteral("活动类型")));
    // pickedname and pickedtype are set before accept, so the opener finds them once exec returns
    // Accepted.
    accept();
}

void TFrmHdlx::DBGridEh7DblClick()
{
    const jet::Dataset& ds = FrmHdmc->adoq;
    const int row = DBGridEh7->currentIndex().row();
    // A double click on a valid row picks it; otherwise the pickid of the earlier click is used.
    if (ds.active() && row >= 0 && row < ds.recordCount())
        pickid = ds.text(row, 0);
    const int own = rowOfPickId();
    if (own < 0) {
        forms::showMessage(kNoPick, kCaption, this);
        return;
    }
    pickRow(own);
}

void TFrmHdlx::BtnSelSPClick()
{
    // The row clicked, wherever the cursor went since.
    const int own = rowOfPickId();
    if (own < 0) {
        forms::showMessage(kNoPick, kCaption, this);
        return;
    }
    pickRow(own);
}

void TFrmHdlx::btnaddClick()
{
    // Focusing the tree first arms treereload, so choosing the root below also reloads the list.
    TreeView1->setFocus();
    if (!TreeView1->currentItem())
        TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
    // The editor opens with its category list closed.
    FrmHdmc->TreeView1->hide();
    // editmode false with editid 0 makes the editor add a row.
    FrmHdmc->editmode = false;
    FrmHdmc->editid = 0;
    QTreeWidgetItem* node = TreeView1->currentItem();
    // Only a leaf, one of the six categories, is copied; the root is skipped, leaving whatever the
    // field held, e.g. from the last row click.
    if (node && node->childCount() == 0)
        FrmHdmc->Com_productClass->setText(node->text(0));
    FrmHdmc->Com_product->clear();
    if (FrmHdmc->Com_productClass->text().isEmpty())
        FrmHdmc->Com_productClass->setText(activities::DefaultCategory);
    FrmHdmc->exec();
    // saved is true only when the editor wrote a row in this opening; the reload keeps the current
    // statement and afterQuery then clears the pick.
    if (FrmHdmc->saved)
        forms::guarded([this] {
            FrmHdmc->reloadList();
            DBGridEh7->refresh();
            afterQuery();
        });
}

void TFrmHdlx::btneditClick()
{
    if (rowOfPickId() < 0) {
        forms::showMessage(kEmpty, kCaption, this);
        return;
    }
    FrmHdmc->TreeView1->hide();
    FrmHdmc->editmode = true;
    FrmHdmc->editid = pickid.toLongLong();
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (node && node->childCount() == 0)
        FrmHdmc->Com_productClass->setText(node->text(0));
    FrmHdmc->exec();
    if (FrmHdmc->saved)
        forms::guarded([this] {
            FrmHdmc->reloadList();
            DBGridEh7->refresh();
            afterQuery();
        });
}

void TFrmHdlx::BtnDelClick()
{
    const jet::Dataset& ds = FrmHdmc->adoq;
    QList<qint64> ids;
    // Nothing is deleted unless a clicked row is still listed; then every selected row's id is
    // taken.
    if (rowOfPickId() >= 0)
        for (const int row : DBGridEh7->selectedRows())
            if (row < ds.recordCount())
                ids << ds.text(row, 0).toLongLong();
    if (ids.isEmpty()) {
        forms::showMessage(kEmpty, kCaption, this);
        return;
    }
    if (!ConfirmDelete(ids.size(), kCaption, this))
        return;
    int deleted = 0;
    try {
        // On a database error the message is shown and the list is left as it was.
        deleted = activities::deleteActivities(conn_, ids);
    } catch (const std::exception& e) {
        forms::showMessage(shop::dataFailedText(e), kCaption, this);
        return;
    }
    forms::guarded([this] {
        FrmHdmc->reloadList();
        DBGridEh7->refresh();
        afterQuery();
    });
    // Zero rows deleted, e.g. when every id was already gone, reports the failure text.
    forms::showMessage(deleted > 0 ? QStringLiteral("删除记录成功！") : shop::dataFailedText(), kCaption, this);
}

void TFrmHdlx::DBGridEh7TitleClick(int column)
{
    DBGridEh7->titleClick(column);
}
