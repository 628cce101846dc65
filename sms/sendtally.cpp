#include "sms/sendtally.h"

#include "platform/sms/smsgateway.h"

namespace sms {

namespace {

QStringList numbersOf(const QString& batch)
{
    QStringList out;
    for (const QString& entry : batch.split(u','))
        if (!entry.trimmed().isEmpty())
            out << entry.trimmed();
    return out;
}

}  // namespace

bool stopsSending(int code)
{
    return code == code::NetworkFault || code == code::NotAvailable || code == code::SocketInitFailed;
}

void SendTally::tried(const QString& batch, int code, bool mayHaveArrived)
{
    results_ << code;
    const QStringList numbers = numbersOf(batch);
    if (code == code::Success)
        sent_ += int(numbers.size());
    else if (mayHaveArrived)
        doubtful_ += int(numbers.size());
    else
        unsent_ << numbers;
}

void SendTally::skipped(const QString& batch)
{
    anySkipped_ = true;
    unsent_ << numbersOf(batch);
}

QString SendTally::stopReport(const QString& reason) const
{
    QStringList lines;
    if (!reason.isEmpty())
        lines << reason;
    lines << QStringLiteral("已停止发送。已发送成功：%1 个号码。").arg(sent_);
    if (doubtful_ > 0)
        lines << QStringLiteral("发送失败或结果不明：%1 个号码（见发送记录；其中可能有已收到的，请勿直接重发）。")
                     .arg(doubtful_);
    if (!unsent_.isEmpty())
        lines << QStringLiteral("未发送：%1 个号码，已留在手机号码框中，可再次发送。").arg(unsent_.size());
    return lines.join(u'\n');
}

}  // namespace sms
