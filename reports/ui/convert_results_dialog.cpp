/*
 * Lets the user pick one or several results files, choose what to write, and convert them to
 * delimited text. The selection handlers keep the file list, the results path and the text path in
 * step with the displayed fields; the Convert handler validates the input, checks every file,
 * stores the settings and only then converts the files one after another. A single flag marks a
 * running conversion: while it is set, the Convert button acts as Stop and the dialog refuses to
 * close. Choices are restored from the profile on opening and written back only once a conversion
 * has passed its checks.
 */
#include "reports/ui/convert_results_dialog.h"

#include "core/results/result_hdr.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/util/path_utils.h"
#include "platform/settings_store.h"
#include "platform/status_reporting.h"
#include "platform/user_questions.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "platform/user_report.h"
#include "plotting/widgets/dialog_ids.h"
#include "plotting/widgets/help_topic.h"
#include "plotting/widgets/persistent_file_dialog.h"
#include "plotting/widgets/persistent_folder_dialog.h"
#include "reports/conversion/convert_options.h"
#include "reports/conversion/results_converter.h"
#include "reports/lookups/results_lookups.h"
#include "reports/statistics/summary_selection.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>
#include <filesystem>
#include <fstream>

namespace {
// The ids are those passed to LoadStringResource and Format1 below; a %1 marks the place that
// Format1 fills in.
const CStringTableRegistration kTexts{
    {2039, "%1\nThis file already exists.\n\nReplace existing file?"},
    {2091, "The input and output file paths are the same. The output file path must be different than the input "
           "file path."},
    {2109, "A %1 file must be specified."},
    {2110, "The results file does not contain CLS results."},
    {2120, "The selected results file has no result records. \n\n File:%1 \n\n Please select another results file "
           "for the conversion."},
    {59204, "Conversion of file failed."},
    {59216, "Invalid file extension: A %1 file is required."},
};
constexpr ProgressColor kConversionBarColor = 0x0000FF00;

// Only the first %1 is replaced, and a text without one comes back unchanged. Example: id 59216
// with "rlt" gives "Invalid file extension: A rlt file is required."
std::string Format1(unsigned id, const std::string& argument)
{
    std::string text = LoadStringResource(id);
    const std::size_t at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, argument);
    return text;
}


// Ties a check box to its label and its profile key. Reading in the constructor and writing in
// StoreSettings both go through the key, so changing one loses the setting users have stored under
// it.
struct Section {
    int id;
    const char* text;
    const char* key;
};
// The eight sections, then the two options, as the profile keeps them.
const Section kSections[] = {
    {CConvertResultsToDelimitedAsciiTextDialog::IDC_FRAME_PARAMETERS, "Frame parameters", "FrameParameters"},
    {CConvertResultsToDelimitedAsciiTextDialog::IDC_WEATHER, "Weather data", "WeatherData"},
    {CConvertResultsToDelimitedAsciiTextDialog::IDC_ARBITRATED, "Arbitrated results", "ArbitratedResults"},
    {CConvertResultsToDelimitedAsciiTextDialog::IDC_CLS_AVERAGE, "CLS average results", "ClsAverageResults"},
    {CConvertResultsToDelimitedAsciiTextDialog::IDC_CLS_REGION, "CLS region results", "ClsRegionResults"},
    {CConvertResultsToDelimitedAsciiTextDialog::IDC_EMISSION_RATE, "Emission rate results", "EmissionRateResults"},
    {CConvertResultsToDelimitedAsciiTextDialog::IDC_LIBRARY_SEARCH_AVERAGE, "Spectral library search average results",
     "SpectralLibrarySearchAverageResults"},
    {CConvertResultsToDelimitedAsciiTextDialog::IDC_LIBRARY_SEARCH_REGION, "Spectral library search region results",
     "SpectralLibrarySearchRegionResults"},
};
// Kept apart from the sections because an option alone gives nothing to convert, and OnConvert
// demands at least one section. The constructor takes the labels by position, so the order here
// must match the check boxes created there.
const Section kOptions[] = {
    {CConvertResultsToDelimitedAsciiTextDialog::IDC_LOW_CONFIDENCE, "Include low confidence data",
     "IncludeLowConfidenceData"},
    {CConvertResultsToDelimitedAsciiTextDialog::IDC_INTERFERENT_REGIONS, "Include interferant regions",
     "IncludeInterferentRegions"},
};
} // namespace

namespace {
// "Delimited ASCII text file created: /x/a.txt", or for several files the count and the first one.
std::string CreatedFilesStatus(const std::vector<std::string>& written)
{
    // Covers the case where no file was finished, and makes the use of the first element below
    // valid. Three files give "3 delimited ASCII text files created: /x/a.txt and 2 more".
    if (written.empty()) return LoadStringResource(59204);
    if (written.size() == 1) return "Delimited ASCII text file created: " + written[0];
    return std::to_string(written.size()) + " delimited ASCII text files created: " + written[0] + " and " +
           std::to_string(written.size() - 1) + " more";
}
} // namespace

using CDialog = CConvertResultsToDelimitedAsciiTextDialog;

// Builds the controls first, then wires the signals, and last restores the stored choices. The
// controls are registered under their ids in m_controls, which is how the other methods reach them
// through Control.
CDialog::CConvertResultsToDelimitedAsciiTextDialog(QWidget* parent, PathLengthPrompt pathLength,
                                                   const CProgressDisplay* progress, const CSelectedTimeZone* timeZone)
    : QDialog(parent), m_callback(progress), m_pathLengthPrompt(std::move(pathLength)), m_timeZone(timeZone)
{
    setWindowTitle(QStringLiteral("Convert Results To Delimited ASCII Text"));
    auto* convert = m_controls.Add(IDC_CONVERT, new QPushButton("Convert", this));
    auto* close = m_controls.Add(IDC_CLOSE, new QPushButton("Close", this));
    auto* help = m_controls.Add(IDC_HELP, new QPushButton("Help", this));
    // Push buttons in a dialog are auto-default in Qt, so Enter could press them. Switching this
    // off for Convert and Close keeps a stray Enter from starting a conversion or closing the
    // dialog.
    convert->setAutoDefault(false);
    close->setAutoDefault(false);
    auto* display = m_controls.Add(IDC_RESULTS_DISPLAY, new QLineEdit(this));
    display->setReadOnly(true);
    display->setMinimumWidth(360);
    auto* selectResults = m_controls.Add(IDC_SELECT_RESULTS, new QPushButton("Select Results File(s)...", this));

    auto* sectionsBox = new QGroupBox("Results To Convert", this);
    auto* sectionsLayout = new QVBoxLayout(sectionsBox);
    for (const Section& s : kSections) sectionsLayout->addWidget(m_controls.Add(s.id, new QCheckBox(s.text, this)));

    auto* optionsBox = new QGroupBox("Options", this);
    auto* optionsLayout = new QGridLayout(optionsBox);
    auto* units = m_controls.Add(IDC_UNITS, new QComboBox(this));
    auto* weatherUnits = m_controls.Add(IDC_WEATHER_UNITS, new QComboBox(this));
    auto* columns = m_controls.Add(IDC_COLUMNS, new QLineEdit(this));
    optionsLayout->addWidget(new QLabel("Concentration units:", this), 0, 0);
    optionsLayout->addWidget(units, 0, 1);
    optionsLayout->addWidget(new QLabel("Weather units:", this), 1, 0);
    optionsLayout->addWidget(weatherUnits, 1, 1);
    optionsLayout->addWidget(m_controls.Add(IDC_LOW_CONFIDENCE, new QCheckBox(kOptions[0].text, this)), 2, 0, 1, 2);
    optionsLayout->addWidget(m_controls.Add(IDC_INTERFERENT_REGIONS, new QCheckBox(kOptions[1].text, this)), 3, 0, 1, 2);
    optionsLayout->addWidget(
        new QLabel("Maximum number of output columns\nfor spectral library search results:", this), 4, 0);
    optionsLayout->addWidget(columns, 4, 1);

    auto* textBox = new QGroupBox("Delimited ASCII Text File/Directory", this);
    auto* textLayout = new QHBoxLayout(textBox);
    auto* textPath = m_controls.Add(IDC_TEXT_PATH, new QLineEdit(this));
    textPath->setReadOnly(true);
    auto* selectText = m_controls.Add(IDC_SELECT_TEXT, new QPushButton("Select Text File...", this));
    textLayout->addWidget(textPath, 1);
    textLayout->addWidget(selectText);

    auto* resultsBox = new QGroupBox("Results File(s)", this);
    auto* resultsLayout = new QHBoxLayout(resultsBox);
    resultsLayout->addWidget(display, 1);
    resultsLayout->addWidget(selectResults);

    connect(convert, &QPushButton::clicked, this, [this] { OnConvert(); });
    connect(close, &QPushButton::clicked, this, [this] { OnCloseButton(); });
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, kHelpTopic); });
    connect(selectResults, &QPushButton::clicked, this, [this] { OnSelectResultsFiles(); });
    connect(selectText, &QPushButton::clicked, this, [this] { OnSelectTextFile(); });
    // The clicked signal comes from the user's action and not from setChecked, so restoring the
    // stored check marks below does not trigger it; the constructor therefore calls
    // UpdateInterferentBox itself at its end.
    for (int id : {IDC_CLS_REGION, IDC_LIBRARY_SEARCH_REGION})
        connect(Control<QCheckBox>(id), &QCheckBox::clicked, this, [this] { UpdateInterferentBox(); });

    auto* middle = new QHBoxLayout;
    middle->addWidget(sectionsBox);
    middle->addWidget(optionsBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(convert);
    buttons->addWidget(close);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(resultsBox);
    layout->addLayout(middle);
    layout->addWidget(textBox);
    layout->addLayout(buttons);

    // Opening.
    ShowStatusMessage("Convert results to delimited ASCII text", true);
    m_resultsPath = GetProfileString(kSection, "ResultsFilePath", "");
    m_textPath = GetProfileString(kSection, "DelimitedAsciiTextFilePath", "");
    // A key that the profile does not hold yet counts as 0, so on first use all boxes start
    // unchecked.
    for (const Section& s : kSections) Control<QCheckBox>(s.id)->setChecked(GetProfileInt(kSection, s.key, 0) != 0);
    for (const Section& s : kOptions) Control<QCheckBox>(s.id)->setChecked(GetProfileInt(kSection, s.key, 0) != 0);
    columns->setText(QString::number(GetProfileInt(kSection, "MaximumNumberOfOutputColumns", 256)));
    // A remembered results file that can no longer be opened is forgotten, and the display then
    // shows that no file is selected.
    if (!m_resultsPath.empty() && !std::ifstream(m_resultsPath, std::ios::binary).is_open()) m_resultsPath.clear();
    UpdateFileDisplay();
    if (!m_textPath.empty()) textPath->setText(QString::fromStdString(m_textPath));
    // The position of each entry carries meaning: it is stored in the profile, handed to the
    // converter, and tested in CheckResultsFile, where 2 to 5 are the units that need a path
    // length. Reordering the entries would change all three.
    units->addItems({"ppm*meters", "ppb*meters", "ppm", "ppb", QString::fromLatin1("ugram/meter\xB3"),
                     QString::fromLatin1("mgram/meter\xB3")});
    weatherUnits->addItems({"Metric", "English"});
    // Has to follow addItems, since an empty combo box has no entry to select.
    units->setCurrentIndex(GetProfileInt(kSection, "ConcentrationUnitsSelection", 0));
    weatherUnits->setCurrentIndex(GetProfileInt(kSection, "WeatherDataUnitsSelection", 0));
    UpdateInterferentBox();
}

CDialog::~CConvertResultsToDelimitedAsciiTextDialog() = default;

// Interferent regions matter only with one of the two region sections. Disabling the box leaves
// its check mark alone, so the choice is back when a region section is checked again.
void CDialog::UpdateInterferentBox()
{
    Control<QCheckBox>(IDC_INTERFERENT_REGIONS)
        ->setEnabled(Control<QCheckBox>(IDC_CLS_REGION)->isChecked() ||
                     Control<QCheckBox>(IDC_LIBRARY_SEARCH_REGION)->isChecked());
}

void CDialog::UpdateFileDisplay()
{
    Control<QLineEdit>(IDC_RESULTS_DISPLAY)
        ->setText(m_resultsPath.empty() ? QStringLiteral("No file selected") : QString::fromStdString(m_resultsPath));
    // The list is either empty, for a single file, or holds at least two paths, so this test
    // separates the two modes. In single mode the button picks a file, otherwise a folder.
    if (m_files.size() < 2) {
        Control<QPushButton>(IDC_SELECT_TEXT)->setText("Select Text File");
        return;
    }
    Control<QPushButton>(IDC_SELECT_TEXT)->setText("Select Text File Dir");
    // A file name left from a single conversion gives way to its folder.
    if (GetPathFileName(m_textPath).find('.') != std::string::npos) {
        m_textPath = GetPathDirectory(m_textPath);
        Control<QLineEdit>(IDC_TEXT_PATH)->setText(QString::fromStdString(m_textPath));
    }
}

// False means the user cancelled, and the caller's paths are then untouched. The dialog permits
// several files and accepts only existing ones.
bool CDialog::ChooseResultsFiles(std::vector<std::string>& paths)
{
    CPersistentFileDialog dialog("Results File To Convert", false, true, "rlt", "*.rlt",
                                 OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                                 "Results (*.rlt)|*.rlt||", this);
    if (dialog.DoModal() != IDOK) return false;
    paths = dialog.GetPathNames();
    return true;
}

// The flags ask for no overwrite confirmation; OnConvert puts that question itself, just before
// converting.
bool CDialog::ChooseTextFile(const std::string& initialName, std::string& path)
{
    CPersistentFileDialog dialog("Delimited ASCII Text File", true, true, "txt", initialName.c_str(),
                                 OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, "Text (*.txt)|*.txt||", this);
    if (dialog.DoModal() != IDOK) return false;
    path = dialog.GetPathName();
    return true;
}

bool CDialog::ChooseTextFolder(std::string& folder)
{
    CPersistentFolderDialog dialog("Delimited ASCII Text Files Directory", this);
    if (dialog.DoModal() != CPersistentFolderDialog::FolderChosen) return false;
    folder = dialog.GetFolder();
    return true;
}

void CDialog::OnSelectResultsFiles()
{
    std::vector<std::string> chosen;
    if (!ChooseResultsFiles(chosen) || chosen.empty()) return;
    if (chosen.size() == 1) {
        if (!HasExtensionIgnoringCase(chosen[0], "rlt")) {
            ShowMessage(Format1(59216, "rlt"));
            return;
        }
        // An empty list is the mark of a single file, whose full path is then in m_resultsPath.
        // Clearing it also drops an earlier multiple selection.
        m_files.clear();
        m_resultsPath = chosen[0];
    } else {
        // All names are checked before any member changes, so a rejected selection leaves the
        // previous one in force.
        for (const std::string& path : chosen)
            if (!HasExtensionIgnoringCase(path, "rlt")) {
                ShowMessage("All files must have an rlt extension.");
                return;
            }
        m_files = chosen;
        // With several files this member is display text and not a path that can be opened: the
        // folder followed by the file names, separated by spaces. The real paths are in m_files.
        m_resultsPath = GetPathDirectory(chosen[0]);
        for (const std::string& path : chosen) m_resultsPath += " " + GetPathFileName(path);
    }
    UpdateFileDisplay();
}

void CDialog::OnSelectTextFile()
{
    if (m_files.size() < 2) {
        std::string initialName = "*.txt";
        // Proposes the results file's own name with the extension exchanged: "/data/run.5.rlt"
        // becomes "run.5.txt", because only the part after the last dot is replaced. A name
        // without a dot gets ".txt" appended.
        if (!m_resultsPath.empty()) {
            const std::string name = GetPathFileName(m_resultsPath);
            const std::size_t dot = name.rfind('.');
            initialName = (dot == std::string::npos ? name + "." : name.substr(0, dot + 1)) + "txt";
        }
        std::string chosen;
        if (!ChooseTextFile(initialName, chosen)) return;
        if (!HasExtensionIgnoringCase(chosen, "txt")) {
            ShowMessage(Format1(59216, "txt"));
            return;
        }
        m_textPath = chosen;
    } else {
        std::string folder;
        if (!ChooseTextFolder(folder)) return;
        m_textPath = folder;
    }
    Control<QLineEdit>(IDC_TEXT_PATH)->setText(QString::fromStdString(m_textPath));
}

// Used when several files are converted, to give each one its own text file: folder "/out" and
// "/data/a.rlt" give "/out/a.txt". The slash is added only if the folder does not already end in
// one.
std::string CDialog::GetTextFileInFolder(const std::string& folder, const std::string& resultsPath)
{
    const std::string name = GetPathFileName(resultsPath);
    const std::size_t dot = name.rfind('.');
    std::string prefix = folder;
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    return prefix + (dot == std::string::npos ? name + ".txt" : name.substr(0, dot + 1) + "txt");
}

// Returns false in every case, so that a check can show its message, move the focus and fail in a
// single return statement.
bool CDialog::Refuse(const std::string& text, int focus)
{
    ShowMessage(text);
    m_controls.Focus(focus);
    return false;
}

// Opens only the header, and fills in the record count and path length that the conversion uses
// later. It must therefore run on each file before ConvertOne. A false result has already been
// explained to the user, except when the path length prompt itself returned false.
bool CDialog::CheckResultsFile(CFileToConvert& file)
{
    CResultsFileReader reader;
    if (!ShowUserReportAndPass(reader.OpenHeader(file.resultsPath) == CResultsFileReader::kOk, reader.GetReport()))
        return false;
    const CResultHdr& header = reader.GetHeader();
    file.records = header.GetRecordCount();
    if (file.records <= 0) return Refuse(Format1(2120, file.resultsPath), IDC_SELECT_RESULTS);
    // CLS sections can be written only from a file whose header flags CLS results; without this
    // check the user would learn of it only after the conversion had begun.
    if ((Control<QCheckBox>(IDC_CLS_AVERAGE)->isChecked() || Control<QCheckBox>(IDC_CLS_REGION)->isChecked()) &&
        !header.IsSubHeaderFlagged(EResultsSubHeader::Cls)) {
        ShowMessage(LoadStringResource(2110));
        return false;
    }
    file.pathLength = header.GetProcessingSourceParameters().Acquisition().Site().GetRoundTripPathLength();
    const int units = Control<QComboBox>(IDC_UNITS)->currentIndex();
    // Units 0 and 1 are concentrations multiplied by meters and need no path length. Units 2 to 5
    // do, so a file that holds 0 requires one from the prompt.
    if (units >= 2 && units <= 5 && file.pathLength == 0) {
        const PathLengthPrompt& prompt = m_pathLengthPrompt;
        if (!prompt) {
            ShowMessage("The results file " + file.resultsPath +
                        " holds no path length, and no path length can be entered here: it cannot be converted "
                        "to concentrations per volume.");
            return false;
        }
        int pathLength = 0;
        if (!prompt(this, file.resultsPath, pathLength)) return false;
        // Every value would be written as 0.
        if (pathLength <= 0) {
            ShowMessage("A path length of 0 cannot be used: every concentration would be written as 0.");
            return false;
        }
        // The field has 16 bits. Without the limit an entry of 70000 would wrap around to 4464;
        // with it, 65535 is used.
        file.pathLength = static_cast<uint16_t>(std::min(pathLength, 65535));
    }
    return true;
}

void CDialog::StoreSettings()
{
    // With several files m_resultsPath is joined display text, which could not be opened next
    // time, so the first real path is stored instead.
    WriteProfileString(kSection, "ResultsFilePath", m_files.empty() ? m_resultsPath : m_files.front());
    WriteProfileString(kSection, "DelimitedAsciiTextFilePath", m_textPath);
    for (const Section& s : kSections) WriteProfileInt(kSection, s.key, Control<QCheckBox>(s.id)->isChecked());
    for (const Section& s : kOptions) WriteProfileInt(kSection, s.key, Control<QCheckBox>(s.id)->isChecked());
    WriteProfileInt(kSection, "ConcentrationUnitsSelection", Control<QComboBox>(IDC_UNITS)->currentIndex());
    WriteProfileInt(kSection, "WeatherDataUnitsSelection", Control<QComboBox>(IDC_WEATHER_UNITS)->currentIndex());
    WriteProfileInt(kSection, "MaximumNumberOfOutputColumns", Control<QLineEdit>(IDC_COLUMNS)->text().toInt());
}

// Collects the options from the controls afresh for each file; only the path length and the two
// paths come from the file entry.
bool CDialog::ConvertOne(const CFileToConvert& file)
{
    auto checked = [this](int id) { return Control<QCheckBox>(id)->isChecked(); };
    CConvertResultsToDelimitedAsciiTextOptions options;
    options.arbitratedResults = checked(IDC_ARBITRATED);
    options.clsAverageResults = checked(IDC_CLS_AVERAGE);
    options.clsRegionResults = checked(IDC_CLS_REGION);
    options.emissionRateResults = checked(IDC_EMISSION_RATE);
    options.concentrationUnits = Control<QComboBox>(IDC_UNITS)->currentIndex();
    options.weatherData = checked(IDC_WEATHER);
    options.weatherUnits = Control<QComboBox>(IDC_WEATHER_UNITS)->currentIndex();
    options.frameParameters = checked(IDC_FRAME_PARAMETERS);
    options.includeLowConfidenceData = checked(IDC_LOW_CONFIDENCE);
    options.librarySearchAverageResults = checked(IDC_LIBRARY_SEARCH_AVERAGE);
    options.librarySearchRegionResults = checked(IDC_LIBRARY_SEARCH_REGION);
    options.includeInterferentRegions = checked(IDC_INTERFERENT_REGIONS);
    options.givenPathLength = file.pathLength;
    options.maximumOutputColumns = Control<QLineEdit>(IDC_COLUMNS)->text().toInt();
    options.timeZone = m_timeZone;
    // The options hold just a pointer to this object, so it must live until the conversion
    // returns.
    CInteractionQuestions questions;
    options.questions = &questions;
    CUserReport report = ShownAtOnceReport();
    return ConvertResultsToDelimitedText(file.resultsPath, file.textPath, options, &m_callback, report);
}

// Runs the whole conversion within the click handler. The checks go from cheap to costly, and each
// failure returns before the settings are stored or the button changes to Stop.
void CDialog::OnConvert()
{
    // A click that arrives during a conversion comes from the button labelled Stop. It only
    // requests the cancellation; the outer call of this method, still running, does the cleaning
    // up.
    if (m_converting) {
        m_callback.Cancel();
        return;
    }
    bool isNumber = false;
    // Parsed as 64 bits so that 2147483648 is recognised as too large. After this test the value
    // fits the int that StoreSettings and ConvertOne read.
    const qlonglong columns = Control<QLineEdit>(IDC_COLUMNS)->text().trimmed().toLongLong(&isNumber);
    if (!isNumber || columns < 4 || columns > INT_MAX) {
        Refuse("Please enter an integer between 4 and 2147483647.", IDC_COLUMNS);
        return;
    }
    if (m_resultsPath.empty()) {
        Refuse(Format1(2109, "results"), IDC_SELECT_RESULTS);
        return;
    }
    if (m_textPath.empty()) {
        Refuse(Format1(2109, "delimited ASCII text"), IDC_SELECT_TEXT);
        return;
    }
    std::vector<CFileToConvert> files;
    if (m_files.empty())
        files.push_back({m_resultsPath, m_textPath});
    else
        for (const std::string& path : m_files) files.push_back({path, GetTextFileInFolder(m_textPath, path)});
    std::vector<std::string> inputs;
    for (const CFileToConvert& file : files) inputs.push_back(file.resultsPath);
    // Compared as files too: a text file must never replace a results file.
    bool same = m_textPath == m_resultsPath;
    // Each output is compared with all inputs and not just its own, since one file's text could
    // otherwise land on another file of the same selection.
    for (const CFileToConvert& file : files) same = same || OutputIsOneOfInputs(file.textPath, inputs);
    if (same) {
        Refuse(LoadStringResource(2091), IDC_SELECT_TEXT);
        return;
    }
    // Happens when a folder was chosen for several files and then a single file was selected. The
    // path is known to be non-empty here, which back() requires.
    if (m_files.empty() && (m_textPath.back() == '/' || std::filesystem::is_directory(m_textPath))) {
        Refuse("The delimited ASCII text path identifies an existing directory. Specify the path to a file.",
               IDC_SELECT_TEXT);
        return;
    }
    bool anySection = false;
    for (const Section& s : kSections) anySection = anySection || Control<QCheckBox>(s.id)->isChecked();
    if (!anySection) {
        Refuse("No results components are selected for conversion.", IDC_ARBITRATED);
        return;
    }
    // Asked for each existing output before any is written. Any answer other than Yes gives up the
    // whole conversion, not just that file.
    for (const CFileToConvert& file : files)
        if (std::ifstream(file.textPath, std::ios::binary).is_open() &&
            ShowMessage(Format1(2039, file.textPath), MessageIcon::Question, MessageButtons::YesNo) !=
                MessageAnswer::Yes)
            return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool checked = true;
    // Every file is checked before the first is converted, so a bad one at the end of the list
    // does not leave half the work done. Leaving by break rather than return ensures that the wait
    // cursor is taken back.
    for (CFileToConvert& file : files)
        if (!(checked = CheckResultsFile(file))) break;
    QApplication::restoreOverrideCursor();
    if (!checked) return;
    StoreSettings();

    // A Stop left over from the previous conversion would otherwise count against this one.
    m_callback.ClearCancel();
    m_converting = true;
    Control<QPushButton>(IDC_CONVERT)->setText("Stop");
    Control<QPushButton>(IDC_CLOSE)->setEnabled(false);
    m_callback.BeginProgress("Converting:", kConversionBarColor);
    bool result = true;
    std::string partial;
    std::vector<std::string> written;
    if (files.size() == 1) {
        result = ConvertOne(files[0]);
        // Cancellation is tested first, so a stopped file is listed as partial whatever ConvertOne
        // returned. A file that failed without a stop goes into neither list.
        if (m_callback.IsCancelled()) partial = files[0].textPath;
        else if (result) written.push_back(files[0].textPath);
    } else {
        long long total = 0;
        for (const CFileToConvert& file : files) total += file.records;
        for (const CFileToConvert& file : files) {
            // Each file gets a share of the progress bar in proportion to its records: 300 of 1200
            // in total make 25 percent.
            m_callback.BeginPhase(total ? static_cast<float>(file.records * 100.0 / total) : 0.0f);
            const bool converted = ConvertOne(file);
            // A failure is remembered but does not end the loop, so the remaining files are still
            // converted.
            result = converted && result;
            m_callback.EndPhase();
            // Serves here as the question whether the user pressed Stop; false ends the loop, and
            // the files not yet begun are left alone.
            if (!m_callback.Progress(0, 0)) {
                partial = file.textPath;
                break;
            }
            if (converted) written.push_back(file.textPath);
        }
    }
    m_callback.EndProgress();
    if (!result) ShowMessage(LoadStringResource(59204));
    // The status line says what was written where; a stopped or failed file is not reported as created.
    if (!partial.empty())
        ShowStatusMessage("Conversion stopped: " + partial + " holds only part of its records", true);
    else
        ShowStatusMessage(CreatedFilesStatus(written), true);
    // Undoes the changes made before the conversion. No path returns between the two places, so
    // the button and the flag cannot stay in the running state after a normal end.
    Control<QPushButton>(IDC_CONVERT)->setText("Convert");
    Control<QPushButton>(IDC_CLOSE)->setEnabled(true);
    m_converting = false;
}

void CDialog::OnCloseButton()
{
    if (!m_converting) QDialog::reject();
}

// Escape reaches the dialog through this method. Ignoring it during a conversion keeps the dialog,
// and with it the Stop button, on the screen until the work ends.
void CDialog::reject()
{
    if (!m_converting) QDialog::reject();
}

// Covers closing by the window frame, which has to be refused on the event itself.
void CDialog::closeEvent(QCloseEvent* event)
{
    if (m_converting) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void RunConvertResultsDialog(QWidget* parent, PathLengthPrompt pathLength, const CProgressDisplay* progress,
                             const CSelectedTimeZone* timeZone)
{
    {
        // The inner block destroys the dialog before the status line is cleared, so the message of
        // the last conversion stays visible only as long as the dialog is open.
        CConvertResultsToDelimitedAsciiTextDialog dialog(parent, std::move(pathLength), progress, timeZone);
        dialog.exec();
    }
    ShowStatusMessage("");
}
