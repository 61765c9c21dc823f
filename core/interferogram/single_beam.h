#pragma once
// CSingleBeam: the spectrum of data kind 2, computed from an interferogram by a phase-corrected
// transform (Mertz, or Forman in one or two passes). All single beams share one Forman and one
// Mertz object, made when first needed, made again when the point count or the pool changes,
// and deleted with the last single beam. Each carries its alignment-noise levels; the water-line alignment
// is the processing's engine, passed in by whoever aligns.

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
class CMemoryPool;
class CMertz;
class CSingleBeam;

// The water-line alignment of the processing chain: aligns a single beam on the water lines
// into out (the single beam's point count); non-zero on success, with why it failed in the report.
class IWaterLineAlignment {
public:
    virtual ~IWaterLineAlignment() = default;
    virtual int Align(const std::vector<double>& waterLinePositions, CSingleBeam& singleBeam, CDoubleVector& out,
                      CCallback* callback, CUserReport& report) = 0;
};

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
    // why in the report. The shared phase correction's buffers come from pool (none: a pool of
    // its own); the pool must outlive the single beams computed with it.
    bool ComputeFromInterferogram(const CInterferogram& interferogram, int method, CUserReport& report,
                                  CMemoryPool* pool = nullptr);
    // Replaces the data with the engine's alignment on the positions; false (data unchanged)
    // when there is no data or the engine could not align, with why in the report.
    bool AlignWaterLines(IWaterLineAlignment& engine, const std::vector<double>& waterLinePositions,
                         CCallback* callback, CUserReport& report);
    bool AlignWaterLinesWithDefaults(IWaterLineAlignment& engine, CCallback* callback, CUserReport& report);

    CAlignmentNoise& GetAlignmentNoise() { return m_alignmentNoise; }

    // The shared phase-correction objects (tests and diagnostics).
    static int GetLiveCount();
    static const CFormanPhaseCorrection* GetSharedForman();
    static const CMertz* GetSharedMertz();

private:
    bool Fail(const std::string& status, CUserReport& report);
    CAlignmentNoise m_alignmentNoise;
};
