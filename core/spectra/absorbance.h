#pragma once
// Absorbance (kind 3) and transmittance (kind 4): formed from a signal and a background single
// beam on the spectrum's own grid; the absorbance's baseline offset correction and the opacity
// test that quantification uses to detect a blocked or saturated path.

#include "core/spectra/spectrum.h"
#include "platform/user_report.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CAbsorbance : public CSpectrum {
public:
    CAbsorbance();
    explicit CAbsorbance(const CSpectrum& other);
    CAbsorbance(int n, const CSpectrum& templ);
    CAbsorbance(double x1, double x2, const CSpectrum& templ);

    // -log10(signal / background) over this spectrum's axis. Incompatible ranges are reported
    // (a logged status line in the report) and leave the points as they were, marked as not
    // computed.
    void ComputeFromSingleBeams(const CSpectrum* signal, const CSpectrum* background, bool correctBaseline,
                                CUserReport& report);
    // The same at some points only: those of the index ranges (first and last included; parts
    // beyond the spectrum are left out) and those the baseline offset correction reads. Their
    // values are those ComputeFromSingleBeams gives; CompleteFromSingleBeams, given the same
    // single beams, forms the others. When the points formed are all equal the others are formed
    // at once, so that a spectrum left partial is never constant (IsConstant answers as for the
    // whole one). Incompatible ranges go into GetReport().
    // Gives out[0 .. last - first] the -log10(signal / background) of points first .. last where
    // the caller has them already, NaN where it has not: those are formed from the single beams.
    using KnownRatios = std::function<void(uint32_t first, uint32_t last, double* out)>;
    void ComputePointsFromSingleBeams(const CSpectrum* signal, const CSpectrum* background, bool correctBaseline,
                                      const std::vector<std::pair<uint32_t, uint32_t>>& ranges,
                                      const KnownRatios& known = {});
    void CompleteFromSingleBeams(const CSpectrum* signal, const CSpectrum* background);
    // Points are left to form.
    bool IsPartial() const { return m_partial; }
    // The -log10(signal / background) behind this absorbance at points first .. first + count - 1
    // of the signal's axis, when it was formed whole by ComputeFromSingleBeams from these two
    // single beams (and they have not changed since); the background's values at those points
    // into backgroundValues. NaN where it does not give the ratio to within rounding: a point
    // off its axis, opaque, or limited to 4. False (all NaN) when it was formed otherwise, or
    // when a point formed anew shows that the single beams have changed since.
    bool SignalPointRatios(const CSpectrum* signal, const CSpectrum* background, uint32_t first, uint32_t count,
                           double* ratios, double* backgroundValues) const;
    void CorrectBaselineOffset();
    // More than 75 % of the points of 750-1250, 1950-2150 and 2400-2900 cm-1 above 0.5.
    bool IsMostlyOpaque() const;
    // Opens the file in the own file object and reads frame 1 of an absorbance file; why it
    // could not is in GetReport().
    bool ReadFromFile(const std::string& path);

private:
    // The points the baseline offset correction reads; false when it does not apply.
    bool BaselineWindow(uint32_t& first, uint32_t& last) const;
    // The offset it subtracts (from the points of the window); false when it does not apply.
    bool BaselineOffset(double& offset) const;
    // -log10(signal / background) at points first .. last of this spectrum, then the offset.
    void FormPoints(const CSpectrum& signal, const CSpectrum& background, unsigned is, unsigned ib, uint32_t first,
                    uint32_t last, const KnownRatios& known = {});
    // When every point has the ratio of the first formed one, gives them its value and is whole.
    bool FillWhereTheRatioIsTheSame(const CSpectrum& signal, const CSpectrum& background, unsigned is, unsigned ib);

    bool m_partial = false;
    bool m_partOffsetApplies = false;
    double m_partOffset = 0.0;
    std::vector<std::pair<uint32_t, uint32_t>> m_formed;  // the points formed, ascending, apart
    // What the latest ComputeFromSingleBeams formed the whole spectrum from (null otherwise):
    // the single beams, their first indexes, the baseline offset subtracted.
    const CSpectrum* m_wholeSignal = nullptr;
    const CSpectrum* m_wholeBackground = nullptr;
    unsigned m_wholeSignalIndex = 0, m_wholeBackgroundIndex = 0;
    double m_wholeOffset = 0.0;
};

class CTransmittance : public CSpectrum {
public:
    CTransmittance();
    CTransmittance(int n, const CSpectrum& templ);

    // 100 x signal / background in percent, limited to -1000..1000; incompatible ranges as for
    // the absorbance.
    void ComputeFromSingleBeams(const CSpectrum* signal, const CSpectrum* background, CUserReport& report);
};
