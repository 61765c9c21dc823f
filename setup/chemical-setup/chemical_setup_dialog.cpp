/*
 * Supplies what the chemical setup dialogs have in common: message texts, buttons, the combo box
 * of database names, the database-state radios and the stored choice of deleting unprocessed
 * regions. The owner calls SetLists and then exec, which has the derived dialog fill itself
 * through OnInitDialog and does not open the window when that fails. The methods that read the
 * database show the failure themselves and return false or nothing, so a caller just stops.
 * Controls are kept in m_controls under their ids, and a derived dialog must have added those that
 * a shared method uses.
 */
#include "setup/chemical-setup/chemical_setup_dialog.h"

#include "platform/settings_store.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "plotting/widgets/help_topic.h"
#include "plotting/widgets/persistent_file_dialog.h"
#include "setup/chemical-database/chemical_database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace {
// The texts of both dialogs.
const CStringTableRegistration kTexts{
    {2015, "Trigger alarm value must be greater than or equal to zero."},
    {2016, "Warning alarm value must be greater than or equal to zero"},
    {2017, "Concentration pathlength product must be greater than 0.0"},
    {2018, "Chemical name is too long.\nPlease limit to %1 characters."},
    {2030, "Invalid entry.\nPlease enter a number within the range of 0.0 to %1."},
    {2065, "%1 has already been added."},
    {59150, "No chemicals have been selected to add"},
    {59151, "Please enter no more than 30 characters for the chemical name."},
    {59153, "Please enter a path for the chemical selected."},
    {59154, "The trigger alarm value must be greater than the warning alarm value."},
    {59155, "The M value must be less than or equal to the N value"},
    {59156, "Please enter the regions in which you would like the chemical to be  processed. "},
    {59158, "Unable to add chemical.\n\nThe maximum number of chemicals for setup has been reached."},
    {59159, "Unable to add chemical.\n\nThe maximum number of regions for setup has been reached."},
    {59160, "No chemicals have been selected to delete."},
    {59161, "Invalid region entered. Please try again."},
    {59162, "The start region must be less than the end region."},
    {59163, "The region is already part of the region list."},
    {59164, "No region selected to selete."},
    {59167, "No cell selected."},
    {59168, "Please enter only one character: 'C' or 'I'"},
    {59169, "Invalid entry: Please enter either a:\nC for concentration \n         or\nI for interferrant."},
    {59180, "No chemicals are currently listed to select."},
};

const char* const kSection = "ClsSetup";
const char* const kDeleteRegionsEntry = "DeleteRegionsNotProcessedForConcentration";
} // namespace

// Replaces just the first "%1"; a text without one comes back unchanged. SetupText(2065, "Ozone")
// gives "Ozone has already been added."
std::string SetupText(unsigned id, const std::string& argument)
{
    std::string text = LoadStringResource(id);
    const auto at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, argument);
    return text;
}

// The source parameters and the database are kept by reference and must outlive the dialog. The
// choice of deleting regions comes from the stored profile and is on when nothing has been stored
// yet.
CChemicalSetupDialog::CChemicalSetupDialog(const char* title, const CProcessingSourceParameters& sourceParameters,
                                           CChemicalDatabase& database, QWidget* parent)
    : QDialog(parent), m_sourceParameters(sourceParameters), m_units(sourceParameters), m_database(database)
{
    setWindowTitle(QString::fromLatin1(title));
    m_bDeleteUnprocessedRegions = GetProfileInt(kSection, kDeleteRegionsEntry, 1) != 0;
}

CChemicalSetupDialog::~CChemicalSetupDialog() { SilenceControls(this); }

void CChemicalSetupDialog::SetLists(CPreliminaryClsSetupList* chemicals, CSpectralRegionList* regions)
{
    m_pChemicals = chemicals;
    m_pRegions = regions;
}

int CChemicalSetupDialog::exec()
{
    if (!OnInitDialog()) {
        // The result is set as well as returned, so that result() agrees with exec() although the
        // window never opened.
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

QComboBox* CChemicalSetupDialog::AddNameList(int id)
{
    auto* names = m_controls.Add(id, new QComboBox(this));
    names->setEditable(true);
    names->setInsertPolicy(QComboBox::NoInsert);
    ActivateOnSelectionOnly(names);
    return names;
}

std::vector<QPushButton*> CChemicalSetupDialog::AddDialogButtons(unsigned helpTopic)
{
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);
    auto* help = new QPushButton("Help", this);
    // Qt makes push buttons in a dialog auto-default, so without this Enter in a field could press
    // one of them.
    for (QPushButton* button : {ok, cancel, help}) button->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this, helpTopic] { ShowHelpTopic(this, helpTopic); });
    return {ok, cancel, help};
}

bool CChemicalSetupDialog::FillDatabaseNames(QComboBox* names)
{
    std::vector<std::string> found;
    // The names are read before the combo box is cleared, so a failed read leaves its list as it
    // was.
    if (!m_database.ListChemicalNames(found)) {
        CChemicalDatabase::ShowOpenFailure();
        return false;
    }
    const QSignalBlocker hold(names);
    names->clear();
    for (const std::string& name : found) AddSortedName(names, name);
    return true;
}

std::optional<std::string> CChemicalSetupDialog::LookUpChosenChemical(QComboBox* names,
                                                                     const std::function<void()>& prepare)
{
    if (!m_database.PrepareChemicalLookUp()) {
        CChemicalDatabase::ShowOpenFailure();
        return std::nullopt;
    }
    if (names->count() == 0) {
        ShowMessage(SetupText(59180));
        return std::nullopt;
    }
    if (prepare) prepare();
    // Without a selection the first name is taken. The name is written back as the edit text, so
    // anything typed there gives way to the item that is looked up.
    const int index = std::max(names->currentIndex(), 0);
    const std::string name = names->itemText(index).toStdString();
    SelectComboRow(names, index);
    names->setEditText(QString::fromStdString(name));
    if (!m_database.LookUpChemical(name)) {
        CChemicalDatabase::ShowOpenFailure();
        return std::nullopt;
    }
    return name;
}

void CChemicalSetupDialog::StartUserDefinedChemical(QComboBox* names)
{
    SelectComboRow(names, -1);
    names->setEditText(QString());
    names->setFocus(Qt::OtherFocusReason);
    ShowDatabaseState(CMolSetup::kNotInDatabase);
}

QCheckBox* CChemicalSetupDialog::AddDeleteUnprocessedBox()
{
    m_deleteUnprocessed = m_controls.Add(
        IDC_DELETE_UNPROCESSED,
        new QCheckBox("Delete all regions that are not processed for concentration in any chemical when OK is clicked",
                      this));
    connect(m_deleteUnprocessed, &QCheckBox::clicked, this, [this] { OnDeleteUnprocessedClicked(); });
    return m_deleteUnprocessed;
}

// The member holds the choice, not the box: it is flipped and the box is made to follow. The new
// value is stored at once, so it persists even when the dialog is then cancelled. setChecked does
// not emit clicked, so the handler does not run itself again.
void CChemicalSetupDialog::OnDeleteUnprocessedClicked()
{
    m_bDeleteUnprocessedRegions = !m_bDeleteUnprocessedRegions;
    m_deleteUnprocessed->setChecked(m_bDeleteUnprocessedRegions);
    WriteProfileInt(kSection, kDeleteRegionsEntry, m_bDeleteUnprocessedRegions ? 1 : 0);
}

void CChemicalSetupDialog::AddDatabaseStateRadios()
{
    const std::pair<int, const char*> states[] = {
        {IDC_UNMODIFIED, "Unmodified Database"}, {IDC_MODIFIED, "Modified Database"}, {IDC_USER_DEFINED, "User Defined"}};
    for (const auto& [id, text] : states) {
        auto* radio = m_controls.Add(id, new QRadioButton(text, this));
        // Code cannot uncheck a checked radio that is auto-exclusive, and ShowDatabaseState must
        // be able to clear all three.
        radio->setAutoExclusive(false);
        radio->setEnabled(false);
    }
}

// The state is a position in ids: 0 is "Unmodified Database", 1 "Modified Database" and 2 "User
// Defined". With -1 no position matches, so the three radios end up unchecked and disabled.
// AddDatabaseStateRadios must have run before.
void CChemicalSetupDialog::ShowDatabaseState(int state)
{
    const int ids[] = {IDC_UNMODIFIED, IDC_MODIFIED, IDC_USER_DEFINED};
    for (int i = 0; i < 3; ++i) {
        auto* radio = m_controls.Get<QRadioButton>(ids[i]);
        radio->setChecked(i == state);
        radio->setEnabled(i == state);
    }
}

void CChemicalSetupDialog::ClearDatabaseState() { ShowDatabaseState(-1); }

void CChemicalSetupDialog::ChooseReferenceFile(QLineEdit* path)
{
    CPersistentFileDialog dialog("Reference File for Selected Chemical", false, true, "spc", "*.spc",
                                 OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                                 "Spectrum (*.spc)|*.spc|All Files (*.*)|*.*||", this);
    if (dialog.DoModal() == IDOK) path->setText(QString::fromStdString(dialog.GetPathName()));
    // Focus goes to the field whether or not a file was chosen; after a cancel its text stays.
    path->setFocus(Qt::OtherFocusReason);
}

// The rows of the list must stand in the order of units, because the selected row is used as an
// index into it. Unusable returns an empty text for a unit that can be used; otherwise row 0 is
// selected without being checked itself.
int CChemicalSetupDialog::UsableUnit(QComboBox* list, const std::vector<CConcentrationUnit>& units, float mass,
                                     const std::string& name)
{
    int index = std::max(list->currentIndex(), 0);
    if (!m_units.Unusable(units[index].code, mass, name, list->currentText()).empty()) {
        index = 0;
        SelectComboRow(list, 0);
    }
    return index;
}
