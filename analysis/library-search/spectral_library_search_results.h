#pragma once
// CSpectralLibrarySearchResults: a frame's library search results in its results record: per
// chemical set one averaged result per analyte ("entries", in the analyte order of the set's
// summary) and the chemical x region results, named through the set summaries of the
// parameters it is bound to (those of the results file's sub-header).
//
// Its block of the frame record, little-endian:
//   u16 set count S, 6 zero bytes; per set a 16-byte head (u16 entries E, u16 stored cells C,
//   u16 rows, u16 columns, 8 zero bytes), E 48-byte CLS result records, then C 40-byte cells
//   (u16 row, u16 column, f64 concentration, f64 uncertainty, f64 detection limit, i16 below
//   detection limit, i16 role, i16 invalid, i16 saturated, 4 zero bytes) for each (chemical,
//   region) whose role in the summary is analyte or interferent, row by row.

#include "core/results/results_file_parts.h"
#include "processing/cls/cls_result.h"
#include "processing/framework/library_search_entries.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class CResultHdr;
class CSpectralLibrarySearchAlgorithmParameters;
class CSpectralLibrarySearchOutput;

// A set's chemical x region results.
struct CClsResultMatrix {
    int rows = 0;
    int columns = 0;
    std::vector<CClsResult> cells;
    const CClsResult* At(int row, int column) const
    {
        if (row < 0 || row >= rows || column < 0 || column >= columns) return nullptr;
        return &cells[static_cast<std::size_t>(row) * columns + column];
    }
    void Resize(int r, int c)
    {
        rows = r;
        columns = c;
        cells.assign(static_cast<std::size_t>(r) * c, CClsResult());
    }
};

class CSpectralLibrarySearchResults : public CResultsRecordBlock, public ILibrarySearchEntries {
public:
    static constexpr int kHeadSize = 8;
    static constexpr int kSetHeadSize = 16;
    static constexpr int kCellSize = 40;

    // Bound to parameters the caller keeps alive.
    explicit CSpectralLibrarySearchResults(const CSpectralLibrarySearchAlgorithmParameters* parameters);
    // Bound to the library search sub-header of a results header (looked up at each use).
    explicit CSpectralLibrarySearchResults(const CResultHdr* header);

    const CSpectralLibrarySearchAlgorithmParameters* GetParameters() const;

    void SetFromOutput(const CSpectralLibrarySearchOutput& output);
    const CClsResult* GetResult(int set, int entry) const;
    const CClsResult* GetClsResult(int set, int chemical, int region) const;
    std::string GetCellText(int set, int entry) const;
    const CClsResult* FindChemical(const std::string& name) const;
    int GetSetCount() const override { return static_cast<int>(m_rows.size()); }
    int GetEntryCount(int set) const override;
    // The entry's concentration, uncertainty and below-detection-limit flag.
    bool GetEntryValues(int set, int entry, CLibrarySearchEntryValues& values) const override;

    // 8 + per set of the bound summaries 16 + 48 x analytes + 40 x role count.
    int GetRecordSize() const;
    int GetSize() const override { return GetRecordSize(); }
    // Exactly GetRecordSize bytes; false (nothing written) when the results do not have the
    // shape of the bound summaries. File exceptions are shown and logged.
    bool Write(CKavFile& file) const override;
    // Counts are checked against the bound summaries and the bytes left in the file before
    // anything is allocated; a damaged block is reported and gives false.
    bool Read(CKavFile& file) override;
    bool MayAppear(const CResultHdr& header) const override;

    std::vector<uint8_t> Encode() const;
    // As Read, from bytes; false when they are damaged or short (no message).
    bool Decode(const uint8_t* bytes, std::size_t size);

    // The rows and matrices themselves (tests and the text view).
    std::vector<std::vector<CClsResult>>& GetRows() { return m_rows; }
    std::vector<CClsResultMatrix>& GetMatrices() { return m_matrices; }

private:
    void BuildIndex() const;
    bool HasShapeOfSummaries() const;
    // What Read and Decode share; error gets a sentence for the message.
    bool DecodeFrom(const uint8_t* bytes, std::size_t size, std::string& error);

    const CSpectralLibrarySearchAlgorithmParameters* m_parameters = nullptr;
    const CResultHdr* m_header = nullptr;
    mutable std::vector<std::vector<std::string>> m_analyteNames;
    mutable std::map<std::string, std::pair<int, int>> m_nameIndex;
    mutable bool m_indexBuilt = false;
    std::size_t m_consumed = 0;
    std::vector<std::vector<CClsResult>> m_rows;
    std::vector<CClsResultMatrix> m_matrices;
};
