#pragma once
// The "Remote Viewing" options: whether followers read results only, how often followed
// stations are refreshed (whole seconds, 1 to 65) and how the buttons of the hardware states
// window are laid out. The members are filled before exec and read after OK; only the interval
// goes through the edit's check at OK, the check box and the radio buttons set their members
// as they are clicked.

#include "plotting/widgets/dialog_controls.h"

#include <QDialog>

class CRemoteViewingDialog : public QDialog {
    Q_OBJECT
public:
    enum ControlId : int {
        kUpdateResultsOnly = 523,
        kHorizontal = 139,
        kVertical = 132,
        kInterval = 243,
        kHelp = 135,
    };
    static constexpr unsigned kHelpContext = 160;

    explicit CRemoteViewingDialog(QWidget* parent = nullptr);

    int exec() override;
    void accept() override;
    const CDialogControls& Controls() const { return m_controls; }

    bool m_bUpdateResultsOnly = true;
    int m_nButtonLayout = 1;
    unsigned m_nInterval = 0;

    // The interval in whole seconds of a stored interval in ms (rounded down).
    static unsigned SecondsOfInterval(unsigned milliseconds) { return milliseconds / 1000; }
    // The stored interval in ms of the seconds taken at OK: below 2 becomes 1, above 64 65.
    static unsigned IntervalOfSeconds(unsigned seconds);

private:
    CDialogControls m_controls;
};
