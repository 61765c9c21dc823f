/*
 * Edits the chemicals whose concentrations are computed, each with reference spectrum,
 * concentration-pathlength product, alarms and regions. A choice in either name list copies a
 * database row or a setup entry into the fields, and leaving a setup chemical, adding one or
 * pressing OK sends the fields back through StoreChemical. m_strCurrentChemical names the setup
 * chemical to be stored on the next switch; while it is empty, switching stores nothing.
 * m_workingRegions holds the regions of the form, the list box only those with the analyte role.
 * Replaced and deleted entries are only marked as superseded until accept removes them.
 */
#include "setup/chemical-setup/mol_form.h"

#include "core/util/number_format.h"
#include "platform/user_interaction.h"
#include "platform/user_report.h"
#include "setup/chemical-database/chemical_database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {
// Compared with the product after its conversion to ppm*m, so the limit does not depend on the
// unit chosen in the form.
constexpr double kSmallestFormProduct = 1e-10;

std::string FormText(unsigned id, const std::string& argument = {}) { return SetupText(id, argument); }

// Tells a typed zero from text that atof merely turns into 0: "0." is a zero here, while "abc" and
// also "0.00" are not and fail the minimum check in OnAddRegion.
bool IsZeroText(const QString& text) { return text == "0.0" || text == "0" || text == "0."; }
// The blank in front is part of the text shown: 3 becomes " 3".
std::string IntegerText(int value) { return " " + std::to_string(value); }

// A maxLength of 0 leaves Qt's own limit in place.
QLineEdit* NewEdit(QWidget* parent, int maxLength = 0)
{
    auto* edit = new QLineEdit(parent);
    edit->setMinimumWidth(90);
    if (maxLength > 0) edit->setMaxLength(maxLength);
    return edit;
}
} // namespace

CMolForm::CMolForm(const CProcessingSourceParameters& sourceParameters, CChemicalDatabase& database, QWidget* parent)
    : CChemicalSetupDialog("Chemical Setup For Concentrations", sourceParameters, database, parent)
{
    BuildControls();
}

// Makes and registers the controls first, then connects them, then lays them out. The registration
// by id lets the other methods enable buttons through m_controls, and the database state radios
// must exist before the layout part fetches them.
void CMolForm::BuildControls()
{
    auto& c = m_controls;
    m_databaseChemicals = AddNameList(IDC_DATABASE_CHEMICALS);
    m_databaseChemicals->lineEdit()->setMaxLength(32);
    auto* add = c.Add(IDC_ADD, new QPushButton("Add", this));
    auto* remove = c.Add(IDC_DELETE, new QPushButton("Delete", this));
    auto* newChemical = c.Add(IDC_NEW_CHEMICAL, new QPushButton("New Chemical", this));
    m_selectedChemicals = c.Add(IDC_SELECTED_CHEMICALS, new QListWidget(this));
    m_selectedChemicals->setSelectionMode(QAbstractItemView::SingleSelection);
    AddDeleteUnprocessedBox();
    auto* referenceButton = c.Add(IDC_REFERENCE_FILE_BUTTON, new QPushButton("Reference File...", this));
    m_referencePath = c.Add(IDC_REFERENCE_FILE, NewEdit(this, 260));
    // The path changes only when a chemical is loaded, the form is cleared or OnReferenceFile sets
    // it.
    m_referencePath->setReadOnly(true);
    m_casNumber = c.Add(IDC_CAS_NUMBER, NewEdit(this, 30));
    m_molecularMass = CValueField(c.Add(IDC_MOLECULAR_MASS, NewEdit(this)));
    m_product = CValueField(c.Add(IDC_PRODUCT, NewEdit(this)));
    m_productUnits = c.Add(IDC_PRODUCT_UNITS, new QComboBox(this));
    FillUnitList(m_productUnits, ProductUnits());
    m_standardDeviations = CValueField(c.Add(IDC_STANDARD_DEVIATIONS, NewEdit(this)));
    m_to16 = CValueField(c.Add(IDC_TO16_LIMIT, NewEdit(this)));
    m_warning = CValueField(c.Add(IDC_WARNING, NewEdit(this)));
    m_trigger = CValueField(c.Add(IDC_TRIGGER, NewEdit(this)));
    m_alarmUnits = c.Add(IDC_ALARM_UNITS, new QComboBox(this));
    FillUnitList(m_alarmUnits, AlarmUnits());
    m_mValue = c.Add(IDC_M_VALUE, NewEdit(this));
    m_nValue = c.Add(IDC_N_VALUE, NewEdit(this));
    m_regionStart = c.Add(IDC_REGION_START, NewEdit(this));
    m_regionEnd = c.Add(IDC_REGION_END, NewEdit(this));
    auto* addRegion = c.Add(IDC_ADD_REGION, new QPushButton("Add Region", this));
    m_regionList = c.Add(IDC_REGIONS, new QListWidget(this));
    // Several regions can be marked at once; OnDeleteRegions handles them in one go.
    m_regionList->setSelectionMode(QAbstractItemView::MultiSelection);
    // Region lines are aligned with blanks, which needs a font of equal character widths.
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    m_regionList->setFont(fixed);
    auto* deleteRegions = c.Add(IDC_DELETE_REGIONS, new QPushButton("Delete Regions", this));
    AddDatabaseStateRadios();
    const std::vector<QPushButton*> dialogButtons = AddDialogButtons(kHelpTopic);
    QPushButton *ok = dialogButtons[0], *cancel = dialogButtons[1], *help = dialogButtons[2];
    // Buttons in a QDialog are auto-default, so one with the focus would take over the Enter key.
    // With that off for these and Add Region as the default, Enter in a start or end field adds
    // the region.
    for (QPushButton* button : {add, remove, newChemical, referenceButton, deleteRegions})
        button->setAutoDefault(false);
    addRegion->setDefault(true);

    // QComboBox::activated comes only from the user's choice, whereas itemSelectionChanged also
    // follows changes made by code. That is why code that refills or shortens the list of selected
    // chemicals blocks its signals.
    connect(m_databaseChemicals, qOverload<int>(&QComboBox::activated), this, [this] { OnSelEndOkDatabaseChemical(); });
    connect(m_selectedChemicals, &QListWidget::itemSelectionChanged, this, [this] { OnSelChangeSelectedChemical(); });
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(newChemical, &QPushButton::clicked, this, [this] { OnNewChemical(); });
    connect(referenceButton, &QPushButton::clicked, this, [this] { OnReferenceFile(); });
    connect(addRegion, &QPushButton::clicked, this, [this] { OnAddRegion(); });
    connect(deleteRegions, &QPushButton::clicked, this, [this] { OnDeleteRegions(); });
    connect(m_productUnits, qOverload<int>(&QComboBox::activated), this, [this] { OnSelEndOkProductUnits(); });
    connect(m_alarmUnits, qOverload<int>(&QComboBox::activated), this, [this] { OnSelEndOkAlarmUnits(); });

    // Chemicals on the left, the chosen chemical's values in the middle, its regions on the right.
    auto* chemicals = new QGroupBox("Chemicals", this);
    auto* chemicalsLayout = new QGridLayout(chemicals);
    chemicalsLayout->addWidget(new QLabel("Database Chemicals:", this), 0, 0, 1, 3);
    chemicalsLayout->addWidget(m_databaseChemicals, 1, 0, 1, 3);
    chemicalsLayout->addWidget(add, 2, 0);
    chemicalsLayout->addWidget(remove, 2, 1);
    chemicalsLayout->addWidget(newChemical, 2, 2);
    chemicalsLayout->addWidget(new QLabel("Selected Chemicals", this), 3, 0, 1, 3);
    chemicalsLayout->addWidget(m_selectedChemicals, 4, 0, 1, 3);

    auto* values = new QGroupBox("Chemical", this);
    auto* valuesLayout = new QGridLayout(values);
    int row = 0;
    valuesLayout->addWidget(referenceButton, row++, 0);
    valuesLayout->addWidget(m_referencePath, row++, 0, 1, 3);
    valuesLayout->setColumnStretch(1, 1);
    m_referencePath->setMinimumWidth(300);
    // Takes row by reference and moves it on. The reference button and path have used rows 0 and
    // 1, so the CAS number lands in row 2 and the TO-16 limit in row 6.
    const auto addRow = [&](const char* label, QWidget* field, QWidget* unit = nullptr) {
        valuesLayout->addWidget(new QLabel(label, this), row, 0);
        valuesLayout->addWidget(field, row, 1);
        if (unit) valuesLayout->addWidget(unit, row, 2);
        ++row;
    };
    addRow("CAS Number:", m_casNumber);
    addRow("Molecular Mass:", m_molecularMass.Edit());
    addRow("C*L Product:", m_product.Edit(), m_productUnits);
    addRow("Number of Std. Deviations\n for Acceptance:", m_standardDeviations.Edit());
    addRow("TO-16 Detection Limit:", m_to16.Edit(), new QLabel("ppm*m", this));

    auto* alarms = new QGroupBox("Alarms", this);
    auto* alarmsLayout = new QGridLayout(alarms);
    alarmsLayout->addWidget(new QLabel("Warning Alarm:", this), 0, 0);
    alarmsLayout->addWidget(m_warning.Edit(), 0, 1);
    alarmsLayout->addWidget(new QLabel("Trigger Alarm:", this), 1, 0);
    alarmsLayout->addWidget(m_trigger.Edit(), 1, 1);
    // One unit list spans both alarm rows because warning and trigger are always shown in the same
    // unit.
    alarmsLayout->addWidget(m_alarmUnits, 0, 2, 2, 1);
    auto* ratio = new QHBoxLayout;
    ratio->addWidget(new QLabel("M out ...", this));
    ratio->addWidget(m_mValue);
    ratio->addWidget(new QLabel("... of N", this));
    ratio->addWidget(m_nValue);
    alarmsLayout->addLayout(ratio, 2, 0, 1, 3);

    auto* regions = new QGroupBox("Concentration Regions", this);
    auto* regionsLayout = new QGridLayout(regions);
    regionsLayout->addWidget(new QLabel("New Region", this), 0, 0, 1, 2);
    regionsLayout->addWidget(new QLabel("Start", this), 1, 0);
    regionsLayout->addWidget(m_regionStart, 1, 1);
    regionsLayout->addWidget(new QLabel("End", this), 2, 0);
    regionsLayout->addWidget(m_regionEnd, 2, 1);
    regionsLayout->addWidget(addRegion, 3, 0, 1, 2);
    regionsLayout->addWidget(m_regionList, 4, 0, 1, 2);
    // The width is measured with a sample line in the list's own font, so it has to follow
    // setFont; 24 pixels are added to the text width.
    m_regionList->setMinimumWidth(m_regionList->fontMetrics().horizontalAdvance(QStringLiteral("  9999.99     9999.99  ")) + 24);
    regionsLayout->addWidget(deleteRegions, 5, 0, 1, 2);

    auto* state = new QGroupBox("Database State", this);
    auto* stateLayout = new QVBoxLayout(state);
    for (int id : {IDC_UNMODIFIED, IDC_MODIFIED, IDC_USER_DEFINED}) stateLayout->addWidget(c.Get<QRadioButton>(id));

    auto* middle = new QVBoxLayout;
    middle->addWidget(values);
    middle->addWidget(alarms);
    middle->addWidget(state);
    auto* columns = new QHBoxLayout;
    columns->addWidget(chemicals, 3);
    columns->addLayout(middle, 4);
    columns->addWidget(regions, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(m_deleteUnprocessed);
    layout->addLayout(buttons);
}

bool CMolForm::OnInitDialog()
{
    // Without the database's names nothing else is set up and the caller is told by false.
    if (!FillDatabaseNames(m_databaseChemicals)) return false;
    SelectComboRow(m_productUnits, 0);
    SelectComboRow(m_alarmUnits, 0);
    m_nProductUnits = m_nAlarmUnits = 0;

    m_controls.Get<QPushButton>(IDC_DELETE)->setEnabled(!m_pChemicals->empty());
    {
        // Clearing and filling must not run OnSelChangeSelectedChemical, which would load a
        // chemical from a half-filled list.
        const QSignalBlocker hold(m_selectedChemicals);
        m_selectedChemicals->clear();
        for (const CPreliminaryClsSetup& chemical : *m_pChemicals) {
            if (chemical.IsSuperseded()) continue;
            m_selectedChemicals->addItem(QString::fromStdString(chemical.GetName()));
            // A setup chemical may be missing from the database, so its name is merged into the
            // combo box as well; otherwise it could not be selected there.
            AddSortedName(m_databaseChemicals, chemical.GetName());
        }
    }
    // Counts only entries in force, since superseded ones stay in the vector until accept.
    m_nChemicals = static_cast<int>(std::count_if(m_pChemicals->begin(), m_pChemicals->end(),
                                                  [](const CPreliminaryClsSetup& c) { return !c.IsSuperseded(); }));
    m_nRegions = static_cast<int>(m_pRegions->size());
    m_deleteUnprocessed->setChecked(m_bDeleteUnprocessedRegions);

    // With an empty setup the first database chemical is shown as a proposal. m_strCurrentChemical
    // then stays empty, so moving on from it adds nothing to the setup.
    if (m_selectedChemicals->count() == 0) {
        SelectComboRow(m_databaseChemicals, 0);
        LoadDatabaseChemical();
    } else {
        SelectListRow(m_selectedChemicals, 0);
        LoadSetupChemical();
    }
    return true;
}

// --- reading and storing -----------------------------------------------------------------------

bool CMolForm::ReadFields(CFormValues& values)
{
    values.referencePath = m_referencePath->text().toStdString();
    values.casNumber = m_casNumber->text().toStdString();
    constexpr double kFloatMax = 3.402823466e+38;
    // The && chain stops at the first field that fails, so values behind it are left unread and
    // the caller must not use them.
    return m_molecularMass.Read(values.mass) && m_product.Read(values.product) &&
           m_standardDeviations.Read(values.standardDeviations, 0.0, 20.0) &&
           m_to16.Read(values.to16, -1e28, 1e28, 15) && m_warning.Read(values.warning, -kFloatMax, kFloatMax) &&
           m_trigger.Read(values.trigger, -kFloatMax, kFloatMax) && ReadUnsignedField(m_mValue, 1, 5, values.m) &&
           ReadUnsignedField(m_nValue, 1, 5, values.n);
}

// Checks the form and appends it to the setup as a new entry under this name, superseding any
// entry of the same name. On false the setup and its counters are as before. OnAdd passes select
// as true; when a chemical is being left it is false, so the selection the user has just made is
// not moved back.
bool CMolForm::StoreChemical(const std::string& name, bool select)
{
    CFormValues v;
    if (!ReadFields(v)) return false;
    if (v.referencePath.empty()) return RefuseField(FormText(59153), m_referencePath);

    // The field is in the unit on display, and m_fProductMass is the mass it was converted with
    // when shown. Using a molecular mass typed since then would turn an untouched product into a
    // different ppm*m value.
    const double product =
        m_units.Store(v.product, ProductUnits()[m_nProductUnits].code, m_fProductMass, name);
    if (product < kSmallestFormProduct) return RefuseField(FormText(2017), m_product.Edit());
    const int alarmCode = AlarmUnits()[m_nAlarmUnits].code;
    const double warning = m_units.Store(v.warning, alarmCode, m_fAlarmMass, name);
    const double trigger = m_units.Store(v.trigger, alarmCode, m_fAlarmMass, name);
    if (warning < 0.0) return RefuseField(FormText(2016), m_warning.Edit());
    if (trigger < 0.0) return RefuseField(FormText(2015), m_trigger.Edit());
    // Both alarms at zero are accepted. Otherwise the trigger must lie above the warning: warning
    // 0 with trigger 10 passes, while 5 with 5 and 5 with 0 are refused.
    if (!(warning == 0.0 && trigger == 0.0) && trigger <= warning) return RefuseField(FormText(59154), m_trigger.Edit());
    if (v.m > v.n) return RefuseField(FormText(59155), m_mValue);
    // An empty list box alone is no reason to refuse: the working list may still hold regions in
    // which the chemical has another role than analyte, and these are not listed.
    if (m_regionList->count() == 0 && m_workingRegions.empty()) return RefuseField(FormText(59156), m_regionStart);

    // The entries this one replaces are superseded now, and in force again if it is refused.
    std::vector<std::size_t> superseded;
    // Taken before the name is added to the list below, because it decides both whether old
    // entries are replaced and whether a new line is needed.
    const bool listed = FindListName(m_selectedChemicals, name) >= 0;
    int chemicalsBefore = m_nChemicals, regionsBefore = m_nRegions;
    if (listed)
        for (std::size_t i = 0; i < m_pChemicals->size(); ++i) {
            // Entries are marked instead of erased, so the indices collected for restore stay
            // valid.
            CPreliminaryClsSetup& entry = (*m_pChemicals)[i];
            if (entry.IsSuperseded() || entry.GetName() != name) continue;
            entry.SetSuperseded(true);
            superseded.push_back(i);
            --m_nChemicals;
            m_nRegions -= static_cast<int>(entry.GetRegions().size());
        }
    // Undoes the marking and both counters when a limit is exceeded; it returns false so that
    // callers can return its result directly.
    const auto restore = [&](unsigned message) {
        for (std::size_t i : superseded) (*m_pChemicals)[i].SetSuperseded(false);
        m_nChemicals = chemicalsBefore;
        m_nRegions = regionsBefore;
        ShowMessage(FormText(message));
        return false;
    };
    // For a replaced chemical the loop above has already taken one off, so storing it again in a
    // full setup comes back to kMaxChemicals and passes, while a new name goes one over and is
    // refused.
    if (++m_nChemicals > kMaxChemicals) return restore(59158);
    // Counts every working region, including those not shown in the list box, just as the loop
    // above subtracts all regions of the old entry.
    m_nRegions += static_cast<int>(m_workingRegions.size());
    if (m_nRegions > kMaxRegions) return restore(59159);

    if (!listed) m_selectedChemicals->addItem(QString::fromStdString(name));
    if (select) SelectListRow(m_selectedChemicals, FindListName(m_selectedChemicals, name));

    // The values pass to the entry in ppm*m, narrowed to float. The status given here is only a
    // starting value; CompareWithDatabase runs before the status is read for display.
    CPreliminaryClsSetup entry(name, v.casNumber, static_cast<float>(v.mass), v.referencePath,
                               static_cast<float>(trigger), static_cast<float>(warning), m_workingRegions,
                               static_cast<float>(product), static_cast<float>(v.standardDeviations),
                               static_cast<int>(v.m), static_cast<int>(v.n), static_cast<float>(v.to16),
                               CMolSetup::kSameAsDatabase);
    CUserReport compared;
    entry.CompareWithDatabase(m_database, compared);
    ShowUserReport(compared);
    // Has to come before the push_back, which moves the entry away.
    if (select) ShowDatabaseState(entry.GetDatabaseStatus());
    m_pChemicals->push_back(std::move(entry));
    m_controls.Get<QPushButton>(IDC_DELETE)->setEnabled(true);
    m_bChanged = true;
    return true;
}

// --- loading ---------------------------------------------------------------------------------

void CMolForm::ReselectCurrentChemical(bool inDatabaseList)
{
    // Used after a refused store: the lists point again to the chemical whose values are still in
    // the fields, so that the user can correct them.
    SelectListRow(m_selectedChemicals, FindListName(m_selectedChemicals, m_strCurrentChemical));
    if (inDatabaseList) SelectComboRow(m_databaseChemicals, FindExactName(m_databaseChemicals, m_strCurrentChemical));
}

void CMolForm::OnSelEndOkDatabaseChemical()
{
    // The chemical being left is stored first. If that is refused, the new choice is dropped and
    // the typed values remain.
    if (!m_strCurrentChemical.empty() && !StoreChemical(m_strCurrentChemical, false)) {
        ReselectCurrentChemical(true);
        return;
    }
    m_strCurrentChemical.clear();
    LoadDatabaseChemical();
}

void CMolForm::LoadDatabaseChemical()
{
    // From here on the fields no longer belong to a setup chemical, so a later switch must not
    // store them under the old name.
    m_strCurrentChemical.clear();
    // The callback empties the old regions. This matters because the display methods only append
    // to the list box and the working list.
    const std::optional<std::string> chosen = LookUpChosenChemical(m_databaseChemicals, [this] {
        m_controls.Get<QPushButton>(IDC_DELETE_REGIONS)->setEnabled(true);
        ClearWorkingRegions();
    });
    if (!chosen) return;
    const std::string& name = *chosen;
    const int row = FindListName(m_selectedChemicals, name);
    // A chemical already in the setup is shown with its setup values, which may differ from those
    // in the database.
    if (row >= 0) {
        SelectListRow(m_selectedChemicals, row);
        const int entry = FindActiveChemical(*m_pChemicals, name);
        if (entry >= 0) ShowSetupChemical((*m_pChemicals)[entry]);
        return;
    }
    SelectListRow(m_selectedChemicals, -1);
    ShowDatabaseChemicalRow();
}

void CMolForm::ShowDatabaseChemicalRow()
{
    // Reads whatever row the record set stands on, so the look-up in LoadDatabaseChemical must
    // come first.
    const CMolFormSet& row = m_database.GetMolFormSet();
    const float mass = static_cast<float>(row.m_MOL_MASS);
    m_casNumber->setText(QString::fromStdString(row.m_CAS_NUM));
    m_molecularMass.Show(row.m_MOL_MASS, FormatFixed("%6.2f", row.m_MOL_MASS));
    m_referencePath->setText(QString::fromStdString(GetDatabaseReferencePath(row.m_REF_FILE)));
    ShowAlarms(row.m_WARN_ALARM, row.m_TRIG_ALARM, mass, row.m_MOLECULE);
    ShowProduct(row.m_CPL_PROD, mass, row.m_MOLECULE, false);
    m_standardDeviations.Show(row.m_REJ_RATIO, FormatEngineeringNotation(row.m_REJ_RATIO, 3));
    m_to16.Show(0.0, FormatFixed("%.2f", 0.0));
    m_mValue->setText(QString::fromStdString(IntegerText(static_cast<int>(row.m_M_VALUE))));
    m_nValue->setText(QString::fromStdString(IntegerText(static_cast<int>(row.m_N_VALUE))));
    for (int k = 0; k < CMolFormSet::kRegionCount; ++k) {
        if (!row.IsRegionUsed(k)) continue;
        const float start = static_cast<float>(row.m_REGN_S[k]), end = static_cast<float>(row.m_REGN_E[k]);
        // The list line and the working entry are added together and in the same order;
        // OnDeleteRegions relies on that. The index -1 marks a region with no place in the region
        // list yet.
        m_regionList->addItem(QString::fromStdString(FormatRegionText(start, end)));
        m_workingRegions.emplace_back(start, end, -1, kRoleLetterAnalyte);
    }
    ClearDatabaseState();
}

void CMolForm::OnSelChangeSelectedChemical()
{
    // The list has already moved to the new line, so the chemical to store is taken from
    // m_strCurrentChemical and not from the selection.
    if (!m_strCurrentChemical.empty() && !StoreChemical(m_strCurrentChemical, false)) {
        ReselectCurrentChemical(false);
        return;
    }
    LoadSetupChemical();
}

void CMolForm::LoadSetupChemical()
{
    const std::string name = SelectedListName(m_selectedChemicals);
    // A cleared selection leaves the form and the current chemical as they are.
    if (name.empty()) return;
    // From now on leaving this chemical or pressing OK writes the fields back to it.
    m_strCurrentChemical = name;
    for (int id : {IDC_DELETE_REGIONS, IDC_ADD_REGION, IDC_ADD, IDC_REFERENCE_FILE_BUTTON})
        m_controls.Get<QPushButton>(id)->setEnabled(true);
    ClearWorkingRegions();
    const int entry = FindActiveChemical(*m_pChemicals, name);
    if (entry >= 0) ShowSetupChemical((*m_pChemicals)[entry]);
}

void CMolForm::ShowSetupChemical(const CPreliminaryClsSetup& chemical)
{
    const std::string& name = chemical.GetName();
    const float mass = chemical.GetMolecularMass();
    // The name has to be in the combo box before its row can be looked up and selected.
    AddSortedName(m_databaseChemicals, name);
    SelectComboRow(m_databaseChemicals, FindExactName(m_databaseChemicals, name));
    m_casNumber->setText(QString::fromStdString(chemical.GetCasNumber()));
    m_molecularMass.Show(mass, FormatFixed("%6.2f", mass));
    m_referencePath->setText(QString::fromStdString(chemical.GetReferenceFile()));
    ShowProduct(chemical.GetReferenceCpl(), mass, name, false);
    m_standardDeviations.Show(chemical.GetDetectionLimitFactor(),
                              FormatEngineeringNotation(chemical.GetDetectionLimitFactor(), 3));
    m_to16.Show(chemical.GetTo16DetectionLimit(), FormatFixed("%.2f", chemical.GetTo16DetectionLimit()));
    ShowAlarms(chemical.GetWarningLevel(), chemical.GetTriggerLevel(), mass, name);
    m_mValue->setText(QString::fromStdString(IntegerText(chemical.GetMValue())));
    m_nValue->setText(QString::fromStdString(IntegerText(chemical.GetNValue())));
    for (const CRegionInfo& region : chemical.GetRegions()) {
        m_workingRegions.emplace_back(region.GetStart(), region.GetEnd(), region.GetRegionIndex(), region.GetRole());
        if (region.IsAnalyte())
            m_regionList->addItem(QString::fromStdString(FormatRegionText(region.GetStart(), region.GetEnd())));
    }
    ShowDatabaseState(chemical.GetDatabaseStatus());
}

void CMolForm::ShowProduct(double ppmMetres, float mass, const std::string& name, bool engineering)
{
    // The unit index and the mass are kept along with the number shown, because StoreChemical and
    // ChangeUnits need exactly these two to convert it back to ppm*m. The chosen unit may not be
    // usable for this chemical, so the index comes from UsableUnit.
    m_nProductUnits = UsableUnit(m_productUnits, ProductUnits(), mass, name);
    const double shown = m_units.Show(ppmMetres, ProductUnits()[m_nProductUnits].code, mass, name);
    m_product.Show(shown, engineering ? FormatEngineeringNotation(shown, 4) : FormatFixed("%6.2f", shown));
    m_fProductMass = mass;
}

void CMolForm::ShowAlarms(double warning, double trigger, float mass, const std::string& name)
{
    // The alarms keep a unit and a mass of their own, apart from the product's, since either unit
    // can be changed alone.
    m_nAlarmUnits = UsableUnit(m_alarmUnits, AlarmUnits(), mass, name);
    const int code = AlarmUnits()[m_nAlarmUnits].code;
    const double shownWarning = m_units.Show(warning, code, mass, name);
    const double shownTrigger = m_units.Show(trigger, code, mass, name);
    m_warning.Show(shownWarning, FormatEngineeringNotation(shownWarning, 4));
    m_trigger.Show(shownTrigger, FormatEngineeringNotation(shownTrigger, 4));
    m_fAlarmMass = mass;
}

void CMolForm::ClearWorkingRegions()
{
    // Both lists are emptied together; a leftover in one would break the match between lines and
    // working entries.
    m_regionList->clear();
    m_workingRegions.clear();
}

// --- commands --------------------------------------------------------------------------------

void CMolForm::OnAdd()
{
    CFormValues values;
    if (!ReadFields(values)) return;
    // The cut at 32 characters matches the edit limit set in BuildControls.
    const std::string name = m_databaseChemicals->currentText().left(32).toStdString();
    if (name.find_first_not_of(' ') == std::string::npos) {
        RefuseField(FormText(59150), m_databaseChemicals);
        return;
    }
    // The size is that of the UTF-8 text, so an accented letter counts as two.
    if (name.size() > static_cast<std::size_t>(kMaxNameLength)) {
        RefuseField(FormText(2018, std::to_string(kMaxNameLength)), m_databaseChemicals);
        return;
    }
    // Names that differ only in case are one chemical to the CLS setup.
    if (FindListName(m_selectedChemicals, name, true) >= 0) {
        RefuseField(FormText(2065, name), m_databaseChemicals);
        return;
    }
    // The name becomes current only once it is stored; after a refusal the typed values still
    // belong to no setup chemical.
    if (StoreChemical(name, true)) m_strCurrentChemical = name;
}

void CMolForm::OnDelete()
{
    // Read before the line is removed, to find the neighbour to select afterwards.
    const int row = m_selectedChemicals->currentRow();
    const std::string name = SelectedListName(m_selectedChemicals);
    if (name.empty()) {
        ShowMessage(FormText(59160));
        return;
    }
    {
        // Removing the line changes the selection. Unblocked, the handler would store the current
        // chemical again in the middle of its deletion.
        const QSignalBlocker hold(m_selectedChemicals);
        delete m_selectedChemicals->takeItem(FindListName(m_selectedChemicals, name));
    }
    const int entry = FindActiveChemical(*m_pChemicals, name);
    if (entry >= 0) {
        CPreliminaryClsSetup& chemical = (*m_pChemicals)[entry];
        chemical.SetSuperseded(true);
        m_nRegions -= static_cast<int>(chemical.GetRegions().size());
        // A name unknown to the database was in the combo box only because of this setup entry, so
        // it goes with it.
        if (chemical.GetDatabaseStatus() == CMolSetup::kNotInDatabase) {
            const QSignalBlocker hold(m_databaseChemicals);
            m_databaseChemicals->removeItem(FindExactName(m_databaseChemicals, name));
        }
    }
    // Must be cleared before another line is selected, or the selection handler would store the
    // deleted chemical once more.
    m_strCurrentChemical.clear();
    if (m_selectedChemicals->count() > 0) {
        // Keeps the position, or takes the new last line: after deleting row 2 of three, two
        // remain and min(2, 1) selects row 1.
        SelectListRow(m_selectedChemicals, std::min(std::max(row, 0), m_selectedChemicals->count() - 1));
        LoadSetupChemical();
    } else {
        m_controls.Get<QPushButton>(IDC_DELETE)->setEnabled(false);
        SelectComboRow(m_databaseChemicals, 0);
        LoadDatabaseChemical();
    }
    --m_nChemicals;
    m_bChanged = true;
}

void CMolForm::OnNewChemical()
{
    // The present chemical is stored before the fields are emptied; if it is refused, the form
    // stays as it is.
    if (!m_strCurrentChemical.empty()) {
        if (!StoreChemical(m_strCurrentChemical, false)) {
            ReselectCurrentChemical(true);
            return;
        }
    }
    // Cleared before the list selection is dropped, so that the emptied fields cannot be stored
    // under the old name.
    m_strCurrentChemical.clear();
    m_workingRegions.clear();
    SelectListRow(m_selectedChemicals, -1);
    m_referencePath->clear();
    m_casNumber->clear();
    for (CValueField* field : {&m_molecularMass, &m_trigger, &m_warning, &m_product, &m_standardDeviations, &m_to16})
        field->SetText(QString());
    m_mValue->clear();
    m_nValue->clear();
    m_regionStart->setText("0.");
    m_regionEnd->setText("0.");
    m_regionList->clear();
    m_controls.Get<QPushButton>(IDC_DELETE_REGIONS)->setEnabled(false);
    StartUserDefinedChemical(m_databaseChemicals);
}

void CMolForm::OnReferenceFile() { ChooseReferenceFile(m_referencePath); }

void CMolForm::OnAddRegion()
{
    const QString startText = m_regionStart->text(), endText = m_regionEnd->text();
    // Decides whether a value of 0 was meant. atof gives 0 for unreadable text too, so "abc" ends
    // at the minimum check below, while "0." passes it.
    const bool startZero = IsZeroText(startText), endZero = IsZeroText(endText);
    // Any other text counts as far as it reads as a number.
    const float start = startZero ? 0.0f : static_cast<float>(std::atof(startText.toStdString().c_str()));
    const float end = endZero ? 0.0f : static_cast<float>(std::atof(endText.toStdString().c_str()));
    // Also catches negative numbers, since only a recognised zero is exempt.
    if (!startZero && start < 0.0001f) {
        RefuseField(FormText(2030, "9998.99"), m_regionStart);
        return;
    }
    if (!endZero && end < 0.0001f) {
        RefuseField(FormText(2030, "9999.00"), m_regionEnd);
        return;
    }
    if (start == 0.0f && end == 0.0f) {
        RefuseField(FormText(59161), m_regionStart);
        return;
    }
    // The start must stay below 9999, but the end may be exactly 9999.
    if (start >= 9999.0f) {
        RefuseField(FormText(2030, "9998.99"), m_regionStart);
        return;
    }
    if (end > 9999.0f) {
        RefuseField(FormText(2030, "9999.00"), m_regionEnd);
        return;
    }
    // Refuses equal limits and also a start with the end left at zero, such as 800 and "0."; a
    // range from 0 to 50 is accepted.
    if (end <= start) {
        RefuseField(FormText(59162), m_regionStart);
        return;
    }
    const std::string text = FormatAddedRegionText(start, end);
    // A region shown in the loaded form has other blanks: the range itself is compared too.
    const bool listed = FindListName(m_regionList, text) >= 0 ||
                        std::any_of(m_workingRegions.begin(), m_workingRegions.end(), [&](const CRegionInfo& r) {
                            return r.IsAnalyte() && r.GetStart() == start && r.GetEnd() == end;
                        });
    if (listed) {
        RefuseField(FormText(59163), m_regionStart);
        return;
    }
    // Appended at the end of both lists, so the new line and the new analyte entry have the same
    // position among the analyte regions.
    m_workingRegions.emplace_back(start, end, -1, kRoleLetterAnalyte);
    m_regionList->addItem(QString::fromStdString(text));
    // Only the new line remains marked, so Delete Regions would now remove just this one.
    m_regionList->clearSelection();
    m_regionList->item(m_regionList->count() - 1)->setSelected(true);
    m_regionStart->setText("0.");
    m_regionEnd->setText("0.");
    SelectField(m_regionStart);
    m_controls.Get<QPushButton>(IDC_DELETE_REGIONS)->setEnabled(true);
}

void CMolForm::OnDeleteRegions()
{
    // The marked rows are collected first because taking items out shifts the rows and changes the
    // selection.
    std::vector<int> lines;
    for (int row = 0; row < m_regionList->count(); ++row)
        if (m_regionList->item(row)->isSelected()) lines.push_back(row);
    if (lines.empty()) {
        ShowMessage(FormText(59164));
        m_regionStart->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Goes from the bottom up, so the row numbers still to come stay valid.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        delete m_regionList->takeItem(*line);
        // Line n of the box is the n-th concentration entry of the working list.
        int seen = -1;
        const auto entry = std::find_if(m_workingRegions.begin(), m_workingRegions.end(),
                                        [&](const CRegionInfo& r) { return r.IsAnalyte() && ++seen == *line; });
        if (entry != m_workingRegions.end()) m_workingRegions.erase(entry);
    }
    SelectField(m_regionStart);
    if (m_regionList->count() == 0) m_controls.Get<QPushButton>(IDC_DELETE_REGIONS)->setEnabled(false);
}

void CMolForm::ChangeUnits(QComboBox* list, const std::vector<CConcentrationUnit>& units, int& unitIndex, float& mass,
                           const std::vector<CValueField*>& fields)
{
    // The combo box already shows the new unit, while unitIndex still tells in which unit the
    // fields are.
    const int newIndex = list->currentIndex();
    if (newIndex < 0 || newIndex == unitIndex) return;
    // All fields are read before one is changed: if a field fails, the unit list goes back and no
    // field has been converted.
    std::vector<double> shown;
    for (CValueField* field : fields) {
        double value = 0.0;
        if (!field->Read(value)) {
            SelectComboRow(list, unitIndex);
            return;
        }
        shown.push_back(value);
    }
    const std::string name = m_databaseChemicals->currentText().toStdString();
    // A molecular mass that cannot be read counts as 0, and Unusable then decides whether the new
    // unit can do without it.
    const float newMass = static_cast<float>(m_molecularMass.Value().value_or(0.0));
    const std::string refusal = m_units.Unusable(units[newIndex].code, newMass, name, list->currentText());
    if (!refusal.empty()) {
        SelectComboRow(list, unitIndex);
        ShowMessage(refusal);
        return;
    }
    // Each value goes through ppm*m: out of the old unit with the mass it was shown with, into the
    // new unit with the mass now in the form.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const double ppmMetres = m_units.Store(shown[i], units[unitIndex].code, mass, name);
        const double value = m_units.Show(ppmMetres, units[newIndex].code, newMass, name);
        fields[i]->Show(value, FormatEngineeringNotation(value, 4));
    }
    // Updated only after the loop, which still needs the old unit and mass for every field.
    unitIndex = newIndex;
    mass = newMass;
}

void CMolForm::OnSelEndOkProductUnits()
{
    ChangeUnits(m_productUnits, ProductUnits(), m_nProductUnits, m_fProductMass, {&m_product});
}

void CMolForm::OnSelEndOkAlarmUnits()
{
    // Both alarms are passed together because they share one unit and one mass; converting only
    // one would leave the other misread at the next store.
    ChangeUnits(m_alarmUnits, AlarmUnits(), m_nAlarmUnits, m_fAlarmMass, {&m_warning, &m_trigger});
}

void CMolForm::accept()
{
    // A refused store keeps the dialog open with the typed values. It must also come before the
    // removal below, since storing a chemical again supersedes its old entry.
    if (!m_strCurrentChemical.empty() && !StoreChemical(m_strCurrentChemical, false)) return;
    RemoveSupersededChemicals(*m_pChemicals);
    QDialog::accept();
}
