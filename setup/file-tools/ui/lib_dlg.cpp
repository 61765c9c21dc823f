/*
 * Gathers the settings for computing spectra from a background file and one or more signal files,
 * and runs the computation. SSpectrumFileRequest m_request is the shared state: the constructor
 * fills it from the settings, the button and checkbox handlers update it as they are clicked, and
 * ReadBoxes copies the number boxes into it when Create is pressed. UpdateBackground and
 * UpdateSignal read a chosen file's frame count and fit the range boxes to it. OnCreate then
 * passes the request to m_tool, first to Check and, if that agrees, to Run. The settings are
 * written after a completed run.
 */
#include "setup/file-tools/ui/lib_dlg.h"

#include "core/util/string_printf.h"
#include "platform/settings_store.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"
#include "platform/user_questions.h"
#include "platform/user_report.h"
#include "plotting/widgets/bound_boxes.h"
#include "plotting/widgets/persistent_file_dialog.h"
#include "plotting/widgets/persistent_folder_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// "/data/run/a.spc" gives "/data/run". A path without a slash gives an empty string.
std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Frequencies are stored as text with six decimals, so 1234.5 becomes "1234.500000". ScanLf reads
// this form back.
std::string PrintLf(double value)
{
    const std::string text = StringPrintf("%lf", value);
    return text;
}

// Text that does not start with a number leaves the result at 0, because sscanf then stores
// nothing.
double ScanLf(const std::string& text)
{
    double value = 0;
    std::sscanf(text.c_str(), "%lf", &value);
    return value;
}

// These words are what the settings hold. The constructor compares the stored one with
// "2PassForman", so that spelling must be changed in both places or not at all. The final return
// covers values outside the enumeration.
const char* MethodName(EPhaseMethod method)
{
    switch (method) {
    case EPhaseMethod::Mertz: return "Mertz";
    case EPhaseMethod::FormanOnePass: return "1PassForman";
    case EPhaseMethod::FormanTwoPasses: return "2PassForman";
    }
    return "";
}

QLineEdit* NumberBox(QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setMaximumWidth(80);
    return box;
}

} // namespace

// The order matters: widgets first, then the stored choices, and the signal handlers last, so that
// filling in the widgets does not set off handlers while the dialog is half restored.
CLibDlg::CLibDlg(QWidget* parent, const CProgressDisplay* progress, CMemoryPool* pool,
                 const CSelectedTimeZone* timeZone)
    : CToolDialog(parent, progress), m_tool(pool)
{
    m_request.timeZone = timeZone;
    setWindowTitle(QStringLiteral("Create Spectrum File"));
    ShowStatusMessage("Create spectrum files", true);
    auto* layout = new QVBoxLayout(this);
    auto* typeRow = new QHBoxLayout;
    m_type = new QComboBox(this);
    // The position in this list is the type number in the request and in the settings. A new type
    // needs its entry at the matching place, and the upper limit of 3 raised both below and in
    // TypeChanged.
    m_type->addItems({"Absorbance", "Transmittance", "Single Beam", "Differential Absorbance"});
    typeRow->addWidget(new QLabel(QStringLiteral("Spectrum type to create:"), this));
    typeRow->addWidget(m_type);
    typeRow->addStretch();
    layout->addLayout(typeRow);

    auto* background = new QGroupBox(QStringLiteral("Background File"), this);
    auto* bg = new QGridLayout(background);
    auto* chooseBackground = new QPushButton(QStringLiteral("Select Background File..."), background);
    m_backgroundPath = new QLineEdit(background);
    m_backgroundPath->setReadOnly(true);
    m_backgroundCountLabel = new QLabel(background);
    m_firstBackground = NumberBox(background);
    m_lastBackground = NumberBox(background);
    bg->addWidget(chooseBackground, 0, 0);
    bg->addWidget(m_backgroundPath, 0, 1, 1, 3);
    bg->addWidget(new QLabel(QStringLiteral("Interferograms:"), background), 1, 0);
    bg->addWidget(m_backgroundCountLabel, 1, 1);
    bg->addWidget(new QLabel(QStringLiteral("First interferogram to coadd:"), background), 2, 0);
    bg->addWidget(m_firstBackground, 2, 1);
    bg->addWidget(new QLabel(QStringLiteral("Last interferogram to coadd:"), background), 2, 2);
    bg->addWidget(m_lastBackground, 2, 3);
    m_backgroundGroup = background;
    layout->addWidget(background);

    auto* signal = new QGroupBox(QStringLiteral("Signal File(s)"), this);
    auto* sg = new QGridLayout(signal);
    auto* chooseSignal = new QPushButton(QStringLiteral("Select Signal File(s)..."), signal);
    m_signalPath = new QLineEdit(signal);
    m_signalPath->setReadOnly(true);
    // The count and range boxes sit in a widget of their own so that UpdateSignal can disable them
    // in one call while the file button and the checkboxes stay usable.
    m_signalRange = new QWidget(signal);
    auto* range = new QGridLayout(m_signalRange);
    range->setContentsMargins(0, 0, 0, 0);
    m_signalCountLabel = new QLabel(m_signalRange);
    m_firstSignal = NumberBox(m_signalRange);
    m_lastSignal = NumberBox(m_signalRange);
    range->addWidget(new QLabel(QStringLiteral("Interferograms:"), m_signalRange), 0, 0);
    range->addWidget(m_signalCountLabel, 0, 1);
    range->addWidget(new QLabel(QStringLiteral("First interferogram:"), m_signalRange), 1, 0);
    range->addWidget(m_firstSignal, 1, 1);
    range->addWidget(new QLabel(QStringLiteral("Last interferogram:"), m_signalRange), 1, 2);
    range->addWidget(m_lastSignal, 1, 3);
    m_coAdd = new QCheckBox(QStringLiteral("Coadd"), signal);
    m_separate = new QCheckBox(QStringLiteral("Make separate files"), signal);
    sg->addWidget(chooseSignal, 0, 0);
    sg->addWidget(m_signalPath, 0, 1, 1, 2);
    sg->addWidget(m_signalRange, 1, 0, 1, 3);
    sg->addWidget(m_coAdd, 2, 0);
    sg->addWidget(m_separate, 2, 1);
    layout->addWidget(signal);

    auto* output = new QGroupBox(QStringLiteral("Output File/Directory"), this);
    auto* og = new QHBoxLayout(output);
    m_outputButton = new QPushButton(QStringLiteral("Select Output File..."), output);
    m_outputPath = new QLineEdit(output);
    m_outputPath->setReadOnly(true);
    og->addWidget(m_outputButton);
    og->addWidget(m_outputPath);
    layout->addWidget(output);

    auto* methods = new QGroupBox(QStringLiteral("Phase Correction Method"), this);
    auto* mg = new QHBoxLayout(methods);
    // The index is the numeric value of EPhaseMethod, which MethodButton and the click handlers
    // cast to and from. Only the order on screen runs from 2 down to 0.
    m_methods[2] = new QRadioButton(QStringLiteral("2-Pass Forman"), methods);
    m_methods[1] = new QRadioButton(QStringLiteral("1-Pass Forman"), methods);
    m_methods[0] = new QRadioButton(QStringLiteral("Mertz"), methods);
    for (int i : {2, 1, 0}) mg->addWidget(m_methods[i]);
    layout->addWidget(methods);

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* opt = new QGridLayout(options);
    m_align = new QCheckBox(QStringLiteral("Align 0.5 cm-1 resolution single beams to known water lines"), options);
    m_truncate = new QCheckBox(QStringLiteral("Truncate output spectra to frequency range"), options);
    m_truncateStart = NumberBox(options);
    m_truncateEnd = NumberBox(options);
    opt->addWidget(m_align, 0, 0, 1, 5);
    opt->addWidget(m_truncate, 1, 0);
    opt->addWidget(m_truncateStart, 1, 1);
    opt->addWidget(new QLabel(QStringLiteral("to"), options), 1, 2);
    opt->addWidget(m_truncateEnd, 1, 3);
    opt->addWidget(new QLabel(QStringLiteral("cm-1."), options), 1, 4);
    layout->addWidget(options);
    layout->addLayout(MakeButtonRow(kHelpTopic));

    // Maps the place named by a failed check to the widget that should get the focus. It is filled
    // after the widgets exist, since it copies their pointers; Box uses the same table.
    m_focusTargets = {{EToolFocus::BackgroundButton, chooseBackground}, {EToolFocus::SignalButton, chooseSignal},
                      {EToolFocus::OutputButton, m_outputButton}, {EToolFocus::FirstBackgroundBox, m_firstBackground},
                      {EToolFocus::LastBackgroundBox, m_lastBackground}, {EToolFocus::FirstSignalBox, m_firstSignal},
                      {EToolFocus::LastSignalBox, m_lastSignal}, {EToolFocus::TruncateEndBox, m_truncateEnd}};

    // The stored choices.
    SSpectrumFileRequest& r = m_request;
    int type = GetProfileInt(kSection, "SpectrumType", 0);
    // A stored number outside 0 to 3 falls back to 0, Absorbance, so it cannot select an entry
    // that the list does not have.
    if (type > 3 || type < 0) type = 0;
    r.type = type;
    r.backgroundPath = GetProfileString(kSection, "BackgroundFile");
    // Kept in a local until the file is known to exist; only then does it enter signalFiles.
    const std::string storedSignal = GetProfileString(kSection, "SignalFile");
    r.outputPath = GetProfileString(kSection, "OutputFile");
    r.phaseMethod = GetProfileString(kSection, "SingleBeamMethod") == "2PassForman" ? EPhaseMethod::FormanTwoPasses
                                                                                    : EPhaseMethod::FormanOnePass;
    r.firstBackground = GetProfileInt(kSection, "FirstBackgroundInterferogram", 1);
    r.firstSignal = GetProfileInt(kSection, "FirstSignalInterferogram", 1);
    r.lastBackground = GetProfileInt(kSection, "LastBackgroundInterferogram", 1);
    r.lastSignal = GetProfileInt(kSection, "LastSignalInterferogram", 1);
    r.coAdd = GetProfileInt(kSection, "CoaddSignalInterferograms", 0) != 0;
    // Both together would make Create do nothing: co-adding wins.
    r.separateFiles = !r.coAdd && GetProfileInt(kSection, "SignalSeparateFiles", 0) != 0;
    r.align = GetProfileInt(kSection, "AlignToKnownWaterLines", 1) != 0;
    r.truncate = GetProfileInt(kSection, "TruncateOutputSpectra", 0) != 0;
    r.truncateStart = ScanLf(GetProfileString(kSection, "TruncateStartFrequency", PrintLf(0)));
    r.truncateEnd = ScanLf(GetProfileString(kSection, "TruncateEndFrequency", PrintLf(0)));

    // The boxes must be filled before the files are looked at below, because UpdateBackground and
    // UpdateSignal compare the frame count with the text in them.
    m_firstBackground->setText(IntText(r.firstBackground));
    m_lastBackground->setText(IntText(r.lastBackground));
    m_firstSignal->setText(IntText(r.firstSignal));
    m_lastSignal->setText(IntText(r.lastSignal));
    m_truncateStart->setText(DoubleText(r.truncateStart));
    m_truncateEnd->setText(DoubleText(r.truncateEnd));
    m_methods[static_cast<int>(r.phaseMethod)]->setChecked(true);

    // Drops a remembered path whose file is gone and says so. An empty path means that nothing was
    // remembered and passes without a message.
    auto reopen = [](std::string& path, const char* what) {
        if (path.empty() || FileExists(path)) return;
        ShowMessage(std::string("An error occurred trying to open the ") + what
                    + " file that had been selected the last time this dialog was displayed.\n\nFile: " + path
                    + "\n\nSpecify a new file path on the dialog.");
        path.clear();
    };
    reopen(r.backgroundPath, "background");
    if (!r.backgroundPath.empty()) UpdateBackground();
    std::string signalPath = storedSignal;
    reopen(signalPath, "signal");
    if (!signalPath.empty()) {
        r.signalFiles = {signalPath};
        m_signalPath->setText(QString::fromStdString(signalPath));
        // false keeps the stored range as far as the file still allows it, instead of resetting it
        // to the whole file.
        UpdateSignal(false);
    }
    m_outputPath->setText(QString::fromStdString(r.outputPath));
    m_type->setCurrentIndex(type);
    // Called by hand because the combo box is not connected yet. It must come before the Coadd box
    // is set from r.coAdd: for differential absorbance it clears that flag, and the box would
    // otherwise show a stored choice that no longer applies.
    TypeChanged(type);
    m_coAdd->setChecked(r.coAdd);
    m_separate->setChecked(r.separateFiles);
    m_align->setChecked(r.align);
    m_truncate->setChecked(r.truncate);
    m_truncateStart->setEnabled(r.truncate);
    m_truncateEnd->setEnabled(r.truncate);

    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int t) { TypeChanged(t); });
    // clicked is emitted for the user's clicks but not for setChecked, so clearing the other box
    // here does not run its handler. That is why its request flag is cleared alongside; the comma
    // puts both assignments under the if.
    connect(m_coAdd, &QCheckBox::clicked, this, [this](bool on) {
        m_request.coAdd = on;
        if (on) m_request.separateFiles = false, m_separate->setChecked(false);
    });
    connect(m_separate, &QCheckBox::clicked, this, [this](bool on) {
        m_request.separateFiles = on;
        if (on) m_request.coAdd = false, m_coAdd->setChecked(false);
    });
    // i is captured by value, so each button keeps its own number after the loop has ended.
    for (int i = 0; i < 3; ++i)
        connect(m_methods[i], &QRadioButton::clicked, this,
                [this, i] { m_request.phaseMethod = static_cast<EPhaseMethod>(i); });
    connect(m_align, &QCheckBox::clicked, this, [this](bool on) { m_request.align = on; });
    connect(m_truncate, &QCheckBox::clicked, this, [this](bool on) {
        m_request.truncate = on;
        m_truncateStart->setEnabled(on);
        m_truncateEnd->setEnabled(on);
    });
    connect(chooseBackground, &QPushButton::clicked, this, [this] {
        CPersistentFileDialog chooser("Background File", true, true, "bgd", "*.bgd", 0,
                                      "Background (*.bgd)|*.bgd|Collection (*.dat)|*.dat|Spectrum (*.spc)|*.spc||", this);
        if (chooser.DoModal() == IDOK) ChooseBackground(chooser.GetPathName());
    });
    connect(chooseSignal, &QPushButton::clicked, this, [this] {
        CPersistentFileDialog chooser("Signal File(s)", true, true, "dat", "*.dat", OFN_ALLOWMULTISELECT,
                                      "Collection (*.dat)|*.dat|Spectrum (*.spc)|*.spc|Background (*.bgd)|*.bgd||", this);
        if (chooser.DoModal() == IDOK) ChooseSignalFiles(chooser.GetPathNames());
    });
    connect(m_outputButton, &QPushButton::clicked, this, [this] {
        // Several signal files produce several outputs, so a folder is asked for instead of one
        // file name.
        if (m_request.signalFiles.size() > 1) {
            CPersistentFolderDialog chooser("Output Files Directory", this);
            if (chooser.DoModal() == CPersistentFolderDialog::FolderChosen) ChooseOutput(chooser.GetFolder());
            return;
        }
        // With a signal file chosen, the chooser starts from a name made from that file and the
        // spectrum type; otherwise it starts from the bare pattern.
        const std::string name = m_request.signalFiles.empty()
                                     ? std::string("*.spc")
                                     : SpectrumOutputNameFromSignal(m_request.signalFiles.front(), m_request.type);
        CPersistentFileDialog chooser("Output File", true, false, "spc", name.c_str(), 0, "Spectrum (*.spc)|*.spc||",
                                      this);
        if (chooser.DoModal() == IDOK) ChooseOutput(chooser.GetPathName());
    });
}

QRadioButton* CLibDlg::MethodButton(EPhaseMethod method) const { return m_methods[static_cast<int>(method)]; }

// Returns null for a place that is not in the table and also for one whose widget is a button,
// since the cast accepts only line edits.
QLineEdit* CLibDlg::Box(EToolFocus which) const
{
    const auto it = m_focusTargets.find(which);
    return it == m_focusTargets.end() ? nullptr : qobject_cast<QLineEdit*>(it->second);
}

// Keeps the request and the widgets in step with the chosen type. Differential absorbance cannot
// be combined with co-adding, so the flag and its box are both cleared and the box is disabled;
// changing to another type enables it again but does not restore the tick.
void CLibDlg::TypeChanged(int type)
{
    if (type < 0 || type > 3) {
        ShowMessage("Unknown spectrum type requested.");
        return;
    }
    m_request.type = type;
    m_backgroundGroup->setEnabled(SpectrumTypeUsesBackground(type));
    const bool differential = type == static_cast<int>(ESpectrumToolType::DifferentialAbsorbance);
    if (differential) {
        m_coAdd->setChecked(false);
        m_request.coAdd = false;
    }
    m_coAdd->setEnabled(!differential);
}

// Shows the background path and reads its frame count. A negative count means the file could not
// be used: the path is cleared from the request as well, so the request and the text on screen
// agree.
void CLibDlg::UpdateBackground()
{
    m_backgroundPath->setText(QString::fromStdString(m_request.backgroundPath));
    CUserReport shown = ShownAtOnceReport();
    const int count = ReadDataFileFrameCount(m_request.backgroundPath, shown);
    if (count < 0) {
        m_request.backgroundPath.clear();
        m_backgroundCount = 0;
        m_backgroundPath->setText(QStringLiteral("No background file selected"));
        m_backgroundCountLabel->setText(QStringLiteral("      "));
        return;
    }
    m_backgroundCount = count;
    m_backgroundCountLabel->setText(IntText(count));
    int first = m_firstBackground->text().toInt(), last = m_lastBackground->text().toInt();
    // With 10 frames in the file and boxes holding 20 and 30, the range becomes 1 to 10. Boxes
    // holding 2 and 5 are left as they are.
    if (count < first) m_firstBackground->setText(IntText(first = 1));
    if (count < last) m_lastBackground->setText(IntText(last = count));
}

// Fits the range boxes to the selected signal. With several files one range cannot be matched to a
// single count, so the boxes are disabled and no file is read.
void CLibDlg::UpdateSignal(bool newSelection)
{
    if (m_request.signalFiles.size() > 1) {
        m_signalRange->setEnabled(false);
        return;
    }
    CUserReport shown = ShownAtOnceReport();
    // An empty selection is given -1, so it takes the same path as an unreadable file.
    const int count = m_request.signalFiles.empty() ? -1 : ReadDataFileFrameCount(m_request.signalFiles.front(), shown);
    if (count < 0) {
        m_request.signalFiles.clear();
        m_signalCount = 0;
        m_signalRange->setEnabled(false);
        m_signalPath->setText(QStringLiteral("No signal file selected"));
        m_signalCountLabel->setText(QStringLiteral("      "));
        return;
    }
    m_signalCount = count;
    m_signalRange->setEnabled(true);
    m_signalCountLabel->setText(IntText(count));
    // A newly picked file starts with its full range; 40 frames give 1 to 40. The code below
    // serves a restored file and changes only numbers beyond the count.
    if (newSelection) {
        m_firstSignal->setText(IntText(1));
        m_lastSignal->setText(IntText(count));
        return;
    }
    if (count < m_firstSignal->text().toInt()) m_firstSignal->setText(IntText(1));
    if (count < m_lastSignal->text().toInt()) m_lastSignal->setText(IntText(count));
}

void CLibDlg::ChooseBackground(const std::string& path)
{
    const std::string ext = LowerFileExtension(path);
    if (ext != "bgd" && ext != "spc" && ext != "dat") {
        ShowMessage("Invalid file extension: A bgd or spc or dat file is required.");
        return;
    }
    m_request.backgroundPath = path;
    UpdateBackground();
}

// Takes over the selection, then adapts the range boxes and the output to one or several files. An
// empty list changes nothing.
void CLibDlg::ChooseSignalFiles(const std::vector<std::string>& paths)
{
    if (paths.empty()) return;
    m_request.signalFiles = paths;
    std::string shown = paths.front();
    if (paths.size() > 1) {
        shown = FolderOf(paths.front());
        // The folder is written once, followed by the bare names: "/d/a.dat" and "/d/b.dat" show
        // as "/d a.dat b.dat". Without a slash, npos + 1 wraps to 0 and the whole name is used.
        for (const std::string& p : paths) shown += " " + p.substr(p.find_last_of('/') + 1);
    }
    m_signalPath->setText(QString::fromStdString(shown));
    UpdateSignal(true);
    if (paths.size() > 1) {
        m_outputButton->setText(QStringLiteral("Select Output Files Dir"));
        // A dot marks the output path as a file name. Several files need a folder, so
        // "/data/out.spc" becomes "/data".
        if (!m_request.outputPath.empty() && m_request.outputPath.find('.') != std::string::npos) {
            m_request.outputPath = FolderOf(m_request.outputPath);
            m_outputPath->setText(QString::fromStdString(m_request.outputPath));
        }
    } else {
        m_outputButton->setText(QStringLiteral("Select Output File"));
    }
}

void CLibDlg::ChooseOutput(const std::string& path)
{
    // The extension matters only while the output is a single file; with several signal files the
    // path is a folder and is taken as it is.
    if (m_request.signalFiles.size() <= 1 && LowerFileExtension(path) != "spc") {
        ShowMessage("Invalid file extension: A spc file is required.");
        return;
    }
    m_request.outputPath = path;
    m_outputPath->setText(QString::fromStdString(path));
}

// The && chain stops at the first box that is refused, so fields of earlier boxes may already hold
// their new values when it returns false. Every box is in the chain whatever the type or the
// truncate option, so boxes that are disabled are read too.
bool CLibDlg::ReadBoxes()
{
    SSpectrumFileRequest& r = m_request;
    return ReadIntBox(m_firstBackground, 1, 32000, r.firstBackground)
           && ReadIntBox(m_lastBackground, 1, 32000, r.lastBackground)
           && ReadIntBox(m_firstSignal, 1, 32000, r.firstSignal) && ReadIntBox(m_lastSignal, 1, 32000, r.lastSignal)
           && ReadDoubleBox(m_truncateStart, 0, 8000, r.truncateStart)
           && ReadDoubleBox(m_truncateEnd, 0, 8000, r.truncateEnd);
}

// The keys and value forms must match what the constructor reads: flags as 0 or 1, and frequencies
// as text through PrintLf.
void CLibDlg::WriteProfile()
{
    const SSpectrumFileRequest& r = m_request;
    WriteProfileInt(kSection, "SpectrumType", r.type);
    WriteProfileString(kSection, "BackgroundFile", r.backgroundPath);
    // One path is stored even for a multiple selection, namely the last, so the next dialog starts
    // with a single signal file.
    WriteProfileString(kSection, "SignalFile", r.signalFiles.empty() ? std::string() : r.signalFiles.back());
    WriteProfileString(kSection, "OutputFile", r.outputPath);
    WriteProfileString(kSection, "SingleBeamMethod", MethodName(r.phaseMethod));
    WriteProfileInt(kSection, "FirstBackgroundInterferogram", r.firstBackground);
    WriteProfileInt(kSection, "FirstSignalInterferogram", r.firstSignal);
    WriteProfileInt(kSection, "LastBackgroundInterferogram", r.lastBackground);
    WriteProfileInt(kSection, "LastSignalInterferogram", r.lastSignal);
    WriteProfileInt(kSection, "CoaddSignalInterferograms", r.coAdd ? 1 : 0);
    WriteProfileInt(kSection, "SignalSeparateFiles", r.separateFiles ? 1 : 0);
    WriteProfileInt(kSection, "AlignToKnownWaterLines", r.align ? 1 : 0);
    WriteProfileInt(kSection, "TruncateOutputSpectra", r.truncate ? 1 : 0);
    WriteProfileString(kSection, "TruncateStartFrequency", PrintLf(r.truncateStart));
    WriteProfileString(kSection, "TruncateEndFrequency", PrintLf(r.truncateEnd));
}

// Reads the boxes, has the tool check the request and then runs it. Numbers that cannot be read
// end the attempt before the cursor or the Close button is changed.
void CLibDlg::OnCreate()
{
    if (!ReadBoxes()) return;
    // The check can put questions to the user, so Close stays disabled until it has returned.
    CloseButton()->setEnabled(false);
    // Qt keeps override cursors on a stack. Each one set here needs its own restore before any
    // return, or the wait cursor would remain for the whole application.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The tool's messages are shown as they arise, while the checks and the run go on.
    CUserReport shown = ShownAtOnceReport();
    CInteractionQuestions questions;
    const SToolCheck check = m_tool.Check(m_request, shown, questions);
    QApplication::restoreOverrideCursor();
    CloseButton()->setEnabled(true);
    // Nothing has been started yet at this point, so leaving here needs no EndRun.
    if (!check.ok) {
        FocusOn(check.focus);
        return;
    }
    BeginRun("Computing:");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SSpectrumRunResult result = m_tool.Run(m_request, Callback(), shown);
    QApplication::restoreOverrideCursor();
    // The run reports the signal range it ended with, which may differ from the typed one. It goes
    // into the request and the boxes before WriteProfile, so the settings hold the same numbers as
    // the screen. Other outcomes leave the settings as they were.
    if (result.outcome == EToolOutcome::Completed) {
        UserInteraction().PlaySound("SystemDefault");
        m_request.firstSignal = result.firstSignal;
        m_request.lastSignal = result.lastSignal;
        m_firstSignal->setText(IntText(result.firstSignal));
        m_lastSignal->setText(IntText(result.lastSignal));
        WriteProfile();
    }
    // Reached after every outcome, to match the BeginRun above.
    EndRun();
}
