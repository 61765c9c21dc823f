#pragma once
// CNeuralNetworkAlgorithm: "Advanced Signal Processing", algorithm 2 of every set. Runs the
// PNN weight files of each chemical of its setup on the frame's interferogram and keeps one
// probability per chemical. Works on interferogram sources only.

#include "analysis/pnn/neural_network_info.h"
#include "analysis/pnn/neural_network_output.h"
#include "processing/framework/algorithm.h"

#include <memory>

class CNeuralNetworkAlgorithm : public CAlgorithm {
public:
    static constexpr unsigned kTextNotInterferogram = 2072;

    CNeuralNetworkAlgorithm() = default;
    CNeuralNetworkAlgorithm(const CNeuralNetworkAlgorithm& other);
    ~CNeuralNetworkAlgorithm() override = default;

    std::string GetName() const override { return "Advanced Signal Processing"; }
    std::unique_ptr<CAlgorithm> Clone() const override;
    bool StoreResults(CResults& record) override;
    // Refused with a message without a setup or chemicals (a section the reader refuses).
    bool WriteParameters(const std::string& spiPath) override;
    // 0 or 1 as the output's run gives them, 2 for anything else; 3 without a setup.
    int RunConcentrationDetermination(CSpectrum* source, CFloatArray* interferogramWork, CSpectrum* signalSingleBeam,
                                      CSpectrum* backgroundSingleBeam, CSpectrum* absorbance,
                                      CSpectrum* transmittance, CCallback* callback) override;
    bool Setup(CSpectrum* source, bool selecting) override;
    // Interferogram sources whose weight files all open; one box lists the missing ones.
    bool Validate(CSpectrum* source, const CFrequencyRange* range, CToolBarProgressMeterCallback& progress) override;
    // No section: deselected, true. A damaged section: reported with the file, deselected,
    // false.
    bool ReadParameters(const std::string& spiPath, const CSpiDataSourceDescription* description) override;

    CNeuralNetworkInfo* GetSetup() { return m_setup.get(); }
    const CNeuralNetworkInfo* GetSetup() const { return m_setup.get(); }
    void SetSetup(std::unique_ptr<CNeuralNetworkInfo> setup) { m_setup = std::move(setup); }
    const CNeuralNetworkOutput& GetOutput() const { return *m_output; }

private:
    std::unique_ptr<CNeuralNetworkInfo> m_setup;
    std::unique_ptr<CNeuralNetworkOutput> m_output = std::make_unique<CNeuralNetworkOutput>();
};
