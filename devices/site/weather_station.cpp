// The weather station keeps its configuration in its own settings section ("WeatherStation",
// machine-wide with the per-user fallback): read when it is made, written when its page is accepted.
#include "devices/site/weather_station.h"

#include "devices/dispatch/dispatch_exception.h"
#include "devices/dispatch/dispatch_factory.h"
#include "platform/settings_store.h"
#include "platform/status_reporting.h"

#include <algorithm>

namespace {
constexpr const char* kWeatherSection = "WeatherStation";
constexpr const char* kWeatherAttachFailed = "Attaching to the weather station server failed.";

// Ranks a status colour so that two can be compared: red 2, yellow 1, anything else 0. Dark green
// and light grey both rank 0.
int Severity(QRgb color) { return color == kDeviceRed ? 2 : color == kDeviceYellow ? 1 : 0; }
} // namespace

CWeatherStation::CWeatherStation(IDispatchFactory* dispatch, const CDeviceServices& services)
    : CDevice(services),
      m_server(dispatch, &IDispatchFactory::CreateWeatherStationDispatch, kWeatherAttachFailed, "Weather station server")
{
    // The comm port goes through the migrated read and the station kind through the machine-wide
    // one; both fall back to 0 when nothing is stored.
    m_nCommPort = static_cast<short>(GetMigratedProfileInt(kWeatherSection, "CommPort", 0));
    m_nStationKind = static_cast<short>(GetMachineProfileInt(kWeatherSection, "WeatherStationKind", 0));
}

// Callbacks still on their way hold their own copy of this flag, so they can test it after the
// device is gone and return before touching a member.
CWeatherStation::~CWeatherStation() { *m_alive = false; }

std::string CWeatherStation::GetDeviceStatusText(int status)
{
    switch (status) {
    case kStatusNone: return "N/A";
    case kStatusNormal: return "Normal";
    case kStatusTimedOut: return "Timed out waiting for weather data";
    case kStatusFailedTimedOuts: return "Failed from consecutive timed outs";
    case kStatusDeviceError: return "Device error";
    default: return "Unknown status";
    }
}

// A single time-out (2) has no case of its own: it falls to yellow together with unknown values,
// while the fourth in a row, stored as 3, shows red.
QRgb CWeatherStation::GetDeviceStatusColor(int status)
{
    switch (status) {
    case kStatusNone: return kDeviceLightGrey;
    case kStatusNormal: return kDeviceDarkGreen;
    case kStatusFailedTimedOuts:
    case kStatusDeviceError: return kDeviceRed;
    default: return kDeviceYellow;
    }
}

std::string CWeatherStation::GetIoStatusText(int status)
{
    switch (status) {
    case kIoSuccess: return "Success";
    case kIoCannotEstablish: return "Cannot establish communication";
    case kIoCommunicationFailure: return "Communication failure";
    case kIoUnknown: return "Unknown weather data server status";
    default: return "Unknown status";
    }
}

// Yellow covers kIoUnknown (255), which UpdateIoStatus stores for any value outside 0 to 2.
QRgb CWeatherStation::GetIoStatusColor(int status)
{
    switch (status) {
    case kIoSuccess: return kDeviceDarkGreen;
    case kIoCannotEstablish:
    case kIoCommunicationFailure: return kDeviceRed;
    default: return kDeviceYellow;
    }
}

// An I/O status other than success hides the device status: with I/O status 1 and device status 1
// the text is "Cannot establish communication", not "Normal".
std::string CWeatherStation::GetStatusText() const
{
    return m_nIoStatus != kIoSuccess ? GetIoStatusText(m_nIoStatus) : GetDeviceStatusText(m_nDeviceStatus);
}

QRgb CWeatherStation::GetIndicatorColor() const
{
    // The worse of both; a grey device status counts as normal, so the indicator is never grey.
    const int worst = std::max(Severity(GetDeviceStatusColor(m_nDeviceStatus)), Severity(GetIoStatusColor(m_nIoStatus)));
    // Turns the rank back into a colour. Device status 2 (yellow, 1) with I/O status 2 (red, 2)
    // gives red.
    return worst == 2 ? kDeviceRed : worst == 1 ? kDeviceYellow : kDeviceDarkGreen;
}

void CWeatherStation::GetStatusTip(const std::string& prefix, std::string& labels, std::string& values) const
{
    GetCommonStatusTip(prefix, labels, values);
}

bool CWeatherStation::AttachServer() { return m_server.Attach(); }

void CWeatherStation::AttachServerLater(std::function<void(bool)> done)
{
    m_server.AttachLater(&IDispatchFactory::CreateWeatherStationDispatchLater, std::move(done));
}

// Asks IsInitialized first and calls Initialize if the answer is no. Both answers end in the one
// handler below, so done is called once on each path unless the device has gone.
void CWeatherStation::ConnectLater(std::function<void(bool)> done)
{
    if (!m_server.IsAttached()) {
        SetConnected(false);
        return done(false);
    }
    // As Connect: initialized already, else initialized with the comm port and kind. A driver
    // dropped meanwhile is not connected.
    auto connected = [this, alive = m_alive, driver = m_driverNumber, done](const CDeviceAnswer<bool>& answer) {
        // Must come before any use of a member, since this may point to a destroyed device.
        if (!*alive) return;
        // The number has moved on when the driver was dropped after the question was sent. That
        // failure has been dealt with already, so an old answer must neither drop the new driver
        // nor change the connected state.
        if (driver != m_driverNumber) return done(false);
        if (answer.Failed())
            ServerFailed(*answer.failure);
        else
            SetConnected(answer.value);
        // After a failure this is false, because ServerFailed goes through DropServer, which
        // clears the connected state.
        done(IsConnected());
    };
    m_server->IsInitializedLater([this, alive = m_alive, driver = m_driverNumber, connected](const CDeviceAnswer<bool>& initialized) {
        if (!*alive) return;
        // A failure, a server initialized already and a dropped driver all need no Initialize, so
        // the handler sorts them out. The test for a dropped driver also keeps the next line from
        // calling through a driver that is no longer there.
        if (initialized.Failed() || initialized.value || driver != m_driverNumber) return connected(initialized);
        m_server->InitializeLater(m_nCommPort, m_nStationKind, connected);
    });
}

bool CWeatherStation::Connect()
{
    if (!m_server.IsAttached()) {
        SetConnected(false);
        return false;
    }
    try {
        // Initialize is called only if the server says it is not initialized yet, so a server
        // already running keeps the port and kind it was started with.
        bool connected = m_server->IsInitialized();
        if (!connected) connected = m_server->Initialize(m_nCommPort, m_nStationKind);
        SetConnected(connected);
    } catch (const CDispatchException& e) {
        ServerFailed(e);
    }
    return IsConnected();
}

// Raising the number here, the one place it changes, marks the answers still due from the dropped
// driver as old: a question sent under number 3 finds 4 when its answer arrives.
void CWeatherStation::DropServer(const CDispatchException& error)
{
    m_server.Drop(error);
    ++m_driverNumber;
    SetConnected(false);
}

// For failures where the device sets its own status. The two ways of starting a collection use
// DropServer alone, as their caller reports the status.
void CWeatherStation::ServerFailed(const CDispatchException& error)
{
    DropServer(error);
    SetDeviceStatus(kStatusDeviceError);
}

void CWeatherStation::SetDeviceStatus(int status)
{
    m_nDeviceStatus = status;
    if (status == kStatusNormal) {
        m_nConsecutiveTimeOuts = 0;
    } else if (status == kStatusTimedOut) {
        // With a limit of 4, three time-outs in a row leave status 2 and a count of 3; the fourth
        // makes it status 3. Further ones stay at 3 until a normal status clears the count. Device
        // errors leave the count as it is.
        if (++m_nConsecutiveTimeOuts >= kConsecutiveTimeOutLimit) m_nDeviceStatus = kStatusFailedTimedOuts;
    }
    // Tests and logs the stored status, not the argument, so the fourth time-out is logged as the
    // failure it has become.
    if (m_nDeviceStatus != kStatusNone && m_nDeviceStatus != kStatusNormal)
        WriteStatusLog("Set weather station device status to " + GetDeviceStatusText(m_nDeviceStatus));
    RefreshIndicator(kWeatherStation);
}

void CWeatherStation::UpdateIoStatus()
{
    if (!m_server.IsAttached()) return;
    try {
        const int status = m_server->GetIoStatus();
        // A server value of 7 or -1 is stored as 255, so the stored status is one that the text
        // and colour functions know.
        m_nIoStatus = status >= 0 && status <= 2 ? status : kIoUnknown;
    } catch (const CDispatchException& e) {
        ServerFailed(e);
        // The I/O status keeps its last value here, so it must not be logged as if just read;
        // ServerFailed has refreshed the indicator already.
        return;
    }
    if (m_nIoStatus != kIoSuccess) WriteStatusLog("Set weather station I/O status to " + GetIoStatusText(m_nIoStatus));
    RefreshIndicator(kWeatherStation);
}

bool CWeatherStation::StartDataCollection(short seconds)
{
    // Reattach calls Connect only after an earlier failure. A server that was never attached is
    // not attached here, and the answer is false.
    if (!m_server.Reattach([this] { return Connect(); })) return false;
    try {
        return m_server->StartDataCollection(seconds);
    } catch (const CDispatchException& e) {
        DropServer(e);
        return false;
    }
}

void CWeatherStation::StartDataCollectionLater(short seconds, std::function<void(bool started)> done)
{
    if (!m_server.Reattach([this] { return Connect(); })) {
        done(false);
        return;
    }
    m_server->StartDataCollectionLater(
        seconds, [this, alive = m_alive, driver = m_driverNumber, done = std::move(done)](const CDeviceAnswer<bool>& answer) {
            if (!*alive) return;
            if (answer.Failed()) {
                // A failure of a driver dropped meanwhile was logged at that time, so it is not
                // handled twice; the caller still gets its false.
                if (driver == m_driverNumber) DropServer(*answer.failure);
                done(false);
                return;
            }
            done(answer.value);
        });
}

void CWeatherStation::PollLater(std::function<void()> done)
{
    if (!m_server.IsAttached()) {
        done();
        return;
    }
    // Captures the flag and not the device, as nothing of the device is needed here. What done
    // itself uses is protected by the same test.
    m_server->PollLater([alive = m_alive, done = std::move(done)] {
        if (*alive) done();
    });
}

bool CWeatherStation::IsDataReady()
{
    if (!m_server.IsAttached()) return false;
    try {
        return m_server->IsDataReady();
    } catch (const CDispatchException& e) {
        ServerFailed(e);
        return false;
    }
}

// Reads through ReadReadings and adds what that leaves out: a failure drops the driver and sets
// device status 4. The caller then gets default readings, with ready false.
CWeatherReadings CWeatherStation::TakeReadings()
{
    const CDeviceAnswer<CWeatherReadings> readings = ReadReadings();
    if (!readings.Failed()) return readings.value;
    ServerFailed(*readings.failure);
    return CWeatherReadings();
}

CDeviceAnswer<CWeatherReadings> CWeatherStation::ReadReadings()
{
    CDeviceAnswer<CWeatherReadings> answer;
    if (!m_server.IsAttached()) return answer;
    CWeatherStationDispatch& server = *m_server.Get();
    // The result is copied into a local that is returned straight afterwards, so this relies on
    // the callback having run before AnswerNow returns.
    AnswerNow<CWeatherReadings>([&server] {
        CWeatherReadings r;
        // Data not ready is no failure: the default readings go back with ready false.
        if (!server.IsDataReady()) return r;
        r.date = server.GetReadingDate();
        r.time = server.GetReadingTime();
        r.seconds = server.GetReadingSeconds();
        r.value12 = server.GetValue12();
        r.temperature = server.GetTemperature();
        r.humidity = server.GetHumidity();
        r.windSpeed = server.GetWindSpeed();
        r.windDirection = server.GetWindDirection();
        r.windDirectionStdDev = server.GetWindDirectionStdDev();
        r.pressure = server.GetPressure();
        // Set last, after every value has been read, so readings marked ready are complete.
        r.ready = true;
        return r;
    }, [&answer](const CDeviceAnswer<CWeatherReadings>& read) { answer = read; });
    return answer;
}

// Attaches on demand but does not connect, so the names can be listed before the port and kind are
// set.
std::vector<std::string> CWeatherStation::GetStationKindNames()
{
    std::vector<std::string> names;
    if (!AttachServer()) return names;
    try {
        const short count = m_server->GetStationKindCount();
        for (short kind = 0; kind < count; ++kind) {
            std::string name = m_server->GetStationKindName(kind);
            // An empty name gets a placeholder instead of being skipped, so a name's position in
            // the list stays equal to its kind number.
            if (name.empty()) name = "Unknown weather station kind (" + std::to_string(kind) + ")";
            names.push_back(std::move(name));
        }
    } catch (const CDispatchException& e) {
        ServerFailed(e);
        // A failure halfway through gives no names at all instead of a shortened list.
        names.clear();
    }
    return names;
}

// Nothing is sent to the server here; the values reach it with the next Initialize that Connect or
// ConnectLater makes.
void CWeatherStation::SetSettings(short commPort, short stationKind)
{
    m_nCommPort = commPort;
    m_nStationKind = stationKind;
    WriteMachineProfileInt(kWeatherSection, "CommPort", commPort);
    WriteMachineProfileInt(kWeatherSection, "WeatherStationKind", stationKind);
}
