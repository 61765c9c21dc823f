#pragma once
// A setup file read with what the reading reports shown at once, as the callers that face the
// user do.

#include "platform/user_report.h"
#include "processing/spi/signal_processing_information.h"

#include <string>

inline bool ReadSpiFileShowing(CSignalProcessingInformation& set, const std::string& path)
{
    CUserReport report;
    const bool read = set.ReadFromFile(path, report);
    ShowUserReport(report);
    return read;
}
