/*
 * Lets the user fill in the values for a training run, starts the run and remembers the values
 * between sessions. The constructor reads the stored profile into m_values, builds the controls
 * and copies the values into them. From then on m_values is the shared state: UpdateData moves the
 * edit fields in and out of it, the file commands change it directly, and training reads it.
 * Numbers typed by the user reach m_values only when all four edit fields pass their checks. The
 * profile is written only after a training that succeeded.
 */
#include "analysis/pnn/ui/pnn_dlg.h"

#include "platform/user_report.h"
#include "platform/settings_store.h"
#include "platform/user_interaction.h"
#include "plotting/widgets/help_topic.h"
#include "plotting/widgets/persistent_file_dialog.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
constexpr unsigned kOpenFlags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;

// Gets one path for the three file commands. An empty string means nothing was chosen, and callers
// must then leave the values as they are.
std::string Choose(const CPNNDlg::FileChooser& chooser, const char* title, bool open, const char* extension,
                   const char* name, unsigned flags, const char* filter, QWidget* parent)
{
    // An installed chooser replaces the dialog completely and is given only the title, so the
    // extension, flags and filter have no effect on what it returns.
    if (chooser) return chooser(title);
    CPersistentFileDialog dialog(title, true, open, extension, name, flags, filter, parent);
    return dialog.DoModal() == IDOK ? dialog.GetPathName() : std::string();
}

// Compares the text after the last dot, ignoring case, so extension is passed without a dot:
// "a.b.FIR" matches "fir".
bool HasExtension(const std::string& path, const char* extension)
{
    return QFileInfo(QString::fromStdString(path)).suffix().compare(extension, Qt::CaseInsensitive) == 0;
}

// These are the names the values are stored under, so they must keep their exact spelling; with a
// changed key, an earlier saved value is no longer found. Each region bound takes two keys because
// it is stored as two integers.
const char* const kWeightsKey = "WeightsFile";
const char* const kFirKey = "FIRFilterFIle";
const char* const kSamplingStartKey = "SamplingFilterStartIndex";
const char* const kSamplingEndKey = "SamplingFilterEndIndex";
const char* const kRegionStartKey = "ProcessingRegionStart(cm-1)";
const char* const kRegionStartFracKey = "FracProcessingRegionStart(cm-1)";
const char* const kRegionEndKey = "ProcessingRegionEnd(cm-1)";
const char* const kRegionEndFracKey = "FracProcessingRegionEnd(cm-1)";
} // namespace

// Both casts cut toward zero, so digits past the hundredths are dropped. 1234.5 gives whole 1234,
// then 0.5 * 100 = 50 hundredths.
void CPNNDlg::SplitRegionValue(float value, int& whole, int& hundredths)
{
    whole = static_cast<int>(value);
    hundredths = static_cast<int>((value - static_cast<float>(whole)) * 100.0f);
}

// Dividing by 100.0f keeps the division in floating point: 1234 and 50 give 1234.5, where an
// integer division would lose the fraction.
float CPNNDlg::JoinRegionValue(int whole, int hundredths) { return static_cast<float>(whole) + hundredths / 100.0f; }

CPNNDlg::CPNNDlg(QWidget* parent, CMemoryPool* pool) : QDialog(parent), m_pool(pool)
{
    setWindowTitle("Create PNN Weight File");
    // Has to run before the UpdateData(false) at the end of the constructor, which shows what was
    // read here.
    ReadProfile();

    auto* weights = m_controls.Add(kWeightsPath, new QLabel(this));
    auto* fir = m_controls.Add(kFirPath, new QLabel(this));
    auto* list = m_controls.Add(kTrainingList, new QListWidget(this));
    // Sorting makes the row order differ from the order in m_values.trainingFiles, so a row number
    // must not be used as an index into that vector.
    list->setSortingEnabled(true);
    auto* regionStart = m_controls.Add(kRegionStart, new QLineEdit(this));
    auto* regionEnd = m_controls.Add(kRegionEnd, new QLineEdit(this));
    auto* samplingStart = m_controls.Add(kSamplingStart, new QLineEdit(this));
    auto* samplingEnd = m_controls.Add(kSamplingEnd, new QLineEdit(this));
    auto* setWeights = m_controls.Add(kSetWeightFile, new QPushButton("Set Weight File Name...", this));
    auto* selectFir = m_controls.Add(kSelectFirFile, new QPushButton("Select FIR Filter File...", this));
    auto* add = m_controls.Add(kAddFile, new QPushButton("Add a File", this));
    auto* del = m_controls.Add(kDeleteFile, new QPushButton("Delete a File", this));
    auto* train = m_controls.Add(kTrain, new QPushButton("TRAIN", this));
    auto* help = m_controls.Add(kHelp, new QPushButton("Help", this));
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);

    auto* files = new QGridLayout;
    files->addWidget(setWeights, 0, 0);
    files->addWidget(weights, 0, 1);
    files->addWidget(selectFir, 1, 0);
    files->addWidget(fir, 1, 1);
    auto* trainingButtons = new QHBoxLayout;
    trainingButtons->addWidget(add);
    trainingButtons->addWidget(del);
    trainingButtons->addStretch();
    auto* windows = new QFormLayout;
    windows->addRow("Sampling filter From", samplingStart);
    windows->addRow("To", samplingEnd);
    windows->addRow("From (cm-1)", regionStart);
    windows->addRow("To (cm-1)", regionEnd);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(train);
    buttons->addStretch();
    for (QPushButton* b : {ok, cancel, help}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(files);
    layout->addWidget(new QLabel("Training Files", this));
    layout->addWidget(list);
    layout->addLayout(trainingButtons);
    layout->addLayout(windows);
    layout->addLayout(buttons);

    // Leaving any one of the fields, or pressing Enter in it, checks all four, so the message may
    // concern a different field from the one just edited.
    for (QLineEdit* edit : {regionStart, regionEnd, samplingStart, samplingEnd})
        connect(edit, &QLineEdit::editingFinished, this, [this] { UpdateData(true); });
    connect(setWeights, &QPushButton::clicked, this, &CPNNDlg::OnSetWeightFile);
    connect(selectFir, &QPushButton::clicked, this, &CPNNDlg::OnSelectFirFile);
    connect(add, &QPushButton::clicked, this, &CPNNDlg::OnAddFile);
    connect(del, &QPushButton::clicked, this, &CPNNDlg::OnDeleteFile);
    connect(train, &QPushButton::clicked, this, [this] { OnTrain(); });
    connect(help, &QPushButton::clicked, this, &CPNNDlg::OnHelp);
    // OK and Cancel only close the dialog; neither of them stores the values.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    UpdateData(false);
}

// Each value already in m_values is passed as the fallback for its key, so the initial values stay
// in place on a first run. Nothing is range checked here; that happens in UpdateData(true).
void CPNNDlg::ReadProfile()
{
    m_values.weightsPath = GetProfileString(kSection, kWeightsKey, m_values.weightsPath);
    m_values.firPath = GetProfileString(kSection, kFirKey, m_values.firPath);
    m_values.samplingStart =
        static_cast<int>(static_cast<unsigned>(GetProfileInt(kSection, kSamplingStartKey, m_values.samplingStart)));
    m_values.samplingEnd =
        static_cast<int>(static_cast<unsigned>(GetProfileInt(kSection, kSamplingEndKey, m_values.samplingEnd)));
    const auto region = [](const char* wholeKey, const char* fracKey, float initial) {
        // The fallback for the whole part is the initial value without its fraction, and the
        // hundredths fall back to 0.
        const unsigned whole = static_cast<unsigned>(GetProfileInt(kSection, wholeKey, static_cast<int>(initial)));
        const unsigned hundredths = static_cast<unsigned>(GetProfileInt(kSection, fracKey, 0));
        return JoinRegionValue(static_cast<int>(whole), static_cast<int>(hundredths));
    };
    m_values.regionStart = region(kRegionStartKey, kRegionStartFracKey, m_values.regionStart);
    m_values.regionEnd = region(kRegionEndKey, kRegionEndFracKey, m_values.regionEnd);
}

// The counterpart of ReadProfile, using the same keys and the same split of the region bounds. The
// training file list is not stored.
void CPNNDlg::WriteProfile() const
{
    WriteProfileString(kSection, kWeightsKey, m_values.weightsPath);
    WriteProfileString(kSection, kFirKey, m_values.firPath);
    WriteProfileInt(kSection, kSamplingStartKey, m_values.samplingStart);
    WriteProfileInt(kSection, kSamplingEndKey, m_values.samplingEnd);
    int whole = 0, hundredths = 0;
    SplitRegionValue(m_values.regionStart, whole, hundredths);
    WriteProfileInt(kSection, kRegionStartKey, whole);
    WriteProfileInt(kSection, kRegionStartFracKey, hundredths);
    SplitRegionValue(m_values.regionEnd, whole, hundredths);
    WriteProfileInt(kSection, kRegionEndKey, whole);
    WriteProfileInt(kSection, kRegionEndFracKey, hundredths);
}

// Loading always succeeds. Saving stops at the first bad field, reports it, puts the focus there
// with its text selected and returns false.
bool CPNNDlg::UpdateData(bool save)
{
    auto* regionStart = m_controls.Get<QLineEdit>(kRegionStart);
    auto* regionEnd = m_controls.Get<QLineEdit>(kRegionEnd);
    auto* samplingStart = m_controls.Get<QLineEdit>(kSamplingStart);
    auto* samplingEnd = m_controls.Get<QLineEdit>(kSamplingEnd);
    if (!save) {
        m_controls.Get<QLabel>(kWeightsPath)->setText(QString::fromStdString(m_values.weightsPath));
        m_controls.Get<QLabel>(kFirPath)->setText(QString::fromStdString(m_values.firPath));
        // QString::number gives six significant digits by default, so a bound of 1234.567 appears
        // as 1234.57, and that text is what a later save reads back.
        regionStart->setText(QString::number(m_values.regionStart));
        regionEnd->setText(QString::number(m_values.regionEnd));
        samplingStart->setText(QString::number(m_values.samplingStart));
        samplingEnd->setText(QString::number(m_values.samplingEnd));
        RefreshTrainingList();
        return true;
    }
    const auto refuse = [](QLineEdit* field, const char* text) {
        ShowMessage(text);
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        return false;
    };
    bool ok = false;
    const int end = samplingEnd->text().trimmed().toInt(&ok);
    if (!ok) return refuse(samplingEnd, "Please enter an integer.");
    const int start = samplingStart->text().trimmed().toInt(&ok);
    if (!ok) return refuse(samplingStart, "Please enter an integer.");
    float region[2] = {0.0f, 0.0f};
    QLineEdit* regionEdits[2] = {regionStart, regionEnd};
    for (int i = 0; i < 2; ++i) {
        const double value = regionEdits[i]->text().trimmed().toDouble(&ok);
        if (!ok) return refuse(regionEdits[i], "Please enter a number.");
        // Both limits are accepted: 650 and 3200 pass, 649.9 is refused.
        if (value < 650.0 || value > 3200.0) return refuse(regionEdits[i], "Please enter a number between 650 and 3200.");
        region[i] = static_cast<float>(value);
    }
    // Assigned only after every field has passed, so a refused save leaves m_values wholly
    // unchanged rather than half updated.
    m_values.samplingEnd = end;
    m_values.samplingStart = start;
    m_values.regionStart = region[0];
    m_values.regionEnd = region[1];
    return true;
}

// Rebuilds the list from m_values. Clearing deletes the items, so item pointers obtained earlier
// are invalid afterwards and the selection is gone.
void CPNNDlg::RefreshTrainingList()
{
    auto* list = m_controls.Get<QListWidget>(kTrainingList);
    list->clear();
    for (const std::string& path : m_values.trainingFiles) list->addItem(QString::fromStdString(path));
}

void CPNNDlg::OnSetWeightFile()
{
    const std::string path =
        Choose(m_fileChooser, "PNN Weight File", false, "pnn", "*.pnn", kWeightFileDialogFlags, "PNN (*.pnn)|*.pnn||", this);
    if (path.empty()) return;
    m_values.weightsPath = path;
    // Rewrites every control, not just the path label, so edit text that was not accepted is
    // replaced by the last accepted value.
    UpdateData(false);
}

void CPNNDlg::OnSelectFirFile()
{
    const std::string path =
        Choose(m_fileChooser, "PNN FIR Filter File", true, "fir", "*.fir", kOpenFlags, "FIR Filter (*.fir)|*.FIR||", this);
    if (path.empty()) return;
    // The dialog's filter does not guarantee the type of the returned path, so it is checked
    // before m_values changes; a refused file leaves the earlier one selected.
    if (!HasExtension(path, "fir")) {
        ShowMessage(path + " is an unsupported file type. Select '.FIR'  files only");
        return;
    }
    m_values.firPath = path;
    UpdateData(false);
}

void CPNNDlg::OnAddFile()
{
    const std::string path = Choose(m_fileChooser, "PNN Reference File", true, "spc", "*.spc", kOpenFlags,
                                    "Background (*.bgd)|*.bgd|Collection (*.dat)|*.dat|Spectrum (*.spc)|*.spc||", this);
    if (path.empty()) return;
    CUserReport refusal;
    // Works on m_values directly and puts any objection into refusal, which is shown before the
    // list is rebuilt from whatever m_values then holds.
    AddPnnTrainingFile(m_values, path, refusal);
    ShowUserReport(refusal);
    RefreshTrainingList();
}

void CPNNDlg::OnDeleteFile()
{
    auto* list = m_controls.Get<QListWidget>(kTrainingList);
    QListWidgetItem* item = list->currentItem();
    // A list can have a current item that is not selected, so both are tested, and without a
    // selection nothing is deleted.
    if (!item || !item->isSelected()) return;
    // Copied now because the refresh below destroys the item.
    const std::string path = item->text().toStdString();
    // Looks the file up by its text, since the sorted rows do not follow the vector's order. One
    // matching entry is removed per click.
    auto found = std::find(m_values.trainingFiles.begin(), m_values.trainingFiles.end(), path);
    if (found != m_values.trainingFiles.end()) m_values.trainingFiles.erase(found);
    RefreshTrainingList();
}

bool CPNNDlg::OnTrain()
{
    // Takes in the fields as they stand now, and a refused field stops the training before it
    // starts.
    if (!UpdateData(true)) return false;
    // Training takes a while: each message is shown as it arises.
    CUserReport told = ShownAtOnceReport();
    // A failed training returns before WriteProfile, so the values stored by the last successful
    // one remain. m_pool is a plain pointer passed on from the constructor, so a pool given there
    // must still exist at this point.
    if (!TrainPnn(m_values, told, m_pool)) return false;
    WriteProfile();
    return true;
}

void CPNNDlg::OnHelp() { ShowHelpTopic(this, kHelpTopic); }
