#pragma once
// The spectral library search's dialogs and its view option:
// - CSpectralLibrarySearchDialog, the chemical groups the search screens against (the group
//   editor of the setup);
// - CSpectralLibrarySearchOptions, the detection magnitude of the views (the smallest
//   |concentration / GOF| that counts as detected), one per program, kept in the per-user
//   profile, with its dialog CSpectralLibrarySearchViewOptionsDialog.

#include <QDialog>

#include <vector>

class CListBoxOfCheckBoxes;
class QLineEdit;

class CSpectralLibrarySearchDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 545;
    static constexpr int kGroupList = 1094;
    static constexpr unsigned kHelpTopic = 215;

    CSpectralLibrarySearchDialog(const std::vector<bool>& groups, QWidget* parent = nullptr);

    const std::vector<bool>& GetGroups() const { return m_groups; }
    CListBoxOfCheckBoxes* GroupList() const { return m_list; }

    // Runs the dialog over the bits: the editor the application installs.
    static bool EditGroups(std::vector<bool>& groups);

public slots:
    void accept() override;

private:
    std::vector<bool> m_groups;
    CListBoxOfCheckBoxes* m_list;
};

class CSpectralLibrarySearchViewOptionsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 548;
    static constexpr int kCurrentEdit = 1101;
    static constexpr int kDefaultEdit = 1111;
    static constexpr double kMaximum = 3e38;

    CSpectralLibrarySearchViewOptionsDialog(double current, double defaultMagnitude, QWidget* parent = nullptr);

    double GetCurrent() const { return m_current; }
    QLineEdit* CurrentEdit() const { return m_currentEdit; }
    QLineEdit* DefaultEdit() const { return m_defaultEdit; }

public slots:
    void accept() override;

private:
    double m_current;
    double m_default;
    QLineEdit* m_currentEdit;
    QLineEdit* m_defaultEdit;
};

class CSpectralLibrarySearchOptions {
public:
    static constexpr const char* kSection = "SpectralLibrarySearchOptions";
    static constexpr const char* kMagnitudeKey = "ConcentrationToGofRatioDetectionMagnitude";
    static constexpr double kDefaultMagnitude = 5.0;
    static constexpr unsigned kHelpTopic = 219;

    // Both magnitudes 5.0, then the current one from the profile; a stored value that is not a
    // finite number from 0 to 3e38 reads as 5.0.
    CSpectralLibrarySearchOptions();
    virtual ~CSpectralLibrarySearchOptions() = default;

    double GetDefaultMagnitude() const { return m_defaultMagnitude; }
    double GetCurrentMagnitude() const { return m_currentMagnitude; }
    // The dialog; on OK the magnitude is taken and written to the profile ("%f"), true.
    bool Edit();

private:
    double m_defaultMagnitude = kDefaultMagnitude;
    double m_currentMagnitude = kDefaultMagnitude;
};
