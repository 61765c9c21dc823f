#pragma once
// CAdaptiveBackgroundFilteringDialog: the setup of adaptive background filtering, a name
// selection between the CLS analytes ("Available Chemical Names") and the chemicals to subtract
// (in order), with the upwind direction sector "From" (243) "degrees to" (245) "degrees
// clockwise." OK refuses equal limits (focus on the upper limit, its text selected) and keeps
// accepted limits in the profile, where the next dialog starts from.

#include "processing/background-filter/adaptive_background_filtering_setup.h"
#include "setup/name-selection/name_selection.h"

class QLineEdit;

class CAdaptiveBackgroundFilteringDialog : public CNameSelection, public IAdaptiveBackgroundFilteringSetupDialog {
    Q_OBJECT
public:
    enum { IDC_LOWER_LIMIT = 243, IDC_UPPER_LIMIT = 245 };

    explicit CAdaptiveBackgroundFilteringDialog(QWidget* parent = nullptr);

    void OnInitDialog() override;
    // Offers the choice, runs the dialog and on OK writes the chosen names and limits back.
    bool Run(CAdaptiveBackgroundFilteringSetupChoice& choice) override;

    float GetLowerLimit() const { return m_lower; }
    float GetUpperLimit() const { return m_upper; }

protected:
    bool CanAccept() override;

private:
    // A limit field's value: a number from 0 to 360; otherwise reported with the field focused.
    bool ReadLimit(QLineEdit* edit, float& value);

    QLineEdit* m_lowerEdit;
    QLineEdit* m_upperEdit;
    float m_lower = 0.0f;
    float m_upper = 0.0f;
};
