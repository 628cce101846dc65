// One HTTP/1.1 POST on a connection of its own, written once. Nothing here
// sends a request again: when the server closes or stalls after the request
// left, the caller learns that the answer is missing, never a second copy.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

namespace sms {

// Reads one HTTP/1.x response from bytes as they arrive: status line, headers,
// then a body of Content-Length bytes, chunked, or up to the end of the
// connection. Interim 1xx answers are passed over.
class HttpResponseParser {
public:
    enum State { NeedMore, Complete, Invalid };

    explicit HttpResponseParser(qsizetype maxBody = 1 << 20) : maxBody_(maxBody) {}

    State feed(const QByteArray& bytes);
    // The connection ended: a body that runs to the end is now complete; any
    // other unfinished answer stays NeedMore (cut off).
    State endOfInput();
    State state() const { return state_; }

    int status() const { return status_; }
    const QByteArray& body() const { return body_; }
    // Lower-case name; the last value when repeated.
    QByteArray header(const QByteArray& name) const;

private:
    enum Part { StatusLine, Headers, FixedBody, ChunkSize, ChunkData, ChunkEnd, Trailers, CloseBody };
    State parse();
    bool takeLine(QByteArray& line);
    State fail();
    State startBody();

    qsizetype maxBody_;
    QByteArray buffer_;
    State state_ = NeedMore;
    Part part_ = StatusLine;
    int status_ = 0;
    QList<QPair<QByteArray, QByteArray>> headers_;
    qsizetype headerBytes_ = 0;
    qsizetype remaining_ = 0;
    QByteArray body_;
};

// Cuts a waiting httpPost short from outside (the program is ending): the call
// returns at once, NotSent when its request had not left, else NoAnswer.
class HttpPostCancel {
public:
    void cancel();
    bool cancelled() const { return cancelled_; }

private:
    friend struct HttpPostRun;
    std::function<void()> onCancel_;
    bool cancelled_ = false;
};

struct HttpPostRequest {
    QUrl url;  // http or https; user info, if any, goes as Basic authorization
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int timeoutMs = 20000;  // for the whole exchange, connecting included
    QNetworkProxy proxy = QNetworkProxy(QNetworkProxy::DefaultProxy);
    qsizetype maxAnswer = 1 << 20;
    HttpPostCancel* cancel = nullptr;  // optional; must outlive the call
};

struct HttpPostResult {
    enum Outcome {
        NotSent,     // ended before the request was written: refused, no such host, TLS failure
        NoAnswer,    // the request went out; the connection ended or the time ran out first
        Unreadable,  // the request went out; what came back is not an HTTP answer (or too large)
        Answered,    // a whole HTTP answer; status and body hold it
    };
    Outcome outcome = NotSent;
    bool timedOut = false;
    int status = 0;
    QByteArray body;
    QString error;  // what went wrong, for the log; never the request
};

// Connects, writes the request once and waits in a local event loop (the
// program keeps painting and taking input) for the answer, an error or the
// time-out. Asks the server to close after answering. A wait ended from
// outside (a cancel, a termination request (os/termination.h), or the
// application quitting its loops) is NoAnswer once the request has left: the
// server may have carried it out.
HttpPostResult httpPost(const HttpPostRequest& request);

}  // namespace sms
