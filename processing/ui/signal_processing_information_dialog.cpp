/*
 * Edits a signal processing set in place: resolution, phase correction and the choice and setup of
 * algorithms. OnInitDialog copies the set's state into the controls, and from then on each click
 * changes the set at once. With a changeable resolution the source changes too, and the range used
 * for validation is taken from it again. OK validates the selected algorithms before closing;
 * Cancel restores the source but not the set, so callers pass a copy they can drop.
 */
#include "processing/ui/signal_processing_information_dialog.h"

#include "core/util/toolbar_progress_meter_callback.h"
#include "core/spectra/spectrum.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "processing/ui/dialog_parts.h"
#include "processing/chemical-setup-document/chemical_setup_document.h"
#include "processing/spi/signal_processing_information.h"
#include "processing/ui/algorithms_list_box.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const CStringTableRegistration kTexts{{2099, "Internal application error."}};
// Indexed by the set's resolution index, each label doubling the one before: index 0 is 0.5 and
// index 3 is 0.5 x 8 = 4.0. The constructor reads one entry for each index up to
// kMaxResolutionIndex, so the two must be changed together.
const char* const kResolutionLabels[] = {"0.5", "1.0", "2.0", "4.0", "8.0", "16.0", "32.0"};
} // namespace

CSignalProcessingInformationDialog::CSignalProcessingInformationDialog(CSpectrum* source,
                                                                       CSignalProcessingInformation* set,
                                                                       const CFrequencyRange& range,
                                                                       bool resolutionChangeable, QWidget* parent)
    : QDialog(parent), m_source(source), m_set(set), m_range(range), m_resolutionChangeable(resolutionChangeable),
      m_list(new CAlgorithmsListBox(this))
{
    if (!source) ShowMessage("CSignalProcessingDialog: A processing source spectrum object must be supplied");
    if (!set) ShowMessage("CSignalProcessingDialog: A signal processing information object must be supplied");
    // Taken before any button can change the source, so that reject has the starting parameters to
    // put back.
    if (source) m_originalSource = source->GetSourceParameters();
    setWindowTitle("Signal Processing");
    auto& c = m_controls;

    auto* resolution = new QGroupBox("Resolution (cm-1)", this);
    auto* resolutionLayout = new QVBoxLayout(resolution);
    auto* resolutionGroup = new QButtonGroup(this);
    for (int index = 0; index <= kMaxResolutionIndex; ++index) {
        auto* radio = c.Add(IDC_RESOLUTION_FIRST + index, new QRadioButton(kResolutionLabels[index], resolution));
        resolutionGroup->addButton(radio, index);
        resolutionLayout->addWidget(radio);
        // The clicked signal comes from the user and not from setChecked, so filling the controls
        // in OnInitDialog leaves the set and the source as they are.
        connect(radio, &QRadioButton::clicked, this, [this, index] { OnResolution(index); });
    }
    auto* phase = new QGroupBox("Phase Correction", this);
    auto* phaseLayout = new QVBoxLayout(phase);
    auto* forman = c.Add(IDC_FORMAN, new QRadioButton("Forman", phase));
    auto* mertz = c.Add(IDC_MERTZ, new QRadioButton("Mertz", phase));
    phaseLayout->addWidget(forman);
    phaseLayout->addWidget(mertz);
    connect(forman, &QRadioButton::clicked, this, [this] { OnForman(); });
    connect(mertz, &QRadioButton::clicked, this, [this] { OnMertz(); });

    auto* algorithms = new QGroupBox("Algorithms To Perform", this);
    auto* algorithmsLayout = new QVBoxLayout(algorithms);
    c.Add(IDC_ALGORITHMS, m_list);
    m_list->setMinimumSize(260, 170);
    auto* setup = c.Add(IDC_SETUP, new QPushButton("Setup...", algorithms));
    // Keeps Enter on OK even while this button has the focus.
    setup->setAutoDefault(false);
    algorithmsLayout->addWidget(m_list);
    algorithmsLayout->addWidget(setup, 0, Qt::AlignLeft);
    connect(setup, &QPushButton::clicked, this, [this] { OnSetup(); });
    connect(m_list, &CListBoxOfCheckBoxes::CheckToggled, this, [this](int row) { ToggleRow(row); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { ToggleRow(m_list->row(item)); });

    QDialogButtonBox* box = AddOkCancelHelpButtons(*this, c, kHelpTopic);

    auto* left = new QVBoxLayout;
    left->addWidget(resolution);
    left->addWidget(phase);
    left->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(algorithms, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(box);
}

void CSignalProcessingInformationDialog::OnInitDialog()
{
    // Without a set the flag stays down and the controls stay unfilled.
    if (m_initialised || !m_set) return;
    m_initialised = true;
    const int index = m_set->GetResolutionIndex();
    if (auto* radio = Control<QRadioButton>(IDC_RESOLUTION_FIRST + index)) radio->setChecked(true);
    for (int i = 0; i <= kMaxResolutionIndex; ++i)
        Control<QRadioButton>(IDC_RESOLUTION_FIRST + i)->setEnabled(m_resolutionChangeable);
    // Both Forman methods (one and two passes) show as Forman; the method stays as the set has
    // it until a phase button is pressed.
    const int method = m_set->GetPhaseCorrectionMethod();
    Control<QRadioButton>(method == kPhaseMertz ? IDC_MERTZ : IDC_FORMAN)->setChecked(true);
    m_list->Fill(m_set);
    // Gives Setup a row to act on from the start; with no current row OnSetup does nothing.
    if (m_list->count() > 0) m_list->setCurrentRow(0);
}

int CSignalProcessingInformationDialog::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

// Stores the resolution in the set and, where it may be changed, in the source as well. The range
// is read last because it depends on the source's new axis, and the later validations use it.
void CSignalProcessingInformationDialog::OnResolution(int index)
{
    if (!m_set) return;
    m_set->SetResolutionIndex(index);
    if (m_resolutionChangeable && m_source) {
        CUserReport report;
        SetSourceResolutionIndex(m_source, index, report);
        ShowUserReport(report);
        m_sourceChanged = true;
        m_range = m_source->GetSourceParameters().Axis().GetFrequencyRange();
    }
}

void CSignalProcessingInformationDialog::OnForman()
{
    if (m_set) m_set->SetPhaseCorrectionMethod(kPhaseFormanOnePass);
}

void CSignalProcessingInformationDialog::OnMertz()
{
    if (m_set) m_set->SetPhaseCorrectionMethod(kPhaseMertz);
}

// Runs the row's setup and, if that asks for it, validates the algorithm over the current range.
// The result says only that the row had an algorithm: it is true even when Setup asks for no
// validation or the validation fails.
bool CSignalProcessingInformationDialog::RunSetup(int row, bool selecting)
{
    CAlgorithm* algorithm = m_list->GetAlgorithm(row);
    if (!algorithm) {
        ShowErrorWithLocation(2099, __FILE__, __LINE__);
        return false;
    }
    bool validate = false;
    if (selecting) {
        // The wait cursor covers only the Setup call and is gone before any report is shown.
        CWaitCursor wait;
        validate = algorithm->Setup(m_source, true);
    } else {
        validate = algorithm->Setup(m_source, false);
    }
    // Shown and cleared before validation, so the second report holds only what Validate adds.
    ShowAndClearUserReport(algorithm->Report());
    if (validate) {
        ShowStatusMessage("Validating " + algorithm->GetName() + " parameters ...", true);
        CToolBarProgressMeterCallback progress(m_set->GetProgressDisplay());
        // The outcome is not used here. An algorithm that is still selected and not valid is taken
        // up again by ValidateForOk when OK is pressed.
        algorithm->Validate(m_source, &m_range, progress);
        ShowAndClearUserReport(algorithm->Report());
        ShowStatusMessage("");
    }
    return true;
}

void CSignalProcessingInformationDialog::ToggleRow(int row)
{
    CAlgorithm* algorithm = m_list->GetAlgorithm(row);
    if (!algorithm) {
        ShowErrorWithLocation(2099, __FILE__, __LINE__);
        m_list->viewport()->update();
        return;
    }
    // The row keeps no check state of its own: GetCheck asks the algorithm. Selecting therefore
    // goes through its setup, and the repaint shows whatever state that left.
    if (algorithm->IsSelected())
        algorithm->Deselect();
    else
        RunSetup(row, true);
    m_list->viewport()->update();
}

void CSignalProcessingInformationDialog::OnSetup()
{
    const int row = m_list->currentRow();
    if (row < 0) return;
    RunSetup(row, false);
    m_list->viewport()->update();
}

// Validates the selected algorithms that the pass picks out and returns false as soon as the user
// declines to go on after a failure. The first pass takes those that must be revalidated whatever
// their state, the second those that are not valid. An algorithm that failed the first pass and is
// still invalid is therefore validated, and asked about, again. The caller makes sure there is a
// set.
bool CSignalProcessingInformationDialog::ValidateForOk(bool mustRevalidatePass)
{
    for (int index = 0; index < m_set->GetAlgorithmCount(); ++index) {
        CAlgorithm* algorithm = m_set->GetAlgorithm(index);
        if (!algorithm || !algorithm->IsSelected()) continue;
        if (mustRevalidatePass ? !algorithm->MustRevalidate() : algorithm->IsValid()) continue;
        CToolBarProgressMeterCallback progress(m_set->GetProgressDisplay());
        const bool valid = algorithm->Validate(m_source, &m_range, progress);
        ShowAndClearUserReport(algorithm->Report());
        if (valid) continue;
        // Rows and indexes differ once an algorithm is hidden: with index 1 hidden, index 2 is in
        // row 1. A hidden algorithm has no row, so the current row then stays where it is.
        const int row = m_list->FindRow(index);
        if (row >= 0) m_list->setCurrentRow(row);
        m_list->viewport()->update();
        if (ShowMessage(kProceedText, MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes) return false;
    }
    return true;
}

void CSignalProcessingInformationDialog::accept()
{
    if (!m_set) return;
    const CAlgorithm* network = m_set->GetAlgorithm(kNeuralNetworkIndex);
    const CAlgorithm* cls = m_set->GetAlgorithm(kClsIndex);
    // A missing CLS algorithm counts as not selected, so a selected neural network is refused in
    // that case too.
    if (network && network->IsSelected() && !(cls && cls->IsSelected())) {
        ShowMessage(kNeuralNetworkWithoutClsText);
        return;
    }
    // A No in the first pass skips the second and keeps the dialog open.
    if (!ValidateForOk(true) || !ValidateForOk(false)) return;
    QDialog::accept();
}

// Escape and the window's close button also end up here. The set's changes are not undone.
void CSignalProcessingInformationDialog::reject()
{
    // A resolution button changed the source at once; Cancel gives it back its axis.
    if (m_sourceChanged && m_source && m_originalSource) m_source->GetSourceParameters() = *m_originalSource;
    QDialog::reject();
}
