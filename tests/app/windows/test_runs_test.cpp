// The test runs of the Tools menu on a fake live-collection seam: the document each makes, its
// FTIR and site values, the start that ends at the live seam without an FTIR server, a second
// NEA run replacing the first, the peak amplitude search's setup, and the name each run's
// document goes by.

#include "app/windows/test_runs.h"

#include "app/document/ftir_queue.h"
#include "app/document/no_live_collection.h"
#include "core/interferogram/ftir_resolution.h"
#include "core/interferogram/laser_wave_number_source.h"
#include "core/util/application_constants.h"
#include "core/util/path_utils.h"
#include "platform/settings_store.h"
#include "processing/execution/algorithms_execution.h"
#include "plotting/frame/kav_frame.h"
#include "tests/app/windows/windows_test_fixture.h"

#include <QDir>

#include <algorithm>

namespace {

// Without an FTIR server: records each step, then does what a station without one does.
class CRecordingLive : public CNoLiveCollection {
public:
    // Keeps a reference to the caller's counter, so the counter has to outlive this object.
    explicit CRecordingLive(int& steps) : m_steps(steps) {}
    // Counts before passing the step on, so the step that ends the run for want of a server is
    // counted as well.
    void DoProcessingStep(CKavDoc& document) override
    {
        ++m_steps;
        CNoLiveCollection::DoProcessingStep(document);
    }

private:
    int& m_steps;
};

// Fills in both angles even when it reports a cancel, so a caller has to go by the return value
// and not by the angles.
class CScriptedSearch : public IPeakAmplitudeSearchSetup {
public:
    explicit CScriptedSearch(bool ok) : m_ok(ok) {}
    bool Setup(CKavDoc&, float& azimuth, float& elevation) override
    {
        azimuth = 12.5f;
        elevation = -3.0f;
        return m_ok;
    }

private:
    bool m_ok;
};

// Gives a test its own working folder, its own settings store with a known laser value, and a live
// seam that counts steps. The runs put their files in the current directory, which is why the
// tests expect paths below folder.
class TestRunsTest : public CWindowsTest {
protected:
    void SetUp() override
    {
        // Comes first, since the lines below use the base fixture's station.
        CWindowsTest::SetUp();
        // Remembered before the change, so that TearDown can put the process back where it was.
        m_previous = QDir::currentPath();
        // The test's name is part of the folder's, which keeps files such as NeaNoise.rlt of one
        // test away from another.
        folder = Path("test-runs-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder)));
        // The runs' laser comes from this store, not the process's.
        machine = std::make_unique<CSettingsStore>(folder + "/machine.ini");
        // The value is stored before the source is built on the store.
        SetApplicationLaserWaveNumber(*machine, kLaser);
        laser = std::make_unique<CLaserWaveNumberSource>(*machine);
        live = std::make_unique<CRecordingLive>(steps);
        // The station gets a plain pointer; the fixture keeps the ownership.
        station.parts->live = live.get();
    }
    void TearDown() override
    {
        // Taken back before the seam is destroyed, so the station is not left with a dangling
        // pointer.
        station.parts->live = nullptr;
        live.reset();
        QDir::setCurrent(m_previous);
    }

    // Must differ from the default laser wave number, or the resolution check could not tell which
    // of the two a run used.
    static constexpr double kLaser = 15800.0;
    std::string folder;
    // Declared before laser, which is built on it, so it is destroyed after it.
    std::unique_ptr<CSettingsStore> machine;
    std::unique_ptr<CLaserWaveNumberSource> laser;
    int steps = 0;
    std::unique_ptr<ILiveCollection> live;

private:
    QString m_previous;
};

// Checks in two stages: first the values the run was set up with, before the clock moves, then
// what happens once the clock has run and the missing server has stopped it.
TEST_F(TestRunsTest, NeaNoiseRunMakesItsDocumentAndStopsAtTheLiveSeam)
{
    CKavDoc* document = RunTestRun(windows, ETestRun::NeaNoise, *laser, nullptr, 1700000000);
    ASSERT_NE(document, nullptr) << (Recorder().BoxTexts().empty() ? "" : Recorder().BoxTexts().front());
    EXPECT_TRUE(log.Has("Run NEA noise test"));
    EXPECT_EQ(document->Reads().GetPathName(), folder + "/NeaNoise.rlt");
    EXPECT_EQ(document->Reads().GetSourceDataPath(), folder + "/NeaNoise.dat");
    EXPECT_EQ(document->Reads().GetDocumentKind(), kProcessingDocument);
    const CDataToSave& saved = document->State().dataToSave;
    EXPECT_EQ(saved.GetSavePolicy(), 0);
    // The interferogram and the results are saved, so the document has a source path as well as
    // its own path.
    EXPECT_TRUE(saved.IsKindSaved(kSaveInterferogram));
    EXPECT_TRUE(saved.IsKindSaved(kSaveResults));
    EXPECT_FALSE(saved.IsKindSaved(kSaveAbsorbance));

    const CInterferogram* interferogram = document->Reads().GetSignalInterferogram();
    ASSERT_NE(interferogram, nullptr);
    EXPECT_TRUE(interferogram->IsFtirSetupApplied());
    EXPECT_TRUE(interferogram->GetStopAfterCount());
    EXPECT_EQ(interferogram->GetFramesToCollect(), 17);
    EXPECT_FALSE(interferogram->IsAutomaticGain());
    EXPECT_EQ(interferogram->GetGain(), 80);
    EXPECT_FALSE(interferogram->IsAlignmentMode());
    const CProcessingSourceParameters& site = interferogram->GetSourceParameters();
    // Resolution class 0 on the given laser, which is not the default one.
    CFtirResolution onLaser, onDefault;
    onLaser.SetFromLaserWaveNumber(0, kLaser);
    onDefault.SetFromLaserWaveNumber(0, kDefaultLaserWaveNumber);
    // If both lasers gave the same resolution, the check below would pass even for a run that
    // ignored the laser it was given.
    ASSERT_NE(onLaser.GetExactResolution(), onDefault.GetExactResolution());
    EXPECT_DOUBLE_EQ(site.Axis().GetResolution(), onLaser.GetExactResolution());
    EXPECT_EQ(site.Acquisition().Instrument().GetCoadditionCount(), 1);
    EXPECT_EQ(site.Acquisition().Site().GetRoundTripPathLength(), 1);
    EXPECT_EQ(site.Acquisition().Site().GetLocation(), "TestSite");
    EXPECT_EQ(site.Acquisition().Site().GetTown(), "City");
    EXPECT_EQ(site.Acquisition().Site().GetStateOrProvince(), "NY");
    EXPECT_EQ(site.Acquisition().Site().GetCountry(), "USA");
    EXPECT_EQ(site.Acquisition().Site().GetRetroLocationName(), "");
    EXPECT_EQ(site.Acquisition().Weather().GetAmbientTemperature(), 300);
    EXPECT_EQ(site.Acquisition().Site().GetOperator(), "Op");
    EXPECT_EQ(site.Acquisition().Instrument().GetUsePositioner(), 0);
    ASSERT_NE(document->Reads().GetAlgorithmsExecution(), nullptr);
    EXPECT_TRUE(document->Reads().GetAlgorithmsExecution()->IsNeaNoiseSelected());
    EXPECT_FALSE(document->Reads().GetAlgorithmsExecution()->IsClsSelected());

    // Started: the first step meets no FTIR server and the run stops.
    clock.RunUntilIdle();
    EXPECT_GE(steps, 1);
    EXPECT_TRUE(HasBoxContaining("The FTIR server is not available"));
    EXPECT_FALSE(document->Reads().IsBusy());
    // The run has stopped, but its document stays open.
    EXPECT_EQ(manager.CountOpenDocuments(), 1);
}

TEST_F(TestRunsTest, ASecondNeaRunReplacesTheIdleFirstWithoutAQuestion)
{
    CKavDoc* first = RunTestRun(windows, ETestRun::NeaNoise, *laser, nullptr, 1700000000);
    ASSERT_NE(first, nullptr);
    // Lets the first run come to its end. The replacement without a question is expected of an
    // idle document.
    clock.RunUntilIdle();
    ASSERT_FALSE(first->Reads().IsBusy());
    // Leaves only the events of the second run for the loop at the end.
    Recorder().Clear();
    CKavDoc* second = RunTestRun(windows, ETestRun::NeaNoise, *laser, nullptr, 1700000100);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(manager.CountOpenDocuments(), 1);
    // Looked up by path, as both runs use the same file name. The first pointer is not used again,
    // since its document has been replaced.
    EXPECT_EQ(windows.FindOpenDocument(folder + "/NeaNoise.rlt"), &second->Reads());
    // A box with other buttons than OK would be a question. Plain messages are allowed, such as
    // the one about the missing server.
    for (const CRecordingInteraction::Event& event : Recorder().events)
        EXPECT_FALSE(event.kind == CRecordingInteraction::Kind::Box && event.buttons != MessageButtons::Ok)
            << event.text;
}

// Unlike the noise run, this one saves no kind of data, does not stop after a number of frames and
// has alignment mode on.
TEST_F(TestRunsTest, AlignmentRunCollectsWithoutSavingInAlignmentMode)
{
    CKavDoc* document = RunTestRun(windows, ETestRun::Alignment, *laser, nullptr, 1700000000);
    ASSERT_NE(document, nullptr) << (Recorder().BoxTexts().empty() ? "" : Recorder().BoxTexts().front());
    EXPECT_TRUE(log.Has("Run alignment"));
    EXPECT_EQ(document->Reads().GetDocumentKind(), kCollectionDocument);
    EXPECT_EQ(document->State().dataToSave.GetSavePolicy(), kSavePolicyNone);
    EXPECT_FALSE(document->State().dataToSave.IsAnyKindSaved());
    const CInterferogram* interferogram = document->Reads().GetSignalInterferogram();
    ASSERT_NE(interferogram, nullptr);
    EXPECT_EQ(interferogram->GetGain(), 128);
    EXPECT_TRUE(interferogram->IsAlignmentMode());
    EXPECT_FALSE(interferogram->GetStopAfterCount());
}

// Tries the search with no setup, with a cancelled one and with a confirmed one. The cancelled
// setup has filled in its angles by then, so the missing document shows that its return value
// counts.
TEST_F(TestRunsTest, PeakSearchNeedsItsSetupAndACancelLeavesNoDocument)
{
    // Without a setup: no run.
    EXPECT_EQ(RunTestRun(windows, ETestRun::PeakAmplitudeSearch, *laser, nullptr, 1700000000), nullptr);
    EXPECT_EQ(manager.CountOpenDocuments(), 0);

    CScriptedSearch cancelled(false);
    EXPECT_EQ(RunTestRun(windows, ETestRun::PeakAmplitudeSearch, *laser, &cancelled, 1700000000), nullptr);
    EXPECT_EQ(manager.CountOpenDocuments(), 0);
    // No window is left behind either.
    EXPECT_TRUE(windows.GetFrames().empty());

    CScriptedSearch confirmed(true);
    CKavDoc* document = RunTestRun(windows, ETestRun::PeakAmplitudeSearch, *laser, &confirmed, 1700000000);
    ASSERT_NE(document, nullptr);
    const CProcessingSourceParameters& site = document->Reads().GetSignalInterferogram()->GetSourceParameters();
    EXPECT_EQ(site.Acquisition().Site().GetRetroLocationName(), "Retro");
    EXPECT_NE(site.Acquisition().Instrument().GetUsePositioner(), 0);
    // The azimuth from the scripted setup has reached the instrument's values.
    EXPECT_FLOAT_EQ(site.Acquisition().Instrument().GetDestinationAzimuth(), 12.5f);
    EXPECT_TRUE(document->Reads().GetSignalInterferogram()->IsAlignmentMode());
}

// A test run beside a live document that is not set up: the run starts its own document alone;
// the other one is neither started nor named in a refusal.
TEST_F(TestRunsTest, ATestRunStartsItsOwnDocumentAloneBesideOneNotSetUp)
{
    // Makes a collection document directly, without the set-up a test run does, so that it stands
    // open but cannot start.
    CNewDocumentRequest request;
    request.fileName = folder + "/unset.dat";
    request.fromFile = 0;
    request.creationKind = 1;
    request.dataToSave.SetSavePolicy(kSavePolicyNone);
    request.startTime = 1700000000;
    auto* unset = DataDocumentOf(windows.CreateNewDocument(request));
    ASSERT_NE(unset, nullptr);
    // The case rests on this: with its FTIR set-up applied, the other document would not be the
    // one meant here.
    ASSERT_FALSE(unset->Reads().GetSignalInterferogram()->IsFtirSetupApplied());

    for (ETestRun run : {ETestRun::NeaNoise, ETestRun::Alignment}) {
        SCOPED_TRACE(static_cast<int>(run));
        Recorder().Clear();
        // The counter runs on through the whole test, so a step is shown by its growth and not by
        // its value.
        const int before = steps;
        CKavDoc* test = RunTestRun(windows, run, *laser, nullptr, 1700000000);
        ASSERT_NE(test, nullptr);
        EXPECT_TRUE(test->State().run.IsRunStarted());
        // The clock is not run in this test, so the step must have been taken within RunTestRun.
        EXPECT_GT(steps, before) << "the test's document took its first step";
        for (const std::string& box : Recorder().BoxTexts())
            EXPECT_EQ(box.find("not complete"), std::string::npos) << box;
        EXPECT_FALSE(unset->State().run.IsRunStarted());
        EXPECT_FALSE(unset->Reads().IsBusy());
        // Stopped first, then marked as unmodified, then closed, so that closing meets neither a
        // running document nor unsaved changes. The next run again has just the unset document
        // beside it.
        test->RunControl().StopProcessing("end of the case", false);
        test->Reads().SetModifiedFlag(false);
        windows.CloseDocument(test->Reads());
    }
    // The document that was not set up is the one left.
    EXPECT_EQ(manager.CountOpenDocuments(), 1);
}

// Each run's document goes by a name its windows show, whether it has a file or not: the FTIR
// queue's and the live runs' messages name it so.
TEST_F(TestRunsTest, EachRunsDocumentIsNamedAsItsWindowsShowIt)
{
    // Handed to all three runs, although the noise and alignment runs also work with a null setup,
    // as the tests above show.
    CScriptedSearch confirmed(true);
    const struct {
        ETestRun run;
        const char* name;
    } cases[] = {
        {ETestRun::NeaNoise, "NeaNoise.rlt"},
        {ETestRun::Alignment, "Alignment"},
        // The search's site has a retro location, which its windows show where a file name would be.
        {ETestRun::PeakAmplitudeSearch, " (Retro)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CKavDoc* document = RunTestRun(windows, c.run, *laser, &confirmed, 1700000000);
        ASSERT_NE(document, nullptr);
        const std::string name = CFtirQueue::GetDocumentName(*document);
        EXPECT_EQ(name, c.name);
        std::vector<std::string> titles;
        // Collects the titles of this document's windows alone, for the comparison and for the
        // failure message.
        for (CKavFrame* frame : windows.GetFrames(&document->Reads()))
            titles.push_back(frame->windowTitle().toStdString());
        // One window is enough. Its title is the name itself or the name followed by " : " and
        // more, so "NeaNoise.rlt : x" matches, while a title that merely begins with the same
        // letters, such as "NeaNoise.rlt2", does not.
        EXPECT_TRUE(std::any_of(titles.begin(), titles.end(), [&](const std::string& title) {
            return title == name || title.rfind(name + " : ", 0) == 0;
        }))
            << ::testing::PrintToString(titles);
        // Ends the case as a clean start for the next: the run is stopped and the modified flag
        // dropped before the document is closed.
        document->RunControl().StopProcessing("end of the case", false);
        document->Reads().SetModifiedFlag(false);
        windows.CloseDocument(document->Reads());
    }
}

} // namespace
