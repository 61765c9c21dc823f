/*
 * Synthetic interferograms go through the spectrum tool and its SPC files are read back and
 * measured. The fixture writes a signal run with gas and a background run without it, and each
 * test adjusts a standard request before checking or running it. Frame numbers are built into the
 * scan counts and times, so a result shows which frames it was made from. Band heights are
 * measured against a baseline away from the band. Stops are made at a chosen progress event, so
 * the tests depend on the exact order and number of events.
 */
#include "setup/spectrum-tools/spectrum_file_tool.h"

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
#include "simulators/scene/scene_synthesiser.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLaser = 15798.0;
constexpr int kPoints = 4096;                           // a 4 cm-1 class interferogram
// 32768 is 8 times kPoints, so this equals kLaser / kPoints, about 3.857.
constexpr double kResolution = kLaser * 8.0 / 32768.0;
constexpr double kBand = 2150.0;                        // the test gas's band origin
// Frames count from 1, so frame 1 is at kFirstTime + 60 and no frame has kFirstTime itself.
constexpr int64_t kFirstTime = 1773568800;              // frame f is a minute after frame f - 1

CSceneSettings Scene(double gasAmount)
{
    CSceneSettings s;
    s.laserWaveNumber = kLaser;
    s.pointCount = kPoints;
    // An amount of zero adds no gas at all, which makes the background scene and also the first
    // frame of a growing run.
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
// its time kFirstTime + 60 f. With growing, frame f holds f - 1 times the gas amount.
void WriteRun(const std::string& path, int frames, double gasAmount, bool growing = false)
{
    // Synthesised once and reused for every frame unless the run grows, so the frames of a plain
    // run differ only in their scan headers.
    std::vector<float> samples = CSceneSynthesiser(Scene(gasAmount)).Interferogram(256, 1.0);
    CInterferogram s;
    CProcessingSourceParameters& p = s.GetSourceParameters();
    p.SetDataKind(kKindInterferogram);
    p.SetFrequencyAxis(kResolution, kPoints, 0.0, kKindInterferogram);
    // The header is written before any frame, so the frame count must be set here and has to match
    // the loop below.
    p.SetStopScan(static_cast<int16_t>(frames));
    p.SetDate("03/15/26");
    p.SetStartTime("10:00:00");
    p.SetMemoLine1("tool test");
    CKavFile& f = *s.GetFile();
    // These assertions need a function returning void, and a failure leaves only WriteRun: the
    // calling test goes on.
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeReadWrite));
    ASSERT_TRUE(s.WriteHeaderToFile());
    for (int fr = 1; fr <= frames; ++fr) {
        // With an amount of 0.3, frame 1 has no gas, frame 2 has 0.3 and frame 6 has 1.5.
        if (growing) samples = CSceneSynthesiser(Scene(gasAmount * (fr - 1))).Interferogram(256, 1.0);
        // The copy checks no length, so the collection buffer must already have room for all the
        // samples.
        std::copy(samples.begin(), samples.end(), s.GetCollectionBuffer().GetData());
        s.GetScanHeader().SetScanNumber(static_cast<uint16_t>(fr));
        s.GetScanHeader().SetScansCoAdded(static_cast<uint16_t>(10 + fr));
        s.GetScanHeader().SetScanTime(static_cast<int32_t>(kFirstTime + 60 * fr));
        ASSERT_TRUE(s.WriteFrame(f, path));
    }
    f.Close();
}

// values, scans and times run in parallel, one entry per subfile read. ok stays false when the
// file cannot be opened or its header cannot be read.
struct SSpc {
    bool ok = false;
    uint32_t subfiles = 0;
    uint8_t yType = 0;
    double firstX = 0, lastX = 0;
    std::vector<std::vector<double>> values;
    std::vector<int> scans;
    std::vector<int64_t> times;
};

SSpc ReadSpc(const std::string& path, uint32_t expectSubfiles = 0)
{
    SSpc r;
    CFile file;
    CSpcFileHeader header;
    if (!file.Open(path, CFile::modeRead) || header.Read(file, path) != 0) return r;
    r.subfiles = header.GetSubfileCount();
    r.yType = header.GetYType();
    r.firstX = header.GetFirstX();
    r.lastX = header.GetLastX();
    // A header count of 0 is read as one spectrum. expectSubfiles can push the reading beyond what
    // the header claims.
    const uint32_t n = std::max<uint32_t>(std::max<uint32_t>(r.subfiles, 1), expectSubfiles);
    for (uint32_t k = 1; k <= n; ++k) {
        CSpcFile reader(&header);
        // The first unreadable subfile ends the loop but leaves ok true, so the size of values
        // tells how many subfiles the file really holds.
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
    const double step = (spc.lastX - spc.firstX) / static_cast<double>(v.size() - 1);
    return v[static_cast<size_t>(std::lround((x - spc.firstX) / step))];
}

// Cancels the run once the given number of progress events is reached and remembers the last event
// seen.
class CStopAfter : public CCallback {
public:
    explicit CStopAfter(int events) : m_events(events) {}
    bool Progress(uint32_t done, uint32_t total) override
    {
        last = done;
        totalSeen = total;
        // Cancelling before the base call means the base handles this same event with the cancel
        // already made, not the next one.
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
    // Twelve signal frames give two-digit file numbers, and the limits of 12 and 3 frames are what
    // the refusal cases exceed.
    void SetUp() override
    {
        WriteRun(signal, 12, 1.0);
        WriteRun(background, 3, 0.0);
    }
    // A request that passes the checks, with the whole background selected. Type 0 gives
    // absorbance, 2 single beams and 3 differential absorbance; coAdd and separateFiles keep their
    // defaults unless a test sets them.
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
    // Must stay above the paths, which are initialised from it in declaration order.
    CTestSandbox box;
    std::string signal = box.Path("run.dat");
    std::string background = box.Path("run.bgd");
    CSpectrumFileTool tool;
};

} // namespace

TEST(SpectrumProgress, EventsPerTypeAndMode)
{
    // Each of the five signal spectra takes three events: read, beam and write. The background
    // adds its three frames and one beam, 19 in all.
    EXPECT_EQ(SpectrumProgressEvents(0, false, 5, 3, 1, 1), 3 * 5 + 3 + 1);
    // Co-adding still reads five frames but makes one beam and one write, so 5 + 2 replaces 15.
    EXPECT_EQ(SpectrumProgressEvents(1, true, 5, 3, 1, 1), 5 + 2 + 3 + 1);
    // Single beams use no background, so its three frames add nothing even though they are passed.
    EXPECT_EQ(SpectrumProgressEvents(2, false, 5, 3, 1, 1), 15);
    EXPECT_EQ(SpectrumProgressEvents(2, true, 5, 3, 2, 2), 5 + 4);
    EXPECT_EQ(SpectrumProgressEvents(3, false, 5, 0, 2, 2), 15 + 2 + 1);
}

TEST_F(SpectrumFileTool, ModesGiveTheirFilesSubfilesScansAndTimes)
{
    // scans holds the expected co-add count of each subfile, and time belongs to the frame that
    // dates the first subfile. Co-adding frames 3 to 7 sums their counts to 75 and takes the time
    // of frame 7.
    struct Case { const char* what; bool coAdd; int first, last; uint32_t subfiles; std::vector<int> scans; int64_t time; };
    const Case cases[] = {
        {"co-add 3-7", true, 3, 7, 1, {13 + 14 + 15 + 16 + 17}, kFirstTime + 60 * 7},
        {"one frame", false, 4, 4, 1, {14}, kFirstTime + 60 * 4},
        {"multi 2-5", false, 2, 5, 4, {12, 13, 14, 15}, kFirstTime + 60 * 2},
    };
    for (const Case& c : cases) {
        SSpectrumFileRequest r = Request(0, c.first, c.last);
        r.coAdd = c.coAdd;
        ASSERT_TRUE(tool.Check(r).ok) << c.what;
        // A limit the run never reaches, so the callback only counts.
        CStopAfter never(100000);
        const SSpectrumRunResult result = tool.Run(r, never);
        EXPECT_EQ(result.outcome, EToolOutcome::Completed) << c.what;
        // The last event reported equals the total announced, so progress ends exactly at full.
        EXPECT_EQ(static_cast<int>(never.last), result.progressEvents) << c.what;
        ASSERT_EQ(result.filesWritten, std::vector<std::string> {r.outputPath}) << c.what;
        const SSpc spc = ReadSpc(r.outputPath);
        ASSERT_TRUE(spc.ok) << c.what;
        // A file with a single spectrum may carry a subfile count of 0, which counts as one here.
        EXPECT_EQ(std::max<uint32_t>(spc.subfiles, 1), c.subfiles) << c.what;
        EXPECT_EQ(spc.scans, c.scans) << c.what;
        ASSERT_FALSE(spc.times.empty());
        // Dated by the last frame read, as the data's zone shows it.
        CInterferogram header;
        // Opened again only for its source parameters, which decide how the scan time is converted
        // to the data's wall clock.
        ASSERT_TRUE(header.GetFile()->Open(signal, CFile::modeRead) && header.ReadHeaderFromFile());
        EXPECT_EQ(spc.times.front(), UtcToWallClockForData(c.time, header.GetSourceParameters())) << c.what;
        // Frames 2 and 5 are three minutes apart, 180 seconds.
        if (spc.times.size() == 4) EXPECT_EQ(spc.times[3] - spc.times[0], 180) << c.what;
        EXPECT_EQ(box.recorder.LastStatus(), "Spectrum file(s) created");
    }
}

TEST_F(SpectrumFileTool, TheGasBandShowsInTheAbsorbance)
{
    SSpectrumFileRequest r = Request(0, 1, 1);
    CCallback callback;
    ASSERT_EQ(tool.Run(r, callback).outcome, EToolOutcome::Completed);
    const SSpc spc = ReadSpc(r.outputPath);
    ASSERT_TRUE(spc.ok);
    // 130 is the y type of a single beam, so an absorbance file must carry another.
    EXPECT_NE(spc.yType, 130);
    // Each interferogram is scaled to the same burst height, so the baseline sits off zero; the
    // band stands above it at its origin and nowhere else.
    const double baseline = At(spc, 0, 1000.0);
    EXPECT_NEAR(At(spc, 0, 3000.0), baseline, 0.005);
    EXPECT_NEAR(At(spc, 0, 2000.0), baseline, 0.01);
    EXPECT_NEAR(At(spc, 0, 2300.0), baseline, 0.01);
    double peak = -1e9, where = 0;
    for (double x = 1500; x <= 2800; x += 1)
        if (At(spc, 0, x) > peak) peak = At(spc, 0, x), where = x;
    EXPECT_GT(peak - baseline, 0.2);
    // A band with rotational structure has its highest point beside the origin, so the position is
    // only held to within 60.
    EXPECT_NEAR(where, kBand, 60.0);
}

TEST_F(SpectrumFileTool, SingleBeamsAreWrittenWithTheirYType)
{
    SSpectrumFileRequest r = Request(2, 1, 1);
    // Type 2 runs without a background path.
    r.backgroundPath.clear();
    CCallback callback;
    ASSERT_EQ(tool.Run(r, callback).outcome, EToolOutcome::Completed);
    const SSpc spc = ReadSpc(r.outputPath);
    ASSERT_TRUE(spc.ok);
    EXPECT_EQ(spc.yType, 130);
}

TEST_F(SpectrumFileTool, SeparateFilesAreNumberedWithTheFrameCountsDigits)
{
    SSpectrumFileRequest r = Request(1, 8, 12);
    r.separateFiles = true;
    CCallback callback;
    const SSpectrumRunResult result = tool.Run(r, callback);
    ASSERT_EQ(result.filesWritten.size(), 5u);
    // The run has 12 frames, so numbers are padded to two digits, and they are the frame numbers,
    // not a count from 1.
    EXPECT_EQ(result.filesWritten.front(), box.Path("out08.spc"));
    EXPECT_EQ(result.filesWritten.back(), box.Path("out12.spc"));
    // Frame 10 was written with a co-add count of 10 + 10.
    EXPECT_EQ(ReadSpc(box.Path("out10.spc")).scans, std::vector<int> {20});
}

// Height of the band above the baseline.
double BandHeight(const SSpc& spc, size_t subfile)
{
    double peak = -1e9;
    for (double x = kBand - 60; x <= kBand + 60; x += 1) peak = std::max(peak, At(spc, subfile, x));
    return peak - At(spc, subfile, 1000.0);
}

TEST_F(SpectrumFileTool, DifferentialAbsorbanceStartsAtZeroAndRefersToTheFrameBefore)
{
    // The gas grows by the same amount from frame to frame.
    WriteRun(signal, 6, 0.3, true);
    SSpectrumFileRequest r = Request(3, 2, 5);
    CCallback callback;
    ASSERT_EQ(tool.Run(r, callback).outcome, EToolOutcome::Completed);
    const SSpc spc = ReadSpc(r.outputPath);
    ASSERT_EQ(spc.values.size(), 4u);
    // The first selected frame has no frame before it in the selection and is referred to itself,
    // so its spectrum is zero throughout.
    for (double x = 500; x < 4000; x += 50) EXPECT_NEAR(At(spc, 0, x), 0.0, 1e-4) << x;
    // Frame 3 against frame 2 is 0.6 - 0.3 of gas. The next two subfiles also see a step of 0.3,
    // so their heights must be about equal and must not add up.
    const double step = BandHeight(spc, 1);
    EXPECT_GT(step, 0.02);
    EXPECT_NEAR(BandHeight(spc, 2), step, 0.3 * step);
    EXPECT_NEAR(BandHeight(spc, 3), step, 0.3 * step);

    // Separate files all refer to the file's first selected frame: the band grows.
    r.separateFiles = true;
    ASSERT_EQ(tool.Run(r, callback).outcome, EToolOutcome::Completed);
    // The signal file now has six frames, so the numbers have one digit: out3 and not out03.
    const double second = BandHeight(ReadSpc(box.Path("out3.spc")), 0);
    const double fourth = BandHeight(ReadSpc(box.Path("out5.spc")), 0);
    EXPECT_NEAR(BandHeight(ReadSpc(box.Path("out2.spc")), 0), 0.0, 1e-3);
    // Against frame 2, frame 3 has 0.3 more gas and frame 5 has 0.9 more. Three times the gas must
    // give well over twice the height.
    EXPECT_GT(fourth, 2.0 * second);
}

TEST_F(SpectrumFileTool, StopCutsAMultiSpectrumFileWhoseHeaderCountsWhatItHolds)
{
    SSpectrumFileRequest r = Request(0, 1, 6);
    // Background: 3 frames + 1 beam; each signal spectrum: 1 frame + 1 beam + 1 written.
    CStopAfter stop(4 + 3 * 2 + 1);
    const SSpectrumRunResult result = tool.Run(r, stop);
    // A stop after something was written still counts as completed, unlike a stop during the
    // background.
    EXPECT_EQ(result.outcome, EToolOutcome::Completed);
    // The stop falls on event 11, the frame read of the third spectrum, so two spectra are whole
    // and the third is given up.
    ASSERT_EQ(result.subfilesWritten, std::vector<int> {2});
    const SSpc spc = ReadSpc(r.outputPath);
    EXPECT_EQ(spc.subfiles, 2u);
    EXPECT_EQ(spc.values.size(), 2u);
}

TEST_F(SpectrumFileTool, StopDuringTheBackgroundEndsWithoutTheFinalMessage)
{
    SSpectrumFileRequest r = Request(0, 1, 2);
    // Event 2 is the second of the three background frames, before any output is begun.
    CStopAfter stop(2);
    const SSpectrumRunResult result = tool.Run(r, stop);
    EXPECT_EQ(result.outcome, EToolOutcome::Stopped);
    EXPECT_TRUE(result.filesWritten.empty());
    const auto status = box.recorder.StatusTexts();
    EXPECT_EQ(std::find(status.begin(), status.end(), "Spectrum file(s) created"), status.end());
}

TEST_F(SpectrumFileTool, ChecksRefuseWithTheirTextsAndFocus)
{
    // change spoils one thing in a request that would otherwise pass; focus is the control the
    // user is sent back to.
    struct Case { const char* text; EToolFocus focus; std::function<void(SSpectrumFileRequest&)> change; };
    // The first background frame of 4 is beyond the file's 3 and also above the last one selected;
    // the file's limit is reported first. Equal truncate limits are refused too, as the end must
    // be strictly greater.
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
        // Cleared for each case so that the last box text belongs to this case and not to an
        // earlier one.
        box.recorder.Clear();
        SSpectrumFileRequest r = Request(0, 1, 2);
        c.change(r);
        const SToolCheck check = tool.Check(r);
        EXPECT_FALSE(check.ok) << c.text;
        EXPECT_EQ(check.focus, c.focus) << c.text;
        const auto boxes = box.recorder.BoxTexts();
        ASSERT_FALSE(boxes.empty()) << c.text;
        EXPECT_EQ(boxes.back(), c.text);
    }
}

TEST_F(SpectrumFileTool, ExistingNumberedOutputsAreAskedAboutOnce)
{
    ASSERT_TRUE(WriteTextFile(box.Path("out09.spc"), "x"));
    ASSERT_TRUE(WriteTextFile(box.Path("out10.spc"), "x"));
    SSpectrumFileRequest r = Request(0, 8, 12);
    r.separateFiles = true;
    // Queued before Check, which asks its question while it runs.
    box.recorder.QueueAnswer(MessageAnswer::Yes);
    EXPECT_TRUE(tool.Check(r).ok);
    const auto boxes = box.recorder.BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    // The text names the first and last file of the whole range, although only 09 and 10 exist.
    EXPECT_EQ(boxes[0], "One or more of the output files from\n" + box.Path("out08.spc") + " to\n" + box.Path("out12.spc")
                            + "\nalready exist.\n\nReplace all existing files?");
}
