/*
 * Edits one hdmc row and owns adoq, the dataset the activity list window shows. The opener sets
 * editmode, editid and the fields, then runs exec. Each show resets saved, and the save button
 * calls addActivity or modifyActivity and sets saved only when the store reports Done. The
 * category field is read-only and filled from a drop-down list of the six categories that the
 * "..." button shows or hides.
 */
#include "accounts/money/frmhdmc.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "accounts/money/activitystore.h"
#include "db/widths.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/named.h"
#include "platform/forms/maxlength.h"
#include "shop/failure.h"

using forms::named;

// Set by the constructor; cleared by the destructor only while it still points at that instance.
TFrmHdmc* FrmHdmc = nullptr;

namespace {
const QString kCaption = QStringLiteral("提示");
}

TFrmHdmc::TFrmHdmc(jet::Connection& conn, QWidget* parent)
    : QDialog(parent), adoq(&conn), ADOQtemp(&conn), conn_(conn)
{
    FrmHdmc = this;
    setObjectName(QStringLiteral("FrmHdmc"));
    setWindowTitle(QStringLiteral("活动名称"));
    setModal(true);

    Com_productClass = named(new QLineEdit, "Com_productClass");
    // Read-only, so the category comes only from the drop-down list or from the opener.
    Com_productClass->setReadOnly(true);
    Com_productClass->setMaxLength(db::Width("TFrmHdmc", "Com_productClass"));
    spSkinButton2 = named(new QPushButton(QStringLiteral("...")), "spSkinButton2");
    spSkinButton2->setAutoDefault(false);
    spSkinButton2->setFixedWidth(spSkinButton2->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    TreeView1 = named(new QTreeWidget, "TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setRootIsDecorated(false);
    TreeView1->setToolTip(QStringLiteral("鼠标双击选中"));
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const QString& c : activities::categories())
        TreeView1->addTopLevelItem(new QTreeWidgetItem(QStringList{c}));
    // Tall enough for the six rows: six row heights plus both frames and 4 pixels.
    TreeView1->setFixedHeight(TreeView1->sizeHintForRow(0) * 6 + 2 * TreeView1->frameWidth() + 4);
    TreeView1->hide();
    Com_product = named(new QLineEdit, "Com_product");
    memo_rk = named(new QLineEdit, "memo_rk");
    // The name and memo fields are capped by the text widths of their hdmc columns.
    forms::limitLength(Com_product, db::TextWidth(QStringLiteral("hdmc"), QStringLiteral("活动名称")));
    forms::limitLength(memo_rk, db::TextWidth(QStringLiteral("hdmc"), QStringLiteral("备注")));
    spSkinButton7 = named(new QPushButton(QStringLiteral("保存")), "spSkinButton7");
    spSkinButton1 = named(new QPushButton(QStringLiteral("退出")), "spSkinButton1");
    // With auto-default off, neither button becomes the default one when focused, so Enter in a
    // field does not save or quit.
    spSkinButton7->setAutoDefault(false);
    spSkinButton1->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("活动大类（必填）")), 0, 0, Qt::AlignRight);
    auto* classRow = new QHBoxLayout;
    classRow->addWidget(Com_productClass, 1);
    classRow->addWidget(spSkinButton2);
    grid->addLayout(classRow, 0, 1);
    grid->addWidget(TreeView1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("活动名称（必填）")), 2, 0, Qt::AlignRight);
    grid->addWidget(Com_product, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("备注")), 3, 0, Qt::AlignRight);
    grid->addWidget(memo_rk, 3, 1);
    grid->setColumnMinimumWidth(1, 220);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(spSkinButton7);
    buttons->addWidget(spSkinButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // A fixed-size layout lets the dialog grow and shrink as the category list is shown and
    // hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(spSkinButton7, &QPushButton::clicked, this, &TFrmHdmc::spSkinButton7Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFrmHdmc::spSkinButton1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFrmHdmc::spSkinButton2Click);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { TreeView1Change(); });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { TreeView1DblClick(); });
}

TFrmHdmc::~TFrmHdmc()
{
    if (FrmHdmc == this)
        FrmHdmc = nullptr;
}

void TFrmHdmc::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFrmHdmc::FormShow()
{
    oldname = Com_product->text().trimmed();
    // Reset on each show so the opener reads the outcome of this opening only.
    saved = false;
    Com_product->setFocus();
}

void TFrmHdmc::spSkinButton2Click()
{
    TreeView1->setVisible(!TreeView1->isVisible());
}

void TFrmHdmc::TreeView1Change()
{
    // Moving through the list writes the category at once; a double click also closes the list.
    if (QTreeWidgetItem* item = TreeView1->currentItem())
        Com_productClass->setText(item->text(0));
}

void TFrmHdmc::TreeView1DblClick()
{
    TreeView1Change();
    TreeView1->hide();
}

void TFrmHdmc::reloadList()
{
    // Reopens with the statement last set, which is done by the list window's openList.
    adoq.close();
    adoq.open();
}

void TFrmHdmc::spSkinButton7Click()
{
    const activities::ActivityFields f{Com_productClass->text(), Com_product->text(), memo_rk->text()};
    activities::Saved result;
    try {
        // editid is read only when editmode is set.
        result = editmode ? activities::modifyActivity(conn_, editid, f) : activities::addActivity(conn_, f);
    } catch (const std::exception& e) {
        forms::showMessage(shop::dataFailedText(e), kCaption, this);
        // A database failure closes the editor unsaved.
        reject();
        return;
    }
    switch (result) {
    case activities::Saved::EmptyName:
        forms::showMessage(QStringLiteral("活动名称不能为空！"), kCaption, this);
        // An empty name keeps the editor open for another try.
        return;
    case activities::Saved::Duplicate:
        forms::showMessage(QStringLiteral("该活动名称已存在！"), QString(), this);
        // A taken pair clears the name and keeps the editor open.
        Com_product->clear();
        return;
    case activities::Saved::Missing:
        forms::showMessage(shop::dataFailedText(), kCaption, this);
        // The row being modified is gone, so the editor closes unsaved.
        reject();
        return;
    case activities::Saved::Done:
        break;
    }
    // saved is set before accept so the opener sees it after exec.
    saved = true;
    forms::showMessage(editmode ? QStringLiteral("活动修改成功！") : QStringLiteral("活动登记成功！"), kCaption, this);
    accept();
}

void TFrmHdmc::spSkinButton1Click()
{
    reject();
}
