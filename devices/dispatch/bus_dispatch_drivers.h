#pragma once
// The session-bus drivers of the four device servers: each holds one document of its server
// and maps the driver interface's methods onto the server's methods one for one (16-bit
// integers as 'n', floats and doubles as 'd', BOOL as 'b', strings as 's'), except that the
// weather station's readings and the liquid-nitrogen controller's state values are read
// together, one call a poll (bus_state_snapshot.h).

#include "devices/dispatch/bus_document_client.h"
#include "devices/dispatch/bus_state_snapshot.h"
#include "devices/dispatch/dcs_dispatch.h"
#include "devices/dispatch/ln2_controller_dispatch.h"
#include "devices/dispatch/positioner_dispatch.h"
#include "devices/dispatch/weather_station_dispatch.h"

#include <memory>

class CBusWeatherStationDispatch : public CWeatherStationDispatch {
public:
    static constexpr const char* kServer = "Wendrel";
    explicit CBusWeatherStationDispatch(int timeoutMs = CBusDocumentClient::kDefaultTimeoutMs);
    // On the document of CreateDocument's reply (CBusDocumentClient::AskForDocument).
    CBusWeatherStationDispatch(const QDBusMessage& created, int timeoutMs);

    float GetTemperature() override;
    float GetReadingDate() override;
    float GetReadingTime() override;
    float GetReadingSeconds() override;
    float GetWindSpeed() override;
    float GetWindDirection() override;
    float GetWindDirectionStdDev() override;
    float GetHumidity() override;
    float GetPressure() override;
    float GetValue12() override;
    bool Initialize(short commPortIndex, short stationKind) override;
    bool StartDataCollection(short seconds) override;
    void StartDataCollectionLater(short seconds, DeviceAnswerHandler<bool> done) override;
    bool IsDataReady() override;
    void PollLater(std::function<void()> done) override;
    bool IsInitialized() override;
    void IsInitializedLater(DeviceAnswerHandler<bool> done) override;
    void InitializeLater(short commPortIndex, short stationKind, DeviceAnswerHandler<bool> done) override;
    short GetIoStatus() override;
    short GetStationKindCount() override;
    std::string GetStationKindName(short kind) override;

private:
    // Reading index of GetReadings, or the reading's own method.
    float Reading(int index, const char* method);
    // Any other call: the readings may be new after it.
    CBusDocumentClient& Client();
    // The answers of a poll while its done runs (null otherwise).
    struct CPoll;
    const CPoll* Polled() const;
    CBusDocumentClient m_client;
    CBusStateSnapshot m_readings{"GetReadings", "dddddddddd"};
    std::shared_ptr<CPoll> m_poll;
};

// MoveToPosition goes out with three arguments first; when the server's bus layer refuses that
// form (UnknownMethod or InvalidArgs, nothing having run), the same call goes out at once with a
// fourth argument FALSE. Any other error is the server's own and is not retried.
class CBusPositionerDispatch : public CPositionerDispatch {
public:
    explicit CBusPositionerDispatch(int timeoutMs = CBusDocumentClient::kDefaultTimeoutMs);

    bool InitializePositioner(short commPortIndex) override;
    bool MoveToPosition(float azimuth, float elevation, bool flag) override;
    bool ReadPosition() override;
    float GetCurrentAzimuth() override;
    float GetCurrentElevation() override;
    bool IsPositionerAtSpecifiedPosition() override;
    bool IsPositionerInitialized() override;
    bool IsPositionerCommandComplete() override;

private:
    CBusDocumentClient m_client;
};

class CBusLn2ControllerDispatch : public CLn2ControllerDispatch {
public:
    static constexpr const char* kServer = "Colvey";
    explicit CBusLn2ControllerDispatch(int timeoutMs = CBusDocumentClient::kDefaultTimeoutMs);
    // On the document of CreateDocument's reply (CBusDocumentClient::AskForDocument).
    CBusLn2ControllerDispatch(const QDBusMessage& created, int timeoutMs);
    ~CBusLn2ControllerDispatch() override { *m_alive = false; }

    bool IsProbe2Valid() override;
    float GetDetectorLevel() override;
    float GetDetectorLossRate() override;
    float GetSupplyLevel() override;
    float GetSupplyLossRate() override;
    short GetFillStatus() override;
    bool SetFillStatus(short request) override;
    bool Initialize(short commPortIndex) override;
    bool IsInitialized() override;
    bool AreStateValuesValid() override;
    bool ReadStateValues() override;
    bool IsCommandComplete() override;
    void ReadStateValuesLater(DeviceAnswerHandler<bool> done) override;
    void IsCommandCompleteLater(DeviceAnswerHandler<bool> done) override;
    // AreStateValuesValid and GetStateValues sent together; a server without GetStateValues is
    // then asked one value a call.
    void GetStateValuesLater(DeviceAnswerHandler<CLn2StateValues> done) override;
    void GetFillStatusLater(DeviceAnswerHandler<short> done) override;
    void SetFillStatusLater(short request, DeviceAnswerHandler<bool> done) override;
    void IsInitializedLater(DeviceAnswerHandler<bool> done) override;
    void InitializeLater(short commPortIndex, DeviceAnswerHandler<bool> done) override;

private:
    // State value index of GetStateValues, or the value's own method.
    QVariant StateValue(int index, const char* method, const char* signature);
    // Any other call: the state values may be new after it.
    CBusDocumentClient& Client();
    // The values asked one a call, in the order the station reads them.
    void GetStateValuesOneByOne(DeviceAnswerHandler<CLn2StateValues> done);
    CBusDocumentClient m_client;
    CBusStateSnapshot m_state{"GetStateValues", "bdddd"};
    // Answers still on their way find the driver gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class CBusDcsDispatch : public CDcsDispatch {
public:
    explicit CBusDcsDispatch(int timeoutMs = CBusDocumentClient::kDefaultTimeoutMs);

    bool IsHardwarePresent() override;
    void IsHardwarePresentLater(DeviceAnswerHandler<bool> done) override;
    short WriteLevel(short board, short channel, double level) override;
    // The answer comes back through the event loop: the frame that wrote does not wait for it.
    void WriteLevelLater(short board, short channel, double level,
                         std::function<void(const CDispatchException*)> done) override;
    short GetBoardCount() override;
    short GetChannelCount(short board) override;

private:
    CBusDocumentClient m_client;
};
