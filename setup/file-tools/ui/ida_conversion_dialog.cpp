/*
 * Lets the user pick a data file, an SPC file, a format and a frame range, and runs the
 * conversion. The constructor builds the widgets and then restores the last choices from the
 * settings under kSection. A new input goes through ChooseInput to UpdateInput, which reads the
 * file's header and resets the range to the whole file. OnCreate moves the typed frame numbers
 * into the members, checks everything, saves the choices and calls CSpcWriter between BeginRun and
 * EndRun.
 */
#include "setup/file-tools/ui/ida_conversion_dialog.h"

#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/spc_writer.h"
#include "core/util/kav_file.h"
#include "platform/settings_store.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"
#include "plotting/widgets/persistent_file_dialog.h"
#include "platform/user_report.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

// timeZone is kept as a plain pointer and not owned, so it must stay valid for as long as OnCreate
// can run. Null is allowed and is passed on to the converter as it is.
CIdaConversion::CIdaConversion(QWidget* parent, const CProgressDisplay* progress, const CSelectedTimeZone* timeZone)
    : CToolDialog(parent, progress), m_timeZone(timeZone)
{
    setWindowTitle(QStringLiteral("Convert Sorvane to Grams"));
    auto* layout = new QVBoxLayout(this);
    auto* input = new QGroupBox(QStringLiteral("Input Sorvane file"), this);
    auto* inputGrid = new QGridLayout(input);
    auto* chooseInput = new QPushButton(QStringLiteral("Select Input File..."), input);
    m_inputBox = new QLineEdit(input);
    m_inputBox->setReadOnly(true);
    m_count = new QLabel(input);
    inputGrid->addWidget(chooseInput, 0, 0);
    inputGrid->addWidget(m_inputBox, 0, 1);
    inputGrid->addWidget(new QLabel(QStringLiteral("Frames in this file:"), input), 1, 0);
    inputGrid->addWidget(m_count, 1, 1);
    layout->addWidget(input);

    auto* output = new QGroupBox(QStringLiteral("Output file"), this);
    auto* outputRow = new QHBoxLayout(output);
    auto* chooseOutput = new QPushButton(QStringLiteral("Select Output File..."), output);
    m_outputBox = new QLineEdit(output);
    m_outputBox->setReadOnly(true);
    outputRow->addWidget(chooseOutput);
    outputRow->addWidget(m_outputBox);
    layout->addWidget(output);

    auto* types = new QGroupBox(QStringLiteral("Output File Type"), this);
    auto* typeRow = new QHBoxLayout(types);
    m_labCalc = new QRadioButton(QStringLiteral("LabCalc"), types);
    m_grams = new QRadioButton(QStringLiteral("Grams"), types);
    m_macintosh = new QRadioButton(QStringLiteral("GRAMS for Macintosh"), types);
    typeRow->addWidget(m_labCalc);
    typeRow->addWidget(m_grams);
    typeRow->addWidget(m_macintosh);
    layout->addWidget(types);

    auto* frames = new QGroupBox(QStringLiteral("Frames To Copy"), this);
    auto* frameRow = new QHBoxLayout(frames);
    m_first = new QLineEdit(frames);
    m_last = new QLineEdit(frames);
    frameRow->addWidget(new QLabel(QStringLiteral("First:"), frames));
    frameRow->addWidget(m_first);
    frameRow->addWidget(new QLabel(QStringLiteral("Last:"), frames));
    frameRow->addWidget(m_last);
    layout->addWidget(frames);
    layout->addLayout(MakeButtonRow(kHelpTopic));
    m_chooseInput = chooseInput;
    m_chooseOutput = chooseOutput;

    // These codes are both stored in the settings and handed to the converter, so they must keep
    // their meaning: 0 LabCalc, 1 Macintosh, 2 Grams. They do not follow the order of the buttons
    // on screen.
    connect(m_labCalc, &QRadioButton::clicked, this, [this] { m_outputType = 0; });
    connect(m_macintosh, &QRadioButton::clicked, this, [this] { m_outputType = 1; });
    connect(m_grams, &QRadioButton::clicked, this, [this] { m_outputType = 2; });
    connect(chooseInput, &QPushButton::clicked, this, [this] {
        CPersistentFileDialog chooser("Input Sorvane file", true, true, "dat", "*.dat", 0,
                                      "Collection (*.dat)|*.dat|Background (*.bgd)|*.bgd||", this);
        if (chooser.DoModal() == IDOK) ChooseInput(chooser.GetPathName());
    });
    connect(chooseOutput, &QPushButton::clicked, this, [this] {
        CPersistentFileDialog chooser("Output file", true, false, "spc", "*.spc", 0, "Spectrum (*.spc)|*.spc||", this);
        if (chooser.DoModal() == IDOK) ChooseOutput(chooser.GetPathName());
    });

    m_inputPath = GetProfileString(kSection, "InputFilePath");
    m_outputPath = GetProfileString(kSection, "OutputFilePath");
    m_outputType = GetProfileInt(kSection, "OutputFileType", 2);
    m_startFrame = GetProfileInt(kSection, "StartFrame", 0);
    m_endingFrame = GetProfileInt(kSection, "EndingFrame", 0);
    m_first->setText(QString::number(m_startFrame));
    m_last->setText(QString::number(m_endingFrame));
    // The stored file may have gone since the last time. If it cannot be opened, the path is
    // dropped without a message, and Create then asks for an input file. If it can, the probe lets
    // go of it before UpdateInput opens it again.
    if (!m_inputPath.empty()) {
        CKavFile probe;
        if (probe.Open(m_inputPath, CFile::modeRead | CFile::shareDenyNone)) {
            probe.Abort();
            UpdateInput();
        } else {
            m_inputPath.clear();
        }
    }
    m_outputBox->setText(QString::fromStdString(m_outputPath));
    // The member keeps the stored value until a button is pressed.
    (m_outputType == 2 ? m_grams : m_outputType == 0 ? m_labCalc : m_macintosh)->setChecked(true);
}

QRadioButton* CIdaConversion::TypeButton(int type) const
{
    return type == 0 ? m_labCalc : type == 1 ? m_macintosh : m_grams;
}

// Reads the header of m_inputPath and refreshes the path box, the count and the frame range
// together. On any failure it returns before touching them, so the boxes keep what they showed.
void CIdaConversion::UpdateInput()
{
    CKavFile file;
    if (!file.Open(m_inputPath, CFile::modeRead | CFile::shareDenyNone)) return;
    CProcessingSourceParameters header;
    CUserReport report;
    const bool read = header.ReadFromFile(file, m_inputPath, report);
    // Shown before the result is tested, so that messages reach the user whether or not the header
    // could be read.
    ShowUserReport(report);
    if (!read) return;
    file.Abort();
    const int frames = header.Acquisition().GetStopScan();
    if (frames > 0) {
        m_inputBox->setText(QString::fromStdString(m_inputPath));
        m_count->setText(QString::asprintf("%d", frames));
        // Frames are counted from 1 here: a file with 250 frames gives a range of 1 to 250. This
        // replaces the range loaded from the settings as well as anything typed for an earlier
        // file.
        m_startFrame = 1;
        m_endingFrame = frames;
        m_first->setText(QString::number(m_startFrame));
        m_last->setText(QString::number(m_endingFrame));
    } else {
        ShowMessage("File: " + m_inputPath + " has no interferogram data.");
    }
}

void CIdaConversion::ChooseInput(const std::string& path)
{
    const std::string ext = LowerFileExtension(path);
    // A refused extension returns before m_inputPath is assigned, so the earlier choice stays in
    // force.
    if (ext != "bgd" && ext != "dat") {
        ShowMessage("Invalid file extension: A bgd, or dat file is required.");
        return;
    }
    m_inputPath = path;
    UpdateInput();
}

void CIdaConversion::ChooseOutput(const std::string& path)
{
    if (LowerFileExtension(path) != "spc") {
        ShowMessage("Invalid file extension: A spc file is required.");
        return;
    }
    m_outputPath = path;
    m_outputBox->setText(QString::fromStdString(path));
}

// Shows the text and puts the focus on the widget to correct. Line edits also get their text
// selected, so typing replaces the bad value; for a button the cast gives null and that step is
// skipped.
bool CIdaConversion::Refuse(const char* text, QWidget* focus)
{
    ShowMessage(text);
    focus->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(focus)) edit->selectAll();
    return false;
}

void CIdaConversion::OnCreate()
{
    bool firstOk = false, lastOk = false;
    // An empty box or text such as "12a" leaves the flag false, which tells it apart from a typed
    // 0.
    const int start = m_first->text().trimmed().toInt(&firstOk);
    const int end = m_last->text().trimmed().toInt(&lastOk);
    if (!firstOk) {
        Refuse("Invalid Frame Numbers Selected", m_first);
        return;
    }
    if (!lastOk) {
        Refuse("Invalid Frame Numbers Selected", m_last);
        return;
    }
    // Set before the remaining checks, so GetStartFrame and GetEndingFrame give the typed numbers
    // even when a later check refuses them.
    m_startFrame = start;
    m_endingFrame = end;
    if (m_inputPath.empty()) {
        Refuse("An input interferogram file must be specified.", m_chooseInput);
        return;
    }
    if (m_outputPath.empty()) {
        Refuse("An output interferogram file must be specified.", m_chooseOutput);
        return;
    }
    if (m_endingFrame < m_startFrame) {
        Refuse("The first interferogram specified is larger than the last interferogram specified. The first "
               "interferogram specified must be less than or equal to the last interferogram specified. ",
               m_last);
        return;
    }
    // The order test above does not catch this: -3 to 5 is in order, but is refused here because
    // of its first frame.
    if (m_startFrame < 0) {
        Refuse("Invalid Frame Numbers Selected", m_first);
        return;
    }
    if (m_endingFrame < 0) {
        Refuse("Invalid Frame Numbers Selected", m_last);
        return;
    }
    // Tested before the replace question; otherwise a Yes there could agree to overwrite the very
    // file that is to be read.
    if (IsSameFile(m_inputPath, m_outputPath)) {
        Refuse("The input and output file paths are the same. The output file path must be different than the input "
               "file path.",
               m_chooseOutput);
        return;
    }
    if (FileExists(m_outputPath)
        && UserInteraction().ShowMessageBox(m_outputPath + "\nThis file already exists.\n\nReplace existing file?",
                                            MessageButtons::YesNo, MessageIcon::Question)
               != MessageAnswer::Yes)
        return;
    // Saved before the run, so the choices come back next time even if the conversion fails or is
    // stopped.
    WriteProfileString(kSection, "InputFilePath", m_inputPath);
    WriteProfileString(kSection, "OutputFilePath", m_outputPath);
    WriteProfileInt(kSection, "OutputFileType", m_outputType);
    WriteProfileInt(kSection, "StartFrame", m_startFrame);
    WriteProfileInt(kSection, "EndingFrame", m_endingFrame);
    BeginRun("Converting:");
    CUserReport report;
    const bool converted =
        CSpcWriter::ConvertIdaFileToSpc(m_inputPath, m_outputPath, &Callback(), static_cast<int16_t>(m_startFrame),
                                        static_cast<int16_t>(m_endingFrame), m_outputType, true, m_timeZone, report);
    ShowUserReport(report);
    // Read before EndRun, so the messages below do not depend on the state in which EndRun leaves
    // the callback. A stop is then tested ahead of converted, so a partial file is not announced
    // as created.
    const bool stopped = Callback().IsCancelled();
    EndRun();
    // A failure has said why already; a finished or stopped run says what it left where.
    if (stopped)
        ShowStatusMessage("Conversion stopped: " + m_outputPath + " holds only part of its frames", true);
    else if (converted)
        ShowStatusMessage("SPC file created: " + m_outputPath, true);
}
