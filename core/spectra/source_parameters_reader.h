#pragma once
// ISourceParametersReader: reads a spectrum's processing-source parameters from one file
// format. ChooseSourceParametersReader picks the reader by the file's extension and confirms
// it by the file's first bytes.

#include <string>

class CFile;
class CProcessingSourceParameters;
class CUserReport;

class ISourceParametersReader {
public:
    virtual ~ISourceParametersReader() = default;
    // False when the file cannot be read or is refused; the reason is in the report.
    virtual bool Read(CFile& file, const std::string& path, CProcessingSourceParameters& parameters,
                      CUserReport& report) const = 0;
};

// The reader of the format the path's extension names, when the file's first bytes are that
// format's or none that is known; otherwise null, and the mismatch (or an extension no reader
// knows) is in the report. The file's position is kept.
const ISourceParametersReader* ChooseSourceParametersReader(CFile& file, const std::string& path,
                                                            CUserReport& report);

// A count below zero frames is damage (a document would stand at frame -n): says why in the
// report and returns false.
bool RefuseNegativeFrameCount(int stopScan, const std::string& path, CUserReport& report);
