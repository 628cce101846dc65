// An in-process gateway for window tests: records every call with its
// arguments and answers with scripted codes (1 when none is left).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/sms/smsgateway.h"

class RecordingGateway : public sms::SmsGateway {
public:
    struct Call {
        QString op;
        QStringList args;
    };

    QList<Call>* calls;
    QList<int>* codes;
    QString balance = QStringLiteral("123.45");
    // Runs inside every call, while the window waits for it.
    std::function<void()> during;

    // The lists outlive the gateway, which the window owns.
    RecordingGateway(QList<Call>* c, QList<int>* k) : calls(c), codes(k) {}

    int Register(const QString& serial, const QString& password, const QString& entName, const QString& linkName,
                 const QString& linkPhone, const QString& linkMobile, const QString& email, const QString& fax,
                 const QString& address, const QString& postCode) override
    {
        return record("Register",
                      {serial, password, entName, linkName, linkPhone, linkMobile, email, fax, address, postCode});
    }
    int UnRegister(const QString& serial) override { return record("UnRegister", {serial}); }
    int GetBalance(const QString& serial, QString& out) override
    {
        const int code = record("GetBalance", {serial});
        if (code == 1)
            out = balance;
        return code;
    }
    int SendSMS(const QString& serial, const QString& mobiles, const QString& content,
                const QString& priority) override
    {
        return record("SendSMS", {serial, mobiles, content, priority});
    }
    int SendScheSMS(const QString& serial, const QString& mobiles, const QString& content,
                    const QString& sendTime) override
    {
        return record("SendScheSMS", {serial, mobiles, content, sendTime});
    }

private:
    int record(const char* op, const QStringList& args)
    {
        calls->append({QString::fromLatin1(op), args});
        if (during)
            during();
        return codes->isEmpty() ? 1 : codes->takeFirst();
    }
};
