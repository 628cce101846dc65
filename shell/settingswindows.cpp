/*
 * Builds the shell's small dialogs: the print header, the default record range, start-with-session
 * and the about box, plus TRadioGroup, an index-addressed radio group used by two of them. Each
 * dialog's constructor stores itself in a global pointer, and its destructor clears that pointer
 * only while it still refers to that instance. Each of the three settings dialogs reloads its
 * controls from the settings file on every show. Their OK buttons write through a SysWriter and
 * close only when reportWritten allows it.
 */
#include "shell/settingswindows.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "panels/unsavednotice.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/named.h"
#include "shop/settings.h"

// Each global points at the latest instance built, so a newer dialog's pointer is not wiped when
// an older instance is destroyed.
TFrmGSSZ* FrmGSSZ = nullptr;
TFrmJMCSSZ* FrmJMCSSZ = nullptr;
TFrmXTSZ* FrmXTSZ = nullptr;
TFrmabout* Frmabout = nullptr;

namespace {

using forms::button;

// The leading stretch pushes OK and Cancel to the right edge of the row.
QHBoxLayout* buttonRow(QPushButton* ok, QPushButton* cancel)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// A settings file that cannot be written is said, not passed over: the window
// stays open with what was chosen.
bool reportWritten(bool ok, const SysWriter& w, QWidget* parent)
{
    // Callers accept the dialog only when this returns true. On false they return and the chosen
    // values stay on screen.
    return noticeUnsaved(ok, SettingsPath(), w.errorReason(), parent);
}

}  // namespace

// ---------------------------------------------------------------------------

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this))
{
    // Button ids equal item indices, so checkedId gives the item index directly. Items fill row by
    // row: with 4 items in 4 columns, item i sits at row 0, column i. With 2 items in 1 column,
    // item 1 sits at row 1, column 0.
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        group_->addButton(b, i);
        grid->addWidget(b, i / columns, i % columns);
    }
}

int TRadioGroup::itemIndex() const
{
    // QButtonGroup::checkedId gives -1 while no button is checked.
    return group_->checkedId();
}

void TRadioGroup::setItemIndex(int index)
{
    // Checking a button of an exclusive group unchecks the others.
    if (QAbstractButton* b = group_->button(index)) {
        b->setChecked(true);
        return;
    }
    // No item: an exclusive group will not let its last checked button go.
    group_->setExclusive(false);
    // Any index with no button, such as -1 or a stored 7 on four items, leaves every item
    // unchecked.
    for (QAbstractButton* b : group_->buttons())
        b->setChecked(false);
    // Exclusivity is restored so that later clicks act as radio buttons again.
    group_->setExclusive(true);
}

QAbstractButton* TRadioGroup::button(int index) const
{
    return group_->button(index);
}

// ---------------------------------------------------------------------------

TFrmGSSZ::TFrmGSSZ(QWidget* parent) : QDialog(parent)
{
    FrmGSSZ = this;
    setObjectName(QStringLiteral("FrmGSSZ"));
    setWindowTitle(QStringLiteral("打印信息设置"));
    auto* form = new QGridLayout;
    // Adds a caption label in column 0 and an edit in column 1 of the given grid row. The edit's
    // object name is taken from `name`.
    auto edit = [this, form](const char* name, const QString& caption, int row) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        form->addWidget(new QLabel(caption, this), row, 0);
        form->addWidget(e, row, 1);
        return e;
    };
    edtop1 = edit("edtop1", QStringLiteral("单位名称"), 0);
    edtop2 = edit("edtop2", QStringLiteral("单位电话"), 1);
    edtop3 = edit("edtop3", QStringLiteral("单位地址"), 2);
    auto* hint = new QLabel(
        QStringLiteral("提示：填写以上信息将会在打印中体现，若需在打印预览中自定义修改以上信息标题，则以上内容不填写。"), this);
    hint->setWordWrap(true);
    btn1 = button(this, "btn1", QStringLiteral("确定"));
    spSkinButton11 = button(this, "spSkinButton11", QStringLiteral("取消"));
    connect(btn1, &QPushButton::clicked, this, &TFrmGSSZ::btn1Click);
    connect(spSkinButton11, &QPushButton::clicked, this, &TFrmGSSZ::spSkinButton11Click);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addLayout(buttonRow(btn1, spSkinButton11));
    // The width is fixed at 420 and the height comes from the layout's size hint.
    resize(420, sizeHint().height());
}

TFrmGSSZ::~TFrmGSSZ()
{
    if (FrmGSSZ == this)
        FrmGSSZ = nullptr;
}

// FormShow runs after the base handler on every show, not just the first, so reopening the dialog
// discards unsaved edits.
void TFrmGSSZ::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TFrmGSSZ::FormShow()
{
    // An absent key leaves the edit as it was.
    edtop1->setText(ReadSysString(QString::fromLatin1(sys::top1), edtop1->text()));
    edtop2->setText(ReadSysString(QString::fromLatin1(sys::top2), edtop2->text()));
    edtop3->setText(ReadSysString(QString::fromLatin1(sys::top3), edtop3->text()));
}

void TFrmGSSZ::btn1Click()
{
    SysWriter w;
    // Each call comes before `&& ok`, so all three writes are attempted even after one fails, and
    // ok ends up true only if all succeeded.
    bool ok = w.writeString(QString::fromLatin1(sys::top1), edtop1->text(), QString());
    ok = w.writeString(QString::fromLatin1(sys::top2), edtop2->text(), QString()) && ok;
    ok = w.writeString(QString::fromLatin1(sys::top3), edtop3->text(), QString()) && ok;
    if (reportWritten(ok, w, this))
        accept();
}

void TFrmGSSZ::spSkinButton11Click()
{
    reject();
}

// ---------------------------------------------------------------------------

TFrmJMCSSZ::TFrmJMCSSZ(QWidget* parent) : QDialog(parent)
{
    FrmJMCSSZ = this;
    setObjectName(QStringLiteral("FrmJMCSSZ"));
    setWindowTitle(QStringLiteral("界面默认显示记录设置"));
    // Four items in four columns make one row. The stored value is the item index 0 to 3.
    GPCSJL = new TRadioGroup(QStringLiteral("请选择界面默认打开时显示的记录范围"),
                             {QStringLiteral("全部记录"), QStringLiteral("今日记录"), QStringLiteral("本月记录"),
                              QStringLiteral("本年记录")},
                             4, this);
    GPCSJL->setObjectName(QStringLiteral("GPCSJL"));
    spSkinButton5 = button(this, "spSkinButton5", QStringLiteral("确定"));
    spSkinButton11 = button(this, "spSkinButton11", QStringLiteral("取消"));
    connect(spSkinButton5, &QPushButton::clicked, this, &TFrmJMCSSZ::spSkinButton5Click);
    connect(spSkinButton11, &QPushButton::clicked, this, &TFrmJMCSSZ::spSkinButton11Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GPCSJL);
    layout->addLayout(buttonRow(spSkinButton5, spSkinButton11));
}

TFrmJMCSSZ::~TFrmJMCSSZ()
{
    if (FrmJMCSSZ == this)
        FrmJMCSSZ = nullptr;
}

void TFrmJMCSSZ::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TFrmJMCSSZ::FormShow()
{
    // The opener must set IsPurchaseList before showing the dialog, because the key is chosen here
    // at show time. An index stored outside 0 to 3 leaves no item checked.
    GPCSJL->setItemIndex(ReadSys(IsPurchaseList ? sys::CGJHJL : sys::XSCHJL));
}

void TFrmJMCSSZ::spSkinButton5Click()
{
    const int index = GPCSJL->itemIndex();
    // This is the same key FormShow read, so the dialog writes back where it loaded from.
    const SysKey<int>& key = IsPurchaseList ? sys::CGJHJL : sys::XSCHJL;
    SysWriter w;
    // With nothing chosen (-1), nothing is written and the dialog simply accepts. Otherwise a
    // failed write keeps it open.
    if (index >= 0 && !reportWritten(w.writeInteger(key.key(), index, key.def), w, this))
        return;
    accept();
}

void TFrmJMCSSZ::spSkinButton11Click()
{
    reject();
}

// ---------------------------------------------------------------------------

TFrmXTSZ::TFrmXTSZ(QWidget* parent) : QDialog(parent)
{
    FrmXTSZ = this;
    setObjectName(QStringLiteral("FrmXTSZ"));
    setWindowTitle(QStringLiteral("系统设置"));
    RBKJZDYXSOFT = new TRadioGroup(QStringLiteral("打开电脑时："),
                                   {QStringLiteral("开机自动运行软件"), QStringLiteral("开机不运行软件")}, 1, this);
    RBKJZDYXSOFT->setObjectName(QStringLiteral("RBKJZDYXSOFT"));
    Btsure = button(this, "Btsure", QStringLiteral("确定"));
    Btclose = button(this, "Btclose", QStringLiteral("取消"));
    connect(Btsure, &QPushButton::clicked, this, &TFrmXTSZ::BtsureClick);
    connect(Btclose, &QPushButton::clicked, this, &TFrmXTSZ::BtcloseClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RBKJZDYXSOFT);
    layout->addLayout(buttonRow(Btsure, Btclose));
    setMinimumWidth(300);
}

TFrmXTSZ::~TFrmXTSZ()
{
    if (FrmXTSZ == this)
        FrmXTSZ = nullptr;
}

void TFrmXTSZ::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TFrmXTSZ::FormShow()
{
    RBKJZDYXSOFT->setItemIndex(ReadSys(sys::RBKJZDYXSOFTInWindow));
}

void TFrmXTSZ::BtsureClick()
{
    const int index = RBKJZDYXSOFT->itemIndex();
    const SysKey<int>& key = sys::RBKJZDYXSOFTInWindow;
    SysWriter w;
    // The stored choice is written first. A write that is reported as failed returns before the
    // session entry is touched.
    if (index >= 0 && !reportWritten(w.writeInteger(key.key(), index, key.def), w, this))
        return;
    // As with the registry, an entry that cannot be written or removed is skipped.
    if (index == 0)
        SetStartWithSession(true);
    else if (index == 1)
        SetStartWithSession(false);
    // The session entry is set or removed on every OK, even when the stored value was unchanged.
    // With nothing chosen, neither call is made.
    accept();
}

void TFrmXTSZ::BtcloseClick()
{
    reject();
}

// ---------------------------------------------------------------------------

TFrmabout::TFrmabout(QWidget* parent) : QDialog(parent)
{
    Frmabout = this;
    setObjectName(QStringLiteral("Frmabout"));
    setWindowTitle(QStringLiteral("关于"));
    auto* grid = new QGridLayout(this);
    auto* nameCaption = new QLabel(QStringLiteral("软件名称："), this);
    auto* versionCaption = new QLabel(QStringLiteral("版本号："), this);
    Labrjmc = new QLabel(this);
    Labrjmc->setObjectName(QStringLiteral("Labrjmc"));
    Labbbh = new QLabel(this);
    Labbbh->setObjectName(QStringLiteral("Labbbh"));
    grid->addWidget(nameCaption, 0, 0);
    grid->addWidget(Labrjmc, 0, 1);
    grid->addWidget(versionCaption, 1, 0);
    grid->addWidget(Labbbh, 1, 1);
    // Only the title shows.
    nameCaption->hide();
    versionCaption->hide();
    Labbbh->hide();
    QFont f = Labrjmc->font();
    // The title font is scaled by 1.6, so a 10-point font becomes 16 points.
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    Labrjmc->setFont(f);
    Labrjmc->setAlignment(Qt::AlignCenter);
    resize(360, 160);
}

TFrmabout::~TFrmabout()
{
    if (Frmabout == this)
        Frmabout = nullptr;
}
