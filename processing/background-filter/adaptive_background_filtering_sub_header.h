#pragma once
// The adaptive background filtering sub-header of a results file: the setup the run used.
// Little-endian:
//   0 float lower limit, 4 float upper limit, 8 int16 chemical count n, 10..31 zero;
//   then per chemical 64 bytes: the name as char[32], NUL-terminated and zero-filled, then 32
//   zero bytes.
// Size 32 + 64 x n.
//
// A name is stored whole with its terminator or not at all: a list holding a name of more
// than 31 characters is refused by the writer. Reading takes a name up to its NUL or the end
// of its 32 bytes, and adds each through AddChemical, so a name stored twice is listed once;
// the records as read are kept, and written back as they were while the list is unchanged,
// so that rewriting the header of a growing file keeps its size.

#include "core/results/results_file_parts.h"
#include "processing/background-filter/adaptive_background_filtering_parameters.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CResultHdr;

class CAdaptiveBackgroundFilteringResultsFileHeader : public CResultsFileSubHeader, public IFilteredChemicals {
public:
    static constexpr int kHeadSize = 32;
    static constexpr int kRecordSize = 64;
    static constexpr int kNameSize = 32;

    CAdaptiveBackgroundFilteringResultsFileHeader() = default;
    explicit CAdaptiveBackgroundFilteringResultsFileHeader(const CAdaptiveBackgroundFilteringAlgorithmParameters& p)
        : parameters(p)
    {
    }

    int GetSize() const override;
    // A file exception leaves the logged status line "Error writing the ABF results file
    // header, " with its cause in the report; a name too long for its field is refused the same
    // way before anything is written.
    bool Write(CKavFile& file, CUserReport& report) const override;
    // A file exception or a short read leaves the logged status line "Error reading the ABF
    // results file header, " with the cause in the report; a negative count is refused. The
    // parameters stay as they were then.
    bool Read(CKavFile& file, CUserReport& report) override;
    std::unique_ptr<CResultsFileSubHeader> Clone() const override;

    bool IsChemicalFiltered(const std::string& name) const override { return parameters.IsChemicalToSubtract(name); }

    // The bytes Write puts on file; empty when a name does not fit (what gets reported).
    std::vector<uint8_t> Encode(std::string* refusal = nullptr) const;
    // From the bytes of a whole sub-header; false when they are too few or the count is negative.
    bool Decode(const uint8_t* bytes, std::size_t size, std::string* refusal = nullptr);

    CAdaptiveBackgroundFilteringAlgorithmParameters parameters;

private:
    // The names that go on file: those read, while the list still is what was read from them.
    const std::vector<std::string>& NamesToStore() const;

    std::vector<std::string> m_namesOnFile;
    bool m_readFromFile = false;
};

// Copies the parameters into the header's sub-header and flags it.
void SetAdaptiveBackgroundFilteringParameters(CResultHdr& header,
                                              const CAdaptiveBackgroundFilteringAlgorithmParameters& parameters);
// The header's sub-header when it is flagged, else null.
const CAdaptiveBackgroundFilteringResultsFileHeader* GetAdaptiveBackgroundFilteringResultsFileHeader(
    const CResultHdr& header);
// Makes the results container create this sub-header for files that carry it.
// Done when a program that links this library starts; nobody needs to call it.
void RegisterAdaptiveBackgroundFilteringResultsFileHeader();
