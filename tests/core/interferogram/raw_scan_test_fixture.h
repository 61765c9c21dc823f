#pragma once
// A live interferogram of 2048 points (8 cm-1, raw scans of 6144 samples, 18-bit counts over
// 10 V) and synthesised raw scans of a plain source.

#include "core/interferogram/interferogram.h"
#include "core/util/raw_data.h"
#include "simulators/scene/scene_synthesiser.h"
#include "tests/core/interferogram/interferogram_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <vector>

class RawScanFixture : public ::testing::Test {
protected:
    static CSceneSettings SceneSettings()
    {
        CSceneSettings s;
        s.pointCount = 2048;
        return s;
    }

    void SetUp() override
    {
        auto& p = ifg.GetSourceParameters();
        p.Axis().SetResolution(8.0);
        p.Acquisition().Instrument().SetFullScaleCount(262144);
        p.Acquisition().Instrument().SetFullScaleVoltage(10.0f);
        ifg.SetDocumentPath("/data/site.dat");
    }

    // Raw scan with its burst at `burst`, 30000 counts high, white noise of 20 counts.
    std::vector<int32_t> Scan(int burst, double peak = 30000, double noise = 20, unsigned seed = 1,
                              int clipAt = 0)
    {
        CRawScanOptions o;
        o.burstIndex = burst;
        o.peakCounts = peak;
        o.noiseCounts = noise;
        o.seed = seed;
        o.clipAt = clipAt;
        return scene.RawScan(o);
    }

    // Hands the scan to the interferogram as the FTIR's block.
    void Add(std::vector<int32_t>& samples, const CCalibrationBlock& calibration = {})
    {
        CRawData block(static_cast<int32_t>(samples.size()), samples.data());
        CUserReport report;
        ifg.AddRawScan(block, calibration, environment, report);
        ShowUserReport(report);
    }

    float V() const { return ifg.GetVoltsPerCount(); }

    CTestSandbox sandbox;
    CTestInterferogramEnvironment environment{sandbox.Dir() + "/"};
    CInterferogram ifg;
    CSceneSynthesiser scene{SceneSettings()};
};
