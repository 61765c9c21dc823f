#pragma once
// CCLSAlgorithm: algorithm 1 of every set and the algorithm every other one is related to. It
// owns the CLS setup and keeps it in the "[CLS_SETUP_PARAMETERS]" section of setup files.
// The per-frame quantification (solver, output, results) is added with the solver; until then
// the concentration run reports "not run".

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
    bool ReadParameters(const std::string& spiPath, const CSpiDataSourceDescription* description) override;
    // Runs the chemical setup dialog on a copy of the setup; on confirmation the copy replaces
    // the setup and the algorithm is selected (true: validate now).
    bool Setup(CSpectrum* source, bool selecting) override;
    // Opens the reference files (asking about missing ones), drops what the processing range
    // cannot serve, and requires at least one quantified chemical.
    bool Validate(CSpectrum* source, const CFrequencyRange* range) override;
    // 4 x the setup's region count, 256 without a setup.
    float GetConcentrationDeterminationWeight() const override;

    CClsInput* GetSetup() { return m_setup.get(); }
    const CClsInput* GetSetup() const { return m_setup.get(); }
    // Takes over the setup (null removes it).
    void SetSetup(std::unique_ptr<CClsInput> setup) { m_setup = std::move(setup); }
    int GetPolynomialDegree() const { return m_polynomialDegree; }

private:
    std::unique_ptr<CClsInput> m_setup;
    int m_polynomialDegree = 1;
};
