/*
 * Writes the spectral library search tables of a converted results file into the conversion's text
 * buffer, which the caller owns and whose flushing it supplies. Both sections first read record 1
 * to fix the columns and their order, split them into pages, then go through the results file
 * again for each page, because a row holds the cells of one page alone. WriteRows is that shared
 * pass: it writes frame and time, lets the section's lambda add the cells, and handles flushing,
 * progress and cancelling. The context carries the count of finished pages from one section to the
 * next.
 */
#include "reports/conversion/library_search_tables.h"

#include "analysis/library-search/spectral_library_search_parameters.h"
#include "analysis/library-search/spectral_library_search_results.h"
#include "analysis/library-search/spectral_library_search_results_sort.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/time/time_stamp.h"
#include "core/util/callback.h"
#include "core/util/number_format.h"
#include "core/util/string_printf.h"
#include "reports/conversion/results_converter.h"
#include "reports/lookups/concentration_unit_label.h"
#include "reports/lookups/results_lookups.h"

#include <algorithm>
#include <map>

namespace {

std::string InQuotes(const std::string& text)
{
    return "\"" + text + "\"";
}

std::string UnitCells(int units)
{
    const std::string label = GetConcentrationUnitsShortLabel(units);
    return InQuotes("Concentration (" + label + ")") + "," + InQuotes("GOF (" + label + ")") + ",";
}

void AppendRowStart(std::string& out, int frame, uint32_t frameTime, const CTimeZone& zone)
{
    // Only the time of day in the display zone is written, without a date: frame 3 at 9:05:07
    // gives "3,09:05:07,".
    const CTimeStamp local = CTimeStamp(static_cast<int64_t>(frameTime)).ToLocalTime(zone);
    out += StringPrintf("%d,%02d:%02d:%02d,", frame, local.GetHour(), local.GetMinute(), local.GetSecond());
}

// The two cells of a result: "No data" when there is none, the frame is of low confidence and
// those are left out, or the result is not valid; else both values converted, 3 digits each.
void AppendPair(std::string& out, const CClsResult* result, bool noData, const std::string& name,
                const CLibrarySearchTableContext& context, std::map<std::string, float>& masses)
{
    if (noData || !result || result->m_invalid != 0) {
        out += "No data,No data,";
        return;
    }
    auto found = masses.find(name);
    if (found == masses.end())
        found = masses.emplace(name, static_cast<float>(GetChemicalMolecularMass(name, &context.reader->GetHeader())))
                    .first;
    const CProcessingSourceParameters& source = *context.source;
    out += FormatEngineeringNotation(source.Acquisition().ConvertConcentration(result->m_concentration, context.units, found->second, name), 3);
    out += ',';
    out += FormatEngineeringNotation(source.Acquisition().ConvertConcentration(result->m_uncertainty, context.units, found->second, name), 3);
    out += ',';
}

// The rows of one page. A record that cannot be read ends the section (ended is set).
template <typename Cells>
LibrarySearchSectionResult WriteRows(CLibrarySearchTableContext& context, const Cells& cells, bool& ended)
{
    CResultsFileReader& reader = *context.reader;
    const int records = reader.GetRecordCount();
    // Lives for one page: a chemical's molecular mass is looked up at its first valid result and
    // reused in the later rows.
    std::map<std::string, float> masses;
    for (int i = 1; i <= records; ++i) {
        // The caller learns of an unreadable record through ended alone. The result stays
        // kSectionWritten, so the conversion is not treated as failed and the rows already written
        // are kept.
        if (!reader.ReadFrame(i)) {
            ended = true;
            return kSectionWritten;
        }
        const CResults& record = reader.GetRecord();
        const CSpectralLibrarySearchResults* results = GetLibrarySearchResults(reader);
        // A low-confidence frame keeps its row and its time; only its result cells turn into "No
        // data".
        const bool noData = !context.includeLowConfidence && IsLowConfidenceFrame(record);
        std::string& out = *context.out;
        AppendRowStart(out, i, record.GetFrameTime(), *context.zone);
        cells(out, results, noData, masses);
        out += "\r\n";
        if (context.flushIfFull && !context.flushIfFull()) return kSectionWriteFailed;
        // Earlier pages count as full passes over the records. With 100 records and one finished
        // page, row 1 reports 101 of pages * 100.
        const uint32_t done = static_cast<uint32_t>(i + records * context.finished);
        if (context.callback &&
            !context.callback->Progress(done, static_cast<uint32_t>(context.pages * records)))
            return kSectionCancelled;
    }
    return kSectionWritten;
}

} // namespace

const CSpectralLibrarySearchResults* GetLibrarySearchResults(const CResultsFileReader& reader)
{
    // GetRecord is not const, hence the cast; the record is only read here.
    const CResults& record = const_cast<CResultsFileReader&>(reader).GetRecord();
    if (!record.IsBlockFlagged(EResultsRecordBlock::SpectralLibrarySearch)) return nullptr;
    // A block of another type gives null as well, so callers have one case to test for.
    return dynamic_cast<const CSpectralLibrarySearchResults*>(record.GetBlock(EResultsRecordBlock::SpectralLibrarySearch));
}

std::vector<std::pair<int, int>> SortLibrarySearchEntries(const CSpectralLibrarySearchResults* results,
                                                          const CResultHdr& header,
                                                          const CProcessingSourceParameters& source, int units)
{
    if (!results) return {};
    CSpectralLibrarySearchResultsSort sort;
    sort.Sort(0, 0, *results, &header, &source, units);
    return sort.GetRows();
}

std::vector<std::vector<LibrarySearchRegionColumn>> BuildLibrarySearchRegionPages(
    const CSpectralLibrarySearchResults* results, const std::vector<std::pair<int, int>>& sorted,
    bool includeInterferent, int maximumOutputColumns)
{
    std::vector<LibrarySearchRegionColumn> columns;
    const CSpectralLibrarySearchAlgorithmParameters* parameters = results ? results->GetParameters() : nullptr;
    for (const auto& [set, entry] : sorted) {
        const CClsAlgorithmParameters* cls = parameters ? parameters->GetClsParameters(set) : nullptr;
        // A non-null cls implies non-null results, since the parameters it came from were taken
        // from them.
        const CClsChemicalAlgorithmParameters* chemical =
            cls ? cls->LookupChemical(results->GetCellText(set, entry)) : nullptr;
        // An entry without parameters in its set has no regions to show and gets no column.
        if (!chemical) continue;
        for (int j = 0; j < static_cast<int>(chemical->roles.size()); ++j) {
            const unsigned role = chemical->roles[static_cast<size_t>(j)];
            // The position j in the roles is the region's index. Interferent regions (role 2) get
            // a column only on request, and regions with any other role get none.
            if (role == 1 || (role == 2 && includeInterferent)) columns.push_back({set, entry, j, static_cast<int>(role)});
        }
    }
    std::vector<std::vector<LibrarySearchRegionColumn>> pages;
    size_t next = 0;
    // The counts add up to the number of columns, so the slices follow each other without a gap.
    // With a limit of 10 a page takes four columns, and nine columns are cut at 0, 4 and 8 into
    // pages of 4, 4 and 1.
    for (int count : SplitLibrarySearchRegionColumns(static_cast<int>(columns.size()), maximumOutputColumns)) {
        pages.emplace_back(columns.begin() + static_cast<long>(next), columns.begin() + static_cast<long>(next + count));
        next += static_cast<size_t>(count);
    }
    return pages;
}

LibrarySearchSectionResult WriteLibrarySearchAverageSection(CLibrarySearchTableContext& context)
{
    CResultsFileReader& reader = *context.reader;
    // The main table left the reader at a later record, so record 1 is read again to fix the
    // columns.
    if (!reader.ReadFrame(1)) return kSectionWritten;
    const CResultHdr& header = reader.GetHeader();
    const std::vector<std::pair<int, int>> sorted =
        SortLibrarySearchEntries(GetLibrarySearchResults(reader), header, *context.source, context.units);
    // Names are taken now: later records are read into the same object.
    std::vector<std::string> names;
    // Without results sorted is empty too, so names and sorted keep the same length and share
    // their index.
    if (const CSpectralLibrarySearchResults* first = GetLibrarySearchResults(reader))
        for (const auto& [set, entry] : sorted) names.push_back(first->GetCellText(set, entry));

    // Two columns go to frame and time and each entry takes two, so a limit of 256 gives 127
    // entries. This must stay the formula of CountLibrarySearchAveragePages, or the pages would no
    // longer cover the entries.
    const int perPage = (EffectiveColumnLimit(context.columnLimit) - 2) / 2;
    const int pages = CountLibrarySearchAveragePages(static_cast<int>(sorted.size()), context.columnLimit);
    for (int p = 0; p < pages; ++p) {
        const int first = p * perPage;
        // The last index is inclusive: 130 entries at 127 per page give 0 to 126, then 127 to 129.
        // Without entries it is -1 and the loops below write no cells.
        const int last = std::min(first + perPage - 1, static_cast<int>(sorted.size()) - 1);
        std::string& out = *context.out;
        out += "\"Frame\",\"Time\",\"Spectral Library Search Average Results\"";
        // The title stands in the first result cell and the commas pass over the rest, two per
        // entry, which matches the cells of a row with its closing comma.
        WriteRepeated(out, ",", 2 * (last - first + 1));
        out += "\r\n,,";
        for (int e = first; e <= last; ++e) out += InQuotes(names[static_cast<size_t>(e)]) + ",,";
        out += "\r\n,,";
        for (int e = first; e <= last; ++e) out += UnitCells(context.units);
        out += "\r\n";
        bool ended = false;
        const LibrarySearchSectionResult going = WriteRows(context, [&](std::string& row, const CSpectralLibrarySearchResults* results,
                                                  bool noData, std::map<std::string, float>& masses) {
            for (int e = first; e <= last; ++e) {
                const auto& [set, entry] = sorted[static_cast<size_t>(e)];
                // A frame without library search results still fills its cells, with "No data", so
                // the columns stay in line.
                AppendPair(row, results ? results->GetResult(set, entry) : nullptr, noData, names[static_cast<size_t>(e)],
                           context, masses);
            }
        }, ended);
        // Counted before the check below, so the next section's progress goes on from here even
        // when this page ended early.
        ++context.finished;
        if (going != kSectionWritten || ended) return going;
        out += "\r\n";
    }
    return kSectionWritten;
}

LibrarySearchSectionResult WriteLibrarySearchRegionSection(CLibrarySearchTableContext& context)
{
    CResultsFileReader& reader = *context.reader;
    if (!reader.ReadFrame(1)) return kSectionWritten;
    const CSpectralLibrarySearchResults* firstResults = GetLibrarySearchResults(reader);
    const std::vector<std::pair<int, int>> sorted =
        SortLibrarySearchEntries(firstResults, reader.GetHeader(), *context.source, context.units);
    const auto pages = BuildLibrarySearchRegionPages(firstResults, sorted, context.includeInterferent, context.columnLimit);
    const CSpectralLibrarySearchAlgorithmParameters* parameters = firstResults ? firstResults->GetParameters() : nullptr;

    for (const std::vector<LibrarySearchRegionColumn>& page : pages) {
        // Names, rows and region limits of the columns, taken from record 1.
        struct Column {
            LibrarySearchRegionColumn where;
            std::string name;
            int row;
        };
        std::vector<Column> columns;
        std::string& out = *context.out;
        std::string namesLine = ",,", rangesLine = ",,";
        for (const LibrarySearchRegionColumn& c : page) {
            const std::string name = firstResults->GetCellText(c.set, c.entry);
            const CClsAlgorithmParameters* cls = parameters ? parameters->GetClsParameters(c.set) : nullptr;
            const int row = cls ? cls->FindChemicalIndex(name) : -1;
            // Regions are numbered from 1 in the text: region index 0 with role 1 reads "region 1
            // (C)". A question mark stands for a chemical not found in its set's parameters.
            namesLine +=
                InQuotes(name + StringPrintf(" region %d (%s)", c.region + 1, row < 0 ? "?" : (c.role == 1 ? "C" : "I")))
                + ",,";
            // Without region parameters the limits read "0 - 0 cm-1" and the column stays.
            const CClsRegionAlgorithmParameters* region = cls ? cls->GetRegionParameters(c.region) : nullptr;
            rangesLine += InQuotes(StringPrintf("%.6g - %.6g cm-1", region ? region->start : 0.0,
                                              region ? region->end : 0.0))
                          + ",,";
            columns.push_back({c, name, row});
        }
        out += "\"Frame\",\"Time\",\"Spectral Library Search Region Results\"";
        WriteRepeated(out, ",", 2 * static_cast<int>(page.size()));
        out += "\r\n" + namesLine + "\r\n" + rangesLine + "\r\n,,";
        for (size_t i = 0; i < page.size(); ++i) out += UnitCells(context.units);
        out += "\r\n";
        bool ended = false;
        const LibrarySearchSectionResult going = WriteRows(context, [&](std::string& row, const CSpectralLibrarySearchResults* results,
                                                  bool noData, std::map<std::string, float>& masses) {
            for (const Column& c : columns) {
                // The CLS results are found by the chemical's row in its set's parameters, not by
                // the entry's index. A column without a row shows "No data" in each frame.
                const CClsResult* result = results && c.row >= 0 ? results->GetClsResult(c.where.set, c.row, c.where.region)
                                                                 : nullptr;
                AppendPair(row, result, noData, c.name, context, masses);
            }
        }, ended);
        ++context.finished;
        // Cancelled, failed or cut short, the section stops here and starts no further page.
        if (going != kSectionWritten || ended) return going;
        out += "\r\n";
    }
    return kSectionWritten;
}
