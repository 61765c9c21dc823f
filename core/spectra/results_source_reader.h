#pragma once
// CResultsSourceReader: reads the processing-source parameters from the frame-independent record of a
// results file (.rlt) at the file's position.

#include "core/spectra/source_parameters_reader.h"

class CResultsSourceReader final : public ISourceParametersReader {
public:
    bool Read(CFile& file, const std::string& path, CProcessingSourceParameters& parameters,
              CUserReport& report) const override;
};
