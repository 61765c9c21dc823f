// The station's warning windows on its bus, fed by live documents collecting from brantis-sim:
// a beam blocked for several frames keeps one entry in the "Beam Block" window while the run
// goes on, and the window goes when the beam returns; a results disk that fills mid-run skips
// the frames' results with the skip message while the "Disk Drive(s) Full" window says FULL,
// and once space returns saving resumes and the results file reads whole.

#include "tests/app/station-bus/station_bus_fixture.h"
#include "app/shell/document_commands.h"
#include "app/shell/warning_windows.h"

#include "reports/lookups/results_lookups.h"
#include "devices/diagnostics/drive_space.h"
#include "core/util/system_utils.h"
#include "devices/diagnostics/ui/beam_block_window.h"
#include "devices/diagnostics/ui/drive_full_window.h"
#include "processing/execution/algorithms_execution.h"
#include "tools/rlt-check/results_file_check.h"

#include <atomic>
#include <sstream>

namespace {

class StationWarningsBus : public CStationBusFixture {
protected:
    void SetUp() override
    {
        CStationBusFixture::SetUp();
        // The warning windows show over the main window as the station shows it.
        if (frame) frame->show();
    }
    // The results disk of the run that fills (the fixture's disk asks it; it outlives the run).
    std::atomic<bool> full{false};
    int CollectionsStarted() { return Control("Brantis", "GetCollectionsStarted").arguments().value(0).toInt(); }
    bool DrawnTextHas(const std::vector<CDiagnosticText>& drawn, const QString& part) const
    {
        return std::any_of(drawn.begin(), drawn.end(), [&](const CDiagnosticText& t) { return t.text.contains(part); });
    }
};

int RecordsIn(const std::string& path)
{
    CRecordingInteraction quiet;
    CScopedUserInteraction install(quiet);
    CResultsFileReader reader;
    if (reader.OpenHeader(path) != CResultsFileReader::kOk) return -1;
    return reader.GetHeader().GetRecordCount();
}

TEST_F(StationWarningsBus, ABeamBlockedForSeveralFramesKeepsOneEntryAndGoesWhenTheBeamReturns)
{
    CKavDoc* run = NewLiveDocument(kCollectionDocument, "beam.dat", kSaveInterferogram);
    ASSERT_NE(run, nullptr);
    CBeamBlockWindow* window = frame->WarningWindows().GetBeamBlockWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(run->RunControl().StartProcessing());
    ASSERT_TRUE(WaitForFrames(run, 1));
    EXPECT_FALSE(window->isVisible());

    ASSERT_EQ(Control("Brantis", "SetFault", {QString("beam-block"), true}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(WaitUntil([&] { return window->isVisible() && window->GetCollection().GetCount() == 1; }, kFrameLimitMs))
        << Recent();
    const CBeamBlockInformation* entry = window->GetCollection().Lookup(run->Reads().GetPathName());
    ASSERT_NE(entry, nullptr) << "the entry is the collecting document's";
    const int64_t start = entry->GetStartTime();
    EXPECT_GT(entry->GetThreshold(), 0.0f);
    EXPECT_LT(entry->GetAmplitude(), entry->GetThreshold());

    // Three more collections (over two seconds) with the beam blocked: still one entry, from the
    // first blocked scan, and the run goes on.
    const int blockedFrom = CollectionsStarted();
    ASSERT_TRUE(WaitUntil([&] { return CollectionsStarted() >= blockedFrom + 3; }, 30000));
    EXPECT_TRUE(Logged("Scan discarded, beam blocked"));
    EXPECT_EQ(run->Reads().GetRunMode(), kRunRunning);
    EXPECT_EQ(window->GetCollection().GetCount(), 1);
    entry = window->GetCollection().Lookup(run->Reads().GetPathName());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetStartTime(), start);
    EXPECT_TRUE(window->isVisible());
    window->grab();
    EXPECT_TRUE(DrawnTextHas(window->GetDrawnText(), "1 FTIR beam is blocked"));
    EXPECT_TRUE(DrawnTextHas(window->GetDrawnText(), "Document:  "));
    EXPECT_TRUE(DrawnTextHas(window->GetDrawnText(), "Beam block threshold:  "));
    EXPECT_FALSE(DrawnTextHas(window->GetDrawnText(), "Node:  ")) << "a local block";

    // The beam returns: the first accepted scan clears the entry and hides the window, and
    // frames are taken again.
    const int framesBefore = run->Reads().GetCurrentFrame();
    ASSERT_EQ(Control("Brantis", "SetFault", {QString("beam-block"), false}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(WaitUntil([&] { return !window->isVisible(); }, kFrameLimitMs));
    EXPECT_EQ(window->GetCollection().GetCount(), 0);
    EXPECT_TRUE(WaitForFrames(run, framesBefore + 2));
    EXPECT_FALSE(window->isVisible());
    run->RunControl().StopProcessing("test over", true);
    ASSERT_TRUE(WaitUntil([&] { return !run->Reads().IsBusy(); }, kFrameLimitMs));
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << sandbox.recorder.BoxTexts().front();
}

TEST_F(StationWarningsBus, AResultsDiskThatFillsMidRunSkipsResultsShowsFullAndResumesWhenSpaceReturns)
{
    // The disk: 50 GB free of 100 GB, or (full) 300000 bytes free of 4 MB.
    disk = [&full = full](const std::string&, uint64_t& freeBytes, uint64_t& totalBytes) {
        freeBytes = full ? 300'000ull : 50'000'000'000ull;
        totalBytes = full ? 4'000'000ull : 100'000'000'000ull;
        return true;
    };
    CKavDoc* background = NewLiveDocument(kBackgroundDocument, "air.bgd", kSaveInterferogram);
    ASSERT_NE(background, nullptr);
    ASSERT_TRUE(background->RunControl().StartProcessing());
    ASSERT_TRUE(
        WaitUntil([&] { return !background->Reads().IsBusy() && background->Reads().GetRunMode() != kRunRunning; },
                  kFrameLimitMs));
    background->Reads().SetModifiedFlag(false);
    frame->Documents().GetDocumentWindows()->CloseDocument(background->Reads());

    const std::string results = sandbox.Path("run.rlt");
    CKavDoc* run = NewLiveDocument(kProcessingDocument, "run.rlt", kSaveResults);
    ASSERT_NE(run, nullptr);
    run->Reads().GetAlgorithmsExecution()->Setup(0, sandbox.Path("air.bgd"), sandbox.Path("demo.spi"),
                                                 run->Reads().GetProcessingSource());
    ASSERT_TRUE(run->Setup().InitializeProcessing());
    ASSERT_TRUE(run->RunControl().StartProcessing());
    ASSERT_TRUE(WaitUntil([&] { return RecordsIn(results) >= 1; }, kFrameLimitMs));
    CDriveFullWindow* window = frame->WarningWindows().GetDriveFullWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());

    // The disk fills: two whole frames later their results are skipped, the window says FULL and
    // the station keeps collecting.
    full = true;
    const int filledAt = run->Reads().GetCurrentFrame();
    const auto skipped = [](int frameNumber) {
        return "Frame " + std::to_string(frameNumber) + ": Insufficient disk space to save results";
    };
    ASSERT_TRUE(WaitUntil([&] { return Logged(skipped(filledAt + 3)); }, kFrameLimitMs));
    EXPECT_TRUE(Logged(skipped(filledAt + 2)));
    EXPECT_EQ(run->Reads().GetRunMode(), kRunRunning);
    const int recordsWhileFull = RecordsIn(results);
    EXPECT_LT(recordsWhileFull, filledAt + 2);
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(window->GetStates().GetSortedKeys().size(), 1u);
    const std::string drive = window->GetStates().GetSortedKeys().front();
    EXPECT_EQ(drive, GetDriveKey(results)) << "the drive is the mount point of the results";
    EXPECT_EQ(window->GetStates().GetState(drive), kDriveFull);
    window->grab();
    EXPECT_TRUE(DrawnTextHas(window->GetDrawnText(), "Disk drive space warning"));
    EXPECT_TRUE(DrawnTextHas(window->GetDrawnText(),
                             QString::fromStdString("Drive " + drive + " is FULL (300,000 bytes free)")));

    // Space returns: the next check removes the drive (the window hides) and results are saved
    // again.
    full = false;
    const int resumedAt = run->Reads().GetCurrentFrame();
    ASSERT_TRUE(WaitUntil([&] { return RecordsIn(results) > recordsWhileFull; }, kFrameLimitMs));
    EXPECT_TRUE(WaitUntil([&] { return !window->isVisible(); }, kFrameLimitMs));
    EXPECT_TRUE(window->GetStates().IsEmpty());
    ASSERT_TRUE(WaitForFrames(run, resumedAt + 2));
    run->RunControl().StopProcessing("test over", true);
    ASSERT_TRUE(WaitUntil([&] { return !run->Reads().IsBusy(); }, kFrameLimitMs));

    // Every frame either has its record or was skipped; the file reads whole.
    const int frames = run->Reads().GetCurrentFrame();
    int skippedFrames = 0;
    for (int f = 1; f <= frames; ++f) skippedFrames += Logged(skipped(f)) ? 1 : 0;
    EXPECT_GE(skippedFrames, 2);
    EXPECT_EQ(RecordsIn(results), frames - skippedFrames);
    std::ostringstream summary;
    EXPECT_EQ(CheckResultsFile(results, summary), kResultsFileReads) << summary.str();
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << sandbox.recorder.BoxTexts().front();
}

} // namespace
