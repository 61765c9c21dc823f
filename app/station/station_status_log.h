#pragma once
// The status message log as the station's documents roll it over: when it was opened and with
// which scan number, and a new log file. The program's is the main frame's CStatusMessageLog
// (CStatusMessageLogOfStation); tests give a recording fake.

#include <cstdint>

class CStatusMessageLog;

class IStationStatusLog {
public:
    virtual ~IStationStatusLog() = default;
    // When the open log was opened (UTC seconds) and its scan number; false when none is open.
    virtual bool GetOpening(int64_t& openingTime, uint16_t& scanNumber) const = 0;
    // Opens a new log file.
    virtual void Restart(uint16_t scanNumber) = 0;
};

// The main frame's log (none: no log).
class CStatusMessageLogOfStation : public IStationStatusLog {
public:
    void SetLog(CStatusMessageLog* log) { m_log = log; }
    bool GetOpening(int64_t& openingTime, uint16_t& scanNumber) const override;
    void Restart(uint16_t scanNumber) override;

private:
    CStatusMessageLog* m_log = nullptr;
};
