/*
 * Sends one HTTP POST and reads its answer as it arrives. HttpResponseParser is a state machine:
 * feed appends bytes to a buffer, and parse moves part_ from the status line through the headers
 * into one of the body modes. It returns NeedMore until the answer is whole, or Invalid when form
 * or size rules are broken, and once it leaves NeedMore it ignores further input. httpPost opens a
 * plain or TLS socket and writes the request once, after the connection or handshake is up. It
 * then runs a local event loop in which the read, close, error, timer, cancel and termination
 * callbacks all settle the call through one finish lambda, which acts only the first time.
 * HttpPostRun links a caller's cancel object to that lambda for the duration of the call.
 */
#include "platform/sms/httppost.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

#include "platform/os/termination.h"

namespace sms {

namespace {

// Status line and headers together; an answer with more is not one we read.
constexpr qsizetype kMaxHead = 64 * 1024;

// True only for a non-empty run of ASCII digits, so signs, blanks and hex digits are refused; used
// for both the status code and Content-Length.
bool isDigits(const QByteArray& s)
{
    if (s.isEmpty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

}  // namespace

// Scans every header rather than stopping at the first match, so a repeated name yields its last
// value; names are stored lower-cased, so a mixed-case name never matches.
QByteArray HttpResponseParser::header(const QByteArray& name) const
{
    QByteArray value;
    for (const auto& [n, v] : headers_)
        if (n == name)
            value = v;
    return value;
}

// Once the parser is Complete or Invalid it keeps that state and drops later bytes, so data after
// a finished answer never changes the status or the body.
HttpResponseParser::State HttpResponseParser::feed(const QByteArray& bytes)
{
    if (state_ != NeedMore)
        return state_;
    buffer_ += bytes;
    return state_ = parse();
}

// Only a body delimited by the connection's close can finish here; cut-off headers, fixed-length
// bodies or chunked bodies stay NeedMore, which httpPost reports as no answer.
HttpResponseParser::State HttpResponseParser::endOfInput()
{
    if (state_ == NeedMore && part_ == CloseBody)
        state_ = Complete;
    return state_;
}

// Discards the buffered bytes so nothing more is parsed from them; feed stores the returned
// Invalid in state_.
HttpResponseParser::State HttpResponseParser::fail()
{
    buffer_.clear();
    return Invalid;
}

// Takes one line ending at LF and strips an optional CR before it, so a bare LF is accepted too.
// Bytes of status and header lines add to headerBytes_, so parse can hold the whole head to
// kMaxHead across many lines.
bool HttpResponseParser::takeLine(QByteArray& line)
{
    const qsizetype end = buffer_.indexOf('\n');
    if (end < 0)
        return false;
    line = buffer_.left(end);
    if (line.endsWith('\r'))
        line.chop(1);
    buffer_.remove(0, end + 1);
    if (part_ == StatusLine || part_ == Headers)
        headerBytes_ += end + 1;
    return true;
}

// Picks the body mode after the blank line. 204 and 304 never carry a body, and Transfer-Encoding
// takes precedence over Content-Length. Repeated Content-Length values must match byte for byte,
// so "10" and "010" are refused together. With no length at all, the body runs until the close.
HttpResponseParser::State HttpResponseParser::startBody()
{
    if (status_ == 204 || status_ == 304)
        return Complete;
    const QByteArray coding = header("transfer-encoding").trimmed().toLower();
    if (!coding.isEmpty()) {
        // Only a chunked body has an end of its own; any other coding runs to the close.
        part_ = coding.endsWith("chunked") ? ChunkSize : CloseBody;
        return NeedMore;
    }
    QByteArray length;
    for (const auto& [n, v] : headers_) {
        if (n != "content-length")
            continue;
        if (!isDigits(v) || (!length.isEmpty() && length != v))
            return Invalid;
        length = v;
    }
    if (length.isEmpty()) {
        part_ = CloseBody;
        return NeedMore;
    }
    bool ok = false;
    // A digit string too long for a 64-bit value fails toLongLong and is refused, as is any length
    // above maxBody_.
    remaining_ = length.toLongLong(&ok);
    if (!ok || remaining_ > maxBody_)
        return Invalid;
    part_ = FixedBody;
    return remaining_ == 0 ? Complete : NeedMore;
}

HttpResponseParser::State HttpResponseParser::parse()
{
    for (;;) {
        // Checked on every pass, so a flood of short header lines fails as soon as the head passes
        // kMaxHead.
        if (headerBytes_ > kMaxHead)
            return fail();
        QByteArray line;
        switch (part_) {
        case StatusLine: {
            // With no complete line yet, an unterminated buffer larger than kMaxHead is refused
            // instead of being waited on.
            if (!takeLine(line))
                return buffer_.size() > kMaxHead ? fail() : NeedMore;
            // "HTTP/1.1 200 OK": the version, a blank, three digits, then a reason or nothing.
            if (!line.startsWith("HTTP/1.") || line.size() < 12 || line[8] != ' ')
                return fail();
            // Example: "HTTP/1.1 404 Not Found" yields "404" from offsets 9 to 11 and a blank at
            // offset 12; "HTTP/1.1 2000" fails because offset 12 is not a blank.
            const QByteArray code = line.mid(9, 3);
            if (!isDigits(code) || (line.size() > 12 && line[12] != ' '))
                return fail();
            status_ = code.toInt();
            // Cleared so that an interim 1xx answer's headers do not mix with those of the final
            // answer.
            headers_.clear();
            part_ = Headers;
            break;
        }
        case Headers: {
            if (!takeLine(line))
                return buffer_.size() > kMaxHead ? fail() : NeedMore;
            if (line.isEmpty()) {
                // A 101 switches protocols, so no further HTTP answer follows on this connection;
                // it is refused rather than waited past.
                if (status_ >= 100 && status_ < 200) {
                    // An interim answer (100 Continue): the real one follows.
                    if (status_ == 101)
                        return fail();
                    part_ = StatusLine;
                    headerBytes_ = 0;
                    break;
                }
                // A Complete from startBody is returned as it is; an Invalid goes through fail so
                // the buffer is cleared.
                const State s = startBody();
                if (s != NeedMore)
                    return s == Invalid ? fail() : s;
                break;
            }
            const qsizetype colon = line.indexOf(':');
            // A line without a colon, or one that starts with a colon, has no header name and ends
            // the parse.
            if (colon <= 0)
                return fail();
            headers_.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
            break;
        }
        case FixedBody:
        case ChunkData: {
            // Takes only as many bytes as the body or chunk still owes and leaves the rest for the
            // next part. Example: remaining_ 5 with 8 bytes buffered copies 5 and leaves 3 for the
            // chunk's line ending.
            const qsizetype n = std::min(remaining_, buffer_.size());
            body_ += buffer_.left(n);
            buffer_.remove(0, n);
            remaining_ -= n;
            if (remaining_ > 0)
                return NeedMore;
            // A fixed-length body ends the answer, and bytes after it are never read; a chunk must
            // be followed by an empty line.
            if (part_ == FixedBody)
                return Complete;
            part_ = ChunkEnd;
            break;
        }
        case ChunkSize: {
            if (!takeLine(line))
                return buffer_.size() > kMaxHead ? fail() : NeedMore;
            const qsizetype semicolon = line.indexOf(';');
            // Chunk extensions after a semicolon are ignored. At most 15 hex digits keeps the size
            // inside a signed 64-bit value, and the body so far plus this chunk is checked against
            // maxBody_ before any data is read.
            const QByteArray hex = (semicolon >= 0 ? line.left(semicolon) : line).trimmed();
            bool ok = !hex.isEmpty() && hex.size() <= 15;
            const qint64 size = ok ? hex.toLongLong(&ok, 16) : 0;
            if (!ok || size < 0 || body_.size() + size > maxBody_)
                return fail();
            remaining_ = size;
            // A zero-size chunk ends the data; trailers follow.
            part_ = size == 0 ? Trailers : ChunkData;
            break;
        }
        case ChunkEnd:
            if (!takeLine(line))
                return NeedMore;
            if (!line.isEmpty())
                return fail();
            part_ = ChunkSize;
            break;
        case Trailers:
            // Trailer lines are read and discarded; the empty line after them completes the
            // answer.
            if (!takeLine(line))
                return buffer_.size() > kMaxHead ? fail() : NeedMore;
            if (line.isEmpty())
                return Complete;
            break;
        case CloseBody:
            // A body with no end of its own is collected until endOfInput. Each delivery is
            // checked against maxBody_ first, so an oversized answer fails as soon as it arrives.
            if (body_.size() + buffer_.size() > maxBody_)
                return fail();
            body_ += buffer_;
            buffer_.clear();
            return NeedMore;
        }
    }
}

// Sets the flag before calling the hook, so a call that starts later still sees cancelled() and
// returns at once; the hook is set only while an httpPost is waiting.
void HttpPostCancel::cancel()
{
    cancelled_ = true;
    if (onCancel_)
        onCancel_();
}

// Ties a cancel to one waiting call.
struct HttpPostRun {
    // Installs onCancel as the cancel object's hook and clears it on destruction, so a cancel
    // after httpPost returns no longer reaches that call's locals.
    HttpPostRun(HttpPostCancel* c, std::function<void()> onCancel) : cancel(c)
    {
        if (cancel)
            cancel->onCancel_ = std::move(onCancel);
    }
    ~HttpPostRun()
    {
        if (cancel)
            cancel->onCancel_ = nullptr;
    }
    HttpPostCancel* cancel;
};

namespace {

QByteArray hostHeader(const QUrl& url, int defaultPort)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    const int port = url.port(defaultPort);
    if (port != defaultPort)
        host += ':' + QByteArray::number(port);
    return host;
}

// An empty path becomes "/", and the query stays encoded. User info in the URL becomes a Basic
// Authorization header. Content-Length and Connection: close are always appended after the
// caller's headers.
QByteArray requestHead(const HttpPostRequest& r, int defaultPort)
{
    QByteArray target = r.url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (r.url.hasQuery())
        target += '?' + r.url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray head = "POST " + target + " HTTP/1.1\r\nHost: " + hostHeader(r.url, defaultPort) + "\r\n";
    for (const auto& [name, value] : r.headers)
        head += name + ": " + value + "\r\n";
    if (!r.url.userName().isEmpty()) {
        const QByteArray credentials = r.url.userName().toUtf8() + ':' + r.url.password().toUtf8();
        head += "Authorization: Basic " + credentials.toBase64() + "\r\n";
    }
    head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n";
    return head;
}

}  // namespace

HttpPostResult httpPost(const HttpPostRequest& request)
{
    HttpPostResult result;
    // The scheme alone chooses TLS: anything other than https, in any letter case, goes as plain
    // HTTP with default port 80.
    const bool tls = request.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const int defaultPort = tls ? 443 : 80;
    std::unique_ptr<QTcpSocket> socket;
    QSslSocket* ssl = nullptr;
    if (tls) {
        ssl = new QSslSocket;
        socket.reset(ssl);
    } else {
        socket = std::make_unique<QTcpSocket>();
    }
    socket->setProxy(request.proxy);

    // request.maxAnswer bounds the body the parser will collect.
    HttpResponseParser parser(request.maxAnswer);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool written = false;
    bool done = false;

    // Every way the call can end passes through here; done makes the first outcome stick and quits
    // the loop only once.
    auto finish = [&](HttpPostResult::Outcome outcome, const QString& error) {
        if (done)
            return;
        done = true;
        result.outcome = outcome;
        result.error = error;
        loop.quit();
    };
    // Takes what has come in; true when that settled the call.
    auto take = [&] {
        // Reads everything buffered on the socket before judging, so an answer can complete on the
        // same signal that reports the close.
        if (socket->bytesAvailable() > 0)
            parser.feed(socket->readAll());
        if (parser.state() == HttpResponseParser::Complete) {
            result.status = parser.status();
            result.body = parser.body();
            finish(HttpPostResult::Answered, QString());
        } else if (parser.state() == HttpResponseParser::Invalid) {
            finish(HttpPostResult::Unreadable, QStringLiteral("not an HTTP answer, or too large"));
        }
        return done;
    };
    // The connection ended or failed: whatever came before it is the answer.
    auto ended = [&](const QString& why) {
        // Unread socket data is parsed first. Only if that does not settle the call does the close
        // count as the end of a close-delimited body. Before the request was written, any end is
        // NotSent.
        if (done || take())
            return;
        if (written && parser.endOfInput() == HttpResponseParser::Complete) {
            // endOfInput has already moved the parser to Complete; take now copies the status and
            // body and records Answered.
            take();
            return;
        }
        finish(written ? HttpPostResult::NoAnswer : HttpPostResult::NotSent, why);
    };
    auto write = [&] {
        // The request goes out at most once per call, even if the connected or encrypted signal
        // fires again.
        if (done || written)
            return;
        written = true;
        socket->write(requestHead(request, defaultPort) + request.body);
    };

    QObject::connect(socket.get(), &QTcpSocket::readyRead, &loop, [&] { take(); });
    QObject::connect(socket.get(), &QTcpSocket::disconnected, &loop,
                     [&] { ended(QStringLiteral("connection closed")); });
    QObject::connect(socket.get(), &QTcpSocket::errorOccurred, &loop,
                     [&](QAbstractSocket::SocketError) { ended(socket->errorString()); });
    // Bytes already received are parsed before giving up, so a whole answer that arrived just
    // before the time-out still counts as Answered, with timedOut set.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        result.timedOut = true;
        take();
        finish(written ? HttpPostResult::NoAnswer : HttpPostResult::NotSent, QStringLiteral("time-out"));
    });
    const QString cutOff = QStringLiteral("cut off: the program is ending");
    // Installed before the cancelled() check, so any cancel from this point on reaches this call.
    HttpPostRun run(request.cancel, [&] { finish(written ? HttpPostResult::NoAnswer : HttpPostResult::NotSent, cutOff); });
    // A cancel that came before the call started returns without connecting.
    if (request.cancel && request.cancel->cancelled())
        return {HttpPostResult::NotSent, false, 0, {}, cutOff};
    if (ssl) {
        // The request leaves only over a checked connection.
        QObject::connect(ssl, &QSslSocket::encrypted, &loop, write);
        // write is tied to encrypted, not connected, so nothing is sent before the TLS handshake
        // succeeds.
        ssl->connectToHostEncrypted(request.url.host(), quint16(request.url.port(defaultPort)));
    } else {
        QObject::connect(socket.get(), &QTcpSocket::connected, &loop, write);
        socket->connectToHost(request.url.host(), quint16(request.url.port(defaultPort)));
    }
    // Started after connecting begins, so one time-out covers connecting, the handshake, writing
    // and reading alike.
    timer.start(request.timeoutMs);
    // If a failure was reported during the connect call itself, the call is already settled and
    // the loop is skipped.
    if (!done) {
        // The program's end does not wait out the time-out.
        os::TerminationHold hold([&] { finish(written ? HttpPostResult::NoAnswer : HttpPostResult::NotSent, cutOff); });
        loop.exec();
    }
    // The loop ended without the call settling: the application is quitting.
    if (!done)
        finish(written ? HttpPostResult::NoAnswer : HttpPostResult::NotSent, cutOff);
    // Stopped so a time-out cannot fire after the result has been settled.
    timer.stop();
    // Nothing more reaches this call's state; the connection goes with it.
    socket->disconnect();
    socket->abort();
    return result;
}

}  // namespace sms
