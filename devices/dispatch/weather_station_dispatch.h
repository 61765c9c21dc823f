#pragma once
// The weather station server "Wendrel.Document" as the station calls it. Every call may throw
// CDispatchException. The readings of a finished collection are what a frame's scan header is
// stamped with, so the driver is also the interferogram's source of weather readings; the
// further reading (the server's value 12) is the auxiliary value.

#include "core/interferogram/interferogram_environment.h"
#include "devices/dispatch/device_answer.h"

#include <functional>
#include <string>

class CWeatherStationDispatch : public IWeatherReadings {
public:
    ~CWeatherStationDispatch() override = default;

    float GetTemperature() override = 0;      // degrees Fahrenheit
    float GetReadingDate() override = 0;      // month x 100 + day
    float GetReadingTime() override = 0;      // hour x 100 + minute
    float GetReadingSeconds() override = 0;
    float GetWindSpeed() override = 0;
    float GetWindDirection() override = 0;     // degrees
    float GetWindDirectionStdDev() override = 0;
    float GetHumidity() override = 0;          // percent
    float GetPressure() override = 0;          // millibar
    virtual float GetValue12() = 0;
    float GetAuxiliaryValue() final { return GetValue12(); }

    // TRUE when the station is ready.
    virtual bool Initialize(short commPortIndex, short stationKind) = 0;
    // Starts a collection over that many seconds; false when it did not start.
    virtual bool StartDataCollection(short seconds) = 0;
    // StartDataCollection without waiting for the server (here answered at once).
    virtual void StartDataCollectionLater(short seconds, DeviceAnswerHandler<bool> done)
    {
        AnswerNow<bool>([this, seconds] { return StartDataCollection(seconds); }, done);
    }
    bool IsDataReady() override = 0;
    // A poll of a running collection without waiting: the I/O status, the ready flag and the
    // readings asked together; done runs once all are in, and while it runs GetIoStatus,
    // IsDataReady and the readings answer from them (a failure is thrown where its value is
    // read, as the call would have). Here nothing is asked ahead: done runs at once.
    virtual void PollLater(std::function<void()> done) { done(); }
    virtual bool IsInitialized() = 0;
    // The connection's calls without waiting (here answered at once).
    virtual void IsInitializedLater(DeviceAnswerHandler<bool> done)
    {
        AnswerNow<bool>([this] { return IsInitialized(); }, done);
    }
    virtual void InitializeLater(short commPortIndex, short stationKind, DeviceAnswerHandler<bool> done)
    {
        AnswerNow<bool>([this, commPortIndex, stationKind] { return Initialize(commPortIndex, stationKind); }, done);
    }
    virtual short GetIoStatus() = 0;
    virtual short GetStationKindCount() = 0;
    virtual std::string GetStationKindName(short kind) = 0;
};
