#pragma once
// CInterferogramSourceReader: reads the processing-source parameters from the 512-byte header of an IDA data file
// (.dat, .bgd), checked against the file's size.

#include "core/spectra/source_parameters_reader.h"

class CInterferogramSourceReader final : public ISourceParametersReader {
public:
    bool Read(CFile& file, const std::string& path, CProcessingSourceParameters& parameters,
              CUserReport& report) const override;
};
