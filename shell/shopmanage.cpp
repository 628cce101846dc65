#include "shell/shopmanage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "accounts/stockpage.h"
#include "db/dataconn.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/dialogs.h"
#include "platform/os/http.h"
#include "shell/employees.h"
#include "shell/login.h"
#include "shell/navigation.h"
#include "shell/settings.h"
#include "shell/settingswindows.h"
#include "trade/purchasepage.h"
#include "trade/salespage.h"

TFrm_shopmanage* Frm_shopmanage = nullptr;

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

TFrm_shopmanage::TFrm_shopmanage(const QString& signInText, QWidget* parent)
    : QMainWindow(parent), state_(std::make_unique<ShopState>(&Frmdataconn->adoConn))
{
    setObjectName(QStringLiteral("Frm_shopmanage"));
    resize(1024, 700);
    pagecontrol_xz = new QStackedWidget(this);
    pagecontrol_xz->setObjectName(QStringLiteral("pagecontrol_xz"));
    setCentralWidget(pagecontrol_xz);

    spSkinTabSheet1 = addPage("spSkinTabSheet1", QStringLiteral("采购进货"));
    spSkinTabSheet2 = addPage("spSkinTabSheet2", QStringLiteral("销售出货"));
    spSkinTabSheet3 = addPage("spSkinTabSheet3", QStringLiteral("库存利润"));
    spSkinTabSheet4 = addPage("spSkinTabSheet4", QStringLiteral("员工管理"));
    new EmployeePage(*state_, spSkinTabSheet4);
    spSkinTabSheet5 = addPage("spSkinTabSheet5", QStringLiteral("员工销售统计"));
    spSkinTabSheet6 = addPage("spSkinTabSheet6", QStringLiteral("月销售统计"));
    spSkinTabSheet7 = addPage("spSkinTabSheet7", QStringLiteral("客户管理"));
    spSkinTabSheet8 = addPage("spSkinTabSheet8", QStringLiteral("收入支出"));
    spSkinTabSheet9 = addPage("spSkinTabSheet9", QStringLiteral("客户销售统计"));
    spSkinTabSheet10 = addPage("spSkinTabSheet10", QStringLiteral("日销售统计"));
    TabSheetKHLR = addPage("TabSheetKHLR", QStringLiteral("客户利润"));
    TabSheetYGLR = addPage("TabSheetYGLR", QStringLiteral("员工销售业绩"));
    TabJMDH = new TNavigationPage(pagecontrol_xz);
    pagecontrol_xz->addWidget(TabJMDH);
    pagecontrol_xz->setCurrentWidget(TabJMDH);
    purchasePage = new PurchasePage(*this);
    purchasePage->defaultRangeWindow = [this] { cgmrfwClick(); };
    salesPage = new SalesPage(*this);
    salesPage->defaultRangeWindow = [this] { xsmrfwClick(); };
    stockPage = new StockPage(*this);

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

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFrm_shopmanage::Timer1Timer);

    fetchNews = [](const QString& url) { return os::httpGet(url, 5000, nullptr); };

    Frm_shopmanage = this;
    FormCreate(signInText);
}

TFrm_shopmanage::~TFrm_shopmanage()
{
    qApp->removeEventFilter(this);
    delete userQuery_;
    if (Frm_shopmanage == this)
        Frm_shopmanage = nullptr;
}

QWidget* TFrm_shopmanage::addPage(const char* name, const QString& caption)
{
    auto* page = new QWidget(pagecontrol_xz);
    page->setObjectName(QString::fromLatin1(name));
    page->setWindowTitle(caption);
    pagecontrol_xz->addWidget(page);
    return page;
}

void TFrm_shopmanage::FormCreate(const QString& signInText)
{
    ShopState& s = *state_;
    // Dates are always written yyyy-MM-dd by the program's own formatting; the
    // desktop's locale is left alone.
    setWindowTitle(ProgramCaption);
    s.statustext = QStringLiteral("欢迎使用Brimvale(绿色版)!");
    try {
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
        WriteSysString(QString::fromLatin1(sys::filename), windowTitle(), QString());

        s.curuserid = signInText.trimmed();
        s.ADOQRK.setSql(QStringLiteral("select * from userinfo where userid=? "), {s.curuserid});
        s.ADOQRK.open();
        userQuery_ = new jet::Dataset(&Frmdataconn->adoConn);
        Timer1->start();

        const bool hasRow = !s.ADOQRK.isEmpty();
        s.curusername = hasRow ? s.ADOQRK.fieldByName(QStringLiteral("username")).asString() : QString();
        if (s.curuserid == SuperUserName)
            s.curusername = SuperUserName;
        if (hasRow)
            s.rights = UserRights::fromRow(s.ADOQRK);
        else if (s.curuserid == SuperUserName)
            s.rights = UserRights::superUser();
        else
            s.rights = UserRights();
    } catch (const std::exception& e) {
        forms::showException(e);
    }
}

void TFrm_shopmanage::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrm_shopmanage::FormShow()
{
    ShopState& s = *state_;
    const QString url = NewsPageAddress();
    if (!url.isEmpty() && fetchNews) {
        s.newspage = QString::fromUtf8(fetchNews(url));
        bool ok = false;
        const int n = GetBetweenStr(s.newspage, QStringLiteral("TOPCNT"), QStringLiteral("ENDCNT")).trimmed().toInt(&ok);
        if (ok)
            s.newscount = n;
    }
    OpenFirstPage();
}

void TFrm_shopmanage::ActivatePage(QWidget* page)
{
    pagecontrol_xz->setCurrentWidget(page);
}

void TFrm_shopmanage::OpenFirstPage()
{
    const UserRights& r = state_->rights;
    if (r.rkright)
        ActivatePage(spSkinTabSheet1);
    else if (r.ckright)
        ActivatePage(spSkinTabSheet2);
    else if (r.kcright)
        SBKCCKClick();
    else if (r.splrright)
        SBKCLRClick();
    else if (r.SZright)
        ActivatePage(spSkinTabSheet8);
    else if (r.statright)
        ActivatePage(spSkinTabSheet6);
    else if (r.yhright)
        ActivatePage(spSkinTabSheet4);
    else if (r.khglright)
        SBKhglClick();
}

void TFrm_shopmanage::Timer1Timer()
{
    ShopState& s = *state_;
    try {
        s.sysinipath = SettingsPath();
        WriteSysString(QString::fromLatin1(sys::filename), windowTitle(), windowTitle());
    } catch (const std::exception&) {
        // A settings file that cannot be written must not stop the clock.
    }
    QString userid;
    try {
        userQuery_->setSql(QStringLiteral("select userid from userinfo where userid=? "), {s.curuserid});
        userQuery_->open();
        if (!userQuery_->isEmpty())
            userid = userQuery_->fieldByName(QStringLiteral("userid")).asString();
    } catch (const std::exception&) {
    }
    s.nowtext = clock().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    s.tickcount = s.tickcount >= 100 ? 1 : s.tickcount + 1;
    if (s.tickcount % 5 == 0 && !s.newspage.isEmpty()) {
        s.newsindex += 1;
        if (s.newsindex > s.newscount)
            s.newsindex = 1;
        s.newsline = GetBetweenStr(s.newspage, QString::number(s.newsindex) + QLatin1Char('.'),
                                   QString::number(s.newsindex + 1) + QLatin1Char('.'));
    }
    QString text = QStringLiteral("用户:  ") + userid + QStringLiteral("  姓名:  ") + s.curusername +
                   QStringLiteral("  时间:  ") + s.nowtext + QLatin1Char(' ') + s.statustext;
    if (!s.newsline.isEmpty())
        text += QStringLiteral("  新闻中心: ") + s.newsline;
    statusLabel_->setText(text);
}

QString TFrm_shopmanage::statusText() const
{
    return statusLabel_->text();
}

void TFrm_shopmanage::FormClose()
{
    Timer1->stop();
    if (frmjxclogin)
        frmjxclogin->close();
}

void TFrm_shopmanage::closeEvent(QCloseEvent* e)
{
    FormClose();
    e->accept();
}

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

void clearcolumns(QWidget* window)
{
    for (const char* name : {"DBGridEh1", "DBGridEh2", "DBGridEh5"})
        if (auto* grid = window->findChild<forms::DataGrid*>(QString::fromLatin1(name)))
            grid->clearColumns();
}

void TFrm_shopmanage::clearcolumns()
{
    ::clearcolumns(this);
}
