/*
 * Sends bus calls without blocking and routes each reply to the callback given with it, reusing
 * receiver objects within a thread. Send takes a free receiver or makes one, stores the callback
 * in it and names its slots as targets. OnReply and OnError both end in Deliver, an error being
 * turned into an error message first, so callbacks handle a single type.
 */
#include "devices/dispatch/bus_reply_receiver.h"

#include <QMetaObject>

#include <memory>
#include <utility>
#include <vector>

namespace {
// The receivers of a thread: all it made (they go with the thread) and those free for a call.
struct CReceiverPool {
    std::vector<std::unique_ptr<CBusReplyReceiver>> made;
    std::vector<CBusReplyReceiver*> free;
};

CReceiverPool& Pool()
{
    // With one pool per thread no lock is needed, but Deliver must run on the thread that made the
    // receiver, since it puts it into the pool of the thread it runs on.
    thread_local CReceiverPool pool;
    return pool;
}
} // namespace

void CBusReplyReceiver::Send(const QDBusConnection& bus, const QDBusMessage& call, int timeoutMs, Done done)
{
    CReceiverPool& pool = Pool();
    CBusReplyReceiver* receiver = nullptr;
    if (pool.free.empty()) {
        pool.made.push_back(std::make_unique<CBusReplyReceiver>());
        receiver = pool.made.back().get();
    } else {
        receiver = pool.free.back();
        pool.free.pop_back();
    }
    receiver->m_done = std::move(done);
    if (bus.callWithCallback(call, receiver, SLOT(OnReply(QDBusMessage)), SLOT(OnError(QDBusError,QDBusMessage)),
                             timeoutMs))
        return;
    // Not sent (no connection): the bus's error comes through the event loop as a reply would.
    const QDBusError error = bus.lastError().isValid()
                                 ? bus.lastError()
                                 : QDBusError(QDBusError::Disconnected, QStringLiteral("Not connected to the bus"));
    QMetaObject::invokeMethod(receiver, [receiver, error] { receiver->Deliver(QDBusMessage::createError(error)); },
                              Qt::QueuedConnection);
}

int CBusReplyReceiver::Waiting()
{
    const CReceiverPool& pool = Pool();
    // With three receivers made and one free, two are waiting.
    return static_cast<int>(pool.made.size() - pool.free.size());
}

int CBusReplyReceiver::Made() { return static_cast<int>(Pool().made.size()); }

void CBusReplyReceiver::OnReply(const QDBusMessage& reply) { Deliver(reply); }

void CBusReplyReceiver::OnError(const QDBusError& error, const QDBusMessage&)
{
    Deliver(QDBusMessage::createError(error));
}

void CBusReplyReceiver::Deliver(const QDBusMessage& reply)
{
    // The callback is moved out before the receiver is freed, because a Send made inside done may
    // take this same receiver and overwrite m_done.
    Done done = std::move(m_done);
    m_done = nullptr;
    Pool().free.push_back(this);
    if (done)
        done(reply);
}
