#pragma once
// The CLS parts of results files:
//
// CClsResultsFileHeader, the CLS sub-header (the file form of CClsAlgorithmParameters), C
// chemicals and R regions, little-endian:
//   head 64 bytes: 0 int16 C, 2 int16 R, 4 int16 TO-16 flag, 6..63 zero;
//   per chemical in name order 320 bytes: 0 char[32] name, 32 char[260] reference file,
//     292 float CPL, 296 float detection-limit factor, 300 float TO-16 limit, 304..319 zero;
//     followed by R role entries of 8 bytes (0 int16 role 0/1/2, 2..7 zero);
//   per region 16 bytes: 0 float start, 4 float end, 8..15 zero.
//   Size ((R + 40) x C + 2R + 8) x 8; nothing at all without chemicals.
//
// CClsRegionResults, the CLS region block of a frame record: from version 1.10 on a head of 8
// bytes (0 int16 entry count E) and E entries of 40 bytes (0 int16 chemical, 2 int16 region,
// 4 double concentration, 12 double uncertainty, 20 double detection limit, 28 int16 below
// detection limit, 30 int16 role, 32 int16 invalid, 34 int16 saturated, 36 int32 zero), one for
// each (chemical, region) whose role is analyte or interferent, chemical by chemical; in files
// of version 1.6 to 1.9 C x R full 48-byte results instead.

#include "core/results/results_file_parts.h"
#include "processing/cls/cls_result.h"
#include "processing/cls_setup/cls_algorithm_parameters.h"

#include <memory>

class CClsInput;
class CResultHdr;

// Conversion between the CLS result and the record the results layer keeps.
CClsResultRecord ToResultRecord(const CClsResult& result);
CClsResult FromResultRecord(const CClsResultRecord& record);

class CClsResultsFileHeader : public CResultsFileSubHeader, public IClsChemicalRoles {
public:
    CClsResultsFileHeader() = default;
    explicit CClsResultsFileHeader(const CClsAlgorithmParameters& parameters) : m_parameters(parameters) {}

    int GetSize() const override;
    // A file exception leaves the logged status line "Error writing CLS results file header, "
    // with its cause in the report. Counts that do not fit the 16-bit fields are refused.
    bool Write(CKavFile& file, CUserReport& report) const override;
    // Fills the parameters. A file exception, a header that ends early, counts below zero or a
    // chemical name given twice leave the logged status line "Error reading the CLS results
    // file header, " with what went wrong in the report; the parameters then stay as they were.
    bool Read(CKavFile& file, CUserReport& report) override;
    std::unique_ptr<CResultsFileSubHeader> Clone() const override;

    int GetChemicalCount() const override { return m_parameters.GetChemicalCount(); }
    std::string GetChemicalName(int index) const override;
    bool IsAnalyteInAnyRegion(int index) const override;

    CClsAlgorithmParameters& GetParameters() { return m_parameters; }
    const CClsAlgorithmParameters& GetParameters() const { return m_parameters; }

private:
    CClsAlgorithmParameters m_parameters;
};

class CClsRegionResults : public CClsRegionResultsLayout {
public:
    // 8 + 40 x the sub-header's role count from version 1.10 on, else chemicals x 48 x
    // regions (-1 when that cannot be a record's). Asked only for headers with a CLS
    // sub-header: the record code lays out the block of the others itself (0 here).
    int GetSize(const CResultHdr& header, int chemicals, int regions) const override;
    bool Write(CKavFile& file, const CResultHdr& header, const CClsRegionTable& table, int chemicals,
               int regions, CUserReport& report) const override;
    // Cells without an entry are left at concentration 0, role not fitted, invalid. Entries
    // whose chemical or region lies outside the table are skipped (a logged status line in the
    // report, the read still true); an entry count beyond the block refuses the record.
    bool Read(CKavFile& file, const CResultHdr& header, CClsRegionTable& table, int chemicals,
              int regions, CUserReport& report) const override;
};

// The CLS sub-header of a results header, or null when it is not flagged.
const CClsResultsFileHeader* GetClsResultsFileHeader(const CResultHdr& header);
// Builds the header's CLS sub-header from a setup; the result is its presence flag.
bool SetClsParameters(CResultHdr& header, const CClsInput* input);
// Plugs the CLS sub-header and region block into the results file code (once is enough; again
// does no harm).
// Done when a program that links this library starts; nobody needs to call it.
void RegisterClsResultsParts();
