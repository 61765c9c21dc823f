#pragma once
// The dialogs a data document asks for, as the program shows them: the averaging sheet, the
// export choice, the FTIR and site setups and the frame to view, and the path length a results
// conversion asks for. Installed once at start-up;
// tests install their own through InstallDocumentDialogs.

#include <functional>
#include <optional>

class CSettingsStore;
class QWidget;

// serverLaserWaveNumber: the laser wavenumber the FTIR server reports, for the FTIR setup.
// machine: the store whose laser wavenumber every new FTIR setup starts from (the process's
// machine-wide store when none is given).
void InstallApplicationDocumentDialogs(QWidget* parent,
                                       std::function<std::optional<double>()> serverLaserWaveNumber = {},
                                       CSettingsStore* machine = nullptr);
