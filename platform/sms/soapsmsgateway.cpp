/*
 * Implements the SOAP SMS gateway: reads its settings, checks the endpoint, and turns each public
 * call into one or two SOAP operations. Every public call passes refuse first, which answers
 * without a request when a call is already waiting, the address is missing or unusable, or the
 * serial is blank, and which resets the call fate. call builds the body with soapRequest, posts it
 * with httpPost while busy_ and waiting_ are set, and maps the transport outcome and the SOAP
 * answer to a code and a CallFate. Keys per serial live in keys_, written after both Register
 * steps succeed and removed after a successful logout.
 */
#include "platform/sms/soapsmsgateway.h"

#include "platform/jet/jet.h"
#include "platform/os/inifile.h"
#include "platform/os/paths.h"
#include "platform/sms/httppost.h"
#include "platform/sms/sdkservice.h"
#include "platform/sms/soap.h"

#include <QDate>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>
#include <QUrl>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcSms, "brim.sms")

namespace sms {

namespace {

const QString kSection = QStringLiteral("dx");

QUrl endpointUrl(const QString& endpoint)
{
    return QUrl(endpoint.trimmed(), QUrl::StrictMode);
}

bool isLoopback(const QUrl& url)
{
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Secrets go out only encrypted, except to this machine itself.
bool usable(const QUrl& url)
{
    // A URL without a host, such as a bare path, is refused before the scheme is looked at; the
    // scheme is compared lowercased, so HTTPS passes as well.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(url));
}

// For log lines: the user name, password and query are dropped from the parsed URL.
QString shown(const QUrl& url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
}

// An address as typed, for the user, without the user name and password it
// may carry: everything of its authority up to the last "@" goes, and so does
// the query.
QString shownRaw(const QString& endpoint)
{
    QString text = endpoint.trimmed();
    const qsizetype query = text.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (query >= 0)
        text.truncate(query);
    const qsizetype scheme = text.indexOf(QLatin1String("://"));
    const qsizetype start = scheme >= 0 ? scheme + 3 : 0;
    qsizetype end = text.indexOf(u'/', start);
    if (end < 0)
        end = text.size();
    // Searching backwards from end - 1 leaves an @ in the path alone; at >= start rejects an @
    // found before the authority begins.
    const qsizetype at = text.lastIndexOf(u'@', end - 1);
    if (at >= start)
        text.remove(start, at + 1 - start);
    return text;
}

// Money with two decimals; a value no account could hold (from a faulty
// gateway) in exponent form, so that it stays a short text.
QString balanceText(double value)
{
    // Below 1e15 two decimals stay short; a value of 1e20 becomes 1e+20 instead of a 21-digit
    // text.
    if (std::abs(value) < 1e15)
        return jet::shownFixed(value, 2);
    return QString::number(value, 'g', 6);
}

}  // namespace

SoapSmsConfig readSoapSmsConfig(const os::IniFile& settings, const QString& keyFile)
{
    SoapSmsConfig c;
    c.endpoint = settings.readString(kSection, QString::fromLatin1(kGatewayUrlKey)).trimmed();
    c.targetNamespace = settings.readString(kSection, QStringLiteral("GatewayNamespace")).trimmed();
    // A time-out of 0 or below falls back to the default; any value is then capped, so 500000
    // becomes 120000.
    c.timeoutMs = settings.readInteger(kSection, QStringLiteral("GatewayTimeout"), kDefaultSmsTimeoutMs);
    if (c.timeoutMs <= 0)
        c.timeoutMs = kDefaultSmsTimeoutMs;
    c.timeoutMs = std::min(c.timeoutMs, kMaxSmsTimeoutMs);
    // A keyFile given by the caller wins over the program-folder default.
    c.keyFile = keyFile.isEmpty() ? os::inProgramFolder(QStringLiteral("smsgateway.keys")) : keyFile;
    c.settingsFile = settings.fileName();
    return c;
}

QString SoapSmsGateway::setupProblem() const
{
    // The message names the settings file; without one, the placeholder filename.ini is shown.
    const QString file = config_.settingsFile.isEmpty() ? QStringLiteral("filename.ini") : config_.settingsFile;
    const QString key = QString::fromLatin1(kGatewayUrlKey);
    if (config_.endpoint.trimmed().isEmpty())
        return QStringLiteral("未设置短信网关地址。请在设置文件 %1 的 [dx] 节中填写 %2=短信网关的 https 地址。")
            .arg(file, key);
    const QUrl url = endpointUrl(config_.endpoint);
    // A usable address means no problem, given as an empty string.
    if (usable(url))
        return {};
    QString why;
    // The reasons are tested in the order usable() fails: not a URL or no host, then plain http
    // off this machine, then any other scheme.
    if (!url.isValid() || url.host().isEmpty())
        why = QStringLiteral("这不是有效的网址");
    else if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
        why = QStringLiteral("卡号、密码和密钥只经 https 加密发送，http 只用于本机（127.0.0.1）");
    else
        why = QStringLiteral("只接受 https 地址");
    // The address goes through shownRaw, so a user name or password typed into it never reaches
    // the message, even when QUrl cannot parse it.
    return QStringLiteral("短信网关地址“%1”不能使用：%2。请在设置文件 %3 的 [dx] 节中把 %4 改为短信网关的 https 地址。")
        .arg(shownRaw(config_.endpoint), why, file, key);
}

// keys_ reads config_.keyFile, which is valid here because config_ is declared, and so
// constructed, before keys_.
SoapSmsGateway::SoapSmsGateway(SoapSmsConfig config) : config_(std::move(config)), keys_(config_.keyFile)
{
    // The result is discarded; call() asks sdkService() again for each operation.
    sdkService();
}

SoapSmsGateway::~SoapSmsGateway() = default;

void SoapSmsGateway::cutOff()
{
    // Only a call in progress has a cancel object; with none, cutting off does nothing.
    if (waiting_)
        waiting_->cancel();
}

std::optional<int> SoapSmsGateway::refuse(const QString& serial)
{
    // Checked first: the call that is waiting keeps its own state.
    if (busy_)
        return code::TooFrequent;
    // Reset only after the busy check, so a refused call reports NotSent while a waiting call's
    // fate is left alone.
    fate_ = CallFate::NotSent;
    if (config_.endpoint.trimmed().isEmpty())
        return code::NotAvailable;
    const QUrl url = endpointUrl(config_.endpoint);
    if (!usable(url)) {
        qCWarning(lcSms) << "SMS gateway address refused (needs https, or http on loopback):"
                         << shownRaw(config_.endpoint);
        // The address is logged through shownRaw, without credentials, and no request is built.
        return code::SocketInitFailed;
    }
    if (serial.trimmed().isEmpty())
        return code::SerialEmpty;
    return std::nullopt;
}

int SoapSmsGateway::call(const QString& operation, const QVariantList& args, QString* out)
{
    const SoapOperation* op = sdkService().operation(operation);
    // An unknown operation name and arguments that do not fit both give an empty body, hence
    // InterfaceError with no network traffic.
    const QByteArray body = op ? soapRequest(*op, config_.targetNamespace, args) : QByteArray();
    if (body.isEmpty()) {
        qCWarning(lcSms) << "SMS gateway: arguments do not fit" << operation;
        return code::InterfaceError;
    }

    const QUrl url = endpointUrl(config_.endpoint);
    HttpPostRequest request;
    request.url = url;
    // SOAP 1.1 puts the SOAPAction header value in double quotes; the same service-wide action is
    // sent for every operation.
    request.headers = {{"Content-Type", "text/xml; charset=utf-8"},
                       {"SOAPAction", '"' + sdkService().soapAction.toUtf8() + '"'}};
    request.body = body;
    request.timeoutMs = config_.timeoutMs;
    // A proxy must not see loopback traffic (nor make a test talk to it).
    request.proxy = isLoopback(url) ? QNetworkProxy(QNetworkProxy::NoProxy) : QNetworkProxy(QNetworkProxy::DefaultProxy);

    // cancel lives in this stack frame; waiting_ points at it only while httpPost runs and is
    // cleared before returning, so cutOff() never reaches a destroyed object.
    HttpPostCancel cancel;
    request.cancel = &cancel;
    // Set before httpPost: a call started while this one waits in its event loop gets TooFrequent
    // from refuse().
    busy_ = true;
    waiting_ = &cancel;
    const HttpPostResult answer = httpPost(request);
    waiting_ = nullptr;
    busy_ = false;

    // NotSent means the request never left, so the fate is known; NoAnswer and Unreadable mean the
    // gateway may have acted, so the fate is Unknown.
    switch (answer.outcome) {
    case HttpPostResult::NotSent:
        fate_ = CallFate::NotSent;
        qCWarning(lcSms) << "SMS gateway:" << operation << "not sent to" << shown(url) << ":" << answer.error;
        return code::NetworkFault;
    case HttpPostResult::NoAnswer:
        fate_ = CallFate::Unknown;
        if (answer.timedOut)
            qCWarning(lcSms) << "SMS gateway:" << operation << "no answer within" << config_.timeoutMs << "ms from"
                             << shown(url);
        else
            qCWarning(lcSms) << "SMS gateway:" << operation << "sent, no whole answer from" << shown(url) << ":"
                             << answer.error;
        return code::NetworkFault;
    case HttpPostResult::Unreadable:
        fate_ = CallFate::Unknown;
        qCWarning(lcSms) << "SMS gateway:" << operation << "sent, the answer is not HTTP from" << shown(url);
        return code::NoResponseValue;
    case HttpPostResult::Answered:
        break;
    }
    // Only the gateway's own readable answer says what it did.
    fate_ = CallFate::Unknown;

    const SoapResponse r = readSoapResponse(answer.body, *op);
    if (r.kind == SoapResponse::Fault) {
        fate_ = CallFate::Answered;
        qCWarning(lcSms) << "SMS gateway:" << operation << "fault" << r.faultCode << r.faultString;
        // A fault is never a success, whatever its detail says.
        return r.faultCode == code::Success ? code::Failure : r.faultCode;
    }
    bool ok = r.kind == SoapResponse::Value;
    int result = code::NoResponseValue;
    if (ok) {
        const QString text = r.text.trimmed();
        // The result type decides validity and code: an Int answer is itself the code, so text 1
        // gives 1; a Double is Success when finite; Boolean true or 1 is Success, false or 0 is
        // Failure; other scalar types are Success with any text.
        switch (op->result) {
        case SoapType::Int:
            result = text.toInt(&ok);
            break;
        case SoapType::Double: {
            const double value = text.toDouble(&ok);
            // A text that parses to a non-finite double is treated as unreadable.
            ok = ok && std::isfinite(value);
            result = code::Success;
            break;
        }
        case SoapType::Boolean:
            ok = text == QLatin1String("true") || text == QLatin1String("false") || text == QLatin1String("1")
                 || text == QLatin1String("0");
            result = (text == QLatin1String("true") || text == QLatin1String("1")) ? code::Success : code::Failure;
            break;
        default:
            result = code::Success;
            break;
        }
        // out receives the trimmed text, and only for a readable answer.
        if (ok && out)
            *out = text;
    }
    if (!ok) {
        qCWarning(lcSms) << "SMS gateway:" << operation << "unreadable answer, HTTP status" << answer.status;
        // Both a malformed answer and a value that does not fit the result type end here, with the
        // fate left Unknown.
        return code::NoResponseValue;
    }
    fate_ = CallFate::Answered;
    return result;
}

int SoapSmsGateway::Register(const QString& serial, const QString& password, const QString& entName,
                             const QString& linkName, const QString& linkPhone, const QString& linkMobile,
                             const QString& email, const QString& fax, const QString& address,
                             const QString& postCode)
{
    // Order: checks without any request, then registEx with a fresh key, then registDetailInfo,
    // and only then the key is stored; a failure at any step stores nothing.
    if (const auto c = refuse(serial))
        return *c;
    if (password.trimmed().isEmpty())
        return code::KeyMissing;
    // All eight company fields must be non-blank; the first blank one stops the call before any
    // request.
    const QStringList company{entName, linkName, linkPhone, linkMobile, email, fax, address, postCode};
    for (const QString& field : company)
        if (field.trimmed().isEmpty())
            return code::RegisterIncomplete;

    const QString key = SmsKeyStore::newKey();
    const int first = call(QStringLiteral("registEx"), {serial, key, password});
    if (first != code::Success)
        return first;
    QVariantList detail{serial, key};
    for (const QString& field : company)
        detail.append(field);
    if (call(QStringLiteral("registDetailInfo"), detail) != code::Success)
        return code::CompanyInfoFailed;
    if (!keys_.setKey(serial, key)) {
        qCWarning(lcSms) << "SMS gateway: cannot write the key file" << config_.keyFile;
        return code::InterfaceError;
    }
    return code::Success;
}

int SoapSmsGateway::UnRegister(const QString& serial)
{
    if (const auto c = refuse(serial))
        return *c;
    const QString key = keys_.key(serial);
    if (key.isEmpty())
        return code::KeyMissing;
    const int result = call(QStringLiteral("logout"), {serial, key});
    // The key is removed only after the gateway confirmed logout; a failure to rewrite the file is
    // logged, and the result stays the gateway's.
    if (result == code::Success && !keys_.removeKey(serial))
        qCWarning(lcSms) << "SMS gateway: cannot write the key file" << config_.keyFile;
    return result;
}

int SoapSmsGateway::GetBalance(const QString& serial, QString& balance)
{
    if (const auto c = refuse(serial))
        return *c;
    const QString key = keys_.key(serial);
    if (key.isEmpty())
        return code::KeyMissing;
    QString text;
    const int result = call(QStringLiteral("getBalance"), {serial, key}, &text);
    // balance is left unchanged unless the call succeeded; an answer of 12.5 is shown with two
    // decimals as 12.50.
    if (result == code::Success)
        balance = balanceText(text.toDouble());
    return result;
}

int SoapSmsGateway::send(const char* operation, const QString& serial, const QString& mobiles,
                         const QString& content, const QVariant& last)
{
    const QString key = keys_.key(serial);
    if (key.isEmpty())
        return code::KeyMissing;
    // Split on commas only, keeping empty entries: "a,,b" sends three entries, the middle one
    // empty. Only a list made entirely of blank entries is refused.
    const QStringList numbers = mobiles.split(QLatin1Char(','));
    if (std::all_of(numbers.begin(), numbers.end(), [](const QString& n) { return n.trimmed().isEmpty(); }))
        return code::NoNumber;
    // content is not trimmed, so a text of blanks is sent.
    if (content.isEmpty())
        return code::TextEmpty;
    return call(QString::fromLatin1(operation), {serial, key, numbers, content, last});
}

int SoapSmsGateway::SendSMS(const QString& serial, const QString& mobiles, const QString& content,
                            const QString& priority)
{
    if (const auto c = refuse(serial))
        return *c;
    bool ok = false;
    // priority must be a whole number after trimming: " 5 " gives 5, while "high" gives
    // InterfaceError with no request.
    const int level = priority.trimmed().toInt(&ok);
    if (!ok)
        return code::InterfaceError;
    return send("sendSMS", serial, mobiles, content, level);
}

int SoapSmsGateway::SendScheSMS(const QString& serial, const QString& mobiles, const QString& content,
                                const QString& sendTime)
{
    if (const auto c = refuse(serial))
        return *c;
    static const QRegularExpression digits14(QStringLiteral("^[0-9]{14}$"));
    // Fourteen digits read as yyyyMMddHHmmss, with each half checked as a real date and time, so a
    // day 32 or an hour 25 gives BadSendTime.
    if (!digits14.match(sendTime).hasMatch()
        || !QDate::fromString(sendTime.left(8), QStringLiteral("yyyyMMdd")).isValid()
        || !QTime::fromString(sendTime.mid(8), QStringLiteral("HHmmss")).isValid())
        return code::BadSendTime;
    return send("sendScheduledSMS", serial, mobiles, content, sendTime);
}

}  // namespace sms
