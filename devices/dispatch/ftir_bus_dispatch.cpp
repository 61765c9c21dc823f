/*
 * Carries the FTIR driver interface over D-Bus, turning its methods into calls on one remote
 * document held by m_client. The blocking methods wait for the reply and return its value, while
 * the Later methods hand the call to AskLater and return, the answer coming to a handler. Both
 * forms must build the same arguments in the same order, since they reach the same server method.
 * Callbacks that can outlive the driver share m_alive, which the destructor clears, and must test
 * it before touching the driver. The time-out counters are read as a chain in which each answer
 * starts the next question.
 */
#include "devices/dispatch/ftir_bus_dispatch.h"
#include "devices/dispatch/bus_ask_later.h"

#include <QCoreApplication>
#include <QDBusServiceWatcher>
#include <QTimer>

namespace {
// A plain short would be promoted to int inside a QVariant and travel as 'i'. Keeping the short
// type makes Qt marshal it as 'n', which the server's short parameters take.
QVariant ShortArg(short value) { return QVariant::fromValue<short>(value); }
} // namespace

CBusFtirDeviceDispatch::CBusFtirDeviceDispatch(int timeoutMs, const QDBusConnection& bus)
    : m_client(kServer, timeoutMs, bus), m_bus(bus)
{
}

CBusFtirDeviceDispatch::CBusFtirDeviceDispatch(const QDBusMessage& created, int timeoutMs, const QDBusConnection& bus)
    : m_client(kServer, created, timeoutMs, bus), m_bus(bus)
{
}

// Callbacks still queued hold their own reference to this flag, so they can read false after the
// driver's memory is gone.
CBusFtirDeviceDispatch::~CBusFtirDeviceDispatch() { *m_alive = false; }

// Can be called again: a later call replaces the handler, and an empty one silences the notice,
// while the watcher from the first call stays in place.
void CBusFtirDeviceDispatch::SetServerLostHandler(std::function<void()> handler)
{
    m_lostHandler = std::move(handler);
    if (m_watcher)
        return;
    // Chosen once, at the first call: the client's own server address when it has one, otherwise
    // the service name. The watcher is not moved if the address changes later.
    const QString server = m_client.GetServerAddress().isEmpty() ? QStringLiteral("Brantis.Document")
                                                                 : m_client.GetServerAddress();
    m_watcher = std::make_unique<QDBusServiceWatcher>(server, m_bus, QDBusServiceWatcher::WatchForUnregistration);
    // The watcher is also the connection's context, and the driver owns it, so this slot cannot
    // run with a dead driver. The timer below has the application as its context and outlives
    // both, hence its copy of the flag.
    QObject::connect(m_watcher.get(), &QDBusServiceWatcher::serviceUnregistered, m_watcher.get(), [this] {
        // The handler may drop this driver: it runs once the watcher's signal is over.
        QTimer::singleShot(0, QCoreApplication::instance(), [this, alive = m_alive] {
            // The flag is tested first because m_lostHandler is itself a member of the driver and
            // may be read only while the driver exists.
            if (!*alive || !m_lostHandler)
                return;
            // A copy: the handler may destroy this driver.
            const std::function<void()> handler = m_lostHandler;
            handler();
        });
    });
}

// Blocks for the reply, then lets Answer unpack it against the signature "i", a 32-bit integer on
// the bus.
int32_t CBusFtirDeviceDispatch::CallLong(const char* method, const QList<QVariant>& args)
{
    return CBusDocumentClient::Answer(m_client.CallMessage(method, args), method, "i").toInt();
}

bool CBusFtirDeviceDispatch::IsAllocated(short alloc) { return m_client.CallBool("IsAllocated", {ShortArg(alloc)}); }
short CBusFtirDeviceDispatch::Allocate(short alloc) { return m_client.CallShort("Allocate", {ShortArg(alloc)}); }
short CBusFtirDeviceDispatch::Deallocate(short alloc) { return m_client.CallShort("Deallocate", {ShortArg(alloc)}); }

short CBusFtirDeviceDispatch::StartCollection(short alloc, bool calibrationScan, bool automaticGain, short gain,
                                              int32_t pointsPerRawScan, short scansToCoAdd)
{
    // The argument types make up the call's signature, here "nbbnin": alloc, the two flags, gain,
    // the points as a 32-bit integer and the scans. Changing a type or the order changes the
    // method the server is asked for. StartCollectionLater must build the same list.
    return m_client.CallShort("StartCollection", {ShortArg(alloc), calibrationScan, automaticGain, ShortArg(gain),
                                                  QVariant::fromValue<int>(pointsPerRawScan), ShortArg(scansToCoAdd)});
}

short CBusFtirDeviceDispatch::StopCollection(short alloc) { return m_client.CallShort("StopCollection", {ShortArg(alloc)}); }

short CBusFtirDeviceDispatch::SetNotifyWindow(short alloc, int32_t windowHandle)
{
    return m_client.CallShort("SetNotifyWindow", {ShortArg(alloc), QVariant::fromValue<int>(windowHandle)});
}

short CBusFtirDeviceDispatch::GetAllocationId() { return m_client.CallShort("GetAllocationId"); }
int32_t CBusFtirDeviceDispatch::GetFullScaleCount(short alloc) { return CallLong("GetFullScaleCount", {ShortArg(alloc)}); }

float CBusFtirDeviceDispatch::GetFullScaleVoltage(short alloc)
{
    // The bus has no float type, so the value arrives as a double and is narrowed here.
    return static_cast<float>(m_client.CallDouble("GetFullScaleVoltage", {ShortArg(alloc)}));
}

double CBusFtirDeviceDispatch::GetLaserWavenumber() { return m_client.CallDouble("GetLaserWavenumber"); }
short CBusFtirDeviceDispatch::GetVersionMajor() { return m_client.CallShort("GetVersionMajor"); }
short CBusFtirDeviceDispatch::GetVersionMinor() { return m_client.CallShort("GetVersionMinor"); }
short CBusFtirDeviceDispatch::GetVersionRevision() { return m_client.CallShort("GetVersionRevision"); }
int32_t CBusFtirDeviceDispatch::GetTimeoutCalibrationLoopCount() { return CallLong("GetTimeoutCalibrationLoopCount"); }
int32_t CBusFtirDeviceDispatch::GetTimeoutStartScanLoopCount() { return CallLong("GetTimeoutStartScanLoopCount"); }
int32_t CBusFtirDeviceDispatch::GetLastTimeoutDelayCount() { return CallLong("GetLastTimeoutDelayCount"); }

int32_t CBusFtirDeviceDispatch::GetLastTimeoutMaximumDelayCount()
{
    return CallLong("GetLastTimeoutMaximumDelayCount");
}

double CBusFtirDeviceDispatch::GetHardwareGain(short gainSetting)
{
    return m_client.CallDouble("GetHardwareGain", {ShortArg(gainSetting)});
}

// The string after the arguments is the reply's D-Bus type and must agree with the template type:
// "b" for bool, "n" for short, "i" for int32_t and "d" for double. The other Later methods follow
// the same pairing.
void CBusFtirDeviceDispatch::IsAllocatedLater(short alloc, DeviceAnswerHandler<bool> done)
{
    AskLater<bool>(m_client, "IsAllocated", {ShortArg(alloc)}, "b", std::move(done));
}

void CBusFtirDeviceDispatch::AllocateLater(short alloc, DeviceAnswerHandler<short> done)
{
    AskLater<short>(m_client, "Allocate", {ShortArg(alloc)}, "n", std::move(done));
}

void CBusFtirDeviceDispatch::GetAllocationIdLater(DeviceAnswerHandler<short> done)
{
    AskLater<short>(m_client, "GetAllocationId", {}, "n", std::move(done));
}

void CBusFtirDeviceDispatch::SetNotifyWindowLater(short alloc, int32_t windowHandle, DeviceAnswerHandler<short> done)
{
    AskLater<short>(m_client, "SetNotifyWindow", {ShortArg(alloc), QVariant::fromValue<int>(windowHandle)}, "n",
                    std::move(done));
}

void CBusFtirDeviceDispatch::StartCollectionLater(short alloc, bool calibrationScan, bool automaticGain, short gain,
                                                  int32_t pointsPerRawScan, short scansToCoAdd,
                                                  DeviceAnswerHandler<short> done)
{
    AskLater<short>(m_client, "StartCollection",
                    {ShortArg(alloc), calibrationScan, automaticGain, ShortArg(gain),
                     QVariant::fromValue<int>(pointsPerRawScan), ShortArg(scansToCoAdd)},
                    "n", std::move(done));
}

void CBusFtirDeviceDispatch::DeallocateLater(short alloc, DeviceAnswerHandler<short> done)
{
    AskLater<short>(m_client, "Deallocate", {ShortArg(alloc)}, "n", std::move(done));
}

void CBusFtirDeviceDispatch::StopCollectionLater(short alloc, DeviceAnswerHandler<short> done)
{
    AskLater<short>(m_client, "StopCollection", {ShortArg(alloc)}, "n", std::move(done));
}

void CBusFtirDeviceDispatch::GetFullScaleCountLater(short alloc, DeviceAnswerHandler<int32_t> done)
{
    AskLater<int32_t>(m_client, "GetFullScaleCount", {ShortArg(alloc)}, "i", std::move(done));
}

void CBusFtirDeviceDispatch::GetFullScaleVoltageLater(short alloc, DeviceAnswerHandler<float> done)
{
    // The server answers a double; the station keeps a float, as the blocking call does.
    AskLater<double>(m_client, "GetFullScaleVoltage", {ShortArg(alloc)}, "d",
                     [done = std::move(done)](const CDeviceAnswer<double>& answer) {
                         CDeviceAnswer<float> voltage;
                         voltage.value = static_cast<float>(answer.value);
                         // The failure is passed on unchanged, so done must check it before using
                         // the voltage, which on a failure is only the converted leftover value.
                         voltage.failure = answer.failure;
                         done(voltage);
                     });
}

namespace {
// The order is tied to Counter() below: entry k names the method whose answer goes into counter k.
// Add or move an entry in both places.
constexpr const char* kTimeoutCounterMethods[] = {"GetTimeoutCalibrationLoopCount", "GetTimeoutStartScanLoopCount",
                                                  "GetLastTimeoutDelayCount", "GetLastTimeoutMaximumDelayCount"};

// The counters read so far and where the reading goes on.
struct CTimeoutCounterReading {
    // Points into the driver, so it may be followed only while driverAlive holds true.
    CBusDocumentClient* client;
    std::shared_ptr<bool> driverAlive;
    DeviceAnswerHandler<CFtirTimeoutCounters> done;
    CDeviceAnswer<CFtirTimeoutCounters> answer;

    // Gives the field for the k-th method, for example k = 2 gives lastDelay, asked with
    // GetLastTimeoutDelayCount. k must be below 4, as it is not checked.
    int32_t& Counter(size_t k)
    {
        int32_t* counters[] = {&answer.value.calibrationLoops, &answer.value.startScanLoops, &answer.value.lastDelay,
                               &answer.value.lastMaximumDelay};
        return *counters[k];
    }
};

// Asks for counter k and, from its answer, for k + 1. The lambda's shared pointer keeps the
// reading alive between the answers, so nothing else has to own it.
void AskTimeoutCounter(const std::shared_ptr<CTimeoutCounterReading>& reading, size_t k)
{
    AskLater<int32_t>(*reading->client, kTimeoutCounterMethods[k], {}, "i",
                      [reading, k](const CDeviceAnswer<int32_t>& count) {
        // Counters read before a failure stay in the answer's value, but the failure marks the
        // whole answer as failed.
        if (count.Failed())
            reading->answer.failure = count.failure;
        else
            reading->Counter(k) = count.value;
        // With four methods the last index is 3. A driver dropped while that last answer was on
        // its way does no harm to the result: all the counters are in, so the answer is still
        // delivered as a success.
        const bool last = k + 1 == std::size(kTimeoutCounterMethods);
        // A driver dropped meanwhile asks nothing more: its server failed.
        if (!count.Failed() && !last && !*reading->driverAlive)
            reading->answer.failure =
                CDispatchException("Sorvane.Dispatch.ServerLost", "the FTIR server connection was dropped");
        // done is called once for the whole reading, either at the first failure or after the last
        // counter. The next question is reached only with the driver alive, which the use of
        // client depends on.
        if (reading->answer.Failed() || last)
            reading->done(reading->answer);
        else
            AskTimeoutCounter(reading, k + 1);
    });
}
} // namespace

void CBusFtirDeviceDispatch::GetTimeoutCountersLater(DeviceAnswerHandler<CFtirTimeoutCounters> done)
{
    // One after another, as the blocking reads: a failure ends the reading there.
    AskTimeoutCounter(std::make_shared<CTimeoutCounterReading>(CTimeoutCounterReading{&m_client, m_alive, std::move(done), {}}), 0);
}

void CBusFtirDeviceDispatch::GetHardwareGainLater(short gainSetting, DeviceAnswerHandler<double> done)
{
    AskLater<double>(m_client, "GetHardwareGain", {ShortArg(gainSetting)}, "d", std::move(done));
}
