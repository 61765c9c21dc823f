// The liquid-nitrogen controller's calls beyond a frame's readings go without waiting: a fill's
// start and stop commands, the fill status read again once a fill is seen starting, and the
// reattach after the server failed. With each of them slow, the GUI thread's timer never stands
// still for one, and the fill and the frames still come.

#include "tests/app/station-bus/station_bus_fixture.h"

#include "app/document/live/station_site_devices.h"
#include "devices/site/hardware_state.h"
#include "devices/site/liquid_nitrogen_controller.h"
#include "devices/site/weather_station.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSlowMs = 400;

class StationLn2Bus : public CStationBusFixture {
protected:
    CKavDoc* Ln2Document(const char* file)
    {
        CKavDoc* run = NewLiveDocument(kCollectionDocument, file, kSaveInterferogram);
        if (run)
            run->Reads().GetSignalInterferogram()->GetSourceParameters().Acquisition().Instrument().SetUseLiquidNitrogenController(1);
        return run;
    }
    CLiquidNitrogenController* Ln2()
    {
        return frame->GetStation().GetSiteDevices()->GetHardwareState().GetLiquidNitrogenController();
    }
    // The longest the GUI thread's 20 ms timer waited between two ticks until `until` holds
    // (false when it did not within limitMs).
    bool LongestGapUntil(const std::function<bool()>& until, qint64& longestGap, int limitMs = kFrameLimitMs)
    {
        QElapsedTimer sinceTick;
        longestGap = 0;
        QTimer ticker;
        ticker.callOnTimeout([&] { longestGap = std::max(longestGap, sinceTick.restart()); });
        sinceTick.start();
        ticker.start(20);
        const bool held = WaitUntil(until, limitMs);
        longestGap = std::max(longestGap, sinceTick.elapsed());
        return held;
    }
    void StopRun(CKavDoc* run)
    {
        run->RunControl().StopProcessing("test over", true);
        ASSERT_TRUE(WaitUntil([&] { return !run->Reads().IsBusy(); }, 20000)) << Recent();
    }
};

// A low dewar is filled before the first frame: the start, the fill status read while it
// fills and the stop each answer slowly.
TEST_F(StationLn2Bus, AFillsStartAndStopDoNotHoldTheGuiThread)
{
    // Ten times the computer's clock, 2 % a simulated second: a pulse of at most 10 s fills it.
    WriteSimIni("colvey.ini", QString("[Simulator]\nTimeScale=10\n[Colvey]\nDetectorLevel=8\nSupplyLevel=80\nFillRate=2\n"
                                      "CommandDelayMs=20\n[MethodFaults]\nSetFillStatus=slow:%1\nGetFillStatus=slow:%1\n")
                                  .arg(kSlowMs));
    WriteMachineProfileInt("LiquidNitrogenController", "NumberOfSecondsToFill", 10);
    WriteMachineProfileInt("LiquidNitrogenController", "NumberOfSecondsToWait", 1);
    CKavDoc* run = Ln2Document("fill.dat");
    ASSERT_NE(run, nullptr);
    // Attached and connected first: the server's start is not a fill command.
    CLiquidNitrogenController* ln2 = Ln2();
    ASSERT_NE(ln2, nullptr);
    ASSERT_TRUE(ServerStarted("Colvey"));
    ASSERT_TRUE(ln2->AttachServer());
    ASSERT_TRUE(ln2->Connect());

    qint64 longestGap = 0;
    ASSERT_TRUE(run->RunControl().StartProcessing());
    ASSERT_TRUE(LongestGapUntil([&] { return run->Reads().GetCurrentFrame() >= 1; }, longestGap)) << Recent();
    RecordProperty("longestGapMs", static_cast<int>(longestGap));
    EXPECT_LT(longestGap, kSlowMs * 3 / 4) << "the GUI thread waited for an LN2 call";
    // The fill is stopped by the station or by the controller (once full), as the steps fall.
    for (const char* line : {"Commanded liquid nitrogen fill to start for cycle 1", "Liquid nitrogen fill started",
                             "SetFillStatus succeeded on attempt 1", "Detector dewar full at check after fill"})
        EXPECT_TRUE(Logged(line)) << line << "\n" << Recent();
    EXPECT_GE(MethodCalls("Colvey", "SetFillStatus"), 2) << "started and stopped";
    EXPECT_EQ(ln2->GetDeviceStatus(), CLiquidNitrogenController::kStatusNormal);
    EXPECT_EQ(ln2->GetFillState(), CLiquidNitrogenController::kIdle);
    EXPECT_GE(ln2->GetDetectorLevel(), 95.0f);
    StopRun(run);
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << sandbox.recorder.BoxTexts().front();
}

// The server refuses a reading mid-run: the frame goes on without the controller, and the next
// frame attaches it again (a new server, its document, its initialization each slow) without
// the GUI thread waiting.
TEST_F(StationLn2Bus, AReattachAfterAFailureDoesNotHoldTheGuiThread)
{
    WriteSimIni("colvey.ini", QString("[Simulator]\nTimeScale=10\n[Colvey]\nDetectorLevel=60\nCommandDelayMs=20\n"
                                      "[MethodFaults]\nCreateDocument=slow:%1\nIsInitialized=slow:%1\nInitialize=slow:%1\n")
                                  .arg(kSlowMs));
    CKavDoc* run = Ln2Document("reattach.dat");
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(run->RunControl().StartProcessing());
    ASSERT_TRUE(WaitForFrames(run, 1)) << Recent();
    CLiquidNitrogenController* ln2 = Ln2();
    ASSERT_NE(ln2, nullptr);
    ASSERT_EQ(ln2->GetDeviceStatus(), CLiquidNitrogenController::kStatusNormal) << Recent();

    ASSERT_EQ(Control("Colvey", "SetMethodFault", {QString("ReadStateValues"), QString("refuse"), 0}).type(),
              QDBusMessage::ReplyMessage);
    qint64 longestGap = 0;
    ASSERT_TRUE(LongestGapUntil([&] { return Logged("Liquid nitrogen controller server is back."); }, longestGap))
        << Recent();
    const int framesBack = run->Reads().GetCurrentFrame();
    qint64 gapAfter = 0;
    ASSERT_TRUE(LongestGapUntil([&] { return run->Reads().GetCurrentFrame() >= framesBack + 1; }, gapAfter)) << Recent();
    longestGap = std::max(longestGap, gapAfter);
    RecordProperty("longestGapMs", static_cast<int>(longestGap));
    EXPECT_LT(longestGap, kSlowMs * 3 / 4) << "the GUI thread waited for the reattach";
    EXPECT_TRUE(Logged("Liquid nitrogen controller server failed: Sorvane.Simulator.Error.Refused")) << Recent();
    EXPECT_EQ(ln2->GetDeviceStatus(), CLiquidNitrogenController::kStatusNormal);
    EXPECT_TRUE(ln2->IsConnected());
    EXPECT_EQ(std::round(ln2->GetDetectorLevel()), 60.0f);
    StopRun(run);
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << sandbox.recorder.BoxTexts().front();
}

// A run's first frame attaches and connects the weather station and the controller, each
// server's document, its IsInitialized and its Initialize slow, without the GUI thread waiting;
// the frame then has both, and the weather station's readings.
TEST_F(StationLn2Bus, TheFirstFramesAttachOfTheSiteDevicesDoesNotHoldTheGuiThread)
{
    const QString slow =
        QString("[MethodFaults]\nCreateDocument=slow:%1\nIsInitialized=slow:%1\nInitialize=slow:%1\n").arg(kSlowMs);
    WriteSimIni("colvey.ini", "[Simulator]\nTimeScale=10\n[Colvey]\nDetectorLevel=60\nCommandDelayMs=20\n" + slow);
    WriteSimIni("wendrel.ini", "[Simulator]\nTimeScale=10\n[Wendrel]\nTemperature=50\n" + slow);
    CKavDoc* run = Ln2Document("attach.dat");
    ASSERT_NE(run, nullptr);
    CInterferogram& interferogram = *run->Reads().GetSignalInterferogram();
    interferogram.GetSourceParameters().Acquisition().Weather().SetUseManualWeather(0);
    qint64 longestGap = 0;
    ASSERT_TRUE(run->RunControl().StartProcessing());
    ASSERT_TRUE(LongestGapUntil([&] { return run->Reads().GetCurrentFrame() >= 1 && !run->RunControl().IsCollectingFrame(); },
                                longestGap))
        << Recent();
    RecordProperty("longestGapMs", static_cast<int>(longestGap));
    EXPECT_LT(longestGap, kSlowMs * 3 / 4) << "the GUI thread waited for a site device's attach";
    CWeatherStation* weather = frame->GetStation().GetSiteDevices()->GetHardwareState().GetWeatherStation();
    ASSERT_NE(weather, nullptr);
    EXPECT_TRUE(weather->IsConnected());
    ASSERT_NE(Ln2(), nullptr);
    EXPECT_TRUE(Ln2()->IsConnected());
    EXPECT_EQ(MethodCalls("Wendrel", "IsInitialized"), 1);
    EXPECT_EQ(MethodCalls("Colvey", "IsInitialized"), 1);
    EXPECT_EQ(interferogram.GetScanHeader().GetWeatherValid(), 1) << Recent();
    StopRun(run);
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << sandbox.recorder.BoxTexts().front();
}

// A weather station whose server (its document slow to come) refuses its first question fails the
// first frame's preparation with the boxes and lines of the attach that waited, in the same order,
// without the GUI thread waiting; the run goes on.
TEST_F(StationLn2Bus, AFirstFrameWhoseWeatherStationCannotBeAttachedSaysSoAsBefore)
{
    WriteSimIni("wendrel.ini", QString("[Simulator]\nTimeScale=10\n[MethodFaults]\nCreateDocument=slow:%1\n"
                                       "IsInitialized=refuse\n").arg(kSlowMs));
    CKavDoc* run = NewLiveDocument(kCollectionDocument, "noweather.dat", kSaveInterferogram);
    ASSERT_NE(run, nullptr);
    run->Reads().GetSignalInterferogram()->GetSourceParameters().Acquisition().Weather().SetUseManualWeather(0);
    qint64 longestGap = 0;
    ASSERT_TRUE(run->RunControl().StartProcessing());
    ASSERT_TRUE(LongestGapUntil([&] { return sandbox.recorder.BoxTexts().size() >= 2 && !run->Reads().IsBusy(); },
                                longestGap, 20000))
        << Recent();
    RecordProperty("longestGapMs", static_cast<int>(longestGap));
    EXPECT_LT(longestGap, kSlowMs * 3 / 4) << "the GUI thread waited for the weather station";
    const std::vector<std::string> boxes = sandbox.recorder.BoxTexts();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Weather station initialization failed.",
                                               "Error preparing for the next collection"}));
    EXPECT_TRUE(Logged("Weather station server failed: Sorvane.Simulator.Error.Refused")) << Recent();
    EXPECT_EQ(run->Reads().GetRunMode(), kRunRunning);
    EXPECT_EQ(run->Reads().GetCurrentFrame(), 0);
    StopRun(run);
}

} // namespace
