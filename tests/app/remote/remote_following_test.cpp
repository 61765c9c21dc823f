/*
 * Plays a remote station and its follower in one process and checks that the follower shows what
 * the station has written. A test appends numbered records to a results file, enters that file in
 * active.rad, opens it with Follow and then calls Tick, which moves the rig's clock on by one
 * update interval so that the refresh runs inside the call. The outcome is read from the document,
 * the recorded status and box texts, the log and the list of close requests. The last test hands
 * the station's part to a separate writer program, and both sides then run at the same time.
 */
#include "app/remote/remote_following.h"

#include "app/remote/remote_access_definition_file.h"
#include "app/remote/remote_view_collection.h"
#include "core/results/result_hdr.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/results/concentration_history.h"
#include "reports/summaries/concentration_results_summary.h"
#include "tests/app/document/document_test_support.h"
#include "tests/app/remote/station_files.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <spawn.h>
#include <thread>
#include <sys/wait.h>

// POSIX leaves this declaration to the program. posix_spawn gets it below, so the writer starts
// with this process's environment.
extern char** environ;

namespace {

// A station (its active.rad and results files) and a headless follower of one document.
class FollowerTest : public ::testing::Test {
protected:
    // The close callback only notes the document, so a test can count the closes and still inspect
    // the document afterwards. The rig gets a plain pointer to the following, which the fixture
    // owns and TearDown has to take back. The station's entry starts out unattached, hence the
    // mark set by hand.
    void SetUp() override
    {
        following = std::make_unique<CRemoteFollowing>(stations, [this](CKavDoc& d) { closes.push_back(&d); });
        rig.parts->remote = following.get();
        ASSERT_TRUE(station.OpenActiveFile(box.Dir()));
        rad = station.GetActivePath();
        stations.Add(rad).attached = true;
    }
    // Goes from the user to the used. The write hook goes first, so that no later write ticks into
    // a half dismantled fixture, then the document, then the rig's pointer and last the following
    // it points to.
    void TearDown() override
    {
        station.SetRecordWriteHook({});
        rig.doc.reset();
        rig.parts->remote = nullptr;
        following.reset();
    }
    std::string Path(const std::string& name) const { return box.Path(name); }
    // Opens the document as the documents' windows open a follower.
    bool Follow(const std::string& path)
    {
        CKavDoc& doc = *rig.doc;
        if (!doc.Opening().OnOpenDocument(path)) return false;
        doc.State().pathName = path;
        doc.SetRemoteViewer(true, rad);
        doc.Opening().UpdateTitle();
        if (!doc.Opening().LocateSourceFiles()) return false;
        // The timer starts last, after the steps that can fail, so a false return from here leaves
        // it to the caller to decide what a document without a refresh means.
        doc.RunControl().StartRemoteRefreshTimer();
        return true;
    }
    // One call is one update interval and so one refresh. The refresh is over when the call
    // returns, which is why the tests check the document straight afterwards without waiting.
    void Tick() { rig.clock.Advance(rig.station.GetRemoteUpdateInterval()); }
    // Works the record number back from the shown frame's time: record 3 has the start time plus
    // 180 seconds, and 180 / 60 is 3. It tells what the frame contains, while GetCurrentFrame
    // tells its place in the file. There must be results to show, as the pointer is not checked.
    int ShownRecord() const { return RecordNumberOfTime(rig.doc->Reads().GetResults()->GetFrameTime()); }

    CTestSandbox box;
    CStatusLines log;
    CRemoteViewCollection stations;
    // Filled by the close callback, one entry for each request. The pointers are counted and never
    // followed, so an entry may outlive its document.
    std::vector<CKavDoc*> closes;
    CRemoteAccessDefinitionFile station{false};
    // The active.rad that Follow names to the document. The test with a separate process points it
    // at the writer's file before it calls Follow.
    std::string rad;
    CDocumentRig rig;
    std::unique_ptr<CRemoteFollowing> following;
};

} // namespace

TEST_F(FollowerTest, FollowsTheNewestFrameAndStaysWhereTheUserMovedBack)
{
    CStationResultsFile a;
    ASSERT_TRUE(a.Create(Path("a.rlt")));
    for (int k = 1; k <= 3; ++k) ASSERT_TRUE(a.Append(k));
    // After the path come the state, the index of the next file's record and the index of the
    // previous one, with -1 for none. State 1 enters a file the station is working on, and state 0
    // marks one it has finished with.
    station.WriteRecord(Path("a.rlt"), 1, -1, -1);
    ASSERT_TRUE(Follow(Path("a.rlt")));
    CKavDoc& doc = *rig.doc;
    EXPECT_EQ(doc.Reads().GetCurrentFrame(), 3);
    EXPECT_EQ(ShownRecord(), 3);
    EXPECT_EQ(doc.Reads().GetTitle(), "Unknown/.../a.rlt");

    // Two records arrive between two ticks. One refresh has to take in both and show the last, so
    // the frame goes from 3 straight to 5.
    ASSERT_TRUE(a.Append(4));
    ASSERT_TRUE(a.Append(5));
    Tick();
    EXPECT_EQ(doc.Reads().GetFrameCount(), 5);
    EXPECT_EQ(doc.Reads().GetCurrentFrame(), 5);
    EXPECT_EQ(ShownRecord(), 5);
    EXPECT_TRUE(box.recorder.StatusTexts().end() != std::find(box.recorder.StatusTexts().begin(),
                                                             box.recorder.StatusTexts().end(), "Updated from remote files"));
    Tick();
    EXPECT_EQ(box.recorder.LastStatus(), "No remote updates available");

    // Stepping back from frame 5 to 4 leaves the newest frame, and that stops the automatic
    // advance: when record 6 arrives the count goes to 6, but frame 4 stays on show.
    doc.RunControl().OnBackstep();
    EXPECT_EQ(doc.Reads().GetCurrentFrame(), 4);
    ASSERT_TRUE(a.Append(6));
    Tick();
    EXPECT_EQ(doc.Reads().GetFrameCount(), 6);
    EXPECT_EQ(doc.Reads().GetCurrentFrame(), 4);
    EXPECT_EQ(ShownRecord(), 4);
    EXPECT_TRUE(closes.empty());
}

TEST_F(FollowerTest, FollowsTheStationToNewFilesAndClosesWithIt)
{
    CStationResultsFile a, b;
    ASSERT_TRUE(a.Create(Path("a.rlt")));
    ASSERT_TRUE(a.Append(1));
    const int ia = station.WriteRecord(Path("a.rlt"), 1, -1, -1);
    ASSERT_EQ(ia, 0);
    ASSERT_TRUE(Follow(Path("a.rlt")));
    // Record 2 comes after the follower's last look at a.rlt and before the change of files, so at
    // the next tick the follower finds both an old file that grew and a new one to go to.
    ASSERT_TRUE(a.Append(2));

    ASSERT_TRUE(b.Create(Path("b.rlt")));
    // The new file's record is written first, pointing back to ia, because the old file's record
    // needs its index ib as the next one. Between the two writes the followed record still reads
    // as open.
    const int ib = station.WriteRecord(Path("b.rlt"), 2, -1, ia);
    station.WriteRecord(Path("a.rlt"), 0, ib, -1);
    ASSERT_TRUE(b.Append(3));
    ASSERT_TRUE(b.Append(4));
    Tick();
    CKavDoc& doc = *rig.doc;
    EXPECT_EQ(doc.Reads().GetPathName(), Path("b.rlt"));
    EXPECT_EQ(doc.Reads().GetTitle(), "Unknown/.../b.rlt");
    // Frames start again at 1 in each file, while records are numbered over the whole run: b.rlt
    // holds records 3 and 4, so its frame 2 is record 4.
    EXPECT_EQ(doc.Reads().GetCurrentFrame(), 2);
    EXPECT_EQ(ShownRecord(), 4);
    EXPECT_TRUE(log.Has("Remote access document changed files"));
    EXPECT_TRUE(closes.empty());

    // State 0 without a next record ends the run. There is no file to move on to, so the follower
    // asks for the close, and asks once.
    station.WriteRecord(Path("b.rlt"), 0, -1, -1);
    Tick();
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_TRUE(log.Has("Remote access document closed"));
}

// Records taken in by one refresh go into the wind sectors of their own directions.
TEST_F(FollowerTest, EachRecordCaughtUpKeepsItsOwnWindDirection)
{
    CStationResultsFile a;
    ASSERT_TRUE(a.Create(Path("a.rlt"), "Methane"));
    ASSERT_TRUE(a.Append(1, 45.0f));
    station.WriteRecord(Path("a.rlt"), 1, -1, -1);
    ASSERT_TRUE(Follow(Path("a.rlt")));
    const float directions[] = {0.0f, 90.0f, 180.0f, 270.0f};
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(a.Append(2 + i, directions[i]));
    ASSERT_TRUE(a.Append(6)); // no weather reading: no sector
    Tick();
    ASSERT_EQ(rig.doc->Reads().GetFrameCount(), 6);
    for (int which : {0, 1}) {
        CConcentrationResultsSummary* summary = rig.doc->Reads().GetSummary(which);
        ASSERT_NE(summary, nullptr);
        CChemicalConcentrationResultsSummary* methane = summary->LookupChemical("Methane");
        ASSERT_NE(methane, nullptr);
        // Six records are on the file but four are expected here: record 1 was there before the
        // follower opened, so no refresh brought it in, and record 6 has no direction to be sorted
        // by.
        int frames = 0;
        for (int sector = 0; sector < methane->GetSectorSlotCount(); ++sector)
            if (CWindSectorConcentrationResultsSummary* s = methane->GetSector(sector)) frames += s->frames;
        EXPECT_EQ(frames, 4) << "the records of the refresh, each counted once";
        // The total alone would still be 4 if all records went into the sector of the newest one.
        // One frame in each of the four sectors shows that each record kept its own direction.
        for (float direction : directions) {
            CWindSectorConcentrationResultsSummary* sector = methane->GetSector(summary->GetSectorOf(direction));
            ASSERT_NE(sector, nullptr) << direction;
            EXPECT_EQ(sector->frames, 1) << direction;
        }
    }
}

// A station far ahead of its follower (a file that grew by thousands of records between two
// ticks) is caught up a bounded share per tick, while the follower shows the newest frame.
TEST_F(FollowerTest, ARecordFloodIsTakenInOverSeveralTicks)
{
    CStationResultsFile a;
    ASSERT_TRUE(a.Create(Path("a.rlt"), "Methane"));
    ASSERT_TRUE(a.Append(1));
    station.WriteRecord(Path("a.rlt"), 1, -1, -1);
    ASSERT_TRUE(Follow(Path("a.rlt")));
    // Two full shares and 500 records over, so three ticks are the fewest that can take everything
    // in: a share, another share, then the 500.
    const int added = 2 * CRemoteFollowing::kMostRecordsPerTick + 500;
    for (int k = 2; k <= added + 1; ++k) ASSERT_TRUE(a.Append(k, 90.0f));
    // Counts the records that have reached the 90 degree sector. A summary, chemical or sector
    // that is not there yet counts as 0. Record 1 has no wind direction and never shows up here,
    // so the final count is added and not added + 1.
    const auto takenIn = [&] {
        CConcentrationResultsSummary* summary = rig.doc->Reads().GetSummary(0);
        CChemicalConcentrationResultsSummary* methane = summary ? summary->LookupChemical("Methane") : nullptr;
        CWindSectorConcentrationResultsSummary* sector = methane ? methane->GetSector(summary->GetSectorOf(90.0f)) : nullptr;
        return sector ? sector->frames : 0;
    };
    Tick();
    EXPECT_EQ(rig.doc->Reads().GetFrameCount(), added + 1);
    EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), added + 1) << "the newest frame is shown at once";
    EXPECT_EQ(ShownRecord(), added + 1);
    const int first = takenIn();
    EXPECT_GT(first, 0);
    EXPECT_LE(first, CRemoteFollowing::kMostRecordsPerTick);
    // Starts at 1 for the tick already made above. Each round must take in at least one more
    // record or the assertion ends the test, and the bound on ticks keeps the loop finite in any
    // case.
    int ticks = 1;
    for (int last = first; last < added && ticks < added; ++ticks) {
        Tick();
        ASSERT_GT(takenIn(), last) << "every tick goes on where the last stopped";
        last = takenIn();
    }
    EXPECT_EQ(takenIn(), added) << "each record taken in once";
    EXPECT_GE(ticks, 3);
    // A tick after the backlog is gone must not count a record a second time.
    Tick();
    EXPECT_EQ(takenIn(), added);
    EXPECT_TRUE(closes.empty());
}

// Opening the history of a follower reads the last frames the station's own run keeps, not a
// results file of any length from its first record.
TEST_F(FollowerTest, AFollowersHistoryLoadsOnlyTheLastFrames)
{
    CStationResultsFile a;
    ASSERT_TRUE(a.Create(Path("a.rlt"), "Methane"));
    // 300 frames more than the history keeps. With a window of N frames the file has N + 300, so
    // the history has to begin at frame 301, which is what records - N + 1 gives below.
    const int records = CResultsHistories::kLiveHistoryFrames + 300;
    for (int k = 1; k <= records; ++k) ASSERT_TRUE(a.Append(k, 90.0f));
    station.WriteRecord(Path("a.rlt"), 1, -1, -1);
    ASSERT_TRUE(Follow(Path("a.rlt")));
    CKavDoc& doc = *rig.doc;
    ASSERT_TRUE(doc.State().histories.LoadResultsHistory());
    const CConcentrationHistory* history = doc.Reads().GetConcentrationHistory();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->GetFirstFrame(), records - CResultsHistories::kLiveHistoryFrames + 1);
    EXPECT_LE(history->GetFrameSlotCount(), CResultsHistories::kLiveHistoryFrames);
    CConcentrationResultsSummary* summary = doc.Reads().GetSummary(0);
    ASSERT_NE(summary, nullptr);
    CWindSectorConcentrationResultsSummary* sector =
        summary->LookupChemical("Methane")->GetSector(summary->GetSectorOf(90.0f));
    ASSERT_NE(sector, nullptr);
    EXPECT_EQ(sector->frames, CResultsHistories::kLiveHistoryFrames);

    // New records go on from there, and the window stays as long.
    ASSERT_TRUE(a.Append(records + 1, 90.0f));
    Tick();
    // The summary goes on adding while the history slides: the sector now counts N + 1 frames, but
    // the window keeps its length and its first frame moves from 301 to 302. The sector pointer
    // from before the tick is used again, so this also relies on the refresh adding to the same
    // summary and not building a new one.
    EXPECT_EQ(sector->frames, CResultsHistories::kLiveHistoryFrames + 1);
    EXPECT_LE(doc.Reads().GetConcentrationHistory()->GetFrameSlotCount(), CResultsHistories::kLiveHistoryFrames);
    EXPECT_EQ(doc.Reads().GetConcentrationHistory()->GetFirstFrame(), records - CResultsHistories::kLiveHistoryFrames + 2);
}

// A collection document's data file whose header counts a frame that is not on the file yet.
TEST_F(FollowerTest, CollectionFollowerCountsOnlyTheFramesOnTheFile)
{
    const std::string run = Path("run.dat");
    ASSERT_TRUE(WriteInterferogramFile(run, DemoRunAmounts(3), 5));
    station.WriteRecord(run, 1, -1, -1);
    ASSERT_TRUE(Follow(run));
    EXPECT_EQ(rig.doc->Reads().GetDocumentKind(), kCollectionDocument);
    EXPECT_EQ(rig.doc->Reads().GetFrameCount(), 3);
    {
        // Changes the header in place while the follower has the document open, hence the sharing
        // without denial. The block ends the file object before the next tick.
        CKavFile file;
        ASSERT_TRUE(file.Open(run, CFile::modeReadWrite | CFile::shareDenyNone));
        CProcessingSourceParameters parameters;
        ASSERT_TRUE(parameters.ReadFromFile(file, run, CShownReport()));
        // The header now speaks of a fourth scan while the data still ends after the third.
        parameters.Acquisition().SetStopScan(4);
        file.SeekToBegin();
        ASSERT_TRUE(parameters.WriteToFile(file, run, CShownReport()));
    }
    // Drops what opening the document has reported, so that the check for message boxes below
    // covers this one refresh.
    box.recorder.Clear();
    Tick();
    EXPECT_EQ(rig.doc->Reads().GetFrameCount(), 3);
    EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), 3);
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
    EXPECT_TRUE(closes.empty());
}

TEST_F(FollowerTest, OnlyCollectionAndResultsDocumentsAreFollowed)
{
    ASSERT_TRUE(WriteSpectrumFile(Path("absorbance.dat"), 3, 2));
    station.WriteRecord(Path("absorbance.dat"), 1, -1, -1);
    // The result of Follow is not part of the check. What counts is the single message and the
    // single close request.
    Follow(Path("absorbance.dat"));
    EXPECT_EQ(box.recorder.BoxTexts(),
              std::vector<std::string>{"Only collection and results remote access documents are supported."});
    EXPECT_EQ(closes.size(), 1u);
}

TEST_F(FollowerTest, AStationOutOfReachIsRetriedNotClosed)
{
    CStationResultsFile a;
    ASSERT_TRUE(a.Create(Path("a.rlt")));
    ASSERT_TRUE(a.Append(1));
    station.WriteRecord(Path("a.rlt"), 1, -1, -1);
    ASSERT_TRUE(Follow(Path("a.rlt")));
    // The station gives up active.rad before the file is renamed, and from then on the follower
    // cannot open it under the path it knows.
    station.Abort();
    ASSERT_EQ(std::rename(rad.c_str(), (rad + ".away").c_str()), 0);
    for (int i = 0; i < 4; ++i) Tick();
    EXPECT_TRUE(closes.empty());
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
    int outage = 0;
    // rfind with position 0 matches only at the start of the line, and each match adds 1. Four
    // ticks fail, yet the outage may be logged once only.
    for (const std::string& line : log.lines) outage += line.rfind("Error occurred opening file " + rad, 0) == 0;
    EXPECT_EQ(outage, 1);

    // The file comes back with its record still open, so one tick is enough to pick up record 2
    // without opening the document again.
    ASSERT_EQ(std::rename((rad + ".away").c_str(), rad.c_str()), 0);
    ASSERT_TRUE(a.Append(2));
    Tick();
    EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), 2);
    EXPECT_TRUE(closes.empty());
}

TEST_F(FollowerTest, HeaderCountingARecordNotOnTheFileYetWaits)
{
    CStationResultsFile a;
    ASSERT_TRUE(a.Create(Path("a.rlt")));
    ASSERT_TRUE(a.Append(1));
    ASSERT_TRUE(a.Append(2));
    station.WriteRecord(Path("a.rlt"), 1, -1, -1);
    ASSERT_TRUE(Follow(Path("a.rlt")));
    {
        // The header already counts a third record (a cache ahead of the data).
        CKavFile file;
        ASSERT_TRUE(file.Open(Path("a.rlt"), CFile::modeReadWrite | CFile::shareDenyNone));
        CResultHdr header;
        ASSERT_TRUE(header.Read(file));
        header.SetRecordCount(3);
        // Reading has moved the position past the header. Without going back, the write would land
        // on the records behind it.
        file.SeekToBegin();
        ASSERT_TRUE(header.Write(file));
    }
    Tick();
    EXPECT_EQ(rig.doc->Reads().GetFrameCount(), 2);
    EXPECT_EQ(ShownRecord(), 2);
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
}

// The station held halfway through the rollover's rewrite of the followed document's record:
// the follower hears "not now" and changes files at the next tick. Without the locks the same
// follower takes the torn record (closed, no next) and closes.
TEST_F(FollowerTest, RolloverTornHalfwayIsNotTakenIn)
{
    // The tick made by the hook runs inside the station's own write, so the lock cannot come free
    // while the reader waits for it. A short wait keeps that tick from holding up the test.
    following->SetReaderLockWait(50);
    for (bool locks : {true, false}) {
        closes.clear();
        // Each pass gets a new document, and with it the event target has to be set again. The
        // second pass also uses files of its own, so the records left by the first do not matter.
        rig.doc = std::make_unique<CKavDoc>(rig.station, rig.windows);
        rig.doc->SetEventTarget(&rig.target);
        const std::string first = locks ? "a.rlt" : "c.rlt", second = locks ? "b.rlt" : "d.rlt";
        CStationResultsFile a, b;
        ASSERT_TRUE(a.Create(Path(first)));
        ASSERT_TRUE(a.Append(1));
        const int ia = station.WriteRecord(Path(first), 1, -1, -1);
        ASSERT_TRUE(Follow(Path(first)));
        ASSERT_TRUE(b.Create(Path(second)));
        ASSERT_TRUE(b.Append(2));
        const int ib = station.WriteRecord(Path(second), 2, -1, ia);

        station.SetRangeLocksEnabled(locks);
        // The hook is called from within WriteRecord, with the record partly rewritten: the state
        // is already 0 but the next index is not yet ib.
        station.SetRecordWriteHook([&] { Tick(); });
        station.WriteRecord(Path(first), 0, ib, -1);
        station.SetRecordWriteHook({});
        station.SetRangeLocksEnabled(true);
        if (!locks) {
            EXPECT_EQ(closes.size(), 1u) << "without locks the torn record reads as a close";
            continue;
        }
        EXPECT_TRUE(closes.empty());
        EXPECT_EQ(rig.doc->Reads().GetPathName(), Path(first));
        // The rewrite is complete now, so the same record reads as finished with a next file, and
        // the follower moves on.
        Tick();
        EXPECT_EQ(rig.doc->Reads().GetPathName(), Path(second));
        EXPECT_EQ(ShownRecord(), 2);
        EXPECT_TRUE(closes.empty());
    }
}

// A station in a process of its own writes 500 frames at random intervals, changes files after
// frame 300 and closes; the follower ticks beside it as fast as it can.
TEST_F(FollowerTest, FollowsAStationInAnotherProcess)
{
    station.Abort(); // the writer is the station now
    const std::string folder = box.Path("station");
    std::filesystem::create_directories(folder);
    const std::string writerRad = folder + "/active.rad";
    stations.Add(writerRad).attached = true;
    rad = writerRad;
    pid_t pid = 0;
    // The writer seeds its pauses with this number, so the same gtest seed gives the same sequence
    // of pauses again.
    const std::string seed = std::to_string(::testing::UnitTest::GetInstance()->random_seed() + 7);
    char* argv[] = {const_cast<char*>(SORVANE_REMOTE_STATION_WRITER), const_cast<char*>(folder.c_str()),
                    const_cast<char*>(seed.c_str()), nullptr};
    ASSERT_EQ(posix_spawn(&pid, SORVANE_REMOTE_STATION_WRITER, nullptr, nullptr, argv, environ), 0);

    // The document appears with its first frame.
    const std::string a = folder + "/runA.rlt";
    bool listed = false;
    // However long the writer takes to start on a loaded machine.
    const auto started = std::chrono::steady_clock::now();
    while (!listed && std::chrono::steady_clock::now() - started < std::chrono::minutes(1)) {
        // Each try takes a new reader, because active.rad may not exist yet or may not list the
        // run so far. The search runs only if the file could be opened, and the sharing mode
        // leaves the writer free to go on.
        CRemoteAccessDefinitionFile reader;
        int index = -1;
        listed = reader.Open(writerRad, CFile::modeRead | CFile::shareDenyNone) && reader.FindRecordIndex(a, index);
        if (!listed) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(listed);
    ASSERT_TRUE(Follow(a));

    int lastSeen = 0, checked = 0;
    bool switched = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (closes.empty() && std::chrono::steady_clock::now() < deadline) {
        Tick();
        if (!closes.empty()) break;
        CKavDoc& doc = *rig.doc;
        // Turns a place in the file into a record number of the run: runA.rlt ends with record
        // 300, so frame 200 of runB.rlt is record 500. The change of files therefore must not make
        // the count drop.
        const int base = doc.Reads().GetPathName() == a ? 0 : 300;
        switched = switched || base == 300;
        const int count = base + doc.Reads().GetFrameCount();
        EXPECT_GE(count, lastSeen) << "the count went back";
        lastSeen = std::max(lastSeen, count);
        // The writer closes once told that its last frame was seen.
        if (lastSeen == 500 && !std::filesystem::exists(folder + "/last-frame-seen")) {
            EXPECT_TRUE(WriteTextFile(folder + "/last-frame-seen", ""));
        }
        if (doc.Reads().GetFrameCount() > 0 && doc.Reads().GetResults()) {
            // The record shown is the writer's record of that frame, whole.
            const int k = base + doc.Reads().GetCurrentFrame();
            // Time and alarm level both follow from k: record 302 must have the start time plus
            // 18120 seconds and level 2. A record read half written, or taken from the other file,
            // would not match.
            ASSERT_EQ(doc.Reads().GetResults()->GetFrameTime(), RecordTime(k)) << "frame " << k;
            ASSERT_EQ(doc.Reads().GetResults()->GetAlarmLevel(), RecordAlarmLevel(k)) << "frame " << k;
            ++checked;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    // Waits for the writer to end and collects its exit status. The writer stops waiting for the
    // marker file after two minutes, so this returns even if the follower never saw the last
    // frame.
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(switched);
    EXPECT_EQ(closes.size(), 1u);
    EXPECT_TRUE(log.Has("Remote access document changed files"));
    EXPECT_TRUE(log.Has("Remote access document closed"));
    EXPECT_EQ(rig.doc->Reads().GetPathName(), folder + "/runB.rlt");
    EXPECT_EQ(lastSeen, 500);
    // The loop compares at most one frame per tick, so a run that hardly compared anything would
    // otherwise pass unnoticed.
    EXPECT_GT(checked, 50);
}
