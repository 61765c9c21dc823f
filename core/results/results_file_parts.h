#pragma once
// The parts of a results file that belong to the algorithms: the optional sub-headers behind
// the 2048-byte header block, the algorithm blocks of each frame record and the layout of the
// CLS region results. Each kind has its fixed place in the file and its presence flag; the
// code that owns a kind registers a factory for it here, so that an algorithm's sub-header or
// block plugs into the container without any change to the header or record code.
//
// A file that carries a kind for which nothing is registered cannot be sized, so the header
// reader refuses it with a message that names the kind; a record block of such a kind is left
// out of the record that holds it, together with the blocks behind it.
//
// Adding a kind: derive from CResultsFileSubHeader (or CResultsRecordBlock), keep GetSize equal
// to the bytes Write and Read move, and register a factory for the kind when the program
// starts: SORVANE_REGISTER_AT_START in the library that owns the kind, its symbol named by
// REGISTERS in the library's CMakeLists.txt (core/util/registration_at_start.h), so that every
// program that links the library reads and writes the kind without a set-up call. Headers and
// results objects then make their own object of the kind; the algorithm fills it and sets its
// presence flag (CResultHdr::SetSubHeader or SetSubHeaderFlag, CResults::SetBlockFlag).

#include "core/results/cls_result_record.h"
#include "platform/user_report.h"

#include <functional>
#include <memory>
#include <string>

class CKavFile;
class CResultHdr;
class CUserReport;

// --- sub-headers -----------------------------------------------------------------------------

// In the order in which they follow the header block on file.
enum class EResultsSubHeader : int {
    EmissionRate = 0,
    ChemicalDefinitions,
    Cls,
    ProcessingSource,
    AdaptiveBackgroundFiltering,
    NeaNoise,
    DataToSave,
    WaterLineAlignment,
    SpectralLibrarySearch,
};
constexpr int kResultsSubHeaderCount = 9;

// Offset of the kind's presence flag (u16) in the header block.
int GetSubHeaderFlagOffset(EResultsSubHeader kind);
// What the kind holds, for messages ("the emission-rate parameters").
const char* GetSubHeaderDescription(EResultsSubHeader kind);

class CResultsFileSubHeader {
public:
    virtual ~CResultsFileSubHeader() = default;
    // Bytes it takes on file; writing and reading move the file by exactly this much.
    virtual int GetSize() const = 0;
    // At the file's position. A sub-header puts what went wrong in the report and returns
    // false; a file exception it lets pass is reported by the header.
    virtual bool Write(CKavFile& file, CUserReport& report) const = 0;
    virtual bool Read(CKavFile& file, CUserReport& report) = 0;
    virtual std::unique_ptr<CResultsFileSubHeader> Clone() const = 0;
};

using ResultsSubHeaderFactory = std::function<std::unique_ptr<CResultsFileSubHeader>()>;
// Replaces the factory of a kind (an empty function removes it). The processing-source and
// data-to-save sub-headers are built in.
void RegisterResultsSubHeader(EResultsSubHeader kind, ResultsSubHeaderFactory factory);
// A new empty sub-header of the kind; null when nothing is registered for it.
std::unique_ptr<CResultsFileSubHeader> CreateResultsSubHeader(EResultsSubHeader kind);

// What the record layer reads of the CLS parameters in the header (the CLS sub-header
// implements it): the chemicals in their stored order.
class IClsChemicalRoles {
public:
    virtual ~IClsChemicalRoles() = default;
    virtual int GetChemicalCount() const = 0;
    virtual std::string GetChemicalName(int index) const = 0;
    // True when the chemical is an analyte in at least one region.
    virtual bool IsAnalyteInAnyRegion(int index) const = 0;
};

// The chemicals that adaptive background filtering leaves out of the stored results (its
// sub-header implements it).
class IFilteredChemicals {
public:
    virtual ~IFilteredChemicals() = default;
    virtual bool IsChemicalFiltered(const std::string& name) const = 0;
};

// --- record blocks ---------------------------------------------------------------------------

// In the order in which they follow the neural-network results in a record.
enum class EResultsRecordBlock : int {
    EmissionRate = 0,          // present whenever the header's emission-rate flag is set
    FrameDependentParameters,  // flag at 18 of the frame part
    ResultsStatistics,         // flag at 20
    NeaNoise,                  // flag at 22
    WaterLineAlignment,        // flag at 24
    SpectralLibrarySearch,     // flag at 26
};
constexpr int kResultsRecordBlockCount = 6;

// Offset of the block's presence flag in the frame part; -1 for the emission-rate block.
int GetRecordBlockFlagOffset(EResultsRecordBlock kind);

class CResultsRecordBlock {
public:
    virtual ~CResultsRecordBlock() = default;
    // Bytes on file, as made for the header.
    virtual int GetSize() const = 0;
    // At the file's position; on failure the block returns false and leaves why in its report
    // (a block that still shows its own messages leaves the report empty).
    virtual bool Write(CKavFile& file) const = 0;
    virtual bool Read(CKavFile& file) = 0;
    // Whether records of a file with this header can carry the block. The first record of a
    // file reserves room for every block that may appear, so that a block that shows up only
    // in later frames still fits the file's one record size.
    virtual bool MayAppear(const CResultHdr& header) const;

    // What Write and Read had to tell the user; the results object moves it into its own.
    CUserReport& GetReport() const { return m_report; }

protected:
    // Write is const, yet it reports.
    mutable CUserReport m_report;
};

// The header is the one the results object is made for; null for the probing object.
using ResultsRecordBlockFactory = std::function<std::unique_ptr<CResultsRecordBlock>(const CResultHdr* header)>;
// Replaces the factory of a kind (an empty function removes it). The frame-dependent
// parameters record is built in.
void RegisterResultsRecordBlock(EResultsRecordBlock kind, ResultsRecordBlockFactory factory);
// Null when nothing is registered for the kind.
std::unique_ptr<CResultsRecordBlock> CreateResultsRecordBlock(EResultsRecordBlock kind, const CResultHdr* header);

// --- the CLS region results of a record -----------------------------------------------------

// Their layout depends on the file's version and on the CLS parameters in its header; the CLS
// code registers it. Without a CLS sub-header in the header the record code writes and reads
// the block itself: from version 1.10 on an 8-byte head with no entry, before that C x R
// default records.
class CClsRegionResultsLayout {
public:
    virtual ~CClsRegionResultsLayout() = default;
    virtual int GetSize(const CResultHdr& header, int chemicals, int regions) const = 0;
    // Failures go into the report, which also tells of entries left out of a record read.
    virtual bool Write(CKavFile& file, const CResultHdr& header, const CClsRegionTable& table, int chemicals,
                       int regions, CUserReport& report) const = 0;
    virtual bool Read(CKavFile& file, const CResultHdr& header, CClsRegionTable& table, int chemicals,
                      int regions, CUserReport& report) const = 0;
};
void RegisterClsRegionResultsLayout(std::shared_ptr<const CClsRegionResultsLayout> layout);
std::shared_ptr<const CClsRegionResultsLayout> GetClsRegionResultsLayout();
