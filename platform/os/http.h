// One blocking HTTP(S) GET with a time-out, for the news line.
#pragma once

#include <QByteArray>
#include <QString>

namespace os {

// The body, or empty with *error set (no answer in time, no connection, an HTTP
// error status, an address that is not http or https). An empty url returns at
// once without a request. Runs a local event loop: needs a QCoreApplication.
// A termination request (os/termination.h) cuts the wait short: empty, and the
// request is carried out once the call has returned.
QByteArray httpGet(const QString& url, int timeoutMs = 5000, QString* error = nullptr);

}  // namespace os
