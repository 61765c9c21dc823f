#pragma once
// The dialogs a data document asks for, as the program shows them: the averaging sheet, the
// export choice, the FTIR and site setups and the frame to view, and the path length a results
// conversion asks for. The program's CUiServices makes them once the main window exists and the
// main frame's window host hands them to the documents; tests give their host their own.

#include <functional>
#include <memory>
#include <optional>
#include <string>

class CLaserWaveNumberSource;
class IDocumentDialogs;
class QWidget;

// laser: where every new FTIR setup takes its laser wavenumber (it outlives the dialogs).
// serverLaserWaveNumber: the laser wavenumber the FTIR server reports, shown beside it.
std::unique_ptr<IDocumentDialogs> MakeApplicationDocumentDialogs(QWidget* parent, const CLaserWaveNumberSource& laser,
                                                                 std::function<std::optional<double>()> serverLaserWaveNumber = {});

// The path length dialog over owner, for results without a path length before a conversion to
// units that need it; false for Cancel.
bool AskPathLength(QWidget* owner, const std::string& resultsPath, int& pathLength);
