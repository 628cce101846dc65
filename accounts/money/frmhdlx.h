// The activity list "活动管理": the names of hdmc by category, a quick search,
// add, modify and delete through the editor, and the pick for the income and
// expense entry.
//
// Opener: set pickmode and exec(); Accepted means a row was picked in this
// opening, and pickedname / pickedtype hold it (they keep the last pick).
#pragma once

#include <QDialog>
#include <QString>

#include "platform/jet/jet.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace forms {
class DataGrid;
}

class TFrmHdlx : public QDialog {
    Q_OBJECT
public:
    // Needs the editor FrmHdmc, whose list it shows.
    explicit TFrmHdlx(jet::Connection& conn, QWidget* parent = nullptr);
    ~TFrmHdlx() override;

    void FormCreate();
    void FormShow();
    void TreeView1Enter();
    void TreeView1Change();
    void EdbhChange();
    void DBGridEh7CellClick(int row);
    void DBGridEh7DblClick();
    void BtnSelSPClick();
    void btnaddClick();
    void btneditClick();
    void BtnDelClick();
    void DBGridEh7TitleClick(int column);

    bool pickmode = false;
    QString pickedname;
    QString pickedtype;
    QString pickid;  // id of the row last clicked; empty: none
    bool treereload = false;

    QTreeWidget* TreeView1;
    QLineEdit* Edbh;
    QPushButton* BtnSelSP;
    QPushButton* btnadd;
    QPushButton* BtnDel;
    QPushButton* btnedit;
    forms::DataGrid* DBGridEh7;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Opens the editor's list on the statement; nothing is chosen afterwards.
    void openList(const QString& sql, const QVariantList& params);
    void afterQuery();
    // Picks the row `row` of the list: closes the window with it.
    void pickRow(int row);
    int rowOfPickId() const;

    jet::Connection& conn_;
};

extern TFrmHdlx* FrmHdlx;
