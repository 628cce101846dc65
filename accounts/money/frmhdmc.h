// The activity name editor "活动名称": adds one name under a category or
// writes the chosen one. It holds the list that the activity list window
// shows (adoq), so a save shows there at once.
#pragma once

#include <QDialog>
#include <QString>

#include "platform/jet/jet.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;

class TFrmHdmc : public QDialog {
    Q_OBJECT
public:
    explicit TFrmHdmc(jet::Connection& conn, QWidget* parent = nullptr);
    ~TFrmHdmc() override;

    void FormShow();
    void spSkinButton7Click();  // 保存
    void spSkinButton1Click();  // 退出
    void spSkinButton2Click();  // ...
    void TreeView1Change();
    void TreeView1DblClick();

    // Re-runs the list's statement; the list window clears its choice after it.
    void reloadList();

    bool editmode = false;  // write the row editid instead of appending
    qint64 editid = 0;
    QString oldname;
    bool saved = false;     // the last show wrote a row

    QLineEdit* Com_productClass;
    QPushButton* spSkinButton2;
    QTreeWidget* TreeView1;
    QLineEdit* Com_product;
    QLineEdit* memo_rk;
    QPushButton* spSkinButton7;
    QPushButton* spSkinButton1;

    jet::Dataset adoq;
    jet::Dataset ADOQtemp;

protected:
    void showEvent(QShowEvent* event) override;

private:
    jet::Connection& conn_;
};

// The one instance; null until the income tab first asks for an activity.
extern TFrmHdmc* FrmHdmc;
