/*
 * A dialog that lists the common message texts in a grid, with an edit box to add, change, delete
 * or pick one. Clicking a row copies its text into the box and records its id in SelectedTextId
 * and currentId_, which the change, delete and pick buttons need. Each write goes through the sms
 * store functions and then reopens the list on currentId_. Picking reads the stored text by id
 * into pickedtext and accepts the dialog.
 */
#include "sms/commontexts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QShowEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "panels/confirmdelete.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/named.h"
#include "sms/smsstore.h"
#include "sms/textlimit.h"

// Set by the constructor, and cleared by the destructor only while it still points at that window.
TFrmCYDX* FrmCYDX = nullptr;

namespace {

const QString kCaption = QStringLiteral("提示");
const QString kText = QStringLiteral("短信内容");

void tell(const QString& text, QWidget* parent)
{
    forms::showMessage(text, kCaption, parent);
}

}  // namespace

TFrmCYDX::TFrmCYDX(jet::Connection& conn, QWidget* parent) : QDialog(parent), ADOQ(&conn), conn_(conn)
{
    FrmCYDX = this;
    setObjectName(QStringLiteral("FrmCYDX"));
    setWindowTitle(QStringLiteral("常用短信"));

    DBGridEh1 = forms::named(new forms::DataGrid(this), "DBGridEh1");
    DBGridEh1->setToolTip(QStringLiteral("按 CTRL 或 SHIFT 键实现隔行选取多条记录"));
    DBGridEh1->setDataset(&ADOQ);
    // The text column takes the grid's width; a long text wraps onto as many
    // lines as it needs.
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    DBGridEh1->setWordWrap(true);
    DBGridEh1->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    edDX = forms::named(new QPlainTextEdit(this), "edDX");
    edDX->setFixedHeight(90);
    // limitText caps typed input at kEditTextMax, and the add and change buttons still check the
    // text against kCommonTextMax.
    limitText(edDX, kEditTextMax);

    auto button = [this](const char* name, const QString& caption) {
        auto* b = forms::named(new QPushButton(caption, this), name);
        // Not auto-default, so a focused button does not become the button that Enter presses.
        b->setAutoDefault(false);
        return b;
    };
    cButton_in = button("cButton_in", QStringLiteral("增加"));
    BtnEditCK = button("BtnEditCK", QStringLiteral("修改"));
    cButton_del = button("cButton_del", QStringLiteral("删除"));
    sbxz = button("sbxz", QStringLiteral("选中"));
    sbcancel = button("sbcancel", QStringLiteral("关闭"));
    // Change and delete stay disabled until a row is clicked, and again after a delete.
    BtnEditCK->setEnabled(false);
    cButton_del->setEnabled(false);

    connect(DBGridEh1, &forms::DataGrid::cellClicked, this, &TFrmCYDX::DBGridEh1CellClick);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TFrmCYDX::DBGridEh1DblClick);
    connect(cButton_in, &QPushButton::clicked, this, &TFrmCYDX::cButton_inClick);
    connect(BtnEditCK, &QPushButton::clicked, this, &TFrmCYDX::BtnEditCKClick);
    connect(cButton_del, &QPushButton::clicked, this, &TFrmCYDX::cButton_delClick);
    connect(sbxz, &QPushButton::clicked, this, &TFrmCYDX::sbxzClick);
    connect(sbcancel, &QPushButton::clicked, this, &TFrmCYDX::sbcancelClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("常用短信列表"), this));
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(new QLabel(kText, this));
    layout->addWidget(edDX);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cButton_in, BtnEditCK, cButton_del, sbxz, sbcancel})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    resize(640, 520);
}

TFrmCYDX::~TFrmCYDX()
{
    // The list measures its rows from the dataset, which goes before the
    // window's own teardown hides the list.
    DBGridEh1->setDataset(nullptr);
    if (FrmCYDX == this)
        FrmCYDX = nullptr;
}

void TFrmCYDX::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only a show made by the program refills the list, not a spontaneous one from the window
    // system such as a restore.
    if (!e->spontaneous())
        FormShow();
}

void TFrmCYDX::FormShow()
{
    // A pick of an earlier opening is not handed back again.
    pickedtext.clear();
    forms::guarded([this] {
        // currentId_ survives between openings, so a reopened window returns to the row last used.
        reopen(currentId_);
        // The ID column is kept but hidden because the handlers read ids from it by field index.
        std::vector<forms::GridColumn> cols(2);
        cols[0].field = QStringLiteral("ID");
        cols[0].visible = false;
        cols[1].field = kText;
        cols[1].title = kText;
        DBGridEh1->setColumns(cols);
    });
}

void TFrmCYDX::reopen(qint64 id)
{
    const query::SqlPart s = sms::commonTextsStatement();
    ADOQ.setSql(s.sql, s.params);
    ADOQ.open();
    // -1 means there is no row to return to, so no locate is made.
    if (id >= 0)
        ADOQ.locate(QStringLiteral("ID"), id);
    DBGridEh1->refresh();
    // The grid selects the row only when the current record carries the id, since locate may not
    // find it.
    if (id >= 0 && ADOQ.recNo() >= 0 && ADOQ.fieldByName(QStringLiteral("ID")).asInteger() == id)
        DBGridEh1->selectRow(ADOQ.recNo());
}

QString TFrmCYDX::rowText(qint64 id) const
{
    return sms::commonText(conn_, id);
}

void TFrmCYDX::setChosen(bool chosen)
{
    BtnEditCK->setEnabled(chosen);
    cButton_del->setEnabled(chosen);
}

void TFrmCYDX::DBGridEh1CellClick(int row, int)
{
    // Clicks outside the data rows, such as row -1, are ignored.
    if (row < 0 || row >= ADOQ.recordCount())
        return;
    const qint64 id = ADOQ.value(row, ADOQ.fieldIndex(QStringLiteral("ID"))).toLongLong();
    edDX->setPlainText(ADOQ.text(row, ADOQ.fieldIndex(kText)));
    // SelectedTextId is the check that the buttons test, and currentId_ holds the same id for the
    // store calls.
    SelectedTextId = QString::number(id);
    currentId_ = id;
    setChosen(true);
}

void TFrmCYDX::DBGridEh1DblClick()
{
    // A double-click acts as 选中, with the same check for a missing selection.
    sbxzClick();
}

void TFrmCYDX::cButton_inClick()
{
    const QString text = edDX->toPlainText();
    switch (sms::checkCommonText(text)) {
    case sms::CommonTextCheck::Empty:
        tell(QStringLiteral("短信内容不能为空！"), this);
        return;
    case sms::CommonTextCheck::TooLong:
        tell(QStringLiteral("短信内容不能超过%1个字！").arg(sms::kCommonTextMax), this);
        return;
    case sms::CommonTextCheck::Ok:
        break;
    }
    forms::guarded([&] {
        // The new row's id becomes current, so reopen selects it.
        currentId_ = sms::addCommonText(conn_, text);
        reopen(currentId_);
        tell(QStringLiteral("增加成功！"), this);
    });
}

void TFrmCYDX::BtnEditCKClick()
{
    if (SelectedTextId.isEmpty()) {
        tell(QStringLiteral("您尚未选中记录。"), this);
        return;
    }
    const QString text = edDX->toPlainText();
    switch (sms::checkCommonText(text)) {
    case sms::CommonTextCheck::Empty:
        tell(QStringLiteral("短信内容不能为空！"), this);
        return;
    case sms::CommonTextCheck::TooLong:
        tell(QStringLiteral("短信内容不能超过%1个字！").arg(sms::kCommonTextMax), this);
        return;
    case sms::CommonTextCheck::Ok:
        break;
    }
    forms::guarded([&] {
        // Changes the row last clicked or added, which is not always the row the grid shows as
        // selected.
        sms::updateCommonText(conn_, currentId_, text);
        reopen(currentId_);
        tell(QStringLiteral("修改成功！"), this);
    });
}

void TFrmCYDX::cButton_delClick()
{
    if (SelectedTextId.isEmpty()) {
        tell(QStringLiteral("您尚未选中记录。"), this);
        return;
    }
    QList<qint64> ids;
    const int idCol = ADOQ.fieldIndex(QStringLiteral("ID"));
    // Ctrl and Shift selections delete every selected row; with none selected, only the current
    // row is deleted.
    for (int row : DBGridEh1->selectedRows())
        ids << ADOQ.value(row, idCol).toLongLong();
    if (ids.isEmpty())
        ids << currentId_;
    // Nothing is deleted unless the user confirms.
    if (!ConfirmDelete(ids.size(), kCaption, this))
        return;
    forms::guarded([&] {
        sms::deleteCommonTexts(conn_, ids);
        // The deleted row cannot be changed or deleted again.
        SelectedTextId.clear();
        currentId_ = -1;
        setChosen(false);
        reopen(-1);
        tell(QStringLiteral("删除记录成功！"), this);
    });
}

void TFrmCYDX::sbxzClick()
{
    if (SelectedTextId.isEmpty()) {
        tell(QStringLiteral("您尚未选中记录。"), this);
        return;
    }
    forms::guarded([&] {
        // The text is read from the store by id instead of from the edit box, so unsaved edits in
        // the box are not handed back.
        pickedtext = rowText(currentId_);
        accept();
    });
}

void TFrmCYDX::sbcancelClick()
{
    // Closing leaves pickedtext empty, because FormShow cleared it.
    reject();
}
