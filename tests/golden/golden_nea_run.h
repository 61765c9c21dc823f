#pragma once
// A NEA noise run as the station makes it: each frame's single beam through the NEA noise
// algorithm, its output stored into the frame's results as the record is filled. The frames are
// single beams of 500 .. 5000 cm-1 (0.5 cm-1 apart) with a slope, a drift and white noise whose
// level changes slowly over the run, so that the statistics have something to tell.

#include "analysis/nea/nea_noise_algorithm.h"
#include "analysis/nea/nea_noise_results.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "tests/analysis/nea/nea_test_support.h"
#include "tests/golden/golden_fixtures.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

class CGoldenNeaRun {
public:
    CGoldenNeaRun()
    {
        RegisterNeaNoiseResultsParts();
        m_nea.SetSelected(true);
        SetNeaNoiseParameters(m_header, m_nea.GetParameters());
        m_record = std::make_unique<CResults>(&m_header, 0, 0, 0);
    }

    // Frame k (from 1, in order): collected, measured and stored. The frame's output.
    CNeaNoiseOutput RunFrame(int k)
    {
        CGoldenSequence noise(1000u + static_cast<uint64_t>(k));
        const double level = 1e-3 * (1.0 + 0.5 * std::sin(k / 37.0));
        const double drift = 1.0 + 2e-3 * std::sin(k / 53.0);
        CSingleBeam frame = SingleBeam(
            [&](double x) { return drift * (1.0 + 1e-4 * (x - 500.0)) * (1.0 + level * noise.Next()); }, 32);
        EXPECT_EQ(m_nea.RunConcentrationDetermination(&frame, nullptr, &frame, nullptr, nullptr, nullptr, nullptr),
                  kRunSuccess)
            << "frame " << k;
        EXPECT_TRUE(m_nea.StoreResults(*m_record)) << "frame " << k;
        return m_nea.GetOutput();
    }

    CNeaNoiseResults* Results() { return GetNeaNoiseResults(*m_record); }

private:
    CTestSandbox m_box;
    CNeaNoiseAlgorithm m_nea;
    CResultHdr m_header;
    std::unique_ptr<CResults> m_record;
};
