#pragma once
// The setup dialog of adaptive background filtering, as the algorithm sees it. The dialog (a
// name selection between the CLS analytes and the chemicals to subtract, with the two limits
// of the upwind sector) lives with the other dialogs; the program's CUiServices gives the
// factory below to the algorithm set with its editors (IUserQuestions::Editors()), a test gives
// a fake. Its OK button goes through ConfirmUpwindDirectionLimits, which
// refuses equal limits and remembers accepted ones in the profile, where the next dialog
// starts from.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CUserReport;

struct CAdaptiveBackgroundFilteringSetupChoice {
    // Offered: the CLS analytes in setup order. Chosen: the chemicals to subtract, in order.
    std::vector<std::string> availableNames;
    std::vector<std::string> chosenNames;
    float lowerLimit = 0.0f;
    float upperLimit = 0.0f;
};

class IAdaptiveBackgroundFilteringSetupDialog {
public:
    virtual ~IAdaptiveBackgroundFilteringSetupDialog() = default;
    // Shows the choice; true when the user confirmed it (the choice then holds the result).
    virtual bool Run(CAdaptiveBackgroundFilteringSetupChoice& choice) = 0;
};

// Makes a new dialog for each setup; the editor the algorithm looks for.
using AdaptiveBackgroundFilteringSetupDialogFactory = std::function<std::unique_ptr<IAdaptiveBackgroundFilteringSetupDialog>()>;

// Profile section and values of the limits the dialog starts from.
inline constexpr char kAbfDialogSection[] = "AdaptiveBackgroundFilteringDialog";
inline constexpr char kAbfLowerLimitEntry[] = "UpwindDirectionLowerLimit";
inline constexpr char kAbfUpperLimitEntry[] = "UpwindDirectionUpperLimit";

// The limits stored in the profile ("%f" texts); 0 for a missing value.
void LoadUpwindDirectionLimits(float& lower, float& upper);
// The dialog's OK: equal limits give false with the message in the report (the dialog shows it
// and stays open, focus on the upper limit); different limits are stored in the profile with
// "%f" and give true.
bool ConfirmUpwindDirectionLimits(float lower, float upper, CUserReport& report);
