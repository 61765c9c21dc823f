#pragma once
// The spectra of a data document's current frame: the spectrum whose frames it processes or
// shows, its background, and the spectra one frame's processing makes. The saved kinds name
// five of them (0 signal interferogram, 1 background single beam, 2 signal single beam,
// 3 absorbance, 4 transmittance).

#include <memory>

class CAbsorbance;
class CArbitrarySpectrum;
class CInterferogram;
class CSingleBeam;
class CSpectrum;
class CTransmittance;

class CFrameSpectra {
public:
    CFrameSpectra();
    ~CFrameSpectra();
    CFrameSpectra(const CFrameSpectra&) = delete;
    CFrameSpectra& operator=(const CFrameSpectra&) = delete;

    // The saved kind's spectrum; none for any other kind.
    CSpectrum* GetKindSpectrum(int kind) const;
    // The spectrum that is written to the kind's data file (kind 3: the absorbance as it was
    // before the results-modifying chain).
    CSpectrum* GetSpectrumToSave(int kind) const;
    // True with the slot 0 to 4 when the spectrum is one of the five saved kinds.
    bool GetSpectrumSlot(const CSpectrum* spectrum, int* slot) const;

    // One of the spectra below (or the interferogram the document opened), not owned here.
    CSpectrum* processingSource = nullptr;
    CSpectrum* background = nullptr;
    std::unique_ptr<CInterferogram> signalInterferogram;
    std::unique_ptr<CInterferogram> backgroundInterferogram;
    std::unique_ptr<CSingleBeam> signalSingleBeam;
    std::unique_ptr<CSingleBeam> backgroundSingleBeam;
    std::unique_ptr<CAbsorbance> absorbance;
    std::unique_ptr<CTransmittance> transmittance;
    std::unique_ptr<CArbitrarySpectrum> arbitrarySpectrum;
    std::unique_ptr<CAbsorbance> absorbanceBeforeModifying;
};
