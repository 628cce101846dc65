// SOAP 1.1 document/literal envelopes for the operations of sdkservice.h.
// Elements are qualified with the interface namespace (none when it is empty);
// an ArrayOfString holds one <string> element per entry.
#pragma once

#include "platform/sms/sdkservice.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

namespace sms {

inline constexpr char kSoapEnvelopeNs[] = "http://schemas.xmlsoap.org/soap/envelope/";

// The request body for op with one argument per part (QString, int, qint64,
// QStringList; an empty QVariant for a listener). Empty when the arguments do
// not match the operation's parts.
QByteArray soapRequest(const SoapOperation& op, const QString& ns, const QVariantList& args);

struct SoapResponse {
    enum Kind {
        Value,      // the result element was found; text holds its content
        Fault,      // a SOAP fault; faultCode from its detail, 0 when none
        Malformed,  // not a SOAP answer to this operation
    };
    Kind kind = Malformed;
    QString text;
    int faultCode = 0;
    QString faultString;
};

// Reads the answer to op. Only scalar results are read; an array result counts
// as malformed.
SoapResponse readSoapResponse(const QByteArray& body, const SoapOperation& op);

}  // namespace sms
