#pragma once
// CSingleBeam: the spectrum of data kind 2, computed from an interferogram by a phase-corrected
// transform (Mertz, or Forman in one or two passes). All single beams share one Forman and one
// Mertz object, made when first needed, made again when the point count changes, and deleted
// with the last single beam. Each carries the water-line alignment (built by the processing
// chain and reached through IWaterLineAlignment) and its alignment-noise levels.

#include "core/interferogram/alignment_noise.h"
#include "core/interferogram/water_lines.h"
#include "core/spectra/spectrum.h"
#include "platform/user_report.h"

#include <functional>
#include <memory>
#include <vector>

class CCallback;
class CDoubleVector;
class CFormanPhaseCorrection;
class CInterferogram;
class CMertz;
class CSingleBeam;

// The water-line alignment of the processing chain: aligns a single beam on the water lines
// into out (the single beam's point count); non-zero on success (it reports its own failures).
class IWaterLineAlignment {
public:
    virtual ~IWaterLineAlignment() = default;
    virtual int Align(const std::vector<double>& waterLinePositions, CSingleBeam& singleBeam, CDoubleVector& out,
                      CCallback* callback) = 0;
};
using WaterLineAlignmentFactory = std::function<std::unique_ptr<IWaterLineAlignment>()>;
// The processing chain installs the factory of its alignment; without one, single beams
// cannot be aligned.
void InstallWaterLineAlignmentFactory(WaterLineAlignmentFactory factory);

class CSingleBeam : public CSpectrum {
public:
    enum PhaseMethod { kMertz = 0, kFormanOnePass = 1, kFormanTwoPasses = 2 };

    CSingleBeam();
    explicit CSingleBeam(const CSpectrum& other);
    CSingleBeam(int n, const CSpectrum& templ);
    CSingleBeam(const CSingleBeam& other);
    ~CSingleBeam() override;
    CSingleBeam& operator=(const CSingleBeam& other);

    // The single beam of the interferogram; false (all points 0, not computed) on failure, with
    // why in the report.
    bool ComputeFromInterferogram(const CInterferogram& interferogram, int method, CUserReport& report);
    // The same, showing the report at once, for the callers that have no report to pass on.
    bool ComputeFromInterferogram(const CInterferogram& interferogram, int method);
    bool AlignWaterLines(const std::vector<double>& waterLinePositions, CCallback* callback);
    bool AlignWaterLinesWithDefaults(CCallback* callback);

    CAlignmentNoise& GetAlignmentNoise() { return m_alignmentNoise; }
    IWaterLineAlignment* GetWaterLineAlignment() { return m_alignment.get(); }

    // The shared phase-correction objects (tests and diagnostics).
    static int GetLiveCount();
    static const CFormanPhaseCorrection* GetSharedForman();
    static const CMertz* GetSharedMertz();

private:
    bool Fail(const std::string& status, CUserReport& report);
    std::unique_ptr<IWaterLineAlignment> m_alignment;
    CAlignmentNoise m_alignmentNoise;
};
