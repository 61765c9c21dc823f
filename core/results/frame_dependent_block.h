#pragma once
// The frame-dependent parameters record as a block of a results record (flag at 18 of the
// frame part): the frame's scan counters, times, weather and ZPD amplitudes.

#include "core/results/results_file_parts.h"
#include "core/spectra/frame_parameter_records.h"

class CFrameDependentParametersBlock : public CResultsRecordBlock {
public:
    int GetSize() const override { return static_cast<int>(CFrameDependentParametersResultsRecord::GetSize()); }
    bool Write(CKavFile& file) const override;
    bool Read(CKavFile& file) override;

    CFrameDependentParametersResultsRecord& GetRecord() { return m_record; }
    const CFrameDependentParametersResultsRecord& GetRecord() const { return m_record; }

private:
    CFrameDependentParametersResultsRecord m_record;
};
