/*
 * Tallies the batches of one group send. tried records each batch's code, sorts the batch with
 * classify into sent, doubtful or unsent, and counts its non-empty numbers. skipped adds batches
 * that were never tried to the unsent ones, and report turns the totals into the user's message.
 * endsTheSend holds no state and judges only one result.
 */
#include "sms/sendtally.h"

#include <algorithm>

namespace sms {

namespace {

// Splits on commas and drops blank entries, so "138, ,139," gives "138" and "139"; every count and
// the unsent list come from here.
QStringList numbersOf(const QString& batch)
{
    QStringList out;
    for (const QString& entry : batch.split(u','))
        if (!entry.trimmed().isEmpty())
            out << entry.trimmed();
    return out;
}

}  // namespace

bool endsTheSend(int code, CallFate fate)
{
    // A call of unknown fate ends the send whatever its code; the code is read only after this.
    if (fate == CallFate::Unknown)
        return true;
    // The bare numbers stand in the same list as the named codes; any code not listed, success
    // among them, lets the send go on.
    switch (code) {
    case code::NotAvailable:
    case code::NetworkFault:
    case code::InterfaceError:
    case code::SocketInitFailed:
    case 18:
    case 23:
    case 24:
    case code::SerialEmpty:
    case code::KeyMissing:
    case code::BillingFailed:
    case 8:
    case 20:
    case 21:
    case code::TextEmpty:
    case 112:
    case code::BadSendTime:
        return true;
    default:
        return false;
    }
}

SendTally::Batch SendTally::classify(int code, CallFate fate)
{
    // The fate decides first and only an answered call has its code read, so a call that never
    // left counts as not sent whatever its code says.
    switch (fate) {
    case CallFate::NotSent:
        return Batch::NotSent;
    case CallFate::Unknown:
        return Batch::Doubtful;
    case CallFate::Answered:
        break;
    }
    // Of the answered codes, only success is sent and only PartlySent is doubtful; every other
    // answer is a refusal and its numbers are listed as unsent.
    if (code == code::Success)
        return Batch::Sent;
    return code == code::PartlySent ? Batch::Doubtful : Batch::NotSent;
}

SendTally::Batch SendTally::tried(const QString& batch, int code, CallFate fate)
{
    // The code is kept for every tried batch, even one of blank entries, so results() has one
    // entry per call in order and allSent sees every failure.
    results_ << code;
    const QStringList numbers = numbersOf(batch);
    const Batch kind = classify(code, fate);
    switch (kind) {
    case Batch::Sent:
        // Sent and doubtful batches add only their count; only unsent batches keep their numbers,
        // in order.
        sent_ += int(numbers.size());
        break;
    case Batch::Doubtful:
        doubtful_ += int(numbers.size());
        break;
    case Batch::NotSent:
        unsent_ << numbers;
        break;
    }
    return kind;
}

void SendTally::skipped(const QString& batch)
{
    // One skipped batch is enough to make allSent false, even when every tried batch succeeded.
    anySkipped_ = true;
    unsent_ << numbersOf(batch);
}

bool SendTally::allSent() const
{
    // An empty result list gives false, so a send that ended before its first batch is never
    // reported as all sent.
    return !anySkipped_ && !results_.isEmpty()
           && std::all_of(results_.begin(), results_.end(), [](int c) { return c == code::Success; });
}

QString SendTally::report(const QString& reason, bool stopped) const
{
    QStringList lines;
    if (!reason.isEmpty())
        lines << reason;
    // With nothing sent and nothing in doubt, a single line follows the reason; e.g. two refused
    // batches holding 3 numbers give 3.
    if (sent_ == 0 && doubtful_ == 0) {
        lines << QStringLiteral("没有发送任何号码：全部 %1 个号码都还在手机号码框中，可以再次发送。").arg(unsent_.size());
        return lines.join(u'\n');
    }
    lines << (stopped ? QStringLiteral("已停止发送。") : QString()) +
                 QStringLiteral("已发送成功：%1 个号码。").arg(sent_);
    lines << (doubtful_ > 0
                  ? QStringLiteral("结果不明：%1 个号码（已从手机号码框中取出，见发送记录；其中可能已有收到的，请勿直接重发）。")
                        .arg(doubtful_)
                  : QStringLiteral("结果不明：0 个号码。"));
    lines << (unsent_.isEmpty() ? QStringLiteral("未发送：0 个号码。")
                                : QStringLiteral("未发送：%1 个号码，已留在手机号码框中，可再次发送。").arg(unsent_.size()));
    return lines.join(u'\n');
}

}  // namespace sms
