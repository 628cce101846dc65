// What became of the numbers of one group send, batch by batch, and what the
// user is told when it was not wholly successful. No window.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/sms/smsgateway.h"

namespace sms {

// Whether a batch's result ends the send, the batches after it left unsent:
// - no readable answer (the batch is in doubt): the gateway may be failing,
//   and each further batch would only add numbers in doubt;
// - the gateway cannot be reached or is not set up: -1, 101, 122, 125;
// - the account or its money: 18, 23, 24, 100, 106, 201 (计费失败): every
//   later batch of the same account fails the same way;
// - the message or its send time, the same in every batch: 8, 20, 21, 110,
//   112, 113.
// Other codes (17, 0, 107, 109, ...) concern the batch; the send goes on.
bool endsTheSend(int code, CallFate fate);

class SendTally {
public:
    enum class Batch {
        Sent,      // answered 1
        Doubtful,  // sent, but whether it was delivered is not known
        NotSent,   // refused by the gateway's answer, or nothing left this machine
    };
    // What a batch's result means for its numbers. A code the gateway answered
    // is its word that the batch was not taken, except 109 (some numbers
    // dropped, the rest sent).
    static Batch classify(int code, CallFate fate);

    // A batch the gateway was called with, its code and what became of the call.
    Batch tried(const QString& batch, int code, CallFate fate);
    // A batch never tried because the send ended.
    void skipped(const QString& batch);

    // The codes of the tried batches, in order.
    const QList<int>& results() const { return results_; }
    bool anySkipped() const { return anySkipped_; }
    // Every batch was tried and answered 1.
    bool allSent() const;
    // Numbers (non-empty entries) of batches answered 1.
    int sentCount() const { return sent_; }
    // Numbers of batches in doubt: sent, result unknown.
    int doubtfulCount() const { return doubtful_; }
    // Numbers surely not sent, in list order: refused batches, calls that
    // reached nothing, and batches never tried.
    const QStringList& unsent() const { return unsent_; }

    // The message after a send that was not wholly successful. reason: the
    // text of the code that ended it or of the first failure; empty when the
    // user stopped a send without a failure. stopped: it ended before its last
    // batch.
    QString report(const QString& reason, bool stopped) const;

private:
    QList<int> results_;
    int sent_ = 0;
    int doubtful_ = 0;
    QStringList unsent_;
    bool anySkipped_ = false;
};

}  // namespace sms
