// 常用短信: the ready-made message texts, kept in cydx, and the one picked for
// the sending window.
#pragma once

#include <QDialog>
#include <QString>

#include "platform/jet/jet.h"

class QPlainTextEdit;
class QPushButton;

namespace forms {
class DataGrid;
}

class TFrmCYDX : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCYDX(jet::Connection& conn, QWidget* parent = nullptr);
    ~TFrmCYDX() override;

    forms::DataGrid* DBGridEh1 = nullptr;
    QPlainTextEdit* edDX = nullptr;  // 短信内容
    QPushButton* cButton_in = nullptr;   // 增加
    QPushButton* BtnEditCK = nullptr;    // 修改
    QPushButton* cButton_del = nullptr;  // 删除
    QPushButton* sbxz = nullptr;         // 选中
    QPushButton* sbcancel = nullptr;     // 关闭

    // The id of the row last clicked; empty until a row is clicked and after a delete.
    QString SelectedTextId;
    // The text handed back with 选中; empty when the window was closed otherwise.
    QString pickedtext;

    void FormShow();
    void DBGridEh1CellClick(int row, int column);
    void DBGridEh1DblClick();
    void cButton_inClick();
    void BtnEditCKClick();
    void cButton_delClick();
    void sbxzClick();
    void sbcancelClick();

    jet::Dataset ADOQ;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // Reopens the list with `id` as the current row (when it is listed).
    void reopen(qint64 id);
    QString rowText(qint64 id) const;
    void setChosen(bool chosen);

    jet::Connection& conn_;
    // The grid's current row: the row clicked, or the one just added.
    qint64 currentId_ = -1;
};

extern TFrmCYDX* FrmCYDX;
