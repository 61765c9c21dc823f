/*
 * Answers as a weather station would, from a clock and a set of parameters, without timers or
 * threads. Starting a collection only stores the time its readings are due, and later calls
 * compare or format that time. A station kind must have been accepted before a collection can
 * start. Set values are looked up when asked for, so a parameter changed after a collection shows
 * in the next reading.
 */
#include "simulators/weather/wendrel_model.h"

#include <cmath>
#include <ctime>

namespace {
std::tm LocalTime(int64_t ms)
{
    const std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}
} // namespace

CWendrelModel::CWendrelModel(const ISimulatorClock& clock, const SWendrelParameters& parameters)
    : m_clock(clock), m_p(parameters), m_startMs(clock.NowMs())
{
}

bool CWendrelModel::Initialize(short commPort, short stationKind)
{
    m_commPort = commPort;
    m_stationKind = stationKind;
    // A refused kind is still remembered, and it undoes an earlier success.
    m_initialized = stationKind >= 0 && stationKind < GetStationKindCount();
    return m_initialized;
}

bool CWendrelModel::StartDataCollection(short seconds)
{
    // A refused start leaves a running collection's due time and the count as they were.
    if (!m_initialized || seconds <= 0) return false;
    m_collecting = true;
    m_readyMs = m_clock.NowMs() + seconds * 1000LL;
    ++m_collections;
    return true;
}

bool CWendrelModel::IsDataReady() const { return m_collecting && !m_neverReady && m_clock.NowMs() >= m_readyMs; }

std::string CWendrelModel::GetStationKindName(short kind) const
{
    return kind >= 0 && kind < GetStationKindCount() ? m_p.stationKinds[kind] : std::string();
}

double CWendrelModel::GetReadingDate() const
{
    const std::tm t = LocalTime(m_readyMs);
    // Month and day packed as MMDD: 7 March gives 307.
    return (t.tm_mon + 1) * 100 + t.tm_mday;
}

double CWendrelModel::GetReadingTime() const
{
    const std::tm t = LocalTime(m_readyMs);
    // Packed as HHMM: 14:05 gives 1405, seven past midnight 7.
    return t.tm_hour * 100 + t.tm_min;
}

double CWendrelModel::GetReadingSeconds() const { return LocalTime(m_readyMs).tm_sec; }

double CWendrelModel::GetWindDirection() const
{
    const double minutes = (m_readyMs - m_startMs) / 60000.0;
    // 200 degrees turning 1.5 a minute for 120 minutes is 380, so 20. fmod keeps the sign of its
    // first operand, so a backward turn to -30 needs the added 360.
    const double direction = std::fmod(m_p.windDirection + m_p.windTurnRate * minutes, 360.0);
    return direction < 0.0 ? direction + 360.0 : direction;
}

bool CWendrelModel::SetFault(const std::string& name, bool on)
{
    if (name != "never-ready") return false;
    m_neverReady = on;
    return true;
}

bool CWendrelModel::SetParameter(const std::string& name, double value)
{
    if (name == "Temperature") m_p.temperatureF = value;
    else if (name == "Humidity") m_p.humidity = value;
    else if (name == "Pressure") m_p.pressureMbar = value;
    else if (name == "WindSpeed") m_p.windSpeed = value;
    else if (name == "WindDirection") m_p.windDirection = value;
    else if (name == "WindTurnRate") m_p.windTurnRate = value;
    else if (name == "WindSigma") m_p.windSigma = value;
    else if (name == "Value12") m_p.value12 = value;
    else if (name == "IoStatus") m_p.ioStatus = static_cast<int>(value);
    else return false;
    return true;
}
