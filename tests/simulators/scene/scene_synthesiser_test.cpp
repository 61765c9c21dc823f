/*
 * Checks the synthetic spectra from the single line up to the raw detector scan. Bands are first
 * expanded into lines and the lines spread over a grid of bins; the scene tests then use those two
 * functions as the reference for the transmission. The last test follows the centre burst through
 * the interferogram and the raw scan, changing one set of options step by step, so each check
 * there depends on the options left by the ones before it.
 */
#include "simulators/scene/band_model.h"
#include "simulators/scene/scene_synthesiser.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

TEST(BandModel, RigidRotorBranchesAndPopulations)
{
    CRigidRotorBand band{2000.0, 2.0, 10.0, 0.1, false, 40};
    const auto lines = BandLines(band);
    double total = 0;
    for (const auto& l : lines) total += l.strength;
    // The line strengths are shares of the band strength of 10, so they must add up to it however
    // many lines are kept.
    EXPECT_NEAR(total, 10.0, 1e-9);
    // R(0) at origin + 2B, P(1) at origin - 2B, no line at the origin without a Q branch.
    auto at = [&](double nu) {
        return std::find_if(lines.begin(), lines.end(), [&](const CSpectralLine& l) { return std::fabs(l.position - nu) < 1e-9; });
    };
    EXPECT_NE(at(2004.0), lines.end());
    EXPECT_NE(at(1996.0), lines.end());
    EXPECT_EQ(at(2000.0), lines.end());
    // The strongest R line near J = sqrt(kT / 2hcB) - 1/2 (about 7 for B = 2 at 296 K).
    const auto strongest = std::max_element(lines.begin(), lines.end(),
                                            [](const CSpectralLine& a, const CSpectralLine& b) { return a.strength < b.strength; });
    // Lines lie 2B = 4 apart. R(7) at 2032 gives 8 and P(7) at 1972 gives 7, so the range of 6 to
    // 9 covers the strongest line of either branch.
    const double j = std::fabs(strongest->position - 2000.0) / (2.0 * 2.0);
    EXPECT_GE(j, 6.0);
    EXPECT_LE(j, 9.0);

    band.qBranch = true;
    const auto withQ = BandLines(band);
    EXPECT_TRUE(std::any_of(withQ.begin(), withQ.end(), [](const CSpectralLine& l) { return l.position == 2000.0; }));
}

TEST(BandModel, LorentzLinesHoldTheirStrength)
{
    // 20000 bins of 0.1 cover 0 to 2000, which puts the line at 1000 in the middle, on bin 10000.
    std::vector<double> absorbance(20000, 0.0);
    AddLineAbsorbance({{1000.0, 2.0, 0.5}}, 1.5, 0.0, 0.1, absorbance);
    // Sum times bin width is the integral, expected to be amount times strength: 1.5 * 2.0 = 3.0.
    const double area = std::accumulate(absorbance.begin(), absorbance.end(), 0.0) * 0.1;
    EXPECT_NEAR(area, 3.0, 0.01);  // the far wings beyond the cut-off hold the rest
    // The peak of a Lorentz line is its area over pi times the half width: 3.0 / (pi * 0.5), about
    // 1.91.
    EXPECT_NEAR(absorbance[10000], 1.5 * 2.0 / (3.14159265358979 * 0.5), 1e-9);
}

TEST(SceneSynthesiser, TransmissionFollowsBeerLambert)
{
    CSceneSettings s;
    s.pointCount = 4096;
    CSceneGas gas;
    gas.band = {1000.0, 3.0, 20.0, 2.0, false, 30};
    gas.amount = 0.5;
    s.gases = {gas};
    const CSceneSynthesiser scene(s);
    const int P = 2 * scene.BinCount();
    const auto t = scene.Transmission(P);
    std::vector<double> absorbance(P / 2, 0.0);
    // The expected absorbance is built on the scene's own bin width, so that bin k means the same
    // position in both arrays.
    AddLineAbsorbance(BandLines(gas.band), 0.5, 0.0, scene.BinWidth(), absorbance);
    // Absorbance is to base ten: a value of 1 lets a tenth through. The step of 37 samples the
    // whole range without testing every bin.
    for (size_t k = 0; k < t.size(); k += 37) EXPECT_NEAR(t[k], std::pow(10.0, -absorbance[k]), 1e-12);
    const auto source = scene.SourceSpectrum(P);
    EXPECT_EQ(*std::max_element(source.begin(), source.end()), 1.0);
    EXPECT_LT(source[static_cast<size_t>(200 / scene.BinWidth())], 0.01) << "rolled off below the range";
    EXPECT_LT(source[static_cast<size_t>(5000 / scene.BinWidth())], 0.01) << "rolled off above the range";
}

TEST(SceneSynthesiser, InterferogramAndRawScans)
{
    CSceneSettings s;
    s.pointCount = 4096;
    const CSceneSynthesiser scene(s);
    const auto ifg = scene.Interferogram(300, 2.0);
    ASSERT_EQ(ifg.size(), 4096u);
    // Compared by magnitude, so that a negative burst would be found too; the check on the value
    // then settles the sign.
    const auto peak = std::max_element(ifg.begin(), ifg.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_EQ(peak - ifg.begin(), 300);
    EXPECT_FLOAT_EQ(*peak, 2.0f);

    CRawScanOptions o;
    o.burstIndex = 2500;
    // The negative sign turns the burst into the lowest sample, which is why the checks below look
    // for the minimum.
    o.sign = -1;
    o.peakCounts = 10000;
    o.dcOffset = 300;
    const auto raw = scene.RawScan(o);
    ASSERT_EQ(raw.size(), 4096u + 4096u);
    EXPECT_EQ(std::min_element(raw.begin(), raw.end()) - raw.begin(), 2500);
    EXPECT_EQ(raw[2500], -10000 + 300);

    // The sample of -9700 is cut to exactly -5000, so the limit applies after the offset is added.
    o.clipAt = 5000;
    const auto clipped = scene.RawScan(o);
    EXPECT_EQ(*std::min_element(clipped.begin(), clipped.end()), -5000);

    // Zero switches the limit off; the remaining 0.01 of the beam then gives 10000 * 0.01 = 100
    // counts, negative by the sign.
    o.clipAt = 0;
    o.dcOffset = 0;
    o.beamBlock = 0.01;
    const auto blocked = scene.RawScan(o);
    EXPECT_EQ(blocked[2500], -100);

    o.beamBlock = 1.0;
    o.noiseCounts = 20;
    const auto noisy = scene.RawScan(o), again = scene.RawScan(o);
    EXPECT_EQ(noisy, again) << "the seed makes a scan repeatable";
    double diff = 0;
    // Works on a copy, so the options keep their noise while the clean scan differs in nothing
    // else.
    const auto clean = scene.RawScan([&] { auto c = o; c.noiseCounts = 0; return c; }());
    // Subtracting the clean scan leaves the noise alone. The divisor 2000 below is the length of
    // this window and must change with it.
    for (size_t j = 6000; j < 8000; ++j) diff += std::pow(noisy[j] - clean[j], 2);
    EXPECT_NEAR(std::sqrt(diff / 2000), 20.0, 2.0);
}
