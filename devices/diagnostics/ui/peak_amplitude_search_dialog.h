#pragma once
// "FTIR Peak Amplitude Search": the centre of the search (azimuth, elevation), its extent and
// its step, each in degrees. OK refuses a value outside its range and a step larger than the
// extent.

#include "devices/diagnostics/peak_amplitude_search.h"
#include "plotting/widgets/dialog_controls.h"

#include <QDialog>

class CFtirPeakAmplitudeSearchDialog : public QDialog {
    Q_OBJECT
public:
    enum Control { kAzimuth = 1019, kElevation = 1020, kExtent = 1021, kStep = 1022, kHelp = 135 };
    static constexpr int kHelpContext = 200;
    static constexpr const char* kStepTooLarge = "The search step size must be less or equal to the search extent.";

    explicit CFtirPeakAmplitudeSearchDialog(const CPeakAmplitudeSearchSettings& settings, QWidget* parent = nullptr);
    CPeakAmplitudeSearchSettings GetSettings() const { return m_settings; }
    const CDialogControls& Controls() const { return m_controls; }

    void accept() override;

private:
    CPeakAmplitudeSearchSettings m_settings;
    CDialogControls m_controls;
};

// The dialog as the search's set-up dialog, over parent (the main window; gone, none).
CFtirPeakAmplitudeSearchData::Dialog PeakAmplitudeSearchDialog(QWidget* parent);
