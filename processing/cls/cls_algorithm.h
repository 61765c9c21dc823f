#pragma once
// CCLSAlgorithm: algorithm 1 of every set and the algorithm every other one is related to. It
// owns the CLS setup and keeps it in the "[CLS_SETUP_PARAMETERS]" section of setup files.
// Each frame is quantified by a new CClsOutput with the region solvers cached for the run.

#include "processing/cls/cls_output.h"
#include "processing/cls/cls_region_solver.h"
#include "processing/cls_setup/cls_input.h"
#include "processing/framework/algorithm.h"

#include <memory>
#include <string>

class CCLSAlgorithm : public CAlgorithm {
public:
    static constexpr char kSectionName[] = "[CLS_SETUP_PARAMETERS]";

    explicit CCLSAlgorithm(int polynomialDegree = 1);
    CCLSAlgorithm(const CCLSAlgorithm& other);
    ~CCLSAlgorithm() override = default;

    std::string GetName() const override { return "CLS"; }
    std::unique_ptr<CAlgorithm> Clone() const override;
    bool StoreResults(CResults& record) override;
    bool WriteParameters(const std::string& spiPath) override;
    // Reads the setup section; its chemicals are compared with the chemical database that came
    // with the questions' editors (none: no comparison).
    bool ReadParameters(const std::string& spiPath, const CSpiDataSourceDescription* description) override;
    // Runs the chemical setup dialog on a copy of the setup; on confirmation the copy replaces
    // the setup and the algorithm is selected (true: validate now).
    bool Setup(CSpectrum* source, bool selecting) override;
    // Opens the reference files (asking about missing ones), drops what the processing range
    // cannot serve, and checks every region against the source (ValidateClsSetup).
    bool Validate(CSpectrum* source, const CFrequencyRange* range, CToolBarProgressMeterCallback& progress) override;
    // Quantifies the absorbance: 0 success, 1 the frame's data cannot be (fully) quantified,
    // 2 fatal (the output is then deleted).
    int RunConcentrationDetermination(CSpectrum* source, CFloatArray* interferogramWork, CSpectrum* signalSingleBeam,
                                      CSpectrum* backgroundSingleBeam, CSpectrum* absorbance,
                                      CSpectrum* transmittance, CCallback* callback) override;
    // 4 x the setup's region count, 256 without a setup.
    float GetConcentrationDeterminationWeight() const override;

    CClsInput* GetSetup() { return m_setup.get(); }
    const CClsInput* GetSetup() const { return m_setup.get(); }
    // Takes over the setup (null removes it); solvers of the old setup are dropped.
    void SetSetup(std::unique_ptr<CClsInput> setup)
    {
        m_setup = std::move(setup);
        m_solvers = std::make_unique<CClsRegionCollection>();
    }
    int GetPolynomialDegree() const { return m_polynomialDegree; }
    // The output of the last run; null before the first and after a fatal one.
    const CClsOutput* GetOutput() const { return m_output.get(); }
    CClsRegionCollection& GetSolvers() { return *m_solvers; }

private:
    std::unique_ptr<CClsInput> m_setup;
    int m_polynomialDegree = 1;
    std::unique_ptr<CClsOutput> m_output;
    // Solvers built during this algorithm's runs; a copy builds its own.
    std::unique_ptr<CClsRegionCollection> m_solvers = std::make_unique<CClsRegionCollection>();
};

// True when the algorithm is a CLS algorithm whose setup holds a chemical of exactly this name
// (case counts) with its analyte flag set; false without an algorithm, for another algorithm,
// or without a setup.
bool IsClsAnalyteChemical(const std::string& name, const CAlgorithm* algorithm);

// Checks a setup against a processing source region by region: the regions lie in the
// source, the references can be read, are absorbances of the source's resolution class and
// cover the regions, every region has more than K + 7 points and its references are not
// alike. False with the first failing region's box in the report.
bool ValidateClsSetup(const CClsInput& setup, const CSpectrum& source, int degree, CCallback* callback,
                      CUserReport& report);
