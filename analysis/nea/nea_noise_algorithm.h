#pragma once
// CNeaNoiseAlgorithm: algorithm 4 of every set, "NEA Noise". Each frame's signal single beam is
// ratioed against the one of the frame before; the frame-to-frame absorbance, ideally flat near
// zero, is fitted by a straight line over each region, giving its residual noise, its bias at
// the region's centre and its slope. A setup file only records whether the test is selected.
// The test also runs unselected while its automatic-run flag is set (the processing run sets it
// when the frames come with what it needs and a region is left).

#include "analysis/nea/nea_noise_parameters.h"
#include "processing/framework/algorithm.h"
#include "processing/framework/automatic_run_algorithm.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CAbsorbance;
class CSingleBeam;

class CNeaNoiseAlgorithm : public CAlgorithm, public IAutomaticRunAlgorithm {
public:
    static constexpr char kSectionName[] = "[NEA_NOISE_PARAMETERS]";

    CNeaNoiseAlgorithm();
    ~CNeaNoiseAlgorithm() override;

    // Selected, or running automatically.
    bool IsSelected() const override { return CAlgorithm::IsSelected() || m_automaticRun; }
    std::string GetName() const override { return "NEA Noise"; }
    // Same flags, related algorithm and parameters; no previous frame, no absorbance, an empty
    // output.
    std::unique_ptr<CAlgorithm> Clone() const override;
    // When selected, adds the output to the frame results' NEA part.
    bool StoreResults(CResults& record) override;
    bool WriteParameters(const std::string& spiPath) override;
    // The frame run: 0 when every region was fitted, 1 when some region could not be (or no
    // absorbance could be formed), 2 when the previous frame cannot be kept. When the frame's
    // absorbance was formed whole from the signal and the background given, the frame-to-frame
    // ratio is taken from it and the previous frame's where both hold the point, with the same
    // background: -log10(signal / previous) is their difference. The other points are formed
    // from the two single beams.
    int RunConcentrationDetermination(CSpectrum* source, CFloatArray* interferogramWork, CSpectrum* signalSingleBeam,
                                      CSpectrum* backgroundSingleBeam, CSpectrum* absorbance,
                                      CSpectrum* transmittance, CCallback* callback) override;
    bool Setup(CSpectrum* source, bool selecting) override;
    // Needs interferograms or single beams; drops the regions the range does not hold.
    bool Validate(CSpectrum* source, const CFrequencyRange* range, CToolBarProgressMeterCallback& progress) override;
    // Selected exactly when the file holds the section name as a whole line.
    bool ReadParameters(const std::string& spiPath, const CSpiDataSourceDescription* description) override;

    // Fits one region of the spectrum: 0 with the output computed; 1 when no fit is possible
    // (no spectrum, a constant non-zero spectrum, a region off the axis or of fewer than three
    // points), the output then (0, 0, 0).
    static int FitRegion(const CSpectrum* spectrum, const CNeaNoiseRegion& region, CNeaNoiseRegionOutput& output);

    // At least one region to fit.
    bool HasAutomaticRunWork() const override { return m_parameters->GetRegionCount() > 0; }
    void SetAutomaticRun(bool on) override { m_automaticRun = on; }
    bool GetAutomaticRun() const override { return m_automaticRun; }

    const CNeaNoiseAlgorithmParameters& GetParameters() const { return *m_parameters; }
    CNeaNoiseAlgorithmParameters& GetParameters() { return *m_parameters; }
    const CNeaNoiseOutput& GetOutput() const { return m_output; }
    // The absorbance the latest fits used; null before the second frame. A frame forms only the
    // points the fits and the baseline correction read; the others are formed here, from the
    // same two frames, when the absorbance is asked for; what forming them had to say goes to
    // the report, which the asking view shows.
    const CAbsorbance* GetFrameToFrameAbsorbance(CUserReport& report) const;
    const CSingleBeam* GetPreviousSingleBeam() const { return m_previous.get(); }

private:
    CNeaNoiseAlgorithm(const CNeaNoiseAlgorithm& other);
    void ZeroOutputs();
    // The frame-to-frame ratios of points first .. last (see RunConcentrationDetermination);
    // keeps the frame's own for the next frame.
    void KnownRatios(const CSpectrum* signal, const CSpectrum* background, const CSpectrum* absorbance,
                     uint32_t first, uint32_t last, double* out);

    // The frame's -log10(signal / background) and background values at the points the
    // absorbance was formed at (their ranges in order), for the next frame; and the previous
    // frame's.
    struct CFrameRatios {
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
        std::vector<double> ratios, background;
        std::array<double, 3> axis{};  // the signal's first and last wavenumbers, its points
        void Clear()
        {
            axis = {};
            ranges.clear();
            ratios.clear();
            background.clear();
        }
    };
    CFrameRatios m_frameRatios, m_previousRatios;

    std::unique_ptr<CSingleBeam> m_previous;
    std::unique_ptr<CNeaNoiseAlgorithmParameters> m_parameters;
    CNeaNoiseOutput m_output;
    std::unique_ptr<CAbsorbance> m_absorbance;
    // The frame before the previous one: the background the absorbance was formed against.
    std::unique_ptr<CSingleBeam> m_absorbanceBackground;
    bool m_automaticRun = false;
};
