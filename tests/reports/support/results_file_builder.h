#pragma once
// Writes small results files for the report tests and benchmarks: a header with the processing
// source parameters (zone, path length, site), chemical definitions, and records appended
// frame by frame with arbitrated results, the low-confidence flag and the frame's weather.

#include "core/results/result_hdr.h"
#include "analysis/emission/emission_rate_output.h"
#include "analysis/library-search/spectral_library_search_results.h"
#include "core/results/cls_result_record.h"
#include "core/results/results.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/time/time_zone.h"
#include "core/util/kav_file.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct CTestChemical {
    std::string name;
    float molecularMass = 0.0f;
    float warning = 0.0f;
    float trigger = 0.0f;
    float to16DetectionLimit = 0.0f;
};

struct CTestResult {
    double concentration = 0.0;
    double uncertainty = 0.0;
    double detectionLimit = 0.0;
    int16_t below = 0;
    int16_t invalid = 0;
};

struct CTestWeather {
    float temperature = 20.0f; // degrees Celsius
    float humidity = 50.0f;
    float windSpeed = 5.0f;    // mph
    float windDirection = 90.0f;
    float windDirectionStdDev = 10.0f;
    float pressure = 1000.0f;  // mbar
};

// A CLS setup for the header: regions and, per chemical (the arbitrated chemicals in order),
// its role in each region (0 none, 1 analyte, 2 interferent).
struct CTestClsSetup {
    std::vector<std::pair<float, float>> regions;
    std::vector<std::vector<unsigned>> roles;
};

// An emission-rate setup for the header: the chosen chemicals and the receptors' names.
struct CTestEmissionSetup {
    std::vector<std::string> chemicals;
    std::vector<std::string> receptors;
};

// A spectral library search setup: chemical sets, each with its regions and its chemicals'
// roles per region (1 analyte, 2 interferent).
struct CTestLibrarySet {
    std::vector<std::pair<float, float>> regions;
    std::vector<std::pair<std::string, std::vector<unsigned>>> chemicals;
};

struct CTestFrame {
    int64_t time = 0;
    std::vector<CTestResult> results;
    bool lowConfidence = false;
    int valid = 1;
    std::optional<CTestWeather> weather;
    uint16_t scanNumber = 1;
    // CLS averages (one per chemical) and region results (chemical x region), kept as given.
    std::vector<CClsResultRecord> clsAverages;
    std::vector<std::vector<CClsResultRecord>> clsRegions;
    // With an emission setup: the frame's output (every chosen chemical, every receptor).
    CEmissionRateOutput emission;
    // With a library search setup: per set one result per analyte (in the set's analyte order)
    // and the chemical x region results; none when both are empty.
    std::vector<std::vector<CClsResult>> libraryRows;
    std::vector<CClsResultMatrix> libraryMatrices;
};

// The processing source parameters the builder uses unless told otherwise: the zone recorded,
// a 100 m path, a site name.
CProcessingSourceParameters MakeTestSource(const CTimeZone& zone, int pathLength = 100);

class CResultsFileBuilder {
public:
    // definitions: false leaves the chemical definitions sub-header out.
    CResultsFileBuilder(const std::string& path, const CProcessingSourceParameters& source,
                        const std::vector<CTestChemical>& chemicals, bool definitions = true,
                        const CTestClsSetup* cls = nullptr, const CTestEmissionSetup* emission = nullptr,
                        const std::vector<CTestLibrarySet>* library = nullptr);
    ~CResultsFileBuilder();

    // Appends through the station's append protocol (header rewritten and flushed per record).
    void Append(const CTestFrame& frame);
    // Appends without touching the header; Close then writes the record count once (large
    // files for benchmarks).
    void AppendQuickly(const CTestFrame& frame);
    void Close();
    CResultHdr& GetHeader() { return m_header; }

private:
    CKavFile m_file;
    CResultHdr m_header;
    std::vector<CTestChemical> m_chemicals;
    std::unique_ptr<CResults> m_record;
    int m_quickRecords = 0;

    void Fill(const CTestFrame& frame);
};
