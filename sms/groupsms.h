// 群发短信: one text to many mobile numbers through the SMS gateway. The
// recipients come from the party book by kind; the window also keeps the
// gateway account, registers it with the shop's company data and shows the
// balance.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/jet/jet.h"
#include "platform/sms/smsgateway.h"
#include "query/sqlpart.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimeEdit;

namespace forms {
class DataGrid;
class SkinRadioGroup;
}

class TFrmQFDXPT : public QDialog {
    Q_OBJECT
public:
    TFrmQFDXPT(jet::Connection& conn, std::unique_ptr<sms::SmsGateway> gateway, QWidget* parent = nullptr);
    ~TFrmQFDXPT() override;

    // Recipients.
    forms::SkinRadioGroup* RBGLHY = nullptr;  // 按客户, 按供货商, 按往来单位
    QPushButton* btnqbhq = nullptr;           // 全部选中 / 取消全部
    QLabel* Label20 = nullptr;
    forms::DataGrid* DBKH = nullptr;
    // Numbers and text.
    QPlainTextEdit* Edt_Sms_Phone = nullptr;  // the number list; cannot be copied out
    QLineEdit* EDCF = nullptr;                // the repeat list (hidden)
    QPlainTextEdit* Edt_Sms_Cont = nullptr;
    QLineEdit* Edqm = nullptr;                // signature
    QPushButton* BtnEditCK = nullptr;         // 常用短信
    QPushButton* cButton_in = nullptr;        // 加入常用短信
    QPushButton* sbcancel = nullptr;          // 关闭
    forms::SkinRadioGroup* RGIFgsfs = nullptr;  // 即时发送, 定时发送
    QWidget* PLDSFSDX = nullptr;
    QDateEdit* TDate = nullptr;
    QTimeEdit* TTIME = nullptr;
    QPushButton* Btn_Send_Sms = nullptr;
    QPushButton* Btn_Balance = nullptr;
    QPushButton* Btn_Stop_Sms = nullptr;  // 停止发送: shown while a send runs
    QLabel* Lzt = nullptr;
    // Log and account.
    QTabWidget* PgBOTTOM = nullptr;
    QListWidget* ListBox_SendSms_Msg = nullptr;
    QLineEdit* Edt_SN = nullptr;
    QLineEdit* Edt_SN_PWD = nullptr;  // shown masked; kept only while the program runs
    QPushButton* btzc = nullptr;      // 注册: opens the company panel
    QPushButton* btzx = nullptr;      // 注销
    // Company data of the registration.
    QGroupBox* plxx = nullptr;
    QLineEdit* Edt_EntName = nullptr;
    QLineEdit* Edt_LinkName = nullptr;
    QLineEdit* Edt_LinkPhone = nullptr;
    QLineEdit* Edt_LinkMobile = nullptr;
    QLineEdit* Edt_Email = nullptr;
    QLineEdit* Edt_Address = nullptr;
    QLineEdit* Edt_PostCode = nullptr;
    QPushButton* Btn_Reg = nullptr;
    QPushButton* BTCANCEL = nullptr;

    void FormShow();
    void RBGLHYClick();
    void DBKHCellClick(int row, int column);
    void btnqbhqClick();
    void RGIFgsfsClick();
    void Btn_Send_SmsClick();
    void Btn_BalanceClick();
    // Ends the running send before its next batch.
    void Btn_Stop_SmsClick();
    void BtnEditCKClick();
    void cButton_inClick();
    void sbcancelClick();
    void btzcClick();
    void BTCANCELClick();
    void btzxClick();
    void Btn_RegClick();

    void ShowSmsResult(int code);
    void CollectPhoneNumbers();
    void ClearRecipientSelection();

    // The recipient list shown, the kind it shows (1 customers, 2 suppliers,
    // 3 partners) and the numbers CollectPhoneNumbers gathered.
    jet::Dataset ADOQkh;
    query::SqlPart khsql;
    int kind = 1;
    QString phonelist;

    // The pause after each batch sent; the window keeps painting and taking
    // input meanwhile.
    std::function<void(int ms)> wait;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    sms::SmsGateway& gateway() const { return *gateway_; }
    // While a gateway call or a send runs, only the stop button acts and the
    // window does not close.
    bool busy() const { return busy_; }

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class BusyScope;
    void setBusy(bool busy, bool stoppable);
    QString resultText(int code) const;
    void addLogLine(const QString& line);
    QWidget* buildRecipients();
    QWidget* buildMessage();
    QWidget* buildBottom();
    void openRecipients();
    // Reopens the list after a flag changed, keeping its order, current row and scroll.
    void reloadRecipients(int row);
    void layoutRecipients();
    // The recipient columns' widths for the grid's present width.
    void fitRecipientColumns();
    bool scheduled() const;
    // The company edits with their [dx] keys.
    QList<std::pair<QLineEdit*, const char*>> companyEdits() const;

    jet::Connection& conn_;
    std::unique_ptr<sms::SmsGateway> gateway_;
    QList<QWidget*> lockedWhileBusy_;
    std::vector<int> recipientWidths_;  // pixels each column's content needs; 0: hidden
    bool busy_ = false;
    bool stopRequested_ = false;
};

extern TFrmQFDXPT* FrmQFDXPT;

// Waits `ms` in a local event loop: the window keeps painting and taking input.
void waitResponsive(int ms);

// The gateway the program uses: the SOAP gateway at the settings file's endpoint.
std::unique_ptr<sms::SmsGateway> MakeSmsGateway();

// Opens 群发短信 modally, making it on first use with MakeSmsGateway().
void ShowGroupSms(jet::Connection& conn, QWidget* owner);
