/*
 * Receives what the FTIR server sends back during a collection and passes it to the sink of the
 * collecting document. CFtirEventsBusObject takes the D-Bus calls, replies at once and queues the
 * work, and CFtirEventHandler then interprets the message. Calibration data is stored when it
 * arrives and handed over along with the raw scans that follow. Data and most events are dropped
 * with a log line when the sink is not collecting. Driver errors and unrecognized messages show a
 * box and end the collection.
 */
#include "devices/dispatch/ftir_events.h"

#include "core/util/string_printf.h"
#include "devices/dispatch/ftir_device_dispatch.h"
#include "core/util/raw_data.h"
#include "platform/status_reporting.h"

#include <QDBusMessage>
#include <QMetaObject>

#include <atomic>
#include <functional>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {
// Gives each handler its own number, starting at 1, also when handlers are made on different
// threads. The number becomes part of the handler's object path.
std::atomic<int32_t> g_nextHandle{1};
} // namespace

// The sink may be null, and the methods below test for that before using it.
CFtirEventHandler::CFtirEventHandler(IFtirEventSink* sink, CUserReport::Listener tell)
    : m_sink(sink), m_handle(g_nextHandle++), m_report(std::move(tell))
{
}

// Returns true on every path, also for blocks that are ignored or rejected, so the result says
// nothing about whether the data was used.
bool CFtirEventHandler::CopyData(int id, const uint8_t* data, size_t size)
{
    if (id == kCalibrationBlockId) {
        // The exact size is required before anything else because the copy below reads and writes
        // a full kCalibrationBlockSize bytes. A block of the wrong size leaves the stored
        // calibration as it was.
        if (size != kCalibrationBlockSize) {
            Box(StringPrintf("Calibration data message size mismatch, expected %ld bytes, got %ld bytes.",
                             static_cast<long>(kCalibrationBlockSize), static_cast<long>(size)));
            return true;
        }
        // Without a sink the block is still stored. Only a sink that says it is not collecting
        // causes it to be dropped.
        if (m_sink && !m_sink->IsCollecting()) {
            WriteStatusLog("Ignoring FTIR calibration data received while not collecting");
            return true;
        }
        std::memcpy(m_calibration, data, kCalibrationBlockSize);
        return true;
    }
    if (id == kRawScanId) {
        if (!m_sink)
            return true;
        if (!m_sink->IsCollecting()) {
            WriteStatusLog("Ignoring an FTIR raw scan received while not collecting");
            return true;
        }
        // Samples are 4 bytes each and the division drops an incomplete last one: 4098 bytes give
        // 1024 samples.
        const auto n = static_cast<int32_t>(size / 4);
        // The sink reads the scan in place (it gets it const); only a block whose samples are not
        // aligned for reading is copied first.
        std::vector<int32_t> copy;
        const int32_t* samples = reinterpret_cast<const int32_t*>(data);
        if (n > 0 && reinterpret_cast<uintptr_t>(data) % alignof(int32_t) != 0) {
            copy.resize(static_cast<size_t>(n));
            std::memcpy(copy.data(), data, static_cast<size_t>(n) * 4);
            samples = copy.data();
        }
        // The cast only satisfies the constructor's pointer type. Both the block and the aligned
        // copy end with this call, so the samples must not be used after OnFtirProgress returns.
        const CRawData raw(n, const_cast<int32_t*>(samples));
        m_sink->OnFtirProgress(raw, GetCalibrationBlock());
        return true;
    }
    Box(StringPrintf("Received unknown FTIR server message, id = %ld", static_cast<long>(id)));
    return true;
}

int CFtirEventHandler::DllMessage(int type, int cause)
{
    // Tested before the collecting check, so this box appears even when no collection is running.
    if (type == kScanDone) {
        Box("Got unexpected SCAN_DONE message.");
        return 0;
    }
    if (m_sink && !m_sink->IsCollecting()) {
        WriteStatusLog(StringPrintf("Ignoring FTIR event type %ld, cause = %ld received while not collecting",
                                    static_cast<long>(type), static_cast<long>(cause)));
        return 0;
    }
    if (type == kCollectionComplete) {
        if (m_sink) {
            m_sink->OnCollectionComplete();
            m_sink->EndWaitCursor();
        }
        return 0;
    }
    // Ends the collection as a normal completion does, with a status line in place of a box. It
    // returns before ErrorEnd, so StopProcessing is not called for a time-out.
    if (type == kFtirTimeout) {
        WriteStatusLog("FTIR collection timed out !");
        m_report.StatusLine("FTIR collection timed out !", true);
        if (m_sink) {
            m_sink->OnCollectionComplete();
            m_sink->EndWaitCursor();
        }
        return 0;
    }
    // Indexed by type - kTransferEnabled, so the constants from kTransferEnabled to kDmaUnlock
    // must stay consecutive and in the order of these texts.
    static const char* const kTransferTexts[] = {"TRANS_ENABLE received.", "TRANS_DISABLE received.",
                                                 "DMA_LOCK received.", "DMA_UNLOCK received."};
    // The cause goes through uint32_t so that a negative value is not widened with sign bits: -1
    // prints as "ffffffff" even where long has 64 bits.
    if (type >= kTransferEnabled && type <= kDmaUnlock)
        Box(std::string(kTransferTexts[type - kTransferEnabled]) + "\n lCause = " +
            StringPrintf("%lx hex", static_cast<long>(static_cast<unsigned long>(static_cast<uint32_t>(cause)))));
    else if (type < 0)
        Box(GetFtirErrorText(type) + StringPrintf(", cause = %ld", static_cast<long>(cause)));
    else
        Box(StringPrintf("Unrecognized driver message type %ld, cause = %ld", static_cast<long>(type),
                         static_cast<long>(cause)));
    // Reached by the transfer and DMA notices as well as by error codes and unknown types, so any
    // of them ends the collection.
    ErrorEnd();
    return 0;
}

void CFtirEventHandler::ErrorEnd()
{
    if (!m_sink)
        return;
    m_sink->OnCollectionComplete();
    m_sink->StopProcessing("Stop due to FTIR error");
    m_sink->EndWaitCursor();
}

// --- on the bus ----------------------------------------------------------------------------------

QString CFtirEventsBusObject::PathOf(int32_t handle) { return QStringLiteral("/Sorvane/FtirEvents/%1").arg(handle); }

CFtirEventsBusObject::CFtirEventsBusObject(CFtirEventHandler& handler, const QDBusConnection& bus)
    : m_handler(handler), m_bus(bus), m_path(PathOf(handler.GetHandle()))
{
    // Registration fails when the path is already taken, for instance. The result is kept so that
    // the destructor removes only a path this object registered itself.
    m_registered = m_bus.isConnected() && m_bus.registerVirtualObject(m_path, this);
}

CFtirEventsBusObject::~CFtirEventsBusObject()
{
    if (m_registered)
        m_bus.unregisterObject(m_path);
}

// Describes the interface to bus tools. The types here must agree with the signatures
// handleMessage compares, "iay" and "ii".
QString CFtirEventsBusObject::introspect(const QString&) const
{
    return QStringLiteral("<interface name=\"Sorvane.FtirEvents\">"
                          "<method name=\"CopyData\"><arg name=\"id\" type=\"i\" direction=\"in\"/>"
                          "<arg name=\"block\" type=\"ay\" direction=\"in\"/>"
                          "<arg type=\"b\" direction=\"out\"/></method>"
                          "<method name=\"DllMessage\"><arg name=\"type\" type=\"i\" direction=\"in\"/>"
                          "<arg name=\"cause\" type=\"i\" direction=\"in\"/>"
                          "<arg type=\"i\" direction=\"out\"/></method>"
                          "</interface>");
}

bool CFtirEventsBusObject::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    // D-Bus lets a method call leave out its interface, so an empty one is accepted. Returning
    // false leaves the message unhandled, and Qt then answers with an error itself.
    if (message.type() != QDBusMessage::MethodCallMessage ||
        (!message.interface().isEmpty() && message.interface() != QLatin1String(kInterface)))
        return false;
    const QList<QVariant> args = message.arguments();
    CFtirEventHandler* handler = &m_handler;
    // One posted event a message; it goes with this object when the window closes first.
    auto later = [this](auto call) { QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection); };
    // The signature is matched before the arguments are read, which guarantees that both exist and
    // have the types converted below.
    if (message.member() == QLatin1String("CopyData") && message.signature() == QLatin1String("iay")) {
        const int id = args.at(0).toInt();
        const QByteArray block = args.at(1).toByteArray();
        // The reply goes out before the block is processed, so the server is not held up by the
        // sink or by a box. It confirms receipt only. Queued calls run in the order they were
        // posted, which keeps calibration ahead of the scans sent after it.
        connection.send(message.createReply(QVariant(true)));
        // The lambda holds its own QByteArray, which keeps the bytes alive until the queued call
        // has run. The handler is held as a plain pointer and must outlive this object.
        later([handler, id, block] {
            handler->CopyData(id, reinterpret_cast<const uint8_t*>(block.constData()), static_cast<size_t>(block.size()));
        });
        return true;
    }
    if (message.member() == QLatin1String("DllMessage") && message.signature() == QLatin1String("ii")) {
        const int type = args.at(0).toInt();
        const int cause = args.at(1).toInt();
        // The 0 can be sent ahead of the work because DllMessage returns 0 on every path.
        connection.send(message.createReply(QVariant(0)));
        later([handler, type, cause] { handler->DllMessage(type, cause); });
        return true;
    }
    // Also reached by a known method with other argument types, such as CopyData with "ay". It
    // returns true because the error reply has already been sent.
    connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                             QStringLiteral("No method %1(%2) on %3")
                                                 .arg(message.member(), message.signature(), QLatin1String(kInterface))));
    return true;
}
