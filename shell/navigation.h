// The navigation page: the page shown when no function is open, with its
// getting-started guide, the ten function buttons and the hint the last function
// switch wrote.
#pragma once

#include <QString>
#include <QWidget>

#include "shop/commands.h"

class QLabel;
class QPushButton;
class TFrm_shopmanage;

// What a menu entry, toolbar button or guide button does: a command the pages
// handle, or one of the frame's own handlers.
class NavAction {
public:
    NavAction(Cmd cmd) : cmd_(cmd) {}
    NavAction(void (TFrm_shopmanage::*own)()) : own_(own) {}
    void operator()(TFrm_shopmanage* w) const;

private:
    Cmd cmd_ = Cmd{};
    void (TFrm_shopmanage::*own_)() = nullptr;
};

class TNavigationPage : public QWidget {
    Q_OBJECT
public:
    explicit TNavigationPage(QWidget* parent = nullptr);

    // The page's caption: "界面导航" until a switch writes its hint.
    QString caption() const;
    void setCaption(const QString& text);

    QLabel* LabJMDH = nullptr;  // shows the caption on the page
    QPushButton* spSkinSpeedButton14 = nullptr;  // 采购进货
    QPushButton* spSkinSpeedButton13 = nullptr;  // 采购退货
    QPushButton* spSkinSpeedButton8 = nullptr;   // 销售出货
    QPushButton* spSkinSpeedButton7 = nullptr;   // 销售退货
    QPushButton* spSkinSpeedButton11 = nullptr;  // 库存查看
    QPushButton* spSkinSpeedButton9 = nullptr;   // 商品利润
    QPushButton* spSkinSpeedButton6 = nullptr;   // 销售统计 (daily)
    QPushButton* spSkinSpeedButton5 = nullptr;   // 员工管理
    QPushButton* spSkinSpeedButton4 = nullptr;   // 其他收支
    QPushButton* spSkinSpeedButton10 = nullptr;  // 客户/供货商管理
};
