/*
 * Computes single beam spectra from synthetic interferograms and checks the results, the failures
 * and the phase correction objects that all single beams share. Fill writes a frame and its
 * frequency axis, ComputeFromInterferogram turns it into a spectrum by the numbered method, and
 * messages are read from the sandbox's recorder. The shared objects live as long as some single
 * beam does, so the order in which beams are made and destroyed matters. Two further tests cover
 * water line alignment through a replaceable engine and the noise levels kept over successive
 * spectra.
 */
#include "core/fft/forman_phase_correction.h"
#include "core/fft/mertz.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/util/double_vector.h"
#include "core/util/float_array.h"
#include "simulators/scene/scene_synthesiser.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// An interferogram frame of the scene at the resolution that gives its point count.
void Fill(CInterferogram& ifg, int points, double resolution)
{
    CSceneSettings s;
    s.pointCount = points;
    s.zpdShift = 0.2;
    const CSceneSynthesiser scene(s);
    // Points and resolution have to fit together, or the frame is recentred before the transform.
    // The calls here keep their product at 16384: 4096 points at 4.0 and 2048 at 8.0.
    ifg.GetSourceParameters().Axis().SetFrequencyAxis(resolution, points, 0.0, 1);
    const auto samples = scene.Interferogram(256, 1.5);
    std::copy(samples.begin(), samples.end(), ifg.GetCollectionBuffer().GetData());
}

// Compares exactly, since a cleared spectrum holds true zeros. A spectrum without points also
// counts as zero, while a NaN does not.
bool AllZero(const CSpectrum& s)
{
    const CDoubleVector* d = s.GetData();
    for (uint32_t i = 0; i < d->GetCount(); ++i)
        if ((*d)[i] != 0.0) return false;
    return true;
}

}  // namespace

TEST(SingleBeam, ComputesWithEveryMethodAndSharesThePhaseCorrections)
{
    CTestSandbox sandbox;
    // The count is shared by the whole program. A beam left alive elsewhere would keep the shared
    // objects from being deleted and spoil the checks at the end.
    ASSERT_EQ(CSingleBeam::GetLiveCount(), 0);
    {
        // The inner scope destroys both beams before the last three checks, which need the count
        // back at zero.
        CInterferogram ifg;
        Fill(ifg, 4096, 4.0);
        ifg.GetScanHeader().SetScanNumber(77);
        ifg.GetSourceParameters().Acquisition().SetDate("12/09/26");
        CSingleBeam a, b;
        EXPECT_EQ(CSingleBeam::GetLiveCount(), 2);
        for (int method : {0, 1, 2}) {
            ASSERT_TRUE(a.ComputeFromInterferogram(ifg, method, CShownReport())) << method << " " << sandbox.recorder.LastStatus();
            EXPECT_TRUE(a.IsComputed());
            EXPECT_EQ(a.GetPointCount(), 4096);
            EXPECT_EQ(a.GetScanHeader().GetScanNumber(), 77);
            EXPECT_EQ(a.GetSourceParameters().Acquisition().GetDate(), "12/09/26");
            const CDoubleVector& d = *a.GetData();
            // A positive maximum rules out the all-zero spectrum that a failed computation leaves.
            EXPECT_GT(*std::max_element(d.GetValues(), d.GetValues() + 4096), 0.0);
        }
        // Made while a was computed. That b then finds the same address shows the object belongs
        // to the class and not to one beam. Once the size changes this pointer is out of date, so
        // the later check asks for the object again.
        const CFormanPhaseCorrection* forman = CSingleBeam::GetSharedForman();
        ASSERT_NE(forman, nullptr);
        ASSERT_NE(CSingleBeam::GetSharedMertz(), nullptr);
        ASSERT_TRUE(b.ComputeFromInterferogram(ifg, 1, CShownReport()));
        EXPECT_EQ(CSingleBeam::GetSharedForman(), forman) << "same size: same object";

        CInterferogram smaller;
        Fill(smaller, 2048, 8.0);
        ASSERT_TRUE(b.ComputeFromInterferogram(smaller, 1, CShownReport()));
        EXPECT_EQ(CSingleBeam::GetSharedForman()->GetPointCount(), 2048) << "re-made for the new size";
    }
    EXPECT_EQ(CSingleBeam::GetLiveCount(), 0);
    EXPECT_EQ(CSingleBeam::GetSharedForman(), nullptr) << "deleted with the last single beam";
    EXPECT_EQ(CSingleBeam::GetSharedMertz(), nullptr);
}

// A frame with more points than its resolution implies is recentred before the transform.
TEST(SingleBeam, RecentresAFrameOfUnexpectedLength)
{
    CTestSandbox sandbox;
    CInterferogram ifg;
    Fill(ifg, 4096, 4.0);
    CInterferogram longer;
    longer.GetSourceParameters().Axis().SetFrequencyAxis(4.0, 6000, 0.0, 1);
    // Placed 900 points in, the burst moves from 256 to 1156. A resolution of 4.0 implies 4096
    // points, not 6000, so the computation has to find the burst and cut the matching stretch, 900
    // to 4995. The spectrum then equals that of the frame computed directly.
    std::copy(ifg.GetCollectionBuffer().GetData(), ifg.GetCollectionBuffer().GetData() + 4096,
              longer.GetCollectionBuffer().GetData() + 900);
    CSingleBeam fromLonger, direct;
    ASSERT_TRUE(fromLonger.ComputeFromInterferogram(longer, 1, CShownReport()));
    ASSERT_TRUE(direct.ComputeFromInterferogram(ifg, 1, CShownReport()));
    for (int k = 0; k < 4096; k += 211) EXPECT_NEAR((*fromLonger.GetData())[k], (*direct.GetData())[k], 1e-6) << k;
}

// A failed computation leaves an all-zero spectrum that is not marked computed.
TEST(SingleBeam, FailuresLeaveNothingMarkedComputed)
{
    CTestSandbox sandbox;
    CInterferogram ifg;
    Fill(ifg, 4096, 4.0);
    CSingleBeam sb;
    // A good result comes first, so that the failure has something to clear: both the mark and the
    // old values have to go.
    ASSERT_TRUE(sb.ComputeFromInterferogram(ifg, 1, CShownReport()));
    ASSERT_TRUE(sb.IsComputed());

    // Has a valid frequency axis but no samples written, so it is the data that makes the
    // computation fail.
    CInterferogram flat;
    flat.GetSourceParameters().Axis().SetFrequencyAxis(4.0, 4096, 0.0, 1);
    EXPECT_FALSE(sb.ComputeFromInterferogram(flat, 1, CShownReport()));
    EXPECT_EQ(sandbox.recorder.LastStatus(), "Data Error Detected in FORMAN");
    EXPECT_FALSE(sb.IsComputed());
    EXPECT_TRUE(AllZero(sb));

    // Computed again so that the mark is set once more before method 0 fails; otherwise the check
    // would only see what the method 1 failure left.
    ASSERT_TRUE(sb.ComputeFromInterferogram(ifg, 0, CShownReport()));
    EXPECT_FALSE(sb.ComputeFromInterferogram(flat, 0, CShownReport()));
    EXPECT_EQ(sandbox.recorder.LastStatus(), "Data Error Detected in MERTZ");
    EXPECT_FALSE(sb.IsComputed());

    // An unknown method is refused even with good data, and is reported in a message box instead
    // of on the status line.
    EXPECT_FALSE(sb.ComputeFromInterferogram(ifg, 3, CShownReport()));
    EXPECT_EQ(sandbox.recorder.BoxTexts().back(), "Unknown single beam type: 3");
}

TEST(SingleBeam, AlignmentGoesThroughTheGivenEngine)
{
    class CShift : public IWaterLineAlignment {
    public:
        int Align(const std::vector<double>& positions, CSingleBeam& beam, CDoubleVector& out, CCallback*,
                  CUserReport& report) override
        {
            seen = positions.size();
            // Written before success is decided, so a failing run also fills the output, here with
            // 4.0. That makes the later check for 3.0 meaningful.
            for (uint32_t i = 0; i < out.GetCount(); ++i) out[i] = (*beam.GetData())[i] + 1.0;
            if (!succeed) report.StatusLine("not aligned", true);
            return succeed;
        }
        size_t seen = 0;
        int succeed = 1;
    };
    CTestSandbox sandbox;
    CShift engine;
    CUserReport report;
    CSingleBeam sb;
    EXPECT_FALSE(sb.AlignWaterLinesWithDefaults(engine, nullptr, report)) << "no data";
    ASSERT_TRUE(sb.AllocateData(8));
    sb.Fill(2.0);
    EXPECT_TRUE(sb.AlignWaterLinesWithDefaults(engine, nullptr, report));
    // The defaults supply 20 line positions; the engine sees them only as the vector it is given.
    EXPECT_EQ(engine.seen, 20u);
    EXPECT_EQ((*sb.GetData())[3], 3.0);
    // The same report went through the refused call without data, so that refusal is told by the
    // return value alone.
    EXPECT_TRUE(report.IsEmpty());
    engine.succeed = 0;
    EXPECT_FALSE(sb.AlignWaterLines(engine, {2600.0}, nullptr, report));
    EXPECT_EQ((*sb.GetData())[3], 3.0) << "a failed alignment leaves the data";
    ASSERT_EQ(report.Messages().size(), 1u) << "the engine's why reaches the caller";
    EXPECT_EQ(report.Messages()[0].text, "not aligned");
    EXPECT_TRUE(sandbox.recorder.StatusTexts().empty()) << "nothing shown by the single beam";
}

TEST(AlignmentNoise, CurrentAndPeakLevels)
{
    CTestSandbox sandbox;
    CSingleBeam sb;
    // The regions are given as positions on the frequency axis, from 2480 and up to 4420 for the
    // two limits checked, so the axis has to be set before Update can find their points.
    sb.GetSourceParameters().Axis().SetFrequencyAxis(2.0, 8192, 0.0, 2);
    ASSERT_TRUE(sb.AllocateData(8192));
    CAlignmentNoise noise;
    EXPECT_EQ(noise.GetRegion(1).GetStart(), 2480.0f);
    EXPECT_EQ(noise.GetRegion(2).GetEnd(), 4420.0f);
    EXPECT_EQ(noise.GetRegion(0).GetThreshold(), 0.001);
    // A constant spectrum has the same level in whichever points a region covers. The second,
    // lower fill then separates the two outputs: current follows it down to 0.5 while peak holds
    // 0.7.
    sb.Fill(0.7);
    EXPECT_TRUE(noise.Update(sb));
    sb.Fill(0.5);
    noise.Update(sb);
    EXPECT_DOUBLE_EQ(noise.GetOutput(0).current, 0.5);
    EXPECT_DOUBLE_EQ(noise.GetOutput(0).peak, 0.7);
}
