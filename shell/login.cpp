/*
 * Builds the sign-in window, prepares and opens the shop database during construction, and checks
 * typed credentials. FormCreate runs the settings and data-module steps, creates or opens the
 * file, upgrades the schema of an existing sound file and fills the user list. Only when it
 * reaches its end does dbReady_ become true; Butto_inClick refuses to sign anyone in otherwise.
 * Once the file is open, damage is tolerated so that a backup can be restored after signing in.
 * Keys are routed through eventFilter, and closing the window closes the database once and quits
 * the application.
 */
#include "shell/login.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "db/dataconn.h"
#include "platform/jet/jet.h"
#include "db/schema.h"
#include "platform/forms/dialogs.h"
#include "platform/os/password.h"
#include "shell/changepassword.h"
#include "shop/settings.h"
#include "shell/shopmanage.h"
#include "shell/userstore.h"

const QString ProgramCaption = QStringLiteral("Brimvale(绿色版)");
const QString ApplicationTitle = QStringLiteral("Corrandel");

Tfrmjxclogin* frmjxclogin = nullptr;

namespace {
const QString kOpenFailed = QStringLiteral("数据库打开出错!");
const QString kHintCaption = QStringLiteral("提示");
}  // namespace

Tfrmjxclogin::Tfrmjxclogin(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmjxclogin"));
    auto* grid = new QGridLayout(this);

    auto* userLabel = new QLabel(QStringLiteral("用户名："), this);
    Com_user = new QComboBox(this);
    Com_user->setObjectName(QStringLiteral("Com_user"));
    Com_user->setEditable(true);
    Com_user->setInsertPolicy(QComboBox::NoInsert);
    Com_user->completer()->setCompletionMode(QCompleter::InlineCompletion);

    auto* passLabel = new QLabel(QStringLiteral("密  码："), this);
    Edit_Password = new QLineEdit(this);
    Edit_Password->setObjectName(QStringLiteral("Edit_Password"));
    Edit_Password->setEchoMode(QLineEdit::Password);

    Button_in = new QPushButton(QStringLiteral("确定(Enter)"), this);
    Button_in->setObjectName(QStringLiteral("Button_in"));
    but_changepw = new QPushButton(QStringLiteral("更改超级用户密码(F9)"), this);
    but_changepw->setObjectName(QStringLiteral("but_changepw"));
    SBCANCEL = new QPushButton(QStringLiteral("取消(Esc)"), this);
    SBCANCEL->setObjectName(QStringLiteral("SBCANCEL"));
    // Return, Escape and F9 go through eventFilter instead, so no button acts as an automatic
    // default.
    for (QPushButton* b : {Button_in, but_changepw, SBCANCEL})
        b->setAutoDefault(false);

    hint_ = new QLabel(QStringLiteral("[ 用户名：超级用户 直接按\"确定\"按钮登录 初始无密码]"), this);

    grid->addWidget(userLabel, 0, 0);
    grid->addWidget(Com_user, 0, 1, 1, 2);
    grid->addWidget(passLabel, 1, 0);
    grid->addWidget(Edit_Password, 1, 1, 1, 2);
    grid->addWidget(Button_in, 2, 0);
    grid->addWidget(but_changepw, 2, 1);
    grid->addWidget(SBCANCEL, 2, 2);
    grid->addWidget(hint_, 3, 0, 1, 3);

    connect(Button_in, &QPushButton::clicked, this, &Tfrmjxclogin::Butto_inClick);
    connect(but_changepw, &QPushButton::clicked, this, &Tfrmjxclogin::but_changepwClick);
    connect(SBCANCEL, &QPushButton::clicked, this, &Tfrmjxclogin::SBCANCELClick);
    // Esc and F9 act from any of these five widgets; Enter signs in only from the two editors.
    for (QWidget* w : std::initializer_list<QWidget*>{Com_user, Edit_Password, Button_in, SBCANCEL, but_changepw})
        w->installEventFilter(this);

    // Published before FormCreate, whose message boxes may be up when a session end looks for this
    // window to close it.
    frmjxclogin = this;
    FormCreate();
}

Tfrmjxclogin::~Tfrmjxclogin()
{
    // Cleared only if no other window has replaced it in the meantime.
    if (frmjxclogin == this)
        frmjxclogin = nullptr;
}

namespace {

// Why the file could not be opened, after "数据库打开出错!".
QString openFailure(const std::exception& e)
{
    // A damage code gets the file path and a restore instruction; any other error, jet or not,
    // gets jet::userText.
    const auto* err = dynamic_cast<const jet::Error*>(&e);
    if (err && jet::isDamage(err->code()))
        return QStringLiteral("数据库文件“%1”已损坏，无法打开（%2）。请把最近的备份文件复制到程序文件夹，"
                              "改名为 dbOffice.db 后再启动程序。")
            .arg(DatabaseFilePath(), err->message());
    return jet::userText(e);
}

}  // namespace

void Tfrmjxclogin::FormCreate()
{
    setWindowTitle(ProgramCaption);
    MoveSuperUserPasswordToShop();
    HashMasterPassword();
    CreateDataModule();
    // PrepareDatabaseFile reports whether it made a new file; a new file skips the schema upgrade
    // below.
    bool created = false;
    try {
        created = PrepareDatabaseFile();
        OpenDatabase();
    } catch (const std::exception& e) {
        // The steps below need the database; nobody signs in until it opens.
        forms::showMessage(kOpenFailed + QLatin1Char('\n') + openFailure(e), kHintCaption);
        return;
    }
    try {
        if (!created && DatabaseDamage().isEmpty())
            UpgradeDatabaseSchema();
    } catch (const std::exception& e) {
        // An upgrade failure on a damaged file is swallowed, and the damage message below follows
        // instead.
        if (DatabaseDamage().isEmpty()) {
            forms::showException(e);
            return;
        }
    }
    if (!DatabaseDamage().isEmpty()) {
        // Signing in stays open, so that a backup can be put back (数据还原).
        forms::showMessage(QStringLiteral("数据库文件“%1”已损坏（%2）。\n为保护其中的数据，程序不再向它写入任何内容。"
                                          "请登录后用“数据管理”菜单中的“数据还原”从备份恢复。")
                               .arg(DatabaseFilePath(), DatabaseDamage()),
                           kHintCaption);
    }

    // The super user is always the first entry and is preselected; stored ids follow it. On a
    // damaged file, a failed read leaves only the super user.
    Com_user->clear();
    Com_user->addItem(SuperUserName);
    try {
        Com_user->addItems(users::userIds(Frmdataconn->adoConn));
    } catch (const std::exception& e) {
        if (DatabaseDamage().isEmpty()) {
            forms::showException(e);
            return;
        }
    }
    Com_user->setCurrentIndex(0);
    dbReady_ = true;
}

void Tfrmjxclogin::FormShow()
{
    Edit_Password->setFocus();
}

void Tfrmjxclogin::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    FormShow();
}

bool Tfrmjxclogin::CheckSignIn(const QString& userText, const QString& password)
{
    // Surrounding spaces in either field are ignored.
    const QString user = userText.trimmed();
    const QString pass = password.trimmed();

    // Three checks in turn: the user store, then the super user's own password, then the master
    // password, which admits any user name.
    try {
        if (users::passwordMatches(Frmdataconn->adoConn, user, pass))
            return true;
    } catch (const std::exception&) {
        // In a damaged file the super user and the master password still sign in.
        if (Frmdataconn->adoConn.damage().isEmpty())
            throw;
    }
    if (user == SuperUserName && SuperUserPasswordMatches(pass))
        return true;
    const QString master = MasterPassword();
    // An empty master password never admits anyone. A stored master is either a hash or plain text
    // and is compared accordingly.
    if (master.isEmpty())
        return false;
    return os::isPasswordHash(master) ? os::verifyPassword(pass, master) : pass == master;
}

void Tfrmjxclogin::Butto_inClick()
{
    if (!dbReady_) {
        forms::showMessage(kOpenFailed, kHintCaption);
        return;
    }
    bool ok = false;
    try {
        ok = CheckSignIn(Com_user->currentText(), Edit_Password->text());
    } catch (const std::exception& e) {
        forms::showException(e);
        return;
    }
    if (!ok) {
        forms::showMessage(QStringLiteral("用户名或密码不正确!请核实后再输入"), QString());
        return;
    }
    // The main window is made only on the first successful sign-in. An existing main window is
    // shown again as it is, with the user name it was built for.
    if (!Frm_shopmanage)
        Frm_shopmanage = new TFrm_shopmanage(Com_user->currentText());
    hide();
    Frm_shopmanage->showMaximized();
}

void Tfrmjxclogin::but_changepwClick()
{
    TFrm_changepassword dlg(this);
    dlg.exec();
}

void Tfrmjxclogin::SBCANCELClick()
{
    close();
}

void Tfrmjxclogin::FormClose()
{
    // Only the first call closes the database; later closes skip it.
    if (closed_)
        return;
    closed_ = true;
    try {
        CloseDatabase();
    } catch (const std::exception& e) {
        forms::showException(e);
    }
}

void Tfrmjxclogin::closeEvent(QCloseEvent* e)
{
    FormClose();
    e->accept();
    // Quitting here ends the message loop, whichever window is still open.
    QCoreApplication::quit();
}

bool Tfrmjxclogin::eventFilter(QObject* obj, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(obj, e);
    auto* ke = static_cast<QKeyEvent*>(e);
    const int key = ke->key();
    // On a button, Enter falls through to normal handling.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (obj == Com_user || obj == Edit_Password)) {
        Butto_inClick();
        return true;
    }
    if (key == Qt::Key_Escape) {
        close();
        return true;
    }
    if (key == Qt::Key_F9) {
        but_changepwClick();
        return true;
    }
    return QWidget::eventFilter(obj, e);
}
