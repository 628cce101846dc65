/*
 * Implements the quick-add party window. The constructor builds three field groups and two
 * buttons, registers itself as FrmWLDW and filters keys on every field and button. Each show
 * centres the window, clears the fields, reloads the salesmen and relabels by PartyWord. Saving
 * gathers the fields into PartyFields, calls parties::addParty with PartyKind and accepts only on
 * Done.
 */
#include "accounts/parties/frmwldw.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "accounts/parties/partystore.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/named.h"
#include "platform/forms/skincontrols.h"
#include "shop/context.h"
#include "shop/failure.h"
#include "accounts/parties/partyboxes.h"

using forms::named;

// Set by each constructed window and cleared by its destructor only while it still points at that
// window.
TFrmWLDW* FrmWLDW = nullptr;

namespace {

const QString kCaption = QStringLiteral("提示");

QLineEdit* edit(const char* name)
{
    auto* e = named(new QLineEdit, name);
    e->setMinimumWidth(130);
    return e;
}

}  // namespace

TFrmWLDW::TFrmWLDW(jet::Connection& conn, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ADOQRK(&conn), conn_(conn)
{
    setObjectName(QStringLiteral("FrmWLDW"));
    setModal(true);
    FrmWLDW = this;

    spSkinGroupBox1 = named(new QGroupBox(QStringLiteral("必填内容")), "spSkinGroupBox1");
    spSkinLabel41 = named(new QLabel, "spSkinLabel41");
    EdPeoName = edit("EdPeoName");
    EdPeoName->setToolTip(QStringLiteral("可以是人名或公司简称"));
    auto* g1 = new QGridLayout(spSkinGroupBox1);
    g1->addWidget(spSkinLabel41, 0, 0);
    g1->addWidget(EdPeoName, 0, 1);
    g1->setColumnStretch(1, 1);

    spSkinGroupBox2 = named(new QGroupBox(QStringLiteral("单据打印内容（选填内容）")), "spSkinGroupBox2");
    spSkinLabel46 = named(new QLabel, "spSkinLabel46");
    EdPeoContPeoname = edit("EdPeoContPeoname");
    EdPeoTel = edit("EdPeoTel");
    EdPeomobil = edit("EdPeomobil");
    MemoPeoAddr = edit("MemoPeoAddr");
    auto* g2 = new QGridLayout(spSkinGroupBox2);
    g2->addWidget(spSkinLabel46, 0, 0);
    g2->addWidget(EdPeoContPeoname, 0, 1);
    g2->addWidget(new QLabel(QStringLiteral("联系电话")), 0, 2);
    g2->addWidget(EdPeoTel, 0, 3);
    g2->addWidget(new QLabel(QStringLiteral("手机")), 1, 0);
    g2->addWidget(EdPeomobil, 1, 1);
    g2->addWidget(new QLabel(QStringLiteral("地址")), 1, 2);
    g2->addWidget(MemoPeoAddr, 1, 3);

    spSkinGroupBox3 = named(new QGroupBox(QStringLiteral("其他选填内容")), "spSkinGroupBox3");
    edpeojob = named(new forms::SkinComboBox, "edpeojob");
    edpeojob->items().add(parties::jobItems());
    edpeosex = named(new forms::SkinComboBox(nullptr, false), "edpeosex");
    edpeosex->items().add(parties::sexItems());
    EdPeoQQ = edit("EdPeoQQ");
    spSkinLabel47 = named(new QLabel, "spSkinLabel47");
    EdPeoCompanyname = edit("EdPeoCompanyname");
    EdPeopostcode = edit("EdPeopostcode");
    EdPeoEmail = edit("EdPeoEmail");
    EdPeofax = edit("EdPeofax");
    edPeoywy = named(new forms::SkinComboBox, "edPeoywy");
    EdPeowww = edit("EdPeowww");
    MemoPeoMemo = edit("MemoPeoMemo");
    // Called once every field exists, since it is given the whole window.
    parties::limitPartyLengths(*this);
    auto* g3 = new QGridLayout(spSkinGroupBox3);
    const std::pair<QWidget*, QWidget*> others[] = {
        {new QLabel(QStringLiteral("职务")), edpeojob},      {new QLabel(QStringLiteral("性别")), edpeosex},
        {new QLabel(QStringLiteral("QQ/MSN")), EdPeoQQ},     {spSkinLabel47, EdPeoCompanyname},
        {new QLabel(QStringLiteral("邮编")), EdPeopostcode}, {new QLabel(QStringLiteral("电子邮箱")), EdPeoEmail},
        {new QLabel(QStringLiteral("传真")), EdPeofax},      {new QLabel(QStringLiteral("业务员")), edPeoywy},
        {new QLabel(QStringLiteral("网址")), EdPeowww},      {new QLabel(QStringLiteral("备注")), MemoPeoMemo},
    };
    // Lays the ten pairs out two per row: pair i goes to row i/2, its label to column (i%2)*2;
    // pair 3, for example, takes row 1, columns 2 and 3.
    int i = 0;
    for (const auto& [label, field] : others) {
        g3->addWidget(label, i / 2, (i % 2) * 2);
        g3->addWidget(field, i / 2, (i % 2) * 2 + 1);
        ++i;
    }

    spSkinButton7 = named(new QPushButton(QStringLiteral("保存(Enter)")), "spSkinButton7");
    spSkinButton1 = named(new QPushButton(QStringLiteral("退出(Esc)")), "spSkinButton1");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {spSkinButton7, spSkinButton1}) {
        // Enter is the window's own key: no default button takes it first.
        b->setAutoDefault(false);
        b->setDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);

    auto* page = new QVBoxLayout(this);
    page->addWidget(spSkinGroupBox1);
    page->addWidget(spSkinGroupBox2);
    page->addWidget(spSkinGroupBox3);
    page->addLayout(buttons);

    connect(spSkinButton7, &QPushButton::clicked, this, &TFrmWLDW::spSkinButton7Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFrmWLDW::spSkinButton1Click);
    // Enter and Esc are caught here on each field and button, so either key works from wherever
    // the focus is.
    for (QWidget* w : std::initializer_list<QWidget*>{
             EdPeoName, EdPeoContPeoname, EdPeoTel, EdPeomobil, MemoPeoAddr, edpeojob, edpeosex, EdPeoQQ,
             EdPeoCompanyname, EdPeopostcode, EdPeoEmail, EdPeofax, edPeoywy, EdPeowww, MemoPeoMemo, spSkinButton7,
             spSkinButton1})
        w->installEventFilter(this);
}

TFrmWLDW::~TFrmWLDW()
{
    if (FrmWLDW == this)
        FrmWLDW = nullptr;
}

void TFrmWLDW::showEvent(QShowEvent* event)
{
    // Centred on the desktop, whoever opens it.
    if (const QScreen* screen = QApplication::primaryScreen()) {
        // Frame geometry includes the title bar, so the whole window is centred, not just its
        // contents.
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    // The fields are cleared before the window appears, and focus is set after the base show so
    // the empty name box has it.
    FormShow();
    QDialog::showEvent(event);
    EdPeoName->setFocus();
}

void TFrmWLDW::FormShow()
{
    for (QLineEdit* e : {EdPeoName, EdPeoContPeoname, EdPeoTel, EdPeomobil, MemoPeoAddr, EdPeoQQ, EdPeoCompanyname,
                         EdPeopostcode, EdPeoEmail, EdPeofax, EdPeowww, MemoPeoMemo})
        e->clear();
    edpeojob->setText(QString());
    // Index -1 and empty text leave the sex combo with nothing chosen.
    edpeosex->setItemIndex(-1);
    edpeosex->setText(QString());
    // Clearing first keeps repeated shows from stacking the salesman items.
    edPeoywy->items().clear();
    forms::guarded([this] { edPeoywy->items().add(parties::salesmanItems(conn_)); });
    // The salesman defaults to the opener's user, and only the super user may change it.
    edPeoywy->setText(curusername);
    edPeoywy->setEnabled(curusername == SuperUserName);
    // Relabelled each show because the opener may set a different PartyWord between opens.
    spSkinLabel41->setText(PartyWord + QStringLiteral("简称（必填）"));
    spSkinLabel46->setText(PartyWord + QStringLiteral("姓名"));
    spSkinLabel47->setText(PartyWord + QStringLiteral("公司名"));
}

void TFrmWLDW::spSkinButton7Click()
{
    parties::PartyFields f;
    f.name = EdPeoName->text();
    f.contact = EdPeoContPeoname->text();
    f.company = EdPeoCompanyname->text();
    f.tel = EdPeoTel->text();
    f.mobile = EdPeomobil->text();
    f.email = EdPeoEmail->text();
    f.fax = EdPeofax->text();
    f.address = MemoPeoAddr->text();
    f.postcode = EdPeopostcode->text();
    f.sex = edpeosex->text();
    f.job = edpeojob->text();
    f.qq = EdPeoQQ->text();
    f.www = EdPeowww->text();
    f.salesman = edPeoywy->text();
    f.memo = MemoPeoMemo->text();
    parties::Saved result;
    // A thrown failure shows its text and keeps the window open with the typed fields.
    try {
        result = parties::addParty(conn_, PartyKind, f);
    } catch (const std::exception& e) {
        forms::showMessage(shop::dataFailedText(e), kCaption, this);
        return;
    }
    switch (result) {
    // Empty name and duplicate short name keep the window open for correction; Missing returns
    // without a message; only Done accepts, so exec gives Accepted.
    case parties::Saved::EmptyName:
        forms::showMessage(PartyWord + QStringLiteral("名称不能为空！"), kCaption, this);
        EdPeoName->setFocus();
        return;
    case parties::Saved::Duplicate:
        forms::showMessage(QStringLiteral("该") + PartyWord + QStringLiteral("简称已被使用,请重新输入另外一个") +
                               PartyWord + QStringLiteral("简称"),
                           {}, this);
        return;
    case parties::Saved::Done:
        accept();
        return;
    case parties::Saved::Missing:
        return;
    }
}

void TFrmWLDW::spSkinButton1Click()
{
    reject();
}

bool TFrmWLDW::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // An open combo list takes its own Enter (a pick) and Esc (close).
        auto* combo = qobject_cast<forms::SkinComboBox*>(watched);
        if (combo && combo->droppedDown())
            return QDialog::eventFilter(watched, event);
        // Both Return and keypad Enter save; returning true keeps the key from the focused widget.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            spSkinButton7Click();
            return true;
        }
        // Esc leaves through the same reject as the exit button.
        if (k->key() == Qt::Key_Escape) {
            spSkinButton1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
