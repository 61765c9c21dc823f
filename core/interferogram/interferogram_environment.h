#pragma once
// What the interferogram reaches of the application while it collects: the main frame's
// beam-block window and sound, the diagnostics switch and folder of discarded scans, the
// clock, and the weather station's readings. The live collection hands its environment to the
// interferograms it fills (the main frame gives the station its own); the default saves no
// discarded scan, finds the folder in the file locations and does nothing for the others. The
// station's environment (app/document/live) reads the diagnostics switch from the profile.

#include "core/util/system_utils.h"

#include <cstdint>
#include <string>

class IInterferogramEnvironment {
public:
    virtual ~IInterferogramEnvironment() = default;
    // The main frame's beam-block entry of a document (amplitude and threshold in volts).
    virtual void ReportBeamBlock(const std::string& documentPath, float amplitude, float threshold) = 0;
    virtual void ClearBeamBlock(const std::string& documentPath) = 0;
    // The sound of event 0, "BeamBlockDetected", when it is enabled.
    virtual void PlayBeamBlockSound() = 0;
    // The diagnostics option "SaveDiscardedScans".
    virtual bool SaveDiscardedScans() = 0;
    // The folder of file location 2 (status logs and discarded scans), ending in '/'.
    virtual std::string GetDiscardFolder() = 0;
    // Seconds since 1970.
    virtual int64_t Now() = 0;
    // What answers the room left in the discard folder; none: the file system.
    virtual DiskSpaceQuery DiskSpace() { return {}; }
};

class CDefaultInterferogramEnvironment : public IInterferogramEnvironment {
public:
    void ReportBeamBlock(const std::string&, float, float) override {}
    void ClearBeamBlock(const std::string&) override {}
    void PlayBeamBlockSound() override {}
    bool SaveDiscardedScans() override { return false; }
    std::string GetDiscardFolder() override;
    int64_t Now() override;
};

// The weather station's readings of the last collection (its automation server).
class IWeatherReadings {
public:
    virtual ~IWeatherReadings() = default;
    virtual bool IsDataReady() = 0;
    virtual float GetReadingDate() = 0;     // month x 100 + day
    virtual float GetReadingTime() = 0;     // hour x 100 + minute
    virtual float GetReadingSeconds() = 0;
    virtual float GetTemperature() = 0;     // degrees Fahrenheit
    virtual float GetHumidity() = 0;        // percent
    virtual float GetWindSpeed() = 0;
    virtual float GetWindDirection() = 0;   // degrees
    virtual float GetWindDirectionStdDev() = 0;
    virtual float GetPressure() = 0;        // millibar
    virtual float GetAuxiliaryValue() = 0;
};
