/*
 * Runs the group text-message window, which picks recipients from a party grid, composes a signed
 * message and sends it through an SmsGateway in batches. The recipient grid reads from ADOQkh,
 * opened with the statement for the chosen party kind. Each row's selected flag is stored through
 * the connection, and its mobile number is mirrored into the phone memo, with repeats kept in the
 * hidden EDCF edit. Sending, balance checks and unregistering run inside BusyScope, which locks
 * the widgets listed in lockedWhileBusy_ and shares busy_ and stopRequested_ with the Stop button
 * and with reject(). One window at a time is reachable through FrmQFDXPT, and every
 * non-spontaneous show resets it through FormShow.
 */
#include "sms/groupsms.h"

#include <QDateEdit>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "panels/unsavednotice.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/named.h"
#include "platform/forms/skincontrols.h"
#include "platform/os/inifile.h"
#include "platform/os/termination.h"
#include "platform/sms/smsrules.h"
#include "platform/sms/soapsmsgateway.h"
#include "shop/settings.h"
#include "sms/commontexts.h"
#include "sms/dxkeys.h"
#include "sms/sendtally.h"
#include "sms/smsstore.h"
#include "sms/textlimit.h"

// Category for each send-log line and for the warnings written when sending or registering stops
// on an exception.
Q_LOGGING_CATEGORY(lcGroupSms, "brim.sms.window")

TFrmQFDXPT* FrmQFDXPT = nullptr;

namespace {

const QString kCaption = QStringLiteral("提示");
const QString kNetworkFault = QStringLiteral("请检查网络连接！");
const QString kSendCaption = QStringLiteral("发送短信");
// Pause after each batch call, made through the replaceable wait member. Ten batches add at least
// ten seconds to a send.
constexpr int kWaitAfterSendMs = 1000;

// The number list may be edited, but its numbers are not copied out of it:
// no copy key, no context menu, no dragging the selection away.
class PhoneMemo : public QPlainTextEdit {
public:
    // With no context menu, the menu's Copy entry is gone too.
    explicit PhoneMemo(QWidget* parent) : QPlainTextEdit(parent) { setContextMenuPolicy(Qt::NoContextMenu); }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // QKeySequence::Copy covers whatever copy shortcuts the platform defines. Accepting the
        // event here keeps it away from the base class; every other key, paste included, is
        // handled as usual.
        if (e->matches(QKeySequence::Copy)) {
            e->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
    // Anything built from the selection, such as a drag, carries an empty QMimeData instead of the
    // numbers.
    QMimeData* createMimeDataFromSelection() const override { return new QMimeData; }
};

using forms::button;

// Creates the edit with its object name set to the given name, matching the member it is stored
// in.
QLineEdit* lineEdit(QWidget* parent, const char* name)
{
    return forms::named(new QLineEdit(parent), name);
}

// Runs a radio group's handler once after setting its item, whether the item
// changed or not.
void chooseAndRun(forms::SkinRadioGroup* group, int index, const std::function<void()>& handler)
{
    // The handler is detached while the index is set, so setItemIndex cannot run it. The explicit
    // call below then runs it exactly once: moving from 2 to 0 does not run it twice, and staying
    // at 0 does not skip it.
    auto saved = std::move(group->OnClick);
    group->OnClick = nullptr;
    group->setItemIndex(index);
    group->OnClick = std::move(saved);
    handler();
}

}  // namespace

// Waits inside a nested event loop, so the window keeps repainting and clicks such as Stop are
// handled during the pause. Because those clicks can arrive here, the handlers check busy_ before
// starting.
void waitResponsive(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Holds the window busy for the lifetime of a scope and releases it even when an exception leaves
// the scope. words_ records whether this scope wrote the status line, so it clears only text it
// set itself.
class TFrmQFDXPT::BusyScope {
public:
    // waitingFor: what the status line says meanwhile; empty leaves it to the caller.
    BusyScope(TFrmQFDXPT& w, bool stoppable, const QString& waitingFor = {}) : w_(w), words_(!waitingFor.isEmpty())
    {
        w_.setBusy(true, stoppable);
        if (words_)
            w_.Lzt->setText(QStringLiteral("    ") + waitingFor);
    }
    // Four spaces is the status line's idle text throughout the window.
    ~BusyScope()
    {
        if (words_)
            w_.Lzt->setText(QStringLiteral("    "));
        w_.setBusy(false, false);
    }
    // A copy would call setBusy(false, false) a second time, unlocking the window while the
    // original scope still runs.
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    TFrmQFDXPT& w_;
    bool words_;
};

// The SOAP settings are read from the settings file each time a window is created, not once per
// program run.
std::unique_ptr<sms::SmsGateway> MakeSmsGateway()
{
    return std::make_unique<sms::SoapSmsGateway>(sms::readSoapSmsConfig(os::IniFile(SettingsPath())));
}

// The constructor stores the new window in FrmQFDXPT, which is why the result of new is not kept.
// Later calls reuse that window, including its typed text and send log, and run it modally.
void ShowGroupSms(jet::Connection& conn, QWidget* owner)
{
    if (!FrmQFDXPT)
        new TFrmQFDXPT(conn, MakeSmsGateway(), owner);
    FrmQFDXPT->exec();
}

// ---------------------------------------------------------------------------

TFrmQFDXPT::TFrmQFDXPT(jet::Connection& conn, std::unique_ptr<sms::SmsGateway> gateway, QWidget* parent)
    : QDialog(parent), ADOQkh(&conn), conn_(conn), gateway_(std::move(gateway))
{
    // The destructor clears this pointer only while it still refers to this window.
    FrmQFDXPT = this;
    // Sending pauses through this member, not through waitResponsive directly.
    wait = waitResponsive;
    setObjectName(QStringLiteral("FrmQFDXPT"));
    setWindowTitle(QStringLiteral("群发短信"));

    auto* top = new QHBoxLayout;
    QWidget* recipients = buildRecipients();
    // The recipient panel, the bottom tabs and the message controls are disabled while busy.
    // Btn_Stop_Sms is left out of the list so a send can still be stopped.
    lockedWhileBusy_ << recipients;
    // The party list takes the room its columns need.
    top->addWidget(recipients, 3);
    // Room is split 3:2 between the recipient grid and the message panel.
    top->addWidget(buildMessage(), 2);

    auto* tips = new QGroupBox(QStringLiteral("温馨提示"), this);
    auto* tipsLayout = new QVBoxLayout(tips);
    for (const QString& line :
         {QStringLiteral("1.每条短信长度(内容+签名)不能超过65字,否则按多条计算费用,最大长度为500字,"
                         "短信平台会根据实际通道自动拆分,计费以实际拆分条数为准。"),
          QStringLiteral("2.根据短信提供商的服务器繁忙程度不同，接收的短信会有一定的延时，无需重复发送。"
                         "另如遇重大节假日（如五一，国庆，元旦，春节等) 请提前2-3天发送，避免通道繁忙拥堵，遇到延迟。")}) {
        auto* l = new QLabel(line, tips);
        l->setWordWrap(true);
        tipsLayout->addWidget(l);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    QWidget* bottom = buildBottom();
    lockedWhileBusy_ << bottom;
    layout->addWidget(bottom);
    layout->addWidget(tips);
    // As large as it was designed, but never larger than the screen.
    const QRect screenRect = screen()->availableGeometry();
    // On a 1366×728 work area, the window gets 1280×688.
    resize(std::min(1280, screenRect.width() - 40), std::min(760, screenRect.height() - 40));
    // Resizes of the grid's viewport are watched so the last column can be refitted to the new
    // width.
    DBKH->viewport()->installEventFilter(this);
}

bool TFrmQFDXPT::eventFilter(QObject* watched, QEvent* event)
{
    // The event is still passed on, so the viewport handles its own resize as usual.
    if (watched == DBKH->viewport() && event->type() == QEvent::Resize)
        fitRecipientColumns();
    return QDialog::eventFilter(watched, event);
}

TFrmQFDXPT::~TFrmQFDXPT()
{
    // A newer window may already own the pointer; only this window's own entry is cleared.
    if (FrmQFDXPT == this)
        FrmQFDXPT = nullptr;
}

QWidget* TFrmQFDXPT::buildRecipients()
{
    auto* box = new QGroupBox(QStringLiteral("请过滤选择会员"), this);
    // The item index plus one becomes the recipient kind passed to sms::recipientStatement.
    RBGLHY = forms::named(new forms::SkinRadioGroup(QString(), box), "RBGLHY");
    RBGLHY->setItems({QStringLiteral("按客户"), QStringLiteral("按供货商"), QStringLiteral("按往来单位")});
    RBGLHY->setColumns(3);
    RBGLHY->OnClick = [this] { RBGLHYClick(); };
    btnqbhq = button(box, "btnqbhq", QStringLiteral("全部选中"));
    Label20 = forms::named(new QLabel(QStringLiteral("提示:手机号码必须为11位"), box), "Label20");
    DBKH = forms::named(new forms::DataGrid(box), "DBKH");
    DBKH->setDataset(&ADOQkh);
    // Column widths are measured over every row: no telephone number is cut.
    DBKH->verticalHeader()->setResizeContentsPrecision(-1);
    connect(btnqbhq, &QPushButton::clicked, this, &TFrmQFDXPT::btnqbhqClick);
    // A single click on any cell toggles that row's selection (see DBKHCellClick).
    connect(DBKH, &forms::DataGrid::cellClicked, this, &TFrmQFDXPT::DBKHCellClick);

    auto* row = new QHBoxLayout;
    row->addWidget(btnqbhq);
    row->addWidget(Label20);
    row->addStretch(1);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(RBGLHY);
    layout->addLayout(row);
    layout->addWidget(DBKH, 1);
    return box;
}

QWidget* TFrmQFDXPT::buildMessage()
{
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* phoneBox = new QGroupBox(QStringLiteral("手机号码"), panel);
    // The memo holds the numbers that will be sent and may also be typed into by hand.
    Edt_Sms_Phone = forms::named(new PhoneMemo(phoneBox), "Edt_Sms_Phone");
    Edt_Sms_Phone->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Hidden store for the repeated numbers between clicks. It is fed back into each selection
    // change and cleared on show and whenever the selection is cleared.
    EDCF = lineEdit(phoneBox, "EDCF");
    EDCF->hide();
    auto* phoneLayout = new QVBoxLayout(phoneBox);
    phoneLayout->addWidget(Edt_Sms_Phone);
    phoneLayout->addWidget(new QLabel(QStringLiteral("若有多个手机号,手机号码之间用逗号分隔。"), phoneBox));
    layout->addWidget(phoneBox, 1);

    auto* textBox = new QGroupBox(QStringLiteral("短信内容"), panel);
    Edt_Sms_Cont = forms::named(new QPlainTextEdit(textBox), "Edt_Sms_Cont");
    // kEditTextMax caps the typed text. The 500-character check on content plus signature happens
    // only at send time.
    limitText(Edt_Sms_Cont, kEditTextMax);
    Edqm = lineEdit(textBox, "Edqm");
    BtnEditCK = button(textBox, "BtnEditCK", QStringLiteral("常用短信"));
    cButton_in = button(textBox, "cButton_in", QStringLiteral("加入常用短信"));
    auto* signRow = new QHBoxLayout;
    signRow->addWidget(new QLabel(QStringLiteral("签名(公司名称)"), textBox));
    signRow->addWidget(Edqm, 1);
    signRow->addWidget(BtnEditCK);
    signRow->addWidget(cButton_in);
    auto* textLayout = new QVBoxLayout(textBox);
    textLayout->addWidget(Edt_Sms_Cont);
    textLayout->addLayout(signRow);
    layout->addWidget(textBox, 1);

    // Index 1 means scheduled; scheduled() reads exactly that.
    RGIFgsfs = forms::named(new forms::SkinRadioGroup(QString(), panel), "RGIFgsfs");
    RGIFgsfs->setItems({QStringLiteral("即时发送"), QStringLiteral("定时发送")});
    RGIFgsfs->setColumns(2);
    RGIFgsfs->OnClick = [this] { RGIFgsfsClick(); };
    PLDSFSDX = forms::named(new QWidget(panel), "PLDSFSDX");
    TDate = forms::named(new QDateEdit(PLDSFSDX), "TDate");
    TDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    TDate->setCalendarPopup(true);
    TTIME = forms::named(new QTimeEdit(PLDSFSDX), "TTIME");
    TTIME->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto* whenLayout = new QHBoxLayout(PLDSFSDX);
    whenLayout->setContentsMargins(0, 0, 0, 0);
    whenLayout->addWidget(new QLabel(QStringLiteral("定时发送时间"), PLDSFSDX));
    whenLayout->addWidget(TDate);
    whenLayout->addWidget(TTIME);
    whenLayout->addStretch(1);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(RGIFgsfs);
    modeRow->addWidget(PLDSFSDX, 1);
    layout->addLayout(modeRow);

    // Stays hidden until setBusy shows it for a stoppable task, which only a send is.
    Btn_Send_Sms = button(panel, "Btn_Send_Sms", kSendCaption);
    Btn_Balance = button(panel, "Btn_Balance", QStringLiteral("查询余额"));
    Btn_Stop_Sms = button(panel, "Btn_Stop_Sms", QStringLiteral("停止发送"));
    Btn_Stop_Sms->hide();
    sbcancel = button(panel, "sbcancel", QStringLiteral("关闭"));
    lockedWhileBusy_ << phoneBox << textBox << RGIFgsfs << PLDSFSDX << Btn_Send_Sms << Btn_Balance << sbcancel;
    auto* actions = new QHBoxLayout;
    actions->addWidget(Btn_Send_Sms);
    actions->addWidget(Btn_Balance);
    actions->addWidget(Btn_Stop_Sms);
    actions->addStretch(1);
    actions->addWidget(sbcancel);
    layout->addLayout(actions);
    Lzt = forms::named(new QLabel(panel), "Lzt");
    // Keeps one text line of height, so the layout does not jump when the status text changes.
    Lzt->setMinimumHeight(Lzt->fontMetrics().height() + 4);
    layout->addWidget(Lzt);

    connect(BtnEditCK, &QPushButton::clicked, this, &TFrmQFDXPT::BtnEditCKClick);
    connect(cButton_in, &QPushButton::clicked, this, &TFrmQFDXPT::cButton_inClick);
    connect(Btn_Send_Sms, &QPushButton::clicked, this, &TFrmQFDXPT::Btn_Send_SmsClick);
    connect(Btn_Balance, &QPushButton::clicked, this, &TFrmQFDXPT::Btn_BalanceClick);
    connect(Btn_Stop_Sms, &QPushButton::clicked, this, &TFrmQFDXPT::Btn_Stop_SmsClick);
    connect(sbcancel, &QPushButton::clicked, this, &TFrmQFDXPT::sbcancelClick);
    return panel;
}

QWidget* TFrmQFDXPT::buildBottom()
{
    auto* bottom = new QWidget(this);
    auto* layout = new QHBoxLayout(bottom);
    layout->setContentsMargins(0, 0, 0, 0);

    PgBOTTOM = forms::named(new QTabWidget(bottom), "PgBOTTOM");
    ListBox_SendSms_Msg = forms::named(new QListWidget(PgBOTTOM), "ListBox_SendSms_Msg");
    PgBOTTOM->addTab(ListBox_SendSms_Msg, QStringLiteral("发送的短信记录"));

    auto* account = new QWidget(PgBOTTOM);
    Edt_SN = lineEdit(account, "Edt_SN");
    Edt_SN_PWD = lineEdit(account, "Edt_SN_PWD");
    Edt_SN_PWD->setEchoMode(QLineEdit::Password);
    btzc = button(account, "btzc", QStringLiteral("注册"));
    btzx = button(account, "btzx", QStringLiteral("注销"));
    auto* hint = new QLabel(QStringLiteral("如需换电脑发短信，需再原来的电脑上点“注销”按钮，"
                                           "再到新电脑重新点“注册”按钮即可发送"),
                            account);
    hint->setWordWrap(true);
    auto* accountLayout = new QGridLayout(account);
    accountLayout->addWidget(new QLabel(QStringLiteral("卡号:"), account), 0, 0);
    accountLayout->addWidget(Edt_SN, 0, 1);
    accountLayout->addWidget(btzc, 0, 2);
    accountLayout->addWidget(new QLabel(QStringLiteral("密码:"), account), 1, 0);
    accountLayout->addWidget(Edt_SN_PWD, 1, 1);
    accountLayout->addWidget(btzx, 1, 2);
    accountLayout->addWidget(hint, 2, 0, 1, 3);
    accountLayout->setColumnStretch(1, 1);
    PgBOTTOM->addTab(account, QStringLiteral("卡号注册"));
    layout->addWidget(PgBOTTOM, 1);

    plxx = forms::named(new QGroupBox(QStringLiteral("请输入您的信息"), bottom), "plxx");
    auto* form = new QGridLayout(plxx);
    // Each entry pairs the member to fill with its object name and label. The object names equal
    // the settings keys in sms::dx.
    const std::pair<QLineEdit**, std::pair<const char*, QString>> edits[] = {
        {&Edt_EntName, {"Edt_EntName", QStringLiteral("企业名称")}},
        {&Edt_LinkName, {"Edt_LinkName", QStringLiteral("联系人")}},
        {&Edt_LinkPhone, {"Edt_LinkPhone", QStringLiteral("电话")}},
        {&Edt_LinkMobile, {"Edt_LinkMobile", QStringLiteral("手机")}},
        {&Edt_Email, {"Edt_Email", QStringLiteral("电子邮件")}},
        {&Edt_Address, {"Edt_Address", QStringLiteral("公司地址")}},
        {&Edt_PostCode, {"Edt_PostCode", QStringLiteral("邮编")}},
    };
    int i = 0;
    for (const auto& [member, label] : edits) {
        *member = lineEdit(plxx, label.first);
        // Two edits per grid row: i = 0 goes to row 0, columns 0–1; i = 1 to row 0, columns 2–3; i
        // = 6 (post code) to row 3, columns 0–1. The buttons fill columns 2–3 beside it.
        form->addWidget(new QLabel(label.second, plxx), i / 2, (i % 2) * 2);
        form->addWidget(*member, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    Btn_Reg = button(plxx, "Btn_Reg", QStringLiteral("注册"));
    BTCANCEL = button(plxx, "BTCANCEL", QStringLiteral("取消"));
    auto* regRow = new QHBoxLayout;
    regRow->addStretch(1);
    regRow->addWidget(Btn_Reg);
    regRow->addWidget(BTCANCEL);
    form->addLayout(regRow, 3, 2, 1, 2);
    // Shown only by the Register button on the card-number tab, and hidden again by Cancel or
    // after a registration result.
    plxx->hide();
    layout->addWidget(plxx, 1);

    connect(btzc, &QPushButton::clicked, this, &TFrmQFDXPT::btzcClick);
    connect(btzx, &QPushButton::clicked, this, &TFrmQFDXPT::btzxClick);
    connect(Btn_Reg, &QPushButton::clicked, this, &TFrmQFDXPT::Btn_RegClick);
    connect(BTCANCEL, &QPushButton::clicked, this, &TFrmQFDXPT::BTCANCELClick);
    // A fixed height leaves every other bit of vertical growth to the recipient grid and message
    // panel.
    bottom->setFixedHeight(190);
    return bottom;
}

void TFrmQFDXPT::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous shows come from the window system, for example restoring from minimized, and
    // they leave the typed data alone. Shows started by the program reset the window.
    if (!e->spontaneous())
        FormShow();
}

void TFrmQFDXPT::FormShow()
{
    forms::guarded([this] {
        plxx->hide();
        EDCF->clear();
        const QDateTime now = clock();
        TDate->setDate(now.date());
        TTIME->setTime(now.time());
        // Both groups go back to their first item, and their handlers run even when already there.
        // Each show therefore clears every stored selection, reopens the customer list and hides
        // the scheduled-time panel.
        chooseAndRun(RBGLHY, 0, [this] { RBGLHYClick(); });
        chooseAndRun(RGIFgsfs, 0, [this] { RGIFgsfsClick(); });
        PgBOTTOM->setCurrentIndex(0);
        const sms::SmsAccount account = sms::readAccount(conn_);
        Edt_SN->setText(account.serial);
        // An account without a signature keeps whatever signature is already typed.
        if (!account.signature.isEmpty())
            Edqm->setText(account.signature);
        const os::IniFile ini(SettingsPath());
        const QString section = QString::fromLatin1(sms::dx::kSection);
        // Each edit's current text is the default, so a key missing from the file leaves that edit
        // unchanged.
        for (const auto& [edit, key] : companyEdits())
            edit->setText(ini.readString(section, QString::fromLatin1(key), edit->text()));
    });
}

void TFrmQFDXPT::ClearRecipientSelection()
{
    // Clears every stored selected flag through the connection, not just the rows shown, and
    // resets the caption and both number lists to match.
    sms::setAllRecipients(conn_, false);
    btnqbhq->setText(QStringLiteral("全部选中"));
    EDCF->clear();
    Edt_Sms_Phone->clear();
}

void TFrmQFDXPT::RBGLHYClick()
{
    forms::guarded([this] {
        ClearRecipientSelection();
        // Customers give 1, suppliers 2 and other parties 3.
        kind = RBGLHY->itemIndex() + 1;
        // Kept in khsql, so openRecipients can reopen the same statement later.
        khsql = sms::recipientStatement(kind);
        openRecipients();
    });
}

void TFrmQFDXPT::openRecipients()
{
    ADOQkh.setSql(khsql.sql, khsql.params);
    ADOQkh.open();
    DBKH->refresh();
    // The columns are rebuilt and measured after every open, because their widths depend on the
    // rows just loaded.
    layoutRecipients();
}

void TFrmQFDXPT::layoutRecipients()
{
    // Wider than the old grid's character widths, so an 11-digit number shows whole.
    const std::pair<const char*, int> shown[] = {{"PeoId", 0},      {"选中", 40},   {"供货商简称", 90},
                                                 {"主联系人", 70},   {"联系电话", 100}, {"手机", 100},
                                                 {"公司名", 140}};
    std::vector<forms::GridColumn> cols;
    for (const auto& [field, width] : shown) {
        forms::GridColumn c;
        c.field = QString::fromUtf8(field);
        c.title = c.field;
        c.width = width;
        c.visible = width > 0;
        c.checkBox = c.field == QStringLiteral("选中");
        if (c.checkBox)
            c.alignment = Qt::AlignCenter;
        cols.push_back(c);
    }
    DBKH->setColumns(cols);
    // Each column as wide as its title and texts, with a little air; read once
    // per opening.
    const int air = DBKH->fontMetrics().averageCharWidth();
    recipientWidths_.clear();
    // recipientWidths_ has one entry per column, and 0 marks a hidden column, which
    // fitRecipientColumns then leaves alone.
    for (int pos = 0; pos < int(cols.size()); ++pos)
        recipientWidths_.push_back(DBKH->isColumnHidden(pos) ? 0
                                   : std::max(static_cast<QAbstractItemView*>(DBKH)->sizeHintForColumn(pos),
                                              DBKH->horizontalHeader()->sectionSizeHint(pos)) + air);
    // Applies the measured widths once now; after that, viewport resizes reapply them.
    fitRecipientColumns();
}

void TFrmQFDXPT::fitRecipientColumns()
{
    const int count = int(recipientWidths_.size());
    // Nothing is done before the first measurement, or when the model's columns no longer match
    // the measured list, for example during construction.
    if (count == 0 || count != DBKH->model()->columnCount())
        return;
    // Numbers and names keep their whole width; the company name, last, takes
    // the rest of the grid and is the only one cut (with "…") when it is narrow.
    const int last = count - 1;
    int others = 0;
    for (int pos = 0; pos < last; ++pos) {
        if (recipientWidths_[size_t(pos)] > 0) {
            DBKH->horizontalHeader()->resizeSection(pos, recipientWidths_[size_t(pos)]);
            others += recipientWidths_[size_t(pos)];
        }
    }
    // If the other measured widths sum to 500, an 800-pixel viewport gives the company name 300. A
    // 540-pixel viewport would leave 40, so the title's own width is used and the grid scrolls
    // sideways.
    const int title = DBKH->horizontalHeader()->sectionSizeHint(last);
    const int room = DBKH->viewport()->width() - others;
    DBKH->horizontalHeader()->resizeSection(last, std::max(title, room));
}

void TFrmQFDXPT::reloadRecipients(int row)
{
    // Reopening the dataset loses its sort, current record and scroll positions. They are read
    // first and restored afterwards, so the clicked row stays where the user saw it.
    const QString order = ADOQkh.sortSpec();
    const int scrollY = DBKH->verticalScrollBar()->value();
    const int scrollX = DBKH->horizontalScrollBar()->value();
    ADOQkh.open();
    if (!order.isEmpty())
        ADOQkh.sort(order);
    // The row is checked against the new record count because the reopened rows may be fewer.
    if (row >= 0 && row < ADOQkh.recordCount())
        ADOQkh.setRecNo(row);
    DBKH->refresh();
    if (row >= 0 && row < ADOQkh.recordCount())
        DBKH->selectRow(row);
    // Scroll positions are restored after refresh, which would otherwise reset them.
    DBKH->verticalScrollBar()->setValue(scrollY);
    DBKH->horizontalScrollBar()->setValue(scrollX);
}

void TFrmQFDXPT::DBKHCellClick(int row, int)
{
    // Clicks outside the loaded records, such as on empty space, do nothing.
    if (row < 0 || row >= ADOQkh.recordCount())
        return;
    forms::guarded([&] {
        btnqbhq->setText(QStringLiteral("取消全部"));
        // Fields are looked up by name on each click, so the column order from layoutRecipients
        // does not matter here.
        const qint64 id = ADOQkh.value(row, ADOQkh.fieldIndex(QStringLiteral("PeoId"))).toLongLong();
        const bool selected = ADOQkh.number(row, ADOQkh.fieldIndex(QStringLiteral("选中"))) != 0;
        const QString mobile = ADOQkh.text(row, ADOQkh.fieldIndex(QStringLiteral("手机")));
        // The number lists are taken from the memo and the hidden repeat store. The row's mobile
        // number is added to them or removed from them depending on its current flag.
        sms::NumberLists lists{Edt_Sms_Phone->toPlainText(), EDCF->text()};
        if (selected)
            sms::unselectNumber(lists, mobile);
        else
            sms::selectNumber(lists, mobile);
        // The stored flag is flipped after the lists are updated; the reload below then shows the
        // new check state.
        sms::setRecipient(conn_, id, !selected);
        // setPlainText resets the memo's cursor and scroll, so it is skipped when the numbers did
        // not change.
        if (lists.numbers != Edt_Sms_Phone->toPlainText())
            Edt_Sms_Phone->setPlainText(lists.numbers);
        EDCF->setText(lists.repeats);
        reloadRecipients(row);
    });
}

void TFrmQFDXPT::CollectPhoneNumbers()
{
    // Gathers each loaded row's mobile number and flag. sms::collectNumbers builds the number list
    // for phonelist, and the repeat list goes back into EDCF.
    QList<sms::RecipientRow> rows;
    const int mobile = ADOQkh.fieldIndex(QStringLiteral("手机"));
    const int flag = ADOQkh.fieldIndex(QStringLiteral("选中"));
    for (int row = 0; row < ADOQkh.recordCount(); ++row)
        rows.append({ADOQkh.text(row, mobile), ADOQkh.number(row, flag) != 0});
    const sms::NumberLists lists = sms::collectNumbers(rows, EDCF->text());
    phonelist = lists.numbers;
    EDCF->setText(lists.repeats);
}

void TFrmQFDXPT::btnqbhqClick()
{
    forms::guarded([this] {
        // The caption doubles as the state: the select-all caption means the next click selects
        // everything. Any single row click switches it to the clear-all caption.
        if (btnqbhq->text() == QStringLiteral("全部选中")) {
            sms::setAllRecipients(conn_, true);
            btnqbhq->setText(QStringLiteral("取消全部"));
            // The rows as shown before the update: none of them is selected yet.
            CollectPhoneNumbers();
            Edt_Sms_Phone->setPlainText(phonelist);
        } else {
            sms::setAllRecipients(conn_, false);
            btnqbhq->setText(QStringLiteral("全部选中"));
            Edt_Sms_Phone->clear();
            EDCF->clear();
        }
        // Reopens the recipients so the grid shows the changed flags.
        openRecipients();
    });
}

void TFrmQFDXPT::RGIFgsfsClick()
{
    // Switching to scheduled starts from the current moment, the same as on show.
    if (scheduled()) {
        const QDateTime now = clock();
        TDate->setDate(now.date());
        TTIME->setTime(now.time());
        PLDSFSDX->show();
    } else {
        PLDSFSDX->hide();
    }
}

QList<std::pair<QLineEdit*, const char*>> TFrmQFDXPT::companyEdits() const
{
    namespace dx = sms::dx;
    return {{Edt_EntName, dx::Edt_EntName},       {Edt_LinkName, dx::Edt_LinkName}, {Edt_LinkPhone, dx::Edt_LinkPhone},
            {Edt_LinkMobile, dx::Edt_LinkMobile}, {Edt_Email, dx::Edt_Email},       {Edt_Address, dx::Edt_Address},
            {Edt_PostCode, dx::Edt_PostCode}};
}

bool TFrmQFDXPT::scheduled() const
{
    return RGIFgsfs->itemIndex() == 1;
}

QString TFrmQFDXPT::resultText(int code) const
{
    // A gateway that is not set up says what to set rather than the vendor
    // library's code text.
    QString text;
    // Only these two codes ask the gateway for a setup message; an empty answer falls back to the
    // standard text for the code.
    if (code == sms::code::NotAvailable || code == sms::code::SocketInitFailed)
        text = gateway_->setupProblem();
    return text.isEmpty() ? sms::smsResultText(code) : text;
}

void TFrmQFDXPT::ShowSmsResult(int code)
{
    forms::showMessage(resultText(code), QString(), this);
}

void TFrmQFDXPT::setBusy(bool busy, bool stoppable)
{
    busy_ = busy;
    // Reset on entering and leaving the busy state, so a stop request affects only the task
    // running when it was made.
    stopRequested_ = false;
    for (QWidget* w : lockedWhileBusy_)
        w->setEnabled(!busy);
    // Re-enabled every time, because Btn_Stop_SmsClick disables it after a request.
    Btn_Stop_Sms->setEnabled(true);
    Btn_Stop_Sms->setVisible(busy && stoppable);
}

void TFrmQFDXPT::reject()
{
    // Closing the dialog goes through reject(), so neither the close button, Escape nor sbcancel
    // can close the window while a gateway call is running.
    if (busy_)
        return;
    QDialog::reject();
}

void TFrmQFDXPT::Btn_Stop_SmsClick()
{
    // A stop click that arrives after the task has ended is ignored.
    if (!busy_)
        return;
    stopRequested_ = true;
    Btn_Stop_Sms->setEnabled(false);
    // The send loop reads stopRequested_ before each batch, so the batch already in progress
    // finishes and is logged.
    Lzt->setText(QStringLiteral("    正在停止：这一批有结果后不再发送"));
}

void TFrmQFDXPT::addLogLine(const QString& line)
{
    ListBox_SendSms_Msg->addItem(line);
    ListBox_SendSms_Msg->scrollToBottom();
    // The window's list goes with the window: the program's log keeps what
    // became of each number.
    qCInfo(lcGroupSms).noquote() << line;
}

namespace {

// One line of the send log. when: the time of the call, or for a scheduled
// send ":定时发送时间" with the chosen moment.
QString sendLogLine(sms::SendTally::Batch kind, const QString& batch, const QString& when, bool scheduled)
{
    using Batch = sms::SendTally::Batch;
    // For a scheduled send, when already carries its ":定时发送时间" prefix and the chosen time. The
    // line then reads result word, batch, space, when.
    if (scheduled) {
        const QString word = kind == Batch::Sent       ? QStringLiteral("发送成功")
                             : kind == Batch::Doubtful ? QStringLiteral("结果不明")
                                                       : QStringLiteral("发送失败");
        return word + QStringLiteral(" :  ") + batch + u' ' + when;
    }
    // For immediate sends, only the success line uses the wider " :  " separators; the doubtful
    // and failed lines share one layout.
    switch (kind) {
    case Batch::Sent:
        return QStringLiteral("发送成功 :  ") + batch + QStringLiteral(" :  ") + when;
    case Batch::Doubtful:
        return QStringLiteral("结果不明  : ") + batch + QStringLiteral(" : ") + when;
    case Batch::NotSent:
        break;
    }
    return QStringLiteral("发送失败  : ") + batch + QStringLiteral(" : ") + when;
}

}  // namespace

void TFrmQFDXPT::Btn_Send_SmsClick()
{
    // wait() runs a nested event loop, so a second click could otherwise start a second send
    // inside the first.
    if (busy_)
        return;
    try {
        const QString content = Edt_Sms_Cont->toPlainText();
        const QString signature = Edqm->text();
        const QString numbers = Edt_Sms_Phone->toPlainText();
        // The checks run in this order, and only the first failing one is reported.
        if (content.trimmed().isEmpty()) {
            forms::showMessage(QStringLiteral("请输入要发送的短信内容!"), QString(), this);
            return;
        }
        if (signature.trimmed().isEmpty()) {
            forms::showMessage(QStringLiteral("请输入签名(公司名称)!"), QString(), this);
            return;
        }
        if (numbers.trimmed().isEmpty()) {
            forms::showMessage(QStringLiteral("请输入要发送短信的手机号!"), QString(), this);
            return;
        }
        if (!sms::smsWithinLength(content, signature)) {
            forms::showMessage(QStringLiteral("短信长度(内容+签名)不能超过500字!"), QString(), this);
            return;
        }
        const QString serial = Edt_SN->text().trimmed();
        // The trimmed signature goes in 【】 before the content: signature " Shop " and content "Hi"
        // give "【Shop】Hi".
        const QString text = QStringLiteral("【") + signature.trimmed() + QStringLiteral("】") + content;
        const bool later = scheduled();
        const QString sendDate = TDate->date().toString(QStringLiteral("yyyy-MM-dd"));
        const QString sendTime = TTIME->text();
        // The stamp is the date as yyyyMMdd followed by the time without colons, so 14:30:05 ends
        // it with 143005.
        const QString stamp = TDate->date().toString(QStringLiteral("yyyyMMdd")) + QString(sendTime).remove(u':');
        sms::SendTally tally;
        bool ended = false;
        int endCode = 0;
        bool stopped = false;
        {
            // A session that ends meanwhile cuts the call in flight short (its
            // batch is then in doubt), sends nothing more and lets the send write
            // down what became of each batch before the program closes the
            // database. Only here: a box waits for nobody at a session's end.
            os::TerminationHold hold([this] {
                stopRequested_ = true;
                gateway_->cutOff();
            });
            BusyScope busy(*this, true);
            // sms::numberBatches splits the memo's numbers. Each batch is one gateway call, one
            // log line and one tally entry.
            for (const QString& batch : sms::numberBatches(numbers)) {
                // After a result that ends the send, or a stop, nothing more goes out.
                if (ended || stopRequested_) {
                    stopped = true;
                    tally.skipped(batch);
                    continue;
                }
                Lzt->setText(QStringLiteral("    正在发送中，请耐心等待结果,无需重新点击\"") + kSendCaption +
                             QStringLiteral("\"按钮"));
                // Scheduled sends pass the stamp built above; immediate sends pass the fixed
                // argument shown.
                const int code = later ? gateway_->SendScheSMS(serial, batch, text, stamp)
                                       : gateway_->SendSMS(serial, batch, text, QStringLiteral("5"));
                const sms::CallFate fate = gateway_->lastCallFate();
                // The tally records the batch as sent, doubtful or not sent, based on the code and
                // how the call ended.
                const sms::SendTally::Batch kind = tally.tried(batch, code, fate);
                // No pause once the session is ending, so the remaining batches are recorded as
                // skipped quickly.
                if (!os::terminationPending())
                    wait(kWaitAfterSendMs);
                addLogLine(sendLogLine(kind, batch, later ? QStringLiteral(":定时发送时间") + sendDate + u' ' + sendTime
                                                          : clock().toString(QStringLiteral("HH:mm:ss")),
                                       later));
                // A code that ends the send marks every later batch as skipped, and its code
                // becomes the reason reported.
                if (sms::endsTheSend(code, fate)) {
                    ended = true;
                    endCode = code;
                }
            }
            if (tally.anySkipped())
                addLogLine(QStringLiteral("未发送  : ") + tally.unsent().join(u',') + QStringLiteral(" : ") +
                           clock().toString(QStringLiteral("HH:mm:ss")));
        }
        Lzt->setText(QStringLiteral("    "));
        // No one is left to read a message while the program ends.
        const bool ending = os::terminationPending();
        // Only a fully sent list gets the plain success message, and the memo is then left as it
        // was.
        if (tally.allSent()) {
            if (!ending)
                ShowSmsResult(sms::code::Success);
        } else {
            // Only the numbers surely not sent stay in the list, so that sending
            // again sends nothing twice. When nothing went out the list stays
            // as typed.
            if (tally.sentCount() > 0 || tally.doubtfulCount() > 0)
                Edt_Sms_Phone->setPlainText(tally.unsent().join(u','));
            // The code that ended the send, else the first failure; none when
            // the user stopped a send that had gone well.
            const int reason = ended ? endCode : sms::overallSendResult(tally.results());
            // The report is built from the tally. The reason's text is included only when the
            // reason is not success, and the stop flag lets the report mention it.
            if (!ending)
                forms::showMessage(tally.report(reason != sms::code::Success ? resultText(reason) : QString(), stopped),
                                   QString(), this);
        }
        // Saved after every completed send attempt, successful or not, but not after a refused
        // check or an exception.
        sms::saveSignature(conn_, signature.trimmed());
    } catch (const std::exception& e) {
        // By the time this handler runs, the BusyScope has already unlocked the window, so only
        // the status line needs clearing.
        qCWarning(lcGroupSms) << "sending stopped:" << e.what();
        Lzt->setText(QStringLiteral("    "));
        if (!os::terminationPending())
            forms::showMessage(kNetworkFault, kCaption, this);
    }
}

void TFrmQFDXPT::Btn_BalanceClick()
{
    if (busy_)
        return;
    QString balance;
    int code = 0;
    {
        // Not stoppable: the Stop button stays hidden during the single balance call.
        BusyScope busy(*this, false, QStringLiteral("正在向短信网关查询余额，请稍候……"));
        code = gateway_->GetBalance(Edt_SN->text().trimmed(), balance);
    }
    if (code == sms::code::Success)
        forms::showMessage(balance + QStringLiteral(" 元"), QString(), this);
    else
        ShowSmsResult(code);
}

void TFrmQFDXPT::BtnEditCKClick()
{
    // The picked text replaces the content only when it is non-empty, so closing the list without
    // a pick keeps the current text.
    if (!FrmCYDX)
        new TFrmCYDX(conn_, this);
    FrmCYDX->exec();
    if (!FrmCYDX->pickedtext.isEmpty())
        Edt_Sms_Cont->setPlainText(FrmCYDX->pickedtext);
}

void TFrmQFDXPT::cButton_inClick()
{
    const QString text = Edt_Sms_Cont->toPlainText();
    // The empty and too-long checks come from sms::checkCommonText; only Ok goes on to store the
    // text.
    switch (sms::checkCommonText(text)) {
    case sms::CommonTextCheck::Empty:
        forms::showMessage(QStringLiteral("短信内容不能为空！"), kCaption, this);
        return;
    case sms::CommonTextCheck::TooLong:
        forms::showMessage(QStringLiteral("短信内容不能超过%1个字！").arg(sms::kCommonTextMax), kCaption, this);
        return;
    case sms::CommonTextCheck::Ok:
        break;
    }
    // A success message appears only after sms::addCommonText has returned.
    forms::guarded([&] {
        sms::addCommonText(conn_, text);
        forms::showMessage(QStringLiteral("增加成功！"), kCaption, this);
    });
}

void TFrmQFDXPT::sbcancelClick()
{
    reject();
}

void TFrmQFDXPT::btzcClick()
{
    plxx->show();
}

void TFrmQFDXPT::BTCANCELClick()
{
    plxx->hide();
}

void TFrmQFDXPT::btzxClick()
{
    if (busy_)
        return;
    int code = 0;
    {
        BusyScope busy(*this, false, QStringLiteral("正在向短信网关注销本机，请稍候……"));
        // The trimmed card number is sent; the result code is shown whatever it is.
        code = gateway_->UnRegister(Edt_SN->text().trimmed());
    }
    ShowSmsResult(code);
}

void TFrmQFDXPT::Btn_RegClick()
{
    if (busy_)
        return;
    const QString serial = Edt_SN->text().trimmed();
    const QString password = Edt_SN_PWD->text().trimmed();
    // Both values are checked after trimming, so spaces alone count as empty.
    if (serial.isEmpty() || password.isEmpty()) {
        forms::showMessage(QStringLiteral("请填写卡号和密码！"), kCaption, this);
        return;
    }
    try {
        // The account is kept before the company data is checked; its signature
        // stays. The password only goes to the gateway.
        sms::saveAccount(conn_, serial);
        // The fields are checked in form order, and only the first empty one is reported. The post
        // code is absent here because an empty one gets the default below.
        const std::pair<QLineEdit*, QString> required[] = {
            {Edt_EntName, QStringLiteral("请填写企业名称")}, {Edt_LinkName, QStringLiteral("请填写联系人")},
            {Edt_LinkPhone, QStringLiteral("请填写电话")},   {Edt_LinkMobile, QStringLiteral("请填写手机")},
            {Edt_Email, QStringLiteral("请填写电子邮件")},   {Edt_Address, QStringLiteral("请填写地址")},
        };
        for (const auto& [edit, refusal] : required) {
            if (edit->text().trimmed().isEmpty()) {
                forms::showMessage(refusal, kCaption, this);
                return;
            }
        }
        // The default post code is written into the edit, so the settings file and the gateway
        // both receive it.
        if (Edt_PostCode->text().trimmed().isEmpty())
            Edt_PostCode->setText(QString::fromLatin1(sms::dx::kDefaultPostCode));
        os::IniFile ini(SettingsPath());
        const QString section = QString::fromLatin1(sms::dx::kSection);
        bool written = true;
        // writeString is called before && written, so every key is still attempted after an
        // earlier one fails; written ends false if any write failed.
        for (const auto& [edit, key] : companyEdits())
            written = ini.writeString(section, QString::fromLatin1(key), edit->text()) && written;
        // Registration continues even when the settings file could not be written; noticeUnsaved
        // gets the outcome and the file's error.
        noticeUnsaved(written, ini.fileName(), ini.errorReason(), this);
        int code = 0;
        {
            BusyScope busy(*this, false, QStringLiteral("正在向短信网关注册本机和企业信息，请稍候……"));
            // The gateway gets the card number, password and the company fields as typed,
            // untrimmed.
            code = gateway_->Register(serial, password, Edt_EntName->text(), Edt_LinkName->text(),
                                      Edt_LinkPhone->text(), Edt_LinkMobile->text(), Edt_Email->text(),
                                      Edt_LinkPhone->text(), Edt_Address->text(), Edt_PostCode->text());
        }
        ShowSmsResult(code);
        // The company panel closes after any result code, success or failure; an exception leaves
        // it open.
        plxx->hide();
    } catch (const std::exception& e) {
        qCWarning(lcGroupSms) << "registering stopped:" << e.what();
        forms::showMessage(kNetworkFault, kCaption, this);
    }
}
