#pragma once
// "FTIR Setup": the instrument settings a collection carries in its header, remembered in the
// profile section "FTIR_Setup". The profile is written when OK is pressed (Cancel leaves it as
// it was); the normal-collection and alignment memories are written when the mode is switched.

#include "core/interferogram/interferogram.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CSetUpDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr unsigned kHelpTopic = 30;
    static constexpr const char* kSection = "FTIR_Setup";
    // The laser wavenumber the FTIR server reports, when it can be asked.
    using ServerLaserWaveNumber = std::function<std::optional<double>()>;

    CSetUpDlg(double laserWaveNumber, ServerLaserWaveNumber server = {}, QWidget* parent = nullptr);

    // The answers after OK, into the setup a run takes (the memo cut to 64 characters).
    void FillSetup(CFtirSetup& setup) const;
    double GetExactResolution() const;
    int GetIntervalTotal() const { return m_intervalMinutes * 60 + m_intervalSeconds; }

    void accept() override;
    // The mode buttons.
    void SetAlignmentMode(bool alignment);

    QLineEdit* CoAddBox() const { return m_coAdd; }
    QLineEdit* MinutesBox() const { return m_minutes; }
    QLineEdit* SecondsBox() const { return m_seconds; }
    QLineEdit* LaserBox() const { return m_laser; }
    QComboBox* GainList() const { return m_gainList; }
    QRadioButton* ResolutionButton(int i) const { return m_resolution[i]; }
    QLabel* ServerLaserLabel() const { return m_serverLaser; }

private:
    bool ReadBack();
    void WriteProfile();
    int SelectedResolution() const;

    int m_ftirMode = 0, m_coAddCount = 64, m_pathLength = 10, m_intervalSeconds = 0, m_intervalMinutes = 1;
    int m_gainSelection = 0, m_stopCount = 0, m_resolutionSelection = 0;
    std::string m_memo;
    double m_laserWaveNumber;
    bool m_automaticStop = false, m_alignmentMode = false;

    QLineEdit* m_coAdd = nullptr;
    QLineEdit* m_minutes = nullptr;
    QLineEdit* m_seconds = nullptr;
    QLineEdit* m_pathBox = nullptr;
    QComboBox* m_modeList = nullptr;
    QComboBox* m_gainList = nullptr;
    QRadioButton* m_stopWhenSelected = nullptr;
    QRadioButton* m_stopAfter = nullptr;
    QLineEdit* m_stopBox = nullptr;
    QLineEdit* m_memoBox = nullptr;
    QLineEdit* m_laser = nullptr;
    QLabel* m_serverLaser = nullptr;
    QRadioButton* m_normal = nullptr;
    QRadioButton* m_alignment = nullptr;
    QRadioButton* m_resolution[7] = {};
    QWidget* m_coAddControls[3] = {};
};

// A value kept in two signed 16-bit halves reads back as high x 65536 + (low as unsigned).
int JoinHalves(int high, int low);
void SplitHalves(int value, int& high, int& low);
