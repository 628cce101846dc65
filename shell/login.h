// The sign-in window: the application's main form. Its creation prepares and
// opens the shop database; it stays alive, hidden, for the whole run, and closing
// it closes the database and puts the file marker back.
#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QLabel;

class Tfrmjxclogin : public QWidget {
    Q_OBJECT
public:
    explicit Tfrmjxclogin(QWidget* parent = nullptr);
    ~Tfrmjxclogin() override;

    QComboBox* Com_user = nullptr;
    QLineEdit* Edit_Password = nullptr;
    QPushButton* Button_in = nullptr;
    QPushButton* but_changepw = nullptr;
    QPushButton* SBCANCEL = nullptr;

    void FormCreate();
    void FormShow();
    void Butto_inClick();
    void but_changepwClick();
    void SBCANCELClick();
    void FormClose();

    // Whether the database was opened and its schema prepared; without it
    // nobody can sign in.
    bool databaseReady() const { return dbReady_; }

    // The sign-in check alone: true when the typed user and password may sign in.
    bool CheckSignIn(const QString& userText, const QString& password);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    QLabel* hint_ = nullptr;
    bool dbReady_ = false;
    bool closed_ = false;
};

extern Tfrmjxclogin* frmjxclogin;

// The program's caption and the application title.
extern const QString ProgramCaption;
extern const QString ApplicationTitle;
