// The liquid-nitrogen controller's calls beyond a frame's readings go without waiting: a fill's
// start and stop commands, the fill status read again once a fill is seen starting, and the
// reattach after the server failed. With the servers holding each answer until the test has seen
// its caller still waiting for it, the fill and the frames still come.

#include "tests/app/station-bus/station_bus_fixture.h"

#include "app/document/live/station_site_devices.h"
#include "devices/site/hardware_state.h"
#include "devices/site/liquid_nitrogen_controller.h"
#include "devices/site/weather_station.h"

#include <algorithm>
#include <cmath>

namespace {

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
    void StopRun(CKavDoc* run)
    {
        run->RunControl().StopProcessing("test over", true);
        ASSERT_TRUE(WaitUntil([&] { return !run->Reads().IsBusy(); }, kFrameLimitMs)) << Recent();
    }
};

// A low dewar is filled before the first frame: the start, the fill status read while it
// fills and the stop each held by the server.
TEST_F(StationLn2Bus, AFillsStartAndStopDoNotHoldTheGuiThread)
{
    // Ten times the computer's clock, 2 % a simulated second: a pulse of at most 10 s fills it.
    WriteSimIni("colvey.ini", "[Simulator]\nTimeScale=10\n[Colvey]\nDetectorLevel=8\nSupplyLevel=80\nFillRate=2\n"
                              "CommandDelayMs=20\n[MethodFaults]\nSetFillStatus=hold\nGetFillStatus=hold\n");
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

    ASSERT_TRUE(run->RunControl().StartProcessing());
    ASSERT_TRUE(WaitAnswering({"Colvey"}, [&] { return run->Reads().GetCurrentFrame() >= 1; })) << Recent();
    EXPECT_TRUE(AnsweredEach(TakeAnswered(), {"SetFillStatus", "GetFillStatus"}));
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
// frame attaches it again (a new server, its document, its initialization each held) without
// the GUI thread waiting.
TEST_F(StationLn2Bus, AReattachAfterAFailureDoesNotHoldTheGuiThread)
{
    WriteSimIni("colvey.ini", "[Simulator]\nTimeScale=10\n[Colvey]\nDetectorLevel=60\nCommandDelayMs=20\n"
                              "[MethodFaults]\nCreateDocument=hold\nIsInitialized=hold\nInitialize=hold\n");
    CKavDoc* run = Ln2Document("reattach.dat");
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(run->RunControl().StartProcessing());
    ASSERT_TRUE(WaitAnswering({"Colvey"}, [&] { return FramesDone(run, 1); })) << Recent();
    TakeAnswered();
    CLiquidNitrogenController* ln2 = Ln2();
    ASSERT_NE(ln2, nullptr);
    ASSERT_EQ(ln2->GetDeviceStatus(), CLiquidNitrogenController::kStatusNormal) << Recent();

    ASSERT_EQ(Control("Colvey", "SetMethodFault", {QString("ReadStateValues"), QString("refuse"), 0}).type(),
              QDBusMessage::ReplyMessage);
    ASSERT_TRUE(WaitAnswering({"Colvey"}, [&] { return Logged("Liquid nitrogen controller server is back."); })) << Recent();
    const int framesBack = run->Reads().GetCurrentFrame();
    ASSERT_TRUE(WaitAnswering({"Colvey"}, [&] { return run->Reads().GetCurrentFrame() >= framesBack + 1; })) << Recent();
    EXPECT_TRUE(AnsweredEach(TakeAnswered(), {"CreateDocument", "IsInitialized", "Initialize"}));
    EXPECT_TRUE(Logged("Liquid nitrogen controller server failed: Sorvane.Simulator.Error.Refused")) << Recent();
    EXPECT_EQ(ln2->GetDeviceStatus(), CLiquidNitrogenController::kStatusNormal);
    EXPECT_TRUE(ln2->IsConnected());
    EXPECT_EQ(std::round(ln2->GetDetectorLevel()), 60.0f);
    StopRun(run);
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << sandbox.recorder.BoxTexts().front();
}

// A run's first frame attaches and connects the weather station and the controller, each
// server's document, its IsInitialized and its Initialize held, without the GUI thread waiting;
// the frame then has both, and the weather station's readings.
TEST_F(StationLn2Bus, TheFirstFramesAttachOfTheSiteDevicesDoesNotHoldTheGuiThread)
{
    const QString held = "[MethodFaults]\nCreateDocument=hold\nIsInitialized=hold\nInitialize=hold\n";
    WriteSimIni("colvey.ini", "[Simulator]\nTimeScale=10\n[Colvey]\nDetectorLevel=60\nCommandDelayMs=20\n" + held);
    WriteSimIni("wendrel.ini", "[Simulator]\nTimeScale=10\n[Wendrel]\nTemperature=50\n" + held);
    CKavDoc* run = Ln2Document("attach.dat");
    ASSERT_NE(run, nullptr);
    CInterferogram& interferogram = *run->Reads().GetSignalInterferogram();
    interferogram.GetSourceParameters().Acquisition().Weather().SetUseManualWeather(0);
    ASSERT_TRUE(run->RunControl().StartProcessing());
    ASSERT_TRUE(WaitAnswering({"Colvey", "Wendrel"}, [&] { return FramesDone(run, 1); })) << Recent();
    const std::vector<std::string> attach = TakeAnswered();
    EXPECT_EQ(std::count(attach.begin(), attach.end(), "CreateDocument"), 2) << "one document of each server";
    EXPECT_EQ(std::count(attach.begin(), attach.end(), "IsInitialized"), 2);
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

// A weather station whose server (its document held) refuses its first question fails the
// first frame's preparation with the boxes and lines of the attach that waited, in the same order,
// without the GUI thread waiting; the run goes on.
TEST_F(StationLn2Bus, AFirstFrameWhoseWeatherStationCannotBeAttachedSaysSoAsBefore)
{
    WriteSimIni("wendrel.ini", "[Simulator]\nTimeScale=10\n[MethodFaults]\nCreateDocument=hold\nIsInitialized=refuse\n");
    CKavDoc* run = NewLiveDocument(kCollectionDocument, "noweather.dat", kSaveInterferogram);
    ASSERT_NE(run, nullptr);
    run->Reads().GetSignalInterferogram()->GetSourceParameters().Acquisition().Weather().SetUseManualWeather(0);
    ASSERT_TRUE(run->RunControl().StartProcessing());
    ASSERT_TRUE(WaitAnswering({"Wendrel"}, [&] { return sandbox.recorder.BoxTexts().size() >= 2 && !run->Reads().IsBusy(); }))
        << Recent();
    EXPECT_TRUE(AnsweredEach(TakeAnswered(), {"CreateDocument"}));
    const std::vector<std::string> boxes = sandbox.recorder.BoxTexts();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Weather station initialization failed.",
                                               "Error preparing for the next collection"}));
    EXPECT_TRUE(Logged("Weather station server failed: Sorvane.Simulator.Error.Refused")) << Recent();
    EXPECT_EQ(run->Reads().GetRunMode(), kRunRunning);
    EXPECT_EQ(run->Reads().GetCurrentFrame(), 0);
    StopRun(run);
}

} // namespace
