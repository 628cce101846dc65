// The employee tab (员工管理): the list of users, and the panel that adds and
// modifies them with their rights and restrictions; its statements and writes
// are the user store's.
#pragma once

#include <QWidget>

#include <array>
#include <initializer_list>

#include "platform/os/password.h"
#include "panels/shoppage.h"
#include "query/sqlpart.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace forms {
class DataGrid;
class HotKeys;
}  // namespace forms

class EmployeePage : public ShopPage {
    Q_OBJECT
public:
    // Fills `sheet` (the frame's spSkinTabSheet4).
    EmployeePage(PageHost& host, QWidget* sheet);

    static constexpr int kRightItems = 11;

    forms::DataGrid* DBGridEh4 = nullptr;
    QPushButton* Button_add = nullptr;
    QPushButton* Button_change = nullptr;
    QPushButton* Button_dele = nullptr;

    QWidget* pan_usermaneage = nullptr;
    QLineEdit* Edit_userId = nullptr;
    QLineEdit* Edit_userName = nullptr;
    QLineEdit* Edit_userPass = nullptr;
    QGroupBox* Group_UserRight = nullptr;
    std::array<QCheckBox*, kRightItems> Group_UserRightItems{};
    QCheckBox* ChectEdit = nullptr;
    QCheckBox* Checkckqtyh = nullptr;
    QCheckBox* CheckHK = nullptr;
    QCheckBox* Checkggyh = nullptr;
    QPushButton* but_sure = nullptr;
    QPushButton* but_cancel = nullptr;

    forms::HotKeys* StaffHotKeys = nullptr;
    forms::HotKeys* StaffEditHotKeys = nullptr;

    void spSkinTabSheet4Show();
    void Button_addClick();
    void Button_changeClick();
    void Button_deleClick();
    void DBGridEh4CellClick(int row);
    void DBGridEh4TitleClick(int column);
    void but_sureClick();
    void but_cancelClick();

    // The userId of the row chosen for modify and delete.
    QString seluserid;

    // Work factor of the stored password hashes; tests lower it.
    int passwordIterations = os::kDefaultPasswordIterations;

protected:
    void shown() override { spSkinTabSheet4Show(); }

private:
    bool addMode() const;
    void openList(const query::SqlPart& statement);
    void openUserList();
    void fillPanelFromRow(int row);
    void focusButtonAdd();
    void refuse(const QString& text, QWidget* focus);
    // Throws jet::Error when the row is gone or the statement fails.
    void writeUser(const QString& id, const QString& name, const QString& password);
};
