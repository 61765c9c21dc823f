#include "devices/dispatch/bus_dispatch_drivers.h"

namespace {
QVariant Short(short value) { return QVariant::fromValue<short>(value); }
} // namespace

// --- Wendrel ---------------------------------------------------------------------------------

CBusWeatherStationDispatch::CBusWeatherStationDispatch(int timeoutMs) : m_client("Wendrel", timeoutMs) {}

float CBusWeatherStationDispatch::Reading(const char* method)
{
    return static_cast<float>(m_client.CallDouble(method));
}

float CBusWeatherStationDispatch::GetTemperature() { return Reading("GetTemperature"); }
float CBusWeatherStationDispatch::GetReadingDate() { return Reading("GetReadingDate"); }
float CBusWeatherStationDispatch::GetReadingTime() { return Reading("GetReadingTime"); }
float CBusWeatherStationDispatch::GetReadingSeconds() { return Reading("GetReadingSeconds"); }
float CBusWeatherStationDispatch::GetWindSpeed() { return Reading("GetWindSpeed"); }
float CBusWeatherStationDispatch::GetWindDirection() { return Reading("GetWindDirection"); }
float CBusWeatherStationDispatch::GetWindDirectionStdDev() { return Reading("GetWindDirectionStdDev"); }
float CBusWeatherStationDispatch::GetHumidity() { return Reading("GetHumidity"); }
float CBusWeatherStationDispatch::GetPressure() { return Reading("GetPressure"); }
float CBusWeatherStationDispatch::GetValue12() { return Reading("GetValue12"); }

bool CBusWeatherStationDispatch::Initialize(short commPortIndex, short stationKind)
{
    return m_client.CallBool("Initialize", {Short(commPortIndex), Short(stationKind)});
}

bool CBusWeatherStationDispatch::StartDataCollection(short seconds)
{
    return m_client.CallBool("StartDataCollection", {Short(seconds)});
}

bool CBusWeatherStationDispatch::IsDataReady() { return m_client.CallBool("IsDataReady"); }
bool CBusWeatherStationDispatch::IsInitialized() { return m_client.CallBool("IsInitialized"); }
short CBusWeatherStationDispatch::GetIoStatus() { return m_client.CallShort("GetIoStatus"); }
short CBusWeatherStationDispatch::GetStationKindCount() { return m_client.CallShort("GetStationKindCount"); }

std::string CBusWeatherStationDispatch::GetStationKindName(short kind)
{
    return m_client.CallString("GetStationKindName", {Short(kind)});
}

// --- Tovadrex --------------------------------------------------------------------------------

CBusPositionerDispatch::CBusPositionerDispatch(int timeoutMs) : m_client("Tovadrex", timeoutMs) {}

bool CBusPositionerDispatch::InitializePositioner(short commPortIndex)
{
    return m_client.CallBool("InitializePositioner", {Short(commPortIndex)});
}

bool CBusPositionerDispatch::MoveToPosition(float azimuth, float elevation, bool flag)
{
    const QList<QVariant> three{static_cast<double>(azimuth), static_cast<double>(elevation), flag};
    QDBusMessage reply = m_client.CallMessage("MoveToPosition", three);
    if (reply.type() == QDBusMessage::ErrorMessage &&
        (reply.errorName() == kBusErrorUnknownMethod || reply.errorName() == kBusErrorInvalidArgs))
        reply = m_client.CallMessage("MoveToPosition", three + QList<QVariant>{false});
    return CBusDocumentClient::Answer(reply, "MoveToPosition", "b").toBool();
}

bool CBusPositionerDispatch::ReadPosition() { return m_client.CallBool("ReadPosition"); }
float CBusPositionerDispatch::GetCurrentAzimuth() { return static_cast<float>(m_client.CallDouble("GetCurrentAzimuth")); }

float CBusPositionerDispatch::GetCurrentElevation()
{
    return static_cast<float>(m_client.CallDouble("GetCurrentElevation"));
}

bool CBusPositionerDispatch::IsPositionerAtSpecifiedPosition()
{
    return m_client.CallBool("IsPositionerAtSpecifiedPosition");
}

bool CBusPositionerDispatch::IsPositionerInitialized() { return m_client.CallBool("IsPositionerInitialized"); }
bool CBusPositionerDispatch::IsPositionerCommandComplete() { return m_client.CallBool("IsPositionerCommandComplete"); }

// --- Colvey ----------------------------------------------------------------------------------

CBusLn2ControllerDispatch::CBusLn2ControllerDispatch(int timeoutMs) : m_client("Colvey", timeoutMs) {}

bool CBusLn2ControllerDispatch::IsProbe2Valid() { return m_client.CallBool("IsProbe2Valid"); }
float CBusLn2ControllerDispatch::GetDetectorLevel() { return static_cast<float>(m_client.CallDouble("GetDetectorLevel")); }

float CBusLn2ControllerDispatch::GetDetectorLossRate()
{
    return static_cast<float>(m_client.CallDouble("GetDetectorLossRate"));
}

float CBusLn2ControllerDispatch::GetSupplyLevel() { return static_cast<float>(m_client.CallDouble("GetSupplyLevel")); }

float CBusLn2ControllerDispatch::GetSupplyLossRate()
{
    return static_cast<float>(m_client.CallDouble("GetSupplyLossRate"));
}

short CBusLn2ControllerDispatch::GetFillStatus() { return m_client.CallShort("GetFillStatus"); }

bool CBusLn2ControllerDispatch::SetFillStatus(short request)
{
    return m_client.CallBool("SetFillStatus", {Short(request)});
}

bool CBusLn2ControllerDispatch::Initialize(short commPortIndex)
{
    return m_client.CallBool("Initialize", {Short(commPortIndex)});
}

bool CBusLn2ControllerDispatch::IsInitialized() { return m_client.CallBool("IsInitialized"); }
bool CBusLn2ControllerDispatch::AreStateValuesValid() { return m_client.CallBool("AreStateValuesValid"); }
bool CBusLn2ControllerDispatch::ReadStateValues() { return m_client.CallBool("ReadStateValues"); }
bool CBusLn2ControllerDispatch::IsCommandComplete() { return m_client.CallBool("IsCommandComplete"); }

// --- Quelta ----------------------------------------------------------------------------------

CBusDcsDispatch::CBusDcsDispatch(int timeoutMs) : m_client("Quelta", timeoutMs) {}

bool CBusDcsDispatch::IsHardwarePresent() { return m_client.CallBool("IsHardwarePresent"); }

short CBusDcsDispatch::WriteLevel(short board, short channel, double level)
{
    return m_client.CallShort("WriteLevel", {Short(board), Short(channel), level});
}

short CBusDcsDispatch::GetBoardCount() { return m_client.CallShort("GetBoardCount"); }
short CBusDcsDispatch::GetChannelCount(short board) { return m_client.CallShort("GetChannelCount", {Short(board)}); }
