// The parties tab (spSkinTabSheet7): one book of KhGHS for the three kinds in
// turn (客户, 供货商, 往来单位), with its entry panel, list, search panel,
// function keys and column layouts. It also makes the quick-add window FrmWLDW.
#pragma once

#include <QList>
#include <QString>

#include "panels/shoppage.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace forms {
class DataGrid;
class HotKeys;
class SkinComboBox;
}  // namespace forms

class PartiesPage : public ShopPage {
    Q_OBJECT
public:
    PartiesPage(PageHost& host, QWidget* sheet);
    ~PartiesPage() override;

    // The three entries, one per kind.
    void SBKhglClick();
    void MenuItem6Click();
    void MenuwldwClick();
    void spSkinTabSheet7Show();

    void SBKHGLAllClick();
    void SBKHGLAddClick();
    void SBKHGLDelClick();
    void SBKHGLEditClick();
    void SBKHGLQueryClick();
    void SBFindKHClick();
    void SBCANCELFINDClick();
    void DBGridEh5CellClick(int row);
    void DBGridEh5TitleClick(int column);
    void SBKHGLPrintClick();
    void SBKHGLExcelClick();
    void MdcexcelClick();
    void MenuDREXECELClick();
    void NQFDXClick();

    // The kind shown: its word and its Peotype; the peoid of the row clicked
    // (empty: none).
    QString curpeokind;
    int curpeotype = 1;
    QString selid;

    // Kind switches on the left.
    QPushButton* spSkinButton28;  // 客户管理
    QPushButton* spSkinButton26;  // 供货商管理
    QPushButton* spSkinButton27;  // 往来单位管理
    // Entry panel.
    QGroupBox* spSkinGroupBox1;
    QLabel* spSkinLabel41;
    QLabel* spSkinLabel46;
    QLabel* spSkinLabel47;
    QLineEdit* EdPeoName;
    QLineEdit* EdPeoContPeoname;
    QLineEdit* EdPeoCompanyname;
    QLineEdit* EdPeoTel;
    QLineEdit* EdPeomobil;
    QLineEdit* EdPeoEmail;
    QLineEdit* EdPeofax;
    QLineEdit* MemoPeoAddr;
    QLineEdit* EdPeopostcode;
    forms::SkinComboBox* edpeosex;
    forms::SkinComboBox* edpeojob;
    QLineEdit* EdPeoQQ;
    QLineEdit* EdPeowww;
    forms::SkinComboBox* edPeoywy;
    QLineEdit* MemoPeoMemo;
    QPushButton* SBKHGLAdd;
    QPushButton* SBKHGLDel;
    QPushButton* SBKHGLEdit;
    QPushButton* SBKHGLAll;
    QPushButton* SBKHGLQuery;
    QToolButton* SBKHGLExcel;
    QMenu* PopEXCEL;
    QAction* Mdcexcel;
    QAction* MenuDREXECEL;
    QPushButton* SBKHGLPrint;
    QPushButton* BTdxqf;
    // The list and the search panel floating over it.
    forms::DataGrid* DBGridEh5;
    QWidget* PalKhgl = nullptr;
    QGroupBox* spSkinGroupBox15;
    QPlainTextEdit* Memokhfind;
    QLineEdit* EdfindKh;
    QPushButton* SBFindKH;
    QPushButton* SBFINDKhglALL;
    QPushButton* SBCANCELFIND;
    forms::HotKeys* PartyHotKeys = nullptr;
    forms::HotKeys* PartyFindHotKeys = nullptr;

protected:
    void shown() override { spSkinTabSheet7Show(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildEntryPanel();
    void buildList();
    void buildFindPanel();
    void bindKeys();
    void placeFindPanel();
    // The three entries after their hint: the right, the kind, the tab and the list.
    void openKind(const QString& word);
    // Opens ADOQ on the statement and lays the grid out for the kind; throws
    // when the statement fails.
    void openList(const QString& searchText);
    void applyLayout();
    // After a load or a search: nothing is chosen, the buttons wait for a row
    // click, the twelve text fields are empty.
    void afterLoad();
    void hideRows(const QList<qint64>& ids);
    QString ownUser() const;

    bool showRan_ = false;
    QList<qint64> hiddenIds_;  // deleted rows still in the loaded list
};
