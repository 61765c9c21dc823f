#pragma once
// The liquid-nitrogen controller (device kind 0, "LN2"), reached through the server
// "Colvey.Document". Before each live collection the document runs one step of the fill cycle:
// the step reads the dewar levels and, when the detector dewar is low or a fill was asked for,
// fills it in timed pulses (after moving the positioner to the fill port when the site has
// one) until it reaches its stop level or a limit is hit. Automatic fills are suppressed when
// too many came close together. The cycle is carried by the document's step timer.
//
// Settings, section "LiquidNitrogenController", read at construction (machine-wide store with
// the per-user fallback) and written to the machine-wide store: "CommPort" (5),
// "StartFillLevel" (10.0, 0-99), "StopFillLevel" (95.0, 1-100), "Probe2ValuesValid" (1),
// "Probe2WarningLevel" (5.0, 0-99), the levels as "%f" texts, a value out of range read as
// its default.
//
// The waits for a command to complete ask the server every 50 ms within 1500 ms. A server
// that refuses a call or has left the bus is the device's failure: status 2, logged with the
// bus error, a fill that may be running told to stop, the driver dropped and the cycle ended;
// the next step attaches and connects again. Destroying the device, or StopFillOnClose, tells
// a commanded or running fill to stop (waiting for its answer: nothing is left to carry it on).
// A live document's step asks everything else without waiting (PollStepLater, kStepAsked).

#include "devices/dispatch/ln2_controller_dispatch.h"
#include "devices/site/device.h"
#include "devices/site/ln2_fill_cycle_parameters.h"
#include "devices/site/ln2_answer_now.h"
#include "devices/site/ln2_fill_command.h"
#include "devices/site/ln2_step_run.h"
#include "devices/site/server_attachment.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CDispatchException;
class CPositioner;
class IDeviceStepTimer;

// Over 60 members: the fill cycle's state machine, the parts a step is cut into where it waits for
// an answer, and one accessor per setting of the controller's configuration section.
class CLiquidNitrogenController : public CDevice {
public:
    enum Status { kStatusNone = 0, kStatusNormal = 1, kStatusCommunicationFailure = 2, kStatusDeviceError = 3,
                  kStatusFillTimedOut = 4 };
    enum FillState { kIdle = 0, kDecide = 1, kPrepare = 2, kMovingPositioner = 3, kCommandFill = 4,
                     kWaitForStart = 5, kFilling = 6, kWaitForLevelCheck = 7 };
    // Results of a fill-cycle step. kStepAsked comes only from a step that PollStepLater's done
    // runs: the step sent a fill command or asked the fill status again, and goes on with the
    // answer; done runs again once it is in, and the DoFillCycleStep it runs goes on where the
    // step stood (with that call's timer and positioner, the step's first Stop and readings).
    enum StepResult { kStepAgain = 0, kCycleOver = 1, kStepAsked = 2 };
    enum FillRequest : short { kFillStart = 1, kFillStop = 3 };
    static constexpr float kEmptyLevel = 1.0f;
    static constexpr int kCommandWaitMs = 1500;
    // The controller has no completion event: it is asked after 1 ms, then after twice the pause
    // before, up to every 50 ms, so that a quick answer ends the wait within a few milliseconds.
    static constexpr int kFirstPollMs = 1;
    static constexpr int kPollIntervalMs = 50;
    static constexpr int kSetFillStatusAttempts = 3;
    static constexpr int kStartAttempts = 3;
    static constexpr int kNoRiseLimitSeconds = 300;
    static constexpr float kFillPortAzimuth = 90.0f;
    static constexpr float kFillPortElevation = 0.0f;

    // Reads the settings; every time member is now.
    // The server's driver is made by the factory (none: the server is not there).
    explicit CLiquidNitrogenController(IDispatchFactory* dispatch = nullptr, const CDeviceServices& services = {});
    // Tells a commanded or running fill to stop first.
    ~CLiquidNitrogenController() override;

    // The device status, or "Filling" while a fill runs on a device whose status is normal.
    std::string GetStatusText() const override;
    // A fill has been commanded and has not yet been stopped.
    bool IsFilling() const { return m_nFillState >= kCommandFill && m_nFillState <= kFilling; }
    QRgb GetIndicatorColor() const override;
    void GetStatusTip(const std::string& prefix, std::string& labels, std::string& values) const override;
    std::string GetShortName() const override { return "LN2"; }
    // Connected = IsInitialized, else Initialize(comm port).
    bool Connect() override;
    // Up to 3 attempts at a fill request (1 start, 3 stop): each sends it and waits for the
    // command to complete; it succeeded when the fill status then equals the request (or is 0
    // for a stop). Logged either way.
    virtual bool SetFillStatus(short request);

    // TRUE when attached already; else makes the driver, and on failure leaves "Attaching to the
    // liquid nitrogen controller server failed." in Report() and returns FALSE.
    bool AttachServer();
    // AttachServer and Connect without waiting for the server (a run's first frame): done gets
    // what each returns, through the event loop on the bus; nothing comes after the controller's
    // end, and a driver dropped meanwhile is not connected.
    void AttachServerLater(std::function<void(bool attached)> done);
    void ConnectLater(std::function<void(bool connected)> done);
    // What a failed attach has to tell the user, for the caller facing the user to show.
    CUserReport& Report() { return m_server.Report(); }
    bool IsAttached() const { return m_server.IsAttached(); }
    CLn2ControllerDispatch* GetDispatch() const { return m_server.Get(); }

    // One step of the fill cycle (see StepResult). Run from PollStepLater's done, it decides on
    // the readings asked there and asks the rest without waiting; else it waits for each answer.
    int DoFillCycleStep(bool usePositioner, CPositioner* positioner, IDeviceStepTimer& timer, bool stopRequested);
    // Asks the controller for what the next step reads, without waiting (see ln2_step_poll.h),
    // after attaching and connecting its server again when it had failed (the driver asked for
    // through the event loop); done runs once the answers are in, and a DoFillCycleStep it runs
    // decides on them, a failure among them being that step's at the call that failed. Nothing
    // is read ahead for a step that a Stop ends at once: done runs once the server is attached.
    // Answers that come after StopFillOnClose or the device's end are dropped (done does not
    // run); after another call's failure dropped the driver, the server is attached again and
    // read anew, and a step waiting for a fill command's answer then ends the cycle
    // (kCycleOver).
    void PollStepLater(bool stopRequested, std::function<void()> done);
    // A commanded or running fill is told to stop and the cycle ends (the document closes, the
    // program ends); a fill decided on but not yet commanded is skipped. Either is logged.
    // Never throws.
    void StopFillOnClose();

    // Stores the status; other than 0 and 1 is logged; refreshes the LN2 window and indicator.
    void SetDeviceStatus(int status);
    int GetDeviceStatus() const { return m_nDeviceStatus; }
    // Stores readings as valid with their time; refreshes the LN2 window.
    void SetLevels(bool probe2Valid, float detectorLevel, float detectorLossRate, float supplyLevel,
                   float supplyLossRate, int64_t time);
    // The supply-probe-connected setting; refreshes the window and the indicator.
    void SetProbe2ValuesValid(bool connected);

    // The manual fill asked for by the document's command.
    void RequestManualFill() { m_bManualFillRequested = true; }
    bool IsManualFillRequested() const { return m_bManualFillRequested; }

    // Readings and cycle state.
    bool AreReadingsValid() const { return m_bReadingsValid; }
    bool IsProbe2ReportedValid() const { return m_bProbe2Valid; }
    float GetDetectorLevel() const { return m_fDetectorLevel; }
    float GetSupplyLevel() const { return m_fSupplyLevel; }
    // Loss rates as the server gives them, percent per hour, and per day for the window.
    float GetDetectorLossRate() const { return m_fDetectorLossRate; }
    float GetSupplyLossRate() const { return m_fSupplyLossRate; }
    float GetDetectorLossRatePerDay() const { return m_fDetectorLossRate * 24.0f; }
    float GetSupplyLossRatePerDay() const { return m_fSupplyLossRate * 24.0f; }
    int64_t GetReadingsTime() const { return m_tReadings; }
    int GetFillState() const { return m_nFillState; }
    int GetConsecutiveCycleCount() const { return m_nConsecutiveCycles; }
    int64_t GetSuppressionEnd() const { return m_tSuppressionEnd; }
    int64_t GetLastRunningTime() const { return m_tLastRunning; }
    const std::deque<int64_t>& GetFillHistory() const { return m_FillHistory; }

    // Settings.
    short GetCommPort() const { return m_nCommPort; }
    float GetStartFillLevel() const { return m_fStartFillLevel; }
    float GetStopFillLevel() const { return m_fStopFillLevel; }
    bool IsProbe2Connected() const { return m_bProbe2Connected; }
    float GetProbe2WarningLevel() const { return m_fProbe2WarningLevel; }
    // Stores the five values and writes them to the machine-wide store.
    void SetSettings(short commPort, float startFillLevel, float stopFillLevel, bool probe2Connected,
                     float probe2WarningLevel);

    static std::string GetStatusText(int status);
    static QRgb GetStatusColor(int status);

private:
    // A fill-cycle line for the user, logged too.
    void Say(const std::string& text) const { Tell(text, true); }
    // The step's parts; each returns the step's result, kStepAsked when it waits for an answer.
    int BeginStep(const CLn2StepContext& context, bool stopRequested);
    int RunStep(const CLn2StepContext& context, bool stopRequested);
    int DecideOn(const CLn2StepContext& context, bool stopRequested, const CLn2StepReadings& readings);
    int RunStates(const CLn2StepContext& context, bool stopRequested, int64_t now);
    int FillCommanded(const CLn2StepContext& context, const CDeviceAnswer<bool>& started);
    // A failure thrown by a part is the device's: the cycle ends.
    int Guarded(const std::function<int()>& part);
    // Sends ask's question to the step's driver; then goes on with the answer (at once, or once
    // the live document runs the step again).
    template <typename T>
    int Ask(const std::function<void(DeviceAnswerHandler<T>)>& ask,
            std::function<int(const CLn2StepContext&, const CDeviceAnswer<T>&)> then);
    // A fill request (see ln2_fill_command.h) whose outcome then goes on with.
    int SendFillStatusThen(short request, std::function<int(const CLn2StepContext&, bool)> then);
    // The part waiting for the answer that came.
    int Resume(const CLn2StepContext& context);
    // The live document's continuation runs the step again.
    void Deliver(const std::shared_ptr<CLn2StepRun>& run);
    // The step under way is forgotten: its answers are dropped.
    void CancelRun();
    // What a live document's step reads, asked before it runs: the server attached and
    // connected again after a failure, then the readings; done runs once they are in.
    void AskAhead(const std::shared_ptr<CLn2StepRun>& run, bool stopRequested);
    // Connect without waiting; done is told whether the controller is connected.
    void ConnectLater(const std::shared_ptr<CLn2StepRun>& run, std::function<void(bool)> done);
    // The driver is dropped under a step: it asks nothing more of it.
    static void LoseDriver(CLn2StepRun& run);
    // Where the step's questions go and on which clock it pauses: the driver itself for a live
    // document's step, else one that waits for each answer.
    CLn2ControllerDispatch& Asked();
    IDeviceClock& Paused();
    // The state reads the fill status.
    bool ReadsFillStatus() const;
    // Reads the state values (steps 3 to 5); false when the cycle has ended.
    bool ReadLevels(const CLn2StepReadings& readings);
    // The fill status the step was answered; read once.
    short ReadFillStatus();
    // SetLevels without the refresh.
    void StoreLevels(bool probe2Valid, float detectorLevel, float detectorLossRate, float supplyLevel,
                     float supplyLossRate, int64_t time);
    // The fill request waited for, and its log line (its failure thrown).
    bool SendFillStatus(short request);
    bool FillStatusSent(short request, const CDeviceAnswer<CLn2FillOutcome>& answer);
    bool IsFillSuppressed(int64_t now);
    int EndCycle();
    // Moves the cycle to a state; the window and indicator hear when the fill starts or ends.
    void SetFillState(int state);
    int EndFillPulse();
    int StartLevelCheckWait(IDeviceStepTimer& timer);
    // The server's failure: logged with the bus error, a fill that may run told to stop, the
    // driver dropped, the cycle ended, status 2.
    void ServerFailed(const CDispatchException& error);
    bool ProbeReadingsShown() const;

    CServerAttachment<CLn2ControllerDispatch> m_server;
    int m_nFillState = kIdle;
    float m_fHighestLevel = 0.0f;
    int64_t m_tHighestLevel = 0;
    int m_nConsecutiveCycles = 0;
    int64_t m_tFillCommanded = 0;
    bool m_bProbe2Valid = false;
    float m_fDetectorLevel = 0.0f;
    float m_fDetectorLossRate = 0.0f;
    float m_fSupplyLevel = 0.0f;
    float m_fSupplyLossRate = 0.0f;
    bool m_bReadingsValid = false;
    int64_t m_tReadings = 0;
    int m_nDeviceStatus = kStatusNone;
    int64_t m_tLastRunning = 0;
    bool m_bManualFill = false;
    int64_t m_tSuppressionEnd = 0;
    std::deque<int64_t> m_FillHistory;
    short m_nCommPort = 5;
    float m_fStartFillLevel = 10.0f;
    float m_fStopFillLevel = 95.0f;
    bool m_bProbe2Connected = true;
    float m_fProbe2WarningLevel = 5.0f;
    bool m_bManualFillRequested = false;
    int m_nStartAttempts = 0;
    CLiquidNitrogenFillCycleParameters m_Parameters;
    // The step under way, if any.
    std::shared_ptr<CLn2StepRun> m_run;
    // The driver and the clock as a step that waits for each answer sees them.
    CLn2AnswerNow m_answerNow{m_server};
    CPauseNowClock m_pauseNow{Clock()};
    // Counts the drivers dropped; answers a dropped driver gave find another number.
    unsigned m_driverNumber = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
