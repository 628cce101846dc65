// Description of the SMS gateway's web service: the operations of its port type
// with their parts and results, and the types they use. The SOAP client encodes
// and decodes from this table, so a call can only be made as the service
// declares it.
#pragma once

#include <QList>
#include <QString>

namespace sms {

enum class SoapType {
    None,  // no result / no parts
    String,
    Int,
    Int64,
    Double,
    Boolean,
    ArrayOfString,
    ArrayOfStatusReport,
    ArrayOfMO,
    ReceiveMessageListener,
};

// The three namespaces the service's types live in. Only the interface's own is
// configured; the other two matter to operations the gateway never calls.
enum class SoapNamespace { Interface, Listener, Types };

struct SoapMember {
    QString name;
    SoapType type;
};

struct SoapTypeInfo {
    QString name;
    bool isArray;
    QString element;  // arrays: the element type's name
    SoapNamespace ns;
    QList<SoapMember> members;  // classes: published members in order
};

struct SoapOperation {
    QString name;
    QList<SoapType> parts;  // named in0, in1, ... in order
    SoapType result;
    QString resultName;  // the result part's element name
};

struct SoapService {
    QString portType;
    QString guid;
    QString encoding;
    QString soapAction;  // default SOAPAction header value
    bool documentStyle;
    QList<SoapOperation> operations;  // in declaration order
    QList<SoapTypeInfo> types;

    const SoapOperation* operation(const QString& name) const;
};

// Built once on first use; the gateway asks for it when it is created.
const SoapService& sdkService();

// "in0", "in1", ...
QString soapPartName(int index);

}  // namespace sms
