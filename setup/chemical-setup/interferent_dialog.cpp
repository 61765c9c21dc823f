/*
 * Runs a grid of chemicals by spectral regions whose cells hold roles, next to fields for one
 * chemical's reference file, product and deviations. The name combo box, the list of selected
 * chemicals and the grid row follow one another, and m_strCurrentChemical names the setup chemical
 * whose values the fields hold, or is empty. Before another chemical is shown, the current one is
 * stored; if its fields are refused, the move is undone. Storing marks the old entry superseded
 * and appends a new one to the owner's list. On OK the superseded entries are dropped and the
 * grid's roles are written to the rest.
 */
#include "setup/chemical-setup/interferent_dialog.h"

#include "core/util/number_format.h"
#include "platform/user_interaction.h"
#include "platform/user_report.h"
#include "plotting/widgets/grid_edit.h"
#include "setup/chemical-database/chemical_database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Compared with the product after its conversion to ppm*m, so zero and negative products are
// refused too.
constexpr double kSmallestProduct = 1e-10;
constexpr int kUserDefinedM = 5, kUserDefinedN = 5;

std::string Text(unsigned id, const std::string& argument = {}) { return SetupText(id, argument); }

// Integer division, so a remainder of twips is dropped.
int Pixels(int twips) { return twips / CInterferentDialog::kTwipsPerPixel; }
} // namespace

// Only the controls are made here. The owner's lists are not set yet at this point, so filling
// them in waits for OnInitDialog.
CInterferentDialog::CInterferentDialog(const CProcessingSourceParameters& sourceParameters,
                                       CChemicalDatabase& database, QWidget* parent)
    : CChemicalSetupDialog("Spectral Region Analysis", sourceParameters, database, parent)
{
    BuildControls();
}

// Creates the controls, connects them and then lays them out. The creation comes first because the
// layout fetches the radios from m_controls by id. The widgets have the dialog as parent, which
// deletes them.
void CInterferentDialog::BuildControls()
{
    auto& c = m_controls;
    m_chemicals = AddNameList(IDC_CHEMICALS);
    auto* add = c.Add(IDC_ADD_INTERFERANT, new QPushButton("Add Interferant", this));
    auto* remove = c.Add(IDC_DELETE_INTERFERANT, new QPushButton("Delete Interferant", this));
    auto* newChemical = c.Add(IDC_NEW_CHEMICAL, new QPushButton("New Chemical", this));
    m_selectedChemicals = c.Add(IDC_SELECTED_CHEMICALS, new QListWidget(this));
    m_selectedChemicals->setSelectionMode(QAbstractItemView::SingleSelection);
    AddDeleteUnprocessedBox();
    auto* referenceButton = c.Add(IDC_REFERENCE_FILE_BUTTON, new QPushButton("Reference File...", this));
    m_referencePath = c.Add(IDC_REFERENCE_FILE, new QLineEdit(this));
    // The path cannot be typed; it changes by choosing a file or by showing another chemical.
    m_referencePath->setReadOnly(true);
    m_referencePath->setMaxLength(260);
    m_product = CValueField(c.Add(IDC_PRODUCT, new QLineEdit(this)));
    m_productUnits = c.Add(IDC_PRODUCT_UNITS, new QComboBox(this));
    // Row n of this list is ProductUnits()[n], and the conversions below rely on that.
    FillUnitList(m_productUnits, ProductUnits());
    m_standardDeviations = CValueField(c.Add(IDC_STANDARD_DEVIATIONS, new QLineEdit(this)));
    m_grid = c.Add(IDC_GRID, new QTableWidget(this));
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // Cells are not edited in place. A role is typed into the small edit box and OnGridEditChanged
    // copies it to the whole selected block.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setFocusPolicy(Qt::ClickFocus);
    m_grid->verticalHeader()->setFixedWidth(Pixels(kNameColumnWidth));
    m_grid->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->verticalHeader()->setDefaultSectionSize(Pixels(kRowHeight));
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->horizontalHeader()->setDefaultSectionSize(Pixels(kRegionColumnWidth));
    m_grid->horizontalHeader()->setFixedHeight(Pixels(kHeaderHeight));
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->setMinimumSize(Pixels(kNameColumnWidth) + 5 * Pixels(kRegionColumnWidth) + 24, 220);
    m_gridEdit = c.Add(IDC_GRID_EDIT, new CGridEdit(this));
    m_gridEdit->SetGrid(m_grid);
    m_gridEdit->SetRowChangedHandler([this] { SelectCurrentMolecule(1); });
    m_gridEdit->setMaximumWidth(40);
    AddDatabaseStateRadios();
    const std::vector<QPushButton*> dialogButtons = AddDialogButtons(kHelpTopic);
    QPushButton *ok = dialogButtons[0], *cancel = dialogButtons[1], *help = dialogButtons[2];
    for (QPushButton* button : {add, remove, newChemical, referenceButton})
        button->setAutoDefault(false);

    // textEdited is emitted for typing but not for setText, so the handler can write the role back
    // without running again.
    connect(m_gridEdit, &QLineEdit::textEdited, this, [this] { OnGridEditChanged(); });
    // This signal and the list's itemSelectionChanged also fire when code moves the selection.
    // Methods that rearrange the grid or the list therefore block signals, or the handlers would
    // store and load chemicals halfway through.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { OnGridSelChange(); });
    connect(m_grid, &QTableWidget::cellClicked, this, [this] { OnGridClick(); });
    connect(m_chemicals, qOverload<int>(&QComboBox::activated), this, [this] { OnSelEndOkChemicals(); });
    connect(m_selectedChemicals, &QListWidget::itemSelectionChanged, this, [this] { OnSelChangeSelectedChemical(); });
    connect(m_productUnits, qOverload<int>(&QComboBox::activated), this, [this] { OnSelEndOkProductUnits(); });
    connect(add, &QPushButton::clicked, this, [this] { OnAddInterferant(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDeleteInterferant(); });
    connect(newChemical, &QPushButton::clicked, this, [this] { OnNewChemical(); });
    connect(referenceButton, &QPushButton::clicked, this, [this] { OnReferenceFile(); });

    auto* chemicals = new QGroupBox("Chemicals", this);
    auto* chemicalsLayout = new QGridLayout(chemicals);
    chemicalsLayout->addWidget(m_chemicals, 0, 0, 1, 3);
    chemicalsLayout->addWidget(add, 1, 0);
    chemicalsLayout->addWidget(remove, 1, 1);
    chemicalsLayout->addWidget(newChemical, 1, 2);
    chemicalsLayout->addWidget(new QLabel("Selected Chemicals", this), 2, 0, 1, 3);
    chemicalsLayout->addWidget(m_selectedChemicals, 3, 0, 1, 3);

    auto* values = new QGroupBox("Chemical", this);
    auto* valuesLayout = new QGridLayout(values);
    valuesLayout->addWidget(referenceButton, 0, 0);
    valuesLayout->addWidget(m_referencePath, 0, 1, 1, 2);
    valuesLayout->addWidget(new QLabel("C*L Product", this), 1, 0);
    valuesLayout->addWidget(m_product.Edit(), 1, 1);
    valuesLayout->addWidget(m_productUnits, 1, 2);
    valuesLayout->addWidget(new QLabel("Number of Std\nDeviations for Acceptance", this), 2, 0);
    valuesLayout->addWidget(m_standardDeviations.Edit(), 2, 1);
    auto* state = new QVBoxLayout;
    for (int id : {IDC_UNMODIFIED, IDC_MODIFIED, IDC_USER_DEFINED}) state->addWidget(c.Get<QRadioButton>(id));
    valuesLayout->addLayout(state, 3, 0, 1, 3);

    auto* top = new QHBoxLayout;
    top->addWidget(chemicals, 1);
    top->addWidget(values, 1);
    auto* prompt = new QHBoxLayout;
    prompt->addWidget(new QLabel("Enter:  \"C\"  for Concentration, \"I\"  for Interferant", this));
    prompt->addWidget(m_gridEdit);
    prompt->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_deleteUnprocessed, 1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(prompt);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
}

// SetLists must have been called. The database names come first, because filling them clears the
// combo box and would drop the names that LayOutGrid adds from the setup.
bool CInterferentDialog::OnInitDialog()
{
    if (!FillDatabaseNames(m_chemicals)) return false;
    // Counts the chemicals in force, for the check against kMaxChemicals. The list must arrive
    // without superseded entries, since each entry is counted and gets a grid row.
    m_nChemicals = static_cast<int>(m_pChemicals->size());
    m_nProductUnits = 0;
    SelectComboRow(m_productUnits, 0);
    LayOutGrid();
    {
        const QSignalBlocker hold(m_grid);
        if (m_grid->columnCount() > 0) m_grid->setCurrentCell(0, 0);
    }
    // With an empty setup the first database chemical is merely shown. m_strCurrentChemical is not
    // set for it, so its values are not stored unless the user adds it.
    if (m_selectedChemicals->count() == 0) {
        SelectComboRow(m_chemicals, 0);
        LoadFromCombo(0);
    } else {
        SelectListRow(m_selectedChemicals, 0);
        SelectCurrentMolecule(0);
    }
    // setChecked does not emit clicked, so showing the stored choice does not flip it.
    m_deleteUnprocessed->setChecked(m_bDeleteUnprocessedRegions);
    m_controls.Get<QPushButton>(IDC_DELETE_INTERFERANT)->setEnabled(m_selectedChemicals->count() > 0);
    m_gridEdit->setFocus(Qt::OtherFocusReason);
    return true;
}

// Rebuilds the grid and the list from the owner's lists, with signals blocked. Here row i is entry
// i of m_pChemicals, but that holds only until something is stored: with A and B in rows 0 and 1,
// storing A appends its new entry at index 2 while A stays in row 0. Later code therefore finds
// entries by name. The grid and the list do keep the same order, as both append new chemicals and
// remove deleted ones.
void CInterferentDialog::LayOutGrid()
{
    const QSignalBlocker hold(m_grid);
    const QSignalBlocker holdList(m_selectedChemicals);
    m_grid->clear();
    m_selectedChemicals->clear();
    // The grid keeps one (empty) row when there is no chemical.
    m_grid->setRowCount(std::max<int>(static_cast<int>(m_pChemicals->size()), 1));
    m_grid->setColumnCount(static_cast<int>(m_pRegions->size()));
    // Without a header item Qt would show the row's number, so unnamed rows get an empty text.
    for (int row = 0; row < m_grid->rowCount(); ++row) SetRowName(row, "");
    for (std::size_t i = 0; i < m_pChemicals->size(); ++i) {
        const CPreliminaryClsSetup& chemical = (*m_pChemicals)[i];
        SetRowName(static_cast<int>(i), chemical.GetName());
        m_selectedChemicals->addItem(QString::fromStdString(chemical.GetName()));
        AddSortedName(m_chemicals, chemical.GetName());
    }
    for (std::size_t k = 0; k < m_pRegions->size(); ++k) {
        const CSpectralRegion& region = (*m_pRegions)[k];
        // The start stands above the end: a region from 980.5 to 1010 is headed "980.50" over
        // "1010.00".
        const std::string header =
            FormatFixed("%6.2f", region.GetStart()) + "\n" + FormatFixed("%6.2f", region.GetEnd());
        m_grid->setHorizontalHeaderItem(static_cast<int>(k), new QTableWidgetItem(QString::fromStdString(header)));
    }
    for (int row = 0; row < static_cast<int>(m_pChemicals->size()); ++row)
        for (int column = 0; column < m_grid->columnCount(); ++column) {
            auto* cell = new QTableWidgetItem;
            cell->setTextAlignment(Qt::AlignCenter);
            // If a chemical has several entries for one region, the last one shows. An entry whose
            // index is not a column of the grid does not show.
            for (const CRegionInfo& entry : (*m_pChemicals)[row].GetRegions())
                if (entry.GetRegionIndex() == column) cell->setText(QString::fromStdString(entry.GetRole()));
            m_grid->setItem(row, column, cell);
        }
}

// A row without a header item and a row with an empty name both give an empty string, which
// callers take as "no chemical here".
std::string CInterferentDialog::GetRowName(int row) const
{
    const QTableWidgetItem* item = m_grid->verticalHeaderItem(row);
    return item ? item->text().toStdString() : std::string();
}

void CInterferentDialog::SetRowName(int row, const std::string& name)
{
    m_grid->setVerticalHeaderItem(row, new QTableWidgetItem(QString::fromStdString(name)));
}

// The comparison is exact, including case, and the first match counts. The -1 for a missing name
// can be handed to MakeRowCurrent, which ignores it.
int CInterferentDialog::FindGridRow(const std::string& name) const
{
    for (int row = 0; row < m_grid->rowCount(); ++row)
        if (GetRowName(row) == name) return row;
    return -1;
}

// Gives one role per column, so the position in the result is the region's index. Cells that were
// never created count as empty.
std::vector<std::string> CInterferentDialog::RowRoles(int row) const
{
    std::vector<std::string> roles;
    for (int column = 0; column < m_grid->columnCount(); ++column) {
        const QTableWidgetItem* cell = m_grid->item(row, column);
        roles.push_back(cell ? cell->text().toStdString() : std::string());
    }
    return roles;
}

// Keeps the current column and blocks the grid's signals, so that OnGridSelChange does not run and
// store or load a chemical. Rows outside the grid are ignored.
void CInterferentDialog::MakeRowCurrent(int row)
{
    if (row < 0 || row >= m_grid->rowCount()) return;
    const int column = std::max(m_grid->currentColumn(), 0);
    const QSignalBlocker hold(m_grid);
    if (m_grid->columnCount() > 0) {
        m_grid->setCurrentCell(row, column);
        m_grid->scrollToItem(m_grid->item(row, column));
    } else {
        m_grid->setCurrentCell(row, -1);
    }
}

// --- typing roles ----------------------------------------------------------------------------

void CInterferentDialog::OnGridEditChanged()
{
    // The typed role goes to every cell of the selection: with 2 rows by 3 columns selected,
    // typing "c" puts "C" into six cells. The roles stay in the grid until StoreChemical reads a
    // row or accept reads all of them.
    const QList<QTableWidgetSelectionRange> block = m_grid->selectedRanges();
    if (block.isEmpty() || m_grid->columnCount() == 0) {
        ShowMessage(Text(59167));
        return;
    }
    const QString typed = m_gridEdit->text();
    if (typed.size() > 1) {
        RefuseField(Text(59168), m_gridEdit);
        return;
    }
    // Lower case is accepted. Both an emptied box and a blank clear the cells, so typing leaves
    // cells with "C", "I" or nothing.
    const QString role = typed.toUpper();
    if (role != "C" && role != "I" && !role.isEmpty() && role != " ") {
        RefuseField(Text(59169), m_gridEdit);
        return;
    }
    const QString cellText = role == " " ? QString() : role;
    for (const QTableWidgetSelectionRange& range : block)
        for (int row = range.topRow(); row <= range.bottomRow(); ++row)
            for (int column = range.leftColumn(); column <= range.rightColumn(); ++column) {
                QTableWidgetItem* cell = m_grid->item(row, column);
                // The placeholder row of an empty setup has no cells, and AddGridRow reuses that
                // row without making any, so they are created on the first typing.
                if (cell == nullptr) {
                    cell = new QTableWidgetItem;
                    cell->setTextAlignment(Qt::AlignCenter);
                    m_grid->setItem(row, column, cell);
                }
                cell->setText(cellText);
            }
    m_gridEdit->setText(role);
    SelectField(m_gridEdit);
    m_bModified = true;
}

// --- following the grid ----------------------------------------------------------------------

void CInterferentDialog::SelectCurrentMolecule(int flag)
{
    // The fields still hold the chemical being left, so it is stored before anything else is
    // shown. If a field is refused, the grid goes back to that chemical's row and the fields stay
    // as typed.
    if (!m_strCurrentChemical.empty()) {
        if (!StoreChemical(m_strCurrentChemical, false)) {
            MakeRowCurrent(FindGridRow(m_strCurrentChemical));
            return;
        }
        // Emptied before the controls move, so that a handler started by those moves finds nothing
        // to store while the fields are changing.
        m_strCurrentChemical.clear();
    }
    // No current row counts as row 0. The placeholder row has an empty name, so nothing is loaded
    // for it and no chemical becomes current.
    const std::string name = GetRowName(std::max(m_grid->currentRow(), 0));
    const int index = FindExactName(m_chemicals, name);
    if (!name.empty() && index >= 0) {
        SelectComboRow(m_chemicals, index);
        LoadFromCombo(flag);
    }
    SelectListRow(m_selectedChemicals, FindListName(m_selectedChemicals, name));
    m_strCurrentChemical = name;
    m_gridEdit->setFocus(Qt::OtherFocusReason);
}

// Qt also reports a move to another column of the same row, so this stores and reloads the row's
// chemical as well. Each such store supersedes one entry and appends another.
void CInterferentDialog::OnGridSelChange() { SelectCurrentMolecule(0); }

// Clicking the cell that is already current does not emit currentCellChanged. This handler covers
// that case when the combo box shows a chemical outside the setup, and brings back the one in the
// grid row. The test is by prefix and ignores case: with "Methane" in the list, a combo text of
// "meth" counts as listed and nothing happens.
void CInterferentDialog::OnGridClick()
{
    const QString chosen = m_chemicals->currentText();
    for (int row = 0; row < m_selectedChemicals->count(); ++row)
        if (!chosen.isEmpty() && m_selectedChemicals->item(row)->text().startsWith(chosen, Qt::CaseInsensitive)) return;
    // The zero timer lets the handling of the click finish before the row's chemical is stored and
    // loaded.
    QTimer::singleShot(0, this, [this] { SelectCurrentMolecule(0); });
}

// Shows the combo box's chemical: from its setup entry when it is in the list, otherwise from the
// database record just looked up. A nonzero flag also moves the grid to the chemical's row, for
// which the list row serves because both have the same order. m_strCurrentChemical is left to the
// callers, who know whether the chemical may be stored.
void CInterferentDialog::LoadFromCombo(int flag)
{
    const std::optional<std::string> chosen = LookUpChosenChemical(m_chemicals);
    if (!chosen) return;
    const std::string& name = *chosen;
    const int listed = FindListName(m_selectedChemicals, name);
    if (listed >= 0) {
        SelectListRow(m_selectedChemicals, listed);
        if (flag) MakeRowCurrent(listed);
        const int entry = FindActiveChemical(*m_pChemicals, name, true);
        if (entry >= 0) ShowSetupChemical((*m_pChemicals)[entry]);
        return;
    }
    SelectListRow(m_selectedChemicals, -1);
    const CMolFormSet& row = m_database.GetMolFormSet();
    m_referencePath->setText(QString::fromStdString(GetDatabaseReferencePath(row.m_REF_FILE)));
    ShowProduct(row.m_CPL_PROD, static_cast<float>(row.m_MOL_MASS), name);
    m_standardDeviations.Show(row.m_REJ_RATIO, FormatEngineeringNotation(row.m_REJ_RATIO, 3));
    // A chemical outside the setup has no status yet, so none of the radios is set.
    ClearDatabaseState();
}

void CInterferentDialog::ShowSetupChemical(const CPreliminaryClsSetup& chemical)
{
    m_referencePath->setText(QString::fromStdString(chemical.GetReferenceFile()));
    ShowProduct(chemical.GetReferenceCpl(), chemical.GetMolecularMass(), chemical.GetName());
    m_standardDeviations.Show(chemical.GetDetectionLimitFactor(),
                              FormatEngineeringNotation(chemical.GetDetectionLimitFactor(), 3));
    ShowDatabaseState(chemical.GetDatabaseStatus());
}

// Takes the product in ppm*m and converts it for display. m_nProductUnits and m_fProductMass must
// describe the number in the field, because StoreChemical and the change of unit convert it back
// with them; whoever shows a new number updates both.
void CInterferentDialog::ShowProduct(double ppmMetres, float mass, const std::string& name)
{
    // The product shows in the unit selected, as it is read back.
    m_nProductUnits = UsableUnit(m_productUnits, ProductUnits(), mass, name);
    const double shown = m_units.Show(ppmMetres, ProductUnits()[m_nProductUnits].code, mass, name);
    m_product.Show(shown, FormatFixed("%6.2f", shown));
    m_fProductMass = mass;
}

void CInterferentDialog::OnSelEndOkChemicals()
{
    // The combo box already has the new choice while the fields still hold the current chemical.
    // If these are refused, the combo box and the list return to the current one.
    if (!m_strCurrentChemical.empty() && !StoreChemical(m_strCurrentChemical, false)) {
        SelectComboRow(m_chemicals, FindExactName(m_chemicals, m_strCurrentChemical));
        SelectListRow(m_selectedChemicals, FindListName(m_selectedChemicals, m_strCurrentChemical));
        return;
    }
    // The chemical now shown is the current one when it belongs to the setup; a database
    // chemical only shown is stored through "Add Interferant".
    const std::string name = m_chemicals->currentText().toStdString();
    m_strCurrentChemical = FindListName(m_selectedChemicals, name) >= 0 ? name : std::string();
    LoadFromCombo(0);
}

void CInterferentDialog::OnSelChangeSelectedChemical()
{
    // Stored without selecting, so that the list keeps the user's new choice. Only a refusal puts
    // the selection back.
    if (!m_strCurrentChemical.empty() && !StoreChemical(m_strCurrentChemical, false)) {
        SelectListRow(m_selectedChemicals, FindListName(m_selectedChemicals, m_strCurrentChemical));
        return;
    }
    const std::string name = SelectedListName(m_selectedChemicals);
    // With nothing selected the name is empty, which leaves no chemical current; the row of -1 is
    // then ignored by MakeRowCurrent.
    m_strCurrentChemical = name;
    MakeRowCurrent(m_selectedChemicals->currentRow());
    const int entry = FindActiveChemical(*m_pChemicals, name);
    if (entry >= 0) {
        SelectComboRow(m_chemicals, FindExactName(m_chemicals, name));
        ShowSetupChemical((*m_pChemicals)[entry]);
    }
    m_gridEdit->setFocus(Qt::OtherFocusReason);
}

// The mass in the setup goes before the one in the database. The database record is used only if
// its name is exactly the one asked for, and 0 is returned when neither source knows the chemical.
float CInterferentDialog::DisplayMass(const std::string& name)
{
    const int entry = FindActiveChemical(*m_pChemicals, name);
    if (entry >= 0) return (*m_pChemicals)[entry].GetMolecularMass();
    if (m_database.LookUpChemical(name) && m_database.GetMolFormSet().m_MOLECULE == name)
        return static_cast<float>(m_database.GetMolFormSet().m_MOL_MASS);
    return 0.0f;
}

void CInterferentDialog::OnSelEndOkProductUnits()
{
    const int newIndex = m_productUnits->currentIndex();
    // Choosing the same unit again must not convert the number, and no row at all gives no unit to
    // convert to.
    if (newIndex < 0 || newIndex == m_nProductUnits) return;
    double shown = 0.0;
    // Until the conversion has succeeded m_nProductUnits keeps the old row, so an unreadable
    // number or an unusable unit can put the list back to it.
    if (!m_product.Read(shown)) {
        SelectComboRow(m_productUnits, m_nProductUnits);
        return;
    }
    const std::string name = m_chemicals->currentText().toStdString();
    const float mass = DisplayMass(name);
    const int code = ProductUnits()[newIndex].code;
    const std::string refusal = m_units.Unusable(code, mass, name, m_productUnits->currentText());
    if (!refusal.empty()) {
        SelectComboRow(m_productUnits, m_nProductUnits);
        ShowMessage(refusal);
        return;
    }
    // The number goes through ppm*m: first out of the old unit with the mass it was shown with,
    // then into the new unit with the mass found now.
    const double ppmMetres = m_units.Store(shown, ProductUnits()[m_nProductUnits].code, m_fProductMass, name);
    const double value = m_units.Show(ppmMetres, code, mass, name);
    m_product.Show(value, FormatEngineeringNotation(value, 4));
    m_nProductUnits = newIndex;
    m_fProductMass = mass;
}

// --- storing ---------------------------------------------------------------------------------

bool CInterferentDialog::ReadFields(std::string& path, double& product, double& standardDeviations)
{
    path = m_referencePath->text().toStdString();
    // The deviations are not read when the product has failed, so one refusal is handled at a
    // time. Their limits are 0 and 20.
    return m_product.Read(product) && m_standardDeviations.Read(standardDeviations, 0.0, 20.0);
}

// Stores the fields as a new entry for the named chemical. The field checks come before any change
// to the lists, and the check on the number of chemicals undoes its marks, so false means that the
// setup is as it was. With select the chemical is also selected in the list and its database state
// shown; callers that are leaving a chemical pass false, as the controls already point at the next
// one.
bool CInterferentDialog::StoreChemical(const std::string& name, bool select)
{
    std::string path;
    double shownProduct = 0.0, standardDeviations = 0.0;
    if (!ReadFields(path, shownProduct, standardDeviations)) return false;
    if (path.empty()) return RefuseField(Text(59153), m_referencePath);
    m_database.LookUpChemical(name);
    if (m_productUnits->currentIndex() < 0) {
        ShowMessage("No concentration path length units are selected.");
        return false;
    }
    // Converted with the unit and mass the number was shown with, not with those of whatever is
    // selected at the moment.
    const double product = m_units.Store(shownProduct, ProductUnits()[m_nProductUnits].code, m_fProductMass, name);
    if (product < kSmallestProduct) return RefuseField(Text(2017), m_product.Edit());

    const bool listed = FindListName(m_selectedChemicals, name) >= 0;
    std::vector<std::size_t> superseded;
    const int chemicalsBefore = m_nChemicals;
    if (listed)
        for (std::size_t i = 0; i < m_pChemicals->size(); ++i) {
            CPreliminaryClsSetup& entry = (*m_pChemicals)[i];
            if (entry.IsSuperseded() || entry.GetName() != name) continue;
            entry.SetSuperseded(true);
            superseded.push_back(i);
            // Balances the increment below, so replacing leaves the count alone: 5 chemicals go to
            // 4 and back to 5, while a new one makes 6.
            --m_nChemicals;
        }
    if (++m_nChemicals > kMaxChemicals) {
        // The marks go back along with the count, or the chemical would be dropped on OK without a
        // successor.
        for (std::size_t i : superseded) (*m_pChemicals)[i].SetSuperseded(false);
        m_nChemicals = chemicalsBefore;
        ShowMessage(Text(59158));
        return false;
    }
    if (!listed) m_selectedChemicals->addItem(QString::fromStdString(name));
    if (select) SelectListRow(m_selectedChemicals, FindListName(m_selectedChemicals, name));

    CPreliminaryClsSetup entry;
    if (FindExactName(m_chemicals, name) < 0) {
        // A chemical the database does not know: fitted with M and N of 5 and no CAS number.
        AddSortedName(m_chemicals, name);
        entry = CPreliminaryClsSetup(name, "", 0.0f, path, 0.0f, 0.0f, {}, static_cast<float>(product),
                                     static_cast<float>(standardDeviations), kUserDefinedM, kUserDefinedN, 0.0f,
                                     CMolSetup::kNotInDatabase);
    } else {
        m_database.LookUpChemical(name);
        // A chemical already in the setup keeps its CAS number, mass, alarm levels, M and N from
        // the entry it replaces; just the path, product and deviations come from the fields. This
        // also serves a user-defined chemical from its second storing on, since the first one put
        // its name into the combo box.
        if (!superseded.empty()) {
            // Refers into the list itself, so it must not be used after the push_back below, which
            // can move the entries.
            const CPreliminaryClsSetup& previous = (*m_pChemicals)[superseded.back()];
            entry = CPreliminaryClsSetup(name, previous.GetCasNumber(), previous.GetMolecularMass(), path,
                                         previous.GetTriggerLevel(), previous.GetWarningLevel(), {},
                                         static_cast<float>(product), static_cast<float>(standardDeviations),
                                         previous.GetMValue(), previous.GetNValue(), previous.GetTo16DetectionLimit(),
                                         CMolSetup::kSameAsDatabase);
        } else {
            const CMolFormSet& row = m_database.GetMolFormSet();
            entry = CPreliminaryClsSetup(name, row.m_CAS_NUM, static_cast<float>(row.m_MOL_MASS), path,
                                         static_cast<float>(row.m_TRIG_ALARM), static_cast<float>(row.m_WARN_ALARM), {},
                                         static_cast<float>(product), static_cast<float>(standardDeviations),
                                         static_cast<int>(row.m_M_VALUE), static_cast<int>(row.m_N_VALUE), 0.0f,
                                         CMolSetup::kSameAsDatabase);
        }
        // A chemical being added has no row yet and starts without regions. A listed one takes
        // them from its row, where the typed roles are.
        const int row = FindGridRow(name);
        if (row >= 0) {
            entry.GetRegions() = RegionEntriesFromRoles(*m_pRegions, RowRoles(row));
            entry.UpdateAnalyteFlag();
        }
    }
    CUserReport compared;
    entry.CompareWithDatabase(m_database, compared);
    ShowUserReport(compared);
    // Read after the comparison with the database, not from the status given at construction.
    if (select) ShowDatabaseState(entry.GetDatabaseStatus());
    m_pChemicals->push_back(std::move(entry));
    // Follows the reading of the roles above, so a new chemical's row starts empty. Replacing an
    // entry leaves the grid's rows alone.
    if (!listed) AddGridRow(name);
    m_controls.Get<QPushButton>(IDC_DELETE_INTERFERANT)->setEnabled(true);
    m_bModified = true;
    return true;
}

// Signals are blocked because making the new row current would otherwise run OnGridSelChange in
// the middle of StoreChemical. The unnamed row of an empty grid is given the name instead of
// adding a second row.
void CInterferentDialog::AddGridRow(const std::string& name)
{
    const QSignalBlocker hold(m_grid);
    if (m_grid->rowCount() == 1 && GetRowName(0).empty()) {
        SetRowName(0, name);
        return;
    }
    const int column = std::max(m_grid->currentColumn(), 0);
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    SetRowName(row, name);
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        auto* cell = new QTableWidgetItem;
        cell->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(row, c, cell);
    }
    if (m_grid->columnCount() > 0) {
        m_grid->setCurrentCell(row, column);
        m_grid->scrollToItem(m_grid->item(row, column));
    }
}

// --- commands --------------------------------------------------------------------------------

void CInterferentDialog::OnAddInterferant()
{
    std::string path;
    double product = 0.0, standardDeviations = 0.0;
    // Checked before the name, so bad values are refused before anything is said about the name.
    if (!ReadFields(path, product, standardDeviations)) return;
    const std::string name = m_chemicals->currentText().toStdString();
    if (name.find_first_not_of(' ') == std::string::npos) {
        RefuseField(Text(59150), m_chemicals);
        return;
    }
    if (name.size() > static_cast<std::size_t>(kMaxNameLength)) {
        RefuseField(Text(59151), m_chemicals);
        return;
    }
    // Names that differ only in case are one chemical to the CLS setup.
    if (FindListName(m_selectedChemicals, name, true) >= 0) {
        RefuseField(Text(2065, name), m_chemicals);
        return;
    }
    if (!StoreChemical(name, true)) return;
    // Following the grid now must not store the chemical that was current with the new one's
    // values: that chemical kept its own when it was left.
    m_strCurrentChemical.clear();
    SelectCurrentMolecule(1);
    // Set once more by name: SelectCurrentMolecule takes it from the current grid row, and
    // AddGridRow moves to the new row only when the grid has columns.
    m_strCurrentChemical = name;
}

void CInterferentDialog::OnDeleteInterferant()
{
    const std::string name = SelectedListName(m_selectedChemicals);
    if (name.empty()) {
        ShowMessage(Text(59160));
        return;
    }
    // Emptied first, or the moves below would store the deleted chemical again.
    m_strCurrentChemical.clear();
    {
        const QSignalBlocker hold(m_selectedChemicals);
        // takeItem hands the item over to the caller, so it must be deleted here.
        delete m_selectedChemicals->takeItem(FindListName(m_selectedChemicals, name));
    }
    const int row = std::max(FindGridRow(name), 0);
    const int entry = FindActiveChemical(*m_pChemicals, name);
    if (entry >= 0) {
        CPreliminaryClsSetup& chemical = (*m_pChemicals)[entry];
        // The entry is only marked, as accept removes the superseded ones.
        chemical.SetSuperseded(true);
        // A user-defined name is in the combo box only because of the setup, so it goes with the
        // chemical. Database names stay available.
        if (chemical.GetDatabaseStatus() == CMolSetup::kNotInDatabase) {
            const QSignalBlocker hold(m_chemicals);
            m_chemicals->removeItem(FindExactName(m_chemicals, name));
        }
    }
    --m_nChemicals;
    {
        const QSignalBlocker hold(m_grid);
        // The grid keeps at least one row, so the last one is emptied and serves as the
        // placeholder again.
        if (m_grid->rowCount() > 1) {
            m_grid->removeRow(row);
        } else {
            SetRowName(0, "");
            for (int column = 0; column < m_grid->columnCount(); ++column)
                if (QTableWidgetItem* cell = m_grid->item(0, column)) cell->setText(QString());
        }
    }
    // The chemical that moved up becomes current, or the new last one if the last was deleted:
    // with 3 rows, deleting row 0 selects row 0, and deleting row 2 selects row 1.
    MakeRowCurrent(std::min(row, m_grid->rowCount() - 1));
    SelectCurrentMolecule(0);
    if (m_selectedChemicals->count() > 0) m_strCurrentChemical = SelectedListName(m_selectedChemicals);
    if (m_nChemicals <= 1) m_controls.Get<QPushButton>(IDC_DELETE_INTERFERANT)->setEnabled(false);
    m_bModified = true;
}

void CInterferentDialog::OnNewChemical()
{
    // The current chemical must be stored before its fields are emptied; a refusal leaves it shown
    // and selected.
    if (!m_strCurrentChemical.empty() && !StoreChemical(m_strCurrentChemical, false)) {
        SelectListRow(m_selectedChemicals, FindListName(m_selectedChemicals, m_strCurrentChemical));
        SelectComboRow(m_chemicals, FindExactName(m_chemicals, m_strCurrentChemical));
        return;
    }
    m_strCurrentChemical.clear();
    SelectListRow(m_selectedChemicals, -1);
    m_referencePath->clear();
    // A product of 0 is refused by StoreChemical, so a real one has to be entered before the
    // chemical can be added.
    m_product.SetText("0.");
    m_standardDeviations.SetText("0.");
    StartUserDefinedChemical(m_chemicals);
}

void CInterferentDialog::OnReferenceFile() { ChooseReferenceFile(m_referencePath); }

void CInterferentDialog::accept()
{
    // A refused field keeps the dialog open with the chemical still shown.
    if (!m_strCurrentChemical.empty() && !StoreChemical(m_strCurrentChemical, false)) return;
    // Must come before the roles are applied by name, because superseded entries carry the same
    // names as their successors.
    RemoveSupersededChemicals(*m_pChemicals);
    std::vector<std::string> rowNames;
    std::vector<std::vector<std::string>> roles;
    // The whole grid is read, since a role typed over a block also changes rows whose chemicals
    // were never current and so were not stored. The placeholder row goes along with its empty
    // name.
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        rowNames.push_back(GetRowName(row));
        roles.push_back(RowRoles(row));
    }
    ApplyRoleGrid(*m_pChemicals, *m_pRegions, rowNames, roles);
    // Repeated for the final list, so that chemicals which were never opened for editing are
    // compared too.
    for (CPreliminaryClsSetup& chemical : *m_pChemicals) {
        CUserReport compared;
        chemical.CompareWithDatabase(m_database, compared);
        ShowUserReport(compared);
    }
    QDialog::accept();
}
