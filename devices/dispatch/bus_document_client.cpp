/*
 * Opens a document on a session-bus server, sends it method calls and turns the replies into C++
 * values or a CDispatchException. Both ways of opening meet in the constructor that takes a reply:
 * the blocking one sends CreateDocument itself, the other is given what AskForDocument delivered.
 * That constructor fixes the address and path used by the calls that follow. The typed calls run
 * CallMessage and pass its reply to Answer, which has Answers check it before the value is
 * converted.
 */
#include "devices/dispatch/bus_document_client.h"

#include "devices/dispatch/bus_reply_receiver.h"
#include "devices/dispatch/dispatch_exception.h"

#include <QDBusObjectPath>

#include <cstring>

namespace {
[[noreturn]] void ThrowReplyError(const QDBusMessage& reply)
{
    throw CDispatchException(reply.errorName().toStdString(), reply.errorMessage().toStdString());
}
} // namespace

namespace {
// For "Colvey" the call goes to service and interface "Colvey.Document" at path "/Colvey".
// Auto-start stays on here, unlike in the calls to a document, so this is the call that may start
// the server.
QDBusMessage CreateDocumentCall(const QString& serverName)
{
    const QString interface = serverName + ".Document";
    return QDBusMessage::createMethodCall(interface, "/" + serverName, interface, "CreateDocument");
}
} // namespace

// A failed CreateDocument comes back as an error reply and is thrown by the constructor delegated
// to, so both ways of opening fail alike.
CBusDocumentClient::CBusDocumentClient(const QString& serverName, int timeoutMs, const QDBusConnection& bus)
    : CBusDocumentClient(serverName, QDBusConnection(bus).call(CreateDocumentCall(serverName), QDBus::Block, timeoutMs),
                         timeoutMs, bus)
{
}

CBusDocumentClient::CBusDocumentClient(const QString& serverName, const QDBusMessage& reply, int timeoutMs,
                                       const QDBusConnection& bus)
    : m_bus(bus), m_interface(serverName + ".Document"), m_timeoutMs(timeoutMs)
{
    // A throw here leaves the client unconstructed, so its destructor does not run and no Release
    // goes out for a document that was never made.
    const QVariant path = Answer(reply, "CreateDocument", "o");
    m_documentPath = path.value<QDBusObjectPath>().path();
    // The reply comes from the unique name of the server process that made the document.
    m_serverAddress = reply.service().isEmpty() ? m_interface : reply.service();
    if (m_documentPath.isEmpty())
        throw CDispatchException("Sorvane.Dispatch.NoDocument", "CreateDocument gave no document path");
}

void CBusDocumentClient::AskForDocument(const QString& serverName, int timeoutMs,
                                        std::function<void(const QDBusMessage&)> done, const QDBusConnection& bus)
{
    CBusReplyReceiver::Send(bus, CreateDocumentCall(serverName), timeoutMs, std::move(done));
}

CBusDocumentClient::~CBusDocumentClient()
{
    *m_alive = false;
    // send() does not wait for an answer, so destroying a client does not block on a slow or
    // vanished server.
    QDBusMessage release = QDBusMessage::createMethodCall(m_serverAddress, m_documentPath, m_interface, "Release");
    release.setAutoStartService(false);
    m_bus.send(release);
}

QDBusMessage CBusDocumentClient::CallMessage(const QString& method, const QList<QVariant>& args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_serverAddress, m_documentPath, m_interface, method);
    call.setAutoStartService(false);
    call.setArguments(args);
    return m_bus.call(call, QDBus::Block, m_timeoutMs);
}

void CBusDocumentClient::CallLater(const QString& method, const QList<QVariant>& args,
                                   std::function<void(const QDBusMessage&)> done, EAfterRelease afterRelease)
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_serverAddress, m_documentPath, m_interface, method);
    call.setAutoStartService(false);
    call.setArguments(args);
    // The handler holds its own share of the alive flag and no pointer to the client, so it can
    // still run after the client is destroyed. It must not touch members.
    CBusReplyReceiver::Send(m_bus, call, m_timeoutMs,
                            [alive = m_alive, afterRelease, done = std::move(done)](const QDBusMessage& reply) {
                                if (*alive || afterRelease == EAfterRelease::kDelivered)
                                    done(reply);
                            });
}

QList<QVariant> CBusDocumentClient::Answers(const QDBusMessage& reply, const QString& method, const char* signature)
{
    // Errors are sorted out before the signature is looked at: an error reply usually carries its
    // text as "s", and would otherwise lose its bus error name in an UnexpectedReply.
    if (reply.type() == QDBusMessage::ErrorMessage) ThrowReplyError(reply);
    // The signature's length stands for the number of arguments, which holds for one-letter types
    // only: "bdddd" needs five arguments, while "ad" is one argument of two letters and would be
    // refused.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String(signature) ||
        reply.arguments().size() != static_cast<qsizetype>(std::strlen(signature)))
        throw CDispatchException("Sorvane.Dispatch.UnexpectedReply",
                                 (method + " answered with signature '" + reply.signature() + "', expected '" +
                                  signature + "'")
                                     .toStdString());
    return reply.arguments();
}

QVariant CBusDocumentClient::Answer(const QDBusMessage& reply, const QString& method, const char* signature)
{
    // The signature must not be empty: an empty one matches a reply without arguments, and first()
    // needs an element.
    return Answers(reply, method, signature).first();
}

bool CBusDocumentClient::CallBool(const QString& method, const QList<QVariant>& args)
{
    return Answer(CallMessage(method, args), method, "b").toBool();
}

short CBusDocumentClient::CallShort(const QString& method, const QList<QVariant>& args)
{
    return Answer(CallMessage(method, args), method, "n").value<short>();
}

double CBusDocumentClient::CallDouble(const QString& method, const QList<QVariant>& args)
{
    return Answer(CallMessage(method, args), method, "d").toDouble();
}

std::string CBusDocumentClient::CallString(const QString& method, const QList<QVariant>& args)
{
    return Answer(CallMessage(method, args), method, "s").toString().toStdString();
}
