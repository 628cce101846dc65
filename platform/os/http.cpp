/*
 * Performs one blocking GET. The address is checked first, then a local event loop runs until one
 * of three things happens: the reply finishes, the single-shot timer aborts it, or a termination
 * request aborts it. Flags set by those two abort paths decide which error text is reported, ahead
 * of the reply's own error and the HTTP status.
 */
#include "platform/os/http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "platform/os/termination.h"

namespace os {

QByteArray httpGet(const QString& url, int timeoutMs, QString* error)
{
    if (error)
        error->clear();
    // A blank url returns empty with the error left cleared: no request is made and no error is
    // reported.
    if (url.trimmed().isEmpty())
        return {};
    const QUrl address(url.trimmed(), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        if (error)
            *error = QStringLiteral("not an http address: %1").arg(url);
        return {};
    }

    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    bool cutOff = false;
    if (!reply->isFinished()) {
        // The program's end does not wait out the time-out.
        TerminationHold hold([&] {
            cutOff = true;
            reply->abort();
        });
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    QByteArray body;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The abort flags are checked before reply->error(), since an aborted reply also carries an
    // error. An answer with no HTTP status reads as 0 and fails the 200–299 test.
    if (cutOff) {
        if (error)
            *error = QStringLiteral("cut off: the program is ending");
    } else if (timedOut) {
        if (error)
            *error = QStringLiteral("no answer within %1 ms").arg(timeoutMs);
    } else if (reply->error() != QNetworkReply::NoError) {
        if (error)
            *error = reply->errorString();
    } else if (status < 200 || status >= 300) {
        if (error)
            *error = QStringLiteral("HTTP status %1").arg(status);
    } else {
        body = reply->readAll();
    }
    delete reply;
    return body;
}

}  // namespace os
