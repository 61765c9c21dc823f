#pragma once
// One document of an outside server on the session bus. A server "X" owns the bus name
// "X.Document"; its object "/X" makes documents (CreateDocument() -> o, which starts the
// server by bus activation when it is not running) and each document "/X/Document<n>" answers
// the server's methods under the interface "X.Document" until Release().
//
// Calls block (no event loop runs meanwhile) for at most the time limit, except those sent with
// CallLater, whose replies come back through the event loop. After the document is
// made, every call goes to the unique bus name of the process that made it: a server that left
// the bus is not started again behind the station's back, and its calls fail at once with the
// bus error. Every failure throws CDispatchException.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <string>

class CBusDocumentClient {
public:
    static constexpr int kDefaultTimeoutMs = 5000;

    // Makes a document of server "X" (serverName); throws CDispatchException when it cannot.
    explicit CBusDocumentClient(const QString& serverName, int timeoutMs = kDefaultTimeoutMs,
                                const QDBusConnection& bus = QDBusConnection::sessionBus());
    // The document CreateDocument's reply names (see AskForDocument); throws CDispatchException
    // for an error reply or a reply without a document.
    CBusDocumentClient(const QString& serverName, const QDBusMessage& created, int timeoutMs,
                       const QDBusConnection& bus = QDBusConnection::sessionBus());
    // Asks server "X" for a document without waiting: CreateDocument's reply (an error reply,
    // the time limit's included) goes to done through the event loop of the calling thread.
    // Whoever gets it makes the client from it, even when the document is no longer wanted:
    // the client's end releases the document.
    static void AskForDocument(const QString& serverName, int timeoutMs, std::function<void(const QDBusMessage&)> done,
                               const QDBusConnection& bus = QDBusConnection::sessionBus());
    // Releases the document; never throws and never starts a server.
    ~CBusDocumentClient();
    CBusDocumentClient(const CBusDocumentClient&) = delete;
    CBusDocumentClient& operator=(const CBusDocumentClient&) = delete;

    // The reply to a call of the document, error replies included.
    QDBusMessage CallMessage(const QString& method, const QList<QVariant>& args = {});
    // The calls by the type of their answer; an error reply or an answer of another type throws.
    bool CallBool(const QString& method, const QList<QVariant>& args = {});
    short CallShort(const QString& method, const QList<QVariant>& args = {});
    double CallDouble(const QString& method, const QList<QVariant>& args = {});
    std::string CallString(const QString& method, const QList<QVariant>& args = {});
    // What becomes of the reply to a call sent without waiting once the client is gone.
    enum class EAfterRelease {
        kDropped,   // done is not called
        kDelivered, // done still gets the reply (or the bus's error): its caller waits for an answer
    };
    // Sends a call without waiting for it: its reply (an error reply, the time limit's included)
    // goes to done through the event loop of the calling thread; once the client is gone, as
    // afterRelease says. The server takes the document's calls in the order they were sent,
    // waited for or not.
    void CallLater(const QString& method, const QList<QVariant>& args, std::function<void(const QDBusMessage&)> done,
                   EAfterRelease afterRelease = EAfterRelease::kDropped);
    // The single answer of a reply of the given signature; throws for an error reply or another
    // signature.
    static QVariant Answer(const QDBusMessage& reply, const QString& method, const char* signature);
    // The answers of a reply of the given signature, one per type of it.
    static QList<QVariant> Answers(const QDBusMessage& reply, const QString& method, const char* signature);

    const QString& GetDocumentPath() const { return m_documentPath; }
    const QString& GetServerAddress() const { return m_serverAddress; }
    int GetTimeout() const { return m_timeoutMs; }

private:
    QDBusConnection m_bus;
    QString m_interface;
    QString m_serverAddress;
    QString m_documentPath;
    int m_timeoutMs;
    // Replies still on their way find the client gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Bus error names the drivers look at.
inline constexpr const char* kBusErrorUnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
inline constexpr const char* kBusErrorInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
