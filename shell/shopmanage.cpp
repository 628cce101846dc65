/*
 * The main window holds a stacked widget with twelve function sheets and the navigation page,
 * which it shows first. Pages and menus act through a command registry: handlers are added per
 * Cmd, run dispatches them, and requireAll checks every command is covered before the menus are
 * built. After construction, FormCreate sets up the helper dialogs, records settings and resolves
 * the signed-in user's rights. The first show fetches the optional news page and opens the first
 * sheet the user's rights allow. A one-second timer then rebuilds the status line and rotates
 * through the news lines.
 */
#include "shell/shopmanage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "accounts/money/moneypage.h"
#include "accounts/debts/frmhk.h"
#include "accounts/debts/frmqkhk.h"
#include "accounts/parties/partiespage.h"
#include "accounts/profit/profitpage.h"
#include "accounts/stats/amountpages.h"
#include "accounts/stats/sharepages.h"
#include "accounts/stockpage.h"
#include "db/dataconn.h"
#include "excel/importentry.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/dialogs.h"
#include "platform/gridprint/gridprint.h"
#include "platform/os/http.h"
#include "platform/os/paths.h"
#include "shell/employees.h"
#include "shell/login.h"
#include "shell/navigation.h"
#include "shell/settingswindows.h"
#include "shell/userstore.h"
#include "shop/clock.h"
#include "shop/settings.h"
#include "trade/purchasepage.h"
#include "trade/reportprint.h"
#include "trade/salespage.h"

// This is set only at the end of construction and cleared by the destructor while it still points
// at that window.
TFrm_shopmanage* Frm_shopmanage = nullptr;

// Returns the text between the first start marker and the first end marker. For "aTOPCNT5ENDCNT"
// with "TOPCNT" and "ENDCNT": p = 2, q = 9, count = 9 - 2 - 6 = 1, from = 7, and the result is
// "5". A missing end marker, or one placed before the start, makes count zero or less, so the
// result is empty.
QString GetBetweenStr(const QString& text, const QString& startMarker, const QString& endMarker)
{
    // 1-based positions, 0 when absent, as the news page's counting expects.
    const qsizetype p = text.indexOf(startMarker) + 1;
    const qsizetype q = text.indexOf(endMarker) + 1;
    const qsizetype count = q - p - startMarker.size();
    if (count <= 0)
        return QString();
    const qsizetype from = std::max<qsizetype>(p + startMarker.size(), 1) - 1;
    return text.mid(from, count);
}

namespace {

// The sheets of the page control, in its order, and the page that fills each
// (none yet for the tabs whose functions come later).
struct Sheet {
    // This is a pointer to the frame's field, so BuildPages can store each sheet it creates in the
    // named member.
    QWidget* TFrm_shopmanage::*member;
    const char* name;
    const char* caption;
    // BuildPages skips an entry with a null fill and leaves its sheet empty.
    void (*fill)(PageHost& host, QWidget* sheet);
};

template <class Page>
void fillWith(PageHost& host, QWidget* sheet)
{
    // The page is not kept here; it is built with the host and its sheet as arguments.
    new Page(host, sheet);
}

// The stacked widget's indices follow this order, 0 to 11, and the navigation page is added after
// them as index 12.
const Sheet kSheets[] = {
    {&TFrm_shopmanage::spSkinTabSheet1, "spSkinTabSheet1", "采购进货", fillWith<PurchasePage>},
    {&TFrm_shopmanage::spSkinTabSheet2, "spSkinTabSheet2", "销售出货", fillWith<SalesPage>},
    {&TFrm_shopmanage::spSkinTabSheet3, "spSkinTabSheet3", "库存利润", fillWith<StockPage>},
    {&TFrm_shopmanage::spSkinTabSheet4, "spSkinTabSheet4", "员工管理", fillWith<EmployeePage>},
    {&TFrm_shopmanage::spSkinTabSheet5, "spSkinTabSheet5", "员工销售统计", fillWith<StaffSalesPage>},
    {&TFrm_shopmanage::spSkinTabSheet6, "spSkinTabSheet6", "月销售统计", fillWith<MonthSalesPage>},
    {&TFrm_shopmanage::spSkinTabSheet7, "spSkinTabSheet7", "客户管理", fillWith<PartiesPage>},
    {&TFrm_shopmanage::spSkinTabSheet8, "spSkinTabSheet8", "收入支出", fillWith<MoneyPage>},
    {&TFrm_shopmanage::spSkinTabSheet9, "spSkinTabSheet9", "客户销售统计", fillWith<CustomerSalesPage>},
    {&TFrm_shopmanage::spSkinTabSheet10, "spSkinTabSheet10", "日销售统计", fillWith<DaySalesPage>},
    {&TFrm_shopmanage::TabSheetKHLR, "TabSheetKHLR", "客户利润", fillWith<CustomerProfitPage>},
    {&TFrm_shopmanage::TabSheetYGLR, "TabSheetYGLR", "员工销售业绩", fillWith<EmployeePerformancePage>},
};

}  // namespace

// context_ and lists_ are built from Frmdataconn->adoConn in the initializer list, so Frmdataconn
// must already exist when the frame is constructed.
TFrm_shopmanage::TFrm_shopmanage(const QString& signInText, QWidget* parent)
    : QMainWindow(parent),
      context_(std::make_unique<ShopContext>(Frmdataconn->adoConn)),
      lists_(std::make_unique<SharedLists>(&Frmdataconn->adoConn))
{
    setObjectName(QStringLiteral("Frm_shopmanage"));
    resize(1024, 700);
    pagecontrol_xz = new QStackedWidget(this);
    pagecontrol_xz->setObjectName(QStringLiteral("pagecontrol_xz"));
    setCentralWidget(pagecontrol_xz);
    PrintDBGridEh1 = new gridprint::GridPrinter(gridprint::mainPrinterDesign(), this);
    PrintDBGridEh1->setObjectName(QStringLiteral("PrintDBGridEh1"));
    // The lambda is called whenever the printer needs a date, so each print takes shop::today() at
    // that moment.
    PrintDBGridEh1->setDateSource([] { return shop::today(); });
    // The frame's windows and tabs that pages open by command.
    const std::pair<Cmd, void (TFrm_shopmanage::*)()> own[] = {
        {Cmd::cgmrfwClick, &TFrm_shopmanage::cgmrfwClick},   {Cmd::xsmrfwClick, &TFrm_shopmanage::xsmrfwClick},
        {Cmd::BTYGTCClick, &TFrm_shopmanage::BTYGTCClick},   {Cmd::NQFDXClick, &TFrm_shopmanage::NQFDXClick},
        {Cmd::KHQKTJClick, &TFrm_shopmanage::KHQKTJClick},   {Cmd::GHSQKTJClick, &TFrm_shopmanage::GHSQKTJClick},
        {Cmd::btncghkClick, &TFrm_shopmanage::btncghkClick}, {Cmd::btnhyhkClick, &TFrm_shopmanage::btnhyhkClick},
        {Cmd::N3Click, &TFrm_shopmanage::N3Click},
    };
    // The member-function pointer is copied into each closure, so the handler calls it on this
    // frame.
    for (const auto& [cmd, h] : own)
        addHandler(cmd, [this, h = h] { (this->*h)(); });
    // The Excel import of the purchase, sales and party tabs reads the active tab's caption.
    addHandler(Cmd::MenuDREXECELClick, [this] {
        // currentWidget's title is the sheet caption from kSheets. For example, it is "采购进货" while
        // the first sheet is active.
        excelimport::MenuDREXECELClick(*this, pagecontrol_xz->currentWidget()->windowTitle(), this);
    });
    // The debt statistics from the repayment buttons' drop-downs.
    addHandler(Cmd::MKHQKClick,
               [this] { forms::guarded([this] { OpenDebtStats(*context_, DebtEntry::MKHQK, this); }); });
    addHandler(Cmd::MGHSQKClick,
               [this] { forms::guarded([this] { OpenDebtStats(*context_, DebtEntry::MGHSQK, this); }); });
    // The pages are built after the frame's own handlers are added and before requireAll checks
    // that every command has one.
    BuildPages();
    // The print container; a template the shop has not got yet is written from
    // the defaults (a missing one is named when a print needs it).
    reportprint::installTemplates(os::programFolder());
    new Tfpreview(*this, this);
    // Every command a menu, button or page can run has its handler by now.
    commands_.requireAll();

    BuildMenus();
    BuildToolBar();
    ConnectNavigationButtons();
    // The four menu shortcuts win over a focused editor's own use of the keys.
    qApp->installEventFilter(this);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    statusLabel_ = new QLabel(StatusBar);
    StatusBar->addWidget(statusLabel_, 1);
    setStatusBar(StatusBar);

    // The timer is created here but started by FormCreate, so it must exist before FormCreate runs
    // below.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFrm_shopmanage::Timer1Timer);

    // fetchNews is a member that FormShow calls. FormShow skips the fetch while this member is
    // empty.
    fetchNews = [](const QString& url) { return os::httpGet(url, 5000, nullptr); };

    // The global is set only once every widget exists; FormCreate runs after it.
    Frm_shopmanage = this;
    FormCreate(signInText);
}

TFrm_shopmanage::~TFrm_shopmanage()
{
    // The filter is removed first, so no application event reaches a window that is being torn
    // down.
    qApp->removeEventFilter(this);
    // The pages and the print container go before the context and lists they refer to.
    delete pagecontrol_xz;
    // The preview is deleted only while this frame is still its parent.
    if (fpreview && fpreview->parent() == this)
        delete fpreview;
    if (Frm_shopmanage == this)
        Frm_shopmanage = nullptr;
}

// This runs in two passes: every sheet is created and stored in its member before any page is
// built on it. The navigation page is added last and made current, so it shows until OpenFirstPage
// switches away.
void TFrm_shopmanage::BuildPages()
{
    for (const Sheet& s : kSheets) {
        auto* sheet = new QWidget(pagecontrol_xz);
        sheet->setObjectName(QString::fromLatin1(s.name));
        sheet->setWindowTitle(QString::fromUtf8(s.caption));
        pagecontrol_xz->addWidget(sheet);
        this->*s.member = sheet;
    }
    TabJMDH = new TNavigationPage(pagecontrol_xz);
    pagecontrol_xz->addWidget(TabJMDH);
    pagecontrol_xz->setCurrentWidget(TabJMDH);
    for (const Sheet& s : kSheets)
        if (s.fill)
            s.fill(*this, this->*s.member);
}

void TFrm_shopmanage::addHandler(Cmd cmd, std::function<void()> handler)
{
    commands_.add(cmd, std::move(handler));
}

bool TFrm_shopmanage::run(Cmd cmd)
{
    return commands_.run(cmd);
}

bool TFrm_shopmanage::isActive(const QWidget* sheet) const
{
    return pagecontrol_xz->currentWidget() == sheet;
}

void TFrm_shopmanage::FormCreate(const QString& signInText)
{
    ShopContext& s = *context_;
    // Dates are always written yyyy-MM-dd by the program's own formatting; the
    // desktop's locale is left alone.
    setWindowTitle(ProgramCaption);
    statustext = QStringLiteral("欢迎使用Brimvale(绿色版)!");
    try {
        // The dialogs are created only when none exist. Their constructors set the globals, so
        // Frmabout and FrmGSSZ are non-null from here on.
        if (!Frmabout)
            new TFrmabout(this);
        if (!FrmGSSZ)
            new TFrmGSSZ(this);
        Frmabout->Labrjmc->setText(windowTitle());
        Frmabout->Labbbh->clear();

        s.sysinipath = SettingsPath();
        // Written again at every start, so the entry follows a moved program file.
        if (ReadSys(sys::RBKJZDYXSOFTAtStart) == 0)
            SetStartWithSession(true);
        // The window title is kept under sys::filename and rewritten only when it differs.
        WriteSysString(QString::fromLatin1(sys::filename), windowTitle(), QString());

        // The id is trimmed before the lookup. findUser may find no row, and that case is handled
        // below.
        s.curuserid = signInText.trimmed();
        const std::optional<users::SignedInUser> user = users::findUser(context_->conn, s.curuserid);
        // The clock starts before the rights are settled. An exception thrown earlier in this
        // block leaves it stopped.
        Timer1->start();

        const bool hasRow = user.has_value();
        s.curusername = hasRow ? user->name : QString();
        // A matching row's rights win. Without a row, SuperUserName gets full rights and anyone
        // else gets empty ones. The super user's display name is SuperUserName whether or not a
        // row exists.
        if (s.curuserid == SuperUserName)
            s.curusername = SuperUserName;
        if (hasRow)
            s.rights = user->rights;
        else if (s.curuserid == SuperUserName)
            s.rights = UserRights::superUser();
        else
            s.rights = UserRights();
    } catch (const std::exception& e) {
        // Any std::exception is shown and the steps after it are skipped, so the rights keep
        // whatever they held before.
        forms::showException(e);
    }
}

void TFrm_shopmanage::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // shown_ limits FormShow to the first show, so later restores neither refetch the news nor
    // switch pages.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrm_shopmanage::FormShow()
{
    const QString url = NewsPageAddress();
    // The fetch runs only when an address is configured and a fetcher is set.
    if (!url.isEmpty() && fetchNews) {
        newspage = QString::fromUtf8(fetchNews(url));
        bool ok = false;
        // The news count sits between TOPCNT and ENDCNT. Text that does not parse as an integer
        // leaves newscount unchanged.
        const int n = GetBetweenStr(newspage, QStringLiteral("TOPCNT"), QStringLiteral("ENDCNT")).trimmed().toInt(&ok);
        if (ok)
            newscount = n;
    }
    OpenFirstPage();
}

void TFrm_shopmanage::ActivatePage(QWidget* page)
{
    pagecontrol_xz->setCurrentWidget(page);
}

void TFrm_shopmanage::OpenFirstPage()
{
    // The first right in this order decides which page opens. A user with kcright and statright
    // gets the stock view through its command. A user with none of these rights stays on the
    // navigation page.
    const UserRights& r = context_->rights;
    if (r.rkright)
        ActivatePage(spSkinTabSheet1);
    else if (r.ckright)
        ActivatePage(spSkinTabSheet2);
    else if (r.kcright)
        run(Cmd::SBKCCKClick);
    else if (r.splrright)
        run(Cmd::SBKCLRClick);
    else if (r.SZright)
        ActivatePage(spSkinTabSheet8);
    else if (r.statright)
        ActivatePage(spSkinTabSheet6);
    else if (r.yhright)
        ActivatePage(spSkinTabSheet4);
    else if (r.khglright)
        run(Cmd::SBKhglClick);
}

void TFrm_shopmanage::Timer1Timer()
{
    ShopContext& s = *context_;
    try {
        // The path and caption are refreshed on every tick.
        s.sysinipath = SettingsPath();
        WriteCaption(windowTitle());
    } catch (const std::exception&) {
        // A settings file that cannot be written must not stop the clock.
    }
    // userid stays empty when the lookup finds no row or throws, and the status line then shows no
    // user.
    QString userid;
    try {
        if (const std::optional<users::SignedInUser> user = users::findUser(context_->conn, s.curuserid))
            userid = user->userId;
    } catch (const std::exception&) {
    }
    nowtext = clock().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // tickcount runs from 1 to 100. News advances on multiples of 5, which is every fifth
    // one-second tick. Because 100 is a multiple of 5, the wrap keeps the rhythm: 95, 100, then 1
    // through 5.
    tickcount = tickcount >= 100 ? 1 : tickcount + 1;
    if (tickcount % 5 == 0 && !newspage.isEmpty()) {
        newsindex += 1;
        // With newscount 3 the index runs 1, 2, 3, 1. With newscount 0 it stays at 1.
        if (newsindex > newscount)
            newsindex = 1;
        // Each line lies between "n." and "n+1.". For the last line, "n+1." may be missing, and
        // then GetBetweenStr gives an empty newsline and no news is appended below.
        newsline = GetBetweenStr(newspage, QString::number(newsindex) + QLatin1Char('.'),
                                 QString::number(newsindex + 1) + QLatin1Char('.'));
    }
    QString text = QStringLiteral("用户:  ") + userid + QStringLiteral("  姓名:  ") + s.curusername +
                   QStringLiteral("  时间:  ") + nowtext + QLatin1Char(' ') + statustext;
    if (!newsline.isEmpty())
        text += QStringLiteral("  新闻中心: ") + newsline;
    statusLabel_->setText(text);
}

QString TFrm_shopmanage::statusText() const
{
    return statusLabel_->text();
}

void TFrm_shopmanage::FormClose()
{
    // The timer is stopped first so no tick runs while the login window closes.
    Timer1->stop();
    if (frmjxclogin)
        frmjxclogin->close();
}

void TFrm_shopmanage::closeEvent(QCloseEvent* e)
{
    FormClose();
    e->accept();
}

// Ignoring a ShortcutOverride and returning true tells the focused widget not to claim the key, so
// the menu's shortcut fires. This applies only to widgets inside this window, and null actions are
// skipped.
bool TFrm_shopmanage::eventFilter(QObject* obj, QEvent* e)
{
    // A focused line edit asks for Ctrl+K (and a page's editor may ask for the
    // others) before the shortcut map sees the key; the menu entries come first.
    if (e->type() == QEvent::ShortcutOverride && obj->isWidgetType() &&
        static_cast<QWidget*>(obj)->window() == this) {
        const QKeySequence pressed(static_cast<QKeyEvent*>(e)->keyCombination());
        for (const QAction* a : {NXTSZ, NJSQ, NWNL, NZXSJ}) {
            if (a && a->shortcut() == pressed) {
                e->ignore();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(obj, e);
}

// The grids are found by object name, and any name missing from the window is skipped.
void clearcolumns(QWidget* window)
{
    for (const char* name : {"DBGridEh1", "DBGridEh2", "DBGridEh5"})
        if (auto* grid = window->findChild<forms::DataGrid*>(QString::fromLatin1(name)))
            grid->clearColumns();
}

void TFrm_shopmanage::btncghkClick()
{
    // After a payment the tab shows the new amounts.
    forms::guarded([this] {
        // The purchase tab is refreshed only when OpenRepayment reports a payment.
        if (OpenRepayment(*context_, true, this))
            run(Cmd::cgsheetinit);
    });
}

void TFrm_shopmanage::btnhyhkClick()
{
    forms::guarded([this] {
        if (OpenRepayment(*context_, false, this))
            run(Cmd::xssheetinit);
    });
}

// The member form clears the named grids of this window through the free function.
void TFrm_shopmanage::clearcolumns()
{
    ::clearcolumns(this);
}
