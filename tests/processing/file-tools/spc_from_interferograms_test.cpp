/*
 * Tests the tool that turns interferogram files into spectrum files, from the check of a request
 * to the bytes written. Synthesised scenes are stored in a sandbox, with scan number, co-add count
 * and time of each frame derived from its number, so a spectrum read back tells which frames it
 * came from. Most tests take a request from the fixture, change it, run the tool with a callback
 * that may count events or stop it, and read the result through ReadSpc. The last two run the same
 * requests with and without look-ahead threads and demand the same messages and results.
 */
#include "processing/file-tools/spc_from_interferograms.h"

#include "core/interferogram/interferogram.h"
#include "core/spectra/data_kind.h"
#include "core/spectra/data_time_zone.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/spc_file.h"
#include "core/util/callback.h"
#include "core/util/double_vector.h"
#include "core/util/file.h"
#include "core/util/float_array.h"
#include "core/util/kav_file.h"
#include "platform/status_reporting.h"
#include "platform/user_questions.h"
#include "simulators/scene/scene_synthesiser.h"
#include "tests/support/test_support.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>

namespace {

constexpr double kLaser = 15798.0;
constexpr int kPoints = 4096;                           // a 4 cm-1 class interferogram
// 15798 x 8 / 32768 is about 3.857 cm-1. The factor 8 goes with the point count, 8 x 4096 = 32768,
// so the two have to be changed together.
constexpr double kResolution = kLaser * 8.0 / 32768.0;
constexpr double kBand = 2150.0;                        // the test gas's band origin
constexpr int64_t kFirstTime = 1773568800;              // frame f is a minute after frame f - 1

// Laser wavenumber and point count have to match the axis the samples are stored with. An amount
// of zero adds no gas at all, which gives the background runs and the first frame of a growing
// run.
CSceneSettings Scene(double gasAmount, double water = 0, int points = kPoints)
{
    CSceneSettings s;
    s.laserWaveNumber = kLaser;
    s.pointCount = points;
    s.waterAmount = water;
    if (gasAmount > 0) {
        CSceneGas gas;
        gas.band.centre = kBand;
        gas.band.rotationalConstant = 1.9;
        gas.band.strength = 40.0;
        gas.band.halfWidth = 2.0;
        gas.amount = gasAmount;
        s.gases.push_back(gas);
    }
    return s;
}

// frames interferograms of the scene; frame f has scan number f, co-add count 10 + f, and
// its time firstTime + 60 f. With growing, frame f holds f - 1 times the gas amount.
void WriteRun(const std::string& path, int frames, double gasAmount, bool growing = false, double water = 0,
              int64_t firstTime = kFirstTime, int points = kPoints, double resolution = kResolution)
{
    // Computed once for a run of equal frames, which then differ only in their scan headers; a
    // growing run computes the samples anew for each frame.
    std::vector<float> samples = CSceneSynthesiser(Scene(gasAmount, water, points)).Interferogram(256, 1.0);
    CInterferogram s;
    CProcessingSourceParameters& p = s.GetSourceParameters();
    p.Acquisition().SetDataKind(kKindInterferogram);
    p.Axis().SetFrequencyAxis(resolution, points, 0.0, kKindInterferogram);
    p.Acquisition().SetStopScan(static_cast<int16_t>(frames));
    p.Acquisition().SetDate("03/15/26");
    p.Acquisition().SetStartTime("10:00:00");
    p.Acquisition().SetMemoLine1("tool test");
    CKavFile& f = *s.GetFile();
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeReadWrite));
    // The header goes first and already announces the full number of frames, which then follow in
    // order.
    ASSERT_TRUE(s.WriteHeaderToFile());
    for (int fr = 1; fr <= frames; ++fr) {
        if (growing) samples = CSceneSynthesiser(Scene(gasAmount * (fr - 1), water, points)).Interferogram(256, 1.0);
        std::copy(samples.begin(), samples.end(), s.GetCollectionBuffer().GetData());
        s.GetScanHeader().SetScanNumber(static_cast<uint16_t>(fr));
        // Distinct counts make a co-added spectrum recognisable: frames 3 to 7 have to add up to
        // 13 + 14 + 15 + 16 + 17 = 75.
        s.GetScanHeader().SetScansCoAdded(static_cast<uint16_t>(10 + fr));
        s.GetScanHeader().SetScanTime(static_cast<int32_t>(firstTime + 60 * fr));
        ASSERT_TRUE(s.WriteFrame(f, path));
    }
    f.Close();
}

// values, scans and times run in parallel, with one entry for each subfile read; the y type and
// the x range come from the file header.
struct SSpc {
    bool ok = false;
    uint32_t subfiles = 0;
    uint8_t yType = 0;
    double firstX = 0, lastX = 0;
    std::vector<std::vector<double>> values;
    std::vector<int> scans;
    std::vector<int64_t> times;
};

// ok says that the file header was read. A subfile that cannot be read only ends the loop, so a
// test that relies on the number of spectra has to look at the size of values as well.
SSpc ReadSpc(const std::string& path, uint32_t expectSubfiles = 0)
{
    SSpc r;
    CFile file;
    CSpcFileHeader header;
    if (!file.Open(path, CFile::modeRead) || header.Read(file, path, CShownReport()) != 0) return r;
    r.subfiles = header.GetSubfileCount();
    r.yType = header.GetYType();
    r.firstX = header.GetFirstX();
    r.lastX = header.GetLastX();
    // A subfile count of 0 is treated as one spectrum, and expectSubfiles can raise the number
    // tried above what the header claims.
    const uint32_t n = std::max<uint32_t>(std::max<uint32_t>(r.subfiles, 1), expectSubfiles);
    for (uint32_t k = 1; k <= n; ++k) {
        CSpcFile reader(&header);
        if (reader.ReadSubfile(file, path, static_cast<int>(k)) != 0) break;
        const CDoubleVector& v = *reader.GetData();
        r.values.emplace_back(v.GetValues(), v.GetValues() + v.GetCount());
        r.scans.push_back(reader.GetScanHeader().GetScansCoAdded());
        r.times.push_back(reader.GetSubfileTime());
    }
    r.ok = true;
    return r;
}

// The value at wavenumber x of a spectrum read back.
double At(const SSpc& spc, size_t subfile, double x)
{
    const auto& v = spc.values[subfile];
    // The points are evenly spaced with both ends included, hence size - 1 steps. With 1001 points
    // from 0 to 4000 the step is 4, and x = 1001 rounds to index 250. The caller has to keep x
    // within the file's range, as the index is not clamped.
    const double step = (spc.lastX - spc.firstX) / static_cast<double>(v.size() - 1);
    return v[static_cast<size_t>(std::lround((x - spc.firstX) / step))];
}

class CStopAfterEvents : public CCallback {
public:
    // Cancels at the event with this number and keeps the last pair it was given; a limit above
    // the total, such as 100000, lets the run finish.
    explicit CStopAfterEvents(int events) : m_events(events) {}
    bool Progress(uint32_t done, uint32_t total) override
    {
        last = done;
        totalSeen = total;
        if (static_cast<int>(done) >= m_events) Cancel();
        return CCallback::Progress(done, total);
    }
    uint32_t last = 0, totalSeen = 0;

private:
    int m_events;
};

class SpectrumFileTool : public ::testing::Test {
protected:
    static void SetUpTestSuite() {}
    void SetUp() override
    {
        // Twelve signal frames with gas against three background frames without. Tests rely on
        // both numbers, for the limits that are refused and for the digits of numbered names.
        WriteRun(signal, 12, 1.0);
        WriteRun(background, 3, 0.0);
    }
    // A valid request to start from. Type 0 is absorbance, 1 transmittance, 2 single beam and 3
    // differential absorbance. Alignment is off, so a test that needs it has to switch it on.
    SSpectrumFileRequest Request(int type, int first, int last)
    {
        SSpectrumFileRequest r;
        r.type = type;
        r.backgroundPath = background;
        r.firstBackground = 1;
        r.lastBackground = 3;
        r.signalFiles = {signal};
        r.firstSignal = first;
        r.lastSignal = last;
        r.outputPath = box.Path("out.spc");
        r.align = false;
        return r;
    }
    std::string LastStatus() const
    {
        const auto lines = ReportStatusLines(report);
        return lines.empty() ? std::string() : lines.back();
    }
    // Declared first because signal and background are initialised from its paths.
    CTestSandbox box;
    std::string signal = box.Path("run.dat");
    std::string background = box.Path("run.bgd");
    CSpectrumFileTool tool;
    // What the tool tells the user; questions are asked through the recording interaction.
    CUserReport report;
    CInteractionQuestions questions;
};

} // namespace

TEST(SpectrumProgress, EventsPerTypeAndMode)
{
    // The background costs its 3 frames and 1 beam, and each spectrum a frame, a beam and a write:
    // 15 + 4 = 19. Co-adding still reads 5 frames but has one beam and one write: 5 + 2 + 4 = 11.
    EXPECT_EQ(SpectrumProgressEvents(0, false, 5, 3, 1, 1), 3 * 5 + 3 + 1);
    EXPECT_EQ(SpectrumProgressEvents(1, true, 5, 3, 1, 1), 5 + 2 + 3 + 1);
    // Single beams use no background, so its 3 frames are left out of the count.
    EXPECT_EQ(SpectrumProgressEvents(2, false, 5, 3, 1, 1), 15);
    EXPECT_EQ(SpectrumProgressEvents(2, true, 5, 3, 2, 2), 5 + 4);
    EXPECT_EQ(SpectrumProgressEvents(3, false, 5, 0, 2, 2), 15 + 2 + 1);
}

TEST_F(SpectrumFileTool, ModesGiveTheirFilesSubfilesScansAndTimes)
{
    // scans holds one co-add count for each subfile. time belongs to the first subfile: frame 7,
    // the last one read, for the co-added spectrum, but frame 2 for the multi file, where each
    // subfile has a frame of its own.
    struct Case { const char* what; bool coAdd; int first, last; uint32_t subfiles; std::vector<int> scans; int64_t time; };
    const Case cases[] = {
        {"co-add 3-7", true, 3, 7, 1, {13 + 14 + 15 + 16 + 17}, kFirstTime + 60 * 7},
        {"one frame", false, 4, 4, 1, {14}, kFirstTime + 60 * 4},
        {"multi 2-5", false, 2, 5, 4, {12, 13, 14, 15}, kFirstTime + 60 * 2},
    };
    for (const Case& c : cases) {
        SSpectrumFileRequest r = Request(0, c.first, c.last);
        r.coAdd = c.coAdd;
        ASSERT_TRUE(tool.Check(r, report, questions).ok) << c.what;
        CStopAfterEvents never(100000);
        const SSpectrumRunResult result = tool.Run(r, never, report);
        EXPECT_EQ(result.outcome, EToolOutcome::Completed) << c.what;
        // The number of events announced has to be the number reported. For frames 2 to 5 that is
        // 4 for the background and 4 x 3 for the spectra, 16 in all.
        EXPECT_EQ(static_cast<int>(never.last), result.progressEvents) << c.what;
        ASSERT_EQ(result.filesWritten, std::vector<std::string> {r.outputPath}) << c.what;
        const SSpc spc = ReadSpc(r.outputPath);
        ASSERT_TRUE(spc.ok) << c.what;
        // A header count of 0 is accepted as one spectrum, as in ReadSpc.
        EXPECT_EQ(std::max<uint32_t>(spc.subfiles, 1), c.subfiles) << c.what;
        EXPECT_EQ(spc.scans, c.scans) << c.what;
        ASSERT_FALSE(spc.times.empty());
        // Dated by the last frame read, as the data's zone shows it.
        CInterferogram header;
        ASSERT_TRUE(header.GetFile()->Open(signal, CFile::modeRead) && header.ReadHeaderFromFile());
        // The file holds wall clock time, so the frame's UTC second is converted with the
        // parameters of the signal file before it is compared.
        EXPECT_EQ(spc.times.front(), UtcToWallClockForData(c.time, header.GetSourceParameters(), nullptr)) << c.what;
        // Only the multi file has four subfiles; its frames 2 and 5 are 3 x 60 = 180 seconds
        // apart.
        if (spc.times.size() == 4) {
            EXPECT_EQ(spc.times[3] - spc.times[0], 180) << c.what;
        }
        EXPECT_EQ(LastStatus(), "Spectrum file(s) created");
    }
}

TEST_F(SpectrumFileTool, TheGasBandShowsInTheAbsorbance)
{
    SSpectrumFileRequest r = Request(0, 1, 1);
    CCallback callback;
    ASSERT_EQ(tool.Run(r, callback, report).outcome, EToolOutcome::Completed);
    const SSpc spc = ReadSpc(r.outputPath);
    ASSERT_TRUE(spc.ok);
    // 130 is the y type expected of single beams, which an absorbance must not carry.
    EXPECT_NE(spc.yType, 130);
    // Each interferogram is scaled to the same burst height, so the baseline sits off zero; the
    // band stands above it at its origin and nowhere else.
    const double baseline = At(spc, 0, 1000.0);
    EXPECT_NEAR(At(spc, 0, 3000.0), baseline, 0.005);
    // 2000 and 2300 lie 150 below and above the band's origin and get twice the tolerance of the
    // distant 3000.
    EXPECT_NEAR(At(spc, 0, 2000.0), baseline, 0.01);
    EXPECT_NEAR(At(spc, 0, 2300.0), baseline, 0.01);
    // Starts far below the values expected here, so the first point of the search is taken in any
    // case.
    double peak = -1e9, where = 0;
    for (double x = 1500; x <= 2800; x += 1)
        if (At(spc, 0, x) > peak) peak = At(spc, 0, x), where = x;
    EXPECT_GT(peak - baseline, 0.2);
    EXPECT_NEAR(where, kBand, 60.0);
}

TEST_F(SpectrumFileTool, SingleBeamsAreWrittenWithTheirYType)
{
    SSpectrumFileRequest r = Request(2, 1, 1);
    // A single beam is not divided by a background, so the run has to complete with none named.
    r.backgroundPath.clear();
    CCallback callback;
    ASSERT_EQ(tool.Run(r, callback, report).outcome, EToolOutcome::Completed);
    const SSpc spc = ReadSpc(r.outputPath);
    ASSERT_TRUE(spc.ok);
    EXPECT_EQ(spc.yType, 130);
}

TEST_F(SpectrumFileTool, SeparateFilesAreNumberedWithTheFrameCountsDigits)
{
    SSpectrumFileRequest r = Request(1, 8, 12);
    r.separateFiles = true;
    CCallback callback;
    const SSpectrumRunResult result = tool.Run(r, callback, report);
    ASSERT_EQ(result.filesWritten.size(), 5u);
    // The signal file has 12 frames, so the numbers take two digits. They are frame numbers: the
    // first file is 08, not 01.
    EXPECT_EQ(result.filesWritten.front(), box.Path("out08.spc"));
    EXPECT_EQ(result.filesWritten.back(), box.Path("out12.spc"));
    // Frame 10 carries 10 + 10 = 20 co-adds, which ties the file's number to the frame inside it.
    EXPECT_EQ(ReadSpc(box.Path("out10.spc")).scans, std::vector<int> {20});
}

// Height of the band above the baseline.
double BandHeight(const SSpc& spc, size_t subfile)
{
    double peak = -1e9;
    // The search covers 2090 to 2210; the value at 1000, away from the band, serves as the
    // baseline.
    for (double x = kBand - 60; x <= kBand + 60; x += 1) peak = std::max(peak, At(spc, subfile, x));
    return peak - At(spc, subfile, 1000.0);
}

TEST_F(SpectrumFileTool, DifferentialAbsorbanceStartsAtZeroAndRefersToTheFrameBefore)
{
    // The gas grows by the same amount from frame to frame.
    WriteRun(signal, 6, 0.3, true);
    // Frames 2 to 5 hold 0.3, 0.6, 0.9 and 1.2 of the gas.
    SSpectrumFileRequest r = Request(3, 2, 5);
    CCallback callback;
    ASSERT_EQ(tool.Run(r, callback, report).outcome, EToolOutcome::Completed);
    const SSpc spc = ReadSpc(r.outputPath);
    ASSERT_EQ(spc.values.size(), 4u);
    // The first selected frame refers to itself, although frame 1 comes before it in the file, so
    // its spectrum is zero along the axis.
    for (double x = 500; x < 4000; x += 50) EXPECT_NEAR(At(spc, 0, x), 0.0, 1e-4) << x;
    const double step = BandHeight(spc, 1);
    EXPECT_GT(step, 0.02);
    // Each later spectrum shows the one step of 0.3 between neighbours, so the heights have to
    // agree within 30 percent instead of growing.
    EXPECT_NEAR(BandHeight(spc, 2), step, 0.3 * step);
    EXPECT_NEAR(BandHeight(spc, 3), step, 0.3 * step);

    // Separate files all refer to the file's first selected frame: the band grows.
    r.separateFiles = true;
    ASSERT_EQ(tool.Run(r, callback, report).outcome, EToolOutcome::Completed);
    const double second = BandHeight(ReadSpc(box.Path("out3.spc")), 0);
    const double fourth = BandHeight(ReadSpc(box.Path("out5.spc")), 0);
    EXPECT_NEAR(BandHeight(ReadSpc(box.Path("out2.spc")), 0), 0.0, 1e-3);
    // Against frame 2, frame 3 has 0.3 more gas and frame 5 has 0.9 more, nominally three times
    // the height. Asking for twice is enough to tell this from the reference to the frame before,
    // where both would be about equal.
    EXPECT_GT(fourth, 2.0 * second);
}

TEST_F(SpectrumFileTool, StopCutsAMultiSpectrumFileWhoseHeaderCountsWhatItHolds)
{
    SSpectrumFileRequest r = Request(0, 1, 6);
    // Background: 3 frames + 1 beam; each signal spectrum: 1 frame + 1 beam + 1 written.
    CStopAfterEvents stop(4 + 3 * 2 + 1);
    // The limit is event 11, the reading of frame 3, when two spectra are complete; the third is
    // not written.
    const SSpectrumRunResult result = tool.Run(r, stop, report);
    // A stop after spectra were written counts as completed, with the shorter file kept. A stop in
    // the background, as in the next test, ends as Stopped.
    EXPECT_EQ(result.outcome, EToolOutcome::Completed);
    ASSERT_EQ(result.subfilesWritten, std::vector<int> {2});
    const SSpc spc = ReadSpc(r.outputPath);
    EXPECT_EQ(spc.subfiles, 2u);
    // Checked besides the header's count because ReadSpc does not fail when a subfile is missing.
    EXPECT_EQ(spc.values.size(), 2u);
}

TEST_F(SpectrumFileTool, StopDuringTheBackgroundEndsWithoutTheFinalMessage)
{
    SSpectrumFileRequest r = Request(0, 1, 2);
    // The background takes 4 events, so a stop at 2 falls inside it, before an output is begun.
    CStopAfterEvents stop(2);
    const SSpectrumRunResult result = tool.Run(r, stop, report);
    EXPECT_EQ(result.outcome, EToolOutcome::Stopped);
    EXPECT_TRUE(result.filesWritten.empty());
    const auto status = ReportStatusLines(report);
    EXPECT_EQ(std::find(status.begin(), status.end(), "Spectrum file(s) created"), status.end());
}

TEST_F(SpectrumFileTool, ChecksRefuseWithTheirTextsAndFocus)
{
    // change spoils a valid request. A first background frame of 4 lies beyond the file's 3 and
    // also above the last one, 3, so the expected text shows which check answers. Equal truncate
    // limits are refused as well, not just reversed ones.
    struct Case { const char* text; EToolFocus focus; std::function<void(SSpectrumFileRequest&)> change; };
    const Case cases[] = {
        {"Please select a background file.", EToolFocus::BackgroundButton, [](auto& r) { r.backgroundPath.clear(); }},
        {"The first backgound interferogram specified is larger than the number of interferograms in the file.",
         EToolFocus::FirstBackgroundBox, [](auto& r) { r.firstBackground = 4; }},
        {"The last signal interferogram specified is larger than the number of interferograms in the file.",
         EToolFocus::LastSignalBox, [](auto& r) { r.lastSignal = 13; }},
        {"Please enter an output file name.", EToolFocus::OutputButton, [](auto& r) { r.outputPath.clear(); }},
        {"The output file path identifies an existing directory.  Specify the path to a file.",
         EToolFocus::OutputButton, [this](auto& r) { r.outputPath = box.Dir(); }},
        {"The background and output file paths are the same. The output file path must be different than the "
         "background file path.",
         EToolFocus::OutputButton, [this](auto& r) { r.outputPath = background; }},
        {"The truncate end frequency must be greater than the truncate start frequency.", EToolFocus::TruncateEndBox,
         [](auto& r) { r.truncate = true; r.truncateStart = r.truncateEnd = 1000; }},
        {"The signal and output file paths are the same. The output file path must be different than the signal "
         "file path.",
         EToolFocus::OutputButton, [this](auto& r) { r.type = 2; r.outputPath = signal; }},
    };
    for (const Case& c : cases) {
        report.Clear();
        SSpectrumFileRequest r = Request(0, 1, 2);
        c.change(r);
        const SToolCheck check = tool.Check(r, report, questions);
        EXPECT_FALSE(check.ok) << c.text;
        EXPECT_EQ(check.focus, c.focus) << c.text;
        // A refusal is only reported; a box shown directly would turn up in the recorder.
        EXPECT_TRUE(box.recorder.BoxTexts().empty()) << c.text;
        const auto boxes = ReportBoxes(report);
        ASSERT_FALSE(boxes.empty()) << c.text;
        EXPECT_EQ(boxes.back(), c.text);
    }
}

TEST_F(SpectrumFileTool, ExistingNumberedOutputsAreAskedAboutOnce)
{
    // Two of the five files from out08 to out12 exist. One question covers the whole range and
    // names its two ends, not the files found.
    ASSERT_TRUE(WriteTextFile(box.Path("out09.spc"), "x"));
    ASSERT_TRUE(WriteTextFile(box.Path("out10.spc"), "x"));
    SSpectrumFileRequest r = Request(0, 8, 12);
    r.separateFiles = true;
    box.recorder.QueueAnswer(MessageAnswer::Yes);
    EXPECT_TRUE(tool.Check(r, report, questions).ok);
    const auto boxes = box.recorder.BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "One or more of the output files from\n" + box.Path("out08.spc") + " to\n" + box.Path("out12.spc")
                            + "\nalready exist.\n\nReplace all existing files?");
}

namespace {

// Everything a run shows through a report shown at once, in order: status texts, boxes, log
// lines and progress; Stop after a given progress event.
class CTimeline : public IUserInteraction, public IStatusLogSink, public CCallback {
public:
    // 0 means that the run is not stopped.
    explicit CTimeline(int stopAfter) : m_stopAfter(stopAfter) {}
    void SetStatusText(const std::string& text) override { events.push_back("status " + text); }
    MessageAnswer ShowMessageBox(const std::string& text, MessageButtons, MessageIcon, const std::string&) override
    {
        events.push_back("box " + text);
        // Answers at once, so a box is recorded without holding up the run.
        return MessageAnswer::Ok;
    }
    void PlaySound(const std::string& name) override { events.push_back("sound " + name); }
    // Pumps are left out: the transforms pump after so much work, counted in engines that
    // each thread keeps for itself.
    void PumpMessages() override {}
    void Write(const std::string& text) override { events.push_back("log " + text); }
    bool Progress(uint32_t done, uint32_t total) override
    {
        events.push_back("progress " + std::to_string(done) + "/" + std::to_string(total));
        // Checked at each progress event, so that a run which puts another warning in place of the
        // installed one can be caught while it is still under way.
        if (installedWarning && &FutureScanTimeWarning() != installedWarning) warningSwapped = true;
        if (m_stopAfter > 0 && static_cast<int>(done) >= m_stopAfter) Cancel();
        return CCallback::Progress(done, total);
    }
    // One list for all kinds of event, so comparing two runs also compares how messages and
    // progress interleave.
    std::vector<std::string> events;
    // The program's scan time warning stays in place while the run goes on.
    const IFutureScanTimeWarning* installedWarning = nullptr;
    bool warningSwapped = false;

private:
    int m_stopAfter;
};

// What one run leaves behind, copied out because the timeline and the warning that collected it
// are gone once the run returns.
struct SObservedRun {
    SSpectrumRunResult result;
    std::vector<std::string> events;
    std::vector<int32_t> futureWarnings;
    std::vector<std::string> files;   // the bytes of each file written
    bool warningSwapped = false;
};

} // namespace

// Single beams computed ahead on worker threads change nothing the user, the callback or the
// files see: each case is run frame by frame on the calling thread and with three workers.
TEST_F(SpectrumFileTool, LookAheadRunsShowAndWriteWhatAFrameByFrameRunDoes)
{
    // Water lines are aligned from the 0.5 cm-1 class on.
    constexpr int kFinePoints = 28671;
    // 15798 / 32768 is about 0.482 cm-1, fine enough for the water runs to be aligned; the runs of
    // 4096 points are too coarse for it.
    constexpr double kFine = kLaser / 32768.0;
    const std::string water = box.Path("water.dat"), waterBackground = box.Path("water.bgd"),
                      growing = box.Path("growing.dat"), future = box.Path("future.dat"), cut = box.Path("cut.dat");
    WriteRun(water, 7, 0.5, false, 4.0, kFirstTime, kFinePoints, kFine);
    WriteRun(waterBackground, 1, 0.0, false, 4.0, kFirstTime, kFinePoints, kFine);
    WriteRun(growing, 9, 0.3, true);
    // Ten days of 86400 seconds ahead of the clock, so the frames lie in the future whenever the
    // test is run.
    WriteRun(future, 6, 0.5, false, 0.0, static_cast<int64_t>(std::time(nullptr)) + 10 * 86400);
    // The cut below takes off three frames' samples, 3 x 4 x 4096 = 49152 bytes, and 100 bytes
    // more, which leaves nine whole frames.
    WriteRun(cut, 12, 0.5);
    // The file ends inside frame 10.
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 3 * 4 * kPoints - 100);

    // A stopAfter of 0 runs to the end, subfiles has one entry for each output file, and an empty
    // shows means that no particular event is looked for.
    struct Case {
        const char* what;
        std::vector<std::string> signals;
        std::string background;
        int type, first, last;
        EPhaseMethod method;
        bool align;
        int stopAfter;
        std::vector<int> subfiles;   // written by either run
        std::string shows;   // among the events of either run
        bool truncate = false;   // to 1000 - 3000 cm-1
    };
    const std::string aligned = "log Water line alignment succeeded on single beam from frame 6 of " + water;
    // The stop cases have 2 + 7 x 3 = 23 events. Event 15 is the reading of the fifth frame, and
    // only four spectra are written; events 16 and 17 are its beam and its writing, and five are.
    // In the case of two files the range 1 to 1 does not limit the frames: 9 and 12 are written,
    // as many as the files hold.
    const Case cases[] = {
        {"absorbance aligned", {water}, waterBackground, 0, 1, 7, EPhaseMethod::FormanOnePass, true, 0, {7}, aligned},
        {"alignment refused (4 cm-1)", {signal}, background, 0, 2, 11, EPhaseMethod::FormanOnePass, true, 0, {10},
         "log Water line alignment failed on single beam from frame 11 of " + signal},
        {"transmittance, Mertz", {signal}, background, 1, 3, 12, EPhaseMethod::Mertz, false, 0, {10},
         "status Spectrum file(s) created"},
        {"single beam, two passes", {water}, "", 2, 2, 7, EPhaseMethod::FormanTwoPasses, true, 0, {6}, aligned},
        {"differential absorbance", {growing}, "", 3, 1, 9, EPhaseMethod::FormanOnePass, false, 0, {9}, ""},
        {"two files", {growing, signal}, background, 0, 1, 1, EPhaseMethod::FormanOnePass, false, 0, {9, 12}, ""},
        {"absorbance truncated", {signal}, background, 0, 1, 8, EPhaseMethod::FormanOnePass, false, 0, {8}, "", true},
        {"single beam truncated", {signal}, "", 2, 1, 8, EPhaseMethod::FormanOnePass, false, 0, {8}, "", true},
        // Background: 1 frame + 1 beam; each spectrum: 1 frame + 1 beam + 1 written.
        {"stop at a frame read", {water}, waterBackground, 0, 1, 7, EPhaseMethod::FormanOnePass, true, 2 + 3 * 4 + 1,
         {4}, "progress 15/23"},
        {"stop at a single beam", {water}, waterBackground, 0, 1, 7, EPhaseMethod::FormanOnePass, true, 2 + 3 * 4 + 2,
         {5}, "progress 16/23"},
        {"stop at a spectrum written", {water}, waterBackground, 0, 1, 7, EPhaseMethod::FormanOnePass, true,
         2 + 3 * 4 + 3, {5}, "progress 17/23"},
        {"frames from the future", {future}, background, 0, 1, 6, EPhaseMethod::FormanOnePass, false, 0, {6}, ""},
        {"file ending in frame 10", {cut}, background, 0, 1, 12, EPhaseMethod::FormanOnePass, false, 0, {9},
         "box Frame 10 is not in the file: it holds 9 whole frames.\nFile: " + cut},
    };
    // Logging and sink are settings of the program that outlast this test, so their values are
    // kept to be put back: the sink after each run, the logging at the end.
    const bool logging = GetLogStatusMessages();
    IStatusLogSink* const sink = GetStatusLogSink();
    // Some cases look for log lines about the alignment, so logging is switched on.
    SetLogStatusMessages(true);
    for (const Case& c : cases) {
        // Runs a case with a tool of its own, so nothing kept from one run can help the other. The
        // request is built the same way each time and only the number of threads differs.
        auto runWith = [&](int threads) {
            SSpectrumFileRequest r = Request(c.type, c.first, c.last);
            r.signalFiles = c.signals;
            // With several signal files the output path names a folder, and each signal file gets
            // an output of its own.
            if (c.signals.size() > 1) {
                r.outputPath = box.Path("outputs");
                std::filesystem::remove_all(r.outputPath);
                std::filesystem::create_directory(r.outputPath);
            }
            r.backgroundPath = c.background;
            // water.bgd was written with a single frame, run.bgd with three.
            r.lastBackground = c.background == waterBackground ? 1 : 3;
            r.phaseMethod = c.method;
            r.align = c.align;
            r.truncate = c.truncate;
            r.truncateStart = 1000;
            r.truncateEnd = 3000;
            std::filesystem::remove(r.outputPath);
            CTimeline timeline(c.stopAfter);
            CRecordingFutureScanTimeWarning warning;
            // shown is declared after timeline and is therefore destroyed before it. The sink and
            // the warning are installed by hand and have to be taken back before timeline and
            // warning go out of scope.
            CScopedUserInteraction shown(timeline);
            SetStatusLogSink(&timeline);
            InstallFutureScanTimeWarning(&warning);
            timeline.installedWarning = &warning;
            CSpectrumFileTool fresh;
            fresh.SetLookAheadThreads(threads);
            SObservedRun observed;
            // Shown as it arises, as the dialog shows it.
            CUserReport atOnce = ShownAtOnceReport();
            observed.result = fresh.Run(r, timeline, atOnce);
            InstallFutureScanTimeWarning(nullptr);
            SetStatusLogSink(sink);
            observed.events = timeline.events;
            observed.futureWarnings = warning.warnings;
            observed.warningSwapped = timeline.warningSwapped;
            // Read at once, because the second run of the case writes to the same paths.
            for (const std::string& file : observed.result.filesWritten) observed.files.push_back(ReadTextFile(file));
            return observed;
        };
        // With no threads the frames are worked through on the calling thread; this run is the
        // reference for the one with three workers.
        const SObservedRun byFrame = runWith(0);
        const SObservedRun ahead = runWith(3);
        // The reference is held against fixed numbers first, or two runs that are wrong in the
        // same way would pass.
        EXPECT_EQ(byFrame.result.subfilesWritten, c.subfiles) << c.what;
        const auto& events = byFrame.events;
        if (!c.shows.empty()) {
            EXPECT_NE(std::find(events.begin(), events.end(), c.shows), events.end()) << c.what;
        }
        EXPECT_EQ(ahead.result.outcome, byFrame.result.outcome) << c.what;
        EXPECT_EQ(ahead.result.filesWritten, byFrame.result.filesWritten) << c.what;
        EXPECT_EQ(ahead.result.subfilesWritten, byFrame.result.subfilesWritten) << c.what;
        EXPECT_EQ(ahead.result.progressDone, byFrame.result.progressDone) << c.what;
        // Equal lists mean the same events in the same order, so a worker's message must not
        // overtake those of earlier frames.
        EXPECT_EQ(ahead.events, byFrame.events) << c.what;
        EXPECT_EQ(ahead.futureWarnings, byFrame.futureWarnings) << c.what;
        EXPECT_FALSE(ahead.warningSwapped) << c.what;
        // Two empty lists would be equal as well, so this makes sure that the case did raise
        // warnings.
        if (c.what == std::string("frames from the future")) {
            EXPECT_FALSE(byFrame.futureWarnings.empty());
        }
        // Fatal, since the loop uses one index for both lists.
        ASSERT_EQ(ahead.files.size(), byFrame.files.size()) << c.what;
        for (size_t i = 0; i < ahead.files.size(); ++i) {
            const std::string& a = ahead.files[i];
            const std::string& b = byFrame.files[i];
            // Stops at the end of the shorter file, so if one file merely goes on longer, the
            // position given is the length of the other. EXPECT_TRUE on the comparison keeps the
            // bytes themselves out of the message.
            const auto differ = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
            EXPECT_TRUE(a == b) << c.what << ": sizes " << a.size() << ", " << b.size() << "; first difference at byte "
                                << (differ.first - a.begin());
        }
    }
    SetLogStatusMessages(logging);
}

// The tool shows nothing itself. A frame cut short and the run's steps reach the report, the
// workers' messages among the calling thread's in the order of a run frame by frame.
TEST_F(SpectrumFileTool, MessagesReachTheReportInOrderAndNothingIsShown)
{
    const std::string shorter = box.Path("eleven.dat");
    // Same scene, one frame fewer: the difference in size is one frame on disk, scan header
    // included. The fixture's signal is rewritten with the same gas amount for this.
    WriteRun(shorter, 11, 0.5);
    WriteRun(signal, 12, 0.5);
    const auto whole = std::filesystem::file_size(signal);
    const auto frameBytes = whole - std::filesystem::file_size(shorter);
    // The file ends inside frame 11.
    std::filesystem::resize_file(signal, whole - frameBytes - frameBytes / 2);
    // Of 12 frames 1.5 are cut off and 10.5 remain, so ten are whole and the message names frame
    // 11.
    const std::string cutShort = "Frame 11 is not in the file: it holds 10 whole frames.\nFile: " + signal;
    std::vector<CUserMessage> byFrame;
    for (int threads : {0, 3}) {
        SCOPED_TRACE(threads);
        // Report and recorder serve both rounds and would otherwise carry the first round's
        // messages into the second.
        report.Clear();
        box.recorder.Clear();
        CSpectrumFileTool fresh;
        fresh.SetLookAheadThreads(threads);
        SSpectrumFileRequest r = Request(0, 1, 12);
        CCallback callback;
        const SSpectrumRunResult result = fresh.Run(r, callback, report);
        // Twelve spectra are asked for; the ten that can be made are kept, and the run still ends
        // with its final status line.
        EXPECT_EQ(result.subfilesWritten, std::vector<int> {10});
        // The cut frame has to be reported exactly once, with worker threads too.
        EXPECT_EQ(ReportBoxes(report), std::vector<std::string> {cutShort});
        EXPECT_EQ(ReportStatusLines(report), (std::vector<std::string> {"Calculating background single beam ...",
                                                                         "Creating " + r.outputPath,
                                                                         "Spectrum file(s) created"}));
        EXPECT_TRUE(box.recorder.BoxTexts().empty());
        EXPECT_TRUE(box.recorder.StatusTexts().empty());
        // The round without threads comes first and its messages are kept as the reference for the
        // round with three.
        if (threads == 0) {
            byFrame = report.Messages();
            continue;
        }
        // Fatal, because the loop below indexes both lists up to the reference's size.
        ASSERT_EQ(report.Messages().size(), byFrame.size());
        for (size_t i = 0; i < byFrame.size(); ++i) {
            // Kind and text are compared position by position, which also covers the order of
            // boxes among status lines that the two separate lists above cannot show.
            EXPECT_EQ(report.Messages()[i].kind, byFrame[i].kind) << i;
            EXPECT_EQ(report.Messages()[i].text, byFrame[i].text) << i;
        }
    }
}
