#pragma once
// CWaterLineAlignmentAlgorithm: algorithm 0 of every set. Its section is written to every setup
// file, selected or not, and holds its selected flag; a file without the section selects it.

#include "processing/alignment/water_line_alignment_parameters.h"
#include "processing/alignment/water_line_alignment_records.h"
#include "processing/framework/algorithm.h"

#include <memory>
#include <string>

class CCallback;
class CResultHdr;
class CSingleBeam;
class CWaterLineAlignment;
class IWaterLineAlignment;

class CWaterLineAlignmentAlgorithm : public CAlgorithm {
public:
    static constexpr char kSectionName[] = "[WATER_LINE_ALIGNMENT_PARAMETERS]";

    // Aligns with the processing's own engine (CWaterLineAlignment), drawing from the pool the
    // algorithm is handed (DrawBuffersFrom).
    CWaterLineAlignmentAlgorithm();
    // Aligns with the given engine; copies share it (it keeps nothing between calls).
    explicit CWaterLineAlignmentAlgorithm(std::shared_ptr<IWaterLineAlignment> engine);

    std::string GetName() const override { return "Water Line Alignment"; }
    std::unique_ptr<CAlgorithm> Clone() const override;
    bool StoreResults(CResults& record) override;
    bool AlwaysWriteParameters() const override { return true; }
    // Appends an empty line, the section name, the selected flag (0 or 1) and an empty line.
    bool WriteParameters(const std::string& spiPath) override;
    // Selected by the number after the section name; selected when the section or the number
    // is missing.
    bool ReadParameters(const std::string& spiPath, const CSpiDataSourceDescription* description) override;
    bool Setup(CSpectrum* source, bool selecting) override { return PlainSetup(selecting); }
    // Always valid (the flag is left as it is).
    bool Validate(CSpectrum* source, const CFrequencyRange* range, CToolBarProgressMeterCallback& progress) override { return true; }
    // Aligns the single beam on the algorithm's water-line positions: 0 and the aligned flag
    // set when that succeeded, otherwise 1 (data error) and the flag clear, with why in
    // Report(). Only the single beam and the callback are used.
    virtual int AlignWaterLines(CSpectrum* source, CSingleBeam* singleBeam, CSpectrum* backgroundSingleBeam,
                                CCallback* callback);

    const std::string& GetSectionName() const { return m_sectionName; }
    CWaterLineAlignmentAlgorithmParameters& GetParameters() { return m_parameters; }
    const CWaterLineAlignmentAlgorithmParameters& GetParameters() const { return m_parameters; }
    CWaterLineAlignmentOutput& GetOutput() { return m_output; }
    const CWaterLineAlignmentOutput& GetOutput() const { return m_output; }
    // The engine this algorithm aligns with, for the preparation's background single beam.
    IWaterLineAlignment& GetEngine();

private:
    std::shared_ptr<IWaterLineAlignment> m_engine;
    std::shared_ptr<CWaterLineAlignment> m_ownEngine;  // m_engine when none was given
    std::string m_sectionName = kSectionName;
    CWaterLineAlignmentAlgorithmParameters m_parameters;
    CWaterLineAlignmentOutput m_output;
};

// Copies the positions into the results header's water-line alignment sub-header and flags it
// (the document does this when it prepares a processing run). False when the sub-header kind
// is not registered.
bool SetWaterLineAlignmentParameters(CResultHdr& header, const CWaterLineAlignmentAlgorithmParameters& parameters);
