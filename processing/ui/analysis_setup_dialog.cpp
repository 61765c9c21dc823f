/*
 * Keeps the background and setup file paths, loads the setup file into the owner's set and lets OK
 * through only after the background and the algorithms have been checked. OnInitDialog settles the
 * paths and does the first read; browsing and editing replace them later. The set belongs to the
 * owner and is changed directly, so reads and edits stay in it even after Cancel. A re-read flag
 * links the steps: accept raises it before validating, and the next browse or edit then loads the
 * setup file again.
 */
#include "processing/ui/analysis_setup_dialog.h"

#include "core/spectra/data_kind.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/spectrum.h"
#include "core/util/file.h"
#include "platform/settings_store.h"
#include "platform/user_interaction.h"
#include "processing/ui/dialog_parts.h"
#include "plotting/widgets/persistent_file_dialog.h"
#include "processing/execution/algorithms_execution.h"
#include "processing/spi/signal_processing_information.h"
#include "processing/ui/signal_processing_information_dialog.h"
#include "platform/user_report.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
std::string PersistentChooser(const std::string& title, bool open, const std::string& extension,
                              const std::string& fileName, const std::string& filter)
{
    // Opening insists on an existing file; saving asks before it overwrites one.
    const unsigned flags = open ? (OFN_FILEMUSTEXIST | OFN_HIDEREADONLY) : (OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);
    CPersistentFileDialog dialog(title.c_str(), true, open, extension.c_str(), fileName.c_str(), flags, filter.c_str(),
                                 QApplication::activeWindow());
    // Cancel becomes an empty string, which the callers take as no choice made.
    return dialog.DoModal() == IDOK ? dialog.GetPathName() : std::string();
}

bool RunSignalProcessingDialog(CSpectrum* source, CSignalProcessingInformation& copy, const CFrequencyRange& range)
{
    CSignalProcessingInformationDialog dialog(source, &copy, range, false, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}
} // namespace

void CAnalysisSetupDialog::SetFileChooser(FileChooser chooser)
{
    m_fileChooser = chooser ? std::move(chooser) : FileChooser(PersistentChooser);
}

void CAnalysisSetupDialog::SetSignalProcessingEditor(SignalProcessingEditor editor)
{
    m_signalProcessingEditor = editor ? std::move(editor) : SignalProcessingEditor(RunSignalProcessingDialog);
}

CAnalysisSetupDialog::CAnalysisSetupDialog(CSpectrum* source, CSignalProcessingInformation* set, QWidget* parent)
    : QDialog(parent), m_source(source), m_set(set), m_fileChooser(PersistentChooser),
      m_signalProcessingEditor(RunSignalProcessingDialog)
{
    setWindowTitle("Analysis Setup");
    auto& c = m_controls;
    auto* background = c.Add(IDC_BACKGROUND_GROUP, new QGroupBox("Background Spectrum", this));
    auto* backgroundPath = c.Add(IDC_BACKGROUND_PATH, new QLabel("None", background));
    auto* backgroundBrowse = c.Add(IDC_BACKGROUND_BROWSE, new QPushButton("Browse...", background));
    auto* backgroundLayout = new QHBoxLayout(background);
    backgroundLayout->addWidget(backgroundPath, 1);
    backgroundLayout->addWidget(backgroundBrowse);

    auto* spi = new QGroupBox("Signal Processing Info File", this);
    auto* spiPath = c.Add(IDC_SPI_PATH, new QLabel(spi));
    auto* spiBrowse = c.Add(IDC_SPI_BROWSE, new QPushButton("Browse...", spi));
    auto* edit = c.Add(IDC_EDIT, new QPushButton("Edit...", spi));
    auto* spiLayout = new QHBoxLayout(spi);
    spiLayout->addWidget(spiPath, 1);
    spiLayout->addWidget(spiBrowse);
    spiLayout->addWidget(edit);
    for (QLabel* label : {backgroundPath, spiPath}) {
        label->setMinimumWidth(360);
        label->setFrameShape(QFrame::StyledPanel);
    }
    // With auto-default left on, Enter would press whichever of these buttons has the focus
    // instead of OK.
    for (QPushButton* button : {backgroundBrowse, spiBrowse, edit}) button->setAutoDefault(false);
    connect(backgroundBrowse, &QPushButton::clicked, this, [this] { OnBrowseBackground(); });
    connect(spiBrowse, &QPushButton::clicked, this, [this] { OnBrowseSpi(); });
    connect(edit, &QPushButton::clicked, this, [this] { OnEdit(); });

    QDialogButtonBox* box = AddOkCancelHelpButtons(*this, c, kHelpTopic);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(background);
    layout->addWidget(spi);
    layout->addWidget(box);
}

// Call this before exec: OnInitDialog passes these values to the profile lookup as defaults, so
// they count only where the profile has no entry.
void CAnalysisSetupDialog::SetInitialPaths(const std::string& spiPath, const std::string& backgroundPath)
{
    m_spiPath = spiPath;
    m_backgroundPath = backgroundPath;
}

// Reads straight into the owner's set and shows the report whether or not the read succeeded.
// Without a set or a path it returns false and shows nothing.
bool CAnalysisSetupDialog::ReadSet(const std::string& path)
{
    if (!m_set || path.empty()) return false;
    CWaitCursor wait;
    CUserReport report;
    const bool read = m_set->ReadFromFile(path, report);
    ShowUserReport(report);
    return read;
}

void CAnalysisSetupDialog::ShowPaths()
{
    auto* background = Control<QLabel>(IDC_BACKGROUND_PATH);
    const bool absorbance = m_source && m_source->GetSourceParameters().Acquisition().GetDataKind() == kKindAbsorbance;
    // Only the label is blanked for an absorbance source. The stored path keeps its value, and
    // accept still writes it to the profile.
    if (absorbance) background->setText("");
    else background->setText(m_backgroundPath.empty() ? "None" : QString::fromStdString(m_backgroundPath));
    Control<QLabel>(IDC_SPI_PATH)->setText(QString::fromStdString(m_spiPath));
}

void CAnalysisSetupDialog::OnInitDialog()
{
    // Runs once, so a later call, such as exec after an explicit OnInitDialog, does not put the
    // profile's paths over ones chosen since.
    if (m_initialised) return;
    m_initialised = true;
    m_backgroundPath = GetProfileString(kSection, kBackgroundKey, m_backgroundPath);
    m_spiPath = GetProfileString(kSection, kSpiKey, m_spiPath);
    // The set is loaded here so that OK can be pressed at once with the remembered paths, without
    // browsing first.
    if (!m_spiPath.empty()) ReadSet(m_spiPath);
    if (m_source && m_source->GetSourceParameters().Acquisition().GetDataKind() == kKindAbsorbance) {
        for (int id : {IDC_BACKGROUND_GROUP, IDC_BACKGROUND_PATH, IDC_BACKGROUND_BROWSE})
            Control<QWidget>(id)->setEnabled(false);
    }
    ShowPaths();
}

int CAnalysisSetupDialog::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CAnalysisSetupDialog::OnBrowseBackground()
{
    const std::string path =
        m_fileChooser("Select Background File", true, "bgd", "*.bgd",
                           "Interferogram (*.dat)|*.dat|Background (*.bgd)|*.bgd|Spectrum (*.spc)|*.spc||");
    if (path.empty()) return;
    m_backgroundPath = path;
    // Stays false for a path that came from the owner or the profile; validation is told the
    // difference.
    m_backgroundChosen = true;
    ShowPaths();
    // After an OK that failed validation the set is loaded afresh, so the new background is tried
    // against the set as stored in the file and not as the last validation left it.
    if (m_reRead && !m_spiPath.empty()) {
        ReadSet(m_spiPath);
        m_reRead = false;
    }
}

void CAnalysisSetupDialog::OnBrowseSpi()
{
    const std::string path = m_fileChooser("Select Signal Processing Info File", true, "spi", "*.spi",
                                                "Signal Processing Info (*.spi)|*.spi||");
    if (path.empty()) return;
    m_spiPath = path;
    ShowPaths();
    ReadSet(m_spiPath);
    // The set has just come from the chosen file, so a pending re-read would only repeat the work.
    m_reRead = false;
}

bool CAnalysisSetupDialog::ReadBackgroundParameters(CProcessingSourceParameters& parameters)
{
    CFile file;
    if (!file.Open(m_backgroundPath, CFile::modeRead | CFile::shareDenyNone)) {
        ShowMessage("Unable to open the background file " + m_backgroundPath + ".");
        return false;
    }
    CUserReport report;
    const bool read = parameters.ReadFromFile(file, m_backgroundPath, report);
    ShowUserReport(report);
    return read;
}

bool CAnalysisSetupDialog::GetProcessingRange(const CProcessingSourceParameters* background, CFrequencyRange& range)
{
    if (!m_source || !m_set) return false;
    const CProcessingSourceParameters& source = m_source->GetSourceParameters();
    if (m_set->NeedsAbsorbance(m_source) && !m_backgroundPath.empty()) {
        CProcessingSourceParameters read;
        // The file is read only when the caller has no parameters at hand. The local object is
        // declared outside this block because the pointer to it is still used for the common range
        // below.
        if (!background) {
            if (!ReadBackgroundParameters(read)) return false;
            background = &read;
        }
        range = GetCommonFrequencyRange(source, background);
        return true;
    }
    range = GetFrequencyRange(source);
    return true;
}

// Edits a copy of the set over the current processing range, takes the copy over on OK and then
// offers to save it. A No to the truncation warning or a Cancel in the editor leaves the set
// without the edits, though a pending re-read has been done by then.
void CAnalysisSetupDialog::OnEdit()
{
    CFrequencyRange range;
    // Also fails without a source or a set, so both can be used freely below.
    if (!GetProcessingRange(nullptr, range)) return;
    if (m_reRead && !m_spiPath.empty()) {
        ReadSet(m_spiPath);
        m_reRead = false;
    }
    // Fresh parameters given nothing but the source's resolution supply the full range for that
    // resolution. The warning appears when either the source's own range or the range shared with
    // the background differs from it.
    CProcessingSourceParameters full;
    full.Axis().SetResolution(m_source->GetSourceParameters().Axis().GetResolution());
    const CFrequencyRange fullRange = full.Axis().GetFrequencyRange();
    if (GetFrequencyRange(m_source->GetSourceParameters()).DiffersFromFullRange(fullRange) ||
        range.DiffersFromFullRange(fullRange)) {
        if (ShowMessage(kTruncatedText, MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes) return;
    }
    CSignalProcessingInformation copy(*m_set);
    if (!m_signalProcessingEditor(m_source, copy, range)) return;
    *m_set = copy;
    const std::string path =
        m_fileChooser("Signal Processing Info File", false, "spi", "*.spi",
                           "Signal Processing Info (*.spi)|*.spi|All Files (*.*)|*.*||");
    // The edited set is kept either way; only a file it was written to names it.
    CUserReport report;
    // An empty path skips the write. After a cancelled or failed save the setup path is empty, and
    // that also keeps later re-reads from replacing the edited set with an older file.
    m_spiPath = !path.empty() && m_set->WriteToFile(path, report) ? path : std::string();
    ShowUserReport(report);
    ShowPaths();
}

// Checks in order: a background if one is needed, its readability and range, then the algorithms.
// Each failure returns before QDialog::accept, so the dialog stays open for a correction.
void CAnalysisSetupDialog::accept()
{
    if (!m_source || !m_set) return;
    CFrequencyRange range;
    // When no absorbance has to be formed the background file is neither required nor opened, and
    // the range is the source's own.
    if (!m_set->NeedsAbsorbance(m_source)) {
        if (!GetProcessingRange(nullptr, range)) return;
    } else {
        auto* browse = Control<QWidget>(IDC_BACKGROUND_BROWSE);
        if (m_backgroundPath.empty()) {
            ShowMessage(kNoBackgroundText);
            browse->setFocus(Qt::OtherFocusReason);
            return;
        }
        CProcessingSourceParameters background;
        // The order matters: the check needs parameters that have been read. Either failure puts
        // the focus on the browse button, ready for another file.
        if (!ReadBackgroundParameters(background) ||
            (m_backgroundCheck && !m_backgroundCheck(background, m_source->GetSourceParameters()))) {
            browse->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Passing the parameters already read saves opening the background file a second time.
        if (!GetProcessingRange(&background, range)) return;
    }
    // Raised before validation so that it holds after a failure too: the next edit or background
    // choice then reloads the setup file. If the setup path is empty there is nothing to reload,
    // and the flag stays up until a setup file is chosen.
    m_reRead = true;
    CUserReport report;
    const bool valid = m_set->ValidateAlgorithms(m_source, &range, m_backgroundChosen, report);
    ShowUserReport(report);
    if (!valid) return;
    QDialog::accept();
    // Reached only after every check has passed, so cancelled or rejected paths never replace the
    // remembered ones.
    WriteProfileString(kSection, kBackgroundKey, m_backgroundPath);
    WriteProfileString(kSection, kSpiKey, m_spiPath);
}

// The paths go in as starting values and come back only on OK; after Cancel the caller's strings
// are untouched. Each run builds a new dialog, so the background check has to be handed over again
// and no background counts as chosen at the start.
bool CAnalysisSetupDialogRunner::Run(CSignalProcessingInformation& set, CSpectrum* source, std::string& spiPath,
                                     std::string& backgroundPath)
{
    CAnalysisSetupDialog dialog(source, &set, QApplication::activeWindow());
    dialog.SetBackgroundCheck(m_check);
    dialog.SetInitialPaths(spiPath, backgroundPath);
    if (dialog.exec() != QDialog::Accepted) return false;
    spiPath = dialog.GetSignalProcessingInformationFilePath();
    backgroundPath = dialog.GetBackgroundFilePath();
    return true;
}
