// The positioner keeps its configuration in its own settings section ("Positioner", machine-wide
// with the per-user fallback): read when it is made, written when its page is accepted.
#include "devices/site/positioner.h"

#include "core/util/progress_display.h"
#include "core/util/string_printf.h"
#include "devices/dispatch/dispatch_exception.h"
#include "devices/dispatch/dispatch_factory.h"
#include "devices/site/device_clock.h"
#include "platform/settings_store.h"
#include "platform/status_reporting.h"

#include <cmath>

namespace {
constexpr const char* kPositionerSection = "Positioner";
constexpr const char* kPositionerAttachFailed = "Attaching to the positioner server failed.";
constexpr float kSecondsPerDegree = 0.1666666f; // held as a 4-byte float: 0.16666659712791443
constexpr ProgressColor kProgressBarColor = 0x00FF0000;
constexpr ProgressColor kProgressBackgroundColor = 0x00FFFFFF;
} // namespace

CPositioner::CPositioner(IDispatchFactory* dispatch, const CDeviceServices& services)
    : CDevice(services), m_server(dispatch, &IDispatchFactory::CreatePositionerDispatch, kPositionerAttachFailed, "Positioner server")
{
    m_nCommPort = static_cast<short>(GetMigratedProfileInt(kPositionerSection, "CommPort", 1));
    // The times start as now although no position has been read; m_bPositionKnown, still false,
    // tells that the angles of 0 are not a reading.
    m_tMoveStart = m_tCurrentPosition = Clock().Now();
}

// The tool bar belongs to the display, so a progress still shown must be ended before the
// positioner goes.
CPositioner::~CPositioner() { EndProgress(); }

std::string CPositioner::GetStatusText(int status)
{
    switch (status) {
    case kStatusNone: return "N/A";
    case kStatusNormal: return "Normal";
    case kStatusDeviceError: return "Device error";
    case kStatusTimedOut: return "Timed out waiting to move";
    default: return "Unknown status";
    }
}

QRgb CPositioner::GetStatusColor(int status)
{
    switch (status) {
    case kStatusNone: return kDeviceLightGrey;
    case kStatusNormal: return kDeviceDarkGreen;
    case kStatusDeviceError: return kDeviceRed;
    // Timed out shares the yellow of unknown values.
    default: return kDeviceYellow;
    }
}

void CPositioner::GetStatusTip(const std::string& prefix, std::string& labels, std::string& values) const
{
    GetCommonStatusTip(prefix, labels, values);
}

int64_t CPositioner::AllowedMoveSeconds(float azimuthChange, float elevationChange)
{
    // The larger change alone counts, not the sum of both axes.
    const double change = std::max(azimuthChange, elevationChange);
    // A change of 90 degrees gives 40 + 14.99999, truncated to 54 seconds, because the float
    // factor lies just below a sixth. No change gives 40, the limit WaitForPosition uses.
    return static_cast<int64_t>(40.0 + static_cast<double>(kSecondsPerDegree) * change);
}

bool CPositioner::AttachServer() { return m_server.Attach(); }

// Common end of every caught server failure. It clears the move but not m_bWaitingForPosition,
// which MoveToPositionStep resets itself.
void CPositioner::ServerFailed(const CDispatchException& error)
{
    m_server.Drop(error);
    m_bMoveInProgress = false;
    EndProgress();
    SetConnected(false);
    SetStatus(kStatusDeviceError);
}

// A server whose positioner is initialized already is taken as connected without a position read;
// only a fresh initialization is followed by one.
bool CPositioner::Connect()
{
    if (!m_server.IsAttached()) {
        SetConnected(false);
        return false;
    }
    try {
        bool connected = m_server->IsPositionerInitialized();
        if (!connected) {
            connected = m_server->InitializePositioner(m_nCommPort);
            SetConnected(connected);
            if (connected) ReadPosition(true);
        }
        // ReadPosition catches its own failures and drops the driver through ServerFailed. Without
        // asking IsAttached again, the local true would mark the positioner connected after such a
        // failure.
        SetConnected(connected && m_server.IsAttached());
    } catch (const CDispatchException& e) {
        ServerFailed(e);
    }
    return IsConnected();
}

bool CPositioner::ReadPosition(bool wait)
{
    if (!m_server.IsAttached()) return false;
    try {
        const bool asked = m_server->ReadPosition();
        // Without wait the result only says that the request was accepted; a refused request
        // returns false and leaves the status alone.
        if (!asked || !wait) return asked;
        IDeviceClock& clock = Clock();
        const int64_t start = clock.NowMs();
        while (!m_server->IsPositionerCommandComplete() && clock.NowMs() - start < kReadWaitMs)
            clock.Pause(kPollIntervalMs);
        // The loop may have ended on time, so the question is put once more, and a command that
        // finished during the last pause still counts.
        const bool complete = m_server->IsPositionerCommandComplete();
        if (!complete) SetStatus(kStatusDeviceError);
        return complete;
    } catch (const CDispatchException& e) {
        ServerFailed(e);
        return false;
    }
}

// The guarded form for callers outside a move step: a server failure is handled here and does not
// reach them.
void CPositioner::ReadCurrentPosition()
{
    if (!m_server.IsAttached()) return;
    try {
        ReadCurrentPositionFromServer();
    } catch (const CDispatchException& e) {
        ServerFailed(e);
    }
}

// Lets a CDispatchException through, so each caller must catch it: ReadCurrentPosition and
// MoveToPositionStep do, the latter also on behalf of ContinueMove.
bool CPositioner::ReadCurrentPositionFromServer()
{
    const float elevation = m_server->GetCurrentElevation();
    const float azimuth = m_server->GetCurrentAzimuth();
    // Both angles must be valid before either is stored, so a stored pair always comes from one
    // reading. The mark 400.0 fails the test against 360.
    if (IsValidPositionerAngle(azimuth) && IsValidPositionerAngle(elevation)) {
        SetCurrentPosition(azimuth, elevation, Clock().Now());
        if (m_bPositionLost) {
            m_bPositionLost = false;
            WriteStatusLog(StringPrintf("Positioner reports its position again: %.3f deg. azimuth, %.3f deg. elevation",
                                            azimuth, elevation));
        }
        return true;
    }
    // The server's mark for an angle it has not read: the last position stays, no longer known.
    m_bPositionKnown = false;
    // The flag limits the log to one line for each loss, however many steps find no position; a
    // valid reading clears it.
    if (!m_bPositionLost) {
        m_bPositionLost = true;
        WriteStatusLog("Positioner reports no position; its server has not read one from the positioner");
    }
    SetStatus(kStatusDeviceError);
    return false;
}

// Carries the wait across separate timer steps: m_tWaitStart measures its whole length and
// m_tLastWaitStep shows whether somebody still runs it. If the last step was at second 100, one at
// 105 continues the wait and one at 106 starts a new one with the full time.
bool CPositioner::WaitForPosition(IDeviceStepTimer& timer)
{
    const int64_t now = Clock().Now();
    // A wait that nobody carried on (its step was abandoned) is not continued later.
    if (!m_bWaitingForPosition || now - m_tLastWaitStep > 5) {
        m_bWaitingForPosition = true;
        m_tWaitStart = now;
        Tell("Waiting for the positioner's position", true);
    }
    m_tLastWaitStep = now;
    // With a step each second, the step at 40 seconds still restarts the timer and the one at 41
    // gives up.
    if (now - m_tWaitStart <= AllowedMoveSeconds(0.0f, 0.0f)) {
        timer.StartStepTimer(1000);
        return true;
    }
    m_bWaitingForPosition = false;
    return false;
}

void CPositioner::SetCurrentPosition(float azimuth, float elevation, int64_t time)
{
    m_fCurrentAzimuth = azimuth;
    m_fCurrentElevation = elevation;
    m_tCurrentPosition = time;
    m_bPositionKnown = true;
    RefreshPositionerWindow();
}

// Only the log line depends on a change; the window and the indicator are refreshed on each call.
void CPositioner::SetStatus(int status)
{
    const bool changed = status != m_nStatus;
    m_nStatus = status;
    if (changed && status != kStatusNone && status != kStatusNormal)
        WriteStatusLog("Set positioner device status to " + GetStatusText(status));
    RefreshPositionerWindow();
    RefreshIndicator(kPositioner);
}

// A new port does not reach a positioner already initialized: Connect passes it on only when it
// has to initialize one.
void CPositioner::SetCommPort(short commPort)
{
    m_nCommPort = commPort;
    WriteMachineProfileInt(kPositionerSection, "CommPort", commPort);
}

int CPositioner::MoveToPositionStep(float azimuth, float elevation, bool flag, IDeviceStepTimer& timer)
{
    // Taken before anything can fail, because ServerFailed clears m_bMoveInProgress. The result
    // must still tell a move that broke off (1) from one that never began (3).
    const bool moving = m_bMoveInProgress;
    // Never attached, or attaching and connecting again after a failure did not work.
    if (!m_server.Reattach([this] { return Connect(); })) {
        FinishMove();
        m_bWaitingForPosition = false;
        SetStatus(kStatusDeviceError);
        return moving ? kMoveTimedOut : kMoveNotStarted;
    }
    try {
        // Read on every step, so the window follows the move. StartMove does not need the result,
        // as it checks its own start angles.
        const bool known = ReadCurrentPositionFromServer();
        return moving ? ContinueMove(azimuth, elevation, known, timer) : StartMove(azimuth, elevation, flag, timer);
    } catch (const CDispatchException& e) {
        ServerFailed(e);
        m_bWaitingForPosition = false;
        return moving ? kMoveTimedOut : kMoveNotStarted;
    }
}

// Runs on each step until the server accepts the move, so a wait for the position comes back here
// and reads the start angles afresh.
int CPositioner::StartMove(float azimuth, float elevation, bool flag, IDeviceStepTimer& timer)
{
    m_fStartAzimuth = m_server->GetCurrentAzimuth();
    m_fStartElevation = m_server->GetCurrentElevation();
    m_nNotCompleteCount = 0;
    // A positioner whose position is not known cannot be moved; nothing is commanded. The
    // server reads none until its first reply (just started) or while its line is down: the
    // move waits for it.
    if (!IsValidPositionerAngle(m_fStartAzimuth) || !IsValidPositionerAngle(m_fStartElevation)) {
        if (WaitForPosition(timer)) return kMoveInProgress;
        SetStatus(kStatusDeviceError);
        return kMoveNotStarted;
    }
    m_bWaitingForPosition = false;
    // This flag decides the path of the next step: once it is true, MoveToPositionStep calls
    // ContinueMove and the command is not sent again.
    m_bMoveInProgress = m_server->MoveToPosition(azimuth, elevation, flag);
    if (!m_bMoveInProgress) {
        SetStatus(kStatusDeviceError);
        return kMoveNotStarted;
    }
    // The clock starts only once the command is accepted, so time spent waiting for a position is
    // not taken from the move's own limit.
    m_tMoveStart = Clock().Now();
    m_fTargetAzimuth = azimuth;
    m_fTargetElevation = elevation;
    // The timer fires once, so each return of kMoveInProgress needs a start of its own or the move
    // would stand still.
    timer.StartStepTimer(1000);
    Tell(StringPrintf("Moving positioner to %.3f az, %.3f el", azimuth, elevation), true);
    StartProgress();
    return kMoveInProgress;
}

// Judges one step of a commanded move: it shows the progress, tests for arrival and then checks
// the time limit. An arrival on the last step therefore still counts.
int CPositioner::ContinueMove(float azimuth, float elevation, bool positionRead, IDeviceStepTimer& timer)
{
    // Both changes are measured from the start angles, not the present ones, so the time limit
    // stays the same for the whole move as long as the target does.
    const float azimuthChange = std::fabs(m_fStartAzimuth - azimuth);
    const float elevationChange = std::fabs(m_fStartElevation - elevation);
    // Without a position (the server's line is down) there is nothing to log or to measure: the
    // move goes on to its time limit, and the server sends it again when its line is back.
    if (positionRead) {
        WriteStatusLog(StringPrintf("Positioner is at %.3f deg. azimuth, %.3f deg. elevation", m_fCurrentAzimuth,
                                     m_fCurrentElevation));
        // The axis with the longer way drives the bar; on a tie it is elevation. For 0 to 90
        // azimuth and 0 to 30 elevation, an azimuth of 45 shows 45 x 100 / 90 = 50 percent.
        const bool onAzimuth = azimuthChange > elevationChange;
        const float change = onAzimuth ? azimuthChange : elevationChange;
        const float moved = onAzimuth ? std::fabs(m_fCurrentAzimuth - m_fStartAzimuth)
                                      : std::fabs(m_fCurrentElevation - m_fStartElevation);
        // A move of no distance shows 100 at once, which also avoids dividing by zero.
        SetProgress(change == 0.0f ? 100 : static_cast<int>(moved * 100.0f / change));
        // The status turns normal only when a reading differs from the start, the first sign that
        // the positioner really moves.
        if (m_fCurrentAzimuth != m_fStartAzimuth || m_fCurrentElevation != m_fStartElevation) SetStatus(kStatusNormal);
    }

    const bool atPosition = m_server->IsPositionerAtSpecifiedPosition();
    const bool complete = m_server->IsPositionerCommandComplete();
    bool arrived = atPosition && complete;
    // Being at the position without the command complete gets one more chance: the first sighting
    // is only counted, the next one is taken as arrival. The count is reset by StartMove alone, so
    // the two sightings need not follow each other directly.
    if (atPosition && !complete) {
        if (m_nNotCompleteCount == 0) {
            ++m_nNotCompleteCount;
        } else {
            WriteStatusLog("Positioner at requested position but command not complete; continuing operation.");
            arrived = true;
        }
    }
    // Without a valid reading in this step an arrival is not accepted; the move stays in progress
    // until a position is read or the time runs out.
    if (arrived && positionRead) {
        SetStatus(kStatusNormal);
        // Reads again so that the stored angles are those at the end of the move, not those from
        // the start of this step.
        ReadCurrentPositionFromServer();
        FinishMove();
        return kMoveArrived;
    }
    if (Clock().Now() - m_tMoveStart <= AllowedMoveSeconds(azimuthChange, elevationChange)) {
        timer.StartStepTimer(1000);
        return kMoveInProgress;
    }
    m_bMoveInProgress = false;
    // A completed command that did not bring an accepted arrival is a device error, an unfinished
    // one a timeout; the step returns kMoveTimedOut for both.
    SetStatus(m_server->IsPositionerCommandComplete() ? kStatusDeviceError : kStatusTimedOut);
    EndProgress();
    return kMoveTimedOut;
}

// Sends no stop to the server; only the local state of the move is given up.
void CPositioner::LeaveMove()
{
    m_bWaitingForPosition = false;
    // A move still waiting for its start position was never commanded, so clearing the wait is
    // enough and there is nothing to log.
    if (!m_bMoveInProgress) return;
    // The progress ends before the server is asked, so it is gone even if the reading fails.
    FinishMove();
    ReadCurrentPosition();
    WriteStatusLog(StringPrintf("Positioner left moving to %.3f az, %.3f el; the station no longer follows the move",
                                m_fTargetAzimuth, m_fTargetElevation));
}

void CPositioner::FinishMove()
{
    m_bMoveInProgress = false;
    EndProgress();
}

IProgressToolBar* CPositioner::ProgressToolBar() const
{
    return ProgressDisplay() ? ProgressDisplay()->ToolBar() : nullptr;
}

void CPositioner::StartProgress()
{
    IProgressToolBar* bar = ProgressToolBar();
    // The flag records whether this positioner's progress was really started; if the bar is absent
    // or declines, SetProgress and EndProgress leave it alone.
    m_bProgressShown = bar && bar->StartProgress("Positioning:", 100, kProgressBarColor, kProgressBackgroundColor);
}

void CPositioner::SetProgress(int percent)
{
    if (IProgressToolBar* bar = ProgressToolBar(); bar && m_bProgressShown) bar->SetProgress(static_cast<float>(percent));
}

void CPositioner::EndProgress()
{
    // Makes repeated calls harmless, since FinishMove, ServerFailed and the destructor may each
    // end the same progress.
    if (!m_bProgressShown) return;
    m_bProgressShown = false;
    if (IProgressToolBar* bar = ProgressToolBar()) bar->EndProgress();
}
