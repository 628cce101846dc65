/*
 * Builds SOAP request bodies from an operation's part types and a list of QVariant arguments, and
 * reads an answer body back into a SoapResponse. soapRequest writes Envelope, Body and an element
 * named after the operation, then one element per part through writePart, which checks each
 * argument's exact QVariant type; any mismatch empties the whole result. readSoapResponse walks
 * the Envelope to its Body, then treats the Body's first child either as a Fault, keeping
 * faultstring and detail, or as the operation's Response element, keeping the named result as
 * text.
 */
#include "platform/sms/soap.h"

#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace sms {

namespace {

// Compares the stored meta type id exactly, so no conversion is accepted: a QString "5" does not
// pass as Int, and an int does not pass as Double.
bool isType(const QVariant& v, QMetaType::Type t)
{
    return v.metaType().id() == t;
}

// Writes one part; false when the argument does not fit its type.
bool writePart(QXmlStreamWriter& w, const QString& ns, const QString& name, SoapType type, const QVariant& arg)
{
    switch (type) {
    case SoapType::String:
        if (!isType(arg, QMetaType::QString))
            return false;
        w.writeTextElement(ns, name, arg.toString());
        return true;
    case SoapType::Int:
        if (!isType(arg, QMetaType::Int))
            return false;
        w.writeTextElement(ns, name, QString::number(arg.toInt()));
        return true;
    case SoapType::Int64:
        // Int64 also takes a plain int, widened by toLongLong, so int 7 and qint64 7 both give the
        // text 7.
        if (!isType(arg, QMetaType::LongLong) && !isType(arg, QMetaType::Int))
            return false;
        w.writeTextElement(ns, name, QString::number(arg.toLongLong()));
        return true;
    case SoapType::Double:
        if (!isType(arg, QMetaType::Double))
            return false;
        // Seventeen significant digits let the text parse back to the same double: 0.1 is written
        // as 0.10000000000000001.
        w.writeTextElement(ns, name, QString::number(arg.toDouble(), 'g', 17));
        return true;
    case SoapType::Boolean:
        if (!isType(arg, QMetaType::Bool))
            return false;
        w.writeTextElement(ns, name, arg.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return true;
    case SoapType::ArrayOfString: {
        if (!isType(arg, QMetaType::QStringList))
            return false;
        w.writeStartElement(ns, name);
        // Each entry becomes its own element named string in the same namespace; an empty list
        // gives an empty wrapper element.
        for (const QString& s : arg.toStringList())
            w.writeTextElement(ns, QStringLiteral("string"), s);
        w.writeEndElement();
        return true;
    }
    case SoapType::ReceiveMessageListener:
        // A listener has no members: an empty element.
        w.writeEmptyElement(ns, name);
        return true;
    // These types have no request form, so they reach the final return false and empty the
    // request.
    case SoapType::None:
    case SoapType::ArrayOfStatusReport:
    case SoapType::ArrayOfMO:
        break;
    }
    return false;
}

// The result types that readSoapResponse can hold as one text value; arrays and listeners are
// excluded.
bool isScalar(SoapType t)
{
    return t == SoapType::String || t == SoapType::Int || t == SoapType::Int64 || t == SoapType::Double
           || t == SoapType::Boolean;
}

}  // namespace

QByteArray soapRequest(const SoapOperation& op, const QString& ns, const QVariantList& args)
{
    // A count mismatch fails before anything is written, so a missing or extra argument never
    // yields a partial body.
    if (args.size() != op.parts.size())
        return {};
    const QString env = QString::fromLatin1(kSoapEnvelopeNs);
    QByteArray body;
    QXmlStreamWriter w(&body);
    w.writeStartDocument();
    w.writeNamespace(env, QStringLiteral("soap"));
    // With an empty ns, elements are written unqualified and no ns1 prefix is declared.
    if (!ns.isEmpty())
        w.writeNamespace(ns, QStringLiteral("ns1"));
    w.writeStartElement(env, QStringLiteral("Envelope"));
    w.writeStartElement(env, QStringLiteral("Body"));
    w.writeStartElement(ns, op.name);
    for (int i = 0; i < op.parts.size(); ++i)
        if (!writePart(w, ns, soapPartName(i), op.parts[i], args[i]))
            return {};
    // Closes every element still open: the operation element, Body and Envelope.
    w.writeEndDocument();
    return body;
}

SoapResponse readSoapResponse(const QByteArray& body, const SoapOperation& op)
{
    // Default-constructed, so its kind is Malformed; each early exit returns it.
    const SoapResponse malformed;
    const QString env = QString::fromLatin1(kSoapEnvelopeNs);
    QXmlStreamReader x(body);
    if (!x.readNextStartElement() || x.name() != u"Envelope" || x.namespaceUri() != env)
        return malformed;
    bool inBody = false;
    // Elements before Body, such as a SOAP Header, are skipped whole, children included.
    while (x.readNextStartElement()) {
        if (x.name() == u"Body" && x.namespaceUri() == env) {
            inBody = true;
            break;
        }
        x.skipCurrentElement();
    }
    // The first element inside Body decides the kind of answer; an empty Body is malformed.
    if (!inBody || !x.readNextStartElement())
        return malformed;

    SoapResponse r;
    if (x.name() == u"Fault" && x.namespaceUri() == env) {
        r.kind = SoapResponse::Fault;
        // Only direct children of Fault are read; IncludeChildElements flattens any nested markup
        // in faultstring or detail to its text.
        while (x.readNextStartElement()) {
            if (x.name() == u"faultstring") {
                r.faultString = x.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            } else if (x.name() == u"detail") {
                bool ok = false;
                const int code = x.readElementText(QXmlStreamReader::IncludeChildElements).trimmed().toInt(&ok);
                // A detail that is not a whole integer, such as "abc" or "12x", gives faultCode 0.
                r.faultCode = ok ? code : 0;
            } else {
                x.skipCurrentElement();
            }
        }
    } else if (x.name() == QString(op.name + QLatin1String("Response"))) {
        // The element name is the operation name plus Response, for example sendSMS gives
        // sendSMSResponse; its namespace is not compared. Array results are refused here even when
        // present.
        if (!isScalar(op.result))
            return malformed;
        bool found = false;
        while (x.readNextStartElement()) {
            // Only the first element named resultName is taken; later ones are skipped.
            // ErrorOnUnexpectedElement sets a reader error when the result has child elements, and
            // the hasError check below turns that into Malformed.
            if (!found && x.name() == op.resultName) {
                r.text = x.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                found = true;
            } else {
                x.skipCurrentElement();
            }
        }
        if (!found)
            return malformed;
        r.kind = SoapResponse::Value;
    } else {
        return malformed;
    }
    // The rest must be well-formed too: a cut-off answer is not an answer.
    while (!x.atEnd())
        x.readNext();
    // Any error met while reading or skipping, including a document that ends early, makes the
    // answer malformed even after a value or fault was found.
    if (x.hasError())
        return malformed;
    return r;
}

}  // namespace sms
