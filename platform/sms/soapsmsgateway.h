// The SMS gateway over the gateway's SOAP web service.
//
// Calls are synchronous: each one posts its request once, on a connection of
// its own (httppost.h), and waits in a local event loop until the answer, an
// error or the time-out. A request is never sent again by the transport: a
// call whose request left without a readable answer is reported as such
// (lastCallFate() Unknown), so that no batch of numbers goes out twice. The window keeps painting and
// taking input meanwhile (so a send can be stopped); it must keep its own
// controls from starting another call. A call made while another is waiting
// answers 999 without a request.
//
// The five calls map onto the service like this:
//   Register     registEx(serial, key, password), then on 1
//                registDetailInfo(serial, key, the eight company fields);
//                a refusal of the second step gives 103
//   UnRegister   logout(serial, key); the key is forgotten on 1
//   GetBalance   getBalance(serial, key), the double as text with 2 decimals
//   SendSMS      sendSMS(serial, key, numbers, text, priority)
//   SendScheSMS  sendScheduledSMS(serial, key, numbers, text, time)
// The key is a random value made at Register and kept per serial number in an
// owner-only file; calls for a serial without a key answer 106.
//
// Results: the integer result is the code itself; a fault gives the integer in
// its detail (0 when there is none); no connection, a TLS failure, a
// connection closed before the whole answer or the time-out give 101; an
// answer that cannot be read gives 126.
//
// The serial number, password and key travel in the request body, so they are
// sent only over https with the certificate checked; plain http is accepted
// only for the loopback address. Whoever edits the settings file chooses the
// endpoint. Bodies, the password and the key are never logged.
#pragma once

#include "platform/sms/httppost.h"
#include "platform/sms/keystore.h"
#include "platform/sms/smsgateway.h"

#include <QString>
#include <QVariantList>

#include <optional>

namespace os {
class IniFile;
}

namespace sms {

inline constexpr int kDefaultSmsTimeoutMs = 20000;
// The window is greyed while a call waits: no setting makes it wait longer.
inline constexpr int kMaxSmsTimeoutMs = 120000;

struct SoapSmsConfig {
    QString endpoint;         // empty: no gateway, every call answers -1
    QString targetNamespace;  // empty: unqualified elements
    int timeoutMs = kDefaultSmsTimeoutMs;
    QString keyFile;          // where the per-serial keys are kept
    QString settingsFile;     // named in setupProblem(); empty: filename.ini
};

// Reads GatewayUrl, GatewayNamespace and GatewayTimeout (ms) from section dx.
// A time-out that is not a positive number is the default; a longer one than
// kMaxSmsTimeoutMs is that. keyFile empty: smsgateway.keys in the program folder.
inline constexpr char kGatewayUrlKey[] = "GatewayUrl";
SoapSmsConfig readSoapSmsConfig(const os::IniFile& settings, const QString& keyFile = {});

class SoapSmsGateway : public SmsGateway {
public:
    explicit SoapSmsGateway(SoapSmsConfig config);
    ~SoapSmsGateway() override;

    int Register(const QString& serial, const QString& password, const QString& entName, const QString& linkName,
                 const QString& linkPhone, const QString& linkMobile, const QString& email, const QString& fax,
                 const QString& address, const QString& postCode) override;
    int UnRegister(const QString& serial) override;
    int GetBalance(const QString& serial, QString& balance) override;
    int SendSMS(const QString& serial, const QString& mobiles, const QString& content,
                const QString& priority) override;
    int SendScheSMS(const QString& serial, const QString& mobiles, const QString& content,
                    const QString& sendTime) override;
    QString setupProblem() const override;
    CallFate lastCallFate() const override { return fate_; }
    void cutOff() override;

    const SoapSmsConfig& config() const { return config_; }

private:
    // The code that ends a call before any request, if any.
    std::optional<int> refuse(const QString& serial);
    // One request; the result element's text in *out when the answer is 1.
    int call(const QString& operation, const QVariantList& args, QString* out = nullptr);
    int send(const char* operation, const QString& serial, const QString& mobiles, const QString& content,
             const QVariant& last);

    SoapSmsConfig config_;
    SmsKeyStore keys_;
    bool busy_ = false;
    CallFate fate_ = CallFate::NotSent;
    HttpPostCancel* waiting_ = nullptr;  // the call waiting now
};

}  // namespace sms
