/*
 * Plays a spectrometer server that one client holds at a time. The client allocates it, names a
 * notify window and starts a collection; from then on a single-shot timer drives NextStep, which
 * sends a calibration block, then one scan per period, then a completion message, all as bus calls
 * to the client. The methods and the timer steps share the collection's state, and Release,
 * reached by Deallocate or by the holder leaving the bus, ends both the allocation and a running
 * collection.
 */
#include "simulators/ftir/brantis_server.h"

#include "core/util/memory_pool.h"
#include "simulators/bus/simulator_host.h"
#include "simulators/scene/demo_gases.h"
#include "simulators/scene/demo_scene.h"
#include "simulators/scene/scene_synthesiser.h"

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
using Args = QList<QVariant>;

// The refusals are all negative because 0 means success; a caller passes CheckHolder's code on
// unchanged.
constexpr short kAlreadyAllocated = -1;
constexpr short kNotAllocated = -2;
constexpr short kInvalidAllocation = -3;
constexpr short kInvalidWindow = -5;
constexpr short kInProgress = -6;
constexpr short kBufferTooSmall = -9;
constexpr short kAutoGainWithoutCalibration = -14;
constexpr short kInvalidGain = -15;
constexpr short kNotInProgress = -16;
constexpr int kBufferPoints = 32767;
// The gain settings are the station's 1x to 128x (0 takes as 1x); a setting's hardware gain is
// its factor.
constexpr int kHighestGain = 128;
constexpr int kFullScaleCount = 262144;
constexpr double kFullScaleVoltage = 10.0;
// 262144 counts over 10 V is 26214.4 counts per volt, so a peak of 2.5 V becomes 65536 counts.
constexpr double kCountsPerVolt = kFullScaleCount / kFullScaleVoltage;
} // namespace

struct CBrantisServer::CScene {
    // Every collection makes its scene anew; their transforms keep drawing from this one pool, so
    // a scan reuses the buffers of the last instead of faulting in fresh memory.
    CMemoryPool pool;
    // Null until the first StartCollection. It is given the pool's address, so it is declared
    // after the pool and is destroyed before it.
    std::unique_ptr<CSceneSynthesiser> synthesiser;
    // Scene=demo: the demo station's path and its drifting gases.
    bool demo = false;
    CDemoSceneOptions demoOptions;
};

// The methods registered here capture this object, so it must live as long as the host's bus can
// call them. For most INI values the member's present value is the default, so a missing key
// changes nothing.
CBrantisServer::CBrantisServer(CSimulatorHost& host)
    : m_host(host), m_bus(QDBusConnection::sessionBus()), m_timer(new QTimer(this)), m_scene(std::make_unique<CScene>())
{
    QSettings& ini = host.Settings();
    m_gas = ini.value("Brantis/Gas", "").toString().toStdString();
    m_amount = ini.value("Brantis/Amount", m_amount).toDouble();
    m_water = ini.value("Brantis/Water", m_water).toDouble();
    m_scene->demo = ini.value("Brantis/Scene", "").toString() == "demo";
    if (m_scene->demo) {
        CDemoSceneOptions& o = m_scene->demoOptions;
        o.drift = ini.value("Scene/Drift", o.drift).toDouble();
        o.driftPeriod = ini.value("Scene/DriftPeriod", o.driftPeriod).toDouble();
        o.water = ini.value("Scene/Water", o.water).toDouble();
        o.plumePeak = ini.value("Scene/PlumePeak", o.plumePeak).toDouble();
        o.plumePeriod = ini.value("Scene/PlumePeriod", o.plumePeriod).toDouble();
        o.plumeWidth = ini.value("Scene/PlumeWidth", o.plumeWidth).toDouble();
        m_noise = kDemoPathNoiseVolts * kCountsPerVolt;
    }
    // Read after the demo scene's default, so that a Noise in the INI wins in either case. The
    // value is in counts, not volts.
    m_noise = ini.value("Brantis/Noise", m_noise).toDouble();
    // Every name gets an entry, even when false, because SetFault accepts just the names it finds
    // in this map.
    for (const char* name : {"beam-block", "clipping", "zpd-jitter", "stop-sending", "exit-mid-collection"})
        m_faults[name] = ini.value(QString("Faults/") + name, false).toBool();

    // Each step sets the delay to the next one itself; a step that does not start the timer again
    // ends the sequence.
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] { NextStep(); });
    m_watcher = new QDBusServiceWatcher(this);
    m_watcher->setConnection(m_bus);
    m_watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& name) {
        // The name is compared so that the loss of any connection but the present holder's leaves
        // the allocation alone.
        if (name == m_holderAddress)
            Release();
    });

    CSimulatorBus& bus = host.Bus();
    auto shortArg = [](const Args& a, int i) { return a.value(i).value<short>(); };
    bus.AddDocumentMethod("IsAllocated", "n", "b", [this, shortArg](const Args& a) {
        // The test for 0 comes first, since a free server would otherwise answer true to an id of
        // 0.
        return Args{m_holder != 0 && m_holder == shortArg(a, 0)};
    });
    bus.AddDocumentMethod("Allocate", "n", "n", [this, shortArg](const Args& a) {
        // An injected code is answered before the method runs, so the allocation stays as it was.
        // The other methods that consult ErrorCodeOr first work the same way.
        const short code = ErrorCodeOr("Allocate", 0);
        return Args{ShortValue(code != 0 ? code : Allocate(shortArg(a, 0)))};
    });
    bus.AddDocumentMethod("Deallocate", "n", "n", [this, shortArg](const Args& a) {
        const short code = ErrorCodeOr("Deallocate", 0);
        return Args{ShortValue(code != 0 ? code : Deallocate(shortArg(a, 0)))};
    });
    bus.AddDocumentMethod("StartCollection", "nbbnin", "n", [this, shortArg](const Args& a) {
        const short code = ErrorCodeOr("StartCollection", 0);
        if (code != 0)
            return Args{ShortValue(code)};
        return Args{ShortValue(StartCollection(shortArg(a, 0), a.value(1).toBool(), a.value(2).toBool(),
                                               shortArg(a, 3), a.value(4).toInt(), shortArg(a, 5)))};
    });
    bus.AddDocumentMethod("StopCollection", "n", "n", [this, shortArg](const Args& a) {
        const short code = ErrorCodeOr("StopCollection", 0);
        return Args{ShortValue(code != 0 ? code : StopCollection(shortArg(a, 0)))};
    });
    bus.AddDocumentMethod("SetNotifyWindow", "ni", "n", [this, shortArg](const Args& a) {
        const short code = ErrorCodeOr("SetNotifyWindow", 0);
        return Args{ShortValue(code != 0 ? code : SetNotifyWindow(shortArg(a, 0), a.value(1).toInt()))};
    });
    bus.AddDocumentMethod("GetAllocationId", "", "n",
                          [this](const Args&) { return Args{ShortValue(ErrorCodeOr("GetAllocationId", m_holder))}; });
    bus.AddDocumentMethod("GetFullScaleCount", "n", "i", [](const Args&) { return Args{kFullScaleCount}; });
    bus.AddDocumentMethod("GetFullScaleVoltage", "n", "d", [](const Args&) { return Args{kFullScaleVoltage}; });
    bus.AddDocumentMethod("GetLaserWavenumber", "", "d", [](const Args&) { return Args{kDemoPathLaser}; });
    bus.AddDocumentMethod("GetVersionMajor", "", "n", [](const Args&) { return Args{ShortValue(3)}; });
    bus.AddDocumentMethod("GetVersionMinor", "", "n", [](const Args&) { return Args{ShortValue(2)}; });
    bus.AddDocumentMethod("GetVersionRevision", "", "n", [](const Args&) { return Args{ShortValue(7)}; });
    int counter = 0;
    for (const char* name : {"GetTimeoutCalibrationLoopCount", "GetTimeoutStartScanLoopCount",
                             "GetLastTimeoutDelayCount", "GetLastTimeoutMaximumDelayCount"}) {
        // The four answers are 100, 101, 102 and 103 in the order listed, so they can be told
        // apart. The value is captured by copy because the loop variable is gone when the method
        // is called.
        const int value = 100 + counter++;
        bus.AddDocumentMethod(name, "", "i", [value](const Args&) { return Args{value}; });
    }
    bus.AddDocumentMethod("GetHardwareGain", "n", "d", [shortArg](const Args& a) {
        const short gain = shortArg(a, 0);
        // The answer is a double, so a bad setting is reported as a bus error instead of a
        // negative code. 0 answers 1.0, 4 answers 4.0 and 129 is refused.
        if (gain < 0 || gain > kHighestGain)
            throw CSimulatorError("org.freedesktop.DBus.Error.InvalidArgs", "no such gain setting");
        return Args{static_cast<double>(std::max<short>(gain, 1))};
    });

    AddFaultAndParameterMethods(
        bus,
        [this](const std::string& name, bool on) {
            auto found = m_faults.find(name);
            if (found == m_faults.end())
                return false;
            found->second = on;
            return true;
        },
        [this](const std::string& name, double value) {
            // Noise is read for each scan and so acts on a running collection. Amount and Water go
            // into the scene when a collection starts, and the demo scene does not use them.
            if (name == "Noise") m_noise = value;
            else if (name == "Amount") m_amount = value;
            else if (name == "Water") m_water = value;
            else return false;
            return true;
        });
    bus.AddControlMethod("SetErrorCode", "sn", "", [this](const Args& a) {
        // The code stays in force for later calls until it is set to 0, which ErrorCodeOr treats
        // as no injection.
        m_errorCodes[a.value(0).toString()] = a.value(1).value<short>();
        return Args{};
    });
    bus.AddControlMethod("SetCompletionEvent", "ii", "", [this](const Args& a) {
        m_completionType = a.value(0).toInt();
        m_completionCause = a.value(1).toInt();
        return Args{};
    });
    bus.AddControlMethod("GetCollectionsStarted", "", "i", [this](const Args&) { return Args{m_collectionsStarted}; });
    bus.AddControlMethod("SetPeakAmplitudes", "ad", "", [this](const Args& a) {
        // The whole list is checked before it replaces the queue, so a refused list leaves the
        // earlier queue intact. An empty list clears it.
        const QList<double> volts = qdbus_cast<QList<double>>(a.value(0));
        for (double v : volts)
            if (!std::isfinite(v) || v < 0 || v > kFullScaleVoltage)
                throw CSimulatorError("org.freedesktop.DBus.Error.InvalidArgs", "a peak amplitude is 0 to 10 volts");
        m_peakAmplitudes.assign(volts.begin(), volts.end());
        return Args{};
    });
}

// Defaulted here because deleting the scene needs the complete CScene type.
CBrantisServer::~CBrantisServer() = default;

short CBrantisServer::ErrorCodeOr(const QString& method, short value) const
{
    auto found = m_errorCodes.find(method);
    return found != m_errorCodes.end() && found->second != 0 ? found->second : value;
}

// Answers 0 for the holder, so callers can return on any other value. The free server is tested
// first, so an id of 0 can never pass as the holder.
short CBrantisServer::CheckHolder(short alloc) const
{
    if (m_holder == 0)
        return kNotAllocated;
    return alloc == m_holder ? 0 : kInvalidAllocation;
}

short CBrantisServer::Allocate(short alloc)
{
    // The holder may allocate again with its own id and gets 0 with nothing changed. An id of 0
    // asks for a new one, so it is refused while the server is held.
    if (m_holder != 0 && m_holder != alloc)
        return kAlreadyAllocated;
    if (m_holder == 0) {
        m_holder = alloc != 0 ? alloc : m_nextId++;
        // Ids stay above 0, since 0 stands for no holder; a counter that has wrapped starts again
        // at 1.
        if (m_nextId <= 0)
            m_nextId = 1;
        m_holderAddress = m_host.Bus().CurrentCall().service();
        m_notifyHandle = 0;
        // Without a caller's address there is nothing to watch, and the allocation lasts until
        // Deallocate.
        if (!m_holderAddress.isEmpty())
            m_watcher->setWatchedServices({m_holderAddress});
    }
    return 0;
}

// A running collection ends here without a completion message, because the timer is stopped.
// Clearing the handle makes the next holder call SetNotifyWindow before it can start.
void CBrantisServer::Release()
{
    m_timer->stop();
    m_collecting = false;
    m_holder = 0;
    m_notifyHandle = 0;
    m_holderAddress.clear();
    m_watcher->setWatchedServices({});
}

short CBrantisServer::Deallocate(short alloc)
{
    if (const short check = CheckHolder(alloc))
        return check;
    Release();
    return 0;
}

short CBrantisServer::SetNotifyWindow(short alloc, int handle)
{
    if (const short check = CheckHolder(alloc))
        return check;
    if (handle <= 0)
        return kInvalidWindow;
    // The handle becomes the last part of the object path that Send calls: 42 gives
    // /Sorvane/FtirEvents/42. Send reads handle and address for each message, so a change during a
    // collection applies from the next one.
    m_notifyHandle = handle;
    m_notifyAddress = m_host.Bus().CurrentCall().service();
    return 0;
}

short CBrantisServer::StopCollection(short alloc)
{
    if (const short check = CheckHolder(alloc))
        return check;
    if (!m_collecting)
        return kNotInProgress;
    // The collection ends here: its completion follows the answer, as after its last scan.
    m_timer->stop();
    m_scansLeft = 0;
    // With the block marked as sent and no scans left, NextStep goes straight to the completion,
    // even when the stop came before the calibration block. m_collecting stays true until then, so
    // a new start is refused in between.
    m_blockSent = true;
    m_stopped = true;
    m_timer->start(0);
    return 0;
}

// All checks come before any state changes, so a refused start leaves the queue of peaks, the
// counter and a running collection untouched.
short CBrantisServer::StartCollection(short alloc, bool calibration, bool autoGain, short gain, int points, short scans)
{
    if (const short check = CheckHolder(alloc))
        return check;
    if (m_notifyHandle <= 0)
        return kInvalidWindow;
    if (m_collecting)
        return kInProgress;
    if (points < 1 || points > kBufferPoints)
        return kBufferTooSmall;
    if (autoGain && !calibration)
        return kAutoGainWithoutCalibration;
    // With automatic gain the gain argument is ignored, so it is not checked.
    if (!autoGain && (gain < 0 || gain > kHighestGain))
        return kInvalidGain;

    const int frame = points > 4096 ? points - 4096 : points;
    // Each halving of the frame raises the class by one and halves the scan time. 20480 points
    // give a frame of 16384 and class 1; 4096 points give class 3. The clamp keeps very short
    // frames at class 6.
    const int resolutionClass = std::clamp(static_cast<int>(std::lround(std::log2(32768.0 / frame))), 0, 6);
    CSceneSettings settings;
    if (m_scene->demo) {
        // The amounts of the collection's start hold for its scans.
        const double now = static_cast<double>(m_host.Clock().NowMs()) / 1000.0;
        settings = DemoPathSettings(DemoSceneAmounts(m_scene->demoOptions, now), m_scene->demoOptions.water);
    } else {
        settings.pointCount = frame;
        settings.waterAmount = m_water;
        // An empty name takes the first demo gas. An unknown name finds none, and the scene keeps
        // its default gases.
        if (const CDemoGas* gas = FindDemoGas(m_gas.empty() ? DemoGases().front().name : m_gas))
            settings.gases = DemoSceneGases(*gas, m_amount);
    }
    m_scene->synthesiser = std::make_unique<CSceneSynthesiser>(settings, &m_scene->pool);

    // The next queued peak amplitude holds for this collection's scans; without one the scene's.
    m_collectionPeakCounts = 0;
    if (!m_peakAmplitudes.empty()) {
        m_collectionPeakCounts = m_peakAmplitudes.front() * kCountsPerVolt;
        m_peakAmplitudes.pop_front();
    }

    ++m_collectionsStarted;
    m_collecting = true;
    m_points = points;
    // 20480 points put the burst at 2048, and 4096 points put it at 512.
    m_burst = points > 4096 ? 2048 : points / 8;
    // A negative count becomes 0: the calibration block is sent and the completion follows one
    // period later.
    m_scansLeft = std::max<int>(0, scans);
    m_scansSent = 0;
    m_gain = autoGain ? 4 : gain;
    m_calibration = calibration;
    m_blockSent = false;
    m_stopped = false;
    // The lower limit keeps the division below from dividing by zero. Class 1 lasts 850 ms at
    // scale 1 and 85 ms at scale 10.
    const double scale = std::max(1e-6, m_host.Clock().GetTimeScale());
    m_scanMs = 1700.0 / (1 << resolutionClass) / scale;
    // The answer goes out first; the loop starts from the event loop after it.
    m_timer->start(0);
    return 0;
}

// The call is sent without waiting for a reply, so a slow client does not hold up the steps.
// Auto-start is off so that a client that has gone is not launched by a message.
void CBrantisServer::Send(const char* method, const QList<QVariant>& args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_notifyAddress, QString("/Sorvane/FtirEvents/%1").arg(m_notifyHandle),
                                                       "Sorvane.FtirEvents", method);
    call.setArguments(args);
    call.setAutoStartService(false);
    m_bus.send(call);
}

void CBrantisServer::StartTimerForStep(int periods)
{
    // The steps keep the instrument's pace from the calibration block: the time spent making
    // and sending a scan is not added to every period.
    const auto due = m_collectionStart + std::chrono::duration<double, std::milli>(m_scanMs * periods);
    // The due time is absolute, so rounding down to whole milliseconds does not add up over the
    // scans. A step already late gives a negative rest, which becomes 0 and runs at once.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
    m_timer->start(static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count())));
}

// Does one step per timeout. For three scans the block goes out at 0, the scans at periods 1, 2
// and 3, and the completion at period 4.
void CBrantisServer::NextStep()
{
    if (!m_collecting)
        return;
    if (!m_blockSent) {
        // The block holds the burst position in bytes 0 to 3, the sign in 4 to 7, the gain in 8
        // and 9 and the calibration flag in 10 and 11, in the machine's byte order; the last four
        // stay 0.
        uint8_t block[16] = {};
        const int32_t zpd = m_burst;
        const int32_t sign = 1;
        const uint16_t gain = static_cast<uint16_t>(m_gain);
        const uint16_t valid = m_calibration ? 1 : 0;
        std::memcpy(block, &zpd, 4);
        std::memcpy(block + 4, &sign, 4);
        std::memcpy(block + 8, &gain, 2);
        std::memcpy(block + 10, &valid, 2);
        Send("CopyData", {1, QByteArray(reinterpret_cast<const char*>(block), 16)});
        m_blockSent = true;
        // The scans' periods run from the calibration block.
        m_collectionStart = std::chrono::steady_clock::now();
        StartTimerForStep(1);
        return;
    }
    if (m_scansLeft > 0) {
        // The timer is not started again, so m_collecting stays true and new starts are refused
        // until StopCollection or Release. The first scan still goes out.
        if (m_faults["stop-sending"] && m_scansSent > 0)
            return; // the collection never ends
        if (m_faults["exit-mid-collection"]) {
            // The calibration block went out; the process ends before the first scan.
            ExitAfterWhatWasSent(m_bus, 4);
        }
        // With jitter a burst at 2048 moves to 2008, 2088, 2008 and so on, while the calibration
        // block has already announced 2048.
        const int burst = m_burst + (m_faults["zpd-jitter"] ? ((m_scansSent % 2) ? 40 : -40) : 0);
        // The seed depends only on the collection and scan numbers, so the same sequence of calls
        // repeats its seeds: the third collection starts with 3001, then 3002.
        const unsigned seed = static_cast<unsigned>(m_collectionsStarted * 1000 + m_scansSent + 1);
        CRawScanOptions options = DemoPathRawScanOptions(m_points, burst, kCountsPerVolt, seed);
        if (!m_scene->demo) options.peakCounts = 30000;
        // Comes last so that a queued peak wins over both the demo scene's and the fixed one.
        if (m_collectionPeakCounts > 0) options.peakCounts = m_collectionPeakCounts;
        options.noiseCounts = m_noise;
        options.clipAt = m_faults["clipping"] ? 10000 : 0;
        options.beamBlock = m_faults["beam-block"] ? 0.001 : 1.0;
        const std::vector<int32_t> scan = m_scene->synthesiser->RawScan(options);
        // The byte array copies the samples, four bytes each, so the scan may go out of scope
        // after the call.
        Send("CopyData", {2, QByteArray(reinterpret_cast<const char*>(scan.data()), static_cast<int>(scan.size() * 4))});
        ++m_scansSent;
        --m_scansLeft;
        StartTimerForStep(m_scansSent + 1);
        return;
    }
    // The allocation and the notify window remain, so the holder can start the next collection
    // directly.
    m_collecting = false;
    // A stopped collection ends normally; the injected completion stands for its scans' end.
    if (m_stopped)
        Send("DllMessage", {1, 0});
    else
        Send("DllMessage", {m_completionType, m_completionCause});
}
