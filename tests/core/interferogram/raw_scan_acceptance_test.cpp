/*
 * Feeds synthesised raw scans to an interferogram and checks which ones it co-adds, which it
 * discards and with what text. A scan goes in through Add, or straight through AddRawScan for a
 * fresh interferogram, with a calibration block and the scripted environment. Its messages come
 * back in a CUserReport, which ShowUserReport passes on to the sandbox's recorder, where the tests
 * read them. PrepareForCollection is called after the settings and before the first scan. The last
 * test follows collections to their end, where KeepCollection or DropCollection decides which
 * frame the interferogram holds.
 */
#include "core/util/float_array.h"
#include "platform/settings_store.h"
#include "tests/core/interferogram/raw_scan_test_fixture.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

CCalibrationBlock Calibration(int zpd, int sign = 1)
{
    CCalibrationBlock c;
    c.zpdIndex = zpd;
    c.centreBurstSign = sign;
    c.gain = 4;
    // Marks the block as usable. The cases that are not about calibration pass a default block
    // instead, and with that a burst at 3000 gets past the ZPD shift test.
    c.valid = 1;
    return c;
}

// Formats both numbers with the conversion used in the status text, such as %.3g, so that an
// expected text is rounded exactly like the message it is compared with.
std::string Printf(const char* format, double a, double b)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

// The peak-to-peak amplitude of the scan's burst, as the acceptance finds it.
float Amplitude(const std::vector<int32_t>& scan)
{
    // CRawData takes a pointer to writable samples while the scan comes in as const, so the block
    // is laid over a copy. The copy has to outlive raw.
    std::vector<int32_t> copy = scan;
    CRawData raw(static_cast<int32_t>(copy.size()), copy.data());
    raw.FindCentreBurst(2);
    return raw.GetZpdPeakToPeak();
}

}  // namespace

// The burst at 3000 goes to index 272 of the co-add buffer, and the collection buffer shows it 16
// points earlier, at 256. An accepted scan also clears the beam-block report, under the document's
// path.
TEST_F(RawScanFixture, AcceptedScanIsPlacedWithItsZpdAtTheAlignmentIndex)
{
    ifg.PrepareForCollection();
    auto scan = Scan(3000);
    // Add hands over a pointer to the samples themselves, so only a copy taken beforehand can show
    // that they were left alone.
    const auto received = scan;
    Add(scan);
    EXPECT_EQ(scan, received) << "the FTIR's block is only read";
    EXPECT_TRUE(sandbox.recorder.StatusTexts().empty()) << sandbox.recorder.LastStatus();
    EXPECT_EQ(ifg.GetScanHeader().GetScansCoAdded(), 1);
    EXPECT_EQ(ifg.GetScanHeader().GetScansDiscarded(), 0);
    EXPECT_EQ(ifg.GetScanHeader().GetScanNumber(), 1);
    EXPECT_EQ(ifg.GetCollectionBuffer().IndexOfMaxAbs(0, 2047), 256u);
    EXPECT_EQ(ifg.GetScanHeader().GetZpdPosition(), 256);
    EXPECT_TRUE(ifg.IsComputed());
    EXPECT_EQ(environment.clears, std::vector<std::string>{"/data/site.dat"});
}

// A calibration ZPD of 256 moves the co-add ZPD from 272 to 256. That is what lets this scan in:
// its burst at 262 lies before 272 and could not be aligned there, but it is 6 samples past 256
// and within the 20 allowed from the calibration.
TEST_F(RawScanFixture, CalibrationAtTheAlignmentIndexCoAddsAtIt)
{
    ifg.PrepareForCollection();
    auto scan = Scan(262);
    Add(scan, Calibration(256));
    EXPECT_TRUE(ifg.IsCalibrationAtAlignment());
    EXPECT_EQ(ifg.GetScanHeader().GetScansCoAdded(), 1);
    EXPECT_EQ(ifg.GetScanHeader().GetGain(), 4);
    EXPECT_EQ(ifg.GetCollectionBuffer().IndexOfMaxAbs(0, 2047), 256u);
    EXPECT_EQ(ifg.GetCoAddBuffer().IndexOfMaxAbs(0, 2079), 256u) << "co-add ZPD = alignment index";
}

// The first scan is copied (weight 1), the second averaged with weight 1/2, in volts.
TEST_F(RawScanFixture, CoAddIsARunningAverage)
{
    ifg.PrepareForCollection();
    // Without noise the sample at the burst is exactly the peak given, so the average can be
    // worked out by hand: (30000 + 28000) / 2 = 29000 counts.
    auto first = Scan(3000, 30000, 0);
    auto second = Scan(3000, 28000, 0);
    Add(first);
    const float afterFirst = ifg.GetCollectionBuffer()[256];
    EXPECT_FLOAT_EQ(afterFirst, 30000 * V());
    Add(second);
    EXPECT_EQ(ifg.GetScanHeader().GetScansCoAdded(), 2);
    EXPECT_FLOAT_EQ(ifg.GetCollectionBuffer()[256], 0.5f * (30000 + 28000) * V());
    // Offset from a co-add index to the raw sample that lands there: the burst at 3000 goes to
    // 272, so co-add point i comes from sample 2728 + i. The last point checked, 2079, reads
    // sample 4807 of 6144.
    const int D = 3000 - 272;
    for (int i : {0, 100, 1000, 2079})
        EXPECT_NEAR(ifg.GetCoAddBuffer()[i], 0.5f * V() * (first[D + i] + second[D + i]), 1e-6) << i;
}

// Each test rejects exactly what it should, with its text; a scan that would fail several is
// reported by the first in the fixed order only. A rejected scan changes neither buffer nor
// the co-added count.
TEST_F(RawScanFixture, EachTestRejectsWithItsText)
{
    struct Case {
        const char* name;
        std::function<std::vector<int32_t>()> scan;
        CCalibrationBlock calibration;
        std::function<std::string(const std::vector<int32_t>&)> text;
        bool beamBlocked = false;
    };
    // Disturbs samples 3750 to 3999, well away from the burst at 3000. A scale above 1 also adds
    // an alternating +1500 and -1500, which raises the spread but hardly moves the mean. With a
    // scale of 1 that term is multiplied by false and only the offset is left, which moves the
    // mean and keeps the spread. Each rejection can thus be provoked by itself.
    auto noisyWindow = [this](double scale, double offset) {
        auto s = Scan(3000);
        for (int i = 3750; i < 4000; ++i) s[i] = static_cast<int32_t>(s[i] * scale + offset + (i % 2 ? 1500 : -1500) * (scale > 1));
        return s;
    };
    // Worked numbers: the shifts are 50 and 100 samples against the 20 allowed. A burst at 200
    // lies before co-add index 272. One at 4400 would need samples 4128 to 6207 for 2080 co-add
    // points, but the scan ends at 6143. The beam-block threshold of 7864.32 counts is 3 % of the
    // full scale of 262144. In the second case the low burst would also count as blocked, yet
    // beamBlocked stays false, because the shift test comes first and ends the testing.
    const Case cases[] = {
        {"zpd shift", [&] { return Scan(3000); }, Calibration(2950),
         [](const auto&) { return std::string("Scan discarded, ZPD moved too far: Cal ZPD (2950) - New ZPD (3000) > 20"); }},
        {"shift before beam block", [&] { return Scan(3000, 1500); }, Calibration(2900),
         [](const auto&) { return std::string("Scan discarded, ZPD moved too far: Cal ZPD (2900) - New ZPD (3000) > 20"); }},
        {"too early to align", [&] { return Scan(200); }, {},
         [](const auto&) { return std::string("Scan discarded, unable to align ZPD for coadd: coadd ZPD = 272, New ZPD = 200"); }},
        {"too late to align", [&] { return Scan(4400); }, {},
         [](const auto&) { return std::string("Scan discarded, unable to align ZPD for coadd: coadd ZPD = 272, New ZPD = 4400"); }},
        {"beam blocked", [&] { return Scan(3000, 1500); }, {},
         [](const auto& s) { return Printf("Scan discarded, beam blocked: ZPD P-P Ampl (%.3g) < (%.3g)", Amplitude(s), 7864.32); },
         true},
        {"clipped", [&] {
             auto s = Scan(3000, 30000, 0);
             s[2999] = s[3000] = s[3001] = 131062;  // a flat top at the converter's limit
             return s;
         }, {},
         [](const auto&) { return std::string("Scan discarded, Clipped with ZPD magnitude of 131062"); }},
        {"noise", [&] { return noisyWindow(60.0, 0.0); }, {},
         [](const auto&) { return std::string("Scan discarded, noise detected at 3750: std dev ratio ("); }},
        {"mean step", [&] { return noisyWindow(1.0, 500.0); }, {},
         [](const auto&) { return std::string("Scan discarded, delta mean threshold exceeded at 3750: mean diff ("); }},
    };
    for (const auto& c : cases) {
        // Each case gets its own interferogram, so the counts and the empty buffers checked below
        // are due to its one scan. Add works on the fixture's ifg and cannot be used here.
        CInterferogram fresh;
        fresh.GetSourceParameters() = ifg.GetSourceParameters();
        fresh.SetDocumentPath("/data/site.dat");
        fresh.PrepareForCollection();
        // The environment and the recorder are shared by all cases and are emptied, or the
        // previous case's reports would be counted again.
        environment.blocks.clear();
        environment.sounds = 0;
        sandbox.recorder.Clear();
        auto scan = c.scan();
        CRawData block(static_cast<int32_t>(scan.size()), scan.data());
        CUserReport report;
        fresh.AddRawScan(block, c.calibration, environment, report);
        ShowUserReport(report);
        const auto statuses = sandbox.recorder.StatusTexts();
        ASSERT_EQ(statuses.size(), 1u) << c.name;
        const std::string expected = c.text(scan);
        // Only the beginning is compared, as long as the expected text: the noise and mean step
        // texts stop before measured values that the test does not predict.
        EXPECT_EQ(statuses[0].substr(0, expected.size()), expected) << c.name;
        EXPECT_EQ(fresh.GetScanHeader().GetScansDiscarded(), 1) << c.name;
        EXPECT_EQ(fresh.GetScanHeader().GetScansCoAdded(), 0) << c.name;
        EXPECT_FALSE(fresh.IsComputed()) << c.name;
        EXPECT_EQ(fresh.GetCollectionBuffer().IndexOfMaxAbs(0, 0), 0u);
        // The sample of greatest magnitude being zero proves the whole range from 0 to 32766 zero,
        // so nothing of the rejected scan has reached the buffer.
        EXPECT_EQ(fresh.GetCollectionBuffer()[fresh.GetCollectionBuffer().IndexOfMaxAbs(0, 32766)], 0.0f) << c.name;
        EXPECT_EQ(fresh.GetCoAddBuffer()[fresh.GetCoAddBuffer().IndexOfMaxAbs(0, 32766)], 0.0f) << c.name;
        EXPECT_EQ(environment.blocks.size(), c.beamBlocked ? 1u : 0u) << c.name;
        EXPECT_EQ(environment.sounds, c.beamBlocked ? 1 : 0) << c.name;
        if (c.beamBlocked) {
            EXPECT_EQ(environment.blocks[0].path, "/data/site.dat");
            // Amplitude works in counts, while the environment is given volts; hence the factor on
            // both values.
            EXPECT_FLOAT_EQ(environment.blocks[0].amplitude, Amplitude(scan) * fresh.GetVoltsPerCount());
            EXPECT_FLOAT_EQ(environment.blocks[0].threshold, 7864.32f * fresh.GetVoltsPerCount());
        }
    }
}

TEST_F(RawScanFixture, MinimumVoltage)
{
    // The setting has to be written before PrepareForCollection for the collection to use it. At
    // 0.5 % the beam-block threshold falls to 1310.72 counts, which this burst clears, and the
    // separate floor of 0.1 V, about 2621 counts, rejects the scan.
    WriteMachineProfileString("FtirRawScanAcceptanceParameters", "PercentageOfMaximumAmplitudeForBeamBlock", "0.5");
    ifg.PrepareForCollection();
    EXPECT_FLOAT_EQ(ifg.GetAcceptanceParameters().beamBlockPercentage, 0.5f);
    auto scan = Scan(3000, 1500);
    const float a = Amplitude(scan);
    Add(scan);
    EXPECT_EQ(sandbox.recorder.LastStatus(),
              Printf("Scan discarded, ZPD P-P voltage (%.3g) < threshold (%.3g volts)", a * V(), 0.1f));
}

// A ZPD sample above H - 18 that rises more than 10 counts over both neighbours is a peak; with
// one neighbour within 10 counts it is clipping.
TEST_F(RawScanFixture, SharpPeakIsNotClipping)
{
    ifg.PrepareForCollection();
    auto peak = Scan(3000, 30000, 0);
    // H is half the full scale, 131072, so the limit is 131054 and 131060 lies above it. Rising 20
    // counts over both neighbours makes it a peak; with 131055 on one side the rise there is only
    // 5, and the same sample counts as clipped.
    peak[3000] = 131060;
    peak[2999] = peak[3001] = 131040;
    Add(peak);
    EXPECT_EQ(ifg.GetScanHeader().GetScansCoAdded(), 1) << sandbox.recorder.LastStatus();
    auto flat = peak;
    flat[3001] = 131055;
    Add(flat);
    EXPECT_EQ(sandbox.recorder.LastStatus(), "Scan discarded, Clipped with ZPD magnitude of 131060");
}

// A search for the largest positive sample would stop at 1000, which is 2005 samples from the
// calibration's 3005, and the scan would be discarded. The minimum at 3000 is only 5 away.
TEST_F(RawScanFixture, NegativeCentreBurstSignLooksForTheMinimum)
{
    ifg.PrepareForCollection();
    auto scan = Scan(3000);
    for (auto& v : scan) v = -v;
    scan[1000] = 20000;  // a larger positive sample far from the burst
    Add(scan, Calibration(3005, -1));
    EXPECT_EQ(ifg.GetScanHeader().GetScansCoAdded(), 1) << sandbox.recorder.LastStatus();
    EXPECT_EQ(ifg.GetCentreBurstSign(), -1);
}

TEST_F(RawScanFixture, ScanNumberWrapsAfter65535)
{
    // Set before the collection is prepared, so that its first scan advances the number from 65535
    // to 0. The second scan belongs to the same collection and leaves it.
    ifg.GetScanHeader().SetScanNumber(65535);
    ifg.PrepareForCollection();
    auto scan = Scan(3000);
    Add(scan);
    EXPECT_EQ(ifg.GetScanHeader().GetScanNumber(), 0);
    Add(scan);
    EXPECT_EQ(ifg.GetScanHeader().GetScanNumber(), 0) << "advanced once per collection";
}

TEST_F(RawScanFixture, AlignmentModeTakesScansWholeAndUntested)
{
    ifg.SetAlignmentMode(true);
    ifg.PrepareForCollection();
    auto scan = Scan(100, 1500);  // would fail alignment and beam block
    Add(scan);
    EXPECT_EQ(ifg.GetScanHeader().GetScansCoAdded(), 1);
    // The sample stays at its raw index: no shift to the alignment index takes place, and the
    // point count is that of the whole raw scan.
    EXPECT_FLOAT_EQ(ifg.GetCollectionBuffer()[100], scan[100] * V());
    EXPECT_EQ(ifg.GetRawScanPointCount(), 6144);
}

namespace {
// What the views read of the frame an interferogram holds.
struct SHeldFrameReading {
    std::vector<uint8_t> scanHeader;
    int64_t time = 0;
    std::string stopTime;
    std::vector<float> samples;
    // Compares member by member, the samples by exact value: a frame given back has to be the same
    // one, not a close one.
    bool operator==(const SHeldFrameReading&) const = default;
};

SHeldFrameReading ReadHeldFrame(CInterferogram& ifg)
{
    // Both pointers lead into the interferogram, which the next collection changes, so the reading
    // keeps copies of what they point to.
    const uint8_t* header = ifg.GetScanHeader().Bytes();
    const float* samples = ifg.GetCollectionBuffer().GetData();
    return {std::vector<uint8_t>(header, header + CScanHdr::kSize), ifg.GetTime(nullptr),
            ifg.GetSourceParameters().Acquisition().GetStopTime(),
            std::vector<float>(samples, samples + CInterferogram::kBufferSize)};
}
} // namespace

// A collection that gives no frame leaves the frame kept before it, whatever it had received;
// one that is kept lets that frame go.
TEST_F(RawScanFixture, ADroppedCollectionGivesBackTheFrameKeptBeforeIt)
{
    CUserReport ignored;
    ifg.PrepareForCollection();
    // Two seeds give two different noise patterns, so the frame kept is a real average and not a
    // copy of one scan.
    for (unsigned seed : {1u, 2u}) {
        auto scan = Scan(3000, 30000, 20, seed);
        Add(scan, Calibration(3000));
    }
    environment.now = 1800000000;
    ifg.StampWeatherData(nullptr, environment, ignored);
    ifg.KeepCollection();
    const SHeldFrameReading kept = ReadHeldFrame(ifg);
    ASSERT_EQ(ifg.GetScanHeader().GetScansCoAdded(), 2);

    const struct {
        const char* name;
        std::function<void()> collect;
    } cases[] = {
        {"nothing received (the start failed)", [] {}},
        {"every scan discarded, then stamped",
         [&] {
             // A burst of 30 counts is far below the beam-block threshold of 7864.32, so the
             // collection ends without an accepted scan.
             auto blocked = Scan(3000, 30);
             Add(blocked, Calibration(3000));
             // Seven seconds after the kept frame's stamp, so that a time left over from the
             // dropped collection would show in the comparison.
             environment.now = 1800000007;
             ifg.StampWeatherData(nullptr, environment, ignored);
         }},
        {"prepared twice before its end",
         [&] {
             auto blocked = Scan(3000, 30);
             Add(blocked, Calibration(3000));
             // The second preparation must not take the unfinished collection for the frame to go
             // back to: the drop has to return the one kept before the first preparation.
             ifg.PrepareForCollection();
         }},
    };
    for (const auto& c : cases) {
        ifg.PrepareForCollection();
        c.collect();
        // Guards the test itself: if preparing and collecting had left the reading as it was, the
        // equality after the drop would prove nothing. In the first case preparing alone has to
        // make the difference.
        EXPECT_NE(ReadHeldFrame(ifg), kept) << c.name << ": the collection changed nothing to give back";
        EXPECT_TRUE(ifg.DropCollection()) << c.name;
        EXPECT_EQ(ReadHeldFrame(ifg), kept) << c.name;
        EXPECT_EQ(ifg.GetScanHeader().GetScanNumber(), 1) << c.name;
        // The first drop used up the frame set aside, so a second one has nothing to give back and
        // says so.
        EXPECT_FALSE(ifg.DropCollection()) << c.name << ": dropped once";
    }

    // A kept collection is the frame held: nothing is given back after it.
    ifg.PrepareForCollection();
    auto next = Scan(3000, 30000, 20, 3);
    Add(next, Calibration(3000));
    ifg.KeepCollection();
    const SHeldFrameReading second = ReadHeldFrame(ifg);
    EXPECT_FALSE(ifg.DropCollection());
    EXPECT_EQ(ReadHeldFrame(ifg), second);
    // The views showed scan 1 after each drop, but the count goes on from the two dropped
    // collections that began (2 and 3), as it does without a drop: the stored numbers keep their
    // gaps.
    EXPECT_EQ(ifg.GetScanHeader().GetScanNumber(), 4);
}
