// The station's site devices as the live documents use them: attachment through the hardware
// state, a fill left running by a document that closes, the DCS outputs and the analytes of the
// live processing documents, the start time stamped into a data file already begun.

#include "app/document/document_event_target.h"
#include "app/document/live_run_coordinator.h"
#include "app/document/live/document_device_clock.h"
#include "app/document/live/live_collection.h"
#include "app/document/live/station_site_devices.h"
#include "core/results/arbitrated_result.h"
#include "core/util/kav_file.h"
#include "devices/site/hardware_state.h"
#include "devices/site/positioner.h"
#include "devices/site/weather_station.h"
#include "tests/app/document/document_test_support.h"
#include "tests/devices/dispatch/fake_ftir_device_dispatch.h"
#include "tests/devices/site/device_test_support.h"
#include "tests/devices/site/showing_device_listener.h"

#include "core/interferogram/interferogram.h"
#include "core/results/data_to_save.h"

#include "platform/user_interaction.h"

#include <gtest/gtest.h>

#include <fstream>

#include <ctime>

namespace {

std::string FormatLocal(int64_t seconds, const char* format)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[64];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

// The device fakes and an FTIR server, each made anew when asked.
class CStationFactory : public CFakeDispatchFactory {
public:
    std::unique_ptr<CFtirDeviceDispatch> CreateFtirDeviceDispatch(std::string&) override
    {
        auto fake = std::make_unique<CFakeFtirDeviceDispatch>();
        ftir = fake.get();
        return fake;
    }
    CFakeFtirDeviceDispatch* ftir = nullptr;
};

class StationSiteDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetUpLiveCollection(*rig.doc, 60);
        documents = {rig.doc.get()};
        auto devices = std::make_unique<CStationSiteDevices>(hardware, &factory);
        site = devices.get();
        auto live = std::make_unique<CLiveCollection>(runs, devices->GetDeviceSet(), false, &factory);
        collection = live.get();
        liveParts.InstallDevices(std::move(devices));
        liveParts.Install(std::move(live));
    }
    void TearDown() override { liveParts.Clear(); }
    ISiteDevices& SiteDevices() { return rig.station.SiteDevices(); }
    // Another document of the same station.
    void Share(CDocumentRig& other) { other.parts = rig.parts; }
    CProcessingSourceParameters& Source(CKavDoc& doc)
    {
        return CKavDocTestAccess::SignalInterferogram(doc)->GetSourceParameters();
    }

    CTestSandbox sandbox;
    CStatusLines log;
    CManualDeviceClock deviceClock{1'700'000'000'000};
    // The devices' clock: the one above unless a test puts them on another.
    struct CChosenClock : IDeviceClock {
        explicit CChosenClock(IDeviceClock* clock) : chosen(clock) {}
        IDeviceClock* chosen;
        int64_t NowMs() override { return chosen->NowMs(); }
        void Pause(int milliseconds) override { chosen->Pause(milliseconds); }
    } devicesClock{&deviceClock};
    CShowingDeviceListener listener;
    CDeviceServices services{nullptr, &listener, &devicesClock};
    CStationFactory factory;
    CHardwareState hardware{&factory, services};
    std::vector<short> ln2Requests;
    CDocumentRig rig;
    std::vector<CKavDoc*> documents;
    CLiveRunCoordinator runs{[this] { return documents; }};
    CStationSiteDevices* site = nullptr;
    CLiveCollection* collection = nullptr;

    // The live collection and the site devices of the station whose documents the rigs are.
    CInstalledLiveParts liveParts{rig};
};

TEST_F(StationSiteDevices, TheDevicesAttachThroughTheHardwareState)
{
    EXPECT_TRUE(SiteDevices().AttachWeatherStation());
    EXPECT_TRUE(SiteDevices().AttachPositioner());
    EXPECT_TRUE(SiteDevices().AttachLiquidNitrogenController());
    EXPECT_TRUE(hardware.GetWeatherStation()->IsAttached());
    EXPECT_TRUE(hardware.GetPositioner()->IsAttached());
    EXPECT_TRUE(hardware.GetLiquidNitrogenController()->IsAttached());
    EXPECT_FALSE(SiteDevices().IsLiquidNitrogenControllerConnected()) << "attached is not connected";
    ASSERT_TRUE(hardware.GetLiquidNitrogenController()->Connect());
    EXPECT_TRUE(SiteDevices().IsLiquidNitrogenControllerConnected());
    SiteDevices().RequestLiquidNitrogenFill();
    EXPECT_TRUE(hardware.GetLiquidNitrogenController()->IsManualFillRequested());
}

TEST_F(StationSiteDevices, AnAbsentServerEndsTheDocumentsAttachChainWithItsBox)
{
    factory.available = false;
    Source(*rig.doc).Acquisition().Weather().SetUseManualWeather(0);
    Source(*rig.doc).Acquisition().Instrument().SetUsePositioner(1);
    rig.doc->Setup().AttachSiteDevices();
    EXPECT_EQ(sandbox.recorder.BoxTexts(), std::vector<std::string>{"Attaching to the weather station server failed."});
    EXPECT_EQ(factory.creations, 0);
}

// Closing a document whose fill cycle has a fill commanded tells the controller to stop it;
// a document that runs no fill sends nothing.
TEST_F(StationSiteDevices, ClosingADocumentStopsTheFillItsCycleCommanded)
{
    struct Case {
        float detectorLevel;
        std::vector<short> requests;
    };
    for (const Case& c : {Case{5.0f, {CLiquidNitrogenController::kFillStart, CLiquidNitrogenController::kFillStop}},
                          Case{80.0f, {}}}) {
        SCOPED_TRACE(c.detectorLevel);
        ln2Requests.clear();
        factory.makeLn2 = [&] {
            auto fake = std::make_unique<CFakeLn2Dispatch>();
            fake->levels = {c.detectorLevel};
            fake->requestsOut = &ln2Requests;
            return fake;
        };
        // Devices of their own: the controller of a case before would keep its server.
        CHardwareState devices{&factory, services};
        auto installed = std::make_unique<CStationSiteDevices>(devices, &factory);
        auto live = std::make_unique<CLiveCollection>(runs, installed->GetDeviceSet(), false, &factory);
        liveParts.InstallDevices(std::move(installed));
        liveParts.Install(std::move(live));
        auto doc = std::make_unique<CDocumentRig>();
        Share(*doc);
        doc->clock.SetNowMs(0);
        SetUpLiveCollection(*doc->doc, 60);
        Source(*doc->doc).Acquisition().Instrument().SetUseLiquidNitrogenController(1);
        documents = {doc->doc.get()};
        ASSERT_TRUE(doc->doc->RunControl().StartProcessing());
        ASSERT_TRUE(SiteDevices().IsLiquidNitrogenControllerConnected());
        doc->doc->RunControl().StopProcessing("test", false);
        documents.clear();
        doc.reset();
        EXPECT_EQ(ln2Requests, c.requests);
        liveParts.Clear();
    }
}

// A Cancel at the file's question, after Yes to "Close even though frame processing is active?"
// (which stopped the run), leaves the fill going and the run to start again; the close that goes
// ahead stops both.
TEST_F(StationSiteDevices, ACancelledCloseLeavesTheFillGoing)
{
    ln2Requests.clear();
    factory.makeLn2 = [&] {
        auto fake = std::make_unique<CFakeLn2Dispatch>();
        fake->levels = {5.0f};
        fake->requestsOut = &ln2Requests;
        return fake;
    };
    CHardwareState devices{&factory, services};
    auto installed = std::make_unique<CStationSiteDevices>(devices, &factory);
    auto live = std::make_unique<CLiveCollection>(runs, installed->GetDeviceSet(), false, &factory);
    liveParts.InstallDevices(std::move(installed));
    liveParts.Install(std::move(live));
    auto doc = std::make_unique<CDocumentRig>();
    Share(*doc);
    doc->clock.SetNowMs(0);
    SetUpLiveCollection(*doc->doc, 60);
    Source(*doc->doc).Acquisition().Instrument().SetUseLiquidNitrogenController(1);
    documents = {doc->doc.get()};
    ASSERT_TRUE(doc->doc->RunControl().StartProcessing());
    ASSERT_EQ(ln2Requests, std::vector<short>{CLiquidNitrogenController::kFillStart});
    ASSERT_TRUE(doc->doc->Reads().IsBusy());  // its step is under way, waiting for the fill
    // Frames written since the last save.
    const std::string path = sandbox.Path("fill-run.dat");
    std::ofstream(path) << "frames";
    doc->doc->State().pathName = path;
    doc->doc->Reads().SetModifiedFlag();

    sandbox.recorder.QueueAnswer(MessageAnswer::Yes);
    sandbox.recorder.QueueAnswer(MessageAnswer::Cancel);
    EXPECT_TRUE(doc->doc->OnCommand(ID_DOC_FILE_CLOSE));
    EXPECT_EQ(sandbox.recorder.BoxTexts().size(), 2u);
    EXPECT_EQ(ln2Requests, std::vector<short>{CLiquidNitrogenController::kFillStart}) << "the fill goes on";
    EXPECT_EQ(doc->windows.closedDocuments, 0);
    EXPECT_TRUE(log.Has("Stop since close of the document was requested")) << "the run stopped before the question";
    EXPECT_EQ(sandbox.recorder.LastStatus(), "Close cancelled; the run goes on where it stopped, in the same files.");

    sandbox.recorder.QueueAnswer(MessageAnswer::Yes);
    sandbox.recorder.QueueAnswer(MessageAnswer::Yes);
    EXPECT_TRUE(doc->doc->OnCommand(ID_DOC_FILE_CLOSE));
    EXPECT_TRUE(log.Has("Stop since close of the document was requested"));
    EXPECT_EQ(doc->windows.closedDocuments, 1);
    documents.clear();
    doc.reset();
    EXPECT_EQ(ln2Requests,
              (std::vector<short>{CLiquidNitrogenController::kFillStart, CLiquidNitrogenController::kFillStop}));
    liveParts.Clear();
}

TEST_F(StationSiteDevices, ProgramEndStopsARunningFill)
{
    factory.makeLn2 = [&] {
        auto fake = std::make_unique<CFakeLn2Dispatch>();
        fake->levels = {5.0f};
        fake->requestsOut = &ln2Requests;
        return fake;
    };
    Source(*rig.doc).Acquisition().Instrument().SetUseLiquidNitrogenController(1);
    ASSERT_TRUE(rig.doc->RunControl().StartProcessing());
    ASSERT_EQ(ln2Requests, std::vector<short>{CLiquidNitrogenController::kFillStart});
    liveParts.Clear();
    EXPECT_EQ(ln2Requests, (std::vector<short>{CLiquidNitrogenController::kFillStart, CLiquidNitrogenController::kFillStop}));
}

// The fill cycle runs on the document's clock: its pulses and level check are the document's
// step timer, its waits the device clock on the same manual clock; the collection starts when
// the cycle is over, 10 s of fill and 25 s of waiting later, in no real time.
TEST_F(StationSiteDevices, AFillCycleRunsOnTheDocumentsClockBeforeTheCollection)
{
    CManualClockDeviceClock documentClock(rig.clock, int64_t(1700000000) * 1000);
    devicesClock.chosen = &documentClock;
    factory.makeLn2 = [&] {
        auto fake = std::make_unique<CFakeLn2Dispatch>();
        fake->levels = {10.0f, 10.0f, 40.0f, 70.0f, 95.0f, 95.0f};
        fake->requestsOut = &ln2Requests;
        return fake;
    };
    Source(*rig.doc).Acquisition().Instrument().SetUseLiquidNitrogenController(1);
    const int64_t start = rig.clock.NowMs();
    ASSERT_TRUE(rig.doc->RunControl().StartProcessing());
    EXPECT_FALSE(rig.doc->RunControl().IsCollectingFrame()) << "the fill comes first";
    EXPECT_TRUE(rig.target.IsTimerSet(IDocumentEventTarget::kStepDelayTimer));
    rig.clock.Advance(60000);
    EXPECT_TRUE(rig.doc->RunControl().IsCollectingFrame());
    ASSERT_NE(factory.ftir, nullptr);
    EXPECT_EQ(factory.ftir->starts.size(), 1u);
    EXPECT_EQ(ln2Requests, (std::vector<short>{CLiquidNitrogenController::kFillStart, CLiquidNitrogenController::kFillStop}));
    EXPECT_TRUE(log.Has("Detector dewar full at check after fill"));
    EXPECT_GE(rig.clock.NowMs() - start, 29000);
}

// The collection's start time goes into the header of the data file being written, at the
// first frame and again when the run goes on in new files.
TEST_F(StationSiteDevices, TheStartTimeIsRewrittenIntoTheDataFilesHeader)
{
    const std::string path = sandbox.Path("run.dat");
    CDataToSave& table = rig.doc->State().dataToSave;
    table.SetAvailable(kSaveInterferogram, true);
    table.SetSelected(kSaveInterferogram, true);
    table.SetFilePath(kSaveInterferogram, path);
    ASSERT_TRUE(
        rig.doc->Reads().GetSignalInterferogram()->GetFile()->Open(path, CFile::modeCreate | CFile::modeReadWrite));
    const auto startTimeOnFile = [&] {
        CInterferogram check;
        EXPECT_TRUE(check.GetFile()->Open(path, CFile::modeRead | CFile::shareDenyNone));
        EXPECT_TRUE(check.ReadHeaderFromFile());
        return check.GetSourceParameters().Acquisition().GetDate() + " " + check.GetSourceParameters().Acquisition().GetStartTime();
    };
    ASSERT_TRUE(rig.doc->RunControl().StartProcessing());
    const std::string first = startTimeOnFile();
    EXPECT_EQ(first, FormatLocal(rig.station.GetCurrentTime(), "%m/%d/%y %H:%M:%S"));
    rig.clock.Advance(3600 * 1000);
    ASSERT_TRUE(rig.station.LiveCollection().WriteCollectionStartTime(*rig.doc));
    EXPECT_EQ(startTimeOnFile(), FormatLocal(rig.station.GetCurrentTime(), "%m/%d/%y %H:%M:%S"));
    EXPECT_NE(startTimeOnFile(), first);
}

// --- DCS ---------------------------------------------------------------------------------------

TEST_F(StationSiteDevices, DcsHardwareCountsOnlyWithAnAttachedServer)
{
    EXPECT_FALSE(site->IsDcsHardwarePresent());
    EXPECT_EQ(factory.creations, 0) << "asking attaches nothing";
    ASSERT_TRUE(site->GetAnalogSignal().AttachDcsServer());
    EXPECT_TRUE(site->IsDcsHardwarePresent());
    factory.dcs->present = false;
    EXPECT_FALSE(site->IsDcsHardwarePresent());
}

TEST_F(StationSiteDevices, AssignedNamesAreTheItemsOnChannelsInUseEachOnce)
{
    ASSERT_TRUE(site->GetAnalogSignal().AttachDcsServer());
    ASSERT_TRUE(site->GetAnalogSignal().AssignItemToChannel(1, 2, "Hardware Status", false));
    ASSERT_TRUE(site->GetAnalogSignal().AssignItemToChannel(2, 1, "ETHYLENE", false));
    ASSERT_TRUE(site->GetAnalogSignal().AssignItemToChannel(2, 3, "ETHYLENE", false));
    EXPECT_EQ(site->GetDcsAssignedNames(), (std::vector<std::string>{"Hardware Status", "ETHYLENE"}));
}

TEST_F(StationSiteDevices, OutputsWithoutARunningProcessingDocumentAreAllZero)
{
    ASSERT_TRUE(site->GetAnalogSignal().AttachDcsServer());
    ASSERT_TRUE(site->GetAnalogSignal().AssignItemToChannel(1, 1, "Chemical Status", false));
    site->UpdateDcsOutputs(documents); // a collection document, not running
    ASSERT_EQ(factory.dcs->writes.size(), 1u);
    EXPECT_EQ(factory.dcs->writes[0].level, 0.0);
}

} // namespace
