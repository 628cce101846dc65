/*
 * Builds the single table that describes the gateway's SOAP service: its port type and settings,
 * each operation with the types of its parts and result, and the array and class types these use.
 * sdkService builds it on first use and returns the same instance afterwards. operation looks an
 * entry up by name, and soapPartName gives the name of the part at a given position.
 */
#include "platform/sms/sdkservice.h"

namespace sms {

namespace {

using T = SoapType;

// n string parts in a row; strings(0) is an empty list.
QList<SoapType> strings(int n)
{
    return QList<SoapType>(n, T::String);
}

SoapService build()
{
    SoapService s;
    s.portType = QStringLiteral("SDKServicePortType");
    s.guid = QStringLiteral("{C28EB62D-B5EF-17CB-1ED3-6189845DFB59}");
    s.encoding = QStringLiteral("UTF-8");
    s.soapAction = QString();
    s.documentStyle = true;

    // Most operations begin with two strings, and the send operations add the list of numbers as
    // the third part. Example: sendSMS takes two strings, an ArrayOfString, a String and an Int,
    // which are five parts named in0 to in4.
    const QList<SoapType> serialKey = strings(2);
    const QList<SoapType> toNumbers = serialKey + QList<SoapType>{T::ArrayOfString};
    // The result part of every operation is named "out"; parts keep the order given here, which is
    // the order they are encoded in.
    auto op = [&s](const char* name, QList<SoapType> parts, SoapType result) {
        s.operations.append({QString::fromLatin1(name), std::move(parts), result, QStringLiteral("out")});
    };
    op("cancelMOForward", strings(2), T::Int);
    op("registDetailInfo", strings(10), T::Int);
    op("sendScheduledSMS1", toNumbers + strings(3), T::Int);
    op("setMOForwardEx", toNumbers, T::Int);
    op("registEx", strings(3), T::Int);
    op("sendSMS", toNumbers + QList<SoapType>{T::String, T::Int}, T::Int);
    op("getEachFee", strings(2), T::Double);
    op("getBalance", strings(2), T::Double);
    op("sendScheduledSMS", toNumbers + strings(2), T::Int);
    op("setMOForward", strings(3), T::Int);
    op("logout", strings(2), T::Int);
    op("sendSMS3", toNumbers + strings(3) + QList<SoapType>{T::Int, T::Int64}, T::Int);
    op("asynSendSMS1", strings(6) + QList<SoapType>{T::Int, T::String}, T::Boolean);
    op("sendScheduledSMSEx", toNumbers + strings(3), T::Int);
    op("chargeUp", strings(4), T::Int);
    op("sendSMS2", toNumbers + strings(3) + QList<SoapType>{T::Int}, T::Int);
    op("sendSMS1", toNumbers + strings(2) + QList<SoapType>{T::Int}, T::Int);
    op("getReport", strings(2), T::ArrayOfStatusReport);
    // getVersion takes no parts at all.
    op("getVersion", {}, T::String);
    op("getMO", strings(2), T::ArrayOfMO);
    op("sendScheduledSMS2", toNumbers + strings(4), T::Int);
    op("asynSendSMS2", strings(6) + QList<SoapType>{T::Int, T::String, T::ReceiveMessageListener}, T::Boolean);
    op("asynSendSMS", strings(6) + QList<SoapType>{T::Int}, T::Boolean);
    op("sendSMSEx", toNumbers + strings(2) + QList<SoapType>{T::Int}, T::Int);
    op("serialPwdUpd", strings(4), T::Int);

    auto member = [](const char* name, SoapType type) { return SoapMember{QString::fromLatin1(name), type}; };
    // Array types name their element type, and class types list their members in published order.
    // StatusReport and MO are the element types of the array results of getReport and getMO.
    s.types = {
        {QStringLiteral("ArrayOfString"), true, QStringLiteral("string"), SoapNamespace::Interface, {}},
        {QStringLiteral("ReceiveMessageListener"), false, QString(), SoapNamespace::Listener, {}},
        {QStringLiteral("StatusReport"), false, QString(), SoapNamespace::Types,
         {member("errorCode", T::String), member("mobile", T::String), member("reportStatus", T::Int),
          member("seqID", T::Int64), member("serviceCodeAdd", T::String)}},
        {QStringLiteral("ArrayOfStatusReport"), true, QStringLiteral("StatusReport"), SoapNamespace::Types, {}},
        {QStringLiteral("MO"), false, QString(), SoapNamespace::Types,
         {member("addSerial", T::String), member("addSerialRev", T::String), member("channelnumber", T::String),
          member("mobileNumber", T::String), member("sentTime", T::String), member("smsContent", T::String)}},
        {QStringLiteral("ArrayOfMO"), true, QStringLiteral("MO"), SoapNamespace::Types, {}},
    };
    return s;
}

}  // namespace

// A linear scan by exact, case-sensitive name; it returns null when the service has no such
// operation.
const SoapOperation* SoapService::operation(const QString& name) const
{
    for (const SoapOperation& o : operations)
        if (o.name == name)
            return &o;
    return nullptr;
}

const SoapService& sdkService()
{
    // A function-local static, so the table is built once, on the first call, and its
    // initialisation is thread-safe.
    static const SoapService service = build();
    return service;
}

// Index 0 gives "in0", matching the order of SoapOperation::parts.
QString soapPartName(int index)
{
    return QStringLiteral("in%1").arg(index);
}

}  // namespace sms
