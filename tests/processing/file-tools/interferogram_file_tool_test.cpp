/*
 * Tests the tool that writes interferogram files of chosen resolutions from an input file, and the
 * check made on a request. The fixture writes a fresh input of 12 frames for each test; its
 * samples follow from scan number and index, so an output can be verified without a copy of the
 * input. A test fills a request, calls the check, the run or both, and may read the outputs back
 * through ReadBack. Errors and status lines are looked for in the fixture's report, while
 * questions land in the sandbox's recorder. Several tests call the run without the check, so its
 * own failures are covered too.
 */
#include "processing/file-tools/interferogram_file_tool.h"

#include "core/interferogram/interferogram.h"
#include "core/spectra/data_kind.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/util/callback.h"
#include "core/util/float_array.h"
#include "core/util/kav_file.h"
#include "tests/processing/file-tools/interferogram_test_file.h"
#include "platform/user_questions.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

namespace {

// What one file turned out to hold. ok stays false unless the header and each frame the header
// announces could be read, so the other fields mean little without it.
struct SReadBack {
    bool ok = false;
    int frames = 0;
    int points = 0;
    double resolution = 0, first = 0, last = 0;
    std::vector<int> scanNumbers;
    std::vector<bool> leadingSamples;   // each frame holds the leading samples of its input frame
};

// Reads a file by its own header: the stop scan gives the number of frames, and a frame that
// cannot be read ends the loop with ok still false. A header that counts more frames than the file
// holds therefore shows up as a failed read.
SReadBack ReadBack(const std::string& path)
{
    SReadBack r;
    CInterferogram s;
    if (!s.GetFile()->Open(path, CFile::modeRead) || !s.ReadHeaderFromFile()) return r;
    const CProcessingSourceParameters& p = s.GetSourceParameters();
    r.frames = p.Acquisition().GetStopScan();
    r.points = p.Axis().GetPointCount();
    r.resolution = p.Axis().GetResolution();
    r.first = p.Axis().GetFirstWavenumber();
    r.last = p.Axis().GetLastWavenumber();
    for (int k = 1; k <= r.frames; ++k) {
        if (!s.ReadFrameFromFile(k)) return r;
        const int scan = s.GetScanHeader().GetScanNumber();
        r.scanNumbers.push_back(scan);
        const CFloatArray& a = *s.GetSampleArray();
        bool same = true;
        // The expected value is built from the scan number found in the frame, not from k, so an
        // output that starts at input frame 5 is still compared with the right samples. Exact
        // comparison works because the samples are whole numbers that float holds exactly, at most
        // 12 x 1000 + 999 = 12999.
        for (int i = 0; i < r.points; ++i) same = same && a[static_cast<uint32_t>(i)] == TestSample(scan, i);
        r.leadingSamples.push_back(same);
    }
    r.ok = true;
    return r;
}

// Presses Stop after the given number of frames written.
class CStopAfter : public CCallback {
public:
    // With 6, the call that reports done = 6 cancels; a number above the total, such as 1000, lets
    // the run finish.
    explicit CStopAfter(int frames) : m_frames(frames) {}
    bool Progress(uint32_t done, uint32_t total) override
    {
        // Recorded before the cancel, so the call that triggers the stop is in the list too.
        calls.push_back({done, total});
        if (static_cast<int>(done) >= m_frames) Cancel();
        return CCallback::Progress(done, total);
    }
    std::vector<std::pair<uint32_t, uint32_t>> calls;

private:
    int m_frames;
};

class InterferogramFileTool : public ::testing::Test {
protected:
    // A failed ASSERT in WriteInterferogramFile leaves only that helper, but GoogleTest skips the
    // test body after a fatal failure in SetUp.
    void SetUp() override { WriteInterferogramFile(input, 12); }
    std::string LastStatus() const
    {
        const auto lines = ReportStatusLines(report);
        return lines.empty() ? std::string() : lines.back();
    }
    // Has to stay above input, whose initialiser calls box.Path: members are built in the order
    // they are declared.
    CTestSandbox box;
    std::string input = box.Path("in.dat");
    // What the tool tells the user; questions are asked through the recording interaction.
    CUserReport report;
    CInteractionQuestions questions;
};

} // namespace

TEST_F(InterferogramFileTool, TwoResolutionsWriteSuffixedFilesOfTheLeadingSamples)
{
    SInterferogramFileRequest request;
    request.inputPath = input;
    request.outputPath = box.Path("x.dat");
    // Entries 2 and 4 stand for the resolutions 2 and 8, as the files expected below show.
    request.resolutions[2] = request.resolutions[4] = true;
    request.first = 5;
    request.last = 9;
    ASSERT_TRUE(CheckInterferogramRequest(request, report, questions).ok);
    CStopAfter never(1000);
    const SInterferogramRunResult result = RunCreateInterferogramFiles(request, never, report);
    EXPECT_EQ(result.outcome, EToolOutcome::Completed);
    // Frames 5 to 9 are five frames for each of two files. Each frame written is one progress
    // call, so there are 10 calls and the last reads 10 of 10.
    EXPECT_EQ(result.framesWritten, 10);
    EXPECT_EQ(LastStatus(), "Interferogram file(s) created");
    ASSERT_EQ(never.calls.size(), 10u);
    EXPECT_EQ(never.calls.back(), std::make_pair(10u, 10u));

    const SReadBack in = ReadBack(input);
    struct Case { const char* name; int points; double resolution; };
    // The points shrink in proportion to the resolution: from 16384 at resolution 1 to 16384 / 2 =
    // 8192 and 16384 / 8 = 2048.
    for (const Case& c : {Case{"x02.dat", 8192, 2.0}, Case{"x08.dat", 2048, 8.0}}) {
        const SReadBack out = ReadBack(box.Path(c.name));
        ASSERT_TRUE(out.ok) << c.name;
        EXPECT_EQ(out.frames, 5);
        EXPECT_EQ(out.points, c.points);
        EXPECT_DOUBLE_EQ(out.resolution, c.resolution);
        // Fewer points must not narrow the spectral range, so both ends of the axis stay those of
        // the input.
        EXPECT_DOUBLE_EQ(out.first, in.first);
        EXPECT_DOUBLE_EQ(out.last, in.last);
        // Scan numbers are carried over from the input, not counted anew from 1.
        EXPECT_EQ(out.scanNumbers, (std::vector<int> {5, 6, 7, 8, 9}));
        EXPECT_EQ(std::count(out.leadingSamples.begin(), out.leadingSamples.end(), true), 5);
    }
    // With several resolutions the chosen name is only a stem, and no file of exactly that name
    // may appear.
    EXPECT_FALSE(FileExists(box.Path("x.dat")));
}

TEST_F(InterferogramFileTool, OneResolutionWritesExactlyTheChosenPath)
{
    SInterferogramFileRequest request {input, box.Path("same.dat"), {}, 1, 12};
    // Entry 1 is the input's own resolution, which is allowed; the output then keeps all 16384
    // points.
    request.resolutions[1] = true;
    CCallback callback;
    EXPECT_EQ(RunCreateInterferogramFiles(request, callback, report).outcome, EToolOutcome::Completed);
    const SReadBack out = ReadBack(box.Path("same.dat"));
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.frames, 12);
    EXPECT_EQ(out.points, 16384);
    EXPECT_FALSE(FileExists(box.Path("same01.dat")));
}

TEST_F(InterferogramFileTool, StopInTheSecondOutputCutsItShortAndItsHeaderSaysSo)
{
    SInterferogramFileRequest request {input, box.Path("x.dat"), {}, 1, 4};
    request.resolutions[1] = request.resolutions[2] = request.resolutions[3] = true;
    CStopAfter stop(6); // the first file's 4 frames, then 2 of the second
    const SInterferogramRunResult result = RunCreateInterferogramFiles(request, stop, report);
    EXPECT_EQ(result.outcome, EToolOutcome::Stopped);
    // The outputs are written one after the other, so a stop after 4 + 2 frames leaves the third,
    // x04.dat, not begun and without an entry here.
    ASSERT_EQ(result.files.size(), 2u);
    EXPECT_EQ(result.files[1].framesHeld, 2);
    EXPECT_EQ(ReadBack(box.Path("x01.dat")).frames, 4);
    const SReadBack cut = ReadBack(box.Path("x02.dat"));
    // ReadBack succeeds only if each announced frame is there, so ok together with 2 frames shows
    // that the header gives the number held and not the 4 requested.
    ASSERT_TRUE(cut.ok);
    EXPECT_EQ(cut.frames, 2);
    EXPECT_EQ(cut.scanNumbers, (std::vector<int> {1, 2}));
    EXPECT_FALSE(FileExists(box.Path("x04.dat")));
    const auto status = ReportStatusLines(report);
    EXPECT_NE(std::find(status.begin(), status.end(), "Error while creating interferogram file."), status.end());
    EXPECT_EQ(LastStatus(), box.Path("x02.dat") + " was cut short: it holds 2 of 4 frames.");
    // The cut file was put in place with what it holds: no file of a creation is left beside it.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(box.Dir()))
        if (!entry.is_directory()) names.insert(entry.path().filename());
    EXPECT_EQ(names, (std::set<std::string> {"in.dat", "x01.dat", "x02.dat"}));
}

TEST_F(InterferogramFileTool, AResolutionFinerThanTheInputFails)
{
    SInterferogramFileRequest request {input, box.Path("fine.dat"), {}, 1, 1};
    // Entry 0 is the 0.5 step, finer than the input's 1.0. The request goes straight to the run,
    // so it is the run itself that refuses.
    request.resolutions[0] = true;
    CCallback callback;
    EXPECT_EQ(RunCreateInterferogramFiles(request, callback, report).outcome, EToolOutcome::Failed);
    const auto boxes = ReportBoxes(report);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Cannot create an interferogram file with a resolution higher than the input file.");
    EXPECT_EQ(LastStatus(), "Error while creating interferogram file.");
}

TEST_F(InterferogramFileTool, ChecksRefuseInTheirOrderWithTheirTextsAndFocus)
{
    // A second name of the input (hard link): the same file under another text.
    ASSERT_EQ(::link(input.c_str(), box.Path("alias.dat").c_str()), 0);
    // Each case has a single fault, so text and focus can be traced to one check. The input has 12
    // frames, which makes 13 the first number too large for the last frame.
    struct Case { std::string in, out; int first, last; bool anyResolution; const char* text; EToolFocus focus; };
    const Case cases[] = {
        {"", "o.dat", 1, 1, true, "An input interferogram file must be specified.", EToolFocus::InputButton},
        {input, "", 1, 1, true, "An output interferogram file must be specified.", EToolFocus::OutputButton},
        {input, box.Path("o.dat"), 1, 13, true,
         "The last interferogram specified is larger than the number of interferograms in the file.",
         EToolFocus::LastBox},
        {input, box.Path("o.dat"), 5, 4, true,
         "The first interferogram specified is larger than the last interferogram specified. The first "
         "interferogram specified must be less than or equal to the last interferogram specified. ",
         EToolFocus::LastBox},
        {input, box.Path("o.dat"), 1, 2, false, "One or more output resolutions must be specified.", EToolFocus::None},
        {input, box.Path("alias.dat"), 1, 2, true,
         "The input and output file paths are the same. The output file path must be different than the input "
         "file path.",
         EToolFocus::OutputButton},
    };
    for (const Case& c : cases) {
        // Without this the last box could be one left by the case before.
        report.Clear();
        SInterferogramFileRequest request {c.in, c.out, {}, c.first, c.last};
        request.resolutions[1] = c.anyResolution;
        const SToolCheck check = CheckInterferogramRequest(request, report, questions);
        EXPECT_FALSE(check.ok) << c.text;
        EXPECT_EQ(check.focus, c.focus) << c.text;
        const auto boxes = ReportBoxes(report);
        ASSERT_FALSE(boxes.empty()) << c.text;
        EXPECT_EQ(boxes.back(), c.text);
    }
}

TEST_F(InterferogramFileTool, AnExistingOutputIsReplacedOnlyOnYes)
{
    ASSERT_TRUE(WriteTextFile(box.Path("o.dat"), "old"));
    SInterferogramFileRequest request {input, box.Path("o.dat"), {}, 1, 2};
    request.resolutions[1] = true;
    // The answer has to be queued before the check asks for it. The request itself stays the same,
    // so only the answer decides between refusal and acceptance.
    box.recorder.QueueAnswer(MessageAnswer::No);
    EXPECT_FALSE(CheckInterferogramRequest(request, report, questions).ok);
    EXPECT_EQ(box.recorder.BoxTexts().back(), box.Path("o.dat") + "\nThis file already exists.\n\nReplace existing file?");
    box.recorder.QueueAnswer(MessageAnswer::Yes);
    EXPECT_TRUE(CheckInterferogramRequest(request, report, questions).ok);
}

// The tool shows nothing itself: an input that is gone and one cut inside a frame bring their
// messages to the report, with the texts the user is to see, and the run fails.
TEST_F(InterferogramFileTool, FailuresReachTheReportAndNothingIsShown)
{
    const std::string cut = box.Path("cut.dat");
    WriteInterferogramFile(cut, 11);
    // Two files that differ by one frame give the size of a frame on disk, scan header included,
    // without the test knowing the layout.
    const auto frameBytes = std::filesystem::file_size(input) - std::filesystem::file_size(cut);
    struct Case { const char* what; std::function<void()> spoil; std::string box; };
    const Case cases[] = {
        {"input gone", [&] { std::filesystem::remove(cut); }, "Error occurred opening file \n\n" + cut},
        {"input ends inside frame 3",
         [&] { std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 9 * frameBytes - frameBytes / 2); },
         "Frame 3 is not in the file: it holds 2 whole frames.\nFile: " + cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, since spoil removes or shortens the file. In the second case
        // 12 frames less 9.5 leave 2.5: two whole ones and a piece of frame 3.
        WriteInterferogramFile(cut, 12);
        c.spoil();
        report.Clear();
        box.recorder.Clear();
        SInterferogramFileRequest request {cut, box.Path("low.dat"), {}, 1, 12};
        request.resolutions[2] = true;
        CCallback callback;
        EXPECT_EQ(RunCreateInterferogramFiles(request, callback, report).outcome, EToolOutcome::Failed);
        const auto boxes = ReportBoxes(report);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.front(), c.box);
        const auto status = ReportStatusLines(report);
        // Searched for rather than taken as the last line, so other status lines may follow it.
        EXPECT_NE(std::find(status.begin(), status.end(), "Error while creating interferogram file."), status.end());
        EXPECT_TRUE(box.recorder.BoxTexts().empty());
        EXPECT_TRUE(box.recorder.StatusTexts().empty());
    }
}
