// A SOAP gateway for tests: listens on 127.0.0.1 only (port chosen by the
// system), records every request and answers with scripted results, faults,
// garbage, a delay, silence or a closed connection. It runs on the test's own
// thread; the gateway's waiting event loop serves it.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QVariant>

#include <functional>

struct RecordedRequest {
    QByteArray method;
    QByteArray path;
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
    QString operation;  // the Body's first element, local name
    QString operationNs;
    // in0, in1, ...: QString, or QStringList for an element with child elements
    QMap<QString, QVariant> parts;
};

struct FakeReply {
    enum Kind { Value, Fault, Raw, Wire, Silent, Close };
    Kind kind = Value;
    QString out = QStringLiteral("1");
    QString faultDetail;  // the fault's detail text; empty: no detail element
    QByteArray raw;  // Raw: the body; Wire: every byte of the answer
    QByteArray contentType = "text/xml; charset=utf-8";
    int status = 200;
    QByteArray extraHeaders;  // whole lines, each ending in CRLF
    int delayMs = 0;

    static FakeReply value(const QString& out);
    static FakeReply fault(const QString& detail);
    static FakeReply rawBody(const QByteArray& body, const QByteArray& contentType, int status = 200);
    // These bytes as they are, then the connection is closed.
    static FakeReply wire(const QByteArray& bytes);
    static FakeReply silent();
    static FakeReply close();
    static FakeReply redirect(const QString& location);
    FakeReply after(int ms) const;
};

class FakeSoapServer : public QObject {
public:
    // tlsServer: a listening server made by the caller (e.g. a QSslServer);
    // null: a plain one. Either way it listens on 127.0.0.1 only.
    explicit FakeSoapServer(QTcpServer* tlsServer = nullptr);

    QString url(const QString& scheme = QStringLiteral("http")) const;
    quint16 port() const { return server_->serverPort(); }

    // The next request for op gets r (each scripted reply is used once); other
    // requests get the default reply.
    void script(const QString& op, const FakeReply& r) { scripted_[op].append(r); }
    void setDefault(const FakeReply& r) { default_ = r; }

    QList<RecordedRequest> requests;
    int connections = 0;
    // Runs when a request has come in, before it is answered (inside the
    // caller's wait).
    std::function<void(const RecordedRequest&)> onRequest;

private:
    void serve(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const RecordedRequest& request);

    QTcpServer* server_;
    QHash<QString, QList<FakeReply>> scripted_;
    FakeReply default_;
};

// A free loopback port with nothing listening on it.
quint16 closedLoopbackPort();
