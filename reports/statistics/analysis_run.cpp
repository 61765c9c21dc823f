// The analysis run: every frame of every selected results file that falls in the period goes
// into its interval, beam path and chemical, and its weather into the interval's weather.

#include "reports/statistics/summary_analysis.h"

#include "core/spectra/frame_parameter_records.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/scan_header.h"
#include "core/util/callback.h"
#include "core/util/progress_display.h"
#include "core/util/string_printf.h"
#include "platform/user_report.h"
#include "processing/chemicals/chemical_definitions.h"
#include "reports/lookups/results_lookups.h"

#include <limits>

namespace {

// Both separators count, so "data/run/AB.dat" gives "AB.dat"; a path without either comes back
// whole.
std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void Report(CUserReport& report, const std::string& text)
{
    report.StatusLine(text, true);
}

// Codes 4 to 7 make ProcessFiles turn away a file whose header holds no chemical definitions,
// since the molecular mass for the conversion comes from them.
bool IsMassUnit(int code)
{
    return code >= 4 && code <= 7;
}

// What the last frame found for the result at the same place: its definition and its entry.
struct CResultCache {
    // Needed beside the definition, because null is also a valid lookup outcome: a chemical the
    // header does not define is then looked up once and not again for every frame.
    bool known = false;
    std::string name;
    const CChemicalDefinition* definition = nullptr;
    // The interval key that the statistics pointer belongs to; the pointer may be used only while
    // the frame's key equals it.
    std::string key;
    CChemicalStatistics* statistics = nullptr;
};

// The progress window of the display's tool bar while the files are read.
class CFilesProgress {
public:
    // A null display leaves the bar off and makes every call a no-op. Each file is worth an equal
    // share of 100, so four files step by 25; with no files the step is 0, which avoids dividing
    // by zero.
    CFilesProgress(const CProgressDisplay* display, size_t files)
        : m_bar(display ? display->ToolBar() : nullptr), m_step(files ? 100.0f / static_cast<float>(files) : 0.0f)
    {
        // A bar that did not start is forgotten, so neither Step nor End touches it later.
        if (m_bar && !m_bar->StartProgress("Processing ", 100, 0x00FF0000, 0x00C0C0C0)) m_bar = nullptr;
    }
    // Ends the bar on the early returns of ProcessFiles too, when the user stops the run.
    ~CFilesProgress() { End(); }
    void Step()
    {
        if (m_bar) m_bar->OffsetProgress(m_step);
    }
    void End()
    {
        if (m_bar) m_bar->EndProgress();
        m_bar = nullptr;
    }

private:
    IProgressToolBar* m_bar;
    float m_step;
};

} // namespace

// BuildIntervals must have run first, as it sets the period end and the keys used here. Results
// are added to whatever the table already holds, so a fresh analysis needs ResetStatistics before
// that, and FinishStatistics follows the run. A file that cannot be used is reported and passed
// over; only a stop from the callback returns false.
bool CSummaryAnalysis::ProcessFiles(CCallback* callback, CUserReport& report)
{
    // Without a callback the run cannot be stopped.
    auto progress = [callback](uint32_t done, uint32_t total) { return !callback || callback->Progress(done, total); };
    CResultsFileReader reader;
    // A frame read, with what the reader had to say passed on at once.
    auto readFrame = [&reader, &report](int frame) {
        const bool read = reader.ReadFrame(frame);
        report.Append(reader.GetReport());
        // The reader serves all files and frames, so its report is emptied after each transfer;
        // otherwise old messages would be appended again with every frame.
        reader.GetReport().Clear();
        return read;
    };
    // The bar goes where the callback's calls let events through.
    CFilesProgress bar(callback ? callback->Display() : nullptr, selectedFiles.size());

    for (size_t fileIndex = 0; fileIndex < selectedFiles.size(); ++fileIndex) {
        const std::string name = FileNameOf(selectedFiles[fileIndex]);
        // The beam path is the fifth character of the file name: "ABCD2x.dat" belongs to path "2".
        // Shorter names share the empty path, and "All" puts every file under one key.
        const std::string beamPath = sumAllBeamPaths ? "All" : (name.size() >= 5 ? name.substr(4, 1) : "");
        Report(report, "Processing File: " + name);

        bool framesRead = false;
        const CResultsFileReader::Status opened = reader.Open(selectedFiles[fileIndex]);
        report.Append(reader.GetReport());
        reader.GetReport().Clear();
        switch (opened) {
        case CResultsFileReader::kOpenFailed: Report(report, "Could not open file: " + name); break;
        case CResultsFileReader::kHeaderFailed: Report(report, "Could not read header from file: " + name); break;
        case CResultsFileReader::kRecordFailed: Report(report, "Could not process file: " + name); break;
        case CResultsFileReader::kOk: {
            CResultHdr& header = reader.GetHeader();
            CResults& record = reader.GetRecord();
            const CProcessingSourceParameters& source = header.GetProcessingSourceParameters();
            const int frames = reader.GetRecordCount();
            // This break, like the others at this level, leaves only the switch, so the file is
            // still closed and the bar still moves on.
            if (IsMassUnit(concentrationUnits) && !HasChemicalDefinitions(header)) {
                Report(report, "File " + name + " has no molecular mass from info");
                break;
            }
            if (!readFrame(1)) {
                Report(report, "Could not read data for file: " + name);
                break;
            }
            // The time is copied out before the last frame is read, because both reads fill the
            // same record object.
            const CZonedTime first(static_cast<int64_t>(record.GetFrameTime()), m_zone);
            if (!readFrame(frames)) {
                Report(report, "Could not read data for file: " + name);
                break;
            }
            const CZonedTime last(static_cast<int64_t>(record.GetFrameTime()), m_zone);
            // The period includes its start and excludes its end. Looking only at the first and
            // last frame relies on the frames of a file being in time order.
            if (first >= m_periodEnd || last < m_periodStart) {
                Report(report, "File " + name + " not in specified processing dates");
                break;
            }

            framesRead = true;
            // Made anew for each file: the definitions belong to this file's header, and the beam
            // path, which is fixed within a file, is not part of the cached key.
            std::vector<CResultCache> cache;
            for (int k = 1; k <= frames; ++k) {
                if (!readFrame(k)) {
                    Report(report, "Could not read data for file: " + name);
                    break;
                }
                const CZonedTime time(static_cast<int64_t>(record.GetFrameTime()), m_zone);
                if (time < m_periodStart || time >= m_periodEnd) {
                    Report(report, StringPrintf("Frame %i", k) + ",file " + name + ",not in specified dates");
                    // With frames in time order nothing later can fall in the period, so the rest
                    // of the file is skipped. Frames before the start are passed over one by one,
                    // still reporting progress so that the user can stop.
                    if (time >= m_periodEnd) break;
                    if (!progress(static_cast<uint32_t>(k), static_cast<uint32_t>(frames))) return false;
                    continue;
                }

                const std::string key = GetIntervalKey(time);
                const bool lowConfidence = IsLowConfidenceFrame(record);
                if (record.GetValid() != 0 && (includeLowConfidence || !lowConfidence)) {
                    const std::vector<CArbitratedResult>& results = record.GetArbitratedResults();
                    // The cache only grows; a frame with fewer results leaves the further places
                    // as they were for a later frame.
                    if (cache.size() < results.size()) cache.resize(results.size());
                    for (size_t r = 0; r < results.size(); ++r) {
                        const CArbitratedResult& result = results[r];
                        if (result.invalid != 0) continue;
                        const std::string& chemical = result.GetName();
                        CResultCache& cached = cache[r];
                        // Results usually keep their place from frame to frame, so the name
                        // comparison saves the lookups. When another chemical turns up at the
                        // place, everything cached for it is renewed.
                        if (!cached.known || cached.name != chemical) {
                            cached.name = chemical;
                            cached.definition = LookupChemicalDefinition(chemical, &header);
                            cached.known = true;
                            // The old entry belongs to the former chemical; kept, it would be
                            // taken again below whenever the interval key is unchanged.
                            cached.statistics = nullptr;
                            longestChemicalName = std::max(longestChemicalName, static_cast<int>(chemical.size()));
                        }
                        const CChemicalDefinition* definition = cached.definition;
                        const float mass = definition ? definition->molecularMass : 0.0f;
                        // Values and thresholds pass through the same conversion, because Add
                        // compares them directly and needs them in one unit.
                        auto convert = [&](double value) {
                            return source.Acquisition().ConvertConcentration(value, concentrationUnits, mass, chemical);
                        };
                        // A chemical the header does not define has no thresholds: its
                        // detections are not counted above one.
                        const double infinite = std::numeric_limits<double>::infinity();
                        const double warning = definition ? convert(definition->warningLevel) : infinite;
                        const double trigger = definition ? convert(definition->triggerLevel) : infinite;

                        // Entries stay where they are while the table fills, so the entry of
                        // the last frame serves as long as the interval is the same.
                        CChemicalStatistics* statistics = cached.key == key ? cached.statistics : nullptr;
                        // The lookup has to come before the insertion: InsertStatistics empties an
                        // entry that exists, which would throw away what earlier frames or files
                        // added.
                        if (!statistics) statistics = LookupStatistics(key, beamPath, chemical);
                        if (!statistics) {
                            InsertStatistics(key, beamPath, chemical);
                            statistics = LookupStatistics(key, beamPath, chemical);
                        }
                        if (!statistics) {
                            Report(report, "Could not allocate memory for file: " + name);
                            // Leaves the loop over the results only; the frame's weather and the
                            // following frames are still handled.
                            break;
                        }
                        cached.key = key;
                        cached.statistics = statistics;
                        statistics->Add(convert(result.concentration), convert(result.detectionLimitTerm),
                                        convert(result.uncertainty), warning, trigger, result.belowDetectionLimit);
                    }
                }

                // The interval's weather, once its interval has an entry; taken through the scan
                // header's fixed-point form, as the frame's weather is shown everywhere.
                if (CBeamPathArray* paths = LookupDate(key)) {
                    // This stands outside the validity and confidence test, so the weather of a
                    // frame whose results were left out still counts once the interval exists.
                    const CFrameDependentParametersResultsRecord* parameters = GetFrameParameters(record);
                    if (parameters && parameters->GetWeatherValid()) {
                        CScanHdr scan;
                        scan.SetFromFrameParameters(*parameters);
                        paths->GetWeatherStatistics().Add(scan.GetTemperatureCelsius(), scan.GetPressureMillibar(),
                                                          scan.GetHumidityPercent(), scan.GetWindSpeedMph(),
                                                          scan.GetWindDirectionDegrees(),
                                                          scan.GetWindDirectionStdDevDegrees());
                    }
                }
                // A stop ends the whole run at once and leaves in the table what has been added so
                // far.
                if (!progress(static_cast<uint32_t>(k), static_cast<uint32_t>(frames))) return false;
            }
            break;
        }
        }
        reader.Close();
        bar.Step();
        // The index counts from 0, so the last of three files reports 2 of 2. Files that were
        // turned away before their frames were read report nothing here.
        if (framesRead && !progress(static_cast<uint32_t>(fileIndex), static_cast<uint32_t>(selectedFiles.size() - 1)))
            return false;
    }
    return true;
}
