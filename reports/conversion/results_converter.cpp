/*
 * Converts a results file to comma-separated text: title lines, one wide main table with a row per
 * record, then the optional library search tables. Record 1 fixes the columns, and the header
 * lines and rows must then write the same cells in the same section order, with "No data" where a
 * frame has no value. The output path is checked before anything is created, and text gathers in a
 * buffer that goes to a temporary file and into place at Close. A cancel keeps the rows written so
 * far, a failure none of them.
 */
#include "reports/conversion/results_converter.h"

#include "analysis/emission/emission_rate_results.h"
#include "analysis/emission/receptor_concentration.h"
#include "core/results/arbitrated_result.h"
#include "core/results/cls_result_record.h"
#include "core/spectra/data_time_zone.h"
#include "core/spectra/frame_parameter_records.h"
#include "core/spectra/spectrum.h"
#include "core/time/zoned_time.h"
#include "core/util/callback.h"
#include "core/util/engineering_notation.h"
#include "core/util/file.h"
#include "core/util/file_creation.h"
#include "core/util/kav_file.h"
#include "core/util/output_path_check.h"
#include "core/util/number_format.h"
#include "core/util/string_printf.h"
#include "core/util/toolbar_progress_meter_callback.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_report.h"
#include "processing/cls/cls_results_records.h"
#include "reports/conversion/convert_options.h"
#include "reports/conversion/library_search_tables.h"
#include "reports/lookups/concentration_unit_label.h"
#include "reports/lookups/results_lookups.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

namespace {

// The message for a text file that cannot be made, registered under the number LoadStringResource
// is given below.
const CStringTableRegistration kConverterTexts{{59143, "Error occurred opening file "}};

constexpr const char* kNoData = "No data";
// 1 MiB. The size is tested after a row is complete, so the buffer can grow past this before it is
// written.
constexpr size_t kFlushSize = 1 << 20;

std::string QuotedCell(const std::string& text)
{
    return "\"" + text + "\"";
}

// The text file, written in large pieces under a temporary name beside its path and renamed into
// place only once whole: a conversion that fails (a full disk, a write error) leaves the file that
// was there, never a part of one. A failure to write is kept for the caller.
class CTextOutput {
public:
    explicit CTextOutput(CUserReport& report) : m_report(report) {}
    bool Create(const std::string& path, CFileException& error)
    {
        m_path = path;
        return OpenForCreation(m_file, path, CFile::modeWrite | CFile::typeBinary, &error);
    }
    std::string& Buffer() { return m_buffer; }
    // A failed write leaves the buffer uncleared, so it stays full and later calls come back to
    // the false of Flush.
    bool FlushIfFull() { return m_buffer.size() < kFlushSize || Flush(); }
    bool Flush()
    {
        // The first failed write is final: nothing more is written after it, so the file cannot go
        // on with a gap in it.
        if (m_failed) return false;
        try {
            if (!m_buffer.empty()) m_file.Write(m_buffer.data(), static_cast<unsigned>(m_buffer.size()));
            m_buffer.clear();
            return true;
        } catch (const CFileException& error) {
            Fail(error.m_cause);
            return false;
        }
    }
    // Everything written goes into place; false (said) when any of it failed, the earlier file
    // then kept.
    bool Close()
    {
        // The rest of the buffer must go out before the commit, or the file put in place would
        // lack its last rows.
        const bool flushed = Flush();
        if (!m_file.IsOpen()) return flushed;
        if (!flushed) {
            AbandonCreation(m_file);
            return false;
        }
        CFileException error;
        // The commit works on the file while it is still open, so it has to come before Close.
        if (!CommitCreation(m_file, &error)) {
            Fail(error.m_cause);
            return false;
        }
        try {
            m_file.Close();
        } catch (const CFileException& closeError) {
            Fail(closeError.m_cause);
        }
        return !m_failed;
    }
    // A conversion given up: the temporary file goes, the earlier file stays.
    void Abandon() { AbandonCreation(m_file); }
    // Covers the early returns of the conversion. It also runs after a successful Close, so it
    // relies on AbandonCreation leaving a committed file alone.
    ~CTextOutput() { AbandonCreation(m_file); }

private:
    void Fail(unsigned cause)
    {
        // Only the first failure is reported; the ones that follow from it would repeat the
        // message.
        if (!m_failed) m_report.FileError("Error occurred writing file ", m_path, cause);
        m_failed = true;
    }
    CUserReport& m_report;
    CKavFile m_file;
    std::string m_path;
    std::string m_buffer;
    bool m_failed = false;
};

// A listed CLS region entry: chemical row, region and the role word of record 1.
struct RegionColumn {
    int chemical;
    int region;
    int role;
};

// Molecular masses by chemical name, looked up once per name.
class CMassCache {
public:
    explicit CMassCache(const CResultHdr& header) : m_header(header) {}
    // The slot is the caller's column index, and the three vectors grow together to reach it. A
    // slot remembers the last name it was asked for and looks the mass up again when the name
    // differs, so a chemical should keep its slot from row to row.
    float Get(size_t slot, const std::string& name)
    {
        if (slot >= m_names.size()) {
            m_names.resize(slot + 1);
            m_masses.resize(slot + 1);
            m_known.resize(slot + 1, false);
        }
        if (!m_known[slot] || m_names[slot] != name) {
            m_names[slot] = name;
            m_masses[slot] = static_cast<float>(GetChemicalMolecularMass(name, &m_header));
            m_known[slot] = true;
        }
        return m_masses[slot];
    }

private:
    // Held by reference: the header must outlive the cache.
    const CResultHdr& m_header;
    std::vector<std::string> m_names;
    std::vector<float> m_masses;
    // Tells an unfilled slot from one looked up for an empty name; the names alone would compare
    // equal.
    std::vector<bool> m_known;
};

// The cells of the rows are formatted into stack buffers, not StringPrintf: a conversion writes
// every cell of every frame of a results file, and this is where its time goes.
void AppendNumber(std::string& out, double value, int digits)
{
    char text[kEngineeringNotationCapacity];
    // The length returned by the formatter bounds the append, so the buffer is not searched for an
    // end.
    out.append(text, static_cast<size_t>(FormatEngineeringNotation(text, value, digits)));
    out += ',';
}

// "i,hh:mm:ss," of a row (printf's "%d,%02d:%02d:%02d,").
void AppendRowTime(std::string& out, int row, int hour, int minute, int second)
{
    char text[64];
    // The quick path below writes exactly two digits. A value of 100 would give 100 / 10 = 10 and
    // so a character past '9', which is why such values, and negative ones, go through snprintf.
    if (hour < 0 || hour > 99 || minute < 0 || minute > 99 || second < 0 || second > 99) {
        std::snprintf(text, sizeof text, "%d,%02d:%02d:%02d,", row, hour, minute, second);
        out += text;
        return;
    }
    // A 32-bit row number takes at most 11 characters and the time with its separators 10 more,
    // well within the 64. Row 12 at 7:05:09 gives "12,07:05:09,".
    char* end = std::to_chars(text, text + 16, row).ptr;
    const int parts[3] = {hour, minute, second};
    for (int k = 0; k < 3; ++k) {
        *end++ = k == 0 ? ',' : ':';
        *end++ = static_cast<char>('0' + parts[k] / 10);
        *end++ = static_cast<char>('0' + parts[k] % 10);
    }
    *end++ = ',';
    out.append(text, static_cast<size_t>(end - text));
}

void AppendNoData(std::string& out, int cells)
{
    // The count must be the number of cells the value would have filled, or the rest of the row
    // shifts against its headings.
    for (int i = 0; i < cells; ++i) {
        out += kNoData;
        out += ',';
    }
}

} // namespace

void WriteRepeated(std::string& stream, const std::string& text, int count)
{
    // A count of zero or less adds nothing.
    for (int i = 0; i < count; ++i) stream += text;
}

int EffectiveColumnLimit(int maximumOutputColumns)
{
    // Four columns are the least that hold frame, time and one pair of values. The floor also
    // keeps the entries per page at 1 or more, so the division in CountLibrarySearchAveragePages
    // cannot be by zero.
    return std::max(4, maximumOutputColumns);
}

int CountLibrarySearchAveragePages(int totalEntries, int maximumOutputColumns)
{
    const int perPage = (EffectiveColumnLimit(maximumOutputColumns) - 2) / 2;
    // Rounds up: at 127 entries per page, 127 entries give 126 / 127 + 1 = 1 page and 128 give 127
    // / 127 + 1 = 2.
    return (totalEntries - 1) / perPage + 1;
}

std::vector<int> SplitLibrarySearchRegionColumns(int columns, int maximumOutputColumns)
{
    const int limit = EffectiveColumnLimit(maximumOutputColumns);
    std::vector<int> pages;
    int onPage = 0;
    for (int c = 0; c < columns; ++c) {
        // Asks whether one more pair still fits beside frame and time. With a limit of 256 the
        // 127th column needs 2 + 2 * 127 = 256 and stays, while the 128th would need 258 and opens
        // a new page.
        if (2 + 2 * (onPage + 1) > limit) {
            pages.push_back(onPage);
            onPage = 0;
        }
        ++onPage;
    }
    // The last page is added only when it holds something, so no columns give no pages.
    if (onPage > 0) pages.push_back(onPage);
    return pages;
}

bool ConvertResultsToDelimitedText(const std::string& resultsPath, const std::string& textPath,
                                   const CConvertResultsToDelimitedAsciiTextOptions& options, CCallback* callback,
                                   CUserReport& report)
{
    const bool arbitrated = options.arbitratedResults;
    const bool clsAverage = options.clsAverageResults;
    const bool clsRegion = options.clsRegionResults;
    bool emissionRate = options.emissionRateResults;  // off below when the results hold no rates
    const bool weather = options.weatherData;
    const bool frameParameters = options.frameParameters;
    const bool librarySearchAverage = options.librarySearchAverageResults;
    const bool librarySearchRegion = options.librarySearchRegionResults;
    const int units = options.concentrationUnits;
    const int weatherUnits = options.weatherUnits;
    const bool includeLowConfidence = options.includeLowConfidenceData;
    const bool includeInterferent = options.includeInterferentRegions;
    const int columnLimit = options.maximumOutputColumns;
    if (!arbitrated && !clsAverage && !clsRegion && !emissionRate && !weather && !frameParameters &&
        !librarySearchAverage && !librarySearchRegion)
        return true;

    report.StatusLine("Converting " + resultsPath + " to delimited ASCII text ...", true);

    CResultsFileReader reader;
    // The reader's messages go to the report as each step ends: a frame's read before the next.
    auto passReader = [&](bool result) {
        // The argument is evaluated before this body runs, so the reader's step is over and its
        // messages are there to be passed on. Clearing them keeps the next step from reporting
        // them a second time.
        report.Append(reader.GetReport());
        reader.GetReport().Clear();
        return result;
    };
    if (!passReader(reader.OpenHeader(resultsPath) == CResultsFileReader::kOk)) return false;

    // The text never goes over the results it is made from, nor over a device or a folder.
    if (!CheckOutputPath({"text file", textPath}, {{"results file", resultsPath}}, {}, "The conversion", report,
                         {.questions = options.questions, .anyContent = options.askAboutAnyFile}))
        return false;
    // From here on every return before Close drops the temporary file through the destructor, so
    // the checks below can simply return false.
    CTextOutput text(report);
    CFileException createError;
    if (!text.Create(textPath, createError)) {
        report.FileError(LoadStringResource(59143), textPath, createError.m_cause);
        return false;
    }
    if (!passReader(reader.PrepareRecord() == CResultsFileReader::kOk)) return false;

    CResultHdr& header = reader.GetHeader();
    CResults& record = reader.GetRecord();
    // Units 4 and 5 are converted with each chemical's molecular mass, which comes from the
    // chemical definitions, so without them the conversion is refused before any row is written.
    if ((units == 4 || units == 5) && !HasChemicalDefinitions(header)) {
        report.StatusLine("Cannot convert without molecular mass from the chemical definitions", true);
        return false;
    }

    // The working spectrum: the header's source parameters, the path length chosen, and the
    // scan header of the last frame that carried frame parameters.
    CSpectrum working;
    // A copy, so that the path length set below changes the conversion and not the header. The
    // library search tables are given the same parameters and so convert with the same path
    // length.
    working.GetSourceParameters() = header.GetProcessingSourceParameters();
    if (options.givenPathLength)
        working.GetSourceParameters().Acquisition().Site().SetRoundTripPathLength(*options.givenPathLength);
    const CProcessingSourceParameters& source = working.GetSourceParameters();

    // Must come before the columns are worked out, since they are all taken from this record. A
    // file whose first record cannot be read is not converted.
    if (!passReader(reader.ReadFrame(1))) return false;
    // The emission setup the rates were made with; without a chemical the section has nothing
    // to show.
    const CEmissionRateResults* emission = GetEmissionRateResults(record);
    // Names are copied out, because the rows below read later records into the object that
    // emission points into.
    std::vector<std::string> emissionChemicals;
    std::vector<std::string> receptors;
    if (emission) {
        const CEmissionRateAlgorithmParameters& setup = emission->GetParameters();
        emissionChemicals = setup.chemicals.GetChemicalNames();
        for (int j = 0; j < setup.receptors.GetCount(); ++j) receptors.push_back(setup.receptors.GetReceptor(j)->name);
    }
    if (emissionChemicals.empty()) emissionRate = false;
    const int receptorCount = static_cast<int>(receptors.size());

    const CClsResultsFileHeader* clsHeader = GetClsResultsFileHeader(header);
    // Gives clsNames something to refer to when the file has no CLS header; names and region
    // limits then fall back to empty text and zeros.
    const std::vector<std::string> noNames;
    const std::vector<std::string>& clsNames = clsHeader ? clsHeader->GetParameters().GetNames() : noNames;

    // The columns, fixed by record 1 so that every row has the cells its header lines name.
    std::vector<int> averageColumns;
    for (size_t i = 0; i < record.GetClsAverages().size(); ++i) {
        const int role = record.GetClsAverages()[i].GetStatus();
        // The kept values are positions in the record's averages, not consecutive numbers: roles
        // 1, 0, 3 give the columns 0 and 2.
        if (role == 1 || role == 3) averageColumns.push_back(static_cast<int>(i));
    }
    std::vector<RegionColumn> regionColumns;
    const CClsRegionTable& table = record.GetClsRegionResults();
    for (size_t c = 0; c < table.size(); ++c)
        for (size_t r = 0; r < table[c].size(); ++r) {
            const int role = table[c][r].GetStatus();
            // Status 0 regions come in only with the interferent regions. The role is kept with
            // the column for its heading; the rows look at the status of their own frame.
            if (role == 1 || role == 3 || (role == 0 && includeInterferent))
                regionColumns.push_back({static_cast<int>(c), static_cast<int>(r), role});
        }
    const int arbitratedCount = static_cast<int>(record.GetArbitratedResults().size());
    const int avgCount = static_cast<int>(averageColumns.size());
    const int regCount = static_cast<int>(regionColumns.size());
    // Pages for the progress: the main table and the library search pages, counted from
    // record 1.
    const CSpectralLibrarySearchResults* firstLibraryResults = GetLibrarySearchResults(reader);
    // Sorted here only to count the pages for the progress; each library search section sorts
    // again for itself.
    const std::vector<std::pair<int, int>> sortedEntries =
        SortLibrarySearchEntries(firstLibraryResults, header, source, units);
    int pages = 1;
    if (librarySearchAverage) pages += CountLibrarySearchAveragePages(static_cast<int>(sortedEntries.size()), columnLimit);
    if (librarySearchRegion)
        pages += static_cast<int>(
            BuildLibrarySearchRegionPages(firstLibraryResults, sortedEntries, includeInterferent, columnLimit).size());

    CTimeZone zone(TIME_ZONE_INFORMATION{});
    // One zone serves the title times, the rows and the library search tables, so their clocks
    // agree.
    ResolveDataTimeZone(zone, source, options.timeZone);
    const std::string unitLabel = GetConcentrationUnitsShortLabel(units);
    auto unitCell = [&unitLabel](const char* word) { return QuotedCell(std::string(word) + " (" + unitLabel + ")") + ","; };

    std::string& out = text.Buffer();
    // Title lines.
    out += QuotedCell("Sorvane Results: " + resultsPath + " @ " +
                  CZonedTime(static_cast<int64_t>(header.GetCreationTime()), zone).Format("%c %z")) +
           "\r\n";
    out += QuotedCell("Source Data File: " + header.GetSourceFileName() + " @ " +
                  CZonedTime(static_cast<int64_t>(record.GetFrameTime()), zone).Format("%m/%d/%y %H:%M:%S %z")) +
           "\r\n\r\n";

    // Section titles.
    out += QuotedCell("Frame") + "," + QuotedCell("Time") + ",";
    // A section's title fills its first cell and the commas move on to the next section: seven
    // frame parameters, six weather values. These counts must match the unit headings and the row
    // cells below.
    if (frameParameters) out += QuotedCell("Frame Parameters") + std::string(7, ',');
    if (weather) out += QuotedCell("Weather Data") + std::string(6, ',');
    if (arbitrated) {
        out += QuotedCell("Arbitrated Results");
        WriteRepeated(out, ",", 3 * arbitratedCount);
    }
    if (clsAverage) {
        out += QuotedCell("CLS Average Results");
        WriteRepeated(out, ",", 2 * avgCount);
    }
    if (clsRegion) {
        out += QuotedCell("CLS Region Results");
        WriteRepeated(out, ",", 2 * regCount);
    }
    if (emissionRate) {
        // One cell for each rate and each receptor, as every other section counts its cells.
        out += QuotedCell("Emission Rate Results");
        // Two chemicals with three receptors take 2 * (3 + 1) = 8 cells.
        WriteRepeated(out, ",", static_cast<int>(emissionChemicals.size()) * (receptorCount + 1));
    }
    out += "\r\n";

    auto regionName = [&](const RegionColumn& column) {
        // A table row beyond the known names keeps its column and gets an empty name.
        const std::string name = column.chemical < static_cast<int>(clsNames.size()) ? clsNames[column.chemical] : "";
        return name + StringPrintf(" region %d (%s)", column.region + 1, column.role == 1 ? "C" : "I");
    };
    auto regionRange = [&](const RegionColumn& column) {
        const CClsRegionAlgorithmParameters* region =
            clsHeader ? clsHeader->GetParameters().GetRegionParameters(column.region) : nullptr;
        return StringPrintf("%.6g - %.6g cm-1", region ? region->start : 0.0, region ? region->end : 0.0);
    };

    // Names.
    if (arbitrated || clsAverage || clsRegion || emissionRate) {
        // This line appears only with a section that has names to show, so the number of header
        // lines depends on the sections chosen.
        out += ",,";
        if (frameParameters) out += std::string(7, ',');
        if (weather) out += std::string(6, ',');
        if (arbitrated)
            for (const CArbitratedResult& r : record.GetArbitratedResults()) out += QuotedCell(r.GetName()) + ",,,";
        if (clsAverage)
            for (int i : averageColumns) {
                // An average has no name of its own here: it takes the one of the arbitrated
                // result at the same position, or none when it lies beyond them.
                const std::string name = i < arbitratedCount ? record.GetArbitratedResults()[i].GetName() : "";
                out += QuotedCell(name) + ",,";
            }
        if (clsRegion)
            for (const RegionColumn& column : regionColumns) out += QuotedCell(regionName(column)) + ",,";
        // The choice of an empty list matters when the file has emission chemicals but the section
        // is switched off.
        for (const std::string& chemical : emissionRate ? emissionChemicals : std::vector<std::string>{}) {
            out += QuotedCell(chemical);
            WriteRepeated(out, ",", receptorCount + 1);
        }
        out += "\r\n";
    }
    // Regions and receptors.
    if (clsRegion || emissionRate) {
        // Region limits and receptor names share this line. The other sections pass over their
        // cells with commas, so that these stand under their own names.
        out += ",,";
        if (frameParameters) out += std::string(7, ',');
        if (weather) out += std::string(6, ',');
        if (arbitrated) WriteRepeated(out, ",", 3 * arbitratedCount);
        if (clsAverage) WriteRepeated(out, ",", 2 * avgCount);
        if (clsRegion)
            for (const RegionColumn& column : regionColumns) out += QuotedCell(regionRange(column)) + ",,";
        if (emissionRate)
            for (size_t c = 0; c < emissionChemicals.size(); ++c) {
                // The emission rate belongs to no receptor, so its cell stays empty and the
                // receptor names start one cell further on.
                out += ',';
                for (const std::string& receptor : receptors) out += QuotedCell(receptor) + ",";
            }
        out += "\r\n";
    }
    // Units.
    out += ",,";
    if (frameParameters)
        out += "\"Scan Number\",\"ZPD Position\",\"Gain\",\"Scans Coadded\",\"Scans Discarded\","
               "\"ZPD P-P Amplitude (volts)\",\"ZPD % Full Scale\",";
    if (weather) {
        // Only code 1 selects the English headings; any other code is labelled metric.
        const bool english = weatherUnits == 1;
        out += std::string("Temp (") + (english ? "deg. F" : "deg. K") + "),Humidity (%),Pressure (" +
               (english ? "in Hg" : "mbar") + "),Wind Speed (" + (english ? "mph" : "m/sec") +
               "),Wind Dir (deg),Wind Dir Std Dev (deg),";
    }
    if (arbitrated)
        for (int i = 0; i < arbitratedCount; ++i)
            out += unitCell("Concentration") + unitCell("3 Sigma") + unitCell("MDL");
    if (clsAverage)
        for (int i = 0; i < avgCount; ++i) out += unitCell("Concentration") + unitCell("GOF");
    if (clsRegion)
        for (int i = 0; i < regCount; ++i) out += unitCell("Concentration") + unitCell("GOF");
    if (emissionRate)
        for (size_t c = 0; c < emissionChemicals.size(); ++c) {
            out += QuotedCell("Emission Rate (m/sec)") + ",";
            // Receptor values are point concentrations, so their heading shows the unit that
            // GetReceptorConcentrationUnits derives from the chosen one, not the chosen one
            // itself.
            for (int j = 0; j < receptorCount; ++j)
                out += QuotedCell("Concentration (" + GetConcentrationUnitsShortLabel(GetReceptorConcentrationUnits(units)) + ")") + ",";
        }
    out += "\r\n";

    // Rows.
    CMassCache arbitratedMasses(header);
    // Separate caches, because the slots are numbered differently: by arbitrated result, by row of
    // the region table and by emission chemical. In a shared cache two names could take turns in
    // one slot and be looked up again in each row.
    CMassCache regionMasses(header);
    CMassCache emissionMasses(header);
    const int records = reader.GetRecordCount();
    int written = 0;
    bool cancelled = false;
    char cell[96];  // a row's frame parameter cells, in a stack buffer as the other cells (AppendNumber)
    for (int i = 1; i <= records; ++i) {
        // An unreadable record fails the whole conversion here, unlike in the library search
        // tables, where it just ends the section.
        if (!passReader(reader.ReadFrame(i))) {
            text.Abandon();
            return false;
        }
        // A frame without parameters leaves the scan header as it is, so its frame parameter cells
        // repeat those of an earlier frame.
        if (const CFrameDependentParametersResultsRecord* parameters = GetFrameParameters(record))
            working.GetScanHeader().SetFromFrameParameters(*parameters);
        // Blanks the result sections only; time, frame parameters and weather are still written
        // for a low-confidence frame.
        const bool noData = !includeLowConfidence && IsLowConfidenceFrame(record);
        const CTimeStamp local = CTimeStamp(static_cast<int64_t>(record.GetFrameTime())).ToLocalTime(zone);
        AppendRowTime(out, i, local.GetHour(), local.GetMinute(), local.GetSecond());

        if (frameParameters) {
            const CScanHdr& scan = working.GetScanHeader();
            // The casts show the values as signed 16-bit numbers, so 65535 reads as -1, and hold
            // them to six characters. With ten for the scan number and ten for each %.3g, seven
            // commas and the end, the line needs at most 62 of the 96 characters. The two raw
            // amplitudes are divided by 512: 256 gives 0.5.
            std::snprintf(cell, sizeof cell, "%u,%d,%d,%d,%d,%.3g,%.3g,", scan.GetScanNumber(),
                          static_cast<int16_t>(scan.GetZpdPosition()), static_cast<int16_t>(scan.GetGain()),
                          static_cast<int16_t>(scan.GetScansCoAdded()), static_cast<int16_t>(scan.GetScansDiscarded()),
                          scan.GetZpdPeakToPeakRaw() / 512.0, scan.GetZpdPercentFullScaleRaw() / 512.0);
            out += cell;
        }
        if (weather) {
            out += working.FormatTemperature(weatherUnits, true, false) + ",";
            out += working.FormatHumidity(weatherUnits, true, false) + ",";
            out += working.FormatPressure(weatherUnits, true, false) + ",";
            out += working.FormatWindSpeed(weatherUnits, true, false) + ",";
            out += working.FormatWindDirection(weatherUnits, true, false, false, true, false) + ",";
            out += working.FormatWindDirectionStdDev(weatherUnits, true, false) + ",";
        }
        const std::vector<CArbitratedResult>& results = record.GetArbitratedResults();
        if (arbitrated) {
            for (int k = 0; k < arbitratedCount; ++k) {
                const CArbitratedResult& r = results[k];
                // An invalid result gives up all three cells, its detection limit included.
                if (noData || r.invalid != 0) {
                    AppendNoData(out, 3);
                    continue;
                }
                const float mass = arbitratedMasses.Get(k, r.GetName());
                AppendNumber(out, source.Acquisition().ConvertConcentration(r.concentration, units, mass, r.GetName()), 5);
                AppendNumber(out, source.Acquisition().ConvertConcentration(r.uncertainty, units, mass, r.GetName()), 2);
                AppendNumber(out, source.Acquisition().ConvertConcentration(r.detectionLimitTerm, units, mass, r.GetName()), 2);
            }
        }
        if (clsAverage) {
            const std::vector<CClsResultRecord>& averages = record.GetClsAverages();
            for (int k : averageColumns) {
                // An average that this frame does not have, though record 1 did, still takes its
                // two cells.
                if (noData || k >= static_cast<int>(averages.size()) || averages[k].GetInvalid() != 0) {
                    AppendNoData(out, 2);
                    continue;
                }
                // A lasting empty string lets the name be a reference; an empty literal in its
                // place would make the expression copy the name for each cell.
                static const std::string kNoName;
                const std::string& name = k < arbitratedCount ? results[k].GetName() : kNoName;
                // Uses the arbitrated results' cache, since position and name are the same there
                // and the mass is already known.
                const float mass = arbitratedMasses.Get(k, name);
                AppendNumber(out, source.Acquisition().ConvertConcentration(averages[k].GetConcentration(), units, mass, name), 5);
                AppendNumber(out, source.Acquisition().ConvertConcentration(averages[k].GetUncertainty(), units, mass, name), 2);
            }
        }
        if (clsRegion) {
            for (const RegionColumn& column : regionColumns) {
                // The frame's table may be smaller than that of record 1; a column outside it
                // leaves entry null and shows "No data".
                const CClsResultRecord* entry = nullptr;
                if (column.chemical < static_cast<int>(table.size()) &&
                    column.region < static_cast<int>(table[column.chemical].size()))
                    entry = &table[column.chemical][column.region];
                if (noData || !entry || entry->GetInvalid() != 0) {
                    AppendNoData(out, 2);
                    continue;
                }
                // Tested after the invalid flag: a valid entry with status 3 in this frame is
                // written as a pair of zeros without any conversion.
                if (entry->GetStatus() == 3) {
                    out += "0,0,";
                    continue;
                }
                static const std::string kUnnamed;
                const std::string& name =
                    column.chemical < static_cast<int>(clsNames.size()) ? clsNames[column.chemical] : kUnnamed;
                const float mass = regionMasses.Get(static_cast<size_t>(column.chemical), name);
                AppendNumber(out, source.Acquisition().ConvertConcentration(entry->GetConcentration(), units, mass, name), 5);
                AppendNumber(out, source.Acquisition().ConvertConcentration(entry->GetUncertainty(), units, mass, name), 2);
            }
        }
        if (emissionRate) {
            const CEmissionRateResults* part = GetEmissionRateResults(record);
            const CEmissionRateOutput* output = part ? &part->GetOutput() : nullptr;
            // The rates are fetched anew for each frame. A frame without the block, one with
            // invalid output and a left-out low-confidence frame all take the same way to "No
            // data".
            const bool usable = !noData && output && output->IsValid();
            for (size_t c = 0; c < emissionChemicals.size(); ++c) {
                const std::string& name = emissionChemicals[c];
                // A chemical missing from the frame's output has no values either.
                const CEmissionRateChemicalOutput* chemical = usable ? output->GetChemicalOutput(name) : nullptr;
                if (!chemical) {
                    // The rate and each receptor: with three receptors, four cells.
                    AppendNoData(out, receptorCount + 1);
                    continue;
                }
                AppendNumber(out, chemical->GetEmissionRate(), 5);
                // The emission rate above is written as stored; the mass is needed for the
                // receptor concentrations alone.
                const float mass = emissionMasses.Get(c, name);
                for (int j = 0; j < receptorCount; ++j) {
                    const CEmissionRateReceptorOutput* receptor = chemical->GetReceptorOutput(j);
                    if (!receptor) {
                        AppendNoData(out, 1);
                        continue;
                    }
                    // A point concentration in g/m³, not a path-integrated one.
                    double value = 0.0;
                    // False means there is no value in the chosen units, so the cell shows "No
                    // data" and the zero set above is not written.
                    if (ConvertReceptorConcentration(receptor->concentration, units, mass, value))
                        AppendNumber(out, value, 5);
                    else
                        AppendNoData(out, 1);
                }
            }
        }
        out += "\r\n";
        // Counts finished rows for the message of a stopped conversion, so it is set once the row
        // is complete.
        written = i;
        if (!text.FlushIfFull()) {
            text.Abandon();
            return false;
        }
        // The total spans the library search pages too: with three pages and 100 records, row 40
        // reports 40 of 300, and the main table ends at a third. A false answer stops after the
        // current row, which is kept.
        if (callback && !callback->Progress(static_cast<uint32_t>(i), static_cast<uint32_t>(pages * records))) {
            cancelled = true;
            break;
        }
    }

    bool tablesStopped = false;
    // The header decides whether the file holds library search results at all; without them the
    // text ends with the main table.
    const bool libraryResultsPresent = header.IsSubHeaderFlagged(EResultsSubHeader::SpectralLibrarySearch);
    if (!cancelled && libraryResultsPresent && (librarySearchAverage || librarySearchRegion)) {
        // Finished starts at 1 for the main table, so progress goes on from where the rows above
        // left it. The tables append to the same buffer and flush through the same output.
        CLibrarySearchTableContext context{&reader, &source, &zone, units, includeLowConfidence, includeInterferent,
                                           columnLimit, callback, pages, 1, &out, [&text] { return text.FlushIfFull(); }};
        for (int section = 0; section < 2 && !tablesStopped; ++section) {
            if (!(section == 0 ? librarySearchAverage : librarySearchRegion)) continue;
            // An empty line sets the section apart from what stands before it.
            out += "\r\n";
            const LibrarySearchSectionResult result = section == 0 ? WriteLibrarySearchAverageSection(context)
                                                                   : WriteLibrarySearchRegionSection(context);
            if (result == kSectionWriteFailed) {
                text.Abandon();
                return false;
            }
            // A cancel in the averages also skips the region tables through the loop's condition.
            tablesStopped = result == kSectionCancelled;
        }
    }

    // Reached after a cancel as well: the partial text then goes into place, and the result is
    // true with the status line telling how far it got. False is left for failures.
    if (!text.Close()) return false;
    if (cancelled) {
        // The file holds only part of the records: say so rather than "complete".
        report.StatusLine("Conversion stopped after " + std::to_string(written) + " of " + std::to_string(records) +
                              " records",
                          true);
    } else if (tablesStopped) {
        report.StatusLine("Conversion stopped before the spectral library search tables were complete", true);
    } else {
        report.StatusLine("Conversion complete", true);
    }
    return true;
}

bool ConvertResultsFileWithProgress(const std::string& resultsPath, const std::string& textPath,
                                    const CProgressDisplay* display, const CSelectedTimeZone* timeZone,
                                    CUserReport& report, IUserQuestions* questions)
{
    CToolBarProgressMeterCallback progress(display);
    progress.BeginProgress("Converting:", 0x00FF0000);
    CConvertResultsToDelimitedAsciiTextOptions options;  // every section, low-confidence data
    options.concentrationUnits = 2;
    options.includeInterferentRegions = false;
    options.timeZone = timeZone;
    options.questions = questions;
    options.askAboutAnyFile = true;
    // The result is held so that the progress display is ended after a failure too.
    const bool converted = ConvertResultsToDelimitedText(resultsPath, textPath, options, &progress, report);
    progress.EndProgress();
    return converted;
}
