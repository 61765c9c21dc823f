#pragma once
// The processing-source sub-header of a results file: the processing-source parameters in
// force when the file was last written, kept on file as the 1006-byte frame-independent record.

#include "core/results/results_file_parts.h"
#include "core/spectra/processing_source_parameters.h"

class CProcessingSourceResultsFileHeader : public CResultsFileSubHeader {
public:
    int GetSize() const override;
    // Always the 1006-byte record, whatever the file is called, so that the size on file is the
    // one GetSize gives.
    bool Write(CKavFile& file, CUserReport& report) const override;
    // A file named .rlt is read through the parameters' own reader (which also looks up the
    // first frame time); any other name takes the record's fields directly. A file too short
    // for the record leaves its logged status line in the report.
    bool Read(CKavFile& file, CUserReport& report) override;
    std::unique_ptr<CResultsFileSubHeader> Clone() const override;

    CProcessingSourceParameters& GetParameters() { return m_parameters; }
    const CProcessingSourceParameters& GetParameters() const { return m_parameters; }

private:
    CProcessingSourceParameters m_parameters;
};
