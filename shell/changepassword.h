// Changing the super user's password. The new password is kept as a salted hash
// in the SuperUserpass value; the sign-in check accepts it.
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
// True when `typed` is the super user's password (empty when none is stored).
bool SuperUserPasswordMatches(const QString& typed);
void StoreSuperUserPassword(const QString& plain);
