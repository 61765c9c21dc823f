#pragma once
// "Ambiguous Time Zone": the results files of a summary were recorded in different zones; the
// dialog lists each file with its zone and lets the user pick the zone of the summary from
// every zone of the time-zone database.

#include "core/time/time_zone.h"
#include "reports/statistics/summary_time_zone.h"
#include "plotting/widgets/dialog_controls.h"

#include <QDialog>

#include <vector>

class CAmbiguousTimeZoneDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr unsigned kHelpTopic = 205;
    enum { IDC_TIME_ZONES = 1041, IDC_FILES = 1042, IDC_HELP = 135 };

    // The list is the caller's and must outlive the dialog.
    CAmbiguousTimeZoneDialog(const std::vector<CResultsFileTimeZone>& files, QWidget* parent = nullptr);

    // The chosen zone; meaningful after OK.
    CTimeZone GetSelectedTimeZone() const { return m_zone; }

    // Refuses an empty choice and a name the database no longer knows (focus on the combo).
    void accept() override;

    template <class T>
    T* Control(int id) const { return m_controls.Get<T>(id); }

private:
    const std::vector<CResultsFileTimeZone>& m_files;
    CTimeZone m_zone;
    CDialogControls m_controls;
};
