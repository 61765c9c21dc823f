// Processing and saving frames: a full disk, a source that cannot be read, the output files
// started once, the conversion to text, and the alarm sounds.

#include "tests/app/document/document_test_support.h"

#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/absorbance.h"
#include "core/util/file.h"
#include "core/util/kav_file.h"
#include "core/util/system_utils.h"
#include "core/results/concentration_history.h"
#include "platform/run_fault.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Frames in a results file's header and whole records behind it.
struct CResultsFileCounts {
    explicit CResultsFileCounts(const std::string& path)
    {
        CKavFile file;
        CResultHdr header;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone) || !header.Read(file))
            return;
        claimed = header.GetRecordCount();
        const int64_t body = static_cast<int64_t>(file.GetLength()) - header.GetSizeOnFile();
        held = header.GetRecordSize() > 0 ? static_cast<int>(body / header.GetRecordSize()) : (body == 0 ? 0 : -1);
        ok = true;
    }
    int claimed = -1, held = -1;
    bool ok = false;
};

// Frames an IDA file's header claims, and whole frames of n points of doubles behind it.
struct CSpectrumFileCounts {
    explicit CSpectrumFileCounts(const std::string& path)
    {
        CAbsorbance spectrum;
        if (!spectrum.GetFile()->Open(path, CFile::modeRead) || !spectrum.ReadHeaderFromFile())
            return;
        claimed = spectrum.GetSourceParameters().Acquisition().GetStopScan();
        const uint64_t frame = 64 + 8 * static_cast<uint64_t>(spectrum.GetSourceParameters().Axis().GetPointCount());
        held = static_cast<int>((std::filesystem::file_size(path) - 512) / frame);
        whole = (std::filesystem::file_size(path) - 512) % frame == 0;
    }
    int claimed = -1, held = -1;
    bool whole = false;
};

// A disk with this much room, for the document's window host to give.
DiskSpaceQuery DiskWith(uint64_t freeBytes, uint64_t total = 100'000'000'000ull)
{
    return [freeBytes, total](const std::string&, uint64_t& f, uint64_t& t) {
        f = freeBytes;
        t = total;
        return true;
    };
}

size_t LineCount(const std::string& path)
{
    std::ifstream in(path);
    size_t lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

// Puts a descriptor that can neither seek, read, write nor cut (O_PATH) in place of the one this
// process holds on `path`, as a file the kernel stops taking: every call on it fails, its length
// is still known. True once one was replaced.
bool RefuseEveryCallOn(const std::string& path)
{
    struct stat wanted {};
    if (::stat(path.c_str(), &wanted) != 0)
        return false;
    const int refusing = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (refusing < 0)
        return false;
    bool replaced = false;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        struct stat held {};
        if (fd == refusing || ::fstat(fd, &held) != 0 || held.st_dev != wanted.st_dev || held.st_ino != wanted.st_ino)
            continue;
        replaced = ::dup3(refusing, fd, O_CLOEXEC) == fd || replaced;
    }
    ::close(refusing);
    return replaced;
}

using FrameProcessing = CDemoStationTest;

TEST_F(FrameProcessing, AFullDiskSkipsEveryFileButTheRunGoesOnAndNoHeaderClaimsTooMuch)
{
    CDocumentRig rig;
    rig.windows.diskSpace = DiskWith(400'000);
    ASSERT_TRUE(SetUpFileProcessing(*rig.doc, Station(), Path("full.rlt"), Path("fulla.dat")));
    EXPECT_TRUE(rig.doc->RunControl().OnStart());
    ASSERT_TRUE(rig.clock.RunUntilIdle());
    EXPECT_EQ(rig.windows.CountPosted(ID_RUN_COMPLETED), 1);
    for (int frame = 1; frame <= 4; ++frame) {
        EXPECT_TRUE(log.Has("Frame " + std::to_string(frame) + ": Insufficient disk space to save results")) << frame;
        EXPECT_TRUE(log.Has("Frame " + std::to_string(frame) + ": Insufficient disk space to save Absorbance")) << frame;
    }
    EXPECT_EQ(rig.windows.driveState, kDriveSpaceEnough) << "End clears the disk-full window";
    EXPECT_EQ(rig.windows.driveStates.front(), kDriveSpaceFull);
    const CResultsFileCounts results(Path("full.rlt"));
    ASSERT_TRUE(results.ok);
    EXPECT_EQ(results.claimed, 0);
    EXPECT_EQ(results.held, 0);
    const CSpectrumFileCounts absorbance(Path("fulla.dat"));
    EXPECT_EQ(absorbance.claimed, 0);
    EXPECT_EQ(absorbance.held, 0);
    // The frames were still analysed: the history holds them.
    ASSERT_NE(rig.doc->Reads().GetConcentrationHistory(), nullptr);
    EXPECT_EQ(rig.doc->Reads().GetConcentrationHistory()->GetFrameSlotCount(), 4);
}

TEST_F(FrameProcessing, TheEndOfAFullDiskIsSaidOnceForEachFile)
{
    // Full while the first two frames are saved (each file asks once a frame), then room again.
    std::map<std::string, int> asked;
    CDocumentRig rig;
    rig.windows.diskSpace = [&asked](const std::string& path, uint64_t& freeBytes, uint64_t& total) {
        total = 100'000'000'000ull;
        freeBytes = ++asked[path] <= 2 ? 400'000 : 50'000'000'000ull;
        return true;
    };
    const bool setUp = SetUpFileProcessing(*rig.doc, Station(), Path("back.rlt"), Path("backa.dat"));
    asked.clear();
    if (setUp) {
        EXPECT_TRUE(rig.doc->RunControl().OnStart());
        EXPECT_TRUE(rig.clock.RunUntilIdle());
    }
    ASSERT_TRUE(setUp);
    for (const char* what : {"results", "Absorbance"}) {
        SCOPED_TRACE(what);
        const std::string path = Path(std::string(what) == "results" ? "back.rlt" : "backa.dat");
        EXPECT_TRUE(log.Has("Frame 2: Insufficient disk space to save " + std::string(what)));
        EXPECT_FALSE(log.Has("Frame 3: Insufficient disk space to save " + std::string(what)));
        const std::string back = "Frame 3: Disk space is available again: saving " + std::string(what) + " to " + path +
                                 " again; 2 frames from frame 1 were not saved.";
        EXPECT_EQ(log.Count(back), 1);
        int said = 0;
        for (const std::string& line : log.lines) said += line.find("Disk space is available again: saving " + std::string(what)) != std::string::npos;
        EXPECT_EQ(said, 1);
    }
    const CResultsFileCounts results(Path("back.rlt"));
    EXPECT_EQ(results.claimed, 2);
    EXPECT_EQ(results.held, 2);
}

// A frame is the run's progress only once its record and its frames reached their files: frames
// skipped for a full disk are counted instead (the status line and log say how many since when,
// attended or not), and no wait is progress while they are; a frame stored again ends the count.
TEST_F(FrameProcessing, AFrameSkippedForAFullDiskIsNoProgressAndIsCounted)
{
    struct SCase {
        const char* name;
        int fullFrames;        // the first frames that find the disk full (each file asks once a frame)
        bool unattended;       // the run's faults have a handler (an unattended station)
        const char* notStored;  // what the run's watch is left with, before " since"; empty: nothing
    };
    const SCase cases[] = {
        {"full throughout, unattended", 4, true, "the disk holding DIR is full: 4 frames not stored"},
        {"full for two frames, unattended", 2, true, ""},
        {"full throughout, attended", 4, false, ""},
        {"room throughout, unattended", 0, true, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        log.lines.clear();
        std::vector<ERunFault> faults;
        const CRunFaults unattended([&faults](ERunFault fault, const std::string&) { faults.push_back(fault); }, {});
        const CRunFaults attended;
        const CRunFaults& runFaults = c.unattended ? unattended : attended;
        CDocumentRig rig(&runFaults);
        std::map<std::string, int> asked;
        rig.windows.diskSpace = [&asked, &c](const std::string& path, uint64_t& freeBytes, uint64_t& total) {
            total = 100'000'000'000ull;
            freeBytes = ++asked[path] <= c.fullFrames ? 400'000 : 50'000'000'000ull;
            return true;
        };
        const std::string name = std::string("acc") + std::to_string(&c - cases);
        const bool setUp = SetUpFileProcessing(*rig.doc, Station(), Path(name + ".rlt"), Path(name + "a.dat"));
        asked.clear();
        ASSERT_TRUE(setUp);
        const auto before = std::chrono::steady_clock::now();
        // A wait marked now is no progress while frames go unstored.
        ASSERT_TRUE(rig.doc->RunControl().OnStart());
        ASSERT_TRUE(rig.clock.RunUntilIdle());
        runFaults.MarkProgress(std::chrono::hours(1));
        const SRunProgress progress = runFaults.Progress();
        const std::string folder = std::filesystem::path(Path(name + ".rlt")).parent_path().string();
        std::string notStored = c.notStored;
        if (const size_t at = notStored.find("DIR"); at != std::string::npos) notStored.replace(at, 3, folder);
        EXPECT_EQ(progress.notStored.substr(0, notStored.size()), notStored);
        if (notStored.empty()) {
            EXPECT_EQ(progress.notStored, "");
        } else {
            EXPECT_NE(progress.notStored.find(" not stored since "), std::string::npos) << progress.notStored;
        }
        // Progress moved past the run's start (a frame stored, then the hour's wait) only when a
        // frame was stored and the station is unattended (attended, the watch has nothing to look at).
        const bool moved = progress.due > before + std::chrono::minutes(30);
        EXPECT_EQ(moved, c.unattended && notStored.empty());
        // Each frame skipped says the count since the first, whatever the station; one stored says nothing.
        for (int frame = 1; frame <= 4; ++frame) {
            const std::string said = "Frame " + std::to_string(frame) + ": the disk holding " + folder + " is full: " +
                                     std::to_string(frame) + (frame == 1 ? " frame" : " frames") + " not stored since ";
            bool found = false;
            for (const std::string& line : log.lines) found = found || line.find(said) != std::string::npos;
            EXPECT_EQ(found, frame <= c.fullFrames) << said;
        }
        EXPECT_TRUE(faults.empty()) << "a full disk is no fault of the run by itself";
    }
}

TEST_F(FrameProcessing, ADiskLowOnSpaceStillTakesEveryFrame)
{
    CDocumentRig rig;
    rig.windows.diskSpace = DiskWith(3'000'000'000ull);  // below 5 % of 100 GB, above the full mark
    ASSERT_TRUE(SetUpFileProcessing(*rig.doc, Station(), Path("low.rlt"), Path("lowa.dat")));
    EXPECT_TRUE(rig.doc->RunControl().OnStart());
    ASSERT_TRUE(rig.clock.RunUntilIdle());
    EXPECT_EQ(rig.windows.driveStates.front(), kDriveSpaceLow);
    const CResultsFileCounts results(Path("low.rlt"));
    EXPECT_EQ(results.claimed, 4);
    EXPECT_EQ(results.held, 4);
    const CSpectrumFileCounts absorbance(Path("lowa.dat"));
    EXPECT_EQ(absorbance.claimed, 4);
    EXPECT_EQ(absorbance.held, 4);
}

TEST_F(FrameProcessing, ASourceFrameThatCannotBeReadEndsTheRunAndSaysItCompleted)
{
    const std::string copy = Path("cut-run.dat");
    std::filesystem::copy_file(Station().run, copy, std::filesystem::copy_options::overwrite_existing);
    CDocumentRig rig;
    ASSERT_TRUE(SetUpFileProcessing(*rig.doc, Station(), Path("cut.rlt"), "", copy));
    std::filesystem::resize_file(copy, std::filesystem::file_size(copy) - 1000);
    EXPECT_TRUE(rig.doc->RunControl().OnStart());
    ASSERT_TRUE(rig.clock.RunUntilIdle());
    EXPECT_TRUE(log.Has("Stop collection since reading processing source data failed"));
    EXPECT_EQ(rig.windows.CountPosted(ID_RUN_COMPLETED), 1);
    EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), 4);
    EXPECT_FALSE(rig.doc->Reads().IsPlaybackMode());
    EXPECT_EQ(CResultsFileCounts(Path("cut.rlt")).claimed, 3);
}

TEST_F(FrameProcessing, TheOutputFilesAreStartedAtTheFirstStepOnly)
{
    CDocumentRig rig;
    ASSERT_TRUE(SetUpFileProcessing(*rig.doc, Station(), Path("steps.rlt"), Path("stepsa.dat")));
    EXPECT_TRUE(rig.doc->RunControl().OnStep());
    EXPECT_TRUE(rig.doc->State().run.IsProcessingPrepared());
    EXPECT_TRUE(rig.doc->RunControl().OnStep());
    EXPECT_TRUE(rig.doc->RunControl().OnStart());
    ASSERT_TRUE(rig.clock.RunUntilIdle());
    EXPECT_EQ(CResultsFileCounts(Path("steps.rlt")).held, 4);
    const CSpectrumFileCounts absorbance(Path("stepsa.dat"));
    EXPECT_EQ(absorbance.claimed, 4);
    EXPECT_EQ(absorbance.held, 4);
    EXPECT_TRUE(absorbance.whole);
}


TEST_F(FrameProcessing, ResultsAreConvertedToTextAtMultiplesOfTheIntervalOnSavedFramesOnly)
{
    struct Case {
        int every;
        uint64_t freeBytes;
        bool converted;
        int rows;
    };
    std::vector<size_t> lines;
    for (const Case& c : {Case{1, 10'000'000'000ull, true, 4}, Case{3, 10'000'000'000ull, true, 3},
                          Case{5, 10'000'000'000ull, false, 0}, Case{1, 100'000ull, false, 0}}) {
        const std::string name = "text" + std::to_string(c.every) + "_" + std::to_string(c.freeBytes);
        CDocumentRig rig;
        rig.windows.diskSpace = DiskWith(c.freeBytes);
        ASSERT_TRUE(SetUpFileProcessing(*rig.doc, Station(), Path(name + ".rlt"), ""));
        rig.doc->SetConvertEveryFrames(true, c.every);
        EXPECT_TRUE(rig.doc->RunControl().OnStart());
        ASSERT_TRUE(rig.clock.RunUntilIdle());
        EXPECT_EQ(std::filesystem::exists(Path(name + ".txt")), c.converted) << name;
        if (c.converted)
            lines.push_back(LineCount(Path(name + ".txt")));
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], lines[1] + 1) << "every frame: four rows; every third frame: the three of frame 3";
}

TEST(AlarmSounds, OneSoundAtMostByAlarmLevelEnablingAndDetection)
{
    struct Case {
        int level;
        bool detected;
        std::vector<std::string> enabled;
        std::string sound;  // empty: none
    };
    const std::vector<std::string> all = {kSoundAboveTrigger, kSoundAboveWarning, kSoundChemicalDetected};
    const Case cases[] = {
        {3, true, all, kSoundAboveTrigger},
        {3, false, {kSoundAboveWarning, kSoundChemicalDetected}, kSoundAboveWarning},
        {1, true, all, kSoundAboveWarning},
        {2, true, all, kSoundChemicalDetected},
        {2, false, all, ""},
        {0, true, all, kSoundChemicalDetected},
        {0, true, {kSoundAboveTrigger, kSoundAboveWarning}, ""},
        {1, false, {kSoundAboveTrigger, kSoundChemicalDetected}, ""},
    };
    CTestSandbox sandbox;
    for (const Case& c : cases) {
        CDocumentRig rig;
        rig.windows.enabledSounds = c.enabled;
        CResultHdr header;
        auto results = std::make_unique<CResults>(&header, 1, 1, 1);
        results->SetValid(1);
        results->SetAlarmLevel(c.level);
        results->GetArbitratedResults()[0].belowDetectionLimit = c.detected ? 0 : 1;
        CKavDocTestAccess::SetResults(*rig.doc, std::move(results));
        rig.doc->Frames().PlayAlarmSounds();
        const std::vector<std::string> expected = c.sound.empty() ? std::vector<std::string>{}
                                                                    : std::vector<std::string>{c.sound};
        EXPECT_EQ(rig.windows.sounds, expected) << "level " << c.level << (c.detected ? " detected" : "");
        CKavDocTestAccess::SetResults(*rig.doc, nullptr);
    }
}

} // namespace

namespace {

// A frame that cannot reach its file stops the run, whichever step fails: the write itself (the
// file is cut back to its whole frames), or the seek before it on a file the kernel stops taking
// (or every later frame would be lost the same way while the run looks alive).
TEST(SavingFrames, AFrameThatCannotReachItsFileStopsTheRunAndLeavesTheFileAsItWas)
{
    struct SCase {
        const char* name;
        bool refuseEveryCall;  // RefuseEveryCallOn the file before the frame
        const char* box;       // the one box, whole or its start
        bool wholeBox;
    };
    const SCase cases[] = {
        {"the write fails", false, "Error writing Absorbance data", true},
        {"the seek fails", true, "Error seeking to end of file.", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTestSandbox sandbox;
        CStatusLines log;
        CDocumentRig rig;
        const std::string path = sandbox.Path("a.dat");
        ASSERT_TRUE(WriteSpectrumFile(path, kKindAbsorbance, 2));
        const auto length = std::filesystem::file_size(path);
        CKavFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeReadWrite | CFile::shareDenyWrite));
        if (c.refuseEveryCall) {
            ASSERT_TRUE(RefuseEveryCallOn(path));
        }
        CAbsorbance empty;  // no points to write
        // The third frame collected: one past the file's two.
        for (int frame = 1; frame <= 3; ++frame)
            ASSERT_TRUE(rig.doc->RunControl().BeginFrameCollection());
        EXPECT_FALSE(rig.doc->Writer().SaveFrameData(file, empty, path, "Absorbance"));
        const std::vector<std::string> boxes = sandbox.recorder.BoxTexts();
        ASSERT_EQ(boxes.size(), 1u);
        if (c.wholeBox) {
            EXPECT_EQ(boxes.front(), c.box);
        } else {
            EXPECT_EQ(boxes.front().rfind(c.box, 0), 0u) << boxes.front();
        }
        EXPECT_TRUE(log.Has("Stop since writing spectrum data failed"));
        EXPECT_EQ(std::filesystem::file_size(path), length);
    }
}

} // namespace
