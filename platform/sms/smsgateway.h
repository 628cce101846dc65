// The SMS gateway as the sending window sees it: five calls, each answering an
// integer code where 1 means success. The codes and their meanings are listed in
// smsrules.h (smsResultText).
#pragma once

#include <QString>

namespace sms {

// Codes the gateway itself gives, besides any code the server answers.
namespace code {
inline constexpr int Success = 1;
inline constexpr int Failure = 0;             // a fault without a code
inline constexpr int NotAvailable = -1;       // no gateway configured
inline constexpr int SerialEmpty = 100;       // no serial number
inline constexpr int NetworkFault = 101;      // refused, no route, TLS failure, time-out
inline constexpr int CompanyInfoFailed = 103; // registered, but the company data was refused
inline constexpr int RegisterIncomplete = 104;// an empty company field
inline constexpr int KeyMissing = 106;        // no password, or this machine is not registered
inline constexpr int NoNumber = 107;          // a batch without any number
inline constexpr int PartlySent = 109;        // some numbers dropped, the others sent
inline constexpr int TextEmpty = 110;         // empty message text
inline constexpr int BadSendTime = 113;       // not yyyyMMddHHmmss
inline constexpr int InterfaceError = 122;    // a call the service cannot take
inline constexpr int SocketInitFailed = 125;  // endpoint unusable (bad address, or secrets over plain http)
inline constexpr int NoResponseValue = 126;   // no readable answer
inline constexpr int BillingFailed = 201;     // 计费失败: no money on the account
inline constexpr int TooFrequent = 999;       // a call while another is still running
}  // namespace code

// Whether the gateway carried out a call is known only from its answer.
enum class CallFate {
    NotSent,   // ended before any request left this machine: the gateway did nothing
    Answered,  // the gateway's own answer was read: its code says what it did
    Unknown,   // a request left, but no readable answer came back (closed, time-out,
               // not a SOAP answer): it may or may not have been carried out
};

class SmsGateway {
public:
    virtual ~SmsGateway() = default;

    // Registers this machine for the serial number with the shop's company data.
    // fax is the eighth position, which the window fills with the phone again.
    virtual int Register(const QString& serial, const QString& password, const QString& entName,
                         const QString& linkName, const QString& linkPhone, const QString& linkMobile,
                         const QString& email, const QString& fax, const QString& address,
                         const QString& postCode) = 0;
    virtual int UnRegister(const QString& serial) = 0;
    // balance is set only when the result is 1.
    virtual int GetBalance(const QString& serial, QString& balance) = 0;
    // mobiles: numbers joined by ","; empty entries are passed on. priority: the
    // window's fixed "5".
    virtual int SendSMS(const QString& serial, const QString& mobiles, const QString& content,
                        const QString& priority) = 0;
    // sendTime: 14 digits, yyyyMMddHHmmss.
    virtual int SendScheSMS(const QString& serial, const QString& mobiles, const QString& content,
                            const QString& sendTime) = 0;

    // For the user, when no call can reach a gateway as set up (calls then
    // answer -1 or 125 without a request): what is wrong and where to set it.
    // Empty when the gateway is set up.
    virtual QString setupProblem() const { return {}; }

    // What became of the last call, as far as this machine can know.
    virtual CallFate lastCallFate() const { return CallFate::Answered; }

    // Ends the call that is waiting now at once (the program is ending): a
    // request that had left is in doubt (Unknown), one that had not is NotSent.
    virtual void cutOff() {}
};

}  // namespace sms
