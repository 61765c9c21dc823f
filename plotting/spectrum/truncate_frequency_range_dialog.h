#pragma once
// The "Frequency Range" dialog of the spectrum views' truncate command: a start and an end
// wavenumber (0 to 8000 cm-1), remembered in the per-user profile, checked against each other
// and, when asked, against the spectrum's own range; a button takes the displayed range.

#include <QDialog>

class QLineEdit;
class QPushButton;

class CTruncateFrequencyRangeDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kSection = "TruncateFrequencyRangeDialog";
    static constexpr unsigned kHelpTopic = 134;
    static constexpr int kIdStart = 243;
    static constexpr int kIdEnd = 245;
    static constexpr int kIdDisplayedRange = 488;
    static constexpr const char* kInvertedText = "The end frequency must be greater than the start frequency.";
    static constexpr const char* kNoIntersectionText =
        "The requested frequency range does not intersect the frequency range of the spectrum.";

    CTruncateFrequencyRangeDialog(double displayedStart, double displayedEnd, bool checkIntersection,
                                  double spectrumStart, double spectrumStop, QWidget* parent = nullptr);

    double GetStart() const { return m_start; }
    double GetEnd() const { return m_end; }
    QLineEdit* StartEdit() const { return m_startEdit; }
    QLineEdit* EndEdit() const { return m_endEdit; }
    QPushButton* DisplayedRangeButton() const { return m_displayedRange; }
    // The edit that was given the focus by the last refused OK (none yet).
    QLineEdit* GetFocusedEdit() const { return m_focused; }

    void accept() override;
    void OnDisplayedRange();

private:
    // An edit's value as the range validation takes it; false (with its message) when it is
    // not a number within 0 to 8000.
    bool TakeValue(QLineEdit* edit, double& value);
    void FocusEdit(QLineEdit* edit);

    double m_displayedStart;
    double m_displayedEnd;
    bool m_checkIntersection;
    double m_spectrumStart;
    double m_spectrumStop;
    double m_start = 0.0;
    double m_end = 0.0;
    QLineEdit* m_startEdit;
    QLineEdit* m_endEdit;
    QPushButton* m_displayedRange;
    QLineEdit* m_focused = nullptr;
};
