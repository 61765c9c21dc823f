#pragma once
// The analysis setup dialog as the execution object calls it: it edits a copy of the set of
// algorithms, the setup (.spi) path and the background path. The dialog itself lives with the
// other setup dialogs; the program's CUiServices installs it here.

#include <functional>
#include <memory>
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

using AnalysisSetupDialogFactory = std::function<std::unique_ptr<IAnalysisSetupDialog>()>;
void InstallAnalysisSetupDialog(AnalysisSetupDialogFactory factory);
// A new dialog from the installed factory, or null.
std::unique_ptr<IAnalysisSetupDialog> CreateAnalysisSetupDialog();
