/*
 * Collects what is needed to copy a range of interferograms into a file at one or more coarser or
 * equal resolutions, and starts the conversion. Everything is gathered in m_request: the
 * constructor loads it from the profile, the file choosers and check boxes change it as they are
 * used, and the first and last numbers are read from their boxes when OnCreate() runs. OnCreate()
 * has the request checked, stores the choices and then converts. UpdateInput() ties the form to
 * the input file, since that file decides which resolutions and numbers are offered.
 */
#include "setup/file-tools/ui/create_interferogram_file_dialog.h"

#include "platform/settings_store.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"
#include "platform/user_questions.h"
#include "platform/user_report.h"
#include "plotting/widgets/persistent_file_dialog.h"
#include "plotting/widgets/bound_boxes.h"
#include "processing/file-tools/output_names.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

namespace {

// The index is the resolution class, with 0.5 x 2^i as its value: class 3 is 4.0. The same index
// selects the check box, the slot in m_request.resolutions and the suffix of the profile entry, so
// the order must not change.
const char* const kResolutionTexts[7] = {"0.5", "1.0", "2.0", "4.0", "8.0", "16.0", "32.0"};


} // namespace

CCreateInterferogramFileDialog::CCreateInterferogramFileDialog(QWidget* parent, const CProgressDisplay* progress) : CToolDialog(parent, progress)
{
    setWindowTitle(QStringLiteral("Create Interferogram File"));
    ShowStatusMessage("Create interferogram files", true);
    auto* layout = new QVBoxLayout(this);

    auto* input = new QGroupBox(QStringLiteral("Input Interferogram File"), this);
    auto* inputGrid = new QGridLayout(input);
    auto* chooseInput = new QPushButton(QStringLiteral("Select Input File..."), input);
    m_inputPath = new QLineEdit(input);
    // Read-only, so that a path cannot be typed in past the extension check of ChooseInput().
    m_inputPath->setReadOnly(true);
    m_resolution = new QLabel(input);
    m_count = new QLabel(input);
    inputGrid->addWidget(chooseInput, 0, 0);
    inputGrid->addWidget(m_inputPath, 0, 1, 1, 3);
    inputGrid->addWidget(new QLabel(QStringLiteral("Resolution of this file:"), input), 1, 0);
    inputGrid->addWidget(m_resolution, 1, 1);
    inputGrid->addWidget(new QLabel(QStringLiteral("Interferograms in this file:"), input), 1, 2);
    inputGrid->addWidget(m_count, 1, 3);
    layout->addWidget(input);

    auto* resolutions = new QGroupBox(QStringLiteral("Output Resolution(s) (cm-1)"), this);
    auto* row = new QHBoxLayout(resolutions);
    for (int i = 0; i < 7; ++i) {
        m_boxes[static_cast<size_t>(i)] = new QCheckBox(QString::fromLatin1(kResolutionTexts[i]), resolutions);
        row->addWidget(m_boxes[static_cast<size_t>(i)]);
        // The request follows the boxes through this handler, including changes made by
        // setChecked() in code. Clearing a box is therefore enough to take its resolution out of
        // the request.
        connect(m_boxes[static_cast<size_t>(i)], &QCheckBox::toggled, this,
                [this, i](bool on) { m_request.resolutions[static_cast<size_t>(i)] = on; });
    }
    layout->addWidget(resolutions);

    auto* range = new QGroupBox(QStringLiteral("Interferograms To Copy"), this);
    auto* rangeRow = new QHBoxLayout(range);
    m_first = new QLineEdit(range);
    m_last = new QLineEdit(range);
    rangeRow->addWidget(new QLabel(QStringLiteral("First:"), range));
    rangeRow->addWidget(m_first);
    rangeRow->addWidget(new QLabel(QStringLiteral("Last:"), range));
    rangeRow->addWidget(m_last);
    layout->addWidget(range);

    auto* output = new QGroupBox(QStringLiteral("Output Interferogram File"), this);
    auto* outputRow = new QHBoxLayout(output);
    auto* chooseOutput = new QPushButton(QStringLiteral("Select Output File..."), output);
    m_outputPath = new QLineEdit(output);
    m_outputPath->setReadOnly(true);
    outputRow->addWidget(chooseOutput);
    outputRow->addWidget(m_outputPath);
    layout->addWidget(output);
    layout->addLayout(MakeButtonRow(kHelpTopic));

    // Pairs the focus codes a failed check can return with the widgets to go to; OnCreate() passes
    // such a code to FocusOn().
    m_focusTargets = {{EToolFocus::InputButton, chooseInput}, {EToolFocus::OutputButton, chooseOutput},
                      {EToolFocus::FirstBox, m_first}, {EToolFocus::LastBox, m_last}};

    connect(chooseInput, &QPushButton::clicked, this, [this] {
        CPersistentFileDialog chooser("Input Interferogram", true, true, "dat", "*.dat", 0,
                                      "Collection (*.dat)|*.dat|Spectrum (*.spc)|*.spc|Background (*.bgd)|*.bgd||", this);
        // The filter in the chooser does not replace the extension check, so the path goes through
        // ChooseInput().
        if (chooser.DoModal() == IDOK) ChooseInput(chooser.GetPathName());
    });
    connect(chooseOutput, &QPushButton::clicked, this, [this] {
        CPersistentFileDialog chooser("Output Interferogram", true, false, "dat", "*.dat", 0,
                                      "Collection (*.dat)|*.dat|Background (*.bgd)|*.bgd||", this);
        if (chooser.DoModal() == IDOK) ChooseOutput(chooser.GetPathName());
    });

    // The stored choices; an input that no longer opens is dropped without a word.
    m_request.inputPath = GetProfileString(kSection, "InputFilePath");
    m_request.outputPath = GetProfileString(kSection, "OutputFilePath");
    for (int i = 0; i < 7; ++i)
        m_request.resolutions[static_cast<size_t>(i)] =
            GetProfileInt(kSection, std::string("Resolution") + InterferogramResolutionSuffix(i), 0) != 0;
    // A file that has gone since the last use is forgotten here, before UpdateInput() would try to
    // read it.
    if (!m_request.inputPath.empty() && !FileExists(m_request.inputPath)) m_request.inputPath.clear();
    // setChecked() fires the handlers that write to m_request.resolutions, so the loop reads from
    // a copy.
    const auto stored = m_request.resolutions;
    for (int i = 0; i < 7; ++i) m_boxes[static_cast<size_t>(i)]->setChecked(stored[static_cast<size_t>(i)]);
    // Has to come after the boxes are set: it clears the stored resolutions that are too fine for
    // this input. Without an input the stored choices stay as they are.
    if (!m_request.inputPath.empty()) UpdateInput();
    m_outputPath->setText(QString::fromStdString(m_request.outputPath));
}

// Reads the facts of the input file and fits the form to them. It runs for a stored path at
// opening and after each accepted choice of an input.
void CCreateInterferogramFileDialog::UpdateInput()
{
    CUserReport shown = ShownAtOnceReport();
    const SInterferogramInputInfo info = ReadInterferogramInputInfo(m_request.inputPath, shown);
    if (!info.ok) {
        m_inputPath->setText(QStringLiteral("No file selected"));
        m_resolution->setText(QStringLiteral("      "));
        // With no readable input there is no resolution to offer. Unchecking also clears the
        // request through the toggled handlers.
        for (QCheckBox* box : m_boxes) {
            box->setChecked(false);
            box->setEnabled(false);
        }
        return;
    }
    m_inputPath->setText(QString::fromStdString(m_request.inputPath));
    // The class is turned back into wavenumbers: class 0 gives 0.5, class 3 gives 0.5 x 8 = 4.0,
    // matching the texts of the check boxes.
    m_resolution->setText(QString::asprintf("%.1f", 0.5 * (1 << info.resolutionClass)));
    m_count->setText(QString::asprintf("%d", info.frameCount));
    // Each newly read input selects the whole file, so a range typed for an earlier one is
    // replaced: 120 interferograms give 1 to 120.
    m_request.first = 1;
    m_request.last = info.frameCount;
    m_first->setText(IntText(1));
    m_last->setText(IntText(info.frameCount));
    // An output cannot be finer than its input.
    for (int i = 0; i < 7; ++i) {
        QCheckBox* box = m_boxes[static_cast<size_t>(i)];
        // For an input of class 3 (4.0) the boxes 4.0 to 32.0 can be used, while 0.5, 1.0 and 2.0
        // are greyed and cleared.
        box->setEnabled(i >= info.resolutionClass);
        if (i < info.resolutionClass) box->setChecked(false);
    }
}

void CCreateInterferogramFileDialog::ChooseInput(const std::string& path)
{
    const std::string ext = LowerFileExtension(path);
    // The extension is compared in lower case and without its dot. A refused path leaves the
    // earlier input in the request and on the form.
    if (ext != "bgd" && ext != "spc" && ext != "dat") {
        ShowMessage("Invalid file extension: A bgd, dat, or spc file is required.");
        return;
    }
    m_request.inputPath = path;
    UpdateInput();
}

void CCreateInterferogramFileDialog::ChooseOutput(const std::string& path)
{
    const std::string ext = LowerFileExtension(path);
    // Unlike the input, an output may not be an spc file. The request and the box change together,
    // and only for an accepted path.
    if (ext != "bgd" && ext != "dat") {
        ShowMessage("Invalid file extension: A bgd or dat file is required.");
        return;
    }
    m_request.outputPath = path;
    m_outputPath->setText(QString::fromStdString(path));
}

void CCreateInterferogramFileDialog::OnCreate()
{
    // The numbers go straight into the request. A refused first number ends the reading before the
    // last one is looked at, and nothing is checked, stored or converted.
    if (!ReadIntBox(m_first, 1, 32767, m_request.first) || !ReadIntBox(m_last, 1, 32767, m_request.last)) return;
    CUserReport shown = ShownAtOnceReport();
    CInteractionQuestions questions;
    const SToolCheck check = CheckInterferogramRequest(m_request, shown, questions);
    // The check can put questions to the user as well as report errors. If it does not pass, the
    // dialog stays as it is, with the focus on the control concerned.
    if (!check.ok) {
        FocusOn(check.focus);
        return;
    }
    // Stored only once the request has passed the check, and before the run, so the choices are
    // kept whatever the conversion reports. The range is not stored, since it is set anew from the
    // input file.
    WriteProfileString(kSection, "InputFilePath", m_request.inputPath);
    WriteProfileString(kSection, "OutputFilePath", m_request.outputPath);
    for (int i = 0; i < 7; ++i)
        WriteProfileInt(kSection, std::string("Resolution") + InterferogramResolutionSuffix(i),
                        m_request.resolutions[static_cast<size_t>(i)] ? 1 : 0);
    BeginRun("Converting:");
    // Qt stacks override cursors, so this call needs exactly one restore after the run; an early
    // return added in between would leave the wait cursor showing.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RunCreateInterferogramFiles(m_request, Callback(), shown);
    QApplication::restoreOverrideCursor();
    EndRun();
}
