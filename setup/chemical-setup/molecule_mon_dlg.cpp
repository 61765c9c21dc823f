/*
 * Runs the top-level dialog for a chemical setup: it holds its own copies of the chemicals and
 * regions, lends them to two sub-dialogs for editing in place, and gives back the result on
 * request. The caller runs LoadFromClsInput, then exec, and after OK reads StoreInto and the
 * modified flag. A cancelled sub-dialog is undone through DiscardChangesSince, while an accepted
 * chemical form leads to a region list rebuilt from the chemicals' own entries. The setup-complete
 * flag follows these edits and decides whether OK may close the dialog.
 */
#include "setup/chemical-setup/molecule_mon_dlg.h"

#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "plotting/widgets/help_topic.h"
#include "processing/cls_setup/cls_setup_editor.h"
#include "setup/chemical-setup/interferent_dialog.h"
#include "setup/chemical-setup/mol_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The numbers must match those that OnChemicals and accept pass to LoadStringResource.
const CStringTableRegistration kMonitorTexts{
    {59145, "No chemicals selected for setup."},
    {59146, "Chemical setup is NOT complete.\nAt least one chemical must be selected for concentration."},
};
} // namespace

// The source parameters and the database are kept as references, so both must outlive the dialog.
CMoleculeMonDlg::CMoleculeMonDlg(const CProcessingSourceParameters& sourceParameters, CChemicalDatabase& database,
                                 QWidget* parent)
    : QDialog(parent), m_sourceParameters(sourceParameters), m_database(database)
{
    setWindowTitle(QStringLiteral("Chemical Setup"));
    m_chemicalsButton = m_controls.Add(IDC_CHEMICALS, new QPushButton("Chemicals...", this));
    m_analysisRegionsButton = m_controls.Add(IDC_ANALYSIS_REGIONS, new QPushButton("Analysis Regions...", this));
    auto* clear = m_controls.Add(IDC_CLEAR_SETUP, new QPushButton("Clear Setup", this));
    m_useTo16 = m_controls.Add(
        IDC_USE_TO16, new QCheckBox("Use TO-16 detection limits instead of calculated detection limits", this));
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);
    auto* help = new QPushButton("&Help", this);
    ok->setDefault(true);
    connect(m_chemicalsButton, &QPushButton::clicked, this, [this] { OnChemicals(); });
    connect(m_analysisRegionsButton, &QPushButton::clicked, this, [this] { OnAnalysisRegions(); });
    connect(clear, &QPushButton::clicked, this, [this] { OnClearSetup(); });
    connect(ok, &QPushButton::clicked, this, &CMoleculeMonDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CMoleculeMonDlg::reject);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, kHelpTopic); });

    // The inner layouts are created without a parent; addLayout hands each one to the layout set
    // on the dialog, which then owns it.
    auto* commands = new QVBoxLayout;
    commands->addWidget(m_chemicalsButton);
    commands->addWidget(m_analysisRegionsButton);
    commands->addWidget(clear);
    commands->addStretch();
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(commands);
    top->addStretch();
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_useTo16);
}

CMoleculeMonDlg::~CMoleculeMonDlg() = default;

// Call it before exec, because OnInitDialog derives the complete flag and the button state from
// the chemicals loaded here.
void CMoleculeMonDlg::LoadFromClsInput(const CClsSetupDialogData& setup)
{
    m_regions.clear();
    for (const CSpectralRegion& region : setup.regions) m_regions.emplace_back(region.GetStart(), region.GetEnd());
    m_chemicals.clear();
    for (const CMolSetup& chemical : setup.chemicals) {
        m_chemicals.emplace_back();
        m_chemicals.back().Assign(chemical);
    }
    m_useTo16->setChecked(setup.to16);
    // Kept so that accept can tell whether the user changed the choice.
    m_bLoadedTo16 = setup.to16;
}

void CMoleculeMonDlg::OnInitDialog()
{
    m_bSetupComplete = !m_chemicals.empty();
    if (m_chemicals.empty()) m_analysisRegionsButton->setEnabled(false);
    m_bModified = false;
}

// Initialisation happens here, before the modal loop starts, so opening the dialog by show() would
// leave the flags and the button unset.
int CMoleculeMonDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CMoleculeMonDlg::StoreInto(CClsSetupDialogData& setup) const
{
    setup.chemicals.clear();
    for (const CPreliminaryClsSetup& chemical : m_chemicals) {
        setup.chemicals.emplace_back();
        setup.chemicals.back().Assign(chemical);
    }
    setup.regions = m_regions;
    setup.to16 = GetUseTo16();
}

bool CMoleculeMonDlg::GetUseTo16() const { return m_useTo16->isChecked(); }

// The :: is needed: inside the class the member's name hides the free function, and the
// three-argument call would not compile.
void CMoleculeMonDlg::RebuildRegionList(bool deleteUnprocessed)
{
    ::RebuildRegionList(m_chemicals, m_regions, deleteUnprocessed);
}

void CMoleculeMonDlg::OnChemicals()
{
    CMolForm form(m_sourceParameters, m_database, this);
    form.SetLists(&m_chemicals, &m_regions);
    // New entries are appended behind this count, so on Cancel everything from this position on is
    // dropped.
    const std::size_t before = m_chemicals.size();
    if (form.exec() != QDialog::Accepted) {
        DiscardChangesSince(m_chemicals, before);
        return;
    }
    RebuildRegionList(form.GetDeleteUnprocessedRegions());
    if (!m_chemicals.empty()) {
        m_bSetupComplete = true;
        m_bModified = form.GetChanged();
        // Chemicals without a single region still count as a complete setup, but there is no grid
        // to edit, so the button stays off.
        m_analysisRegionsButton->setEnabled(!m_regions.empty());
    } else {
        ShowMessage(LoadStringResource(59145));
        m_analysisRegionsButton->setEnabled(false);
        m_bSetupComplete = false;
    }
}

void CMoleculeMonDlg::OnAnalysisRegions()
{
    CInterferentDialog dialog(m_sourceParameters, m_database, this);
    dialog.SetLists(&m_chemicals, &m_regions);
    // The flag goes in and is read back after OK, so an earlier change is not lost when the grid
    // itself changes nothing.
    dialog.SetModified(m_bModified);
    const std::size_t before = m_chemicals.size();
    if (dialog.exec() != QDialog::Accepted) {
        DiscardChangesSince(m_chemicals, before);
        return;
    }
    if (dialog.GetDeleteUnprocessedRegions()) RebuildRegionList(true);
    m_bModified = dialog.IsModified();
    if (m_chemicals.empty() || m_regions.empty()) {
        m_analysisRegionsButton->setEnabled(false);
        m_bSetupComplete = false;
    }
}

// Takes effect at once on the dialog's copies. OK is then refused until OnChemicals ends with at
// least one chemical.
void CMoleculeMonDlg::OnClearSetup()
{
    m_chemicals.clear();
    m_regions.clear();
    m_analysisRegionsButton->setEnabled(false);
    m_bSetupComplete = false;
}

void CMoleculeMonDlg::accept()
{
    if (!m_bSetupComplete) {
        ShowMessage(LoadStringResource(59146));
        return;
    }
    // Only ever sets the flag: ticking the box and unticking it again leaves the flag as the other
    // edits made it.
    if (GetUseTo16() != m_bLoadedTo16) m_bModified = true;
    QDialog::accept();
}
