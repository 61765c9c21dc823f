#pragma once
// Ranking of one frame's library search entries by a column of the text view, in display
// units, and the detection rule the views and the history share.
//   columns: 0 name, 1 detected, 2 concentration / GOF, 3 concentration, 4 GOF
//   direction 0 is the column's first order, 1 and 2 the other.

#include <string>
#include <utility>
#include <vector>

class CProcessingSourceParameters;
class CResultHdr;
class CResults;
class CSpectralLibrarySearchResults;

class CSpectralLibrarySearchResultsSort {
public:
    static constexpr int kColumnCount = 5;

    virtual ~CSpectralLibrarySearchResultsSort() = default;

    // Ranks the record's entries; any other column or direction leaves the order unchanged.
    // Without processing-source parameters the raw values are compared.
    void Sort(int column, int direction, const CResults& record, const CProcessingSourceParameters* source,
              int unitsCode);
    // The same for results on their own; molecular masses come from the header when given.
    void Sort(int column, int direction, const CSpectralLibrarySearchResults& results, const CResultHdr* header,
              const CProcessingSourceParameters* source, int unitsCode);

    // (set, entry) in rank order.
    const std::vector<std::pair<int, int>>& GetRows() const { return m_rows; }
    int GetCurrentColumn() const { return m_column; }
    int GetDirection(int column) const { return m_directions.at(static_cast<std::size_t>(column)); }

private:
    void BuildRows(const CSpectralLibrarySearchResults& results);
    void Rank(const CSpectralLibrarySearchResults& results, const CResultHdr* header,
              const CProcessingSourceParameters* source, int unitsCode);

    int m_column = 2;
    std::vector<int> m_directions = std::vector<int>(kColumnCount, 1);
    std::vector<std::pair<int, int>> m_rows;
    bool m_rowsBuilt = false;
};

// Names of the entries that count as detected: valid, GOF not 0, |concentration / GOF| at
// least the magnitude (raw values), and from a frame not marked low-confidence unless those
// are included.
void GetDetectedLibraryChemicals(const CResults& record, double magnitude, bool includeLowConfidence,
                                 std::vector<std::string>& names);
void GetDetectedLibraryChemicals(const CSpectralLibrarySearchResults& results, bool lowConfidenceFrame,
                                 double magnitude, bool includeLowConfidence, std::vector<std::string>& names);
