// Changing the super user's password. The new password is kept as a salted hash
// in the shop's per-machine SuperUserpass value (beside filename.ini), so it
// holds for every OS account and goes with a copy of the program folder.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

class TFrm_changepassword : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_changepassword(QWidget* parent = nullptr);

    QLineEdit* Edit_oldPassword = nullptr;
    QLineEdit* Edit_newPassword = nullptr;
    QPushButton* But_ok = nullptr;
    QPushButton* But_cancel = nullptr;

    void But_okClick();
    void But_cancelClick();
};

// The super user's stored password: a hash, an older clear text, or empty.
QString ReadSuperUserPassword();
// True when `typed` is the super user's password: empty when none is stored,
// never when the shop's file cannot be read by this account.
bool SuperUserPasswordMatches(const QString& typed);
// False when the shop's file cannot be written, with the reason in *why.
bool StoreSuperUserPassword(const QString& plain, QString* why = nullptr);
// Earlier versions kept the password in the account's own configuration: it
// moves to the shop (hashed) unless the shop already has one, and leaves the
// account either way.
void MoveSuperUserPasswordToShop();
