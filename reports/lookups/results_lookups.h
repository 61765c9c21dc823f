#pragma once
// What the reports read of results files besides the record fields themselves: the
// per-chemical constants that a results header's chemical definitions carry, the frame's
// low-confidence and weather blocks, and a reader that opens a results file with its header
// and one reusable record object.

#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/util/kav_file.h"
#include "platform/user_report.h"

#include <memory>
#include <string>

class CChemicalDefinition;
class CFrameDependentParametersResultsRecord;

// The molecular mass / TO-16 detection limit of the chemical in the header's chemical
// definitions; 0 without a header, without definitions or for a name they do not hold.
double GetChemicalMolecularMass(const std::string& chemicalName, const CResultHdr* header);
double GetChemicalDetectionLimit(const std::string& chemicalName, const CResultHdr* header);
// The definition of the chemical, or null.
const CChemicalDefinition* LookupChemicalDefinition(const std::string& chemicalName, const CResultHdr* header);
// True when the header carries chemical definitions with at least one entry.
bool HasChemicalDefinitions(const CResultHdr& header);

// The anomaly flag of the frame's results statistics block (a frame of low confidence).
bool IsLowConfidenceFrame(const CResults& results);
// The frame's frame-dependent parameters when the record carries them, else null.
const CFrameDependentParametersResultsRecord* GetFrameParameters(const CResults& results);

// One results file opened for reading: the header and one record object made for the counts
// of the first record, reused for every frame.
class CResultsFileReader {
public:
    enum Status { kOk, kOpenFailed, kHeaderFailed, kRecordFailed };

    // Opens the file (others may read and write), reads the header (what its reader has to say
    // of a failure goes into the report) and builds the record object from the first record's
    // counts.
    Status Open(const std::string& path);
    // The two halves of Open: the file and its header, then the record object.
    Status OpenHeader(const std::string& path);
    Status PrepareRecord();
    void Close();

    CResultHdr& GetHeader() { return *m_header; }
    CResults& GetRecord() { return *m_record; }
    CKavFile& GetFile() { return m_file; }
    // The header's record count, cut to the whole records the file holds: a count beyond the
    // file's end is damage, not a run of empty frames.
    int GetRecordCount() const { return m_recordCount; }
    // Frame n (from 1); false when it cannot be read or lies beyond the records held.
    bool ReadFrame(int frameNumber);
    // What opening and reading had to tell the user (a damaged header or record, records the file
    // does not hold), for the caller to show.
    CUserReport& GetReport() { return m_report; }

private:
    CUserReport m_report;
    CKavFile m_file;
    std::unique_ptr<CResultHdr> m_header;
    std::unique_ptr<CResults> m_record;
    int m_recordCount = 0;
};
