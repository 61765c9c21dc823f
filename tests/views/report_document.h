/*
 * Builds one measurement in memory that views can read through the document interface. The
 * constructor fills the acquisition parameters; SetReport then makes the record, the CLS
 * parameters and the displayed lists from one vector of chemicals, so that they agree in size and
 * names. SetRegionRoles and AddNeuralNetworkResult write into that record and so need SetReport
 * first, while SetCalibrationGas touches just the spectrum. The overrides hand out the members
 * themselves or their present values, so a test's change is there at the view's next read.
 */
#pragma once
// The data document of the report view tests: the fake document's chemicals and header, with a
// record that also carries CLS region results and neural-network results, a processing-source
// and a background spectrum, CLS region parameters, a data-to-save table, and the document's
// kind and collection flags under the test's control. A calibration-gas run and a
// neural-network run are one call each.

#include "tests/support-qt/fake_data_document.h"

#include "analysis/nea/nea_noise_results.h"
#include "core/results/cls_result_record.h"
#include "core/results/neural_network_result.h"
#include "core/spectra/spectrum.h"
#include "processing/alignment/water_line_alignment_records.h"

#include <memory>
#include <string>
#include <vector>

// Holds a record of its own beside the one in the base class. The header stays the base's and is
// shared by both.
class CReportDocument : public CFakeDataDocument {
public:
    CReportDocument()
    {
        // Both registrations run before SetReport can build a record.
        RegisterWaterLineAlignmentResultsParts();
        RegisterNeaNoiseResultsParts();
        CProcessingSourceParameters& p = m_spectrum.GetSourceParameters();
        p.Acquisition().SetDataKind(1);
        p.Acquisition().SetFilePath("/data/site/run1.dat");
        p.Acquisition().Site().SetLocation("North fence");
        p.Acquisition().Site().SetTown("Harlow");
        p.Acquisition().Site().SetStateOrProvince("ON");
        p.Acquisition().Site().SetCountry("CAN");
        p.Acquisition().SetStopScan(12);
        p.Acquisition().Instrument().SetFullScaleVoltage(10.0f);
        p.Acquisition().Instrument().SetCoadditionCount(16);
        p.Acquisition().Instrument().SetDataInterval(60);
        p.Acquisition().Site().SetRoundTripPathLength(200);
        p.Acquisition().Site().SetOperator("Avery");
        // A fixed time instead of the clock's, so that texts made from it are the same in every
        // run.
        m_spectrum.SetTime(1'700'000'000);
        m_background.GetSourceParameters().Acquisition().SetDataKind(2);
        m_background.GetSourceParameters().Acquisition().SetFilePath("/data/site/back.bgd");
    }

    // The chemicals, then a record over the header with `regions` CLS regions per chemical
    // (every region analyte, concentration and uncertainty as the chemical's) and the CLS
    // parameters with those regions (start 1000 + 100 r, end 1050 + 100 r).
    void SetReport(const std::vector<CFakeChemical>& chemicals, int regions = 1, bool lowConfidence = false)
    {
        // Comes first: the base fills its own header and results here, and the steps below read
        // both.
        SetChemicals(chemicals, lowConfidence);
        const int n = static_cast<int>(chemicals.size());
        // Replaces the earlier record, so a reference kept from Record() dangles after a second
        // SetReport.
        m_record = std::make_unique<CResults>(CFakeDataDocument::GetResultHdr(), n, n, regions);
        m_record->SetValid(1);
        // Without this a second call with fewer regions or other chemicals would add to the
        // earlier parameters.
        m_cls.RemoveAll();
        for (int r = 0; r < regions; ++r)
            m_cls.SetRegionParameters(r, CClsRegionAlgorithmParameters(1000.0f + 100 * r, 1050.0f + 100 * r));
        for (int i = 0; i < n; ++i) {
            const CFakeChemical& c = chemicals[static_cast<size_t>(i)];
            // The qualified call matters: GetResults() of this class returns m_record, so a plain
            // call would copy each new, unfilled result onto itself.
            m_record->GetArbitratedResults()[i] = CFakeDataDocument::GetResults()->GetArbitratedResults()[i];
            for (int r = 0; r < regions; ++r)
                m_record->GetClsRegionResults()[i][r] = CClsResultRecord(c.concentration, c.uncertainty, 0.0, 0, 1, 0, 0);
            m_cls.SetChemicalParameters(c.name, CClsChemicalAlgorithmParameters());
        }
        // If the record has no such block the pointer is null and the low-confidence mark is left
        // out without an error.
        if (auto* statistics = m_record->GetBlockAs<CResultsStatisticsResults>(EResultsRecordBlock::ResultsStatistics)) {
            statistics->output.anomaly = lowConfidence;
            m_record->SetBlockFlag(EResultsRecordBlock::ResultsStatistics, 1);
        }
        // Empties all the lists, not just the two filled below, so that a test's change to another
        // list does not outlive the report.
        for (auto& list : m_lists) list.clear();
        for (const CFakeChemical& c : chemicals) {
            GetDisplayedChemicals(kTextResultsDisplay).push_back(c.name);
            GetDisplayedChemicals(kConcentrationsDisplay).push_back(c.name);
        }
    }
    // The roles of chemical i's CLS regions.
    void SetRegionRoles(int chemical, const std::vector<int>& roles)
    {
        // Needs SetReport first and no more roles than the record has regions. With fewer roles
        // the later regions keep the 1 that SetReport gave them.
        for (size_t r = 0; r < roles.size(); ++r) {
            CClsResultRecord& record = m_record->GetClsRegionResults()[chemical][r];
            // The record is rebuilt whole from its own two figures, which are read before the
            // assignment overwrites them.
            record = CClsResultRecord(record.GetConcentration(), record.GetUncertainty(), 0.0, 0,
                                      static_cast<int16_t>(roles[r]), 0, 0);
        }
    }
    // A calibration-gas run of the named chemical with its reference concentration.
    void SetCalibrationGas(const std::string& name, float reference)
    {
        // Writes to the spectrum's parameters, not the record, so it may come before or after
        // SetReport and a later SetReport does not undo it.
        CProcessingSourceParameters& p = m_spectrum.GetSourceParameters();
        p.Acquisition().CalibrationGas().SetCalibrationGasDefined(1);
        p.Acquisition().CalibrationGas().SetCalibrationGasName(name);
        p.Acquisition().CalibrationGas().SetCalibrationGasConcentration(reference);
    }
    // One neural-network result with weight files.
    void AddNeuralNetworkResult(const std::string& name, float probability, const std::vector<std::string>& weightFiles)
    {
        auto result = std::make_unique<CNeuralNetworkResult>();
        result->SetName(name);
        result->SetValue(probability);
        // Each file's region result repeats the overall probability; with no files the result has
        // no regions.
        for (const std::string& file : weightFiles) result->GetRegionResults().emplace_back(file, probability);
        m_record->GetNeuralNetworkResults().push_back(std::move(result));
        // Taken from the list after the push, so the header's count and the record's list stay in
        // step.
        GetResultHdr()->SetNeuralNetworkResultCount(static_cast<uint16_t>(m_record->GetNeuralNetworkResults().size()));
    }

    CSpectrum& Spectrum() { return m_spectrum; }
    CSpectrum& BackgroundSpectrum() { return m_background; }
    // Valid only after SetReport, as m_record is null until then; GetResults returns that null
    // instead of following it.
    CResults& Record() { return *m_record; }
    CDataToSave& DataToSave() { return m_save; }
    // Lasts for the life of the document. Only GetProcessingSource turns null; the source
    // parameters can still be read.
    void DropSpectrum() { m_hasSpectrum = false; }
    void SetHasBackground(bool on) { m_hasBackground = on; }

    int kind = kProcessingDocument;
    bool collecting = false;
    bool remote = false;
    bool storedData = true;
    int currentFrame = 1;
    std::string pathName = "/data/site/run1.rlt";
    std::string remoteDefinition;

    // --- the document ----------------------------------------------------------------------
    std::string GetPathName() const override { return pathName; }
    int GetCurrentFrame() const override { return currentFrame; }
    int GetDocumentKind() const override { return kind; }
    bool IsCollectingFromFtir() const override { return collecting; }
    bool IsRemoteViewer() const override { return remote; }
    bool IsStoredData() const override { return storedData; }
    std::string GetRemoteAccessDefinitionPath() const override { return remoteDefinition; }
    CSpectrum* GetProcessingSource() const override
    {
        // The interface is const but gives out a mutable spectrum. Writing through the pointer is
        // defined as long as the document itself is not a const object.
        return m_hasSpectrum ? const_cast<CSpectrum*>(&m_spectrum) : nullptr;
    }
    CSpectrum* GetBackground() const override { return m_hasBackground ? const_cast<CSpectrum*>(&m_background) : nullptr; }
    const CProcessingSourceParameters* GetProcessingSourceParameters() const override
    {
        return &m_spectrum.GetSourceParameters();
    }
    CResults* GetResults() const override { return m_record.get(); }
    const CClsAlgorithmParameters* GetClsAlgorithmParameters() const override { return &m_cls; }
    std::optional<std::vector<CFrequencyRange>> GetClsRegionRanges() const override { return m_cls.GetRegionRanges(); }
    std::vector<std::string> GetClsChemicalNames() const override { return m_cls.GetNames(); }
    const CDataToSave& GetDataToSave() const override { return m_save; }
    std::vector<std::string>& GetDisplayedChemicals(EDisplayedChemicals list) override
    {
        // A list number outside the array throws std::out_of_range instead of reaching past the
        // end.
        return m_lists.at(static_cast<size_t>(list));
    }

private:
    CSpectrum m_spectrum;
    CSpectrum m_background;
    std::unique_ptr<CResults> m_record;
    CClsAlgorithmParameters m_cls;
    CDataToSave m_save;
    std::array<std::vector<std::string>, kDisplayedChemicalLists> m_lists;
    bool m_hasSpectrum = true;
    bool m_hasBackground = true;
};

// Default chemicals of the report tests: ammonia detected above warning, methane below the
// warning level, ethylene below its detection limit.
inline std::vector<CFakeChemical> ReportChemicals()
{
    // The concentrations are set against the fifth value: 12.3 is above 10.0, 40.0 is below 100.0.
    // Ethylene alone has a 1 in the fourth.
    return {{"Ammonia", 12.3, 0.0345, 0, 10.0f, 50.0f, 17.0f},
            {"Methane", 40.0, 2.0, 0, 100.0f, 500.0f, 16.0f},
            {"Ethylene", 0.5, 0.2, 1, 5.0f, 20.0f, 28.0f}};
}
