/*
 * Fills the processing-source parameters from an SPC header in two steps. Read loads the raw
 * header into the parameters, and TakeReadHeader converts it to an IDA header whose values the
 * parameters take over, so a caller that has loaded the header already can start at the second
 * step.
 */
#include "core/spectra/spc_source_reader.h"

#include "core/spectra/ida_file_header.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/spc_file.h"
#include "platform/user_report.h"

#include <cstdio>

bool CSpcSourceReader::Read(CFile& file, const std::string& path, CProcessingSourceParameters& parameters,
                           CUserReport& report) const
{
    parameters.Acquisition().SetFilePath(path);
    if (parameters.GetSpcHeader().Read(file, path, report) != 0) return false;
    return TakeReadHeader(path, parameters, report);
}

bool CSpcSourceReader::TakeReadHeader(const std::string& path, CProcessingSourceParameters& parameters,
                                      CUserReport& report)
{
    parameters.Acquisition().SetFilePath(path);
    const CSpcFileHeader& spc = parameters.GetSpcHeader();
    CIntFileHdr header;
    header.ConvertFromSpc(spc, path);
    // Checked before anything is taken from the converted header, so a refused file leaves no
    // values from it in the parameters.
    if (spc.GetPointCount() > 65535) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "The SPC file holds %u points per spectrum; at most 65535 can be read.",
                      spc.GetPointCount());
        report.Box(std::string(buf) + "\nFile: " + path);
        return false;
    }
    parameters.TakeFromIdaHeader(header, true);
    parameters.Acquisition().TimeZone().SetUnknownTimeZone();
    return true;
}
