#pragma once
// Stand-ins the chain tests put into a set: an algorithm with a chosen name, weight and run
// code that records its calls, a water-line alignment that records whether it was asked, an
// alignment engine that refuses, and an automatic-run algorithm; a class-0 interferogram of a
// synthesised scene.

#include "core/interferogram/interferogram.h"
#include "core/util/callback.h"
#include "core/util/float_array.h"
#include "platform/status_reporting.h"
#include "processing/alignment/water_line_alignment_algorithm.h"
#include "processing/framework/algorithm.h"
#include "processing/framework/automatic_run_algorithm.h"
#include "simulators/scene/scene_synthesiser.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct CFakeLog {
    std::vector<std::string> runs;    // names in run order
    std::vector<std::string> stored;  // names whose results were stored
};

class CFakeAlgorithm : public CAlgorithm, public IAutomaticRunAlgorithm {
public:
    CFakeAlgorithm(std::string name, float weight, int code, CFakeLog* log)
        : m_name(std::move(name)), m_weight(weight), m_code(code), m_log(log)
    {
        SetSelected(true);
    }
    std::string GetName() const override { return m_name; }
    std::unique_ptr<CAlgorithm> Clone() const override { return std::make_unique<CFakeAlgorithm>(*this); }
    bool StoreResults(CResults&) override
    {
        m_log->stored.push_back(m_name);
        return true;
    }
    bool WriteParameters(const std::string&) override { return true; }
    bool ReadParameters(const std::string&, const CSpiDataSourceDescription*) override { return true; }
    bool Setup(CSpectrum*, bool) override { return false; }
    bool Validate(CSpectrum*, const CFrequencyRange*, CToolBarProgressMeterCallback&) override { return true; }
    float GetConcentrationDeterminationWeight() const override { return m_weight; }
    float GetResultsModifyingWeight() const override { return m_weight; }
    float GetResultsProcessingWeight() const override { return m_weight; }
    int RunConcentrationDetermination(CSpectrum*, CFloatArray* work, CSpectrum*, CSpectrum*, CSpectrum*, CSpectrum*,
                                      CCallback*) override
    {
        lastWork = work;
        lastWorkCount = work ? work->GetCount() : 0;
        return Run();
    }
    int RunResultsModifying(CSpectrum*, CFloatArray*, CSpectrum*, CSpectrum*, CSpectrum*, CSpectrum*, CResults*,
                            CCallback*) override
    {
        return Run();
    }
    int RunResultsProcessing(CSpectrum*, CFloatArray*, CSpectrum*, CSpectrum*, CSpectrum*, CSpectrum*, CResults*,
                             CCallback*) override
    {
        return Run();
    }
    // Automatic run (as the NEA noise test has it).
    bool IsSelected() const override { return CAlgorithm::IsSelected() || automaticRun; }
    bool HasAutomaticRunWork() const override { return regions > 0; }
    void SetAutomaticRun(bool on) override { automaticRun = on; }
    bool GetAutomaticRun() const override { return automaticRun; }

    int regions = 0;
    bool automaticRun = false;
    CFloatArray* lastWork = nullptr;
    uint32_t lastWorkCount = 0;
    std::string said;   // a status line each run adds to the report, none when empty
    std::string shows;  // a status line each run shows itself, as older code still does

private:
    int Run()
    {
        m_log->runs.push_back(m_name);
        if (!shows.empty()) ShowStatusMessage(shows);
        if (!said.empty()) Report().StatusLine(said, true);
        return m_code;
    }
    std::string m_name;
    float m_weight;
    int m_code;
    CFakeLog* m_log;
};

// Passes the call on to the real alignment and remembers that it was made.
class CCountingAlignment : public CWaterLineAlignmentAlgorithm {
public:
    std::unique_ptr<CAlgorithm> Clone() const override { return std::make_unique<CCountingAlignment>(*this); }
    int AlignWaterLines(CSpectrum* source, CSingleBeam* beam, CSpectrum* background, CCallback* callback) override
    {
        ++calls;
        return CWaterLineAlignmentAlgorithm::AlignWaterLines(source, beam, background, callback);
    }
    int calls = 0;
};

// An alignment engine that leaves the single beam as it is and says so.
class CRefusingAlignmentEngine : public IWaterLineAlignment {
public:
    int Align(const std::vector<double>&, CSingleBeam&, CDoubleVector&, CCallback*, CUserReport& report) override
    {
        report.StatusLine("engine refused", true);
        return 0;
    }
};

// Records the progress calls: phases as "(p", ends as ")", progress as "d/t".
class CProgressTrace : public CCallback {
public:
    void BeginPhase(float percent) override
    {
        char b[32];
        std::snprintf(b, sizeof b, "(%g", percent);
        trace.push_back(b);
    }
    void EndPhase() override { trace.push_back(")"); }
    bool Progress(uint32_t done, uint32_t total) override
    {
        trace.push_back(std::to_string(done) + "/" + std::to_string(total));
        return true;
    }
    std::vector<std::string> trace;
};

inline constexpr double kClassZeroResolution = 15798.0 / 32768.0;

// A frame of points samples of the scene at the class-0 resolution (28671 is the station's).
inline void FillInterferogram(CInterferogram& frame, const CSceneSettings& settings, int points = 28671)
{
    CSceneSettings s = settings;
    s.pointCount = points;
    const CSceneSynthesiser scene(s);
    frame.GetSourceParameters().Axis().SetFrequencyAxis(kClassZeroResolution, points, 0.0, 1);
    const auto samples = scene.Interferogram(256, 1.5);
    std::copy(samples.begin(), samples.end(), frame.GetCollectionBuffer().GetData());
    frame.SetComputed(1);
}

inline CSceneSettings WaterScene(double laserShift = 0.0)
{
    CSceneSettings s;
    s.waterAmount = 4.0;
    s.laserWaveNumber = 15798.0 * (1.0 - laserShift);
    return s;
}
