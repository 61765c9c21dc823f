#pragma once
// The positioner (device kind 1, "POS"), reached through the positioner server
// "Tovadrex.Document". It connects the positioner, reads its position and moves it in steps
// carried by the document's one-shot step timer, with a time limit that grows with the size of
// the move. Setting: "Positioner"/"CommPort" (machine-wide store with the per-user fallback,
// 0 = COM1, default 1).
//
// The server answers 400.0 for an angle it has not read (before its first reading, and while
// its line is down): that is no position, and it is never stored, shown or logged as one. A move
// whose start angles are not valid is not commanded: it waits, a step a second, for the server's
// position as long as a move of no distance may take (40 s), and only then ends with status 2
// and result 3. The loss of the position and its return are each logged once. A server that
// refuses a call or has left the bus is the device's failure: status 2, logged with the bus
// error, the driver dropped, the move abandoned; the next move attaches and connects again.

#include "devices/dispatch/positioner_dispatch.h"
#include "devices/site/device.h"
#include "devices/site/server_attachment.h"

#include <cstdint>
#include <memory>
#include <string>

class CDispatchException;
class IDeviceStepTimer;
class IProgressToolBar;

// Over 60 members: the device face, the server's attach, and the move, wait and poll steps of one
// positioner, whose state they share; split, they would hand that state back and forth.
class CPositioner : public CDevice {
public:
    enum Status { kStatusNone = 0, kStatusNormal = 1, kStatusDeviceError = 2, kStatusTimedOut = 3 };
    // Results of a move step.
    enum MoveResult { kMoveArrived = 0, kMoveTimedOut = 1, kMoveInProgress = 2, kMoveNotStarted = 3 };
    static constexpr int kReadWaitMs = 2000;
    static constexpr int kPollIntervalMs = 50;

    // Reads the comm port; both times are now.
    // The server's driver is made by the factory (none: the server is not there).
    explicit CPositioner(IDispatchFactory* dispatch = nullptr, const CDeviceServices& services = {});
    ~CPositioner() override;

    std::string GetStatusText() const override { return GetStatusText(m_nStatus); }
    QRgb GetIndicatorColor() const override { return GetStatusColor(m_nStatus); }
    void GetStatusTip(const std::string& prefix, std::string& labels, std::string& values) const override;
    std::string GetShortName() const override { return "POS"; }
    // Connected = IsPositionerInitialized, else InitializePositioner(comm port) followed, when it
    // succeeds, by a position read with waiting.
    bool Connect() override;

    // TRUE when attached already; else makes the driver (the server starts), and on failure
    // leaves "Attaching to the positioner server failed." in Report() and returns FALSE.
    bool AttachServer();
    // What a failed attach has to tell the user, for the caller facing the user to show.
    CUserReport& Report() { return m_server.Report(); }
    bool IsAttached() const { return m_server.IsAttached(); }
    CPositionerDispatch* GetDispatch() const { return m_server.Get(); }

    // Asks for a position reading; with wait, asks every 50 ms within 2000 ms whether the
    // command is complete and once more for the answer (FALSE: status 2).
    bool ReadPosition(bool wait);
    // Reads elevation, then azimuth, and stores them with the time; an angle out of range is no
    // position: nothing is stored, the position reads as not known, and status 2 is set.
    void ReadCurrentPosition();
    // Stores a position with its time, marks it known, refreshes the positioner window.
    void SetCurrentPosition(float azimuth, float elevation, int64_t time);
    // Stores the status; a change to other than 0 and 1 is logged (once: a step a second would
    // otherwise log it every second); refreshes the positioner window and the positioner
    // indicator.
    void SetStatus(int status);
    int GetStatus() const { return m_nStatus; }

    // One step of a move to the target (see MoveResult); with kMoveInProgress the timer was
    // started and the step is to be run again when it fires.
    int MoveToPositionStep(float azimuth, float elevation, bool flag, IDeviceStepTimer& timer);

    // Nobody will carry the move on: the move goes on at the server by itself; the station
    // reads where the positioner is, ends its progress and logs the move it left. Never throws.
    void LeaveMove();
    bool IsMoveInProgress() const { return m_bMoveInProgress; }
    // Where the move last started was going.
    float GetTargetAzimuth() const { return m_fTargetAzimuth; }
    float GetTargetElevation() const { return m_fTargetElevation; }
    bool IsWaitingForPosition() const { return m_bWaitingForPosition; }
    float GetCurrentAzimuth() const { return m_fCurrentAzimuth; }
    float GetCurrentElevation() const { return m_fCurrentElevation; }
    int64_t GetCurrentPositionTime() const { return m_tCurrentPosition; }
    bool IsPositionKnown() const { return m_bPositionKnown; }
    int64_t GetMoveStartTime() const { return m_tMoveStart; }

    short GetCommPort() const { return m_nCommPort; }
    // Stores the comm port and writes it to the machine-wide store.
    void SetCommPort(short commPort);

    static bool IsValidPositionerAngle(float degrees) { return degrees >= -360.0f && degrees <= 360.0f; }
    // Whole seconds a move may take: 40 + 0.1666666 x the larger change, truncated.
    static int64_t AllowedMoveSeconds(float azimuthChange, float elevationChange);
    static std::string GetStatusText(int status);
    static QRgb GetStatusColor(int status);

private:
    int StartMove(float azimuth, float elevation, bool flag, IDeviceStepTimer& timer);
    int ContinueMove(float azimuth, float elevation, bool positionRead, IDeviceStepTimer& timer);
    void FinishMove();
    // The display's tool bar, or null.
    IProgressToolBar* ProgressToolBar() const;
    void StartProgress();
    void SetProgress(int percent);
    void EndProgress();
    // True when the server had a position (stored); see ReadCurrentPosition.
    bool ReadCurrentPositionFromServer();
    // A move that cannot start for want of a position: true while the wait goes on (the step
    // timer started).
    bool WaitForPosition(IDeviceStepTimer& timer);
    // The server's failure: status 2, logged with the bus error, the move abandoned and the
    // driver dropped.
    void ServerFailed(const CDispatchException& error);

    CServerAttachment<CPositionerDispatch> m_server;
    bool m_bMoveInProgress = false;
    float m_fStartAzimuth = 0.0f;
    float m_fStartElevation = 0.0f;
    float m_fTargetAzimuth = 0.0f;
    float m_fTargetElevation = 0.0f;
    int64_t m_tMoveStart = 0;
    int m_nNotCompleteCount = 0;
    float m_fCurrentAzimuth = 0.0f;
    float m_fCurrentElevation = 0.0f;
    int64_t m_tCurrentPosition = 0;
    bool m_bPositionKnown = false;
    int m_nStatus = kStatusNone;
    // The server reported no position at the last reading (logged once until it has one again).
    bool m_bPositionLost = false;
    bool m_bWaitingForPosition = false;
    int64_t m_tWaitStart = 0;
    int64_t m_tLastWaitStep = 0;
    short m_nCommPort = 1;
    bool m_bProgressShown = false;
};
