// What became of the numbers of one group send, batch by batch, and what the
// user is told when the send stops before its end. No window.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace sms {

// A code that ends a send: the gateway could not be reached (network fault, not
// set up). The batches after it would fare no better, and a batch the gateway
// took but answered too late must not be followed by more.
bool stopsSending(int code);

class SendTally {
public:
    // A batch the gateway was called with: its code, and whether anything of
    // the call may have reached the gateway.
    void tried(const QString& batch, int code, bool mayHaveArrived);
    // A batch never tried because the send stopped.
    void skipped(const QString& batch);

    // The codes of the tried batches, in order.
    const QList<int>& results() const { return results_; }
    bool anySkipped() const { return anySkipped_; }
    // Numbers (non-empty entries) of batches answered 1.
    int sentCount() const { return sent_; }
    // Numbers of batches that failed but may have reached the gateway: whether
    // they were delivered is not known.
    int doubtfulCount() const { return doubtful_; }
    // Numbers surely not sent: skipped batches and calls that reached nothing.
    const QStringList& unsent() const { return unsent_; }

    // The message after a send that stopped early. reason: the text of the code
    // that stopped it; empty when the user stopped it.
    QString stopReport(const QString& reason) const;

private:
    QList<int> results_;
    int sent_ = 0;
    int doubtful_ = 0;
    QStringList unsent_;
    bool anySkipped_ = false;
};

}  // namespace sms
