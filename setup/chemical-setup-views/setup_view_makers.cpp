/*
 * Pairs the class name of each setup view with the function that makes it. The table is built on
 * the first call and lives until the program ends, so the returned reference stays valid.
 */
#include "setup/chemical-setup-views/setup_view_makers.h"

#include "setup/chemical-setup-views/adaptive_background_filtering_setup_view.h"
#include "setup/chemical-setup-views/molecule_setup_view.h"
#include "setup/region-map/molecule_graphical_setup_view.h"

const std::vector<std::pair<QString, CKavView* (*)()>>& SetupViewMakers()
{
    static const std::vector<std::pair<QString, CKavView* (*)()>> makers = {
        {"CMoleculeSetupView", &MakeMoleculeSetupView},
        {"CMoleculeGraphicalSetupView", &MakeMoleculeGraphicalSetupView},
        {"CAdaptiveBackgroundFilteringSetupView", &MakeAdaptiveBackgroundFilteringSetupView},
    };
    return makers;
}
