#pragma once
// The engine of adaptive background filtering: keeps the background single beam of a live run
// up to date, frame by frame.
//
// A frame is averaged into the background B only when nothing but the tagged chemicals was
// detected in it (those are subtracted first) and its mean uncertainty is not unusually large.
// Frames taken while the wind blew from the upwind sector (the second and later of a row) are
// also averaged into an upwind background U. Every eighth accepted frame B is quantified
// against U; a chemical found in B that way means B has taken up a plume, and B is replaced by
// U. Averages are running means for their first eight frames and 7/8 exponential averages
// after that.

#include "platform/user_report.h"
#include "processing/background-filter/adaptive_background_filtering_output.h"

#include <memory>
#include <string>
#include <vector>

class CAbsorbance;
class CAdaptiveBackgroundFilteringAlgorithmParameters;
class CCallback;
class CCLSAlgorithm;
class CResults;
class CSingleBeam;
class CSpectrum;

// The sector runs clockwise from lower to upper, both included; it contains north when lower
// is above upper.
bool IsInUpwindSector(float direction, float lower, float upper);
// Wind faster than 1.0 from inside the sector.
bool IsUpwindWind(float speed, float direction, float lower, float upper);

class CAdaptiveBackgroundFilteringEngine {
public:
    // Frames per background check, and frames of a running mean before exponential averaging.
    static constexpr int kFramesPerCheck = 8;

    CAdaptiveBackgroundFilteringEngine();
    ~CAdaptiveBackgroundFilteringEngine();
    CAdaptiveBackgroundFilteringEngine(const CAdaptiveBackgroundFilteringEngine&) = delete;
    CAdaptiveBackgroundFilteringEngine& operator=(const CAdaptiveBackgroundFilteringEngine&) = delete;

    // One frame: the signal single beam S, the frame's results record R, the background single
    // beam B and the absorbance A (all changed in place). False when the frame cannot be
    // processed at all (missing inputs, no memory); true otherwise, also when the update was
    // skipped, which the output and a logged status message tell.
    bool Run(CCLSAlgorithm* cls, CSpectrum* signal, CResults* record, CSpectrum* background, CSpectrum* absorbance,
             CAdaptiveBackgroundFilteringOutput& output, CCallback* callback);

    // Subtracts the detected tagged chemicals' references, scaled to their concentrations, from
    // A and rebuilds S from B and the corrected A. False when a chemical has no CLS entry in
    // the header, its reference cannot be read or is of another resolution class; A is then
    // partly corrected and S unchanged.
    bool RemoveTaggedChemicals(CSpectrum* background, CResults* record, CSpectrum* signal, CSpectrum* absorbance);
    // Averages S into U when the frame is the second or later of a row of upwind frames. True
    // when U was updated.
    bool UpdateUpwindBackground(CSpectrum* signal, CResults* record, CSpectrum* background);
    // Enters the frame's mean uncertainty m into the average: once exponential, a := (min(m,
    // 5a) + 7a) / 8, before that the running mean. True when the frame passes the test made
    // before the update (always while the average is a running mean, else m < 1.5 a).
    bool EnterUncertainty(double meanUncertainty);

    bool IsBackgroundExponential() const { return m_backgroundExponential; }
    int GetBackgroundUpdateCount() const { return m_backgroundUpdateCount; }
    const CSingleBeam* GetUpwindBackground() const { return m_upwindBackground.get(); }
    int GetUpwindUpdateCount() const { return m_upwindUpdateCount; }
    bool IsUpwindExponential() const { return m_upwindExponential; }
    bool WasPreviousFrameUpwind() const { return m_previousFrameUpwind; }
    double GetAverageUncertainty() const { return m_averageUncertainty; }
    int GetUncertaintySampleCount() const { return m_uncertaintySampleCount; }
    bool IsUncertaintyExponential() const { return m_uncertaintyExponential; }
    const CCLSAlgorithm* GetClsCopy() const { return m_clsCopy.get(); }
    // The logged status lines of the steps taken or skipped and the CLS copy's messages, in
    // order, for the algorithm to pass on.
    CUserReport& Report() { return m_report; }

private:
    void Say(const std::string& text) { m_report.StatusLine(text, true); }
    void TakeClsCopyReport();
    // Makes the CLS copy, U and W at first use; false after the memory message.
    bool MakeWorkObjects(CCLSAlgorithm& cls, CSpectrum& background, CSpectrum& absorbance);
    // Reruns the CLS copy on the corrected absorbance and puts its results, without the tagged
    // chemicals, into the record.
    void RequantifyWithoutTaggedChemicals(CResults& record, CSpectrum& absorbance, CCallback* callback);
    // Quantifies B against U; true when a chemical shows up in B.
    bool CheckBackgroundAgainstUpwind(CResults& record, CSpectrum& background);
    void ReplaceBackgroundWithUpwind(CSpectrum& background, CAdaptiveBackgroundFilteringOutput& output);

    bool m_backgroundExponential = false;
    int m_backgroundUpdateCount = 0;
    std::unique_ptr<CSingleBeam> m_upwindBackground;
    std::unique_ptr<CCLSAlgorithm> m_clsCopy;
    std::unique_ptr<CAbsorbance> m_work;
    int m_upwindUpdateCount = 0;
    bool m_upwindExponential = false;
    bool m_previousFrameUpwind = false;
    double m_averageUncertainty = 0.0;
    int m_uncertaintySampleCount = 0;
    bool m_uncertaintyExponential = false;
    CUserReport m_report;
};
