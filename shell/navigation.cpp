// The frame's navigation: the main menu, the toolbar with its drop-down menus,
// the navigation page, the function switches and the outside programs.
#include "shell/navigation.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "accounts/commission/frmygtc.h"
#include "accounts/debts/frmqkhk.h"
#include "platform/forms/desktop.h"
#include "platform/forms/dialogs.h"
#include "platform/os/paths.h"
#include "platform/os/programs.h"
#include "shell/settingswindows.h"
#include "shell/shopmanage.h"
#include "shop/navhint.h"
#include "shop/settings.h"
#include "sms/groupsms.h"


namespace {

// Serves as both the page's default title and its heading text until SetNavigationHint replaces
// them.
const QString kNavigationCaption = QStringLiteral("界面导航");

// Each navigation button gets an object name for lookup and a common minimum width, so the button
// columns line up.
QPushButton* guideButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumWidth(110);
    return b;
}

// Labels carry fixed text only; none of them is kept for later changes.
QLabel* guideLabel(QWidget* parent, const QString& text)
{
    return new QLabel(text, parent);
}

}  // namespace


// ---------------------------------------------------------------------------
// The navigation page

TNavigationPage::TNavigationPage(QWidget* parent) : QWidget(parent)
{
    // The title set here is what caption() returns until setCaption changes it.
    setObjectName(QStringLiteral("TabJMDH"));
    setWindowTitle(kNavigationCaption);

    auto* outer = new QVBoxLayout(this);
    LabJMDH = new QLabel(kNavigationCaption, this);
    LabJMDH->setObjectName(QStringLiteral("LabJMDH"));
    // Plain text, so a hint containing markup characters is shown literally; word wrap lets long
    // hints span several lines.
    LabJMDH->setWordWrap(true);
    LabJMDH->setTextFormat(Qt::PlainText);
    outer->addWidget(LabJMDH);

    // Columns: 0 step label, 1 description, 2 main button, 3 second description, 4 second button.
    // Column 5 takes the spare width, and full-width labels span all six columns.
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    outer->addStretch(1);
    int row = 0;
    // row++ advances after the last widget of a line, so each block starts on a fresh row; this
    // first line spans all six columns.
    grid->addWidget(guideLabel(this, QStringLiteral("轻松使用，快速上手，只需要以下             步哦")), row++, 0, 1, 6);

    spSkinSpeedButton14 = guideButton(this, "spSkinSpeedButton14", QStringLiteral("采购进货"));
    spSkinSpeedButton13 = guideButton(this, "spSkinSpeedButton13", QStringLiteral("采购退货"));
    grid->addWidget(guideLabel(this, QStringLiteral("步骤1：")), row, 0);
    grid->addWidget(guideLabel(this, QStringLiteral("将采购回来的商品登记到")), row, 1);
    grid->addWidget(spSkinSpeedButton14, row, 2);
    grid->addWidget(guideLabel(this, QStringLiteral("如需退货给供货商")), row, 3);
    grid->addWidget(spSkinSpeedButton13, row++, 4);

    spSkinSpeedButton8 = guideButton(this, "spSkinSpeedButton8", QStringLiteral("销售出货"));
    spSkinSpeedButton7 = guideButton(this, "spSkinSpeedButton7", QStringLiteral("销售退货"));
    grid->addWidget(guideLabel(this, QStringLiteral("步骤2：")), row, 0);
    grid->addWidget(guideLabel(this, QStringLiteral("将销售出去的商品登记到")), row, 1);
    grid->addWidget(spSkinSpeedButton8, row, 2);
    grid->addWidget(guideLabel(this, QStringLiteral("如客户需要退货")), row, 3);
    grid->addWidget(spSkinSpeedButton7, row++, 4);

    spSkinSpeedButton11 = guideButton(this, "spSkinSpeedButton11", QStringLiteral("库存查看"));
    spSkinSpeedButton9 = guideButton(this, "spSkinSpeedButton9", QStringLiteral("商品利润"));
    spSkinSpeedButton6 = guideButton(this, "spSkinSpeedButton6", QStringLiteral("销售统计"));
    grid->addWidget(guideLabel(this, QStringLiteral("轻松一下，来看下软件帮您自动生成的报表")), row++, 0, 1, 6);
    grid->addWidget(guideLabel(this, QStringLiteral("库存报表")), row, 1);
    grid->addWidget(spSkinSpeedButton11, row++, 2);
    grid->addWidget(guideLabel(this, QStringLiteral("利润报表")), row, 1);
    grid->addWidget(spSkinSpeedButton9, row++, 2);
    grid->addWidget(guideLabel(this, QStringLiteral("销售图表")), row, 1);
    grid->addWidget(spSkinSpeedButton6, row++, 2);

    spSkinSpeedButton10 = guideButton(this, "spSkinSpeedButton10", QStringLiteral("客户/供货商管理"));
    spSkinSpeedButton5 = guideButton(this, "spSkinSpeedButton5", QStringLiteral("员工管理"));
    spSkinSpeedButton4 = guideButton(this, "spSkinSpeedButton4", QStringLiteral("其他收支"));
    grid->addWidget(guideLabel(this, QStringLiteral("本软件还有以下功能，有空也可来了解下吧！")), row++, 0, 1, 6);
    grid->addWidget(guideLabel(this, QStringLiteral("登记您的客户和供货商资料")), row, 1);
    grid->addWidget(spSkinSpeedButton10, row++, 2);
    grid->addWidget(guideLabel(this, QStringLiteral("增加并设置员工权限")), row, 1);
    grid->addWidget(spSkinSpeedButton5, row++, 2);
    grid->addWidget(guideLabel(this, QStringLiteral("登记其他的收入和支出（如员工工资，房租等）")), row, 1);
    grid->addWidget(spSkinSpeedButton4, row++, 2);
    grid->setColumnStretch(5, 1);
}

// The caption is kept as the window title, so reading it needs no separate field.
QString TNavigationPage::caption() const
{
    return windowTitle();
}

// Title and heading change together, keeping caption() equal to the shown text.
void TNavigationPage::setCaption(const QString& text)
{
    setWindowTitle(text);
    LabJMDH->setText(text);
}

// ---------------------------------------------------------------------------
// Menus, toolbar and the navigation page's buttons

void NavAction::operator()(TFrm_shopmanage* w) const
{
    // A NavAction holds either a frame member pointer or a command. A set member pointer wins;
    // otherwise the command goes through run.
    if (own_)
        (w->*own_)();
    else
        w->run(cmd_);
}

namespace {

// Creates a menu item named for lookup by object name and binds it to h. The frame is the
// connection's context, so the item stops calling once the frame is destroyed.
QAction* addEntry(TFrm_shopmanage* w, QMenu* menu, const char* name, const QString& caption, NavAction h)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    QObject::connect(a, &QAction::triggered, w, [w, h] { h(w); });
    return a;
}

// Makes a popup parented to the frame; the caller fills it and may attach it to a tool button.
QMenu* popupMenu(QWidget* parent, const char* name)
{
    auto* m = new QMenu(parent);
    m->setObjectName(QString::fromLatin1(name));
    return m;
}

// With a menu, the button splits: clicking its face runs h, and its arrow opens the menu.
QToolButton* toolButton(TFrm_shopmanage* w, QToolBar* bar, const char* name, const QString& caption, NavAction h,
                        QMenu* menu = nullptr)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (menu) {
        b->setMenu(menu);
        b->setPopupMode(QToolButton::MenuButtonPopup);
    }
    QObject::connect(b, &QToolButton::clicked, w, [w, h] { h(w); });
    bar->addWidget(b);
    return b;
}

}  // namespace

// Builds the menu bar. Entries given a Cmd value go through run(); those given a member pointer
// call that frame method directly.
void TFrm_shopmanage::BuildMenus()
{
    Menu1 = new QMenuBar(this);
    Menu1->setObjectName(QStringLiteral("Menu1"));
    setMenuBar(Menu1);
    // Each call appends a top menu, so menus appear left to right in the order written here.
    auto top = [this](const QString& caption) { return Menu1->addMenu(caption); };

    QMenu* m = top(QStringLiteral("采购管理"));
    addEntry(this, m, "N9", QStringLiteral("采购进货"), Cmd::MenuItem1Click);
    addEntry(this, m, "N12", QStringLiteral("采购退货"), Cmd::MenuItem2Click);

    m = top(QStringLiteral("销售管理"));
    addEntry(this, m, "N14", QStringLiteral("销售出货"), Cmd::MenuItem3Click);
    addEntry(this, m, "N15", QStringLiteral("销售退货"), Cmd::MenuItem4Click);

    m = top(QStringLiteral("库存管理"));
    addEntry(this, m, "NKCCK", QStringLiteral("库存查看"), Cmd::SBKCCKClick);

    m = top(QStringLiteral("利润统计"));
    addEntry(this, m, "NSPLR", QStringLiteral("商品利润"), Cmd::SBKCLRClick);
    addEntry(this, m, "NKHLR", QStringLiteral("客户利润"), Cmd::MenuKHLRClick);
    addEntry(this, m, "NYGLR", QStringLiteral("员工销售业绩"), Cmd::MenuYGLRClick);
    // 员工提成 calls BTYGTCClick directly, the same handler as the POPLR popup's entry.
    addEntry(this, m, "NYGTC", QStringLiteral("员工提成"), &TFrm_shopmanage::BTYGTCClick);
    addEntry(this, m, "N28", QStringLiteral("其他收支"), Cmd::SBSZClick);

    m = top(QStringLiteral("销售统计"));
    addEntry(this, m, "N21", QStringLiteral("月销售统计"), Cmd::N1Click);
    addEntry(this, m, "NRXSTJ", QStringLiteral("日销售统计"), Cmd::NRXSTJClick);
    addEntry(this, m, "N22", QStringLiteral("员工销售统计"), Cmd::N2Click);
    addEntry(this, m, "NKHXSTJ", QStringLiteral("客户销售统计"), Cmd::NKHXSTJClick);
    addEntry(this, m, "N33", QStringLiteral("客户欠款还款统计"), &TFrm_shopmanage::KHQKTJClick);
    addEntry(this, m, "N34", QStringLiteral("供货商欠款还款统计"), &TFrm_shopmanage::GHSQKTJClick);

    m = top(QStringLiteral("人员管理"));
    addEntry(this, m, "NYGGL", QStringLiteral("员工管理"), &TFrm_shopmanage::SBYGGLClick);
    addEntry(this, m, "N24", QStringLiteral("客户管理"), Cmd::SBKhglClick);
    addEntry(this, m, "N25", QStringLiteral("供货商管理"), Cmd::MenuItem6Click);
    addEntry(this, m, "Nwldw", QStringLiteral("往来单位管理"), Cmd::MenuwldwClick);

    m = top(QStringLiteral("数据管理"));
    addEntry(this, m, "NSJBF", QStringLiteral("数据备份"), &TFrm_shopmanage::NSJBFClick);
    addEntry(this, m, "NSJHY", QStringLiteral("数据还原"), &TFrm_shopmanage::NSJHYClick);

    // The shortcuts work from every page, also while an editor has the focus
    // (see eventFilter).
    auto shortcut = [](QAction* a, const char* keys) {
        a->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        a->setShortcutContext(Qt::ApplicationShortcut);
        return a;
    };
    m = top(QStringLiteral("系统工具"));
    addEntry(this, m, "NQFDX", QStringLiteral("短信群发"), &TFrm_shopmanage::NQFDXClick);
    // Only the four system-tool and upgrade entries get shortcuts, and their actions are kept on
    // the frame.
    NXTSZ = shortcut(addEntry(this, m, "NXTSZ", QStringLiteral("系统设置"), &TFrm_shopmanage::NXTSZClick), "Ctrl+T");
    NJSQ = shortcut(addEntry(this, m, "NJSQ", QStringLiteral("计算器"), &TFrm_shopmanage::NJSQClick), "Ctrl+K");
    NWNL = shortcut(addEntry(this, m, "NWNL", QStringLiteral("万年历"), &TFrm_shopmanage::NWNLClick), "Ctrl+L");

    m = top(QStringLiteral("在线升级"));
    NZXSJ = shortcut(addEntry(this, m, "NZXSJ", QStringLiteral("在线升级"), &TFrm_shopmanage::NZXSJClick), "Ctrl+S");

    m = top(QStringLiteral("帮助"));
    addEntry(this, m, "N7", QStringLiteral("关于"), &TFrm_shopmanage::N7Click);
    m->addSeparator();
    addEntry(this, m, "NBZSC", QStringLiteral("帮助手册"), &TFrm_shopmanage::NBZSCClick);
}

// Builds the fixed toolbar and its drop-down popups; the popups are made first because the buttons
// below take them.
void TFrm_shopmanage::BuildToolBar()
{
    spSkinToolBar1 = new QToolBar(this);
    spSkinToolBar1->setObjectName(QStringLiteral("spSkinToolBar1"));
    // Not movable, and its view action is disabled so that the context menu can't hide the
    // toolbar.
    spSkinToolBar1->setMovable(false);
    spSkinToolBar1->toggleViewAction()->setEnabled(false);
    addToolBar(Qt::TopToolBarArea, spSkinToolBar1);

    // Popups repeat menu-bar commands under their own object names; for example, MenuItem1 and N9
    // both run MenuItem1Click.
    spSkinPopupMenu2 = popupMenu(this, "spSkinPopupMenu2");
    addEntry(this, spSkinPopupMenu2, "MenuItem1", QStringLiteral("采购进货"), Cmd::MenuItem1Click);
    addEntry(this, spSkinPopupMenu2, "MenuItem2", QStringLiteral("采购退货"), Cmd::MenuItem2Click);

    spSkinPopupMenu3 = popupMenu(this, "spSkinPopupMenu3");
    addEntry(this, spSkinPopupMenu3, "MenuItem3", QStringLiteral("销售出货"), Cmd::MenuItem3Click);
    addEntry(this, spSkinPopupMenu3, "MenuItem4", QStringLiteral("客户退货"), Cmd::MenuItem4Click);

    spSkinPopupMenu1 = popupMenu(this, "spSkinPopupMenu1");
    addEntry(this, spSkinPopupMenu1, "N1", QStringLiteral("月销售统计"), Cmd::N1Click);
    addEntry(this, spSkinPopupMenu1, "N40", QStringLiteral("日销售统计"), Cmd::NRXSTJClick);
    addEntry(this, spSkinPopupMenu1, "N2", QStringLiteral("员工销售统计"), Cmd::N2Click);
    addEntry(this, spSkinPopupMenu1, "NKHXSTJ2", QStringLiteral("客户销售统计"), Cmd::NKHXSTJClick);
    addEntry(this, spSkinPopupMenu1, "N36", QStringLiteral("客户欠款还款统计"), &TFrm_shopmanage::KHQKTJClick);
    addEntry(this, spSkinPopupMenu1, "N38", QStringLiteral("供货商欠款还款统计"), &TFrm_shopmanage::GHSQKTJClick);

    spSkinPopupMenu4 = popupMenu(this, "spSkinPopupMenu4");
    addEntry(this, spSkinPopupMenu4, "MenuItem5", QStringLiteral("客户管理"), Cmd::SBKhglClick);
    addEntry(this, spSkinPopupMenu4, "MenuItem6", QStringLiteral("供货商管理"), Cmd::MenuItem6Click);
    addEntry(this, spSkinPopupMenu4, "Menuwldw", QStringLiteral("往来单位管理"), Cmd::MenuwldwClick);

    POPLR = popupMenu(this, "POPLR");
    addEntry(this, POPLR, "MenuSPLR", QStringLiteral("商品利润"), Cmd::SBKCLRClick);
    addEntry(this, POPLR, "MenuKHLR", QStringLiteral("客户利润"), Cmd::MenuKHLRClick);
    addEntry(this, POPLR, "MenuYGLR", QStringLiteral("员工销售业绩"), Cmd::MenuYGLRClick);
    addEntry(this, POPLR, "MenuYGTC", QStringLiteral("员工提成"), &TFrm_shopmanage::BTYGTCClick);

    QToolBar* bar = spSkinToolBar1;
    SBCgjh = toolButton(this, bar, "SBCgjh", QStringLiteral("采购进货"), Cmd::SBCgjhClick, spSkinPopupMenu2);
    SBXsch = toolButton(this, bar, "SBXsch", QStringLiteral("销售出货"), Cmd::SBXschClick, spSkinPopupMenu3);
    // 库存查看 and 其他收支 have no popup, so they are plain buttons.
    SBKCCK = toolButton(this, bar, "SBKCCK", QStringLiteral("库存查看"), Cmd::SBKCCKClick);
    SBSZ = toolButton(this, bar, "SBSZ", QStringLiteral("其他收支"), Cmd::SBSZClick);
    // The toolbar's 销售统计 opens the monthly statistics.
    SBXSTJ = toolButton(this, bar, "SBXSTJ", QStringLiteral("销售统计"), Cmd::N1Click, spSkinPopupMenu1);
    // Employee management opens through the frame method, not a command, as in the menu bar.
    spSkinSpeedButton2 =
        toolButton(this, bar, "spSkinSpeedButton2", QStringLiteral("员工管理"), &TFrm_shopmanage::SBYGGLClick);
    SBKhgl = toolButton(this, bar, "SBKhgl", QStringLiteral("客户管理"), Cmd::SBKhglClick, spSkinPopupMenu4);
    SBKCLR = toolButton(this, bar, "SBKCLR", QStringLiteral("商品利润"), Cmd::SBKCLRClick, POPLR);
}

void TFrm_shopmanage::ConnectNavigationButtons()
{
    // Pairs each navigation page button with its command; TabJMDH is dereferenced here, so the
    // page must already be built.
    const std::pair<QPushButton*, NavAction> buttons[] = {
        {TabJMDH->spSkinSpeedButton14, Cmd::SBCgjhClick},
        {TabJMDH->spSkinSpeedButton13, Cmd::MenuItem2Click},
        {TabJMDH->spSkinSpeedButton8, Cmd::SBXschClick},
        {TabJMDH->spSkinSpeedButton7, Cmd::MenuItem4Click},
        {TabJMDH->spSkinSpeedButton11, Cmd::SBKCCKClick},
        {TabJMDH->spSkinSpeedButton9, Cmd::SBKCLRClick},
        // The navigation page's 销售统计 opens the daily statistics.
        {TabJMDH->spSkinSpeedButton6, Cmd::NRXSTJClick},
        {TabJMDH->spSkinSpeedButton5, &TFrm_shopmanage::SBYGGLClick},
        {TabJMDH->spSkinSpeedButton4, Cmd::SBSZClick},
        {TabJMDH->spSkinSpeedButton10, Cmd::SBKhglClick},
    };
    // The init-capture copies h into each lambda, so every button keeps its own action after the
    // table goes out of scope.
    for (const auto& [button, h] : buttons)
        connect(button, &QPushButton::clicked, this, [this, h = h] { h(this); });
}

// ---------------------------------------------------------------------------
// Function switches

QString TFrm_shopmanage::NavigationHint() const
{
    // The hint is the navigation page's caption; the page stores no other copy of it.
    return TabJMDH->caption();
}

void TFrm_shopmanage::SetNavigationHint(const QString& hint)
{
    TabJMDH->setCaption(hint);
}

void TFrm_shopmanage::BTYGTCClick()
{
    // The hint is set first, so it shows even when the right is refused.
    SetNavigationHint(NavHint::BTYGTC);
    // Both sheet types are reset to 0 before the right check, so a refused click still resets
    // them.
    lists_->cgsheettype = 0;
    lists_->xssheettype = 0;
    if (!CheckRight(context_->rights.splrright))
        return;
    ShowEmployeeCommission(context_->conn, this);
}

void TFrm_shopmanage::KHQKTJClick()
{
    // The hint changes also when the right is refused.
    SetNavigationHint(NavHint::KHQKTJ);
    forms::guarded([this] { OpenDebtStats(*context_, DebtEntry::KHQKTJ, this); });
}

void TFrm_shopmanage::GHSQKTJClick()
{
    // The hint changes also when the right is refused.
    SetNavigationHint(NavHint::GHSQKTJ);
    forms::guarded([this] { OpenDebtStats(*context_, DebtEntry::GHSQKTJ, this); });
}

void TFrm_shopmanage::NQFDXClick()
{
    // The window reads the party book and spends the shop's SMS credit.
    if (!CheckRight(context_->rights.khglright))
        return;
    // The window gets the shared connection and the frame as parent.
    ShowGroupSms(context_->conn, this);
}

void TFrm_shopmanage::SBYGGLClick()
{
    // The hint changes before the right check, so it also changes on a refusal.
    SetNavigationHint(NavHint::SBYGGL);
    if (!CheckRight(context_->rights.yhright))
        return;
    // The settings path and caption are refreshed before switching to spSkinTabSheet4, the sheet
    // the employee page fills.
    context_->sysinipath = SettingsPath();
    WriteCaption(windowTitle());
    ActivatePage(spSkinTabSheet4);
}

// ---------------------------------------------------------------------------
// Settings and about windows

void TFrm_shopmanage::N3Click()
{
    // Built on first use with the frame as parent and reused by later clicks; exec shows it
    // modally.
    if (!FrmGSSZ)
        new TFrmGSSZ(this);
    FrmGSSZ->exec();
}

void TFrm_shopmanage::N7Click()
{
    if (!Frmabout)
        new TFrmabout(this);
    Frmabout->exec();
}

void TFrm_shopmanage::NXTSZClick()
{
    if (!FrmXTSZ)
        new TFrmXTSZ(this);
    FrmXTSZ->exec();
}

void TFrm_shopmanage::cgmrfwClick()
{
    RangeDefaultClick(true);
}

void TFrm_shopmanage::xsmrfwClick()
{
    RangeDefaultClick(false);
}

// Shows the default-range dialog for the purchase list (true) or the sales list (false), then
// moves the check mark in that page's range menu to the stored choice.
void TFrm_shopmanage::RangeDefaultClick(bool purchase)
{
    const SysKey<int>& key = purchase ? sys::CGJHJL : sys::XSCHJL;
    // The range menu belongs to the purchase or sales page; its items 0 to 3 are
    // 全部记录, 今日记录, 本月记录, 本年记录.
    QMenu* menu = findChild<QMenu*>(purchase ? QStringLiteral("POPCGJL") : QStringLiteral("POPXSJL"));
    // Maps a stored index to a menu item.
    auto item = [menu](int index) -> QAction* {
        // A missing menu, an index outside 0 to 3, or an index past the menu's items gives
        // nullptr, and that step is skipped. For example, index 3 gives 本年记录, while 4 gives
        // nullptr even if the menu has more items.
        if (!menu || index < 0 || index > 3 || index >= menu->actions().size())
            return nullptr;
        return menu->actions().at(index);
    };

    if (!FrmJMCSSZ)
        new TFrmJMCSSZ(this);
    // The current choice's mark is cleared before the dialog. For example, a stored 2 clears 本月记录.
    if (QAction* a = item(ReadSys(key)))
        a->setChecked(false);
    // Set on every call, since the one dialog serves both lists.
    FrmJMCSSZ->IsPurchaseList = purchase;
    if (FrmJMCSSZ->exec() != QDialog::Accepted)
        return;
    // The key is read again after the dialog. If it reads 1 after an accepted dialog, 今日记录 is
    // checked and triggered.
    if (QAction* a = item(ReadSys(key))) {
        // Check it, then run its click, which loads the list and leaves the mark.
        a->setChecked(true);
        a->trigger();
    }
}

// ---------------------------------------------------------------------------
// Outside programs. "Already running" is known only for what this program
// started; another program's window cannot be raised without a window manager
// interface, so then nothing is started and nothing is brought up.

namespace {

// An empty path means no program was found. A program this process started that is still running
// is not started again.
void startOnce(const QString& path)
{
    // A missing program is not reported.
    if (path.isEmpty() || os::isStartedAndRunning(path))
        return;
    os::startProgram(path);
}

}  // namespace

void TFrm_shopmanage::NJSQClick()
{
    // The calculator's path comes from os::findCalculator; the calendar and upgrade programs come
    // from the program folder.
    startOnce(os::findCalculator());
}

void TFrm_shopmanage::NWNLClick()
{
    startOnce(os::inProgramFolder(QStringLiteral("WNL")));
}

void TFrm_shopmanage::NBZSCClick()
{
    // Opened by the desktop's program for the file; which program that is, and
    // whether it still shows the file, is not known here.
    forms::openDocument(os::inProgramFolder(QStringLiteral("帮助.chm")));
}

void TFrm_shopmanage::NZXSJClick()
{
    // The upgrade program starts only for users with Zxsjright; the calculator, calendar and help
    // file need no right.
    if (!CheckRight(context_->rights.Zxsjright))
        return;
    startOnce(os::inProgramFolder(QStringLiteral("KestmarlUpdate")));
}
