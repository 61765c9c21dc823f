// Macros run headless against real documents on the manual clock: the demo run processed and
// closed by a macro gives the results of a direct document run; the waits (Delay, Wait, Stop,
// Close) resume on "Complete" and a user Stop cancels; one macro at a time; ResetMacro repeats;
// and each procedure's effect and what follows it, in one table.

#include "tests/app/document/document_test_support.h"
#include "tests/app/macro/macro_station.h"

#include "app/document/document_seams.h"
#include "app/document/live_run_coordinator.h"
#include "app/document/live/live_collection.h"
#include "core/interferogram/interferogram.h"
#include "core/spectra/absorbance.h"
#include "core/util/application_constants.h"
#include "devices/dispatch/dispatch_factory.h"
#include "platform/settings_store.h"
#include "simulators/scene/scene_synthesiser.h"
#include "tests/devices/dispatch/fake_ftir_device_dispatch.h"
#include "core/results/data_to_save_sub_header.h"
#include "core/results/result_hdr.h"
#include "core/util/file.h"
#include "core/util/kav_file.h"
#include "platform/user_editors.h"
#include "processing/cls_setup/chemical_record_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs macros on a test station whose clock moves only when a test advances it, and judges them by
// the traces they leave: the station's records of commands ("send", "post", "schedule"), log
// lines, message boxes and the state of the macro's document. A test starts a macro file, advances
// the clock through its waits and then reads those traces. The live tests also install a
// collection around a fake FTIR server and feed it scans by hand. The parameterised test turns
// rows of a table into macros and appends marker statements, which show whether the tested
// procedure let the macro go on, wait or end.
std::string MacroPath(const std::string& name) { return SourceDir() + "/tests/data/macro/" + name; }

// The records of a results file, after its own header.
std::vector<uint8_t> ResultRecords(const std::string& path, int& count)
{
    // When the file does not open or its header does not read, count keeps the caller's value and
    // the result is empty, so callers set count to 0 first.
    CKavFile file;
    CResultHdr header;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone) || !header.Read(file))
        return {};
    // Set before the length check below, so a file shorter than its header still reports a count
    // but gives no records.
    count = header.GetRecordCount();
    // The header is cut off because it names the run's own files, which differ between two runs
    // that saved the same records.
    const size_t size = static_cast<size_t>(header.GetSizeOnFile());
    file.Close();
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    // Without this check the start iterator below would lie beyond the end of the bytes.
    if (bytes.size() < size)
        return {};
    return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(size), bytes.end());
}

// Macros run headless in the demo run's folder.
class MacroRun : public CDemoRunFolderTest {
protected:
    // gtest builds a new fixture for each test, so every test has its own station, and the counts
    // of its records do not include another test's commands.
    CMacroStation station;
};

TEST_F(MacroRun, TheDemoRunProcessedAndClosedByAMacroGivesTheDirectRunsResults)
{
    // The call runs the macro's statements up to its first wait and then returns; the rest runs
    // from the clock.
    ASSERT_TRUE(station.macro.StartFromCommandLine(MacroPath("run-process-close.mac")));
    EXPECT_TRUE(log.Has("Running macro " + MacroPath("run-process-close.mac")));
    ASSERT_TRUE(station.clock.RunUntilIdle());
    // gtest evaluates the streamed text only when the expectation fails, which here means that a
    // box exists, so front() is not called on an empty list.
    EXPECT_TRUE(Recorder().BoxTexts().empty()) << Recorder().BoxTexts().front();

    // In these records 32781 is Start, 32873 is the message that resumes a waiting macro, and
    // 32893 is what ArrangeAllDocumentsWindows sends. Several tests here take "send 32893" as the
    // sign that the macro got past its wait. The order matters: the resume is posted after the two
    // close messages, so the macro goes on with the document gone.
    EXPECT_TRUE(station.HasInOrder({"validate demo-run.dat", "create kind 3 macro.rlt", "activate macro.rlt",
                                    "repaint", "send 32781", "activate macro.rlt", "post 57603", "post 57602",
                                    "post 32873", "send 32893"}))
        << "Start, Wait for the run's end, Close, then on once the document closed";
    EXPECT_EQ(station.manager.CountOpenDocuments(), 0);
    EXPECT_EQ(station.macro.GetMacroDocument(), nullptr);
    EXPECT_FALSE(station.macro.IsMacroUnderWay());

    // The reference run has its own document and clock and starts through RunControl with no macro
    // involved. It processes the same station setup into other files, so that neither run
    // overwrites the other's results.
    CDocumentRig rig;
    ASSERT_TRUE(SetUpFileProcessing(*rig.doc, Station(), Path("direct.rlt"), Path("directa.dat")));
    EXPECT_TRUE(rig.doc->RunControl().OnStart());
    ASSERT_TRUE(rig.clock.RunUntilIdle());
    int macroCount = 0, directCount = 0;
    const std::vector<uint8_t> byMacro = ResultRecords(RunPath("macro.rlt"), macroCount);
    const std::vector<uint8_t> direct = ResultRecords(Path("direct.rlt"), directCount);
    EXPECT_EQ(macroCount, 4);
    EXPECT_EQ(directCount, 4);
    // ResultRecords gives an empty vector on failure, so two unreadable files would compare equal
    // below; this check rules that out.
    ASSERT_FALSE(direct.empty());
    EXPECT_TRUE(byMacro == direct) << "the macro's run saved other records than the direct run";
    EXPECT_TRUE(fs::exists(RunPath("macroa.dat")));
}

TEST_F(MacroRun, TheDemoMacroProcessesTheRunAndShowsItsConcentrations)
{
    std::error_code error;
    // Results left by an earlier test would raise a question and fail the check for boxes. A file
    // that is not there is no error, and the error_code overload does not throw.
    fs::remove(RunPath("demo-run.rlt"), error);
    fs::remove(RunPath("demo-runa.dat"), error);
    ASSERT_TRUE(station.macro.StartFromCommandLine(SourceDir() + "/data/demo-run/process-demo.mac"));
    ASSERT_TRUE(station.clock.RunUntilIdle());
    EXPECT_TRUE(Recorder().BoxTexts().empty()) << Recorder().BoxTexts().front();
    EXPECT_TRUE(station.HasInOrder({"create kind 3 demo-run.rlt", "send 32788", "send 32781"}));
    ASSERT_EQ(station.manager.CountOpenDocuments(), 1);
    CKavDoc* doc = station.macro.GetMacroDocument();
    ASSERT_NE(doc, nullptr) << "the document stays the macro document after the macro ended";
    EXPECT_EQ(doc->Reads().GetCurrentFrame(), 4);
    EXPECT_FALSE(station.macro.IsMacroUnderWay());
    int count = 0;
    // Only the count is wanted here; the returned bytes are dropped.
    ResultRecords(RunPath("demo-run.rlt"), count);
    EXPECT_EQ(count, 4);
}

// A macro names its files from its own folder; the results header (read by followers and by a
// later File Open from anywhere) names them absolute.
TEST_F(MacroRun, FilesNamedRelativelyAreWrittenAbsoluteIntoTheResultsHeader)
{
    std::error_code error;
    fs::remove(RunPath("relative.rlt"), error);
    fs::remove(RunPath("relativea.dat"), error);
    const std::string macro = RunPath("relative.mac");
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the macro is started. The macro lies in the run's folder, which
    // is why "demo-run.dat" must come out as RunPath("demo-run.dat") below.
    std::ofstream(macro) << "NewProcessDataFromFile(\"demo-run.dat\", DataToSave(DataToSave_Results, \"relative.rlt\", "
                            "DataToSave_Absorbance, \"relativea.dat\"), FramesToSave_All);\n"
                            "SetupAlgorithms(0, \"demo-run.bgd\", \"../demo-library/demo.spi\");\nStart();\nWait();\n";
    ASSERT_TRUE(station.macro.StartFromCommandLine(macro));
    ASSERT_TRUE(station.clock.RunUntilIdle());
    EXPECT_TRUE(Recorder().BoxTexts().empty()) << Recorder().BoxTexts().front();
    CKavDoc* doc = station.macro.GetMacroDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Reads().GetPathName(), RunPath("relative.rlt"));

    // The header is read back from disk and not from the document, because the paths that other
    // readers will see are the ones in the file.
    CKavFile file;
    CResultHdr header;
    ASSERT_TRUE(file.Open(RunPath("relative.rlt"), CFile::modeRead | CFile::shareDenyNone) && header.Read(file));
    EXPECT_EQ(header.GetSourceFileName(), RunPath("demo-run.dat"));
    EXPECT_EQ(header.GetBackgroundFileName(), RunPath("demo-run.bgd"));
    const CDataToSave& saved = header.GetDataToSaveHeader().GetDataToSave();
    EXPECT_EQ(saved.GetFilePath(kSaveResults), RunPath("relative.rlt"));
    EXPECT_EQ(saved.GetFilePath(kSaveAbsorbance), RunPath("relativea.dat"));
}

// The demo station's macro names its automatic folder "data", from its own folder: the document's
// file and the folder its later files go to are absolute.
TEST_F(MacroRun, AnAutomaticFolderNamedRelativelyGivesAbsolutePaths)
{
    // An existing folder is no error for create_directories, so the test can be repeated in the
    // same run folder.
    fs::create_directories(RunPath("data"));
    const std::string macro = RunPath("automatic.mac");
    std::ofstream(macro) << "NewCollectWithoutProcessing(\"\", FramesToSave_All, True, 0, "
                            "AutomaticFileNameFrequencyUnits_Frames, \"D\", \"data\");\n";
    ASSERT_TRUE(station.macro.StartFromCommandLine(macro));
    ASSERT_TRUE(station.clock.RunUntilIdle());
    CKavDoc* doc = station.macro.GetMacroDocument();
    ASSERT_NE(doc, nullptr) << (Recorder().BoxTexts().empty() ? "" : Recorder().BoxTexts().front());
    const std::string path = doc->Reads().GetPathName();
    // rfind with position 0 can match only at the start, so this is a test for a prefix. The
    // file's own name is chosen by the automatic naming and is not fixed here, only its folder.
    EXPECT_EQ(path.rfind(RunPath("data/"), 0), 0u) << path;
    EXPECT_EQ(doc->State().scheduler.GetDirectory(), RunPath("data") + "/");
    // A document that collects without processing has the interferogram file as its own file, so
    // the save table and the document must name the same path.
    EXPECT_EQ(doc->State().dataToSave.GetFilePath(kSaveInterferogram), path);
}

TEST_F(MacroRun, DelayOfOneHourResumesAfterOneHourOfClockTime)
{
    ASSERT_TRUE(station.macro.StartFromCommandLine(MacroPath("run-delay.mac")));
    // One hour is 3600 seconds. The resume is already scheduled when the start call returns, since
    // the macro runs up to its Delay within that call.
    EXPECT_EQ(station.Count("schedule 32873 +3600"), 1);
    EXPECT_TRUE(log.Has("Waiting until " + FormatMacroWaitTime(CMacroStation::kStartTime + 3600)));
    // Advance takes milliseconds: 3599 * 1000 stops one second short of the hour, and the 1000
    // that follow reach it exactly. The pair pins the resume to that second, neither early nor
    // late.
    station.clock.Advance(3599 * 1000);
    EXPECT_EQ(station.Count("send 32893"), 0);
    EXPECT_TRUE(station.macro.IsMacroUnderWay());
    station.clock.Advance(1000);
    EXPECT_EQ(station.Count("send 32893"), 1);
    EXPECT_FALSE(station.macro.IsMacroUnderWay());
}

TEST_F(MacroRun, AUserStopDuringAWaitCancelsTheMacroButItsOwnStopDoesNot)
{
    ASSERT_TRUE(station.macro.StartFromCommandLine(MacroPath("run-wait.mac")));
    // One processing interval brings the run under way but not to its fourth and last frame, so
    // the Stop below meets a busy document.
    station.clock.Advance(CDocumentRunControl::kFileProcessingInterval);
    CKavDoc* running = station.dispatch.ActiveDocument();
    ASSERT_NE(running, nullptr);
    EXPECT_LT(running->Reads().GetCurrentFrame(), 4) << "the run is under way";
    // The user's Stop button: the frame's Control menu gives it to the document while enabled.
    ASSERT_TRUE(running->IsCommandEnabled(ID_DOC_RUN_STOP));
    // The command goes straight to the document, as from a user. It must leave the station's
    // current time as the last user stop, and that time is what cancels the waiting macro.
    running->OnCommand(ID_DOC_RUN_STOP);
    EXPECT_EQ(station.macro.GetLastUserStopTime(), station.Now());
    ASSERT_TRUE(station.clock.RunUntilIdle());
    EXPECT_EQ(station.Count("send 32893"), 0) << "the run's end did not resume a cancelled macro";
    EXPECT_TRUE(station.macro.IsMacroUnderWay()) << "cancelled, the macro stays open until another one runs";

    // A fresh station keeps the first macro, still open after its cancel, and its recorded stop
    // time out of this second half.
    CMacroStation second;
    ASSERT_TRUE(second.macro.StartFromCommandLine(MacroPath("run-stop.mac")));
    ASSERT_TRUE(second.clock.RunUntilIdle());
    // The macro's own Stop posts 1030 to stop the documents and 1029 to wait until they are idle;
    // once they are, 32873 resumes the macro, and 32893 shows that the next statement ran.
    EXPECT_TRUE(second.HasInOrder({"send 32781", "post 1030", "post 1029", "post 32873", "send 32893"}));
    EXPECT_FALSE(second.macro.IsMacroUnderWay());
    // The macro's own stop must leave the recorded user stop time older than the macro's start; a
    // later time would count as a user's cancel.
    EXPECT_LT(second.macro.GetLastUserStopTime(), second.macro.GetMacroStartTime()) << "1030 records no stop";
}

// The macro's documents hear its Stop as Stop all; a run command the dispatch does not own (the
// Control menu's Stop, 32782) goes to the main window's menus, as in the program, and a station
// without windows has none: the macro's document runs on.
TEST_F(MacroRun, AMacroStopsItsRunThroughStopAllNotThroughTheControlMenusStop)
{
    ASSERT_TRUE(station.macro.StartFromCommandLine(MacroPath("run-wait.mac")));
    station.clock.Advance(CDocumentRunControl::kFileProcessingInterval);
    CKavDoc* running = station.dispatch.ActiveDocument();
    ASSERT_NE(running, nullptr);
    ASSERT_EQ(running, station.macro.GetMacroDocument());
    ASSERT_FALSE(station.manager.AreAllDocumentsIdle()) << "the run is under way";

    station.Dispatch(ID_DOC_RUN_STOP);
    // Advancing by 0 runs what is already due without moving the time, so a posted stop would have
    // had its chance to act before the check.
    station.clock.Advance(0);
    EXPECT_FALSE(station.manager.AreAllDocumentsIdle()) << "the menus' Stop did not reach the macro's document";

    station.Dispatch(ID_STOP_ALL);  // what the macro's Stop() posts first
    // The stopped run gets one more processing interval in which to come to rest before it is
    // asked whether it is idle.
    station.clock.Advance(CDocumentRunControl::kFileProcessingInterval);
    EXPECT_TRUE(station.manager.AreAllDocumentsIdle());
    EXPECT_LT(running->Reads().GetCurrentFrame(), 24) << "stopped before the demo run's last frame";
}

TEST_F(MacroRun, TheWaitForIdleDocumentsAsksAgainEverySecondWhileARunIsUnderWay)
{
    ASSERT_TRUE(station.macro.StartFromCommandLine(MacroPath("run-wait.mac")));
    station.clock.Advance(CDocumentRunControl::kFileProcessingInterval);
    ASSERT_FALSE(station.manager.AreAllDocumentsIdle());
    // Called directly while the run is busy, without a Stop before it. The handler must schedule
    // its own message, 1029, one second ahead and must not post the resume 32873, which would let
    // the macro go on beside a running document.
    station.macro.OnWaitForDocumentsIdle();
    EXPECT_EQ(station.Count("schedule 1029 +1"), 1);
    EXPECT_TRUE(log.Has("Waiting 1 sec for all documents to stop..."));
    EXPECT_EQ(station.Count("post 32873"), 0);
}

TEST_F(MacroRun, ASecondMacroIsRefusedWhileTheFirstHoldsItsDocumentThenReplacesIt)
{
    ASSERT_TRUE(station.macro.StartFromCommandLine(MacroPath("run-hold.mac")));
    ASSERT_NE(station.macro.GetMacroDocument(), nullptr);
    // Stands for the user's choice in the file dialog, which the refused attempt below must not
    // even open.
    station.host.macroFileToPick = MacroPath("run-second.mac");
    station.macro.OnRunMacro();
    EXPECT_TRUE(log.Has("Run macro program"));
    ASSERT_EQ(Recorder().BoxTexts().size(), 1u);
    EXPECT_EQ(Recorder().BoxTexts()[0], "Cannot run a macro file while another macro file is being executed.");
    // The refusal comes before the file is asked for, so the dialog count stays at 0.
    EXPECT_EQ(station.Count("macro file dialog"), 0);

    station.Dispatch(ID_DOC_FILE_CLOSE);
    station.clock.Advance(0);
    EXPECT_EQ(station.macro.GetMacroDocument(), nullptr);
    // The first macro is still under way here, yet the next OnRunMacro succeeds. What blocks a
    // second macro is the document the first one holds, not the fact that it has not finished.
    EXPECT_TRUE(station.macro.IsMacroUnderWay());
    station.macro.OnRunMacro();
    EXPECT_TRUE(log.Has("Running macro " + MacroPath("run-second.mac")));
    EXPECT_EQ(station.Count("send 32779"), 1);
    EXPECT_FALSE(station.macro.IsMacroUnderWay());
    // The clock passes the time at which the first macro's delay would end. Its scheduled resume
    // must not wake anything, or the second macro's statement could run twice; the count therefore
    // stays at 1.
    station.clock.Advance(3600 * 1000);
    EXPECT_EQ(station.Count("send 32779"), 1) << "the first macro's delay resumes nothing";
}

TEST_F(MacroRun, RunMacroEndsOnCancelAndOnAFileThatDoesNotCheck)
{
    // No file has been set for the dialog to return, which acts as the user's Cancel.
    station.macro.OnRunMacro();
    EXPECT_EQ(station.Count("macro file dialog"), 1);
    EXPECT_FALSE(station.macro.IsMacroUnderWay());
    station.host.macroFileToPick = MacroPath("broken-comma.mac");
    station.macro.OnRunMacro();
    EXPECT_FALSE(station.macro.IsMacroUnderWay());
    // A macro is checked before it is announced, so a file with a syntax error never reaches the
    // "Running macro" line.
    EXPECT_FALSE(log.Has("Running macro " + MacroPath("broken-comma.mac")));
    EXPECT_EQ(Recorder().BoxTexts().size(), 1u) << "the parser's error";
    // Neither another extension nor a bare ".mac" starts a macro. The boxes were counted before
    // these two calls, so the count says nothing about them.
    EXPECT_FALSE(station.macro.StartFromCommandLine("x.mcr"));
    EXPECT_FALSE(station.macro.StartFromCommandLine(".mac"));
}

TEST_F(MacroRun, ResetMacroRepeatsFromTheFirstStatementUntilAUserStop)
{
    ASSERT_TRUE(station.macro.StartFromCommandLine(MacroPath("run-reset.mac")));
    // Three sends within 25 seconds show that the macro began again from its first statement after
    // each reset.
    station.clock.Advance(25 * 1000);
    EXPECT_EQ(station.Count("send 32893"), 3);
    station.clock.Advance(2000);
    // The stop time is set directly, which cancels the macro as a user's Stop on a document would.
    // The 30 seconds that follow are longer than the time that gave three sends, so a macro still
    // repeating would raise the count.
    station.macro.SetLastUserStopTime(station.Now());
    station.clock.Advance(30 * 1000);
    EXPECT_EQ(station.Count("send 32893"), 3);
}

// A macro that repeats without ever waiting goes round through the event loop, and at most
// twice a clock second: what was queued meanwhile runs between its passes, and a whole minute
// costs a handful of passes, not a spinning core.
TEST_F(MacroRun, ResetMacroWithoutAWaitIsPacedThroughTheEventLoop)
{
    const std::string path = ::testing::TempDir() + "reset-only.mac";
    std::ofstream(path) << "ResetMacro();\n";
    // The passes are counted from the station's records, so the limit is set far above the 122
    // that the test allows.
    station.recordLimit = 10000;
    ASSERT_TRUE(station.macro.StartFromCommandLine(path));
    int eventsRun = 0;
    for (int second = 0; second < 60; ++second) {
        // One event is queued before each second. If the macro held the event loop, these would
        // not run and the sum would fall short of 60.
        station.clock.Post([&] { ++eventsRun; });
        station.clock.Advance(1000);
    }
    EXPECT_EQ(eventsRun, 60) << "the event loop ran between the passes";
    // A pass is continued either by an immediate post or by a schedule one second ahead, so both
    // are added up.
    const int passes = station.Count("post 32873") + station.Count("schedule 32873 +1");
    EXPECT_GE(passes, 60) << "the macro still repeats";
    // Two passes a second for 60 seconds make 120, and 2 more allow for the passes at either end
    // of the minute.
    EXPECT_LE(passes, 2 * 60 + 2);
    EXPECT_TRUE(station.macro.IsMacroUnderWay());

    // A user Stop ends it as before.
    station.macro.SetLastUserStopTime(station.Now());
    // The first 5 seconds let a resume that was already queued run out. Only then is the count
    // taken, and the next 5 seconds must add nothing to it.
    station.clock.Advance(5000);
    const int afterStop = station.Count("post 32873") + station.Count("schedule 32873 +1");
    station.clock.Advance(5000);
    EXPECT_EQ(station.Count("post 32873") + station.Count("schedule 32873 +1"), afterStop);
    std::remove(path.c_str());
}

TEST_F(MacroRun, SetupFtirAndSetupSiteReachTheInterferogram)
{
    ASSERT_TRUE(station.macro.StartFromCommandLine(MacroPath("run-setup-live.mac")));
    // No time passes, so the macro must have finished its setup statements without a wait.
    station.clock.Advance(0);
    EXPECT_FALSE(station.macro.IsMacroUnderWay());
    ASSERT_EQ(station.host.requests.size(), 1u);
    EXPECT_EQ(station.host.requests[0].documentKind, 1);
    EXPECT_EQ(station.host.requests[0].documentPath, RunPath("live.dat"));
    CKavDoc* doc = station.macro.GetMacroDocument();
    ASSERT_NE(doc, nullptr);
    // The values are read from the document's interferogram and not from the creation request,
    // because the setup procedures change a document that already exists.
    CInterferogram* interferogram = doc->Reads().GetSignalInterferogram();
    ASSERT_NE(interferogram, nullptr);
    EXPECT_TRUE(interferogram->GetStopAfterCount());
    EXPECT_EQ(interferogram->GetFramesToCollect(), 100);
    EXPECT_FALSE(interferogram->IsAutomaticGain());
    const CProcessingSourceParameters& p = interferogram->GetSourceParameters();
    EXPECT_EQ(p.Acquisition().Instrument().GetCoadditionCount(), 64);
    EXPECT_EQ(p.Acquisition().Site().GetRoundTripPathLength(), 200);
    // The trailing space belongs to the expected value: the text must arrive as given, untrimmed.
    EXPECT_EQ(p.Acquisition().Site().GetRetroLocationName(), "retro at the fence ");
    EXPECT_EQ(p.Acquisition().Site().GetLocation(), "fence line");
    EXPECT_EQ(p.Acquisition().Site().GetTown(), "city");
    EXPECT_DOUBLE_EQ(p.Acquisition().Weather().GetBarometricPressure(), 29.92);
    EXPECT_EQ(p.Acquisition().Weather().GetHumidity(), 40);
    EXPECT_EQ(p.Acquisition().Weather().GetAmbientTemperature(), 293);
    EXPECT_EQ(p.Acquisition().Weather().GetSensorDirection(), 90);
}

// An FTIR server in this process: one fake at a time, no other device.
class CFakeFtirOnly : public IDispatchFactory {
public:
    std::unique_ptr<CWeatherStationDispatch> CreateWeatherStationDispatch(std::string& e) override { return Fail(e); }
    std::unique_ptr<CPositionerDispatch> CreatePositionerDispatch(std::string& e) override { return Fail(e); }
    std::unique_ptr<CLn2ControllerDispatch> CreateLn2ControllerDispatch(std::string& e) override { return Fail(e); }
    std::unique_ptr<CDcsDispatch> CreateDcsDispatch(std::string& e) override { return Fail(e); }
    std::unique_ptr<CFtirDeviceDispatch> CreateFtirDeviceDispatch(std::string&) override
    {
        // Each request gives a new fake, and the caller owns it.
        auto fake = std::make_unique<CFakeFtirDeviceDispatch>();
        fake->holder = holder;
        return fake;
    }
    // A null of type nullptr_t converts to any unique_ptr, so one helper serves all four device
    // kinds that are refused, whatever their return type.
    std::nullptr_t Fail(std::string& error)
    {
        error = "not in this test";
        return nullptr;
    }
    // Copied into each fake when it is created, so a change would reach only the fakes made
    // afterwards.
    short holder = 0;
};

TEST_F(MacroRun, ALiveRunGoesOnAtItsStopAfterCount)
{
    // The order of these locals matters. The collection refers to both the factory and the
    // coordinator, and locals are destroyed in reverse order, so the collection is taken down by
    // the uninstaller first, then the coordinator, then the factory.
    CFakeFtirOnly factory;
    CLiveRunCoordinator runs([this] { return station.manager.GetDocuments(); });
    auto owned = std::make_unique<CLiveCollection>(runs, CLiveCollection::CSiteDeviceSet{}, false, &factory);
    // Ownership moves to the station in the next statement; this plain pointer stays valid until
    // the uninstaller clears the collection.
    CLiveCollection* live = owned.get();
    station.station.SetLiveCollection(std::move(owned));
    // A destructor does the clearing because a failed ASSERT returns from the test at once, and
    // the collection must not outlive the coordinator and factory it uses.
    struct CUninstall {
        CStation& station;
        ~CUninstall() { station.SetLiveCollection(nullptr); }
    } uninstall{station.station};

    ASSERT_TRUE(station.macro.StartFromCommandLine(MacroPath("run-live-stop-count.mac")));
    CKavDoc* doc = station.macro.GetMacroDocument();
    ASSERT_NE(doc, nullptr) << (Recorder().BoxTexts().empty() ? "" : Recorder().BoxTexts().front());
    EXPECT_TRUE(station.HasInOrder({"create kind 2 live.rlt", "activate live.rlt", "repaint", "send 32781"}));
    // The Start reached the live runs' coordinator as Start all.
    EXPECT_EQ(runs.Queue().GetStartMode(), CFtirQueue::kStartAll);
    ASSERT_TRUE(doc->RunControl().IsCollectingFrame()) << "the first frame is being collected";

    // Each collection: the calibration block, the co-added scans, the server's end.
    const auto collect = [&] {
        // The blocks must come in this order: type 1 once, type 2 for each scan, then the end
        // message that completes the frame.
        CFtirEventHandler& handler = live->GetEventHandler(*doc);
        uint8_t block[16] = {};
        handler.CopyData(1, block, 16);
        CSceneSettings settings;
        // The point count is taken from the document, so that the synthetic scans have the length
        // its axis expects.
        settings.pointCount = doc->Reads().GetSignalInterferogram()->GetSourceParameters().Axis().GetPointCount();
        CSceneSynthesiser scene(settings);
        for (int i = 0; i < 4; ++i) {
            CRawScanOptions options;
            options.burstIndex = 3000;
            options.peakCounts = 30000;
            options.noiseCounts = 20;
            // Seeds 1 to 4 give each scan its own noise while every run of the test gets the same
            // data.
            options.seed = static_cast<unsigned>(i + 1);
            const std::vector<int32_t> scan = scene.RawScan(options);
            // CopyData takes a size in bytes, and each sample is an int32_t of 4 bytes.
            handler.CopyData(2, reinterpret_cast<const uint8_t*>(scan.data()), scan.size() * 4);
        }
        handler.DllMessage(1, 0);
    };
    collect();
    station.clock.Advance(0);
    // The macro's statement after its wait runs the alignment, so this record shows whether the
    // wait has ended.
    EXPECT_EQ(station.Count("run alignment"), 0) << "one frame of two: the macro waits";
    EXPECT_TRUE(station.macro.IsMacroUnderWay());
    // The first frame does not lead straight into the second; the clock has to move before the
    // document collects again. A minute is enough here.
    station.clock.Advance(60000);
    ASSERT_TRUE(doc->RunControl().IsCollectingFrame()) << "the second frame is being collected";
    collect();
    station.clock.Advance(0);
    EXPECT_EQ(station.Count("run alignment"), 1) << "the stop-after count reached: the macro went on";
    EXPECT_FALSE(station.macro.IsMacroUnderWay());
    EXPECT_FALSE(doc->Reads().IsBusy());
    EXPECT_TRUE(log.Has("Stop since the \"stop after count\" has been reached"));
}

// The live demo's way in: SetupFtir of a macro takes the station's configured laser wavenumber
// (Options > Advanced System Configuration), and the absorbance of the first live frame ends where
// that laser puts it (class 0: half a point short of laser / 2).
TEST_F(MacroRun, TheLiveAbsorbanceAxisFollowsTheConfiguredLaserWaveNumber)
{
    struct Case {
        std::optional<double> configured;  // none: a fresh store
        double laser;
    };
    // The first case leaves the store without a value and so pins the default of 15031.5. The
    // other two put the configured laser above and below it, so a fixed default would fail them.
    for (const Case& c : {Case{std::nullopt, 15031.5}, Case{15798.0, 15798.0}, Case{14000.0, 14000.0}}) {
        SCOPED_TRACE(c.laser);
        // The three passes use the same results file, and one left by the pass before would stand
        // in the way of the new document.
        fs::remove(RunPath("live.rlt"));
        if (c.configured)
            SetApplicationLaserWaveNumber(*c.configured);
        else
            DeleteMachineProfileValue("ApplicationConstants", "LaserWaveNumber");
        // A new station for each laser, so that documents and macro state of the pass before do
        // not carry over.
        CMacroStation live;
        CFakeFtirOnly factory;
            CLiveRunCoordinator runs([&live] { return live.manager.GetDocuments(); });
        auto owned = std::make_unique<CLiveCollection>(runs, CLiveCollection::CSiteDeviceSet{}, false, &factory);
        CLiveCollection* collection = owned.get();
        live.station.SetLiveCollection(std::move(owned));
        struct CUninstall {
            CStation& station;
            ~CUninstall() { station.SetLiveCollection(nullptr); }
        } uninstall{live.station};

        ASSERT_TRUE(live.macro.StartFromCommandLine(MacroPath("run-live-stop-count.mac")));
        CKavDoc* doc = live.macro.GetMacroDocument();
        ASSERT_NE(doc, nullptr) << (Recorder().BoxTexts().empty() ? "" : Recorder().BoxTexts().front());
        ASSERT_TRUE(doc->RunControl().IsCollectingFrame());
        // The resolution is the laser wavenumber over 32768 points: 15798 / 32768 is about 0.4821.
        EXPECT_DOUBLE_EQ(doc->Reads().GetSignalInterferogram()->GetSourceParameters().Axis().GetResolution(),
                         c.laser / 32768.0);

        CFtirEventHandler& handler = collection->GetEventHandler(*doc);
        uint8_t block[16] = {};
        handler.CopyData(1, block, 16);
        CSceneSettings settings;
        // The simulated scans use the same laser as the document; otherwise the scene would be
        // sampled on another axis than the one under test.
        settings.laserWaveNumber = c.laser;
        settings.pointCount = doc->Reads().GetSignalInterferogram()->GetSourceParameters().Axis().GetPointCount();
        CSceneSynthesiser scene(settings);
        for (int i = 0; i < 4; ++i) {
            CRawScanOptions options;
            options.burstIndex = 3000;
            options.peakCounts = 30000;
            options.noiseCounts = 20;
            options.seed = static_cast<unsigned>(i + 1);
            const std::vector<int32_t> scan = scene.RawScan(options);
            handler.CopyData(2, reinterpret_cast<const uint8_t*>(scan.data()), scan.size() * 4);
        }
        handler.DllMessage(1, 0);
        live.clock.Advance(0);
        ASSERT_EQ(doc->Reads().GetCurrentFrame(), 1);
        const CAbsorbance* absorbance = doc->Reads().GetAbsorbance();
        ASSERT_NE(absorbance, nullptr);
        // For 15798 this is 7899 * 32767 / 32768, about 7898.759. That lies 0.241 below laser / 2
        // = 7899, which is half of the 0.4821 point spacing.
        EXPECT_NEAR(absorbance->GetSourceParameters().Axis().GetLastWavenumber(), c.laser / 65536.0 * 32767.0, 1e-6);
        // After its first frame the document is still in a live run, so it is stopped here, before
        // the collection and station of this pass go away.
        doc->RunControl().StopProcessing("test over", true);
    }
}

// --- each procedure, in one table ---------------------------------------------------------------

enum class EAfter { Next, Wait, End };

struct SProcedureCase {
    // Used as the gtest name and in the macro's file name, so it must be unique and hold only
    // letters, digits or underscores.
    const char* name;
    bool withDocument;  // NewProcessDataFromFile first
    const char* statement;
    // For a row with a document, the test puts "create kind 3 t.rlt" in front of these itself.
    std::vector<std::string> records;  // in order, after the document's creation
    EAfter after;
    const char* status = nullptr;  // a logged status line
    // With no box given, a row that ends in Next or Wait must show no box at all, while for End
    // the boxes are left unchecked.
    const char* box = nullptr;     // a box that contains this
};

constexpr const char* kNoDocumentText =
    "No document: run NewCollectAndProcess, NewCollectWithoutProcessing or NewProcessDataFromFile first.";

// The delay rows mark the limits. Delay(0, 1, 5) is 60 + 5 = 65 seconds. 8784 hours are 366 days,
// or 31622400 seconds, and are still accepted; one second more is refused, as are negative parts.
// The row with 2147483647 hours would overflow an int once turned into seconds, so it must be
// refused before that. A new row needs the end state as well as the records, since both are
// checked.
const SProcedureCase kCases[] = {
    {"ArrangeAll", true, "ArrangeAllDocumentsWindows();", {"send 32893"}, EAfter::Next},
    {"ArrangeDocument", true, "ArrangeDocumentWindows();", {"activate t.rlt", "send 32779"}, EAfter::Next},
    {"ArrangeDocumentWithout", false, "ArrangeDocumentWindows();", {"send 32779"}, EAfter::Next},
    {"DcsHardwareStatus", true, "AssignDcsChannel(1, 2, \"Hardware Status\");",
     {"attach dcs", "assign 1 2 Hardware Status"}, EAfter::Next},
    {"DcsBadName", true, "AssignDcsChannel(1, 2, \"Benzene\");", {"attach dcs"}, EAfter::End, nullptr,
     "Benzene is not a valid DCS item name."},
    {"Close", true, "Close();", {"activate t.rlt", "post 57603", "post 57602", "post 32873"}, EAfter::Wait},
    {"CloseWindowNone", true, "CloseWindow(\"Spectrum\");", {"close windows Spectrum"}, EAfter::Next,
     "No windows named \"Spectrum\" found"},
    {"CloseWindowWithout", false, "CloseWindow(\"Spectrum\");", {}, EAfter::End, nullptr, kNoDocumentText},
    {"ConvertText", true, "ConvertResultsToDelimitedAsciiText(\"none.rlt\", \"none.txt\");", {}, EAfter::Next},
    {"ConvertAtRate", true, "ConvertResultsToDelimitedAsciiTextAtFrameRate(0);", {}, EAfter::Next},
    {"SpcKind9", true, "ConvertToSpcWhenFilesComplete(9);", {}, EAfter::Next},
    {"Delay", true, "Delay(0, 1, 5);", {"schedule 32873 +65"}, EAfter::Wait},
    {"DelayZero", false, "Delay(0, 0, 0);", {"schedule 32873 +0"}, EAfter::Wait},
    {"DelayHuge", false, "Delay(2147483647, 59, 59);", {}, EAfter::End, nullptr,
     "Delay(2147483647, 59, 59): a delay is given in hours"},
    {"DelayLongestYear", false, "Delay(8784, 0, 0);", {"schedule 32873 +31622400"}, EAfter::Wait},
    {"DelayBeyondAYear", false, "Delay(8784, 0, 1);", {}, EAfter::End, nullptr, "may last at most 366 days"},
    {"DelayNegative", false, "Delay(0, -1, 0);", {}, EAfter::End, nullptr, "Delay(0, -1, 0): a delay"},
    {"DelayUntilHour24", false, "DelayUntil(24, 0, 0);", {}, EAfter::End, nullptr,
     "DelayUntil(24, 0, 0): a time of day is given"},
    {"DelayUntilSecond60", false, "DelayUntil(0, 0, 60);", {}, EAfter::End, nullptr, "DelayUntil(0, 0, 60)"},
    {"NewCollectMissingPath", false, "NewCollectAndProcess(DataToSave(DataToSave_Results, \"\"), FramesToSave_All);",
     {}, EAfter::End},
    {"NewCollectNamedAutomatically", false,
     "NewCollectAndProcess(DataToSave(DataToSave_Results, \"\"), FramesToSave_All, True, 10, 0, \"A\", \"@FOLDER@\");",
     {"create kind 2 "}, EAfter::Next},
    {"NewProcessNoSource", false,
     "NewProcessDataFromFile(\"missing.dat\", DataToSave(DataToSave_Results, \"m.rlt\"), FramesToSave_All);",
     {"validate missing.dat"}, EAfter::End},
    {"OpenEmpty", false, "Open(\"\");", {}, EAfter::Next},
    {"OpenWindowKnown", true, "OpenWindow(\"Concentration History\");", {"send 32790"}, EAfter::Next},
    {"OpenWindowUnknown", true, "OpenWindow(\"X\");", {}, EAfter::Next, "Window name \"X\" is unknown"},
    {"ResetMacro", false, "ResetMacro();", {"post 32873"}, EAfter::Wait},
    {"RunAlignment", false, "RunAlignment();", {"run alignment"}, EAfter::Next},
    {"RunNeaNoiseTest", false, "RunNeaNoiseTest();", {"run noise test"}, EAfter::Next},
    {"SyncTime", true, "SetFileChangeSynchronizationTime(\"7:5\");", {}, EAfter::Next},
    {"SyncTimeBad", true, "SetFileChangeSynchronizationTime(\"24:00\");", {}, EAfter::End, nullptr,
     "Enter a file change synchronization time in the form HH:MM from 0:00 to 23:59."},
    {"SyncTimeWithout", false, "SetupFtir(1, 1, 1, 1, 1, 0, 0, 0, 1, \"\", 0);", {}, EAfter::End, nullptr,
     kNoDocumentText},
    {"SetupAlgorithmsNoAnalysis", true, "SetupAlgorithms(Mertz, \"demo-run.bgd\", \"none.spi\");", {}, EAfter::End},
    // The document's own refusal: its box says why, and the macro goes on, as after every Start.
    {"Start", true, "Start();", {"activate t.rlt", "repaint", "send 32781"}, EAfter::Next, nullptr,
     "Analysis setup must be completed to proceed."},
    {"Stop", true, "Stop();", {"activate t.rlt", "post 1030", "post 1029"}, EAfter::Wait},
    {"Truncate", true, "TruncateSavedData(-0.5, 1000);", {}, EAfter::Next},
    {"TruncateWithout", false, "TruncateSavedData(-0.5, 1000);", {}, EAfter::End, nullptr, kNoDocumentText},
    {"Wait", true, "Wait();", {}, EAfter::Wait},
};

class MacroProcedure : public MacroRun, public ::testing::WithParamInterface<SProcedureCase> {
protected:
    static void SetUpTestSuite() { CDemoRunFolderTest::SetUpTestSuite(); }
};

TEST_P(MacroProcedure, HasItsEffectAndGoesOnWaitsOrEnds)
{
    const SProcedureCase& c = GetParam();
    // The macro is put together from up to three parts: the statement that creates the document,
    // the tested statement, and the marker.
    std::string text;
    if (c.withDocument)
        text += "NewProcessDataFromFile(\"demo-run.dat\", DataToSave(DataToSave_Results, \"t.rlt\"), FramesToSave_All);\n";
    std::string statement = c.statement;
    // A folder of the run's own for automatically named files: a shared one such as /tmp fills
    // up with a day's hundred names after a hundred runs.
    if (const std::size_t at = statement.find("@FOLDER@"); at != std::string::npos) {
        const std::string folder = RunPath(std::string("named-") + c.name);
        std::error_code error;
        // Emptied first, because the test later expects exactly one results file in this folder.
        fs::remove_all(folder, error);
        ASSERT_TRUE(fs::create_directories(folder, error)) << folder;
        // 8 is the length of "@FOLDER@"; a longer or shorter placeholder needs another number
        // here.
        statement.replace(at, 8, folder);
    }
    text += statement;
    // RunAlignment leaves the record "run alignment", which can appear only if the tested
    // statement let the macro continue.
    text += "\nNextDefaultFileNumber(); RunNeaNoiseTest(); RunAlignment();\n";  // the mark
    const std::string path = RunPath(std::string("case-") + c.name + ".mac");
    ASSERT_TRUE(WriteTextFile(path, text));
    std::error_code error;
    fs::remove(RunPath("t.rlt"), error);
    // Set before the macro starts, so that the rows for AssignDcsChannel find hardware to attach
    // to.
    station.host.dcsHardware = true;

    // True is expected for the rows that end in End as well: their text passes the check, and the
    // procedure fails only once it runs.
    ASSERT_TRUE(station.macro.StartFromCommandLine(path));
    std::vector<std::string> expected;
    if (c.withDocument)
        expected.push_back("create kind 3 t.rlt");
    expected.insert(expected.end(), c.records.begin(), c.records.end());
    if (c.name == std::string("NewCollectNamedAutomatically")) {
        // The file name is chosen during the run, so the row's record is not used; the files in
        // the folder are counted instead.
        expected = {};
        // The name is chosen in the folder the macro gave, not elsewhere.
        std::size_t named = 0;
        for (const auto& entry : fs::directory_iterator(RunPath("named-NewCollectNamedAutomatically")))
            named += entry.path().extension() == ".rlt";
        EXPECT_EQ(named, 1u);
    }
    EXPECT_TRUE(station.HasInOrder(expected));
    // The row for RunAlignment leaves this record itself, so there the marker must be a second
    // one.
    const bool marked = station.Count("run alignment") > (c.name == std::string("RunAlignment") ? 1 : 0);
    // Together these two lines tell the three outcomes apart: marked and finished for Next,
    // unmarked and under way for Wait, unmarked and finished for End.
    EXPECT_EQ(marked, c.after == EAfter::Next);
    EXPECT_EQ(station.macro.IsMacroUnderWay(), c.after == EAfter::Wait);
    if (c.status) {
        EXPECT_TRUE(log.Has(c.status)) << c.status;
    }
    if (c.box) {
        bool found = false;
        for (const std::string& box : Recorder().BoxTexts())
            found = found || box.find(c.box) != std::string::npos;
        EXPECT_TRUE(found) << c.box;
    } else if (c.after != EAfter::End) {
        EXPECT_TRUE(Recorder().BoxTexts().empty()) << Recorder().BoxTexts().front();
    }
}

// The row's name becomes the test's name, so a failure names the procedure and not an index.
INSTANTIATE_TEST_SUITE_P(Each, MacroProcedure, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SProcedureCase>& info) { return info.param.name; });

TEST_F(MacroRun, ProceduresChangeTheMacroDocumentsSettings)
{
    const std::string path = RunPath("settings.mac");
    ASSERT_TRUE(WriteTextFile(path,
                              "NewProcessDataFromFile(\"demo-run.dat\", DataToSave(DataToSave_Results, \"s.rlt\"), 2);\n"
                              "ConvertToSpcWhenFilesComplete(DataToSave_Absorbance);\n"
                              "ConvertToSpcWhenFilesComplete(9);\n"
                              "TruncateSavedData(-0.5, 1000);\n"
                              "ConvertResultsToDelimitedAsciiTextAtFrameRate(5, 0, 0);\n"
                              "SetFileChangeSynchronizationTime(\"7:5\");\n"));
    ASSERT_TRUE(station.macro.StartFromCommandLine(path));
    // None of these statements waits, so the whole macro has run when the start call returns.
    EXPECT_FALSE(station.macro.IsMacroUnderWay());
    CKavDoc* doc = station.macro.GetMacroDocument();
    ASSERT_NE(doc, nullptr);
    // The request holds what the macro asked for when it created the document; the checks on the
    // document further down cover what the later statements changed.
    const SNewDocumentRequest& request = station.host.requests.at(0);
    EXPECT_EQ(request.documentKind, 3);
    EXPECT_TRUE(request.sourceFlag);
    EXPECT_EQ(request.dataPath, RunPath("demo-run.dat"));
    EXPECT_EQ(request.documentPath, RunPath("s.rlt"));
    EXPECT_EQ(request.naming.enabled, 0);
    EXPECT_FALSE(request.dataToSave.IsSelected(kSaveInterferogram));

    const CDataToSave& table = doc->State().dataToSave;
    EXPECT_EQ(table.GetSavePolicy(), 2);
    // reservedInt carries the mark for the SPC conversion. Only the absorbance entry may have it:
    // the second call, with 9, must neither mark an entry nor clear the first call's mark.
    for (int kind = 0; kind < kDataKindsToSave; ++kind)
        EXPECT_EQ(table.GetEntry(kind).reservedInt, kind == kSaveAbsorbance ? 1 : 0) << "kind " << kind;
    EXPECT_TRUE(table.GetTruncate());
    EXPECT_FLOAT_EQ(table.GetTruncateStart(), -0.5f);
    EXPECT_FLOAT_EQ(table.GetTruncateEnd(), 1000.0f);
    // Of the call's arguments (5, 0, 0), the second and third switch off the frame parameters and
    // the weather data. Options past the last argument keep their defaults, such as
    // arbitratedResults at 1.
    const CConvertResultsToDelimitedAsciiTextOptions& o = doc->GetConvertOptions();
    EXPECT_EQ(o.frameParameters, 0);
    EXPECT_EQ(o.weatherData, 0);
    EXPECT_EQ(o.arbitratedResults, 1) << "left out: the table's default";
    EXPECT_EQ(o.clsRegionResults, 0);
    EXPECT_EQ(o.maximumOutputColumns, 256);
    // "7:5" needs no leading zeros and means 07:05:00 on the day of the station's clock, not of
    // the real one.
    EXPECT_EQ(doc->State().scheduler.GetAlignmentStartTime(), LocalTimeToday(station.Now(), 7, 5, 0));
}

namespace {
// A chemical database that cannot be opened; it notes its messages switch at each attempt.
class CUnopenableDatabase : public IChemicalRecordSet {
public:
    // Never open, so code that asks first has to try Open, and each attempt is noted.
    bool IsOpen() const override { return false; }
    bool Open() override
    {
        switchAtOpen.push_back(MessagesAllowed());
        return false;
    }
    bool Requery(const std::string&, CChemicalRecord&) override { return false; }
    // One entry for each attempt, so a comparison with a single false checks both the number of
    // attempts and that the switch was off.
    std::vector<bool> switchAtOpen;
};
} // namespace

// The database the documents are handed, as the program hands its own: the macro's setup reads
// demo.spi, whose chemicals are compared with it while its switch is off, so the database that
// cannot be opened shows no box; the switch is on again afterwards.
TEST_F(MacroRun, SetupAlgorithmsKeepsDatabaseBoxesAwayOnlyWhileItSetsUp)
{
    CUnopenableDatabase database;
    CUserEditors editors;
    // The interface is named explicitly so that the database is registered under it and not under
    // its concrete class.
    editors.Give<IChemicalRecordSet>(&database);
    // Has to be in place before the macro starts, because the document is created and set up
    // within the start call.
    station.windowHost.algorithmEditors = &editors;
    // An earlier test's results would be a question of their own.
    std::filesystem::remove(RunPath("wait.rlt"));
    ASSERT_TRUE(station.macro.StartFromCommandLine(MacroPath("run-wait.mac")));
    ASSERT_NE(station.macro.GetMacroDocument(), nullptr);
    // The setup must succeed although the database could not be opened.
    EXPECT_TRUE(station.macro.GetMacroDocument()->State().profile.analysisSetUp);
    EXPECT_EQ(database.switchAtOpen, std::vector<bool>{false}) << "the setup's read consulted it once, quiet";
    // The switch is off only for the setup; left off, it would silence the database's later
    // messages too.
    EXPECT_TRUE(database.MessagesAllowed());
    EXPECT_TRUE(Recorder().BoxTexts().empty()) << Recorder().BoxTexts().front();
}

} // namespace
