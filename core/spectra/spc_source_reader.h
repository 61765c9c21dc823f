#pragma once
// CSpcSourceReader: reads the processing-source parameters from the header of an SPC file (.spc), kept
// in the parameters' SPC header and converted.

#include "core/spectra/source_parameters_reader.h"

class CSpcSourceReader final : public ISourceParametersReader {
public:
    bool Read(CFile& file, const std::string& path, CProcessingSourceParameters& parameters,
              CUserReport& report) const override;
    // The rest of Read, for parameters whose SPC header has been read from the file already.
    static bool TakeReadHeader(const std::string& path, CProcessingSourceParameters& parameters, CUserReport& report);
};
