#pragma once
// CProcessingSourceParameters: where a spectrum's data comes from and how it was measured: its
// wavenumber axis (Axis()) and its acquisition metadata (Acquisition()). The in-memory form of
// the 512-byte IDA file header, of the 1006-byte frame-independent record of results files and
// of what an SPC header supplies; each file format is read by its own reader
// (source_parameters_reader.h).

#include "core/spectra/acquisition_metadata.h"
#include "core/spectra/wavenumber_axis.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CFile;
class CSpcFileHeader;
class CIntFileHdr;
class CFrameIndependentParametersResultsRecord;
class CUserReport;
class IFutureScanTimeWarning;

class CProcessingSourceParameters {
public:
    CProcessingSourceParameters();
    // Copies every field except the SPC header, which stays as constructed (copy) or as it was
    // (assignment).
    CProcessingSourceParameters(const CProcessingSourceParameters& other);
    CProcessingSourceParameters& operator=(const CProcessingSourceParameters& other);
    ~CProcessingSourceParameters();

    CWavenumberAxis& Axis() { return m_axis; }
    const CWavenumberAxis& Axis() const { return m_axis; }
    CAcquisitionMetadata& Acquisition() { return m_acquisition; }
    const CAcquisitionMetadata& Acquisition() const { return m_acquisition; }

    // --- files -----------------------------------------------------------------------------
    // By the path's extension, confirmed by the file's first bytes: ".rlt" reads the
    // frame-independent record at the file's position; ".dat"/".bgd" the IDA header
    // (validated); ".spc" an SPC header. Any other extension, or a file whose content is
    // another format's, is refused with the reason in the report. The first scan of frame data
    // without a zone tells its time through scanTimeWarning (null: the installed warning).
    bool ReadFromFile(CFile& file, const std::string& path, CUserReport& report,
                      IFutureScanTimeWarning* scanTimeWarning = nullptr);
    // ReadFromFile of a ".spc" file whose SPC header has been read from it already: the header
    // read is kept as these parameters' SPC header, not read again.
    bool TakeReadSpcHeader(CFile& file, const CSpcFileHeader& read, const std::string& path, CUserReport& report);
    // ".rlt": the frame-independent record; any other path: the IDA header.
    bool WriteToFile(CFile& file, const std::string& path, CUserReport& report) const;
    static constexpr size_t GetRecordSize() { return 1006; }

    // Fills an IDA header from the fields / takes the fields over from one.
    void FillIdaHeader(CIntFileHdr& header) const;
    void TakeFromIdaHeader(const CIntFileHdr& header, bool fromSpc);
    // The same for the results record.
    void TakeFromRecord(const CFrameIndependentParametersResultsRecord& record);

    // The SPC header of the SPC file last read through these parameters (never null).
    CSpcFileHeader& GetSpcHeader() { return *m_spcHeader; }
    const CSpcFileHeader& GetSpcHeader() const { return *m_spcHeader; }

private:
    // The first scan of a frame file is checked with scanTimeWarning (null: the installed one).
    void LookUpFirstFrameTime(const std::string& path, CUserReport& report, IFutureScanTimeWarning* scanTimeWarning);

    std::unique_ptr<CSpcFileHeader> m_spcHeader;
    CWavenumberAxis m_axis;
    CAcquisitionMetadata m_acquisition;
};

using CProcessingSourceParametersPtr = std::unique_ptr<CProcessingSourceParameters>;

// Opens the file (read only) and reads the parameters; an open failure reports "Error occurred
// opening file " with the path.
bool ReadProcessingSourceParameters(const std::string& path, CProcessingSourceParameters& parameters,
                                    CUserReport& report);
// Reads the kind and a copy of the parameters of a data file by path (".bgd" gives kind 1
// without reading; a ".dat" that does not exist yet gives kind 1 and true).
bool ReadProcessingSourceParametersInto(const std::string& path, int& kind,
                                        CProcessingSourceParametersPtr& parameters, CUserReport& report);

// The first frame time of a results file (frame time of record 1). Finding record 1 takes the
// results header, so the function lives with it (core/results/results_append.cpp); core_spectra
// links core_results for it, and every program that reads source parameters has it.
bool ReadResultsFirstFrameTime(const std::string& path, int64_t& frameTime, CUserReport& report);
