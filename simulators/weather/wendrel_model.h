#pragma once
// The weather station behind "Wendrel.Document": a collection started for some seconds has its
// readings ready when they have passed (in the simulator's time). The wind turns at a set rate;
// speed, its direction's standard deviation (sigma theta), the temperature in degrees
// Fahrenheit, the humidity in percent, the pressure in millibar and the further value 12 are
// set values. The reading's date and time are those of the collection's end.
//
// Faults: "never-ready" (a collection's readings never become ready); the I/O status the
// server reports is a set value (0 success, 1 cannot establish communication, 2 communication
// failure, others unknown).

#include "simulators/bus/simulator_clock.h"

#include <cstdint>
#include <string>
#include <vector>

struct SWendrelParameters {
    double temperatureF = 68.0;
    double humidity = 45.0;
    double pressureMbar = 1013.0;
    double windSpeed = 6.0;
    double windDirection = 200.0;  // degrees at the simulator's start
    double windTurnRate = 1.5;     // degrees per minute
    double windSigma = 12.0;       // degrees
    double value12 = 3.0;
    int ioStatus = 0;
    std::vector<std::string> stationKinds{"Tower station", "Portable mast"};
};

class CWendrelModel {
public:
    CWendrelModel(const ISimulatorClock& clock, const SWendrelParameters& parameters = {});

    // The methods of "Wendrel.Document".
    bool Initialize(short commPort, short stationKind);
    bool StartDataCollection(short seconds);
    bool IsDataReady() const;
    bool IsInitialized() const { return m_initialized; }
    short GetIoStatus() const { return static_cast<short>(m_p.ioStatus); }
    short GetStationKindCount() const { return static_cast<short>(m_p.stationKinds.size()); }
    std::string GetStationKindName(short kind) const;
    // The readings of the last finished collection.
    double GetTemperature() const { return m_p.temperatureF; }
    double GetReadingDate() const;
    double GetReadingTime() const;
    double GetReadingSeconds() const;
    double GetWindSpeed() const { return m_p.windSpeed; }
    double GetWindDirection() const;
    double GetWindDirectionStdDev() const { return m_p.windSigma; }
    double GetHumidity() const { return m_p.humidity; }
    double GetPressure() const { return m_p.pressureMbar; }
    double GetValue12() const { return m_p.value12; }

    // Control.
    bool SetFault(const std::string& name, bool on);
    bool SetParameter(const std::string& name, double value);
    int GetCollectionsStarted() const { return m_collections; }
    short GetLastStationKind() const { return m_stationKind; }
    short GetLastCommPort() const { return m_commPort; }

private:
    const ISimulatorClock& m_clock;
    SWendrelParameters m_p;
    int64_t m_startMs;
    bool m_initialized = false;
    short m_commPort = -1;
    short m_stationKind = -1;
    bool m_collecting = false;
    int64_t m_readyMs = 0;
    bool m_neverReady = false;
    int m_collections = 0;
};
