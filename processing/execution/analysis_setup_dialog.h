#pragma once
// The analysis setup dialog as the execution object calls it: it edits a copy of the set of
// algorithms, the setup (.spi) path and the background path. The dialog itself lives with the
// other setup dialogs; a data document's dialogs hand it to the execution object.

#include <string>

class CSignalProcessingInformation;
class CSpectrum;

class IAnalysisSetupDialog {
public:
    virtual ~IAnalysisSetupDialog() = default;
    // Runs the dialog on the set for the processing source; true when the user confirmed with
    // OK (the set and both paths then hold what the dialog chose).
    virtual bool Run(CSignalProcessingInformation& set, CSpectrum* source, std::string& spiPath,
                     std::string& backgroundPath) = 0;
};
