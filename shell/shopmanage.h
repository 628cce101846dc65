// The main window: one frame whose pages hold the shop's functions. It owns the
// signed-in shop context and the shared lists, hands them to its pages as their
// PageHost, and keeps the menus, the status bar clock and the news line.
#pragma once

#include <QDateTime>
#include <QMainWindow>

#include <functional>
#include <memory>

#include "shell/navigation.h"
#include "shop/context.h"
#include "shop/pagehost.h"

class QAction;
namespace gridprint {
class GridPrinter;
}
class QLabel;
class QMenu;
class QMenuBar;
class QStackedWidget;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;

class TFrm_shopmanage : public QMainWindow, public PageHost {
    Q_OBJECT
public:
    // `signInText` is the text of the sign-in window's user box.
    explicit TFrm_shopmanage(const QString& signInText, QWidget* parent = nullptr);
    ~TFrm_shopmanage() override;

    // PageHost.
    ShopContext& context() override { return *context_; }
    SharedLists& lists() override { return *lists_; }
    void activate(QWidget* sheet) override { ActivatePage(sheet); }
    bool isActive(const QWidget* sheet) const override;
    QString navigationHint() const override { return NavigationHint(); }
    void setNavigationHint(const QString& hint) override { SetNavigationHint(hint); }
    void clearMainLists() override { clearcolumns(); }
    QString caption() const override { return windowTitle(); }
    gridprint::GridPrinter& gridPrinter() override { return *PrintDBGridEh1; }
    void addHandler(Cmd cmd, std::function<void()> handler) override;
    bool run(Cmd cmd) override;
    // The commands' handlers; tests watch a command by replacing its handler.
    CommandTable& commands() { return commands_; }

    // The page that fills a sheet, by its class.
    template <class Page>
    Page* page() const
    {
        return findChild<Page*>();
    }

    QStackedWidget* pagecontrol_xz = nullptr;
    QWidget* spSkinTabSheet1 = nullptr;
    QWidget* spSkinTabSheet2 = nullptr;
    QWidget* spSkinTabSheet3 = nullptr;
    QWidget* spSkinTabSheet4 = nullptr;
    QWidget* spSkinTabSheet5 = nullptr;
    QWidget* spSkinTabSheet6 = nullptr;
    QWidget* spSkinTabSheet7 = nullptr;
    QWidget* spSkinTabSheet8 = nullptr;
    QWidget* spSkinTabSheet9 = nullptr;
    QWidget* spSkinTabSheet10 = nullptr;
    QWidget* TabSheetKHLR = nullptr;
    QWidget* TabSheetYGLR = nullptr;
    TNavigationPage* TabJMDH = nullptr;
    gridprint::GridPrinter* PrintDBGridEh1 = nullptr;
    QStatusBar* StatusBar = nullptr;
    QTimer* Timer1 = nullptr;

    // Toolbar; the buttons with a menu open it from their arrow.
    QToolBar* spSkinToolBar1 = nullptr;
    QToolButton* SBCgjh = nullptr;
    QToolButton* SBXsch = nullptr;
    QToolButton* SBKCCK = nullptr;
    QToolButton* SBSZ = nullptr;
    QToolButton* SBXSTJ = nullptr;
    QToolButton* spSkinSpeedButton2 = nullptr;
    QToolButton* SBKhgl = nullptr;
    QToolButton* SBKCLR = nullptr;
    QMenu* spSkinPopupMenu1 = nullptr;  // sales statistics
    QMenu* spSkinPopupMenu2 = nullptr;  // purchases
    QMenu* spSkinPopupMenu3 = nullptr;  // sales
    QMenu* spSkinPopupMenu4 = nullptr;  // parties
    QMenu* POPLR = nullptr;             // profit
    // Main menu; every entry is a QAction named after its component.
    QMenuBar* Menu1 = nullptr;
    QAction* NXTSZ = nullptr;  // Ctrl+T
    QAction* NJSQ = nullptr;   // Ctrl+K
    QAction* NWNL = nullptr;   // Ctrl+L
    QAction* NZXSJ = nullptr;  // Ctrl+S

    void FormCreate(const QString& signInText);
    void FormShow();
    void Timer1Timer();
    void FormClose();

    // Opens the first page the user may use.
    void OpenFirstPage();
    // Returns the purchase, sales and party grids to one column per field.
    void clearcolumns();
    void ActivatePage(QWidget* page);

    // The caption of the navigation page: the hint the last switch wrote.
    QString NavigationHint() const;
    void SetNavigationHint(const QString& hint);

    // The purchase, sales, stock, profit, statistics, party and income/expense
    // switches belong to their pages, which add them as commands (run(Cmd::…)).
    // The repayment window from the purchase and sales tabs.
    void btncghkClick();
    void btnhyhkClick();
    // Commission and the debt statistics.
    void BTYGTCClick();
    void KHQKTJClick();
    void GHSQKTJClick();
    // Employees, SMS.
    void SBYGGLClick();
    void NQFDXClick();
    // Settings and about windows.
    void N3Click();
    void N7Click();
    void NXTSZClick();
    void cgmrfwClick();
    void xsmrfwClick();
    // Outside programs.
    void NJSQClick();
    void NWNLClick();
    void NBZSCClick();
    void NZXSJClick();
    // Data backup and restore (menu 数据管理).
    void NSJBFClick();
    void NSJHYClick();

    // The status bar's text as the last tick wrote it.
    QString statusText() const;

    // The clock the status bar shows; tests replace it.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    // Fetches the news page; tests replace it. Returns empty on any failure.
    std::function<QByteArray(const QString& url)> fetchNews;

    // The news ticker: how many lines the page has, and the one shown.
    int newscount = 0;
    QString newsline;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void BuildPages();
    void BuildMenus();
    void BuildToolBar();
    void ConnectNavigationButtons();
    void RangeDefaultClick(bool purchase);

    std::unique_ptr<ShopContext> context_;
    std::unique_ptr<SharedLists> lists_;
    CommandTable commands_;
    // The frame's own look-ups: the signed-in user's row, and the status bar's.
    int newsindex = 0;
    int tickcount = 0;
    QString newspage;
    QString statustext;
    QString nowtext;
    QLabel* statusLabel_ = nullptr;
    bool shown_ = false;
};

extern TFrm_shopmanage* Frm_shopmanage;

// Returns the purchase, sales and party grids found in `window` to one column per field.
void clearcolumns(QWidget* window);

// The text between the first occurrence of `startMarker` and the first occurrence
// of `endMarker`, counted as the news page expects.
QString GetBetweenStr(const QString& text, const QString& startMarker, const QString& endMarker);
