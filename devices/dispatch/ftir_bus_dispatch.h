/*
 * Declares the FTIR driver that talks to its server over D-Bus, in a blocking and a non-blocking
 * form of the calls. Calls go out through m_client, and m_bus serves the watcher that notices the
 * server leaving. The watcher exists only once SetServerLostHandler has been called, so a loss
 * before that goes unreported.
 */
#pragma once
// The FTIR server's driver on the session bus: one document of "Brantis" whose methods map
// one for one onto the driver interface (short 'n', long 'i', BOOL 'b', float and double 'd').

#include "devices/dispatch/bus_document_client.h"
#include "devices/dispatch/ftir_device_dispatch.h"

#include <memory>

class QDBusServiceWatcher;

class CBusFtirDeviceDispatch : public CFtirDeviceDispatch {
public:
    static constexpr const char* kServer = "Brantis";
    // Explicit because both parameters have defaults, so a bare int would otherwise convert to a
    // driver.
    explicit CBusFtirDeviceDispatch(int timeoutMs = CBusDocumentClient::kDefaultTimeoutMs,
                                    const QDBusConnection& bus = QDBusConnection::sessionBus());
    // On the document of CreateDocument's reply (CBusDocumentClient::AskForDocument).
    CBusFtirDeviceDispatch(const QDBusMessage& created, int timeoutMs,
                           const QDBusConnection& bus = QDBusConnection::sessionBus());
    // Defined in the source file, where QDBusServiceWatcher is a complete type: the unique_ptr
    // below cannot delete a type that is only forward declared.
    ~CBusFtirDeviceDispatch() override;

    // The base class keeps the blocking calls protected. Here they are public, so code that holds
    // this concrete type can call them and must handle the exceptions itself.
    bool IsAllocated(short alloc) override;
    short Allocate(short alloc) override;
    short Deallocate(short alloc) override;
    short StartCollection(short alloc, bool calibrationScan, bool automaticGain, short gain, int32_t pointsPerRawScan,
                          short scansToCoAdd) override;
    short StopCollection(short alloc) override;
    short SetNotifyWindow(short alloc, int32_t windowHandle) override;
    short GetAllocationId() override;
    int32_t GetFullScaleCount(short alloc) override;
    float GetFullScaleVoltage(short alloc) override;
    double GetLaserWavenumber() override;
    short GetVersionMajor() override;
    short GetVersionMinor() override;
    short GetVersionRevision() override;
    int32_t GetTimeoutCalibrationLoopCount() override;
    int32_t GetTimeoutStartScanLoopCount() override;
    int32_t GetLastTimeoutDelayCount() override;
    int32_t GetLastTimeoutMaximumDelayCount() override;
    double GetHardwareGain(short gainSetting) override;
    void IsAllocatedLater(short alloc, DeviceAnswerHandler<bool> done) override;
    void AllocateLater(short alloc, DeviceAnswerHandler<short> done) override;
    void GetAllocationIdLater(DeviceAnswerHandler<short> done) override;
    void SetNotifyWindowLater(short alloc, int32_t windowHandle, DeviceAnswerHandler<short> done) override;
    void StartCollectionLater(short alloc, bool calibrationScan, bool automaticGain, short gain,
                              int32_t pointsPerRawScan, short scansToCoAdd, DeviceAnswerHandler<short> done) override;
    void DeallocateLater(short alloc, DeviceAnswerHandler<short> done) override;
    void StopCollectionLater(short alloc, DeviceAnswerHandler<short> done) override;
    void GetFullScaleCountLater(short alloc, DeviceAnswerHandler<int32_t> done) override;
    void GetFullScaleVoltageLater(short alloc, DeviceAnswerHandler<float> done) override;
    void GetTimeoutCountersLater(DeviceAnswerHandler<CFtirTimeoutCounters> done) override;
    void GetHardwareGainLater(short gainSetting, DeviceAnswerHandler<double> done) override;
    // Watches the server's connection: its end calls the handler.
    void SetServerLostHandler(std::function<void()> handler) override;

    // The reference is good only as long as the driver lives.
    const CBusDocumentClient& GetClient() const { return m_client; }

private:
    // Serves the methods that answer a 32-bit integer. The default argument covers those without
    // parameters.
    int32_t CallLong(const char* method, const QList<QVariant>& args = {});
    CBusDocumentClient m_client;
    QDBusConnection m_bus;
    std::unique_ptr<QDBusServiceWatcher> m_watcher;
    // Read when the loss is delivered, not when the watcher is made, so the handler set last is
    // the one called.
    std::function<void()> m_lostHandler;
    // Shared with the callbacks in flight, which keep the flag itself alive after the driver has
    // gone. It starts true and turns false once, in the destructor.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
