/*
 * Collects the settings of a summary report, checks them and runs the analysis over the selected
 * results files. The constructor builds the controls and then loads the profile into both the
 * controls and m_analysis; most handlers afterwards change m_analysis directly, while the combo
 * boxes, the start date and the interval count are read only when Analyze is pressed. OnAnalyze
 * validates, settles the time zone, stores the settings, processes the files and writes the
 * report. While it runs, m_running turns the same button into Stop and blocks closing.
 */
#include "reports/ui/statistics_dialog.h"

#include "core/util/number_format.h"
#include "core/util/string_printf.h"
#include "platform/user_report.h"
#include "platform/settings_store.h"
#include "platform/status_reporting.h"
#include "plotting/widgets/dialog_ids.h"
#include "plotting/widgets/help_topic.h"
#include "plotting/widgets/list_box_of_check_boxes.h"
#include "plotting/widgets/persistent_file_dialog.h"
#include "plotting/widgets/persistent_folder_dialog.h"
#include "reports/statistics/summary_selection.h"
#include "reports/ui/ambiguous_time_zone_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <fstream>

namespace {
const char* const kSamePaths =
    "The input and output file paths are the same. The output file path must be different than the input file path.";

// The separator goes in only once the text is non-empty: "a" and "b" joined with ", " give "a, b",
// and an empty list gives an empty text.
std::string Join(const std::vector<std::string>& items, const std::string& separator)
{
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
    return text;
}

// Serves as the test for an existing output file, and does not change the file.
bool FileOpensForReading(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return file.is_open();
}
} // namespace

// The progress display and the time zone choice are held by pointer, so they must outlive the
// dialog.
CStatisticsDialog::CStatisticsDialog(QWidget* parent, const CProgressDisplay* progress,
                                     const CSelectedTimeZone* timeZone)
    : QDialog(parent), m_callback(progress), m_timeZone(timeZone)
{
    setWindowTitle(QStringLiteral("Daily / Weekly / Monthly Averages"));
    auto* interval = m_controls.Add(IDC_INTERVAL, new QComboBox(this));
    interval->addItems({"Daily", "Weekly", "Monthly"});
    auto* startDate = m_controls.Add(IDC_START_DATE, new QLineEdit(this));
    auto* intervals = m_controls.Add(IDC_INTERVALS, new QLineEdit(this));
    auto* units = m_controls.Add(IDC_UNITS, new QComboBox(this));
    // The position in this list is what OnAnalyze passes on as concentrationUnits and what the
    // profile stores under "Units", so new units belong at the end. The superscript three is a
    // single Latin-1 byte, which is not valid UTF-8; hence fromLatin1 instead of a plain literal.
    units->addItems({"ppm*m", "ppb*m", "ppm", "ppb", QString::fromLatin1("ugram/meter\xB3"),
                     QString::fromLatin1("mgram/meter\xB3"), "ugram", "mgram"});
    auto* weather = m_controls.Add(IDC_WEATHER_UNITS, new QComboBox(this));
    weather->addItems({"Metric", "English"});
    // Adding items to an empty combo box selects the first one. Clearing that makes "nothing
    // chosen" visible to OnAnalyze, and gives OnInitDialog -1 as the default for a setting never
    // saved.
    for (QComboBox* combo : {interval, units, weather}) combo->setCurrentIndex(-1);
    auto* sumAll = m_controls.Add(IDC_SUM_ALL, new QCheckBox("Sum all Beampaths Together", this));
    auto* lowConfidence = m_controls.Add(IDC_LOW_CONFIDENCE, new QCheckBox("Include Low Confidence data", this));
    m_parameters = m_controls.Add(IDC_PARAMETERS, new CListBoxOfCheckBoxes(this));
    m_parameters->setMinimumSize(330, 300);
    auto* automatic = m_controls.Add(IDC_AUTOMATIC, new QRadioButton("Automatic", this));
    auto* manual = m_controls.Add(IDC_MANUAL, new QRadioButton("Manual", this));
    auto* filesPaths = m_controls.Add(IDC_FILES_PATHS, new QPushButton("Files/Paths...", this));
    auto* files = m_controls.Add(IDC_FILES, new QLineEdit(this));
    // Read-only because the field merely displays the selection; the files used are those in
    // m_analysis.selectedFiles.
    files->setReadOnly(true);
    auto* spreadsheet = m_controls.Add(IDC_SPREADSHEET, new QRadioButton("Spreadsheet File", this));
    auto* text = m_controls.Add(IDC_TEXT, new QRadioButton("Text file", this));
    auto* filename = m_controls.Add(IDC_FILENAME, new QPushButton("Filename...", this));
    auto* output = m_controls.Add(IDC_OUTPUT, new QLineEdit(this));
    output->setReadOnly(true);
    auto* analyze = m_controls.Add(IDC_ANALYZE, new QPushButton("Analyze", this));
    auto* close = m_controls.Add(IDC_CLOSE, new QPushButton("Close", this));
    auto* help = m_controls.Add(IDC_HELP, new QPushButton("Help", this));
    // Push buttons in a dialog are auto-default, so Enter in a field could otherwise start an
    // analysis or close the dialog.
    analyze->setAutoDefault(false);
    close->setAutoDefault(false);

    connect(sumAll, &QCheckBox::clicked, this, [this] { OnSumAllBeampaths(); });
    connect(lowConfidence, &QCheckBox::clicked, this, [this] { OnIncludeLowConfidence(); });
    connect(m_parameters, &CListBoxOfCheckBoxes::CheckToggled, this, [this](int index) { OnToggleParameter(index); });
    connect(automatic, &QRadioButton::clicked, this, [this] { OnAutomatic(); });
    connect(manual, &QRadioButton::clicked, this, [this] { OnManual(); });
    connect(filesPaths, &QPushButton::clicked, this, [this] { OnFilesPaths(); });
    connect(spreadsheet, &QRadioButton::clicked, this, [this] { OnSpreadsheetFile(); });
    connect(text, &QRadioButton::clicked, this, [this] { OnTextFile(); });
    connect(filename, &QPushButton::clicked, this, [this] { OnFilename(); });
    connect(analyze, &QPushButton::clicked, this, [this] { OnAnalyze(); });
    connect(close, &QPushButton::clicked, this, [this] { OnCloseButton(); });
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, kHelpTopic); });

    auto* settings = new QGridLayout;
    settings->addWidget(new QLabel("Interval", this), 0, 0);
    settings->addWidget(interval, 0, 1);
    settings->addWidget(new QLabel("Interval Start (mm/dd/yy)", this), 1, 0);
    settings->addWidget(startDate, 1, 1);
    settings->addWidget(new QLabel("Number Of Intervals", this), 2, 0);
    settings->addWidget(intervals, 2, 1);
    settings->addWidget(new QLabel("Concentration Units", this), 3, 0);
    settings->addWidget(units, 3, 1);
    settings->addWidget(new QLabel("Weather Units", this), 4, 0);
    settings->addWidget(weather, 4, 1);
    settings->addWidget(sumAll, 5, 0, 1, 2);
    settings->addWidget(lowConfidence, 6, 0, 1, 2);

    auto* fileBox = new QGroupBox("File Selection", this);
    auto* fileLayout = new QGridLayout(fileBox);
    fileLayout->addWidget(automatic, 0, 0);
    fileLayout->addWidget(manual, 0, 1);
    fileLayout->addWidget(filesPaths, 0, 2);
    fileLayout->addWidget(files, 1, 0, 1, 3);
    auto* outputBox = new QGroupBox("Output", this);
    auto* outputLayout = new QGridLayout(outputBox);
    outputLayout->addWidget(spreadsheet, 0, 0);
    outputLayout->addWidget(text, 0, 1);
    outputLayout->addWidget(filename, 0, 2);
    outputLayout->addWidget(output, 1, 0, 1, 3);

    auto* left = new QVBoxLayout;
    left->addLayout(settings);
    left->addWidget(fileBox);
    left->addWidget(outputBox);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel("Parameters to display", this));
    right->addWidget(m_parameters);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(analyze);
    buttons->addWidget(close);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    // Must come last: it looks up the controls by id and fills them.
    OnInitDialog();
}

CStatisticsDialog::~CStatisticsDialog() = default;

// Puts each stored setting into m_analysis and its control together, so that the two agree before
// the first click.
void CStatisticsDialog::OnInitDialog()
{
    // Read before the folder is scanned below, because the scan uses this flag to choose the
    // files.
    m_analysis.sumAllBeamPaths = GetProfileInt(kSection, "SumAllBeampathsTogether", 1) != 0;
    Control<QCheckBox>(IDC_SUM_ALL)->setChecked(m_analysis.sumAllBeamPaths);
    m_fileSelection = GetProfileInt(kSection, "FileSelection", m_fileSelection);
    // Files picked by hand are not remembered, so manual mode opens with an empty list. Automatic
    // mode remembers the folder and scans it afresh, which picks up files added since.
    if (m_fileSelection == 1) {
        Control<QRadioButton>(IDC_MANUAL)->setChecked(true);
        Control<QPushButton>(IDC_FILES_PATHS)->setText("Files");
    } else {
        Control<QRadioButton>(IDC_AUTOMATIC)->setChecked(true);
        Control<QPushButton>(IDC_FILES_PATHS)->setText("Path");
        m_inputFolder = GetProfileString(kSection, "InputFilePath", "");
        if (!m_inputFolder.empty()) {
            FillFilesFromFolder(m_inputFolder);
            Control<QLineEdit>(IDC_FILES)->setText(QString::fromStdString(m_inputFolder + "/"));
        }
    }
    m_analysis.weatherUnits = GetProfileInt(kSection, "WeatherUnits", m_analysis.weatherUnits);
    m_analysis.outputForm = GetProfileInt(kSection, "OutputSelection", m_analysis.outputForm);
    Control<QRadioButton>(m_analysis.outputForm == 0 ? IDC_SPREADSHEET : IDC_TEXT)->setChecked(true);
    m_analysis.outputFileName = GetProfileString(kSection, "OutputFileName", "");
    Control<QLineEdit>(IDC_OUTPUT)->setText(QString::fromStdString(m_analysis.outputFileName));
    m_analysis.includeLowConfidence = GetProfileInt(kSection, "IncludeLowConfidence", 1) != 0;
    Control<QCheckBox>(IDC_LOW_CONFIDENCE)->setChecked(m_analysis.includeLowConfidence);

    auto* units = Control<QComboBox>(IDC_UNITS);
    // Without a stored value the index stays -1 and OnAnalyze will ask for a choice.
    units->setCurrentIndex(GetProfileInt(kSection, "Units", units->currentIndex()));
    auto* weather = Control<QComboBox>(IDC_WEATHER_UNITS);
    weather->setCurrentIndex(GetProfileInt(kSection, "WeatherUnits", weather->currentIndex()));
    m_analysis.numberOfIntervals = GetProfileInt(kSection, "NumberOfIntervals", 1);
    Control<QLineEdit>(IDC_INTERVALS)->setText(QString::asprintf("%i", m_analysis.numberOfIntervals));
    auto* interval = Control<QComboBox>(IDC_INTERVAL);
    interval->setCurrentIndex(GetProfileInt(kSection, "Interval", interval->currentIndex()));

    int32_t year = GetProfileInt(kSection, "Year", 1998), month = GetProfileInt(kSection, "Month", 1),
            day = GetProfileInt(kSection, "Day", 1), hour = 0, minute = 0, second = 0;
    // The stored fields are brought into range before use, since the profile can hold a date that
    // does not exist. The time of day is zero and is passed only because the call takes it.
    ClampDateTimeFields(year, month, day, hour, minute, second);
    // A provisional zone: OnAnalyze sets the zone found for the files, again before the period
    // start.
    m_analysis.SetSummaryTimeZone(CTimeZone());
    m_analysis.SetPeriodStart(year, month, day);
    // Month, day and the last two digits of the year: 5 March 2007 shows as "03/05/07". OnAnalyze
    // parses this text again, so format and parser must agree.
    Control<QLineEdit>(IDC_START_DATE)
        ->setText(QString::fromStdString(StringPrintf("%02d/%02d/%02d", month, day, year % 100)));

    // The list row and the index in parameters are the same number, and OnToggleParameter relies
    // on it; sorting one without the other would toggle the wrong parameter.
    m_analysis.parameters = MakeSummaryParameters();
    m_parameters->clear();
    for (int row = 0; row < kSummaryStatisticCount; ++row) {
        CSummaryParameter& parameter = m_analysis.parameters[row];
        // The long name doubles as the profile key, so rewording one loses its saved check mark. A
        // parameter never saved starts unselected.
        parameter.selected = GetProfileInt(kSection, parameter.longName, 0) != 0;
        m_parameters->addItem(QString::fromStdString(parameter.longName));
        m_parameters->SetCheck(row, parameter.selected ? 1 : 0);
    }
    Control<QPushButton>(IDC_ANALYZE)->setText("Analyze");
    // Only a starting value; OnAnalyze counts the selected parameters anew before each run.
    m_analysis.selectedChemicalStatistics = 0;
    m_analysis.selectedWeatherStatistics = 0;
}

// Clears list and display together, so the field never names files that would not be processed.
// The remembered input folder is kept.
void CStatisticsDialog::ClearFiles()
{
    m_analysis.selectedFiles.clear();
    Control<QLineEdit>(IDC_FILES)->clear();
}

// Appends to the list, so a caller that replaces a selection has to clear it first, as
// OnFilesPaths does.
void CStatisticsDialog::FillFilesFromFolder(const std::string& folder)
{
    // The leading :: reaches the free function of the same name; without it the lookup would stop
    // at this member, which takes one argument.
    for (std::string& path : ::FillFilesFromFolder(folder, m_analysis.sumAllBeamPaths))
        m_analysis.selectedFiles.push_back(std::move(path));
}

void CStatisticsDialog::OnSumAllBeampaths()
{
    m_analysis.sumAllBeamPaths = Control<QCheckBox>(IDC_SUM_ALL)->isChecked();
    // The selection was made under the old setting, which decides both the folder scan and the
    // file names accepted by hand, so it has to be made again.
    ClearFiles();
}

void CStatisticsDialog::OnIncludeLowConfidence()
{
    m_analysis.includeLowConfidence = Control<QCheckBox>(IDC_LOW_CONFIDENCE)->isChecked();
}

// Flips the flag without reading the check box, so flag and box must start out equal, as
// OnInitDialog makes them.
void CStatisticsDialog::OnToggleParameter(int index)
{
    if (index < 0 || index >= kSummaryStatisticCount) return;
    m_analysis.parameters[index].selected = !m_analysis.parameters[index].selected;
}

// The modes are stored as "FileSelection": 0 for automatic, 1 for manual. Files chosen in the
// other mode are dropped.
void CStatisticsDialog::OnAutomatic()
{
    m_fileSelection = 0;
    Control<QPushButton>(IDC_FILES_PATHS)->setText("Path");
    ClearFiles();
}

void CStatisticsDialog::OnManual()
{
    m_fileSelection = 1;
    Control<QPushButton>(IDC_FILES_PATHS)->setText("Files");
    ClearFiles();
}

bool CStatisticsDialog::ChooseResultsFiles(std::vector<std::string>& paths)
{
    CPersistentFileDialog dialog("Results File Selection for Statistics", false, true, "rlt", "*.rlt",
                                 OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                                 "Results (*.rlt)|*.rlt||", this);
    if (dialog.DoModal() != IDOK) return false;
    paths = dialog.GetPathNames();
    return true;
}

bool CStatisticsDialog::ChooseInputFolder(std::string& folder)
{
    CPersistentFolderDialog dialog("Automatic File Selection Directory", this);
    if (dialog.DoModal() != CPersistentFolderDialog::FolderChosen) return false;
    folder = dialog.GetFolder();
    return true;
}

bool CStatisticsDialog::ChooseOutputFile(std::string& path)
{
    // No overwrite prompt is requested here, because OnAnalyze asks for itself just before a run,
    // which also covers a name remembered from an earlier session.
    CPersistentFileDialog dialog("Output Summary File Selection", false, false, "sum", "*.sum",
                                 OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, "Summary (*.sum)|*.sum||", this);
    if (dialog.DoModal() != IDOK) return false;
    path = dialog.GetPathName();
    return true;
}

bool CStatisticsDialog::ChooseSummaryTimeZone(const std::vector<CResultsFileTimeZone>& files, CTimeZone& zone)
{
    CAmbiguousTimeZoneDialog dialog(files, this);
    // On Cancel the zone is left as the caller set it.
    if (dialog.exec() != QDialog::Accepted) return false;
    zone = dialog.GetSelectedTimeZone();
    return true;
}

void CStatisticsDialog::OnFilesPaths()
{
    if (m_fileSelection == 1) {
        std::vector<std::string> chosen;
        // Cancel keeps the earlier selection, since the list is cleared only afterwards.
        if (!ChooseResultsFiles(chosen)) return;
        m_analysis.selectedFiles.clear();
        for (const std::string& path : chosen) {
            // Names are judged one by one: of three files with one unsuitable name, two are kept
            // and one message appears. If none is suitable the list ends up empty and OnAnalyze
            // refuses to start.
            if (IsDefaultResultsFileName(path, m_analysis.sumAllBeamPaths))
                m_analysis.selectedFiles.push_back(path);
            else
                ShowMessage(path + " is not a valid Results File name." + "\nIt will not be processed",
                            MessageIcon::Exclamation);
        }
        Control<QLineEdit>(IDC_FILES)->setText(QString::fromStdString(Join(m_analysis.selectedFiles, ", ")));
    } else {
        std::string folder;
        if (!ChooseInputFolder(folder)) return;
        m_analysis.selectedFiles.clear();
        // The root folder already ends in a slash, so "/" stays "/" while "/data" is shown as
        // "/data/".
        Control<QLineEdit>(IDC_FILES)->setText(QString::fromStdString(folder == "/" ? folder : folder + "/"));
        FillFilesFromFolder(folder);
        // Reaches the profile only through StoreSettings, that is, once an analysis is started.
        m_inputFolder = folder;
    }
}

// The value set here is also saved as "OutputSelection", and OnInitDialog takes 0 for the
// spreadsheet form.
void CStatisticsDialog::OnSpreadsheetFile() { m_analysis.outputForm = CSummaryAnalysis::kSpreadsheet; }
void CStatisticsDialog::OnTextFile() { m_analysis.outputForm = CSummaryAnalysis::kText; }

void CStatisticsDialog::OnFilename()
{
    std::string path;
    if (!ChooseOutputFile(path)) return;
    m_analysis.outputFileName = path;
    Control<QLineEdit>(IDC_OUTPUT)->setText(QString::fromStdString(path));
}

// A focus of 0 leaves the focus where it is, for refusals that belong to no single field. The
// result is false in every case.
bool CStatisticsDialog::Refuse(const std::string& text, int focus, MessageIcon icon)
{
    ShowMessage(text, icon);
    if (focus) m_controls.Focus(focus);
    return false;
}

// The date comes in as arguments because OnAnalyze has just parsed it from the field. The other
// values are taken from m_analysis and the interval box, so m_analysis must be up to date before
// the call.
void CStatisticsDialog::StoreSettings(int year, int month, int day)
{
    for (const CSummaryParameter& parameter : m_analysis.parameters)
        WriteProfileInt(kSection, parameter.longName, parameter.selected ? 1 : 0);
    WriteProfileInt(kSection, "Units", m_analysis.concentrationUnits);
    WriteProfileInt(kSection, "NumberOfIntervals", m_analysis.numberOfIntervals);
    WriteProfileInt(kSection, "Interval", Control<QComboBox>(IDC_INTERVAL)->currentIndex());
    WriteProfileInt(kSection, "Month", month);
    WriteProfileInt(kSection, "Day", day);
    WriteProfileInt(kSection, "Year", year);
    WriteProfileInt(kSection, "IncludeLowConfidence", m_analysis.includeLowConfidence ? 1 : 0);
    WriteProfileInt(kSection, "SumAllBeampathsTogether", m_analysis.sumAllBeamPaths ? 1 : 0);
    WriteProfileInt(kSection, "OutputSelection", m_analysis.outputForm);
    WriteProfileString(kSection, "OutputFileName", m_analysis.outputFileName);
    WriteProfileInt(kSection, "FileSelection", m_fileSelection);
    WriteProfileInt(kSection, "WeatherUnits", m_analysis.weatherUnits);
    // A manual run leaves the stored folder alone, so it is still there for a later automatic one.
    if (m_fileSelection == 0) WriteProfileString(kSection, "InputFilePath", m_inputFolder);
}

// The checks go from files to settings, and each failure returns with the dialog open and nothing
// stored. Settings are saved only once the time zone is settled, and the statistics are reset
// after every run, finished or stopped.
void CStatisticsDialog::OnAnalyze()
{
    // During a run this method is entered a second time, from an event handled while ProcessFiles
    // is still working. It only asks for a stop; the first call then ends the run and restores the
    // buttons.
    if (m_running) {
        m_callback.Cancel();
        return;
    }
    CSummaryAnalysis& a = m_analysis;
    if (a.selectedFiles.empty()) {
        Refuse("No files selected for processing\n\nClick Path to choose the results files.", 0,
               MessageIcon::Exclamation);
        return;
    }
    if (a.outputFileName.empty()) {
        Refuse("No Output file specified", IDC_OUTPUT, MessageIcon::Exclamation);
        return;
    }
    // As files, not as texts: a report must never replace a results file.
    if (OutputIsOneOfInputs(a.outputFileName, a.selectedFiles)) {
        Refuse(kSamePaths, IDC_OUTPUT, MessageIcon::Exclamation);
        return;
    }
    if (FileOpensForReading(a.outputFileName)) {
        const std::string question = a.outputFileName + "\nThis file already exists.\n\nReplace existing file?";
        if (ShowMessage(question, MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes) {
            m_controls.Focus(IDC_OUTPUT);
            return;
        }
    }
    auto* interval = Control<QComboBox>(IDC_INTERVAL);
    if (interval->currentIndex() < 0) {
        Refuse("No summary Interval specified", IDC_INTERVAL, MessageIcon::Exclamation);
        return;
    }
    const QString kind = interval->currentText();
    // Chosen by the text of the item, not its index; whatever is neither "Daily" nor "Weekly"
    // counts as monthly, so a new interval needs its own case.
    a.intervalKind = kind == "Daily" ? CSummaryAnalysis::kDaily
                     : kind == "Weekly" ? CSummaryAnalysis::kWeekly
                                        : CSummaryAnalysis::kMonthly;
    if (Control<QComboBox>(IDC_UNITS)->currentIndex() < 0) {
        Refuse("No Concentration Units specified", IDC_UNITS, MessageIcon::Exclamation);
        return;
    }
    if (Control<QComboBox>(IDC_WEATHER_UNITS)->currentIndex() < 0) {
        Refuse("No Weather Units specified", IDC_WEATHER_UNITS, MessageIcon::Exclamation);
        return;
    }
    // The counts must be refreshed here because toggling a parameter changes only its flag.
    a.CountSelectedStatistics();
    if (a.selectedChemicalStatistics + a.selectedWeatherStatistics == 0) {
        Refuse("No parameters selected for summary", 0, MessageIcon::Exclamation);
        return;
    }
    a.concentrationUnits = Control<QComboBox>(IDC_UNITS)->currentIndex();
    a.weatherUnits = Control<QComboBox>(IDC_WEATHER_UNITS)->currentIndex();
    int year = 0, month = 0, day = 0;
    // The parser is told whether the interval is monthly, so intervalKind has to be set before
    // this point.
    if (!ParseSummaryStartDate(Control<QLineEdit>(IDC_START_DATE)->text().toStdString(),
                               a.intervalKind == CSummaryAnalysis::kMonthly, year, month, day)) {
        Refuse("Invalid Interval Start date entry", IDC_START_DATE, MessageIcon::Exclamation);
        return;
    }
    bool isNumber = false;
    // toInt reports failure for an empty field or "3.5", and "-1" is caught by the range test; "
    // 12 " passes as 12 after trimming.
    const int intervals = Control<QLineEdit>(IDC_INTERVALS)->text().trimmed().toInt(&isNumber);
    if (!isNumber || intervals < 0) {
        Refuse("Invalid Number Of Intervals entry", IDC_INTERVALS, MessageIcon::Exclamation);
        return;
    }
    a.numberOfIntervals = intervals;

    // Collects what was found while settling the zone, and is shown before the user may be asked
    // to choose one.
    CUserReport unreadable;
    const CSummaryTimeZoneSettlement settlement = SettleSummaryTimeZone(a.selectedFiles, m_timeZone, unreadable);
    ShowUserReport(unreadable);
    CTimeZone zone = settlement.zone;
    // The user is asked only when the files leave the zone ambiguous. Cancel ends the attempt
    // before any setting is saved.
    if (settlement.ambiguous && !ChooseSummaryTimeZone(settlement.files, zone)) return;
    a.SetSummaryTimeZone(zone);
    a.SetPeriodStart(year, month, day);
    // Saved before the run, so the settings are remembered even if the user stops it.
    StoreSettings(year, month, day);
    // Follows the interval kind, the number of intervals, the zone and the period start, all of
    // which have been set in m_analysis by now.
    a.BuildIntervals();

    // A stop request left from an earlier run would otherwise end this one as well.
    m_callback.ClearCancel();
    // Set before processing starts, since a click or a close request can arrive as soon as events
    // are handled.
    m_running = true;
    auto* analyze = Control<QPushButton>(IDC_ANALYZE);
    auto* close = Control<QPushButton>(IDC_CLOSE);
    analyze->setText("Stop");
    close->setEnabled(false);
    CUserReport progress = ShownAtOnceReport();
    const bool finished = a.ProcessFiles(&m_callback, progress);
    // Cleared before the result is reported, so the dialog can be closed again and the button
    // means Analyze.
    m_running = false;
    analyze->setText("Analyze");
    close->setEnabled(true);
    // A finished run has three outcomes: no data for the chosen parameters, a report that could
    // not be written, or success. A stopped run skips the report altogether.
    if (finished) {
        if (!a.FinishStatistics())
            ShowMessage("No Summary Data for the parameters selected", MessageIcon::None);
        else if (CUserReport told; !ShowUserReportAndPass(a.WriteReport(told), told))
            ShowMessage("Error Writing Output File", MessageIcon::None);
        else
            // The dialog stays open for the next report: the status line says this one is done.
            ShowStatusMessage("Summary report written to " + a.outputFileName, true);
    } else {
        ShowStatusMessage("Summary report stopped; " + a.outputFileName + " was not written", true);
    }
    // Reached by finished and stopped runs alike, so that the next Analyze does not add to the
    // figures of this one.
    a.ResetStatistics();
}

void CStatisticsDialog::OnCloseButton()
{
    if (m_running) return;
    QDialog::reject();
}

// Escape also arrives here. It is ignored during a run because ProcessFiles is still using
// m_analysis, which the lines below empty.
void CStatisticsDialog::reject()
{
    if (m_running) return;
    m_analysis.ResetStatistics();
    m_analysis.selectedFiles.clear();
    QDialog::reject();
}

void CStatisticsDialog::closeEvent(QCloseEvent* event)
{
    // Refusing the event keeps the window, and with it m_analysis and the callback, in place until
    // the run has ended.
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// The dialog lives only for this call; what is to last beyond it is in the profile and the written
// report.
void RunStatisticsDialog(QWidget* parent, const CProgressDisplay* progress, const CSelectedTimeZone* timeZone)
{
    CStatisticsDialog dialog(parent, progress, timeZone);
    dialog.exec();
}
