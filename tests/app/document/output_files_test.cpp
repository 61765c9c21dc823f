// The output files of a document: commits by Save and Save As, the question at close and what
// No takes back, the exclusive check against another program, rollover to new files (a full
// disk, a folder that cannot take them, a name that is taken), the status log's rollover
// limit, and saving a data file opened for viewing.

#include "tests/app/document/document_test_support.h"

#include "core/interferogram/interferogram.h"
#include "core/results/automatic_file_names.h"
#include "core/util/double_vector.h"
#include "core/util/file.h"
#include "core/util/kav_file.h"
#include "core/util/path_utils.h"
#include "core/util/system_utils.h"
#include "platform/message_answers.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Drives a document's output files through a rig and checks the outcome on disk, in the recorded
// message boxes and in the status log. A test first makes a collection document with its own file,
// then appends frames to it the way a live step does. It then calls the save, close or rollover
// entry point and compares the files with what they held before. Answers to message boxes are
// queued ahead of the call that asks. Fixtures build on one another: the rollover ones add a name
// schedule and a target folder, and another opens a finished file for viewing instead of
// collecting.
std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    // Binary mode and the stream-buffer iterator keep every byte, whitespace included. A file that
    // cannot be opened gives an empty vector, so a test that expects a file to be gone checks for
    // its existence instead.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Frames an interferogram file's header claims.
int ClaimedFrames(const std::string& path)
{
    // Reads the count back from disk through an object of its own, so it shows what the file says
    // and not what the document remembers. A failure to open or to read the header gives -1, which
    // differs from the 0 of a new file with no frames.
    CInterferogram interferogram;
    if (!interferogram.GetFile()->Open(path, CFile::modeRead) || !interferogram.ReadHeaderFromFile())
        return -1;
    return interferogram.GetSourceParameters().Acquisition().GetStopScan();
}

// Base fixture: NewCollection must run before Collect, since Collect writes to the source file
// that NewCollection opened and into the path it set.
class OutputFiles : public ::testing::Test {
protected:
    // A new collection document saving its interferograms into its own file.
    void NewCollection(const std::string& name)
    {
        // The member path stays at this first name for the whole test, even after a Save As or a
        // rollover, so tests can compare the old file with the new one.
        path = sandbox.Path(name);
        rig.doc->OnNewDocument();
        rig.doc->SetDocumentType(1);
        CDataToSave& table = rig.doc->State().dataToSave;
        table.SetAvailable(kSaveInterferogram, true);
        table.SetSelected(kSaveInterferogram, true);
        table.SetFilePath(kSaveInterferogram, path);
        rig.doc->State().pathName = path;
        // An assertion that fails in a helper returns from the helper alone. Callers therefore
        // wrap NewCollection in ASSERT_NO_FATAL_FAILURE to end the test as well.
        ASSERT_TRUE(rig.doc->Opening().OpenNewFile(path));
        CSpectrum& source = *rig.doc->Reads().GetProcessingSource();
        source.GetSourceParameters().Axis().SetFrequencyAxis(kClassZero, 64, 0.0, 1);
        // The axis is set before the header is written, so the header on disk already describes
        // the frames when the first one is appended.
        ASSERT_TRUE(source.WriteHeaderToFile());
    }
    // One more collected frame, as the live step saves it.
    void Collect()
    {
        CSpectrum& source = *rig.doc->Reads().GetProcessingSource();
        // The count is raised before the save so that the header states the frame about to be
        // written: from 0 it becomes 1 with the first frame. The sum is an int, hence the cast
        // back to 16 bits.
        source.GetSourceParameters().Acquisition().SetStopScan(static_cast<int16_t>(source.GetSourceParameters().Acquisition().GetStopScan() + 1));
        // This advances the document's current frame without writing anything; the save below does
        // the writing. Tests that need a high frame number call this step alone.
        ASSERT_TRUE(rig.doc->RunControl().BeginFrameCollection());
        ASSERT_TRUE(rig.doc->Writer().SaveFrameData(*source.GetFile(), source, path, "Interferogram"));
    }
    // The file the frames go into, as opposed to GetPathName, the document's own name. The two are
    // checked separately because a move to a new file has to change both, and a refused move
    // neither.
    std::string SourcePath() const { return rig.doc->Reads().GetProcessingSource()->GetFile()->GetFileName(); }

    // Members are destroyed in reverse order, so the rig and its document go before the status
    // line recorder and the sandbox folder declared above it.
    CTestSandbox sandbox;
    CStatusLines log;
    CDocumentRig rig;
    std::string path;
};

// The question for a file never saved says that No deletes it and how many frames it holds,
// as counted by the file itself.
TEST_F(OutputFiles, ANeverSavedCollectionClosedWithNoIsDeletedWithTheFramesItHolds)
{
    struct Case {
        int frames;
        const char* said;
    };
    // One and two frames cover the singular and the plural of the message. The second pass reuses
    // the same document and must count 2, not 3, so a new document has to start its count again.
    for (const Case& c : {Case{1, "No deletes the file and its 1 frame."}, Case{2, "No deletes the file and its 2 frames."}}) {
        SCOPED_TRACE(c.frames);
        // The boxes of the previous pass are dropped, because the list is compared as a whole
        // below.
        sandbox.recorder.Clear();
        ASSERT_NO_FATAL_FAILURE(NewCollection("never" + std::to_string(c.frames) + ".dat"));
        for (int k = 0; k < c.frames; ++k)
            Collect();
        ASSERT_EQ(ClaimedFrames(path), c.frames);
        sandbox.recorder.QueueAnswer(MessageAnswer::No);
        EXPECT_TRUE(rig.doc->OutputFiles().SaveModified());
        // Comparing the whole list also proves that exactly one question was asked.
        EXPECT_EQ(sandbox.recorder.BoxTexts(), std::vector<std::string>{"Save changes to " + path + "?\n\n" + c.said});
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

// The close question says what No throws away, and each answer does exactly what it says: Yes
// keeps every frame, No trims back to the last save, Cancel keeps everything and the document.
struct CloseAnswer {
    MessageAnswer answer;
    // What SaveModified returns: true lets the document close, false keeps it open.
    bool closes;
    // The count in the file's header after the answer has been carried out.
    int framesLeft;
};

// The fixture already derives from testing::Test, so the parameter interface is added beside it
// rather than through TestWithParam.
class CloseAnswers : public OutputFiles, public ::testing::WithParamInterface<CloseAnswer> {};

TEST_P(CloseAnswers, TheQuestionSaysWhatNoDiscardsAndTheAnswerDoesThat)
{
    const CloseAnswer& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(NewCollection("answer.dat"));
    Collect();
    Collect();
    // This save sets the checkpoint at 2 frames. The three collected after it make 5, so the
    // question speaks of 3, No leaves 2, and Yes and Cancel both leave 5.
    ASSERT_TRUE(rig.doc->OutputFiles().OnSaveDocument(path));
    Collect();
    Collect();
    Collect();
    sandbox.recorder.QueueAnswer(c.answer);
    EXPECT_EQ(rig.doc->OutputFiles().SaveModified(), c.closes);
    EXPECT_EQ(sandbox.recorder.BoxTexts(),
              std::vector<std::string>{"Save changes to " + path +
                                       "?\n\nNo discards the 3 frames written since the last save."});
    EXPECT_EQ(ClaimedFrames(path), c.framesLeft);
}

INSTANTIATE_TEST_SUITE_P(YesNoCancel, CloseAnswers,
                         ::testing::Values(CloseAnswer{MessageAnswer::Yes, true, 5},
                                           CloseAnswer{MessageAnswer::No, true, 2},
                                           CloseAnswer{MessageAnswer::Cancel, false, 5}),
                         [](const ::testing::TestParamInfo<CloseAnswer>& info) {
                             // GoogleTest allows only letters, digits and underscores in this
                             // suffix, and it must be unique within the suite.
                             return std::string(MessageAnswerName(info.param.answer));
                         });

TEST_F(OutputFiles, AnEmptyFileGoesWithoutAQuestion)
{
    ASSERT_NO_FATAL_FAILURE(NewCollection("empty.dat"));
    // Cutting the file to nothing removes the header too, which sets this case apart from a file
    // that has a header but no frames.
    std::filesystem::resize_file(path, 0);
    // With the document marked as modified, the missing question is due to the empty file and not
    // to there being nothing to save.
    rig.doc->Reads().SetModifiedFlag();
    EXPECT_TRUE(rig.doc->OutputFiles().SaveModified());
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(OutputFiles, SaveCommitsInPlaceAndSaveAsKeepsTheCommittedPartUnderTheOldName)
{
    ASSERT_NO_FATAL_FAILURE(NewCollection("first.dat"));
    Collect();
    Collect();
    const std::vector<uint8_t> twoFrames = ReadFileBytes(path);
    ASSERT_TRUE(rig.doc->OutputFiles().OnSaveDocument(path));
    EXPECT_EQ(ReadFileBytes(path), twoFrames) << "saving under the same name copies nothing";
    // Looks for stray copies or temporary files beside the data file; directories in the sandbox
    // are let through.
    for (const auto& entry : std::filesystem::directory_iterator(sandbox.Dir()))
        EXPECT_TRUE(entry.is_directory() || entry.path() == path) << entry.path() << " made";
    EXPECT_FALSE(rig.doc->Reads().IsModified());

    Collect();
    const std::string second = sandbox.Path("second.dat");
    // The third frame was written to the old file but not committed there. Save As carries all 3
    // into the new file and takes the old one back to its 2 committed frames, byte for byte.
    ASSERT_TRUE(rig.doc->OutputFiles().OnSaveDocument(second));
    EXPECT_EQ(rig.doc->Reads().GetPathName(), second);
    EXPECT_EQ(SourcePath(), second) << "the run goes on in the new file";
    EXPECT_EQ(ReadFileBytes(path), twoFrames) << "the old name keeps what was committed";
    EXPECT_EQ(ClaimedFrames(second), 3);
    Collect();
    EXPECT_EQ(ClaimedFrames(second), 4);

    // No at close takes the new file back to its own checkpoint: three frames.
    sandbox.recorder.QueueAnswer(MessageAnswer::No);
    EXPECT_TRUE(rig.doc->OutputFiles().SaveModified());
    EXPECT_EQ(ClaimedFrames(second), 3);
    // With F bytes in a frame, the old file is 512 + 2F long, so (size - 512) / 2 is F and the new
    // file must be 512 + 3F. This shows that the fourth frame's bytes were cut off and not merely
    // left out of the header's count.
    EXPECT_EQ(ReadFileBytes(second).size(), ReadFileBytes(path).size() + (ReadFileBytes(path).size() - 512) / 2);
}

// Nothing was ever committed under the first name, so Save As has nothing to leave there: the file
// goes, and its one frame lives on under the new name.
TEST_F(OutputFiles, SaveAsOfANeverCommittedFileRemovesTheOldName)
{
    ASSERT_NO_FATAL_FAILURE(NewCollection("uncommitted.dat"));
    Collect();
    const std::string other = sandbox.Path("other.dat");
    ASSERT_TRUE(rig.doc->OutputFiles().OnSaveDocument(other)) << (sandbox.recorder.BoxTexts().empty() ? "" : sandbox.recorder.BoxTexts()[0]) << "|" << sandbox.recorder.BoxTexts().size();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(ClaimedFrames(other), 1);
}

TEST_F(OutputFiles, NoAtCloseLeavesAFileAnotherProgramHoldsAndKeepsTheDocumentOpen)
{
    ASSERT_NO_FATAL_FAILURE(NewCollection("held.dat"));
    Collect();
    const std::vector<uint8_t> before = ReadFileBytes(path);
    // The document's own handle is closed first, so the handle that stands in the way of the
    // exclusive check is the other reader's.
    rig.doc->Reads().GetProcessingSource()->GetFile()->Close();
    CKavFile other;  // another program reading the file
    // Even a reader that denies nothing to others counts as holding the file, so No must not
    // delete it.
    ASSERT_TRUE(other.Open(path, CFile::modeRead | CFile::shareDenyNone));
    rig.doc->Reads().SetModifiedFlag();
    sandbox.recorder.QueueAnswer(MessageAnswer::No);
    EXPECT_FALSE(rig.doc->OutputFiles().SaveModified());
    // The last box is read because the close question comes before this refusal.
    EXPECT_EQ(sandbox.recorder.BoxTexts().back(),
              path + " is being accessed by another application and cannot be deleted.\n\nRepeat the operation and "
                     "request that changes be saved.");
    EXPECT_EQ(ReadFileBytes(path), before);
}

TEST_F(OutputFiles, AFileThatCannotBeReachedAtCloseOffersToGoOn)
{
    ASSERT_NO_FATAL_FAILURE(NewCollection("gone.dat"));
    Collect();
    rig.doc->Reads().GetProcessingSource()->GetFile()->Close();
    std::filesystem::remove(path);
    // Cancel comes first because it leaves the document open, so the same document can be closed
    // again with Ok. Each pass meets two boxes in order: the file error, then the offer to go on.
    for (MessageAnswer answer : {MessageAnswer::Cancel, MessageAnswer::Ok}) {
        sandbox.recorder.Clear();
        sandbox.recorder.QueueAnswer(MessageAnswer::Ok);  // the file error
        sandbox.recorder.QueueAnswer(answer);
        EXPECT_EQ(rig.doc->OutputFiles().SaveModified(), answer == MessageAnswer::Ok);
        EXPECT_EQ(sandbox.recorder.BoxTexts().back(), "Continue closing without attempting to access the file?");
    }
}

// --- rollover --------------------------------------------------------------------------------------

class Rollover : public OutputFiles {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NewCollection("start.dat"));
        // The trailing slash is part of the text: the folder is handed on as it stands and appears
        // in the same form in the expected messages.
        folder = sandbox.Path("auto") + "/";
        std::filesystem::create_directories(folder);
        CAutomaticFileNameScheduler& scheduler = rig.doc->State().scheduler;
        scheduler.SetEnabled(true);
        // The status log test below relies on this interval too: nine tenths of 3600 is the 3240
        // it works with.
        scheduler.SetInterval(3600);
        scheduler.SetMode(CAutomaticFileNameScheduler::kModeTime);
        scheduler.SetFileLetter("R");
        scheduler.SetDirectory(folder);
        // The start file holds one frame, so a test that collects one more after a refused
        // rollover expects 2.
        Collect();
    }
    // The name the next rollover takes with the default file number then in force.
    std::string NextName(int increments) const
    {
        // The default file number is shared state that has to be put back. It runs from 00 to 99,
        // so the two loops together make 100 steps and come round to the start: from 07,
        // NextName(2) builds the name with 09, and 98 more steps lead back to 07. The argument
        // must lie between 0 and 100.
        for (int i = 0; i < increments; ++i)
            IncrementDefaultFileNumber();
        const std::string name = MakeDefaultFilePathForKind(kSaveInterferogram, "R", folder);
        for (int i = 0; i < 100 - increments; ++i)
            IncrementDefaultFileNumber();
        return name;
    }
    std::string folder;
};

TEST_F(Rollover, TheDocumentMovesToANewFileAndTheOldOneStaysWhole)
{
    const std::vector<uint8_t> old = ReadFileBytes(path);
    // A rollover steps the file number before it builds the name, so the name expected is one step
    // on. It is worked out before the call, because the call moves the number.
    const std::string next = NextName(1);
    EXPECT_TRUE(rig.doc->OutputFiles().ChangeFilePaths());
    EXPECT_EQ(rig.doc->Reads().GetPathName(), next);
    EXPECT_EQ(SourcePath(), next);
    // Frames are counted per file, so the count starts again at 0 in the new one.
    EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), 0);
    EXPECT_EQ(ReadFileBytes(path), old);
    // The definition file is told once which file the run has left behind.
    EXPECT_EQ(rig.definitionFile.ContinuedPaths(), std::vector<std::string>{path});
    EXPECT_EQ(rig.doc->Reads().GetTitle(), GetPathFileName(next));
    EXPECT_FALSE(rig.doc->OutputFiles().IsRolloverDue(0));
    // The new file is in place, made whole under its temporary name; nothing of that is left.
    EXPECT_TRUE(std::filesystem::exists(next));
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().string().find(".creating"), std::string::npos) << entry.path();
}

TEST_F(Rollover, AFolderThatCannotTakeTheNewFilesKeepsTheOldOnesAndRetriesAtTheNextFrame)
{
    // Without its folder the new file cannot be made, which forces the failure before anything of
    // the old file is given up.
    std::filesystem::remove_all(folder);
    EXPECT_FALSE(rig.doc->OutputFiles().ChangeFilePaths());
    EXPECT_EQ(rig.doc->Reads().GetPathName(), path);
    EXPECT_EQ(SourcePath(), path);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back().rfind("Changing file paths failed: ", 0), 0u) << log.lines.back();
    // The failed change stays pending, so the next frame tries again without waiting for another
    // full interval.
    EXPECT_TRUE(rig.doc->OutputFiles().IsRolloverDue(2));
    Collect();
    EXPECT_EQ(ClaimedFrames(path), 2) << "frames go on into the old file";

    std::filesystem::create_directories(folder);
    EXPECT_TRUE(rig.doc->OutputFiles().ChangeFilePaths());
    EXPECT_NE(rig.doc->Reads().GetPathName(), path);
    EXPECT_FALSE(rig.doc->OutputFiles().IsRolloverDue(0));
}

TEST_F(Rollover, ANameThatIsTakenIsNeverEmptied)
{
    const std::string taken = NextName(1);
    // With the first name taken, the rollover skips to the next number, so the name two steps on
    // is the one it must end up with.
    const std::string free = NextName(2);
    {
        // The inner block closes the stream, so the text is on disk before the rollover looks at
        // the name.
        std::ofstream out(taken);
        out << "another run";
    }
    EXPECT_TRUE(rig.doc->OutputFiles().ChangeFilePaths());
    EXPECT_NE(rig.doc->Reads().GetPathName(), taken);
    EXPECT_EQ(rig.doc->Reads().GetPathName(), free);
    std::ifstream in(taken);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "another run");
    EXPECT_TRUE(log.Has("File " + taken + " already exists; the next file number is taken"));
}

TEST_F(Rollover, ANewNameThatNamesAFileTheRunReadsIsRefusedAndTheNextRolloverTakesAnother)
{
    // The run's background named where the next automatic file goes, not made yet: a name that
    // is only tested for existence would be written over it once it is.
    const std::string refused = NextName(1);
    // The refused attempt still uses up its file number. The retry therefore gets the name two
    // steps from the start and does not run into the same refusal again.
    const std::string taken = NextName(2);
    rig.doc->State().profile.backgroundPath = refused;
    EXPECT_FALSE(rig.doc->OutputFiles().ChangeFilePaths());
    EXPECT_EQ(rig.doc->Reads().GetPathName(), path);
    EXPECT_EQ(SourcePath(), path);
    // The refusal must come before the file is created, since an empty file under the background's
    // name would already do harm.
    EXPECT_FALSE(std::filesystem::exists(refused));
    EXPECT_TRUE(log.Has("The Interferogram data file " + refused + " is the same file as the background file " + refused +
                        ". A run does not write over it: choose another path. The files stay as they are: " + path + "."));
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << "a running station is not held by a box";
    Collect();
    EXPECT_EQ(ClaimedFrames(path), 2) << "the frames go on into the file of the run";

    EXPECT_TRUE(rig.doc->OutputFiles().ChangeFilePaths());
    EXPECT_EQ(rig.doc->Reads().GetPathName(), taken);
}

TEST_F(Rollover, AFullDiskKeepsTheFiles)
{
    // Replaces the rig's disk query with one that reports 1,000 free out of 1,000,000,000 and
    // succeeds, so the rollover sees a nearly full disk rather than a failed query.
    rig.windows.diskSpace = [](const std::string&, uint64_t& f, uint64_t& t) {
        f = 1000;
        t = 1'000'000'000;
        return true;
    };
    while (rig.doc->Reads().GetCurrentFrame() < 7) {
        ASSERT_TRUE(rig.doc->RunControl().BeginFrameCollection());
    }
    // A full disk returns true although the files stay, unlike a folder that cannot take them. The
    // result alone therefore does not tell whether the path changed.
    EXPECT_TRUE(rig.doc->OutputFiles().ChangeFilePaths());
    EXPECT_TRUE(log.Has("Frame 7: Insufficient disk space to change file paths"));
    EXPECT_EQ(rig.doc->Reads().GetPathName(), path);
}

TEST_F(Rollover, TheStatusLogStartsAgainOnlyPastNineTenthsOfTheInterval)
{
    struct Case {
        uint32_t elapsed, interval;
        bool due;
    };
    // The limit is nine tenths and counts as reached: 3240 of 3600 is due, 3239 is not; 9 of 10 is
    // due, 8 is not. An interval of 0 puts the limit at 0, yet 0 elapsed must not be due, so a
    // bare "elapsed at least the limit" would fail the last case.
    for (const Case& c : {Case{3239, 3600, false}, Case{3240, 3600, true}, Case{8, 10, false}, Case{9, 10, true},
                          Case{1, 0, true}, Case{0, 0, false}})
        EXPECT_EQ(IsStatusLogRolloverDue(c.elapsed, c.interval), c.due) << c.elapsed << " of " << c.interval;

    rig.statusLog.open = true;
    // The log's opening time is moved back instead of waiting. The first call finds it 3239 old
    // and leaves it alone, the second finds it 3240 old and restarts it once.
    rig.statusLog.opened = rig.station.GetCurrentTime() - 3239;
    EXPECT_TRUE(rig.doc->OutputFiles().ChangeFilePaths());
    EXPECT_TRUE(rig.statusLog.restarts.empty());
    rig.statusLog.opened = rig.station.GetCurrentTime() - 3240;
    EXPECT_TRUE(rig.doc->OutputFiles().ChangeFilePaths());
    EXPECT_EQ(rig.statusLog.restarts.size(), 1u);
}

// The live step's rollover, through the run control: whether it is due, what it turns on at
// the frame-count wrap, and whether the run goes on when the files stay.
struct StepRolloverCase {
    const char* name;
    bool scheduled;      // the fixture's time schedule stays on
    bool folderThere;    // the new files can be made
    bool pendingFirst;   // a rollover already failed and waits for its retry
    bool diskFull;
    // The frame number the document is brought to before the step.
    int frame;
    CDocumentRunControl::ERollover result;
};

class RolloverAtAStep : public Rollover, public ::testing::WithParamInterface<StepRolloverCase> {};

TEST_P(RolloverAtAStep, ChangesTheFilesOrKeepsThemAndStopsOnlyWhereAnotherFrameWouldWrap)
{
    using ERollover = CDocumentRunControl::ERollover;
    const StepRolloverCase& c = GetParam();
    CAutomaticFileNameScheduler& scheduler = rig.doc->State().scheduler;
    scheduler.SetEnabled(c.scheduled);
    // Setting the last change to now keeps the time schedule from being due, so a rollover in
    // these cases comes from the pending retry or from the frame-count wrap.
    scheduler.SetLastChangeTime(scheduler.Now());
    if (c.pendingFirst) {
        // A real failed change sets up the pending state. This has to come before the folder is
        // put in the case's own state below, because it removes the folder.
        std::filesystem::remove_all(folder);
        ASSERT_FALSE(rig.doc->OutputFiles().ChangeFilePaths());
    }
    if (c.folderThere)
        std::filesystem::create_directories(folder);
    else
        std::filesystem::remove_all(folder);
    // Advances to the wanted frame without writing any, which keeps the cases at kFrameCountWrap
    // cheap.
    while (rig.doc->Reads().GetCurrentFrame() < c.frame) {
        ASSERT_TRUE(rig.doc->RunControl().BeginFrameCollection());
    }
    // The disk fills up only after the pending failure was set up, so that failure is due to the
    // folder alone.
    if (c.diskFull)
        rig.windows.diskSpace = [](const std::string&, uint64_t& f, uint64_t& t) {
            f = 1000;
            t = 1'000'000'000;
            return true;
        };

    EXPECT_EQ(rig.doc->RunControl().RollOverOutputFiles(), c.result);
    rig.windows.diskSpace = nullptr;
    const bool changed = c.result == ERollover::kChanged;
    EXPECT_EQ(rig.doc->Reads().GetPathName() != path, changed);
    // Changed files start at frame 0; in the other outcomes the frame number stays where the case
    // put it.
    EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), changed ? 0 : c.frame);
    const bool stopped = c.result == ERollover::kStopped;
    EXPECT_EQ(rig.station.LiveRuns().IsStopRequested(*rig.doc), stopped);
    // The stop request and its log line must appear together, and in the other outcomes neither
    // may appear.
    EXPECT_EQ(log.Has("Stop since the output files hold as many frames as they can and new ones could not be made"),
              stopped);
    if (!c.scheduled && c.frame >= kFrameCountWrap) {
        // The wrap turns on a schedule by frames under the default letter.
        EXPECT_TRUE(scheduler.IsEnabled());
        EXPECT_FALSE(scheduler.IsTimeMode());
        EXPECT_EQ(scheduler.GetInterval(), kFrameCountWrap);
        EXPECT_EQ(scheduler.GetFileLetter(), CAutomaticFileNameScheduler::kDefaultFileLetter);
        // An automatic name starts with four characters for the day, so index 4 is the file
        // letter. It is Z here and not the fixture's R, because the schedule turned on by the wrap
        // uses the default letter.
        EXPECT_EQ(GetPathFileName(rig.doc->Reads().GetPathName()).substr(4, 1), "Z");
    }
}

// Three cases share the wrap frame with no retry pending and part by what stands in the way: with
// a folder and room the files change, on a full disk they are kept, and without a folder the run
// stops.
INSTANTIATE_TEST_SUITE_P(
    LiveStep, RolloverAtAStep,
    ::testing::Values(
        StepRolloverCase{"NotDue", true, true, false, false, 2, CDocumentRunControl::ERollover::kNotDue},
        StepRolloverCase{"RetriedAndKeptAgain", true, false, true, false, 2, CDocumentRunControl::ERollover::kKept},
        StepRolloverCase{"RetriedAndChanged", true, true, true, false, 2, CDocumentRunControl::ERollover::kChanged},
        // A full disk is said and the files stay: not a change, and the frames are skipped.
        StepRolloverCase{"RetriedOnAFullDisk", true, true, true, true, 2, CDocumentRunControl::ERollover::kKept},
        StepRolloverCase{"WrapOnAFullDisk", true, true, false, true, kFrameCountWrap,
                         CDocumentRunControl::ERollover::kKept},
        StepRolloverCase{"WrapTurnsOnASchedule", false, true, false, false, kFrameCountWrap,
                         CDocumentRunControl::ERollover::kChanged},
        // The old file holds all the frames its header can count: the run must not go on in it.
        StepRolloverCase{"WrapWithoutNewFilesStops", true, false, false, false, kFrameCountWrap,
                         CDocumentRunControl::ERollover::kStopped}),
    [](const ::testing::TestParamInfo<StepRolloverCase>& info) { return std::string(info.param.name); });

// Every automatic name of the day taken (a service restarted in a loop can use them up).
class AllNamesTaken : public Rollover {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it creates the folder and sets the names that the
        // loop fills.
        Rollover::SetUp();
        // One file for each of the 100 numbers. The 100 steps also bring the shared file number
        // back to where it began. Each temporary stream closes at the end of its statement, so the
        // text is on disk at once.
        for (int n = 0; n < 100; ++n) {
            std::ofstream(MakeDefaultFilePathForKind(kSaveInterferogram, "R", folder)) << "another run";
            IncrementDefaultFileNumber();
        }
        // The first four characters of a base name are its day part, which the messages quote, as
        // in the day followed by R00.
        day = GetPathFileName(MakeDefaultBaseName("R", folder)).substr(0, 4);
    }
    int LinesWith(const std::string& part) const
    {
        // Counts the lines that contain the text anywhere, so a test can check that a message came
        // once without spelling out the whole line.
        return static_cast<int>(std::count_if(log.lines.begin(), log.lines.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        }));
    }
    std::string day;
};

TEST_F(AllNamesTaken, ARolloverSaysSoOnceAndTheRunGoesOnInItsFile)
{
    // Three failed attempts with a frame after each: the one frame from the set-up plus three
    // gives the 4 expected below, while the log must carry the message once and not three times.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(rig.doc->OutputFiles().ChangeFilePaths());
        EXPECT_EQ(rig.doc->Reads().GetPathName(), path);
        EXPECT_EQ(SourcePath(), path);
        Collect();
    }
    EXPECT_EQ(ClaimedFrames(path), 4) << "the frames go on into the file of the run";
    EXPECT_EQ(LinesWith("No automatic file name is free for the day " + day + " in folder " + folder), 1);
    // The search over 100 taken names must not write a line for each of them.
    EXPECT_EQ(LinesWith("already exists"), 0);
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << "a running station is not held by a box";
}

TEST_F(AllNamesTaken, ANewDocumentIsRefusedInOneMessageNamingTheFolderAndTheDay)
{
    // A copy of the table is passed, so whatever the call does to it leaves the document's own
    // table alone.
    CDataToSave table = rig.doc->State().dataToSave;
    EXPECT_FALSE(rig.doc->OutputFiles().ApplyFreeAutomaticFileNames(table));
    // Here a box is right, unlike in a rollover, because a user is waiting for the new document.
    ASSERT_EQ(sandbox.recorder.BoxTexts().size(), 1u);
    EXPECT_EQ(sandbox.recorder.BoxTexts()[0], "No automatic file name is free for the day " + day + " in folder " +
                                                  folder + ": " + day + "R00 to " + day +
                                                  "R99 are all taken. The document is not made.");
    EXPECT_EQ(LinesWith("already exists"), 0);
}

// Another program cuts a data file short, or removes it, while the run appends to it.
TEST_F(OutputFiles, ADataFileCutShortUnderTheRunIsSaidOnceAndItsHeaderCountsOnlyWhatItHolds)
{
    ASSERT_NO_FATAL_FAILURE(NewCollection("cut.dat"));
    for (int i = 0; i < 4; ++i)
        Collect();
    // Taking off the 512-byte header and dividing by the 4 frames gives the size of one frame
    // without fixing it in the test.
    const uint64_t frameBytes = (std::filesystem::file_size(path) - 512) / 4;
    // One whole frame and part of the next are left.
    std::filesystem::resize_file(path, 512 + frameBytes + frameBytes / 2);
    // One and a half frames are left. The half is dropped and the new frame goes straight after
    // the whole one, so the header must say 2 and the size be 512 plus two frames, although the
    // run has collected 5.
    Collect();
    EXPECT_EQ(ClaimedFrames(path), 2);
    EXPECT_EQ(std::filesystem::file_size(path), 512 + 2 * frameBytes);
    Collect();
    EXPECT_EQ(ClaimedFrames(path), 3);
    EXPECT_EQ(std::filesystem::file_size(path), 512 + 3 * frameBytes);
    // Two frames were saved after the cut, yet the line must come once. The 4 in it is the count
    // before the cut.
    EXPECT_EQ(log.Count("The data file " + path + " was cut short while the run wrote it: it holds 1 frame, not 4; "
                        "the run goes on from there."),
              1);
}

TEST_F(OutputFiles, ADataFileRemovedUnderTheRunStopsItWithOneLine)
{
    ASSERT_NO_FATAL_FAILURE(NewCollection("removed.dat"));
    Collect();
    Collect();
    // The run still has the file open, and Linux lets an open file be unlinked, so a write through
    // the handle could succeed with no file under the name.
    std::filesystem::remove(path);
    CSpectrum& source = *rig.doc->Reads().GetProcessingSource();
    // The step is spelled out here because Collect asserts that the save succeeds, and this save
    // has to fail.
    source.GetSourceParameters().Acquisition().SetStopScan(3);
    EXPECT_FALSE(rig.doc->Writer().SaveFrameData(*source.GetFile(), source, path, "Interferogram"));
    EXPECT_TRUE(log.Has("The data file " + path + " was removed or replaced while the run wrote it; nothing more is "
                        "written to it."));
    EXPECT_TRUE(log.Has("Stop since the data file " + path + " was removed or replaced"));
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing made in its place";
}

// --- a data file opened for viewing ----------------------------------------------------------

// A copy goes over a file this station did not make only when the user agrees, whatever the
// file holds (here the same kind of data): one question, and No keeps the file and the run.
class SaveAsOverAForeignFile : public OutputFiles, public ::testing::WithParamInterface<bool> {};

TEST_P(SaveAsOverAForeignFile, AsksFirst)
{
    const bool yes = GetParam();
    ASSERT_NO_FATAL_FAILURE(NewCollection("run.dat"));
    Collect();
    const std::string other = sandbox.Path("other.dat");
    ASSERT_TRUE(WriteSpectrumFile(other, kKindInterferogram, 3));
    const std::vector<uint8_t> before = ReadFileBytes(other);
    sandbox.recorder.QueueAnswer(yes ? MessageAnswer::Yes : MessageAnswer::No);
    EXPECT_EQ(rig.doc->OutputFiles().OnSaveDocument(other), yes);
    ASSERT_FALSE(sandbox.recorder.BoxTexts().empty()) << "asked";
    EXPECT_NE(sandbox.recorder.BoxTexts()[0].find(other), std::string::npos) << sandbox.recorder.BoxTexts()[0];
    if (yes) {
        // The other file held 3 frames and the run has 1, so a count of 1 shows that the file was
        // replaced, not appended to.
        EXPECT_EQ(ClaimedFrames(other), 1);
        EXPECT_EQ(SourcePath(), other);
    } else {
        EXPECT_EQ(ReadFileBytes(other), before);
        EXPECT_EQ(SourcePath(), path) << "the run goes on in its own file";
    }
}

INSTANTIATE_TEST_SUITE_P(Answer, SaveAsOverAForeignFile, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Yes" : "No"; });

class OpenedFileSave : public OutputFiles {
protected:
    void SetUp() override
    {
        path = sandbox.Path("view.dat");
        ASSERT_TRUE(WriteSpectrumFile(path, kKindAbsorbance, 5));
        original = ReadFileBytes(path);
        ASSERT_TRUE(rig.doc->Opening().OnOpenDocument(path));
        ASSERT_TRUE(rig.doc->Opening().LocateSourceFiles());
        // The view is left on a frame in the middle, so a save that wrote just the current frame,
        // or wrote it in the wrong place, would show up in the comparison of the files.
        rig.doc->RunControl().MoveToFrame(3);
    }
    // The reading file still serves frames.
    void StillReads()
    {
        // Moving from frame 3 to frame 4 calls for a fresh read. The first value of frame 4 in the
        // sample file is 4.0, so the check tells the right frame from its neighbours.
        rig.doc->RunControl().MoveToFrame(4);
        EXPECT_EQ((*rig.doc->Reads().GetProcessingSource()->GetData())[0], 4.0);
        EXPECT_TRUE(rig.doc->Reads().GetProcessingSource()->GetFile()->IsOpen());
    }
    std::vector<uint8_t> original;
};

TEST_F(OpenedFileSave, SavingToItsOwnPathWritesHeaderAndCurrentFrameBackInPlace)
{
    rig.doc->Reads().GetProcessingSource()->GetSourceParameters().Acquisition().Site().SetRoundTripPathLength(321);
    ASSERT_TRUE(rig.doc->OutputFiles().OnSaveDocument(path));
    const std::vector<uint8_t> saved = ReadFileBytes(path);
    // This has to be an assertion, as the comparison below walks both vectors from byte 512 and
    // relies on their being equally long.
    ASSERT_EQ(saved.size(), original.size());
    EXPECT_TRUE(std::equal(saved.begin() + 512, saved.end(), original.begin() + 512)) << "every frame as it was";
    CProcessingSourceParameters header;
    ASSERT_TRUE(ReadProcessingSourceParameters(path, header, CShownReport()));
    // The changed path length proves that the header was rewritten, and the stop scan of 5 that
    // saving from frame 3 did not shorten the file's count.
    EXPECT_EQ(header.Acquisition().Site().GetRoundTripPathLength(), 321);
    EXPECT_EQ(header.Acquisition().GetStopScan(), 5);
    StillReads();
}

TEST_F(OpenedFileSave, SaveAsElsewhereWritesEveryFrameOverWhatWasThere)
{
    const std::string other = sandbox.Path("copy.dat");
    // The target already holds a shorter file, so the result has to be the full five-frame
    // original with nothing of the old content left.
    ASSERT_TRUE(WriteSpectrumFile(other, kKindAbsorbance, 1));
    ASSERT_TRUE(rig.doc->OutputFiles().OnSaveDocument(other));
    EXPECT_EQ(ReadFileBytes(other), original);
    EXPECT_EQ(rig.doc->Reads().GetPathName(), other);
    // No partly written copy may stay beside the finished file.
    EXPECT_FALSE(std::filesystem::exists(other + ".part~"));
    StillReads();
}

TEST_F(OpenedFileSave, AFailedSaveAsLeavesTheReadingFileOpen)
{
    EXPECT_FALSE(rig.doc->OutputFiles().OnSaveDocument(sandbox.Path("no-such-folder/copy.dat")));
    EXPECT_FALSE(sandbox.recorder.BoxTexts().empty());
    EXPECT_EQ(rig.doc->Reads().GetPathName(), path);
    StillReads();
    // A second kind of failure, with a usable folder but an extension the program does not know.
    // The document has to keep its file here as well.
    EXPECT_FALSE(rig.doc->OutputFiles().OnSaveDocument(sandbox.Path("copy.xyz")));
    EXPECT_EQ(sandbox.recorder.BoxTexts().back(), "\"xyz\" is not a recognized file extension.");
}

} // namespace

// A new collection's data file appears with its header, never empty (a crash between its
// creation and the run's start would have left an empty file no reader takes), and a file that
// cannot be made leaves nothing behind.
TEST_F(OutputFiles, ANewCollectionsDataFileAppearsWithItsHeader)
{
    // The steps are spelled out instead of using NewCollection, which writes a header itself and
    // would hide whether OpenNewFile had already done so.
    path = sandbox.Path("whole.dat");
    rig.doc->OnNewDocument();
    rig.doc->SetDocumentType(1);
    ASSERT_TRUE(rig.doc->Opening().OpenNewFile(path));
    EXPECT_EQ(std::filesystem::file_size(path), 512u) << "the interferogram file's header";
    // A 0 here means that the header could be read and claims no frames; an unreadable header
    // would give -1.
    EXPECT_EQ(ClaimedFrames(path), 0);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(sandbox.Dir()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(std::count(names.begin(), names.end(), "whole.dat"), 1);
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& name) { return name.find(".creating") != std::string::npos; }),
              0);

    // A second rig gives the failing case a document of its own, apart from the one that has just
    // opened its file.
    CDocumentRig other;
    other.doc->OnNewDocument();
    other.doc->SetDocumentType(1);
    const std::string nowhere = sandbox.Path("no-such-folder/new.dat");
    EXPECT_FALSE(other.doc->Opening().OpenNewFile(nowhere));
    // The missing folder must not be created on the way to the failure either.
    EXPECT_FALSE(std::filesystem::exists(sandbox.Path("no-such-folder")));
    EXPECT_FALSE(sandbox.recorder.BoxTexts().empty()) << "the failure is said";
}
