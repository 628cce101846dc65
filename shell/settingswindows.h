// The small settings windows of the shell: print header, default record range,
// system settings, and the about box. Each re-reads the settings file whenever
// it is shown and writes by the write-when-changed rule.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QStringList>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

// A captioned group of radio items in columns, addressed by item index
// (-1: none chosen).
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent = nullptr);
    int itemIndex() const;
    void setItemIndex(int index);
    QAbstractButton* button(int index) const;

private:
    QButtonGroup* group_;
};

// 打印信息设置: the unit name, telephone and address printed on vouchers.
class TFrmGSSZ : public QDialog {
    Q_OBJECT
public:
    explicit TFrmGSSZ(QWidget* parent = nullptr);
    ~TFrmGSSZ() override;

    QLineEdit* edtop1 = nullptr;  // 单位名称
    QLineEdit* edtop2 = nullptr;  // 单位电话
    QLineEdit* edtop3 = nullptr;  // 单位地址
    QPushButton* btn1 = nullptr;             // 确定
    QPushButton* spSkinButton11 = nullptr;   // 取消

    void FormShow();
    void btn1Click();
    void spSkinButton11Click();

protected:
    void showEvent(QShowEvent* e) override;
};

// 界面默认显示记录设置: the record range the purchase or sales list opens with.
class TFrmJMCSSZ : public QDialog {
    Q_OBJECT
public:
    explicit TFrmJMCSSZ(QWidget* parent = nullptr);
    ~TFrmJMCSSZ() override;

    // Set by the opener: true for the purchase list (CGJHJL), false for sales (XSCHJL).
    bool IsPurchaseList = true;

    TRadioGroup* GPCSJL = nullptr;
    QPushButton* spSkinButton5 = nullptr;   // 确定
    QPushButton* spSkinButton11 = nullptr;  // 取消

    void FormShow();
    void spSkinButton5Click();
    void spSkinButton11Click();

protected:
    void showEvent(QShowEvent* e) override;
};

// 系统设置: whether the program starts with the session.
class TFrmXTSZ : public QDialog {
    Q_OBJECT
public:
    explicit TFrmXTSZ(QWidget* parent = nullptr);
    ~TFrmXTSZ() override;

    TRadioGroup* RBKJZDYXSOFT = nullptr;  // 0 开机自动运行软件, 1 开机不运行软件
    QPushButton* Btsure = nullptr;         // 确定
    QPushButton* Btclose = nullptr;        // 取消

    void FormShow();
    void BtsureClick();
    void BtcloseClick();

protected:
    void showEvent(QShowEvent* e) override;
};

// 关于: the program's title.
class TFrmabout : public QDialog {
    Q_OBJECT
public:
    explicit TFrmabout(QWidget* parent = nullptr);
    ~TFrmabout() override;

    QLabel* Labrjmc = nullptr;  // program title
    QLabel* Labbbh = nullptr;   // version (hidden)
};

extern TFrmGSSZ* FrmGSSZ;
extern TFrmJMCSSZ* FrmJMCSSZ;
extern TFrmXTSZ* FrmXTSZ;
extern TFrmabout* Frmabout;
