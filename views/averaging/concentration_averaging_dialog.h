#pragma once
// The page that edits one averaging window (its continuous interval or up to three intervals
// at specified times of day, and the file its averages are saved to), and the sheet
// "Concentration Averaging Parameters" that edits both windows of an averaging engine.

#include "view-document/document_dialogs.h"
#include "plotting/widgets/help_property_sheet.h"
#include "reports/averaging/avg_setup.h"

#include <QString>
#include <QWidget>

#include <functional>

class CConcentrationAverager;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// Over 60 members: one control and one handler per option of the averaging page.
class CConcentrationAveragingDialog : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr const char* kDefaultFileNameText = "Default file name will be used";
    static constexpr const char* kZeroTimeMessage = "The averaging time must be greater than 0.";

    // useDefaultFileNames: the owner names the files itself (automatic file naming).
    CConcentrationAveragingDialog(const QString& caption, bool useDefaultFileNames, QWidget* parent = nullptr);

    void SetAveragingSetup(const CAvgSetup& setup);
    CAvgSetup GetAveragingSetup() const { return m_setup; }
    // The FTIR data interval in minutes, set before the page is shown.
    void SetDataInterval(float minutes);

    // "%H:%M" of a half-hour index of the day.
    static QString HalfHourText(int index);
    // "Unknown", "%d Sec" or "%ld Min ".
    static QString DataIntervalText(float minutes);
    // The collections an average needs; text "%5.0f", "<1" or "N/A".
    static double CollectionsPerAverage(int averagingMinutes, float dataInterval, QString& text);
    // The overlap test of a new interval against the listed ones: 0 none, 1 overlap, 2 too short.
    enum EOverlap { kNoOverlap = 0, kOverlap = 1, kTooShort = 2 };
    static EOverlap TestOverlap(int start, int end, const CAvgSetup& setup, int listed, int averagingMinutes);

    // --- the controls' handlers ---------------------------------------------------------------------
    void OnMinutes();
    void OnHours();
    void OnTimeChosen(int index);
    void OnContinuous();
    void OnSpecificIntervals();
    void OnAdd();
    void OnDelete();
    void OnSaveToggled();
    // The sheet's Help while this page is shown: the same topic as the page's own button.
    void OnHelp() override;

    QComboBox* GetTimeCombo() const { return m_time; }
    QComboBox* GetStartCombo() const { return m_start; }
    QComboBox* GetEndCombo() const { return m_end; }
    QListWidget* GetList() const { return m_list; }
    QLabel* GetDataIntervalLabel() const { return m_dataIntervalLabel; }
    QLabel* GetCollectionsLabel() const { return m_collectionsLabel; }
    QLineEdit* GetFileEdit() const { return m_fileEdit; }
    QPushButton* GetFileButton() const { return m_fileButton; }
    QCheckBox* GetSaveCheck() const { return m_save; }
    int GetListedCount() const { return m_listed; }

private:
    void Initialise();
    void FillTimeCombo();
    void UpdateCollections();
    void UpdateFileControls();
    void EnableTimes(bool on);
    int AveragingMinutes() const { return m_units == 1 ? m_hours * 60 : m_minutes; }
    QString IntervalLine(const CAvgTimeSetup& interval, int type) const;

    CAvgSetup m_setup;
    bool m_useDefaultFileNames = false;
    float m_dataInterval = 0.0f;
    int m_minutes = 0;
    int m_hours = 0;
    int m_listed = 0;
    int m_units = 0;
    int m_type = CAvgSetup::kContinuous;
    QComboBox* m_time;
    QRadioButton* m_minutesButton;
    QRadioButton* m_hoursButton;
    QRadioButton* m_continuousButton;
    QRadioButton* m_specificButton;
    QComboBox* m_start;
    QComboBox* m_end;
    QLabel* m_startLabel;
    QLabel* m_endLabel;
    QLabel* m_fromLabel;
    QLabel* m_toLabel;
    QListWidget* m_list;
    QCheckBox* m_save;
    QPushButton* m_fileButton;
    QLineEdit* m_fileEdit;
    QLabel* m_dataIntervalLabel;
    QLabel* m_collectionsLabel;
};

// Runs the sheet on the dialog until it is closed: true for OK. The program runs it modally;
// tests act on the pages instead.
using AveragingSheetRunner = std::function<bool(QDialog& sheet, CConcentrationAveragingDialog& window1,
                                                CConcentrationAveragingDialog& window2)>;

// The sheet "Concentration Averaging Parameters" over the engine's two windows: their setups
// are loaded, edited, checked (file names, unless files are named automatically: then each
// window's write flag sets its reopen flag) until accepted, and stored. False on Cancel.
bool EditAveragingParameters(CConcentrationAverager& engine, bool automaticFileNaming, QWidget* parent = nullptr,
                             const AveragingSheetRunner& runner = {});
// The same for a data document: files are named automatically when its scheduler is enabled.
bool EditAveragingParameters(CConcentrationAverager& engine, CAutomaticFileNameScheduler& scheduler,
                             const AveragingSheetRunner& runner = {});

// The data document's dialogs with this sheet as its averaging setup, run by the runner given
// (modal without one); the other dialogs keep their defaults.
class CAveragingSheetDialogs : public IDocumentDialogs {
public:
    explicit CAveragingSheetDialogs(AveragingSheetRunner runner = {}) : m_runner(std::move(runner)) {}
    bool EditAveragingParameters(CConcentrationAverager& averaging, CAutomaticFileNameScheduler& scheduler) override;

private:
    AveragingSheetRunner m_runner;
};
