/*
 * Builds a results file on disk from plain test structures. The constructor turns the chemicals
 * and the optional CLS, emission and library setups into sub-headers, writes the header and
 * allocates one record to match. Both append methods refill that record through Fill, but
 * AppendQuickly only counts its records and leaves it to Close to add them to the header. Close
 * therefore has to be called when quick records were written, since the destructor just aborts a
 * file that is still open.
 */
#include "results_file_builder.h"

#include "analysis/emission/emission_rate_results.h"
#include "analysis/library-search/spectral_library_search_results_file_header.h"
#include "core/results/frame_dependent_block.h"
#include "core/results/results_append.h"
#include "processing/chemicals/chemical_definitions_sub_header.h"
#include "processing/cls/cls_results_records.h"
#include "processing/statistics/results_statistics_results.h"
#include "reports/lookups/results_lookups.h"

#include <stdexcept>

CProcessingSourceParameters MakeTestSource(const CTimeZone& zone, int pathLength)
{
    CProcessingSourceParameters source;
    source.Acquisition().TimeZone().SetTimeZone(zone);
    source.Acquisition().Site().SetRoundTripPathLength(pathLength);
    source.Acquisition().Site().SetLocation("Fence line");
    source.Acquisition().SetFilePath("/data/0306A01i.dat");
    return source;
}

CResultsFileBuilder::CResultsFileBuilder(const std::string& path, const CProcessingSourceParameters& source,
                                         const std::vector<CTestChemical>& chemicals, bool definitions,
                                         const CTestClsSetup* cls, const CTestEmissionSetup* emission,
                                         const std::vector<CTestLibrarySet>* library)
    : m_chemicals(chemicals)
{
    if (!m_file.Open(path, CFile::modeCreate | CFile::modeReadWrite)) throw std::runtime_error("cannot create " + path);
    m_header.SetProcessingSourceParameters(source);
    m_header.SetSourceFileName(source.Acquisition().GetFilePath());
    if (definitions) {
        auto subHeader = std::make_unique<CChemicalDefinitionsResultsFileHeader>();
        for (const CTestChemical& c : chemicals)
            subHeader->definitions.Add(c.name, CChemicalDefinition(c.name, "", c.molecularMass, c.warning, c.trigger, 1,
                                                                   1, true, c.to16DetectionLimit));
        m_header.SetSubHeader(EResultsSubHeader::ChemicalDefinitions, std::move(subHeader), 1);
    }
    int clsChemicals = 0, clsRegions = 0;
    if (cls) {
        CClsAlgorithmParameters parameters;
        for (size_t r = 0; r < cls->regions.size(); ++r)
            parameters.SetRegionParameters(static_cast<int>(r),
                                           CClsRegionAlgorithmParameters(cls->regions[r].first, cls->regions[r].second));
        // Roles pair with chemicals by index and the shorter list ends the loop: three chemicals
        // with two role lists give CLS parameters to the first two only.
        for (size_t c = 0; c < chemicals.size() && c < cls->roles.size(); ++c) {
            CClsChemicalAlgorithmParameters chemical;
            chemical.roles = cls->roles[c];
            // Takes no argument and works on the object itself, so it has to follow the assignment
            // of the roles and precede the storing of the chemical.
            chemical.UpdateAnalyteFlag();
            parameters.SetChemicalParameters(chemicals[c].name, chemical);
        }
        // The sizes are read back from the stored parameters, so the record's CLS arrays agree
        // with the header. Without a CLS setup both stay 0.
        clsChemicals = parameters.GetChemicalCount();
        clsRegions = parameters.GetRegionCount();
        m_header.SetSubHeader(EResultsSubHeader::Cls, std::make_unique<CClsResultsFileHeader>(parameters), 1);
    }
    if (emission) {
        CEmissionRateAlgorithmParameters parameters;
        for (size_t c = 0; c < emission->chemicals.size(); ++c)
            parameters.chemicals.SetChemicalName(static_cast<int>(c), emission->chemicals[c]);
        parameters.chemicals.SetTracerName("SF6");
        parameters.chemicals.SetReleaseRate(1.0f);
        for (size_t j = 0; j < emission->receptors.size(); ++j)
            parameters.receptors.SetReceptor(static_cast<int>(j), CReceptorData(emission->receptors[j], 100.0f, 0, 45.0f));
        SetEmissionRateParameters(m_header, parameters);
    }
    if (library) {
        CSpectralLibrarySearchAlgorithmParameters parameters;
        // Each set is expressed as CLS parameters and stored under its index, so the library rows
        // and matrices of a frame have to follow the same set order.
        for (size_t set = 0; set < library->size(); ++set) {
            const CTestLibrarySet& source = (*library)[set];
            CClsAlgorithmParameters summary;
            for (size_t r = 0; r < source.regions.size(); ++r)
                summary.SetRegionParameters(static_cast<int>(r), CClsRegionAlgorithmParameters(source.regions[r].first,
                                                                                                source.regions[r].second));
            for (const auto& [name, roles] : source.chemicals) {
                CClsChemicalAlgorithmParameters chemical;
                chemical.roles = roles;
                chemical.UpdateAnalyteFlag();
                summary.SetChemicalParameters(name, chemical);
            }
            parameters.SetClsParameters(static_cast<int>(set), summary);
        }
        SetSpectralLibrarySearchParameters(m_header, parameters);
    }
    // The sub-headers have to be complete by now. Records are written behind the header and Close
    // rewrites it in place, so a header that grew later would run over the first record.
    if (!m_header.Write(m_file)) throw std::runtime_error("cannot write the header");
    m_record = std::make_unique<CResults>(&m_header, static_cast<int>(chemicals.size()), clsChemicals, clsRegions);
}

CResultsFileBuilder::~CResultsFileBuilder()
{
    if (m_file.IsOpen()) m_file.Abort();
}

void CResultsFileBuilder::Append(const CTestFrame& frame)
{
    Fill(frame);
    if (!AppendResultsRecord(m_file, m_header, *m_record)) throw std::runtime_error("cannot append a record");
}

void CResultsFileBuilder::AppendQuickly(const CTestFrame& frame)
{
    Fill(frame);
    // Append rewrites the header, so when the two methods are mixed the position may not be at the
    // end of the file.
    m_file.SeekToEnd();
    if (!m_record->WriteRecord(m_file)) throw std::runtime_error("cannot write a record");
    ++m_quickRecords;
}

void CResultsFileBuilder::Fill(const CTestFrame& frame)
{
    CResults& r = *m_record;
    // The one record serves all frames, and the CLS loops below write only the entries a frame
    // supplies, so the earlier contents are cleared first.
    r.ClearResults(0);
    r.SetValid(frame.valid);
    r.SetFrameTime(static_cast<uint32_t>(frame.time));
    for (size_t i = 0; i < m_chemicals.size(); ++i) {
        // Chemicals without a result get zeros and still count as valid: with two chemicals and
        // one result, the second is stored as 0.0 with invalid 0.
        const CTestResult x = i < frame.results.size() ? frame.results[i] : CTestResult{};
        r.GetArbitratedResults()[i] = CArbitratedResult(m_chemicals[i].name, x.concentration, x.uncertainty,
                                                        x.detectionLimit, x.below, x.invalid, 0);
    }
    // Bounded by the frame and by the record, so surplus entries are dropped silently instead of
    // being written past the end.
    for (size_t i = 0; i < frame.clsAverages.size() && i < r.GetClsAverages().size(); ++i)
        r.GetClsAverages()[i] = frame.clsAverages[i];
    for (size_t c = 0; c < frame.clsRegions.size() && c < r.GetClsRegionResults().size(); ++c)
        for (size_t k = 0; k < frame.clsRegions[c].size() && k < r.GetClsRegionResults()[c].size(); ++k)
            r.GetClsRegionResults()[c][k] = frame.clsRegions[c][k];
    SetEmissionRateResults(r, frame.emission);
    if (auto* library = r.GetBlockAs<CSpectralLibrarySearchResults>(EResultsRecordBlock::SpectralLibrarySearch)) {
        // Either list alone makes the block present. The flag is written in both cases, so a frame
        // without library results does not depend on what the frame before it left.
        const bool present = !frame.libraryRows.empty() || !frame.libraryMatrices.empty();
        if (present) {
            library->GetRows() = frame.libraryRows;
            library->GetMatrices() = frame.libraryMatrices;
        }
        r.SetBlockFlag(EResultsRecordBlock::SpectralLibrarySearch, present ? 1 : 0);
    }
    if (auto* statistics = r.GetBlockAs<CResultsStatisticsResults>(EResultsRecordBlock::ResultsStatistics)) {
        statistics->output.computed = true;
        statistics->output.anomaly = frame.lowConfidence;
        r.SetBlockFlag(EResultsRecordBlock::ResultsStatistics, 1);
    }
    // A frame without weather still gets the block: the defaults supply the numbers, such as 20
    // degrees, and the weather argument below is 0 to mark them not valid.
    const CTestWeather w = frame.weather.value_or(CTestWeather{});
    r.GetFrameDependentParameters() = CFrameDependentParametersResultsRecord(
        frame.scanNumber, 100, 2, 16, 1, static_cast<uint32_t>(frame.time), frame.weather ? 1 : 0, 0.0f,
        static_cast<uint32_t>(frame.time), w.temperature, w.humidity, w.windSpeed, w.windDirection,
        w.windDirectionStdDev, w.pressure, 1.5f, 40.0f);
    r.SetBlockFlag(EResultsRecordBlock::FrameDependentParameters, 1);
}

void CResultsFileBuilder::Close()
{
    // Makes a second call harmless, and leaves the destructor nothing to abort after a normal
    // close.
    if (!m_file.IsOpen()) return;
    if (m_quickRecords > 0) {
        // Adds to the count already in the header, so records from Append are kept: 2 of those and
        // 3 quick ones give 5.
        m_header.SetRecordCount(m_header.GetRecordCount() + m_quickRecords);
        m_quickRecords = 0;
        m_file.SeekToBegin();
        if (!m_header.Write(m_file)) throw std::runtime_error("cannot rewrite the header");
    }
    m_file.Close();
}
