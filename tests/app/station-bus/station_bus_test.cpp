// The station on its session bus: a main frame with its documents, the FTIR server brantis-sim
// started on demand. A background and then a known mix are collected from the same simulator
// and the mix reads back within its uncertainties; two documents share the FTIR through the
// queue; a stop ends a collection in flight at once; a server killed mid-run leaves no document
// busy and the run goes on after the bus starts it again; the device calls of a frame, answered
// only when the test says so, never hold the GUI thread.

#include "tests/app/station-bus/station_bus_fixture.h"

#include "app/document/live_run_coordinator.h"
#include "app/document/live/station_site_devices.h"
#include "devices/site/hardware_state.h"
#include "devices/dispatch/ftir_device_dispatch.h"
#include "devices/site/liquid_nitrogen_controller.h"
#include "core/results/results.h"
#include "core/results/result_hdr.h"
#include "core/util/kav_file.h"
#include "processing/execution/algorithms_execution.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

// A collection of this many scans (17 ms each) lasts minutes: what ends it is the test's stop.
constexpr short kLongCollectionScans = 20000;

class StationBus : public CStationBusFixture {};

TEST_F(StationBus, AKnownMixReadsBackAgainstABackgroundFromTheSameServer)
{
    CKavDoc* background = NewLiveDocument(kBackgroundDocument, "air.bgd", kSaveInterferogram);
    ASSERT_NE(background, nullptr);
    ASSERT_TRUE(background->RunControl().StartProcessing());
    ASSERT_TRUE(
        WaitUntil([&] { return !background->Reads().IsBusy() && background->Reads().GetRunMode() != kRunRunning; },
                  kFrameLimitMs));
    EXPECT_TRUE(Logged("Stop since a frame has been collected in a background document"));
    EXPECT_EQ(background->Reads().GetCurrentFrame(), 1);
    const std::string backgroundPath = sandbox.Path("air.bgd");
    background->Reads().SetModifiedFlag(false); // its frame is on file
    seams.documents->CloseAllDocuments();

    constexpr double kAmount = 60.0;
    ASSERT_EQ(Control("Brantis", "SetParameter", {QString("Amount"), kAmount}).type(), QDBusMessage::ReplyMessage);
    CKavDoc* mix = NewLiveDocument(kProcessingDocument, "mix.rlt", kSaveResults);
    ASSERT_NE(mix, nullptr);
    mix->Reads().GetAlgorithmsExecution()->Setup(0, backgroundPath, sandbox.Path("demo.spi"),
                                                 mix->Reads().GetProcessingSource());
    ASSERT_TRUE(mix->Setup().InitializeProcessing());
    ASSERT_TRUE(mix->RunControl().StartProcessing());
    ASSERT_TRUE(WaitForFrames(mix, 2)) << "frames: " << mix->Reads().GetCurrentFrame();
    const int co = mix->Reads().GetResults()->FindArbitratedChemical("Carbon monoxide");
    ASSERT_GE(co, 0);
    const CArbitratedResult& result = mix->Reads().GetResults()->GetArbitratedResults()[static_cast<size_t>(co)];
    EXPECT_NEAR(result.concentration, kAmount, 3.0 * result.uncertainty + 5.0);
    mix->RunControl().StopProcessing("test over", true);
    ASSERT_TRUE(WaitUntil([&] { return !mix->Reads().IsBusy(); }, kFrameLimitMs));
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << sandbox.recorder.BoxTexts().front();
}

TEST_F(StationBus, TwoDocumentsShareTheFtirThroughTheQueue)
{
    CKavDoc* a = NewLiveDocument(kCollectionDocument, "a.dat", kSaveInterferogram);
    CKavDoc* b = NewLiveDocument(kCollectionDocument, "b.dat", kSaveInterferogram);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(frame->GetStation().LiveRuns().StartAll());
    ASSERT_TRUE(WaitForFrames(a, 3) && WaitForFrames(b, 3))
        << a->Reads().GetCurrentFrame() << " " << b->Reads().GetCurrentFrame();
    EXPECT_TRUE(Logged("Waiting until FTIR is available for document " + b->Opening().GetTitleBase()));
    EXPECT_TRUE(Logged("FTIR is available, starting document " + b->Opening().GetTitleBase()));
    frame->GetStation().LiveRuns().StopAll();
    ASSERT_TRUE(WaitUntil([&] { return !a->Reads().IsBusy() && !b->Reads().IsBusy(); }, kFrameLimitMs))
        << a->RunControl().IsCollectingFrame() << b->RunControl().IsCollectingFrame() << "\n" << Recent();
    EXPECT_TRUE(frame->GetStation().GetFtirQueue().GetQueue().empty() || frame->GetStation().GetFtirQueue().GetStartMode() == 0);
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << sandbox.recorder.BoxTexts().front();
}

TEST_F(StationBus, AStopWhileCollectingEndsTheCollectionAtOnce)
{
    // A collection of minutes, stopped as soon as it runs: the server's completion ends it, long
    // before its own end or its time limit (the bound is for a loaded machine).
    CKavDoc* run = NewLiveDocument(kCollectionDocument, "long.dat", kSaveInterferogram);
    ASSERT_NE(run, nullptr);
    run->Reads().GetSignalInterferogram()->GetSourceParameters().Acquisition().Instrument().SetCoadditionCount(
        kLongCollectionScans);
    ASSERT_TRUE(run->RunControl().StartProcessing());
    ASSERT_TRUE(WaitUntil([&] { return run->RunControl().IsCollectingFrame(); }, kFrameLimitMs));
    run->RunControl().StopProcessing("test over", true);
    ASSERT_TRUE(WaitUntil([&] { return !run->Reads().IsBusy(); }, kFrameLimitMs));
    EXPECT_FALSE(run->RunControl().IsCollectingFrame());
    EXPECT_EQ(run->Reads().GetRunMode(), kRunStopped);
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << sandbox.recorder.BoxTexts().front();
}

// The FTIR's calls (allocation, event window, the first frame's full scale, start, stop and
// release) go without waiting: with the server holding each answer until the test has seen its
// caller still waiting for it, the run goes through the first frames, a frame whose allocation
// fails (its release asked on the failure's way) and a Stop in mid-collection. The scans that
// come before the start's answer are kept, the first frame takes the server's full scale, and a
// failure says what it said before, in the same order.
TEST_F(StationBus, TheFtirCallsOfAFrameDoNotHoldTheGuiThread)
{
    CKavDoc* run = NewLiveDocument(kCollectionDocument, "held.dat", kSaveInterferogram);
    ASSERT_NE(run, nullptr);
    auto& instrument = run->Reads().GetSignalInterferogram()->GetSourceParameters().Acquisition().Instrument();
    instrument.SetFullScaleCount(0);
    instrument.SetFullScaleVoltage(0.0f);
    ASSERT_TRUE(HoldMethods("Brantis", {"IsAllocated", "Allocate", "GetAllocationId", "SetNotifyWindow", "GetFullScaleCount",
                               "GetFullScaleVoltage", "StartCollection", "StopCollection", "Deallocate", "GetHardwareGain"}));
    ASSERT_TRUE(run->RunControl().StartProcessing());
    ASSERT_TRUE(WaitAnswering({"Brantis"}, [&] { return FramesDone(run, 2); })) << run->Reads().GetCurrentFrame() << "\n" << Recent();
    EXPECT_TRUE(AnsweredEach(TakeAnswered(), {"IsAllocated", "Allocate", "GetAllocationId", "SetNotifyWindow",
                                              "GetFullScaleCount", "GetFullScaleVoltage", "StartCollection", "GetHardwareGain"}));
    EXPECT_EQ(instrument.GetFullScaleCount(), 262144);
    EXPECT_EQ(instrument.GetFullScaleVoltage(), 10.0f);
    EXPECT_EQ(MethodCalls("Brantis", "GetFullScaleCount"), 1) << "read at the first frame only";
    EXPECT_FALSE(Logged("while not collecting")) << Recent();
    EXPECT_GT(run->Reads().GetSignalInterferogram()->GetScanHeader().GetScansCoAdded(), 0);
    ASSERT_TRUE(sandbox.recorder.BoxTexts().empty()) << sandbox.recorder.BoxTexts().front();

    // The next allocations fail: the frame is skipped once the release's question is answered.
    const size_t logBefore = journal.log.size();
    Control("Brantis", "SetErrorCode", {QString("Allocate"), QVariant::fromValue<short>(-4)});
    ASSERT_TRUE(WaitAnswering({"Brantis"}, [&] { return sandbox.recorder.BoxTexts().size() >= 2 && !run->Reads().IsBusy(); }))
        << Recent();
    const int framesAtFailure = run->Reads().GetCurrentFrame();
    Control("Brantis", "SetErrorCode", {QString("Allocate"), QVariant::fromValue<short>(0)});
    ASSERT_TRUE(WaitAnswering({"Brantis"}, [&] { return FramesDone(run, framesAtFailure + 1); })) << Recent();
    EXPECT_TRUE(AnsweredEach(TakeAnswered(), {"IsAllocated", "Allocate", "Deallocate"}));
    const std::vector<std::string> boxes = sandbox.recorder.BoxTexts();
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "An error occurred when allocating the FTIR. FTIR device error:\n\nFTIR device allocation failed.");
    EXPECT_EQ(boxes[1], "Error preparing for the next collection");
    // The failure's lines, then the wait for the next cycle, then the next frame.
    const std::vector<std::string> lines(journal.log.begin() + static_cast<std::ptrdiff_t>(logBefore), journal.log.end());
    const auto next = [&](size_t from, const std::string& part) {
        size_t k = from;
        while (k < lines.size() && lines[k].find(part) == std::string::npos)
            ++k;
        return k;
    };
    const size_t preparing = next(0, "Error preparing for the next collection");
    const size_t waiting = next(preparing, "to start next collection");
    EXPECT_LT(next(waiting, "Starting data collection for frame"), lines.size()) << Recent();
    EXPECT_FALSE(Logged("FTIR server connection dropped")) << Recent();

    // A Stop in mid-collection (one that would last minutes): the stop goes to the server
    // without waiting.
    instrument.SetCoadditionCount(kLongCollectionScans);
    ASSERT_TRUE(WaitAnswering({"Brantis"}, [&] { return run->RunControl().IsCollectingFrame(); })) << Recent();
    const int stopsBefore = MethodCalls("Brantis", "StopCollection");
    TakeAnswered();
    run->RunControl().StopProcessing("test over", true);
    ASSERT_TRUE(WaitAnswering({"Brantis"}, [&] { return !run->Reads().IsBusy() && HeldCalls("Brantis").isEmpty(); })) << Recent();
    EXPECT_TRUE(AnsweredEach(TakeAnswered(), {"StopCollection"}));
    EXPECT_EQ(MethodCalls("Brantis", "StopCollection"), stopsBefore + 1);
    Control("Brantis", "ClearFaults");
    EXPECT_EQ(sandbox.recorder.BoxTexts().size(), 2u) << sandbox.recorder.BoxTexts().back();
}

// After an FTIR time-out (error -12) the server's four time-out counters are read without waiting:
// with the server holding each of their answers until the test has seen its caller still waiting
// for it, the boxes come as before, the counters' box after the error's, at the allocation (the
// frame is skipped, the run goes on) and at the start (the run stops).
TEST_F(StationBus, TheTimeOutCountersDoNotHoldTheGuiThread)
{
    CKavDoc* run = NewLiveDocument(kCollectionDocument, "timeout.dat", kSaveInterferogram);
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(HoldMethods("Brantis", {"GetTimeoutCalibrationLoopCount", "GetTimeoutStartScanLoopCount",
                               "GetLastTimeoutDelayCount", "GetLastTimeoutMaximumDelayCount"}));
    const std::string counters = "Additional information for FTIR timeout:\n  Timeout calibration loop count = 100\n"
                                 "  Timeout start scan loop count = 101\n  Last timeout delay count = 102\n"
                                 "  Last timeout maximum delay count = 103";
    const std::string timedOut = "FTIR device error:\n\n" + GetFtirErrorText(kFtirTimeout);
    const std::vector<std::string> counterMethods = {"GetTimeoutCalibrationLoopCount", "GetTimeoutStartScanLoopCount",
                                                     "GetLastTimeoutDelayCount", "GetLastTimeoutMaximumDelayCount"};

    // At the allocation: the frame is skipped once the boxes are shown, and the next one collects.
    Control("Brantis", "SetErrorCode", {QString("Allocate"), QVariant::fromValue<short>(kFtirTimeout)});
    ASSERT_TRUE(run->RunControl().StartProcessing());
    ASSERT_TRUE(WaitAnswering({"Brantis"}, [&] { return sandbox.recorder.BoxTexts().size() >= 3 && !run->Reads().IsBusy(); }))
        << Recent();
    Control("Brantis", "SetErrorCode", {QString("Allocate"), QVariant::fromValue<short>(0)});
    ASSERT_TRUE(WaitAnswering({"Brantis"}, [&] { return FramesDone(run, 1); })) << Recent();
    EXPECT_EQ(TakeAnswered(), counterMethods) << "one after another, each once";
    std::vector<std::string> boxes = sandbox.recorder.BoxTexts();
    ASSERT_EQ(boxes.size(), 3u) << boxes.back();
    EXPECT_EQ(boxes[0], "An error occurred when allocating the FTIR. " + timedOut);
    EXPECT_EQ(boxes[1], counters);
    EXPECT_EQ(boxes[2], "Error preparing for the next collection");
    EXPECT_EQ(run->Reads().GetRunMode(), kRunRunning);

    // At the start: the run stops, the FTIR released once the boxes are shown.
    Control("Brantis", "SetErrorCode", {QString("StartCollection"), QVariant::fromValue<short>(kFtirTimeout)});
    const int releasesBefore = MethodCalls("Brantis", "Deallocate");
    ASSERT_TRUE(WaitAnswering({"Brantis"}, [&] { return sandbox.recorder.BoxTexts().size() >= 5 && !run->Reads().IsBusy(); }))
        << Recent();
    EXPECT_EQ(TakeAnswered(), counterMethods) << "one after another, each once";
    boxes = sandbox.recorder.BoxTexts();
    ASSERT_EQ(boxes.size(), 5u) << boxes.back();
    EXPECT_EQ(boxes[3], "An error occurred when starting the FTIR data collection. " + timedOut);
    EXPECT_EQ(boxes[4], counters);
    EXPECT_EQ(run->Reads().GetRunMode(), kRunStopped);
    EXPECT_EQ(MethodCalls("Brantis", "Deallocate"), releasesBefore + 1);
    Control("Brantis", "SetErrorCode", {QString("StartCollection"), QVariant::fromValue<short>(0)});
    Control("Brantis", "ClearFaults");
}

// The liquid-nitrogen controller's calls of a frame (the reading of its state values, the wait for
// it, the values) go without waiting: with the controller holding each answer until the test has
// seen its caller still waiting for it, the frames come with the controller's readings.
TEST_F(StationBus, TheLn2CallsOfAFrameDoNotHoldTheGuiThread)
{
    WriteSimIni("colvey.ini", "[Simulator]\nTimeScale=10\n[Colvey]\nDetectorLevel=60\nCommandDelayMs=20\n");
    CKavDoc* run = NewLiveDocument(kCollectionDocument, "ln2.dat", kSaveInterferogram);
    ASSERT_NE(run, nullptr);
    run->Reads().GetSignalInterferogram()->GetSourceParameters().Acquisition().Instrument().SetUseLiquidNitrogenController(1);
    // The first frame attaches and connects the controller.
    ASSERT_TRUE(run->RunControl().StartProcessing());
    ASSERT_TRUE(WaitForFrames(run, 1)) << Recent();
    CLiquidNitrogenController* ln2 = frame->GetStation().GetSiteDevices()->GetHardwareState().GetLiquidNitrogenController();
    ASSERT_NE(ln2, nullptr);
    ASSERT_TRUE(ln2->AreReadingsValid()) << Recent();
    ASSERT_TRUE(HoldMethods("Colvey", {"ReadStateValues", "IsCommandComplete", "AreStateValuesValid", "GetStateValues"}));
    const int64_t readBefore = ln2->GetReadingsTime();
    const int framesBefore = run->Reads().GetCurrentFrame();
    const int valuesBefore = MethodCalls("Colvey", "GetStateValues");
    ASSERT_TRUE(WaitAnswering({"Colvey"}, [&] { return FramesDone(run, framesBefore + 2); })) << Recent();
    EXPECT_TRUE(AnsweredEach(TakeAnswered(), {"ReadStateValues", "IsCommandComplete", "AreStateValuesValid", "GetStateValues"}));
    EXPECT_GE(MethodCalls("Colvey", "GetStateValues"), valuesBefore + 2);
    EXPECT_EQ(ln2->GetDeviceStatus(), CLiquidNitrogenController::kStatusNormal);
    EXPECT_GE(ln2->GetReadingsTime(), readBefore);
    EXPECT_EQ(std::round(ln2->GetDetectorLevel()), 60.0f);
    Control("Colvey", "ClearFaults");
    run->RunControl().StopProcessing("test over", true);
    ASSERT_TRUE(WaitUntil([&] { return !run->Reads().IsBusy(); }, kFrameLimitMs)) << Recent();
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << sandbox.recorder.BoxTexts().front();
}

// Whether the drivers' factory makes the FTIR driver without waiting for its server.
template <typename Factory>
constexpr bool kFtirDriverMadeLater = requires { &Factory::CreateFtirDeviceDispatchLater; };

// The FTIR driver made again mid-run (its server ended; the bus starts it again) is asked for
// without waiting: with the new server holding its CreateDocument answer until the test has seen
// the station still waiting for it, the run goes on with the new server.
TEST_F(StationBus, AnFtirServerStartedAgainMidRunDoesNotHoldTheGuiThread)
{
    if constexpr (!kFtirDriverMadeLater<CBusDispatchFactory>)
        GTEST_SKIP() << "the FTIR driver is still made with a blocking CreateDocument; this case holds once the "
                        "factory makes it without waiting (CreateFtirDeviceDispatchLater)";
    CKavDoc* run = NewLiveDocument(kCollectionDocument, "again.dat", kSaveInterferogram);
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(run->RunControl().StartProcessing());
    ASSERT_TRUE(WaitForFrames(run, 1)) << Recent();
    // The server the bus starts next holds its documents' making.
    WriteSimIni("brantis.ini", kBrantisIni + "[MethodFaults]\nCreateDocument=hold\n");
    ASSERT_EQ(Control("Brantis", "SetFault", {QString("exit-mid-collection"), true}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(WaitUntil([&] { return Logged("FTIR collection timed out !"); }, kFrameLimitMs)) << Recent();
    const int after = run->Reads().GetCurrentFrame();
    ASSERT_TRUE(WaitAnswering({"Brantis"}, [&] { return FramesDone(run, after + 2); })) << Recent();
    EXPECT_TRUE(AnsweredEach(TakeAnswered(), {"CreateDocument"}));
    EXPECT_EQ(run->Reads().GetRunMode(), kRunRunning);
    run->RunControl().StopProcessing("test over", true);
    ASSERT_TRUE(WaitUntil([&] { return !run->Reads().IsBusy(); }, kFrameLimitMs)) << Recent();
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << sandbox.recorder.BoxTexts().front();
}

TEST_F(StationBus, AServerKilledMidRunLeavesNoDocumentBusyAndTheRunGoesOn)
{
    CKavDoc* run = NewLiveDocument(kProcessingDocument, "run.rlt", kSaveResults);
    ASSERT_NE(run, nullptr);
    // The background is the first frame the server sends, collected by a background document.
    CKavDoc* background = NewLiveDocument(kBackgroundDocument, "air.bgd", kSaveInterferogram);
    ASSERT_TRUE(background->RunControl().StartProcessing());
    ASSERT_TRUE(
        WaitUntil([&] { return !background->Reads().IsBusy() && background->Reads().GetRunMode() != kRunRunning; },
                  kFrameLimitMs));
    run->Reads().GetAlgorithmsExecution()->Setup(0, sandbox.Path("air.bgd"), sandbox.Path("demo.spi"),
                                                 run->Reads().GetProcessingSource());
    ASSERT_TRUE(run->Setup().InitializeProcessing());
    ASSERT_TRUE(run->RunControl().StartProcessing());
    ASSERT_TRUE(WaitForFrames(run, 1));

    // The next collection dies with its server: the station says so. (A collection that gives no
    // frame gives its number back, so the frame counter is no sign of it: it may be back before
    // anyone looks.)
    const auto timedOut = [&] {
        return std::count_if(journal.log.begin(), journal.log.end(), [](const std::string& line) {
            return line.find("FTIR collection timed out !") != std::string::npos;
        });
    };
    const auto timedOutBefore = timedOut();
    ASSERT_EQ(Control("Brantis", "SetFault", {QString("exit-mid-collection"), true}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(WaitUntil([&] { return timedOut() > timedOutBefore; }, kFrameLimitMs)) << Recent();
    // Well before the collection's time limit the document is no longer busy with it.
    ASSERT_TRUE(WaitUntil([&] { return !run->RunControl().IsCollectingFrame(); }, kFrameLimitMs));
    EXPECT_EQ(run->Reads().GetRunMode(), kRunRunning);

    // The next cycle starts the server again (its faults gone) and collects.
    const int after = run->Reads().GetCurrentFrame();
    ASSERT_TRUE(WaitUntil([&] { return run->Reads().GetCurrentFrame() >= after + 2 && !run->RunControl().IsCollectingFrame(); },
                          kFrameLimitMs));
    EXPECT_TRUE(ServerRunning("Brantis"));
    run->RunControl().StopProcessing("test over", true);
    ASSERT_TRUE(WaitUntil([&] { return !run->Reads().IsBusy(); }, kFrameLimitMs));

    // The results file reads: one record per processed frame.
    CKavFile file;
    ASSERT_TRUE(file.Open(sandbox.Path("run.rlt"), CFile::modeRead | CFile::shareDenyNone));
    CResultHdr header;
    ASSERT_TRUE(header.Read(file));
    EXPECT_GE(header.GetRecordCount(), 2);
}

} // namespace
