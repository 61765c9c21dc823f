#pragma once
// CWaterLineAlignment: corrects the wavenumber scale of a single beam on the water lines. Each
// line's position is found to 1/64 of a point in an 8-point window (baseline-divided, Fourier-
// interpolated 64-fold); the offsets, without the two lowest and two highest, are fitted as
// proportional to wavenumber; four fixed regions are then resampled through a 64-fold Fourier
// interpolation so that every feature returns to its nominal wavenumber. Points outside the
// regions keep their values. The engine keeps nothing between calls but the pool its work
// buffers come from.

#include "core/interferogram/single_beam.h"
#include "core/util/memory_pool.h"

#include <vector>

class CCallback;
class CDoubleVector;
class CSpectrum;
class CWaterLineAlignmentAlgorithmParameters;

// One row of the region table: where a region starts and how many points it has.
struct CWaterLineAlignmentRegion {
    double start = 0.0;  // cm-1
    int points = 0;
};

class CWaterLineAlignment : public IWaterLineAlignment {
public:
    static constexpr int kWindowPoints = 8;
    static constexpr int kInterpolationFactor = 64;
    static constexpr double kOffsetLimit = 192.0;  // interpolation steps (3 points)
    static constexpr int kGuardPoints = 192;       // between a shifted region and its neighbours
    static constexpr int kTrimmedAtEachEnd = 2;

    // The work buffers and transforms draw from pool (none: a pool of the engine's own).
    explicit CWaterLineAlignment(CMemoryPool* pool = nullptr) : m_pool(pool) {}
    // The pool it was made with; null when it has its own.
    CMemoryPool* GetGivenPool() const { return m_pool.Given(); }

    // The four regions, before placing them on a spectrum.
    static const std::vector<CWaterLineAlignmentRegion>& DefaultRegions();

    // Aligns the spectrum into output (its own point count, not its own data vector). False
    // when the spectrum cannot be aligned; output is then not to be used. Coarser than the
    // nominal 0.5 cm-1 class the spectrum is not aligned (false, no message).
    // Why it failed, and the regions it could not place, go to the report as logged status lines.
    bool Align(const CWaterLineAlignmentAlgorithmParameters& parameters, const CSpectrum& spectrum,
               CDoubleVector& output, CCallback* callback, CUserReport& report);
    bool Align(const std::vector<double>& positions, const CSpectrum& spectrum, CDoubleVector& output,
               CCallback* callback, CUserReport& report);
    // The single beam's hook: non-zero when aligned.
    int Align(const std::vector<double>& positions, CSingleBeam& singleBeam, CDoubleVector& output,
              CCallback* callback, CUserReport& report) override;

    // Rewrites the interior points of one region of output with the spectrum's points
    // interpolated factor-fold and read back at their positions shifted by slope (steps per
    // cm-1) x wavenumber. False when the spectrum or output has no values or the region does
    // not lie in the spectrum. std::bad_alloc when no work buffer can be had.
    bool ResampleRegion(double start, int points, double slope, int factor, const CSpectrum& spectrum,
                        CDoubleVector& output, CCallback* callback);

    // --- the steps, open to tests ---------------------------------------------------------
    // The offset (interpolation steps, positive above the nominal wavenumber) of the line at
    // position; false, with why in the report, when no window can be formed or its baseline
    // fails. The transforms draw from pool (none: a pool of this call's own).
    static bool FindLineOffset(double position, const CSpectrum& spectrum, double& offset, CUserReport& report,
                               CMemoryPool* pool = nullptr);
    // Places the regions on the spectrum's range (first, last, point spacing dx), reporting
    // and dropping those that cannot be placed.
    static std::vector<CWaterLineAlignmentRegion> PlaceRegions(std::vector<CWaterLineAlignmentRegion> regions,
                                                                double first, double last, double dx,
                                                                CUserReport& report);
    // The slope through the origin of the offsets sorted ascending, without the two lowest
    // and two highest; false, with why in the report, with 4 or fewer entries or a zero sum.
    struct CLineOffset {
        double position;
        double offset;
    };
    static void SortOffsets(std::vector<CLineOffset>& entries);
    // No offset beyond 192 steps either way (exactly 192 passes).
    static bool WithinOffsetLimit(const std::vector<CLineOffset>& entries);
    static bool FitSlope(const std::vector<CLineOffset>& sorted, double& slope, CUserReport& report);

private:
    CWorkPool m_pool;
};
