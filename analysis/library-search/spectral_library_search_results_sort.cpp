/*
 * Orders a frame's library search entries for a list and names the chemicals detected in it. Sort
 * builds the (set, entry) rows on first use, stores the chosen column and its direction and calls
 * Rank, which makes one key per row and rearranges m_rows. As Rank starts from the order already
 * there, earlier sorts decide between rows that are otherwise equal. GetDetectedLibraryChemicals
 * works apart from this, straight on the stored results.
 */
#include "analysis/library-search/spectral_library_search_results_sort.h"

#include "analysis/library-search/spectral_library_search_results.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/processing_source_parameters.h"
#include "processing/chemicals/chemical_definitions.h"
#include "processing/chemicals/chemical_definitions_sub_header.h"
#include "processing/statistics/results_statistics_results.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {
const CSpectralLibrarySearchResults* LibraryResultsOf(const CResults& record)
{
    return record.GetBlockAs<CSpectralLibrarySearchResults>(EResultsRecordBlock::SpectralLibrarySearch);
}

// False when the statistics block is missing or not flagged, so a frame without statistics does
// not count as low confidence.
bool IsLowConfidence(const CResults& record)
{
    if (!record.IsBlockFlagged(EResultsRecordBlock::ResultsStatistics)) return false;
    const auto* block = record.GetBlockAs<CResultsStatisticsResults>(EResultsRecordBlock::ResultsStatistics);
    return block && block->output.anomaly;
}

// Gives -1, 0 or 1; a text that begins another comes first, so "ace" precedes "Acetone".
int CompareNoCase(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Doubles in a total order: NaN below every number.
int CompareValues(double a, double b)
{
    // A plain < would treat NaN as equal to every number, which breaks the consistent order
    // std::stable_sort needs.
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    return a < b ? -1 : (a > b ? 1 : 0);
}

// One row's sort keys in display units.
struct Key {
    std::string name;
    double concentration = 0.0;  // magnitude
    double gof = 0.0;            // magnitude
    bool below = false;
    // Column 2: class 0 NaN, 1 (g = 0, a = 0), 2 ratio, 3 (g = 0, a != 0); ratio within 2.
    int ratioClass = 0;
    double ratio = 0.0;
};
} // namespace

void CSpectralLibrarySearchResultsSort::BuildRows(const CSpectralLibrarySearchResults& results)
{
    m_rows.clear();
    for (int s = 0; s < results.GetSetCount(); ++s)
        for (int j = 0; j < results.GetEntryCount(s); ++j) m_rows.emplace_back(s, j);
    m_rowsBuilt = true;
}

void CSpectralLibrarySearchResultsSort::Sort(int column, int direction, const CResults& record,
                                             const CProcessingSourceParameters* source, int unitsCode)
{
    const CSpectralLibrarySearchResults* results = LibraryResultsOf(record);
    if (results) Sort(column, direction, *results, record.GetHeader(), source, unitsCode);
}

void CSpectralLibrarySearchResultsSort::Sort(int column, int direction, const CSpectralLibrarySearchResults& results,
                                             const CResultHdr* header, const CProcessingSourceParameters* source,
                                             int unitsCode)
{
    // Runs even when the column or direction is refused below, so the first call leaves ranked
    // rows; a call with column -1 does just this. This ranking uses the column stored so far.
    if (!m_rowsBuilt) {
        BuildRows(results);
        Rank(results, header, source, unitsCode);
    }
    if (column < 0 || column >= kColumnCount || direction < 0 || direction > 2) return;
    m_column = column;
    m_directions[static_cast<std::size_t>(column)] = direction;
    Rank(results, header, source, unitsCode);
}

void CSpectralLibrarySearchResultsSort::Rank(const CSpectralLibrarySearchResults& results, const CResultHdr* header,
                                             const CProcessingSourceParameters* source, int unitsCode)
{
    const CChemicalDefinitions* definitions = header ? GetChemicalDefinitions(*header) : nullptr;
    std::vector<Key> keys(m_rows.size());
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        Key& key = keys[i];
        const CClsResult* entry = results.GetResult(m_rows[i].first, m_rows[i].second);
        key.name = results.GetCellText(m_rows[i].first, m_rows[i].second);
        // A missing entry keeps the default key: zero magnitudes, ratio class 0, not below the
        // limit.
        if (!entry) continue;
        double c = entry->m_concentration, g = entry->m_uncertainty;
        // Without a source the stored values are ranked unconverted; without a definition the
        // conversion gets a mass of 0.
        if (source) {
            const CChemicalDefinition* definition = definitions ? definitions->Lookup(key.name) : nullptr;
            const float mass = definition ? definition->molecularMass : 0.0f;
            c = source->Acquisition().ConvertConcentration(c, unitsCode, mass, key.name);
            g = source->Acquisition().ConvertConcentration(g, unitsCode, mass, key.name);
        }
        key.concentration = std::fabs(c);
        key.gof = std::fabs(g);
        key.below = entry->m_belowDetectionLimit != 0;
        // Only a non-zero gof is divided by: 6 and 2 give ratio 3 in class 2, while 5 and 0 go to
        // class 3, which ranks above the ratios.
        if (std::isnan(key.concentration) || std::isnan(key.gof))
            key.ratioClass = 0;
        else if (key.gof == 0.0)
            key.ratioClass = key.concentration == 0.0 ? 1 : 3;
        else {
            key.ratioClass = 2;
            key.ratio = key.concentration / key.gof;
        }
    }
    const int column = m_column;
    // Directions 1 and 2 both reverse.
    const bool reverse = m_directions[static_cast<std::size_t>(column)] != 0;
    // The column's own comparison (ascending in direction 0 unless the column says otherwise).
    auto primary = [&](const Key& a, const Key& b) -> int {
        switch (column) {
        case 0: return CompareNoCase(a.name, b.name);
        // Entries below the detection limit come first in direction 0.
        case 1: return (a.below ? 0 : 1) - (b.below ? 0 : 1);
        case 2:
            if (a.ratioClass != b.ratioClass) return a.ratioClass < b.ratioClass ? -1 : 1;
            return a.ratioClass == 2 ? CompareValues(a.ratio, b.ratio) : 0;
        case 3: return CompareValues(a.concentration, b.concentration);
        // Negated, so direction 0 puts the largest value first and NaN last.
        case 4: return -CompareValues(a.gof, b.gof);
        default: return 0;
        }
    };
    // Positions are sorted instead of the rows, because keys[i] belongs to m_rows[i] as it stands
    // now.
    std::vector<std::size_t> order(m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // A merge sort: rows that compare equal keep their order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        int c = primary(keys[x], keys[y]);
        // Turning the sign before the name comparison keeps ties in ascending name order in both
        // directions; reversing the finished list would turn them too.
        if (reverse) c = -c;
        if (c == 0) c = CompareNoCase(keys[x].name, keys[y].name);
        return c < 0;
    });
    std::vector<std::pair<int, int>> ranked;
    ranked.reserve(m_rows.size());
    for (std::size_t i : order) ranked.push_back(m_rows[i]);
    m_rows = std::move(ranked);
}

// Tests the stored values, not display units: with magnitude 3, concentration -6 and uncertainty 2
// count as detected, since the ratio's magnitude is 3. A zero uncertainty is skipped before the
// division, and a NaN ratio fails the comparison. A chemical detected in two sets is named twice.
void GetDetectedLibraryChemicals(const CSpectralLibrarySearchResults& results, bool lowConfidenceFrame,
                                 double magnitude, bool includeLowConfidence, std::vector<std::string>& names)
{
    names.clear();
    if (lowConfidenceFrame && !includeLowConfidence) return;
    for (int s = 0; s < results.GetSetCount(); ++s)
        for (int j = 0; j < results.GetEntryCount(s); ++j) {
            const CClsResult* entry = results.GetResult(s, j);
            if (!entry || entry->m_invalid != 0 || entry->m_uncertainty == 0.0) continue;
            if (std::fabs(entry->m_concentration / entry->m_uncertainty) >= magnitude)
                names.push_back(results.GetCellText(s, j));
        }
}

void GetDetectedLibraryChemicals(const CResults& record, double magnitude, bool includeLowConfidence,
                                 std::vector<std::string>& names)
{
    // Cleared first, so a record without a flagged library search block gives an empty list and
    // not the caller's old names.
    names.clear();
    const CSpectralLibrarySearchResults* results = LibraryResultsOf(record);
    if (!results || !record.IsBlockFlagged(EResultsRecordBlock::SpectralLibrarySearch)) return;
    GetDetectedLibraryChemicals(*results, IsLowConfidence(record), magnitude, includeLowConfidence, names);
}
