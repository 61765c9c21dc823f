#pragma once
// The simulated FTIR server. One document at a time holds the FTIR (others get -1); the holder
// loses it when it leaves the bus. StartCollection answers first; then the server's own loop
// calls the window registered with SetNotifyWindow, at the address that registered it: the
// 16-byte calibration block (CopyData id 1), one raw scan per scan period (id 2, a scene of
// demo gases and water), and the end of the collection (DllMessage(1, 0)), which also follows
// the answer of a StopCollection. A scan lasts
// 1.7 / 2^class seconds of simulated time. Gain settings are the station's 0 to 128 (1x to
// 128x); GetHardwareGain answers a setting's factor.
//
// INI ([Brantis]): Gas (a demo gas name), Amount (ppm*m), Water (amount), or Scene=demo: the
// demo station's path with its drifting gases and methane plume (simulators/scene/demo_scene.h;
// [Scene] Drift, DriftPeriod, Water, PlumePeak, PlumePeriod, PlumeWidth), whose burst height and
// noise are the demo path's unless Noise is given; [Faults]: the fault
// names below = true. Control methods on "/Brantis" ("Brantis.Simulator"), besides the common
// ones: SetFault(s name, b on) with "beam-block", "clipping", "zpd-jitter", "stop-sending",
// "exit-mid-collection"; SetParameter(s name, d value) with "Noise", "Amount", "Water";
// SetErrorCode(s method, n code): the method answers the code; SetCompletionEvent(i type,
// i cause): the event sent in place of the completion (type 1 restores it);
// GetCollectionsStarted() -> i; SetPeakAmplitudes(ad volts): the centre-burst peak of the next
// collections, one value per collection started, in order (0 keeps the scene's); once the
// list is used up (or after an empty list) every collection has the scene's peak again.

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <string>

class CSimulatorHost;
class QDBusServiceWatcher;
class QTimer;

class CBrantisServer : public QObject {
public:
    explicit CBrantisServer(CSimulatorHost& host);
    ~CBrantisServer() override;

private:
    short ErrorCodeOr(const QString& method, short value) const;
    short Allocate(short alloc);
    short Deallocate(short alloc);
    short StartCollection(short alloc, bool calibration, bool autoGain, short gain, int points, short scans);
    short StopCollection(short alloc);
    short SetNotifyWindow(short alloc, int handle);
    short CheckHolder(short alloc) const;
    void Release();
    void NextStep();
    // The next step after the given number of scan periods from the calibration block.
    void StartTimerForStep(int periods);
    void Send(const char* method, const QList<QVariant>& args);

    CSimulatorHost& m_host;
    QDBusConnection m_bus;
    short m_holder = 0;
    short m_nextId = 1;
    QString m_holderAddress;
    QString m_notifyAddress;
    int m_notifyHandle = 0;
    QDBusServiceWatcher* m_watcher = nullptr;
    QTimer* m_timer = nullptr;
    std::map<QString, short> m_errorCodes;
    std::map<std::string, bool> m_faults;
    double m_noise = 20;
    double m_amount = 200;
    double m_water = 1.0;
    std::string m_gas;
    int m_completionType = 1;
    int m_completionCause = 0;
    int m_collectionsStarted = 0;
    std::deque<double> m_peakAmplitudes; // volts, one per collection to come

    // The collection in flight.
    bool m_collecting = false;
    int m_scansLeft = 0;
    int m_scansSent = 0;
    int m_points = 0;
    int m_burst = 0;
    double m_scanMs = 0; // one scan period
    std::chrono::steady_clock::time_point m_collectionStart;
    double m_collectionPeakCounts = 0; // 0: the scene's
    short m_gain = 0;
    bool m_calibration = false;
    bool m_blockSent = false;
    bool m_stopped = false; // StopCollection ended it
    struct CScene;
    std::unique_ptr<CScene> m_scene;
};
