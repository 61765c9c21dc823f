#pragma once
// Where the reply of a bus call sent without waiting comes back. The bus delivers a reply to a
// receiver's slot with one event; a receiver is kept per thread and taken again by the next call
// once its reply is handed on, so a call makes no watcher object of its own and leaves nothing to
// delete later (a watcher costs a second event, its deferred delete, at every reply).

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QObject>

#include <functional>

class CBusReplyReceiver : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const QDBusMessage&)>;

    // Sends call; its reply, or the error that stands for it (the time limit's, a closed
    // connection's), goes to done through the event loop of the calling thread, never inside
    // this call.
    static void Send(const QDBusConnection& bus, const QDBusMessage& call, int timeoutMs, Done done);
    // Receivers of this thread that wait for a reply now, and all this thread has made.
    static int Waiting();
    static int Made();

public slots:
    void OnReply(const QDBusMessage& reply);
    void OnError(const QDBusError& error, const QDBusMessage& sent);

private:
    // Hands the reply on, the receiver back in its thread's pool first: done may send again.
    void Deliver(const QDBusMessage& reply);

    Done m_done;
};
