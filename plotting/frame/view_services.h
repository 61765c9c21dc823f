#pragma once
// What the program gives every view it puts in a window, chosen once where the program starts
// and handed to the view factory, which gives it to each view it makes. A view that was given
// none (a test's, one made before the program is up) uses the defaults: the default display
// colours, no editor.

#include <functional>
#include <string>
#include <vector>

// Edits the chemicals a chemical-sort view shows (the name selection dialog): given the
// available names and the names shown, true on OK with the chosen names in their order.
using ChemicalSelectionEditor =
    std::function<bool(const std::vector<std::string>& available, std::vector<std::string>& chosen)>;

class CDisplayElementColors;
class CSelectedTimeZone;

struct CViewServices {
    // The user's display element colours (Options), read at every drawing so that a change
    // shows at the next paint; none: the defaults.
    const CDisplayElementColors* displayColors = nullptr;
    ChemicalSelectionEditor selectionEditor;
    // The zone the times of the data are shown in (Options > Time Zone), asked at every drawing;
    // none: the choice saved in the settings.
    const CSelectedTimeZone* timeZone = nullptr;
    // The detection magnitude of the spectral library search views (the main window's Options >
    // Spectral Library Search); none: those views find no detected chemicals.
    std::function<double()> librarySearchMagnitude;
};
