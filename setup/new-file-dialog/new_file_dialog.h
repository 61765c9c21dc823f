#pragma once
// CNewFileDialog: "New File Options". The data kinds the chosen mode offers are rows of the
// shared list of check boxes; a row's box selects its kind for saving.

#include "core/results/data_to_save.h"

#include <QDialog>

#include <cstdint>
#include <ctime>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class CListBoxOfCheckBoxes;
class QRadioButton;

// Over 60 members: the New File Options of the five document kinds, one control and one handler per
// field the user fills.
class CNewFileDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr unsigned kHelpTopic = 56;
    static constexpr const char* kSection = "NewFileDialog";
    enum Mode { NoMode = -1, Background = 0, CollectOnly = 1, CollectAndProcess = 2, ProcessFile = 3, ChemicalSetup = 4 };
    enum FramesToSave { All = 0, AboveWarning = 1, AboveTrigger = 2, None = 3, NotApplicable = 4 };
    static constexpr int kKindCount = 6;

    explicit CNewFileDialog(QWidget* parent = nullptr);

    // --- answers after OK --------------------------------------------------------------------
    int GetCollectionMode() const { return m_mode; }
    const std::string& GetModeName() const { return m_modeName; }
    const CDataToSave& GetDataToSave() const { return m_data; }
    bool IsAutomaticFileNaming() const { return m_automaticNaming; }
    // The change period in seconds (or frames); 64-bit, days reach past an int.
    int64_t GetFileNameChangePeriod() const;
    bool IsFileNameChangeTimed() const;
    const std::string& GetCustomLetter() const { return m_letter; }
    bool IsSynchronized() const { return m_synchronize; }
    time_t GetSynchronizationTime() const { return m_syncTime; }
    bool IsConvertResults() const { return m_convertResults; }
    int GetResultsConversionRate() const { return m_conversionRate; }

    // --- the controls --------------------------------------------------------------------------
    void ChooseMode(int mode);
    QRadioButton* ModeButton(int mode) const { return m_modeButtons[mode]; }
    QRadioButton* FramesButton(int policy) const { return m_framesButtons[policy]; }
    QCheckBox* AutomaticNamingBox() const { return m_autoNaming; }
    CListBoxOfCheckBoxes* KindList() const { return m_kindList; }
    // The row showing a kind, -1 when the kind is not offered.
    int RowOfKind(int kind) const;
    void SetKindChecked(int kind, bool checked);
    QComboBox* UnitsList() const { return m_units; }
    QLineEdit* PeriodBox() const { return m_period; }
    QLineEdit* LetterBox() const { return m_letterBox; }
    QCheckBox* SynchronizeBox() const { return m_syncBox; }
    QLineEdit* SyncTimeBox() const { return m_syncText; }
    QCheckBox* TruncateBox() const { return m_truncateBox; }
    QLineEdit* TruncateStartBox() const { return m_truncateStart; }
    QLineEdit* TruncateStopBox() const { return m_truncateStop; }
    QCheckBox* ConvertBox() const { return m_convertBox; }
    QLineEdit* RateBox() const { return m_rateBox; }
    QWidget* NamingOptions() const { return m_namingOptions; }

    void accept() override;

private:
    void RefillKinds();
    void UpdateTruncation();
    void UpdateConversion();
    void UpdateSynchronization();
    void SetAutomaticNaming(bool on, bool enabled);
    bool Refuse(const std::string& text, QWidget* focus);
    void WriteProfile();

    int m_framesToSave = NotApplicable;
    bool m_automaticNaming = false;
    int m_unitIndex = 0;
    CDataToSave m_data;
    bool m_synchronize = false;
    time_t m_syncTime = 0;
    bool m_convertResults = false;
    int m_mode = NoMode;
    int m_changePeriod = 0;
    std::string m_letter;
    int m_conversionRate = 1;
    std::string m_modeName;

    QRadioButton* m_modeButtons[5] = {};
    QRadioButton* m_framesButtons[4] = {};
    QCheckBox* m_autoNaming = nullptr;
    QWidget* m_namingOptions = nullptr;
    CListBoxOfCheckBoxes* m_kindList = nullptr;
    QComboBox* m_units = nullptr;
    QLineEdit* m_period = nullptr;
    QLineEdit* m_letterBox = nullptr;
    QCheckBox* m_syncBox = nullptr;
    QLineEdit* m_syncText = nullptr;
    QCheckBox* m_truncateBox = nullptr;
    QLineEdit* m_truncateStart = nullptr;
    QLineEdit* m_truncateStop = nullptr;
    QWidget* m_truncateLabels[3] = {};
    QCheckBox* m_convertBox = nullptr;
    QLineEdit* m_rateBox = nullptr;
    QWidget* m_convertLabels[2] = {};
};

// "HH:MM" with an hour 0 ... 23 and a minute 0 ... 59 ("7:5" is 07:05); false otherwise.
bool ParseSynchronizationTime(const std::string& text, int& hour, int& minute);
