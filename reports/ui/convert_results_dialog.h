#pragma once
// "Convert Results To Delimited ASCII Text": one results file to one text file, or several to
// text files of the same names in one folder, with a progress display and a Stop button. The
// choices are kept in the per-user profile section "ConvertResultsToDelimitedAsciiTextDialog".

#include "core/util/toolbar_progress_meter_callback.h"
#include "plotting/widgets/dialog_controls.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

// Asks for the path length (metres) of a results file whose header has none; false for
// Cancel. The program passes the path length dialog of the setup; without one the conversion
// says that no path length can be entered and stops.
using PathLengthPrompt = std::function<bool(QWidget* parent, const std::string& resultsPath, int& pathLength)>;

class CSelectedTimeZone;

class CConvertResultsToDelimitedAsciiTextDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr unsigned kHelpTopic = 128;
    static constexpr const char* kSection = "ConvertResultsToDelimitedAsciiTextDialog";
    enum {
        IDC_HELP = 135,
        IDC_UNITS = 242,
        IDC_RESULTS_DISPLAY = 261,
        IDC_SELECT_RESULTS = 351,
        IDC_CLOSE = 352,
        IDC_SELECT_TEXT = 436,
        IDC_CONVERT = 437,
        IDC_TEXT_PATH = 439,
        IDC_ARBITRATED = 440,
        IDC_CLS_AVERAGE = 441,
        IDC_CLS_REGION = 442,
        IDC_WEATHER = 443,
        IDC_WEATHER_UNITS = 453,
        IDC_EMISSION_RATE = 471,
        IDC_LOW_CONFIDENCE = 514,
        IDC_FRAME_PARAMETERS = 1026,
        IDC_LIBRARY_SEARCH_AVERAGE = 1086,
        IDC_LIBRARY_SEARCH_REGION = 1095,
        IDC_INTERFERENT_REGIONS = 1096,
        IDC_COLUMNS = 1097,
    };

    // progress: where the conversion shows its bar and lets events through (null: nowhere);
    // timeZone: the zone choice the times are written in (null: the saved choice).
    explicit CConvertResultsToDelimitedAsciiTextDialog(QWidget* parent = nullptr, PathLengthPrompt pathLength = {},
                                                       const CProgressDisplay* progress = nullptr,
                                                       const CSelectedTimeZone* timeZone = nullptr);
    ~CConvertResultsToDelimitedAsciiTextDialog() override;

    void OnSelectResultsFiles();
    void OnSelectTextFile();
    // Convert, or Stop while converting.
    void OnConvert();
    void OnCloseButton();
    void reject() override;

    bool IsConverting() const { return m_converting; }
    const std::string& GetResultsDisplay() const { return m_resultsPath; }
    const std::vector<std::string>& GetResultsFiles() const { return m_files; }
    const std::string& GetTextPath() const { return m_textPath; }
    CToolBarProgressMeterCallback& GetProgressCallback() { return m_callback; }

    // The text file of a results file converted with others into the folder: the name up to
    // and including its last '.' + "txt", or the name + ".txt".
    static std::string GetTextFileInFolder(const std::string& folder, const std::string& resultsPath);

    template <class T>
    T* Control(int id) const { return m_controls.Get<T>(id); }

protected:
    void closeEvent(QCloseEvent* event) override;
    // The choosers; tests answer them. Each returns false for Cancel.
    virtual bool ChooseResultsFiles(std::vector<std::string>& paths);
    virtual bool ChooseTextFile(const std::string& initialName, std::string& path);
    virtual bool ChooseTextFolder(std::string& folder);

private:
    struct CFileToConvert {
        std::string resultsPath;
        std::string textPath;
        int records = 0;
        int pathLength = 0;
    };

    void UpdateFileDisplay();
    void UpdateInterferentBox();
    bool Refuse(const std::string& text, int focus);
    bool CheckResultsFile(CFileToConvert& file);
    bool ConvertOne(const CFileToConvert& file);
    void StoreSettings();

    CDialogControls m_controls;
    CToolBarProgressMeterCallback m_callback;
    PathLengthPrompt m_pathLengthPrompt;
    const CSelectedTimeZone* m_timeZone;
    std::string m_resultsPath; // the single file, or the display text of several
    std::vector<std::string> m_files;
    std::string m_textPath;
    bool m_converting = false;
};

// The Tools command "Results -> Delimited ASCII Text...": runs the dialog, then clears the
// status line.
void RunConvertResultsDialog(QWidget* parent, PathLengthPrompt pathLength, const CProgressDisplay* progress,
                             const CSelectedTimeZone* timeZone);
