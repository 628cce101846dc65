// The quick-add party window: adds one customer, supplier or business partner
// from another page's entry panel and hands its short name back. One instance,
// made with the main window and reused; every show starts with empty fields.
//
// Openers set the caption and the three public fields, then exec(): Accepted
// means one row was added, and the trimmed text of EdPeoName is its short
// name. The fields are also Qt properties, so a page that may not include this
// header finds the window by its object name and sets them by name.
#pragma once

#include <QDialog>
#include <QString>

#include "platform/jet/jet.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace forms {
class SkinComboBox;
}

class TFrmWLDW : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int PartyKind MEMBER PartyKind)
    Q_PROPERTY(QString PartyWord MEMBER PartyWord)
    Q_PROPERTY(QString curusername MEMBER curusername)
public:
    TFrmWLDW(jet::Connection& conn, QWidget* parent = nullptr);
    ~TFrmWLDW() override;

    void FormShow();
    void spSkinButton7Click();  // 保存(Enter)
    void spSkinButton1Click();  // 退出(Esc)

    int PartyKind = 1;
    QString PartyWord = QStringLiteral("客户");
    QString curusername;

    QGroupBox* spSkinGroupBox1;  // 必填内容
    QGroupBox* spSkinGroupBox2;  // 单据打印内容（选填内容）
    QGroupBox* spSkinGroupBox3;  // 其他选填内容
    QLabel* spSkinLabel41;
    QLabel* spSkinLabel46;
    QLabel* spSkinLabel47;
    QLineEdit* EdPeoName;
    QLineEdit* EdPeoContPeoname;
    QLineEdit* EdPeoTel;
    QLineEdit* EdPeomobil;
    QLineEdit* MemoPeoAddr;
    forms::SkinComboBox* edpeojob;
    forms::SkinComboBox* edpeosex;
    QLineEdit* EdPeoQQ;
    QLineEdit* EdPeoCompanyname;
    QLineEdit* EdPeopostcode;
    QLineEdit* EdPeoEmail;
    QLineEdit* EdPeofax;
    forms::SkinComboBox* edPeoywy;
    QLineEdit* EdPeowww;
    QLineEdit* MemoPeoMemo;
    QPushButton* spSkinButton7;
    QPushButton* spSkinButton1;

    jet::Dataset ADOQRK;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    jet::Connection& conn_;
};

// The one instance; null until the main window makes it.
extern TFrmWLDW* FrmWLDW;
