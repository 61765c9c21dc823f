#pragma once
// "Daily / Weekly / Monthly Averages": the summary statistics of results files over daily,
// weekly or monthly intervals, written as a report (.sum). The dialog holds one analysis,
// fills its settings from the controls, settles the zone of the summary (asking the user when
// the files disagree), runs it with a Stop button and stays open for the next one. Its
// settings are kept in the per-user profile section "Summary Analysis".

#include "core/time/time_zone.h"
#include "platform/user_interaction.h"
#include "core/util/toolbar_progress_meter_callback.h"
#include "reports/statistics/summary_analysis.h"
#include "reports/statistics/summary_time_zone.h"
#include "plotting/widgets/dialog_controls.h"

#include <QDialog>

#include <string>
#include <vector>

class CListBoxOfCheckBoxes;
class CSelectedTimeZone;

class CStatisticsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr unsigned kHelpTopic = 156;
    static constexpr const char* kSection = "Summary Analysis";
    enum {
        IDC_ANALYZE = 1,
        IDC_SPREADSHEET = 132,
        IDC_TEXT = 133,
        IDC_AUTOMATIC = 139,
        IDC_MANUAL = 140,
        IDC_INTERVAL = 242,
        IDC_START_DATE = 243,
        IDC_INTERVALS = 244,
        IDC_CLOSE = 352,
        IDC_FILES = 400,
        IDC_OUTPUT = 401,
        IDC_UNITS = 453,
        IDC_FILES_PATHS = 519,
        IDC_FILENAME = 520,
        IDC_SUM_ALL = 524,
        IDC_LOW_CONFIDENCE = 525,
        IDC_PARAMETERS = 526,
        IDC_HELP = 528,
        IDC_WEATHER_UNITS = 1028,
    };

    // progress: where the run shows its bar and lets events through (null: nowhere);
    // timeZone: the zone choice each file's times are read in (null: the saved choice).
    explicit CStatisticsDialog(QWidget* parent = nullptr, const CProgressDisplay* progress = nullptr,
                               const CSelectedTimeZone* timeZone = nullptr);
    ~CStatisticsDialog() override;

    void OnSumAllBeampaths();
    void OnIncludeLowConfidence();
    void OnToggleParameter(int index);
    void OnAutomatic();
    void OnManual();
    void OnFilesPaths();
    void OnSpreadsheetFile();
    void OnTextFile();
    void OnFilename();
    void OnAnalyze();
    void OnCloseButton();
    // Cancel: ignored while running.
    void reject() override;

    bool IsRunning() const { return m_running; }
    CSummaryAnalysis& GetAnalysis() { return m_analysis; }
    const std::string& GetInputFolder() const { return m_inputFolder; }
    CToolBarProgressMeterCallback& GetProgressCallback() { return m_callback; }

    template <class T>
    T* Control(int id) const { return m_controls.Get<T>(id); }

protected:
    void closeEvent(QCloseEvent* event) override;

    // The choosers the dialog runs; tests answer them without a window. Each returns false for
    // Cancel.
    virtual bool ChooseResultsFiles(std::vector<std::string>& paths);
    virtual bool ChooseInputFolder(std::string& folder);
    virtual bool ChooseOutputFile(std::string& path);
    // Runs the ambiguous time-zone dialog; false for Cancel.
    virtual bool ChooseSummaryTimeZone(const std::vector<CResultsFileTimeZone>& files, CTimeZone& zone);

private:
    void OnInitDialog();
    void ClearFiles();
    void ShowFiles();
    void FillFilesFromFolder(const std::string& folder);
    bool Refuse(const std::string& text, int focus, MessageIcon icon);
    void StoreSettings(int year, int month, int day);

    CSummaryAnalysis m_analysis;
    CToolBarProgressMeterCallback m_callback;
    CDialogControls m_controls;
    CListBoxOfCheckBoxes* m_parameters = nullptr;
    std::string m_inputFolder;
    int m_fileSelection = 0;
    bool m_running = false;
    const CSelectedTimeZone* m_timeZone;
};

// The Tools command "Daily, Weekly, Monthly Averages...".
void RunStatisticsDialog(QWidget* parent, const CProgressDisplay* progress, const CSelectedTimeZone* timeZone);
