#pragma once
// Absorbance (kind 3) and transmittance (kind 4): formed from a signal and a background single
// beam on the spectrum's own grid; the absorbance's baseline offset correction and the opacity
// test that quantification uses to detect a blocked or saturated path.

#include "core/spectra/spectrum.h"

#include <string>

class CAbsorbance : public CSpectrum {
public:
    CAbsorbance();
    explicit CAbsorbance(const CSpectrum& other);
    CAbsorbance(int n, const CSpectrum& templ);
    CAbsorbance(double x1, double x2, const CSpectrum& templ);

    // -log10(signal / background) over this spectrum's axis. Incompatible ranges are reported
    // (status message, logged) and leave the points as they were, marked as not computed.
    void ComputeFromSingleBeams(const CSpectrum* signal, const CSpectrum* background, bool correctBaseline);
    void CorrectBaselineOffset();
    // More than 75 % of the points of 750-1250, 1950-2150 and 2400-2900 cm-1 above 0.5.
    bool IsMostlyOpaque() const;
    // Opens the file in the own file object and reads frame 1 of an absorbance file.
    bool ReadFromFile(const std::string& path);
};

class CTransmittance : public CSpectrum {
public:
    CTransmittance();
    CTransmittance(int n, const CSpectrum& templ);

    // 100 x signal / background in percent, limited to -1000..1000; incompatible ranges as for
    // the absorbance.
    void ComputeFromSingleBeams(const CSpectrum* signal, const CSpectrum* background);
};
