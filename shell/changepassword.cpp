/*
 * Keeps the super user's password in a per-machine value through the os layer, and provides the
 * dialog that changes it. A typed password matches either a stored hash, checked with
 * verifyPassword, or older clear text compared directly. Storing writes a hash, or removes the
 * value when the password is empty. MoveSuperUserPasswordToShop carries a value from the account's
 * registry into the machine store, then removes the registry copy.
 */
#include "shell/changepassword.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/forms/dialogs.h"
#include "platform/os/password.h"
#include "platform/os/registry.h"

namespace {
// The same key and value name are used both for the machine value and for the account's registry
// value that MoveSuperUserPasswordToShop reads.
const QString kKey = QStringLiteral("Software/Microsoft/Windows/CurrentVersion/Explorer/gxuyill");
const QString kValue = QStringLiteral("SuperUserpass");
}  // namespace

QString ReadSuperUserPassword()
{
    return os::readMachineString(kKey, kValue).value;
}

bool SuperUserPasswordMatches(const QString& typed)
{
    const os::MachineValue stored = os::readMachineString(kKey, kValue);
    switch (stored.state) {
    case os::MachineValue::Absent:
        // No stored value means an empty password: a typed "" matches, and any other text does
        // not.
        return typed.isEmpty();
    case os::MachineValue::Unreadable:
        // Another account's shop: its password is unknown here, so it is no empty one.
        return false;
    case os::MachineValue::Present:
        break;
    }
    // A stored hash is verified; anything else is older clear text and must equal the typed text
    // exactly.
    if (os::isPasswordHash(stored.value))
        return os::verifyPassword(typed, stored.value);
    return typed == stored.value;
}

bool StoreSuperUserPassword(const QString& plain, QString* why)
{
    // An empty password is kept as no value, as on a fresh installation.
    if (plain.isEmpty())
        return os::removeMachineValue(kKey, kValue, why);
    return os::writeMachineString(kKey, kValue, os::hashPassword(plain), why);
}

void MoveSuperUserPasswordToShop()
{
    os::keepMachineValuesPrivate();
    // With no value in the account's registry there is nothing to move.
    if (!os::registryValueExists(kKey, kValue))
        return;
    const os::MachineValue shop = os::readMachineString(kKey, kValue);
    // When the machine store cannot be read, the registry copy is left where it is rather than
    // removed.
    if (shop.state == os::MachineValue::Unreadable)
        return;
    if (shop.state == os::MachineValue::Absent) {
        const QString old = os::readRegistryString(kKey, kValue);
        // Older clear text is hashed before it moves; an empty value or one already hashed moves
        // as is, and an empty one is not written at all.
        const QString hash = old.isEmpty() || os::isPasswordHash(old) ? old : os::hashPassword(old);
        if (!hash.isEmpty() && !os::writeMachineString(kKey, kValue, hash))
            return;  // kept where it was until the shop's file takes it
    }
    // The shop's own value holds; an account's copy is only a stale secret.
    os::removeRegistryValue(kKey, kValue);
}

TFrm_changepassword::TFrm_changepassword(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_changepassword"));
    setWindowTitle(QStringLiteral("更改超级用户密码"));
    auto* grid = new QGridLayout(this);
    Edit_oldPassword = new QLineEdit(this);
    Edit_oldPassword->setObjectName(QStringLiteral("Edit_oldPassword"));
    Edit_oldPassword->setEchoMode(QLineEdit::Password);
    Edit_newPassword = new QLineEdit(this);
    Edit_newPassword->setObjectName(QStringLiteral("Edit_newPassword"));
    Edit_newPassword->setEchoMode(QLineEdit::Password);
    But_ok = new QPushButton(QStringLiteral("确定"), this);
    But_ok->setObjectName(QStringLiteral("But_ok"));
    But_cancel = new QPushButton(QStringLiteral("取消"), this);
    But_cancel->setObjectName(QStringLiteral("But_cancel"));
    grid->addWidget(new QLabel(QStringLiteral("原密码"), this), 0, 0);
    grid->addWidget(Edit_oldPassword, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("新密码"), this), 1, 0);
    grid->addWidget(Edit_newPassword, 1, 1);
    grid->addWidget(But_ok, 2, 0);
    grid->addWidget(But_cancel, 2, 1);
    connect(But_ok, &QPushButton::clicked, this, &TFrm_changepassword::But_okClick);
    connect(But_cancel, &QPushButton::clicked, this, &TFrm_changepassword::But_cancelClick);
}

void TFrm_changepassword::But_okClick()
{
    // Both boxes are trimmed, so leading and trailing spaces are never part of a password; the old
    // password is checked before anything is written.
    if (!SuperUserPasswordMatches(Edit_oldPassword->text().trimmed())) {
        forms::showMessage(QStringLiteral("原密码不正确，请重新输入！"), QStringLiteral("提示"));
        Edit_oldPassword->setFocus();
        return;
    }
    QString why;
    // A new password that trims to empty removes the stored value through StoreSuperUserPassword.
    if (!StoreSuperUserPassword(Edit_newPassword->text().trimmed(), &why)) {
        // The message names the machine values file with native separators, followed by the reason
        // the os layer gave.
        forms::showMessage(QStringLiteral("超级用户密码保存失败：无法写入文件 %1（%2）")
                               .arg(QDir::toNativeSeparators(os::machineValuesPath()), why),
                           QStringLiteral("提示"));
        return;
    }
    forms::showMessage(QStringLiteral("超级用户密码修改成功！"), QStringLiteral("提示"));
    accept();
}

void TFrm_changepassword::But_cancelClick()
{
    reject();
}
