// File Close at each moment of a live document's cycle, on the station's site devices and
// live collection as the program wires them (the device servers are the in-process fakes):
// the run stops before the close questions and nothing is taken while they are up, a Cancel
// starts it again, and a close that goes ahead leaves every device, the progress display and the
// status line idle.

#include "app/document/close_decision.h"
#include "app/document/document_event_target.h"
#include "app/document/live_run_coordinator.h"
#include "app/document/live/document_device_clock.h"
#include "app/document/live/live_collection.h"
#include "app/document/live/station_site_devices.h"
#include "core/interferogram/interferogram.h"
#include "core/util/progress_display.h"
#include "core/util/string_printf.h"
#include "devices/site/hardware_state.h"
#include "devices/site/liquid_nitrogen_controller.h"
#include "devices/site/positioner.h"
#include "devices/site/weather_station.h"
#include "tests/app/document/document_test_support.h"
#include "tests/devices/dispatch/fake_ftir_device_dispatch.h"
#include "tests/devices/site/device_test_support.h"
#include "tests/devices/site/showing_device_listener.h"

#include "platform/user_interaction.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class CCycleDevicesFactory : public CFakeDispatchFactory {
public:
    std::unique_ptr<CFtirDeviceDispatch> CreateFtirDeviceDispatch(std::string&) override
    {
        auto fake = std::make_unique<CFakeFtirDeviceDispatch>();
        ftir = fake.get();
        return fake;
    }
    CFakeFtirDeviceDispatch* ftir = nullptr;
};

// The tool bar's progress display: what is shown now.
class CCycleProgressBar : public IProgressToolBar {
public:
    bool StartProgress(const std::string& text, unsigned, ProgressColor, ProgressColor) override
    {
        if (active) return false;
        active = true;
        caption = text;
        return true;
    }
    bool SetProgress(float) override { return active; }
    bool OffsetProgress(float) override { return active; }
    float GetProgress() const override { return 0.0f; }
    void EndProgress() override { active = false; }
    bool active = false;
    std::string caption;
};

// The message-box stand-in of the program: the recorder answers, and the station's clock moves
// on while each box is up (the user reads it), running whatever falls due meanwhile.
class CBoxesTakingTime : public IUserInteraction {
public:
    CBoxesTakingTime(CRecordingInteraction& recorder, CManualClock& clock) : m_recorder(recorder), m_clock(clock) {}
    void SetStatusText(const std::string& text) override { m_recorder.SetStatusText(text); }
    MessageAnswer ShowMessageBox(const std::string& text, MessageButtons buttons, MessageIcon icon,
                                 const std::string& caption) override
    {
        buttonsAsked.push_back(buttons);
        if (msUnderEachBox > 0) m_clock.Advance(msUnderEachBox);
        if (underNextBox) std::exchange(underNextBox, nullptr)();
        return m_recorder.ShowMessageBox(text, buttons, icon, caption);
    }
    void PlaySound(const std::string& name) override { m_recorder.PlaySound(name); }

    int64_t msUnderEachBox = 0;
    // What happens while the next box is up (an event of a device server).
    std::function<void()> underNextBox;
    std::vector<MessageButtons> buttonsAsked;

private:
    CRecordingInteraction& m_recorder;
    CManualClock& m_clock;
};

enum class EMoment { kWaiting, kPositioning, kMovingToFillPort, kFilling, kWaitingForWeather, kCollecting };

const char* MomentName(EMoment moment)
{
    switch (moment) {
    case EMoment::kWaiting: return "waiting for the next cycle";
    case EMoment::kPositioning: return "positioning";
    case EMoment::kMovingToFillPort: return "moving to the LN2 fill port";
    case EMoment::kFilling: return "LN2 filling";
    case EMoment::kWaitingForWeather: return "waiting for weather data";
    case EMoment::kCollecting: return "collecting";
    }
    return "";
}

constexpr float kCycleAzimuth = 123.5f, kCycleElevation = 2.0f;

class CloseMidCycle : public ::testing::TestWithParam<EMoment> {
protected:
    void SetUp() override
    {
        rig.windows.progress.ShowOn(&bar);
        factory.makeLn2 = [this] {
            auto fake = std::make_unique<CFakeLn2Dispatch>();
            // Full at the first cycle, low at the second: an automatic fill falls due then.
            fake->levels = {50.0f, 5.0f};
            fake->requestsOut = &ln2Requests;
            return fake;
        };
        auto devices = std::make_unique<CStationSiteDevices>(hardware, &factory);
        auto live = std::make_unique<CLiveCollection>(runs, devices->GetDeviceSet(), false, &factory);
        // The station follows a move its closed document left, on the same clock.
        live->SetFollowTarget(std::make_unique<CManualEventTarget>(rig.clock));
        liveParts.InstallDevices(std::move(devices));
        liveParts.Install(std::move(live));
        rig.documents.allIdle = [this] {
            for (CKavDoc* each : documents) {
                const CDocumentRunState& run = each->State().run;
                if (run.IsBusy() || run.RunMode() != kRunStopped || !run.IsTimerStopped()) return false;
            }
            return true;
        };

        SetUpLiveCollection(*rig.doc, 60);
        auto& source = CKavDocTestAccess::SignalInterferogram(*rig.doc)->GetSourceParameters();
        source.Acquisition().Weather().SetUseManualWeather(0);
        source.Acquisition().Instrument().SetUsePositioner(1);
        source.Acquisition().Instrument().SetDestinationAzimuth(kCycleAzimuth);
        source.Acquisition().Instrument().SetDestinationElevation(kCycleElevation);
        source.Acquisition().Instrument().SetUseLiquidNitrogenController(1);
        documents = {rig.doc.get()};
        // Frames written since the last save: the close asks about the file.
        std::ofstream(path) << "frames";
        rig.doc->State().pathName = path;
        rig.doc->Reads().SetModifiedFlag();
    }
    void TearDown() override
    {
        documents.clear();
        rig.doc.reset();
        liveParts.Clear();
        rig.windows.progress.ShowOn(nullptr);
    }

    CPositioner& Positioner() { return *hardware.GetPositioner(); }
    CLiquidNitrogenController& Ln2() { return *hardware.GetLiquidNitrogenController(); }
    void Arrive(float azimuth, float elevation)
    {
        factory.positioner->azimuth = azimuth;
        factory.positioner->elevation = elevation;
        factory.positioner->atPosition = true;
        rig.clock.Advance(1000);
        factory.positioner->atPosition = false;
    }
    void CompleteCollection() { Live().GetEventHandler(*rig.doc).DllMessage(1, 0); }
    CLiveCollection& Live() { return static_cast<CLiveCollection&>(*rig.parts->live); }

    // Runs the cycle to the moment.
    void RunTo(EMoment moment)
    {
        ASSERT_TRUE(rig.doc->RunControl().StartProcessing());
        ASSERT_TRUE(Positioner().IsMoveInProgress());
        if (moment == EMoment::kPositioning) return;
        Arrive(kCycleAzimuth, kCycleElevation);
        ASSERT_TRUE(rig.doc->RunControl().IsCollectingFrame());
        if (moment == EMoment::kCollecting) return;
        if (moment == EMoment::kWaitingForWeather) {
            factory.weather->ready = false;
            CompleteCollection();
            ASSERT_TRUE(rig.target.IsTimerSet(IDocumentEventTarget::kCompletionDelayTimer));
            return;
        }
        CompleteCollection();
        ASSERT_FALSE(rig.doc->State().run.IsBusy());
        ASSERT_TRUE(rig.target.IsTimerSet(IDocumentEventTarget::kTickTimer));
        if (moment == EMoment::kWaiting) return;
        rig.clock.Advance(60000);  // the next cycle: the fill falls due
        ASSERT_TRUE(log.Has("Starting automatic LN2 fill"));
        ASSERT_TRUE(Positioner().IsMoveInProgress());
        if (moment == EMoment::kMovingToFillPort) return;
        Arrive(CLiquidNitrogenController::kFillPortAzimuth, CLiquidNitrogenController::kFillPortElevation);
        rig.clock.Advance(1000);
        ASSERT_EQ(Ln2().GetFillState(), CLiquidNitrogenController::kFilling);
    }

    CTestSandbox sandbox;
    CStatusLines log;
    CCycleProgressBar bar;
    std::vector<short> ln2Requests;
    CCycleDevicesFactory factory;
    CDocumentRig rig;
    CManualClockDeviceClock deviceClock{rig.clock, int64_t(1700000000) * 1000};
    CShowingDeviceListener listener;
    CHardwareState hardware{&factory, CDeviceServices{nullptr, &listener, &deviceClock, &rig.windows.progress}};
    std::vector<CKavDoc*> documents;
    CLiveRunCoordinator runs{[this] { return documents; }};
    CInstalledLiveParts liveParts{rig};
    std::string path = sandbox.Path("cycle-run.dat");
    CBoxesTakingTime boxes{sandbox.recorder, rig.clock};
    CScopedUserInteraction installBoxes{boxes};
};

// Close answered Yes at each moment: the close goes ahead; what the cycle had under way ends
// as a Stop ends it, and nothing is left running with no document open.
TEST_P(CloseMidCycle, TheCloseEndsTheCycleAndTheStationIsIdle)
{
    const EMoment moment = GetParam();
    RunTo(moment);
    if (HasFatalFailure()) return;
    const bool busy = rig.doc->State().run.IsBusy();
    if (moment == EMoment::kFilling) {
        EXPECT_EQ(Ln2().GetStatusText(), "Filling");
    }
    const size_t moves = factory.positioner->moves.size();
    const std::vector<short> requestsBefore = ln2Requests;

    if (busy) sandbox.recorder.QueueAnswer(MessageAnswer::Yes);  // close even though active
    sandbox.recorder.QueueAnswer(MessageAnswer::Yes);            // keep what was written
    EXPECT_TRUE(rig.doc->OnCommand(ID_DOC_FILE_CLOSE));
    ASSERT_EQ(rig.windows.closedDocuments, 1);
    documents.clear();
    rig.doc.reset();
    const bool moving = moment == EMoment::kPositioning || moment == EMoment::kMovingToFillPort;
    EXPECT_EQ(Live().IsFollowingPositioner(), moving) << "a move under way is followed to its end";
    if (moving) {
        EXPECT_EQ(sandbox.recorder.LastStatus(), "Stop request pending") << "the move is not over yet";
        const float azimuth = Positioner().GetTargetAzimuth(), elevation = Positioner().GetTargetElevation();
        Arrive(azimuth, elevation);
        EXPECT_FALSE(Live().IsFollowingPositioner());
        EXPECT_TRUE(log.Has(StringPrintf("Positioner arrived at %.3f az, %.3f el", azimuth, elevation)));
    }

    EXPECT_FALSE(Positioner().IsMoveInProgress());
    EXPECT_EQ(Positioner().GetCurrentAzimuth(), factory.positioner->azimuth) << "the window shows where it is";
    EXPECT_EQ(Positioner().GetCurrentElevation(), factory.positioner->elevation);
    EXPECT_LE(Ln2().GetFillState(), CLiquidNitrogenController::kDecide) << "no fill cycle under way";
    EXPECT_EQ(Ln2().GetStatusText(), "Normal");
    ASSERT_NE(factory.ftir, nullptr);
    EXPECT_EQ(factory.ftir->holder, 0) << "the FTIR is released";
    EXPECT_FALSE(bar.active) << bar.caption;
    EXPECT_EQ(sandbox.recorder.LastStatus(), "All operations stopped");
    switch (moment) {
    case EMoment::kWaiting:
        // Nothing began: the close came between two cycles.
        EXPECT_EQ(factory.positioner->moves.size(), moves);
        EXPECT_EQ(ln2Requests, requestsBefore);
        EXPECT_FALSE(log.Has("Starting automatic LN2 fill"));
        EXPECT_FALSE(log.Has("Stop request pending"));
        break;
    case EMoment::kPositioning:
        EXPECT_EQ(Positioner().GetCurrentAzimuth(), kCycleAzimuth);
        break;
    case EMoment::kMovingToFillPort:
        EXPECT_EQ(Positioner().GetCurrentAzimuth(), CLiquidNitrogenController::kFillPortAzimuth)
            << "the positioner window shows it at the fill port";
        EXPECT_TRUE(log.Has("Automatic LN2 fill skipped since the fill cycle was ended"));
        EXPECT_TRUE(ln2Requests.empty());
        break;
    case EMoment::kFilling:
        EXPECT_EQ(ln2Requests,
                  (std::vector<short>{CLiquidNitrogenController::kFillStart, CLiquidNitrogenController::kFillStop}));
        EXPECT_TRUE(log.Has("Liquid nitrogen fill stopped since the fill cycle was ended"));
        break;
    case EMoment::kWaitingForWeather:
    case EMoment::kCollecting:
        EXPECT_EQ(factory.ftir->Count("StopCollection"), 1);
        EXPECT_EQ(hardware.GetWeatherStation()->GetDeviceStatus(), CWeatherStation::kStatusNormal);
        break;
    }
}

using CloseQuestions = CloseMidCycle;

// "Close even though frame processing is active?" is a Yes/No box; No leaves the document as it
// was and the status line says what No waits for: a Stop still to be given, or the end of the
// activity a Stop already ended.
TEST_F(CloseQuestions, NoToTheBoxAskedInsideAStepSaysWhatItWaitsFor)
{
    RunTo(EMoment::kPositioning);
    struct Case { const char* name; bool stopFirst; std::string status; };
    const Case cases[] = {
        {"running", false, "Not closed: frame processing goes on; click Stop, then close once \"All operations stopped\" shows."},
        {"stopped", true,
         "Not closed: waiting for the stopped activity to end; close again once \"All operations stopped\" shows."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stopFirst) rig.doc->RunControl().OnStop();
        ASSERT_TRUE(rig.doc->State().run.IsBusy());
        boxes.buttonsAsked.clear();
        log.lines.clear();
        sandbox.recorder.QueueAnswer(MessageAnswer::No);
        EXPECT_TRUE(rig.doc->OnCommand(ID_DOC_FILE_CLOSE));
        EXPECT_EQ(boxes.buttonsAsked, std::vector<MessageButtons>{MessageButtons::YesNo});
        EXPECT_EQ(rig.windows.closedDocuments, 0);
        EXPECT_EQ(sandbox.recorder.LastStatus(), c.status);
        EXPECT_FALSE(log.Has("Stop since close of the document was requested")) << "No stops nothing";
        EXPECT_EQ(rig.doc->State().run.RunMode(), c.stopFirst ? kRunStopped : kRunRunning);
        EXPECT_TRUE(Positioner().IsMoveInProgress());
    }
}

// Yes stops the run before the save question: a collection's end that comes while the question
// is up waits for the answer, so the question's count stays true. Cancel takes the frame and
// starts the run again where it stopped; Yes closes without it.
TEST_F(CloseQuestions, TheRunStopsBeforeTheQuestionsAndACollectionEndWaitsForTheAnswer)
{
    RunTo(EMoment::kCollecting);
    factory.ln2->levels = {50.0f};  // no fill at the next cycle
    for (MessageAnswer answer : {MessageAnswer::Cancel, MessageAnswer::Yes}) {
        SCOPED_TRACE(answer == MessageAnswer::Cancel ? "cancel" : "close");
        if (!rig.doc->RunControl().IsCollectingFrame())
            Arrive(kCycleAzimuth, kCycleElevation);
        ASSERT_TRUE(rig.doc->RunControl().IsCollectingFrame());
        const int frame = rig.doc->State().run.CurrentFrame();
        const int stopsSent = factory.ftir->Count("StopCollection");
        log.lines.clear();
        bool askedStopped = false, endWaited = false;
        boxes.underNextBox = [&] {  // "Close even though frame processing is active?"
            boxes.underNextBox = [&] {  // "Save changes to ...?"
                askedStopped = log.Has("Stop since close of the document was requested") &&
                               rig.doc->State().run.RunMode() == kRunStopped &&
                               factory.ftir->Count("StopCollection") == stopsSent + 1;
                CompleteCollection();  // the FTIR's end of the stopped collection
                endWaited = !log.Has("Data collection complete") && runs.HasHeldCollectionEnd(*rig.doc) &&
                            rig.doc->State().run.CurrentFrame() == frame;
            };
        };
        sandbox.recorder.QueueAnswer(MessageAnswer::Yes);  // close even though active
        sandbox.recorder.QueueAnswer(answer);
        EXPECT_TRUE(rig.doc->OnCommand(ID_DOC_FILE_CLOSE));
        EXPECT_TRUE(askedStopped) << "the run stopped before the save question";
        EXPECT_TRUE(endWaited) << "nothing was taken under the question";
        if (answer == MessageAnswer::Cancel) {
            EXPECT_TRUE(log.Has("Data collection complete")) << "the frame is kept";
            EXPECT_EQ(rig.windows.closedDocuments, 0);
            EXPECT_EQ(rig.doc->State().run.RunMode(), kRunRunning) << "the run started again";
            EXPECT_TRUE(Positioner().IsMoveInProgress()) << "its next cycle began";
            EXPECT_EQ(sandbox.recorder.LastStatus(), "Close cancelled; the run goes on where it stopped, in the same files.");
            Arrive(kCycleAzimuth, kCycleElevation);
            EXPECT_TRUE(rig.doc->RunControl().IsCollectingFrame()) << "the run collects again";
        } else {
            EXPECT_FALSE(log.Has("Data collection complete"));
            EXPECT_EQ(rig.windows.closedDocuments, 1);
            documents.clear();
            rig.doc.reset();
            EXPECT_EQ(factory.ftir->holder, 0);
            EXPECT_EQ(sandbox.recorder.LastStatus(), "All operations stopped");
        }
    }
}

// A Cancel that comes while the stopped step is still under way (the positioner still moving)
// starts the run again once that step has ended.
TEST_F(CloseQuestions, ACancelDuringAStoppedStepStartsTheRunOnceTheStepHasEnded)
{
    RunTo(EMoment::kPositioning);
    sandbox.recorder.QueueAnswer(MessageAnswer::Yes);     // close even though active
    sandbox.recorder.QueueAnswer(MessageAnswer::Cancel);  // the save question
    EXPECT_TRUE(rig.doc->OnCommand(ID_DOC_FILE_CLOSE));
    EXPECT_EQ(rig.windows.closedDocuments, 0);
    EXPECT_TRUE(rig.doc->State().run.IsBusy()) << "the move the stop ended is still under way";
    EXPECT_EQ(rig.doc->State().run.RunMode(), kRunStopped);
    Arrive(kCycleAzimuth, kCycleElevation);
    EXPECT_FALSE(rig.doc->RunControl().IsCollectingFrame()) << "the stopped step collects nothing";
    rig.clock.Advance(0);  // the new run's first step, queued behind the step that ended
    EXPECT_EQ(rig.doc->State().run.RunMode(), kRunRunning);
    EXPECT_TRUE(rig.doc->State().run.IsBusy());
    Arrive(kCycleAzimuth, kCycleElevation);
    EXPECT_TRUE(rig.doc->RunControl().IsCollectingFrame()) << "the run went on";
}

// The program's exit stops every document before its questions: a cycle that falls due under
// them does not begin, and a Cancel starts the runs again.
TEST_F(CloseQuestions, TheExitStopsTheRunsFirstAndACancelStartsThemAgain)
{
    RunTo(EMoment::kWaiting);
    boxes.msUnderEachBox = 90000;
    bool stoppedUnderTheBox = false;
    boxes.underNextBox = [this, &stoppedUnderTheBox] {
        stoppedUnderTheBox = log.Has("Stop since closing a frame window") && !log.Has("Starting automatic LN2 fill") &&
                             !rig.target.IsTimerSet(IDocumentEventTarget::kTickTimer);
    };
    sandbox.recorder.QueueAnswer(MessageAnswer::Cancel);
    {
        CCloseDecision decision;
        EXPECT_FALSE(decision.Ask({rig.doc.get()}, kStopForFrameClose));
    }
    EXPECT_TRUE(stoppedUnderTheBox) << "no cycle began under the box";
    EXPECT_EQ(sandbox.recorder.LastStatus(), "Exit cancelled; the runs go on where they stopped, in the same files.");
    EXPECT_EQ(rig.doc->State().run.RunMode(), kRunRunning);
    EXPECT_TRUE(Positioner().IsMoveInProgress()) << "the next cycle began at once";
    EXPECT_EQ(rig.windows.closedDocuments, 0);
}

INSTANTIATE_TEST_SUITE_P(Moments, CloseMidCycle,
                         ::testing::Values(EMoment::kWaiting, EMoment::kPositioning, EMoment::kMovingToFillPort,
                                           EMoment::kFilling, EMoment::kWaitingForWeather, EMoment::kCollecting),
                         [](const ::testing::TestParamInfo<EMoment>& info) {
                             std::string name = MomentName(info.param);
                             std::string out;
                             bool upper = true;
                             for (char c : name) {
                                 if (c == ' ') { upper = true; continue; }
                                 out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
                                 upper = false;
                             }
                             return out;
                         });

} // namespace
