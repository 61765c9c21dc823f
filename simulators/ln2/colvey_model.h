#pragma once
// The liquid-nitrogen controller behind "Colvey.Document": a detector dewar that loses its
// level at a steady rate, and a supply dewar that a fill drains into it. A fill raises the
// detector level at the fill rate until it is full (100 %) or the supply is empty, then stops
// by itself. Commands (a fill request, a reading of the state values) are carried out in turn, each
// after a delay; a command is complete when nothing is left to carry out.
// Levels in percent, loss rates in percent per hour, the fill rate in percent per second, all
// in the simulator's time.
//
// Faults: "read-failure" (ReadStateValues answers FALSE), "invalid-values" (the readings never
// become valid), "never-complete" (no command completes), "no-fill" (a fill request is
// accepted but the valve never opens).

#include "simulators/bus/simulator_clock.h"

#include <cstdint>
#include <deque>
#include <string>

struct SColveyParameters {
    double detectorLevel = 60.0;
    double supplyLevel = 80.0;
    double detectorLossRate = 2.0;   // percent per hour
    double supplyLossRate = 0.5;     // percent per hour
    double fillRate = 1.0;           // detector percent per second while filling
    double supplyPerDetector = 0.25; // supply percent used per detector percent filled
    int commandDelayMs = 300;
    bool probe2Valid = true;
};

class CColveyModel {
public:
    enum FillStatus : short { kNotFilling = 0, kFilling = 1, kStopped = 3 };

    CColveyModel(const ISimulatorClock& clock, const SColveyParameters& parameters = {});

    // The methods of "Colvey.Document". The level and rate getters answer the state values of
    // the last reading.
    bool IsProbe2Valid();
    double GetDetectorLevel();
    double GetDetectorLossRate();
    double GetSupplyLevel();
    double GetSupplyLossRate();
    short GetFillStatus();
    bool SetFillStatus(short request);
    bool Initialize(short commPort);
    bool IsInitialized() const { return m_initialized; }
    bool AreStateValuesValid();
    bool ReadStateValues();
    bool IsCommandComplete();

    // Control: the dewars now (not the last reading), set by hand.
    double DetectorLevelNow();
    double SupplyLevelNow();
    void SetLevels(double detector, double supply);
    // Faults and parameters by name; false for an unknown name.
    bool SetFault(const std::string& name, bool on);
    bool SetParameter(const std::string& name, double value);
    int GetFillRequests() const { return m_fillRequests; }

private:
    enum class Command { Fill, Stop, Read };
    struct SCommand {
        Command command;
        int64_t dueMs;
    };
    // Moves the dewars on to now, carrying out the commands that came due on the way.
    void Advance();
    void Run(int64_t untilMs);
    void Carry(Command command);
    void Queue(Command command);

    const ISimulatorClock& m_clock;
    SColveyParameters m_p;
    int64_t m_lastMs;
    bool m_initialized = false;
    short m_fillStatus = kNotFilling;
    std::deque<SCommand> m_commands; // in the order given
    bool m_valuesValid = false;
    double m_readDetector = 0, m_readSupply = 0, m_readDetectorLoss = 0, m_readSupplyLoss = 0;
    bool m_readProbe2Valid = false;
    bool m_readFailure = false, m_invalidValues = false, m_neverComplete = false, m_noFill = false;
    int m_fillRequests = 0;
};
