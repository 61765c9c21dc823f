/*
 * Moves two dewar levels along without a timer: nothing happens between calls, and the calls that
 * depend on time first bring the levels up to the clock. On the way, queued commands that fell due
 * are carried out at their own due times, so a fill or a stop starts at the right moment however
 * rarely the model is asked. A reading copies the levels and rates into separate fields, and the
 * getters answer those copies until the next reading is carried out.
 */
#include "simulators/ln2/colvey_model.h"

#include <algorithm>

CColveyModel::CColveyModel(const ISimulatorClock& clock, const SColveyParameters& parameters)
    : m_clock(clock), m_p(parameters), m_lastMs(clock.NowMs())
{
}

// Covers one stretch of time under a single fill status, so the caller has to split the time
// wherever a command may change that status. While filling, the detector's own loss is not
// applied.
void CColveyModel::Run(int64_t untilMs)
{
    const double seconds = (untilMs - m_lastMs) / 1000.0;
    m_lastMs = untilMs;
    if (seconds <= 0.0) return;
    m_p.supplyLevel = std::max(0.0, m_p.supplyLevel - m_p.supplyLossRate * seconds / 3600.0);
    if (m_fillStatus != kFilling) {
        m_p.detectorLevel = std::max(0.0, m_p.detectorLevel - m_p.detectorLossRate * seconds / 3600.0);
        return;
    }
    // Filling: as far as the detector dewar has room and the supply lasts.
    double gain = m_p.fillRate * seconds;
    // From 60 % with 80 % supply, 50 s at 1 % per second ask for 50, but the room is 40 and the
    // supply would last for 320. The gain is 40, which takes 10 from the supply and ends the fill.
    gain = std::min(gain, 100.0 - m_p.detectorLevel);
    if (m_p.supplyPerDetector > 0.0) gain = std::min(gain, m_p.supplyLevel / m_p.supplyPerDetector);
    gain = std::max(0.0, gain);
    m_p.detectorLevel += gain;
    m_p.supplyLevel = std::max(0.0, m_p.supplyLevel - gain * m_p.supplyPerDetector);
    if (m_p.detectorLevel >= 100.0 || m_p.supplyLevel <= 0.0) {
        m_p.detectorLevel = std::min(m_p.detectorLevel, 100.0);
        m_fillStatus = kNotFilling;
    }
}

void CColveyModel::Carry(Command command)
{
    switch (command) {
    case Command::Fill:
        // A fill request that finds the detector full or the supply empty leaves the status as it
        // was, even kStopped.
        if (!m_noFill && m_p.detectorLevel < 100.0 && m_p.supplyLevel > 0.0) m_fillStatus = kFilling;
        break;
    case Command::Stop:
        m_fillStatus = kStopped;
        break;
    case Command::Read:
        m_readDetector = m_p.detectorLevel;
        m_readSupply = m_p.supplyLevel;
        m_readDetectorLoss = m_p.detectorLossRate;
        m_readSupplyLoss = m_p.supplyLossRate;
        m_readProbe2Valid = m_p.probe2Valid;
        m_valuesValid = !m_invalidValues;
        break;
    }
}

void CColveyModel::Advance()
{
    const int64_t now = m_clock.NowMs();
    while (!m_neverComplete && !m_commands.empty() && m_commands.front().dueMs <= now) {
        const SCommand next = m_commands.front();
        m_commands.pop_front();
        // A command held back by "never-complete" can be due before m_lastMs once the fault is
        // cleared. Without the maximum, Run would set m_lastMs back and count that time twice.
        Run(std::max(next.dueMs, m_lastMs));
        Carry(next.command);
    }
    Run(now);
}

void CColveyModel::Queue(Command command)
{
    // Each command takes its delay after the one before it.
    const int64_t start = m_commands.empty() ? m_clock.NowMs() : std::max(m_clock.NowMs(), m_commands.back().dueMs);
    // With a delay of 300 ms, a fill and a reading both given at 1000 fall due at 1300 and 1600.
    m_commands.push_back({command, start + m_p.commandDelayMs});
}

bool CColveyModel::IsProbe2Valid()
{
    Advance();
    return m_readProbe2Valid;
}

double CColveyModel::GetDetectorLevel()
{
    Advance();
    return m_readDetector;
}

double CColveyModel::GetDetectorLossRate()
{
    Advance();
    return m_readDetectorLoss;
}

double CColveyModel::GetSupplyLevel()
{
    Advance();
    return m_readSupply;
}

double CColveyModel::GetSupplyLossRate()
{
    Advance();
    return m_readSupplyLoss;
}

short CColveyModel::GetFillStatus()
{
    Advance();
    return m_fillStatus;
}

bool CColveyModel::SetFillStatus(short request)
{
    Advance();
    if (request != kFilling && request != kStopped) return false;
    if (request == kFilling) ++m_fillRequests;
    Queue(request == kFilling ? Command::Fill : Command::Stop);
    // With a delay of zero the command is due at once, and this second pass carries it out before
    // the answer.
    Advance();
    return true;
}

bool CColveyModel::Initialize(short)
{
    m_initialized = true;
    return true;
}

bool CColveyModel::AreStateValuesValid()
{
    Advance();
    return m_valuesValid;
}

bool CColveyModel::ReadStateValues()
{
    Advance();
    if (m_readFailure) return false;
    // The old readings count as invalid until the queued reading is carried out. A read failure
    // returns earlier and leaves their validity alone.
    m_valuesValid = false;
    Queue(Command::Read);
    Advance();
    return true;
}

bool CColveyModel::IsCommandComplete()
{
    Advance();
    return m_commands.empty();
}

double CColveyModel::DetectorLevelNow()
{
    Advance();
    return m_p.detectorLevel;
}

double CColveyModel::SupplyLevelNow()
{
    Advance();
    return m_p.supplyLevel;
}

void CColveyModel::SetLevels(double detector, double supply)
{
    Advance();
    m_p.detectorLevel = std::clamp(detector, 0.0, 100.0);
    m_p.supplyLevel = std::clamp(supply, 0.0, 100.0);
}

bool CColveyModel::SetFault(const std::string& name, bool on)
{
    Advance();
    if (name == "read-failure") m_readFailure = on;
    else if (name == "invalid-values") m_invalidValues = on;
    else if (name == "never-complete") m_neverComplete = on;
    else if (name == "no-fill") m_noFill = on;
    else return false;
    return true;
}

bool CColveyModel::SetParameter(const std::string& name, double value)
{
    // The time so far is settled at the old rates before one changes. A new command delay leaves
    // queued commands alone, as their due times are already fixed.
    Advance();
    if (name == "DetectorLossRate") m_p.detectorLossRate = value;
    else if (name == "SupplyLossRate") m_p.supplyLossRate = value;
    else if (name == "FillRate") m_p.fillRate = value;
    else if (name == "SupplyPerDetector") m_p.supplyPerDetector = value;
    else if (name == "CommandDelayMs") m_p.commandDelayMs = static_cast<int>(value);
    else if (name == "Probe2Valid") m_p.probe2Valid = value != 0.0;
    else return false;
    return true;
}
