#pragma once
// The weather station (device kind 2, "WTHR"), reached through the server "Wendrel.Document".
// It keeps its own device status and the server's I/O status; together they give its status
// text and its colour. Its settings: "WeatherStation"/"CommPort" (machine-wide store with the
// per-user fallback, 0 = COM1) and "WeatherStation"/"WeatherStationKind" (machine-wide store).
//
// A server that refuses a call or has left the bus is the device's failure: device status 4
// ("Device error"), logged with the bus error, the driver dropped; the run goes on without
// weather for that frame, and the next use attaches and connects again.

#include "devices/dispatch/weather_station_dispatch.h"
#include "devices/site/device.h"
#include "devices/site/server_attachment.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDispatchException;

// The readings of one finished collection, read from the server in the order the frame is
// stamped in (ready flag, date, time, seconds, 12, 1, 9, 6, 7, 8, 10). Not ready when the data
// was not ready or the server failed.
class CWeatherReadings : public IWeatherReadings {
public:
    bool IsDataReady() override { return ready; }
    float GetReadingDate() override { return date; }
    float GetReadingTime() override { return time; }
    float GetReadingSeconds() override { return seconds; }
    float GetTemperature() override { return temperature; }
    float GetHumidity() override { return humidity; }
    float GetWindSpeed() override { return windSpeed; }
    float GetWindDirection() override { return windDirection; }
    float GetWindDirectionStdDev() override { return windDirectionStdDev; }
    float GetPressure() override { return pressure; }
    float GetAuxiliaryValue() override { return value12; }

    bool ready = false;
    float date = 0, time = 0, seconds = 0, value12 = 0, temperature = 0, humidity = 0, windSpeed = 0,
          windDirection = 0, windDirectionStdDev = 0, pressure = 0;
};

class CWeatherStation : public CDevice {
public:
    enum DeviceStatus { kStatusNone = 0, kStatusNormal = 1, kStatusTimedOut = 2, kStatusFailedTimedOuts = 3,
                        kStatusDeviceError = 4 };
    enum IoStatus { kIoSuccess = 0, kIoCannotEstablish = 1, kIoCommunicationFailure = 2, kIoUnknown = 255 };
    static constexpr int kConsecutiveTimeOutLimit = 4;

    // Reads the comm port and the station kind.
    // The server's driver is made by the factory (none: the server is not there).
    explicit CWeatherStation(IDispatchFactory* dispatch = nullptr, const CDeviceServices& services = {});
    ~CWeatherStation() override;

    std::string GetStatusText() const override;
    QRgb GetIndicatorColor() const override;
    void GetStatusTip(const std::string& prefix, std::string& labels, std::string& values) const override;
    std::string GetShortName() const override { return "WTHR"; }
    // Connected = the server's IsInitialized, else its Initialize with the comm port and kind.
    bool Connect() override;

    // TRUE when attached already; else makes the driver, and on failure leaves "Attaching to the
    // weather station server failed." in Report() and returns FALSE.
    bool AttachServer();
    // AttachServer and Connect without waiting for the server: done gets what each returns (the
    // failure of a call is the server's, as in Connect), through the event loop on the bus.
    void AttachServerLater(std::function<void(bool attached)> done);
    void ConnectLater(std::function<void(bool connected)> done);
    // What a failed attach has to tell the user, for the caller facing the user to show.
    CUserReport& Report() { return m_server.Report(); }
    bool IsAttached() const { return m_server.IsAttached(); }
    // The driver (null while not attached).
    CWeatherStationDispatch* GetDispatch() const { return m_server.Get(); }

    // 1 clears the time-out count; 2 counts a time-out and becomes 3 at the fourth in a row.
    // Statuses other than 0 and 1 are logged. Refreshes the weather indicator.
    void SetDeviceStatus(int status);
    int GetDeviceStatus() const { return m_nDeviceStatus; }
    // Reads the server's I/O status (values other than 0, 1 and 2 become 255); other than 0 is
    // logged. Refreshes the weather indicator.
    void UpdateIoStatus();
    int GetIoStatus() const { return m_nIoStatus; }
    int GetConsecutiveTimeOutCount() const { return m_nConsecutiveTimeOuts; }

    // Starts a collection over that many seconds; false when it did not start or the server
    // failed (the caller reports it with device status 4). Attaches and connects again first
    // when a failure had dropped the server.
    bool StartDataCollection(short seconds);
    // StartDataCollection without waiting for the server: done gets the same answer through the
    // event loop (at once with an in-process driver, or when the server cannot be attached).
    // Not called once the device is gone.
    void StartDataCollectionLater(short seconds, std::function<void(bool started)> done);
    // The readings of the running collection are there. False when the server failed (device
    // status 4, and IsAttached() is false: there is nothing to wait for).
    bool IsDataReady();
    // Asks the server for the running collection's I/O status, ready flag and readings without
    // waiting; done runs once they are in, and while it runs UpdateIoStatus, IsDataReady and the
    // driver's readings answer from them (at once when no server is attached or its driver
    // asks nothing ahead). Not called once the device is gone.
    void PollLater(std::function<void()> done);
    // The readings of the finished collection (not ready when the server failed: status 4).
    CWeatherReadings TakeReadings();
    // The same readings with the server's failure as the answer, the device left as it is (the
    // caller decides what a failure does to it); not ready, without a failure, when no server is
    // attached.
    CDeviceAnswer<CWeatherReadings> ReadReadings();

    // The kind names of the server, an empty one as "Unknown weather station kind (%d)"; none
    // when the server cannot be attached (the attach's box is then in Report()).
    std::vector<std::string> GetStationKindNames();

    short GetCommPort() const { return m_nCommPort; }
    short GetStationKind() const { return m_nStationKind; }
    // Stores both values and writes them to the machine-wide store.
    void SetSettings(short commPort, short stationKind);

    static std::string GetDeviceStatusText(int status);
    static std::string GetIoStatusText(int status);
    static QRgb GetDeviceStatusColor(int status);
    static QRgb GetIoStatusColor(int status);

private:
    // The server's failure, logged with the bus error: the driver dropped and the device not
    // connected (DropServer), and device status 4 (ServerFailed).
    void DropServer(const CDispatchException& error);
    void ServerFailed(const CDispatchException& error);

    CServerAttachment<CWeatherStationDispatch> m_server;
    int m_nDeviceStatus = kStatusNone;
    int m_nIoStatus = kIoSuccess;
    short m_nCommPort = 0;
    short m_nStationKind = 0;
    int m_nConsecutiveTimeOuts = 0;
    // Which driver an answer that did not wait is of: one dropped meanwhile had its failure
    // logged then. Answers that come once the device is gone are not looked at.
    unsigned m_driverNumber = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
