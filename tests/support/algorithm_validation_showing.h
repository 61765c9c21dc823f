#pragma once
// The set's algorithms validated with what the validation reports shown at once, as the callers
// that face the user do.

#include "platform/user_report.h"
#include "processing/spi/signal_processing_information.h"

inline bool ValidateAlgorithmsShowing(CSignalProcessingInformation& set, CSpectrum* source,
                                      const CFrequencyRange* range, bool force)
{
    CUserReport report;
    const bool valid = set.ValidateAlgorithms(source, range, force, report);
    ShowUserReport(report);
    return valid;
}
