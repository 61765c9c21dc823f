/*
 * Holds the library search results of one record and converts them to and from the record's binary
 * block. Each set has a row with the combined results of its analytes and a matrix of results by
 * chemical and region; SetFromOutput fills them from a finished run, DecodeFrom from stored bytes.
 * The summaries in the parameters give names, order and sizes, so a block can only be read with
 * the summaries it was written with, or ones of the same shape. Encode lays out the set count,
 * then for each set its head, its row and the matrix cells that have a stored role.
 */
#include "analysis/library-search/spectral_library_search_results.h"

#include "analysis/library-search/spectral_library_search_output.h"
#include "analysis/library-search/spectral_library_search_parameters.h"
#include "analysis/library-search/spectral_library_search_results_file_header.h"
#include "core/results/result_hdr.h"
#include "core/util/kav_file.h"
#include "core/util/record_layout.h"
#include "platform/status_reporting.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {
using record_layout::Member;
using record_layout::Number;
using Results = CSpectralLibrarySearchResults;

// The count is stored in 16 bits, as are the counts in the set heads and the cell positions, so
// none of them can exceed 65535 or come back negative.
constexpr Number<uint16_t> kSetCount{0};

// A set's head; its analytes' combined results and its cells follow it.
struct CSetHead {
    int entries = 0;
    int cells = 0;
    int rows = 0;
    int columns = 0;
};

constexpr auto kSetHeadFields = record_layout::Fields<Results::kSetHeadSize>(
    Member(Number<uint16_t>{0}, &CSetHead::entries), Member(Number<uint16_t>{2}, &CSetHead::cells),
    Member(Number<uint16_t>{4}, &CSetHead::rows), Member(Number<uint16_t>{6}, &CSetHead::columns));
// Stops the build if a changed offset or size makes two fields share bytes or run past the head.
static_assert(kSetHeadFields.FitAndDoNotOverlap());

// A cell: row, column, then the fields of the chemical's result in that region.
struct CCellPlace {
    int row = 0;
    int column = 0;
};

constexpr auto kCellPlaceFields = record_layout::Fields<Results::kCellSize>(
    Member(Number<uint16_t>{0}, &CCellPlace::row), Member(Number<uint16_t>{2}, &CCellPlace::column));
// The result starts at byte 4, directly after the two 16-bit position fields.
constexpr auto kCellResultFields = ClsResultFields<Results::kCellSize>(4);
static_assert(record_layout::FitAndDoNotOverlap(Results::kCellSize, kCellPlaceFields, kCellResultFields));

void EncodeCell(uint8_t* out, int row, int column, const CClsResult& result)
{
    // Both writers get the same start address; each fills its own part of the cell.
    kCellPlaceFields.Write(CCellPlace{row, column}, out);
    kCellResultFields.Write(result, out);
}

CClsResult DecodeCell(const uint8_t* in)
{
    // Takes only the result part; DecodeFrom reads the position itself, because it must check it
    // before storing the cell.
    CClsResult result;
    kCellResultFields.Read(in, result);
    return result;
}

// Chemicals of the summary that are an analyte in some region.
int AnalyteCount(const CClsAlgorithmParameters& summary)
{
    int count = 0;
    for (const auto& name : summary.GetNames()) {
        const CClsChemicalAlgorithmParameters* chemical = summary.LookupChemical(name);
        // This has to be the same test that BuildIndex and SetFromOutput use to pick analytes, or
        // the rows would not have the length that HasShapeOfSummaries expects.
        if (chemical && chemical->anyAnalyte) ++count;
    }
    return count;
}

bool IsStoredRole(unsigned role)
{
    // Decides which cells Encode writes. The buffer is sized with GetRegionRoleCount, so this test
    // must accept exactly as many cells as that counts, or Encode would write past the end or
    // leave a gap before the next set.
    return role == kRoleAnalyte || role == kRoleInterferent;
}
} // namespace

// The pointer is kept and not copied, so the parameters must outlive this object. The same holds
// for the header in the other constructor.
CSpectralLibrarySearchResults::CSpectralLibrarySearchResults(const CSpectralLibrarySearchAlgorithmParameters* parameters)
    : m_parameters(parameters)
{
}

CSpectralLibrarySearchResults::CSpectralLibrarySearchResults(const CResultHdr* header) : m_header(header) {}

const CSpectralLibrarySearchAlgorithmParameters* CSpectralLibrarySearchResults::GetParameters() const
{
    // Parameters given directly win over the header. The header is asked again on each call, so a
    // sub header added to it later is still found.
    if (m_parameters) return m_parameters;
    if (!m_header) return nullptr;
    const auto* sub =
        m_header->GetSubHeaderAs<CSpectralLibrarySearchResultsFileHeader>(EResultsSubHeader::SpectralLibrarySearch);
    return sub ? &sub->parameters : nullptr;
}

void CSpectralLibrarySearchResults::BuildIndex() const
{
    m_analyteNames.clear();
    m_nameIndex.clear();
    // Set even when there are no parameters yet, so the getters do not try again on each call.
    // SetFromOutput and DecodeFrom make up for this by rebuilding while the name list is empty.
    m_indexBuilt = true;
    const CSpectralLibrarySearchAlgorithmParameters* parameters = GetParameters();
    if (!parameters) return;
    for (int s = 0; s < parameters->GetClsParametersCount(); ++s) {
        const CClsAlgorithmParameters& summary = *parameters->GetClsParameters(s);
        std::vector<std::string> names;
        const auto& all = summary.GetNames();
        for (std::size_t c = 0; c < all.size(); ++c) {
            const CClsChemicalAlgorithmParameters* chemical = summary.LookupChemical(all[c]);
            if (!chemical || !chemical->anyAnalyte) continue;
            names.push_back(all[c]);
            m_nameIndex.emplace(all[c], std::make_pair(s, static_cast<int>(c)));
        }
        // Added even when the set has no analyte, so that position s still belongs to set s.
        m_analyteNames.push_back(std::move(names));
    }
}

void CSpectralLibrarySearchResults::SetFromOutput(const CSpectralLibrarySearchOutput& output)
{
    if (!m_indexBuilt || m_analyteNames.empty()) BuildIndex();
    // Cleared before the parameters are checked, so without parameters the object ends up empty
    // and does not keep the results of an earlier run.
    m_rows.clear();
    m_matrices.clear();
    const CSpectralLibrarySearchAlgorithmParameters* parameters = GetParameters();
    if (!parameters) return;
    for (int i = 0; i < output.GetSetCount(); ++i) {
        const CClsAlgorithmParameters* summary = parameters->GetClsParameters(i);
        const CClsOutput* cls = output.GetSetOutput(i);
        if (!summary || !cls) continue;
        // The sizes come from the summary, not from the output, because the stored block must have
        // the shape the summaries describe.
        const int n = summary->GetChemicalCount();
        const int r = summary->GetRegionCount();
        std::vector<CClsResult> row;
        CClsResultMatrix matrix;
        matrix.Resize(n, r);
        const auto& names = summary->GetNames();
        for (int j = 0; j < n; ++j) {
            const CClsChemicalAlgorithmParameters* chemical = summary->LookupChemical(names[static_cast<std::size_t>(j)]);
            // Only analytes get an entry. With chemicals A (analyte), B (interferent) and C
            // (analyte), the row holds A as entry 0 and C as entry 1, while the matrix keeps all
            // three as rows 0 to 2.
            if (!chemical || !chemical->anyAnalyte) continue;
            const CClsResult* average = j < cls->GetChemicalCount() ? &cls->GetAverage(j) : nullptr;
            if (average && average->m_role == CClsResult::kAnalyte)
                row.push_back(*average);
            else
                // No valid result (or one the output cannot give): stored as not detected, so
                // that entry j still names analyte j.
                row.emplace_back(0.0, 0.0, 0.0, 1, CClsResult::kAnalyte, 0, 0);
        }
        // Copies the part that output and summary have in common. Cells lie row by row: with 3
        // regions, chemical 2 in region 1 goes to cell 2 * 3 + 1 = 7.
        for (int j = 0; j < n && j < cls->GetChemicalCount(); ++j)
            for (int k = 0; k < r && k < cls->GetRegionCount(); ++k)
                matrix.cells[static_cast<std::size_t>(j) * r + k] = cls->GetResult(j, k);
        m_rows.push_back(std::move(row));
        m_matrices.push_back(std::move(matrix));
    }
}

int CSpectralLibrarySearchResults::GetEntryCount(int set) const
{
    return set >= 0 && set < GetSetCount() ? static_cast<int>(m_rows[static_cast<std::size_t>(set)].size()) : 0;
}

const CClsResult* CSpectralLibrarySearchResults::GetResult(int set, int entry) const
{
    // The returned pointer leads into m_rows and is invalid once SetFromOutput or a decode
    // replaces the results.
    if (set < 0 || set >= GetSetCount()) return nullptr;
    const auto& row = m_rows[static_cast<std::size_t>(set)];
    return entry >= 0 && entry < static_cast<int>(row.size()) ? &row[static_cast<std::size_t>(entry)] : nullptr;
}

bool CSpectralLibrarySearchResults::GetEntryValues(int set, int entry, CLibrarySearchEntryValues& values) const
{
    const CClsResult* result = GetResult(set, entry);
    // The caller's values stay untouched when there is no such entry.
    if (result == nullptr) return false;
    values.concentration = result->m_concentration;
    values.uncertainty = result->m_uncertainty;
    values.belowDetectionLimit = result->m_belowDetectionLimit != 0;
    return true;
}

// Here the chemical index counts all chemicals of the set, unlike the entry index of GetResult,
// which counts analytes only.
const CClsResult* CSpectralLibrarySearchResults::GetClsResult(int set, int chemical, int region) const
{
    if (set < 0 || set >= static_cast<int>(m_matrices.size())) return nullptr;
    return m_matrices[static_cast<std::size_t>(set)].At(chemical, region);
}

std::string CSpectralLibrarySearchResults::GetCellText(int set, int entry) const
{
    // The names come from the summaries, so the text is available even before results have been
    // set or read.
    if (!m_indexBuilt) BuildIndex();
    if (set < 0 || set >= static_cast<int>(m_analyteNames.size())) return {};
    const auto& names = m_analyteNames[static_cast<std::size_t>(set)];
    return entry >= 0 && entry < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(entry)] : std::string();
}

const CClsResult* CSpectralLibrarySearchResults::FindChemical(const std::string& name) const
{
    if (!m_indexBuilt) BuildIndex();
    const auto found = m_nameIndex.find(name);
    if (found == m_nameIndex.end()) return nullptr;
    return GetResult(found->second.first, found->second.second);
}

int CSpectralLibrarySearchResults::GetRecordSize() const
{
    // Worked out from the summaries alone, whatever results are held. A set with 2 analytes and 5
    // region roles adds one set head, 2 result records and 5 cells.
    int size = kHeadSize;
    const CSpectralLibrarySearchAlgorithmParameters* parameters = GetParameters();
    if (!parameters) return size;
    for (int s = 0; s < parameters->GetClsParametersCount(); ++s) {
        const CClsAlgorithmParameters& summary = *parameters->GetClsParameters(s);
        size += kSetHeadSize + static_cast<int>(CClsResult::kRecordSize) * AnalyteCount(summary) +
                kCellSize * summary.GetRegionRoleCount();
    }
    return size;
}

bool CSpectralLibrarySearchResults::HasShapeOfSummaries() const
{
    const CSpectralLibrarySearchAlgorithmParameters* parameters = GetParameters();
    // No parameters count as 0 sets, so an object without results passes, and Encode then gives a
    // block with just a set count of 0.
    const int sets = parameters ? parameters->GetClsParametersCount() : 0;
    if (GetSetCount() != sets || static_cast<int>(m_matrices.size()) != sets) return false;
    for (int s = 0; s < sets; ++s) {
        const CClsAlgorithmParameters& summary = *parameters->GetClsParameters(s);
        const CClsResultMatrix& matrix = m_matrices[static_cast<std::size_t>(s)];
        if (GetEntryCount(s) != AnalyteCount(summary) || matrix.rows != summary.GetChemicalCount() ||
            matrix.columns != summary.GetRegionCount())
            return false;
    }
    return true;
}

std::vector<uint8_t> CSpectralLibrarySearchResults::Encode() const
{
    // The loops below rely on this check: it ensures that every summary has its row and matrix,
    // and that the rows fill exactly the space GetRecordSize reserved for them. An empty vector
    // means failure, since even a block without sets has its head.
    if (!HasShapeOfSummaries()) return {};
    const CSpectralLibrarySearchAlgorithmParameters* parameters = GetParameters();
    std::vector<uint8_t> bytes(static_cast<std::size_t>(GetRecordSize()), 0);
    uint8_t* p = bytes.data();
    kSetCount.Write(p, GetSetCount());
    p += kHeadSize;
    for (int s = 0; s < GetSetCount(); ++s) {
        const CClsAlgorithmParameters& summary = *parameters->GetClsParameters(s);
        const CClsResultMatrix& matrix = m_matrices[static_cast<std::size_t>(s)];
        kSetHeadFields.Write(CSetHead{GetEntryCount(s), summary.GetRegionRoleCount(), matrix.rows, matrix.columns}, p);
        p += kSetHeadSize;
        for (const CClsResult& entry : m_rows[static_cast<std::size_t>(s)]) {
            entry.ToBytes(p);
            p += CClsResult::kRecordSize;
        }
        const auto& names = summary.GetNames();
        for (int j = 0; j < matrix.rows; ++j) {
            const CClsChemicalAlgorithmParameters* chemical = summary.LookupChemical(names[static_cast<std::size_t>(j)]);
            for (int k = 0; k < matrix.columns; ++k) {
                // Cells without a stored role are left out. That loses no positions, because each
                // cell carries its own row and column.
                if (!chemical || !IsStoredRole(chemical->GetRole(k))) continue;
                EncodeCell(p, j, k, *matrix.At(j, k));
                p += kCellSize;
            }
        }
    }
    return bytes;
}

bool CSpectralLibrarySearchResults::Write(CKavFile& file) const
{
    const std::vector<uint8_t> bytes = Encode();
    if (bytes.empty()) return false;
    try {
        file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    } catch (const CFileException& error) {
        // A file error ends here as a status line and a false result; it does not reach the caller
        // as an exception.
        GetReport().StatusLine("Error writing spectral library search results, " + GetFileExceptionText(error.m_cause), true);
        return false;
    }
    return true;
}

bool CSpectralLibrarySearchResults::DecodeFrom(const uint8_t* bytes, std::size_t size, std::string& error)
{
    // The old results go first and the new ones are gathered in local lists, so a failure at any
    // point leaves the object empty and never half filled.
    m_rows.clear();
    m_matrices.clear();
    const CSpectralLibrarySearchAlgorithmParameters* parameters = GetParameters();
    const int bound = parameters ? parameters->GetClsParametersCount() : 0;
    std::size_t at = 0;
    // Compares with the bytes left instead of adding n to the position, so the sum cannot
    // overflow. This needs at to stay within size, which holds because each advance follows a
    // successful check.
    auto need = [&](std::size_t n) { return n <= size - at; };
    if (!need(kHeadSize)) {
        error = "the block is cut short.";
        return false;
    }
    const int sets = static_cast<int>(kSetCount.Get(bytes));
    at += kHeadSize;
    // Fewer sets than described are accepted; more would have no summary to check them against.
    if (sets > bound) {
        error = "it holds more chemical sets than the results file describes.";
        return false;
    }
    std::vector<std::vector<CClsResult>> rows;
    std::vector<CClsResultMatrix> matrices;
    for (int s = 0; s < sets; ++s) {
        const CClsAlgorithmParameters& summary = *parameters->GetClsParameters(s);
        if (!need(kSetHeadSize)) {
            error = "the block is cut short.";
            return false;
        }
        CSetHead head;
        kSetHeadFields.Read(bytes + at, head);
        const int entries = head.entries;
        const int cells = head.cells;
        const int rowCount = head.rows;
        const int columns = head.columns;
        at += kSetHeadSize;
        // Rows and columns must match exactly because they fix where a cell goes, while a row may
        // hold fewer entries than the summary has analytes. For 4 chemicals and 3 regions, at most
        // 12 cells are accepted.
        if (entries > AnalyteCount(summary) || rowCount != summary.GetChemicalCount() ||
            columns != summary.GetRegionCount() || cells > rowCount * columns) {
            error = "its counts do not match the chemical sets the results file describes.";
            return false;
        }
        // Covers all entries and cells of the set at once, so the two loops below read without
        // further length checks.
        if (!need(static_cast<std::size_t>(entries) * CClsResult::kRecordSize + static_cast<std::size_t>(cells) * kCellSize)) {
            error = "the block is cut short.";
            return false;
        }
        std::vector<CClsResult> row(static_cast<std::size_t>(entries));
        for (CClsResult& entry : row) {
            entry.FromBytes(bytes + at);
            at += CClsResult::kRecordSize;
        }
        CClsResultMatrix matrix;
        matrix.Resize(rowCount, columns);
        for (int c = 0; c < cells; ++c) {
            CCellPlace place;
            kCellPlaceFields.Read(bytes + at, place);
            const int j = place.row;
            const int k = place.column;
            // Only the upper limits need a test, since the stored numbers are unsigned. Without it
            // a damaged position would write outside the matrix.
            if (j >= rowCount || k >= columns) {
                error = "a cell lies outside its chemical set.";
                return false;
            }
            matrix.cells[static_cast<std::size_t>(j) * columns + k] = DecodeCell(bytes + at);
            at += kCellSize;
        }
        rows.push_back(std::move(row));
        matrices.push_back(std::move(matrix));
    }
    m_rows = std::move(rows);
    m_matrices = std::move(matrices);
    if (!m_indexBuilt || m_analyteNames.empty()) BuildIndex();
    // Tells Read how long the block really was, which can be less than the size passed in.
    m_consumed = at;
    return true;
}

bool CSpectralLibrarySearchResults::Decode(const uint8_t* bytes, std::size_t size)
{
    std::string error;
    // The reason for a failure is dropped here, and bytes after the block are ignored.
    return DecodeFrom(bytes, size, error);
}

bool CSpectralLibrarySearchResults::Read(CKavFile& file)
{
    try {
        const uint64_t position = file.GetPosition();
        const uint64_t length = file.GetLength();
        // Both numbers are unsigned, so a position past the end would otherwise give a huge
        // remainder.
        const uint64_t left = length > position ? length - position : 0;
        // Reads at most one full block, or what is left of the file if that is less.
        const std::size_t size = static_cast<std::size_t>(std::min<uint64_t>(left, static_cast<uint64_t>(GetRecordSize())));
        std::vector<uint8_t> bytes(size);
        const unsigned got = size ? file.Read(bytes.data(), static_cast<unsigned>(size)) : 0;
        std::string error;
        // Decodes only the bytes actually received, so a short read is reported as a block cut
        // short.
        if (!DecodeFrom(bytes.data(), got, error)) {
            GetReport().StatusLine("Error reading spectral library search results, " + error, true);
            return false;
        }
        // Moves back to the end of the block when more was read than it used: starting at 1000
        // with 400 bytes read and 360 used, the file continues at 1360. After a failure the
        // position is not restored.
        file.Seek(static_cast<int64_t>(position + m_consumed), CFile::begin);
    } catch (const CFileException& error) {
        GetReport().StatusLine("Error reading spectral library search results, " + GetFileExceptionText(error.m_cause), true);
        return false;
    }
    return true;
}

bool CSpectralLibrarySearchResults::MayAppear(const CResultHdr& header) const
{
    // Goes by the header's flag alone and does not look up the sub header that GetParameters
    // needs.
    return header.IsSubHeaderFlagged(EResultsSubHeader::SpectralLibrarySearch);
}
