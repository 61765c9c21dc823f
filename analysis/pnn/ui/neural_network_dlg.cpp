/*
 * Runs the dialog in which chemicals, each with its weight files, are picked from the database or
 * defined by the user. The chemicals vector is the result, and m_current names the entry whose
 * files the weight list shows; it is empty while the list shows a proposal or a new chemical.
 * Edits to the weight list stay in the widget until CommitCurrent stores them, so selecting,
 * starting a new chemical and accepting all call it first and go back to the current entry when it
 * refuses. Changing m_current or clearing the weight list out of order would store files under the
 * wrong name or raise a needless refusal.
 */
#include "analysis/pnn/ui/neural_network_dlg.h"

#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "plotting/widgets/help_topic.h"
#include "plotting/widgets/persistent_file_dialog.h"
#include "processing/cls_setup/reference_library_path.h"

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

namespace {
const CStringTableRegistration kNeuralNetworkTexts{
    {2018, "Chemical name is too long.\nPlease limit to %1 characters."},
    {2027, "No chemicals have been selected to delete."},
    {2055, "No weight files have been selected to delete."},
    {2065, "%1 has already been added."},
    {57654, "No weight files were selected for the chemical %1.\nPlease select at least one weight file and try again."},
    {59150, "No chemicals have been selected to add"},
    {59397, "Unable to open the Neural Network database file.\nMake sure no other application has the file open and the "
            "proper drivers are installed."},
};

// Replaces the first %1 only; a text without one comes back unchanged and the argument is ignored.
std::string Text(unsigned id, const std::string& argument = {})
{
    std::string text = LoadStringResource(id);
    const auto at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, argument);
    return text;
}
} // namespace

CNeuralNetworkDlg::CNeuralNetworkDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Advanced Signal Processing Setup");
    auto* combo = m_controls.Add(kMoleculeCombo, new QComboBox(this));
    combo->setEditable(true);
    // Pressing Enter in the edit field must not add an entry; names enter the combo through the
    // code below.
    combo->setInsertPolicy(QComboBox::NoInsert);
    auto* weights = m_controls.Add(kWeightList, new QListWidget(this));
    // The list shows paths in sorted order, which need not be their order in the setup. That is
    // why comparisons with stored files sort both sides.
    weights->setSortingEnabled(true);
    weights->setSelectionMode(QAbstractItemView::MultiSelection);
    auto* selected = m_controls.Add(kChemicalList, new QListWidget(this));
    selected->setSortingEnabled(true);
    auto* add = m_controls.Add(kAdd, new QPushButton("Add", this));
    auto* del = m_controls.Add(kDelete, new QPushButton("Delete", this));
    auto* newChemical = m_controls.Add(kNewChemical, new QPushButton("New Chemical", this));
    auto* addWeights = m_controls.Add(kAddWeightFiles, new QPushButton("Add Weight Files", this));
    auto* deleteWeights = m_controls.Add(kDeleteWeightFiles, new QPushButton("Delete Weight Files", this));
    auto* unmodified = m_controls.Add(kUnmodifiedDatabase, new QRadioButton("Unmodified Database", this));
    auto* modified = m_controls.Add(kModifiedDatabase, new QRadioButton("Modified Database", this));
    auto* user = m_controls.Add(kUserDefined, new QRadioButton("User Defined", this));
    // Auto-exclusion is turned off because Qt refuses to uncheck the checked button of an
    // exclusive group, and ClearDatabaseStateRadios has to leave all three unchecked.
    // SetDatabaseStateRadio keeps at most one checked instead.
    for (QRadioButton* radio : {unmodified, modified, user}) {
        // Display only: the program sets them.
        radio->setAutoExclusive(false);
        radio->setAttribute(Qt::WA_TransparentForMouseEvents);
        radio->setFocusPolicy(Qt::NoFocus);
    }
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);
    auto* help = m_controls.Add(kHelp, new QPushButton("Help", this));
    ok->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Chemical:", this), 0, 0);
    grid->addWidget(combo, 1, 0);
    auto* chemicalButtons = new QHBoxLayout;
    for (QPushButton* b : {add, del, newChemical}) chemicalButtons->addWidget(b);
    grid->addLayout(chemicalButtons, 2, 0);
    grid->addWidget(new QLabel("Weight Files:", this), 3, 0);
    grid->addWidget(weights, 4, 0);
    auto* weightButtons = new QHBoxLayout;
    weightButtons->addWidget(addWeights);
    weightButtons->addWidget(deleteWeights);
    grid->addLayout(weightButtons, 5, 0);
    grid->addWidget(new QLabel("Selected Chemicals", this), 0, 1);
    grid->addWidget(selected, 1, 1, 4, 1);
    auto* states = new QGroupBox("Chemical Source", this);
    auto* stateLayout = new QVBoxLayout(states);
    for (QRadioButton* radio : {unmodified, modified, user}) stateLayout->addWidget(radio);
    grid->addWidget(states, 5, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {ok, cancel, help}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // The activated signal comes from the user's choice only, so setCurrentIndex in the code does
    // not run the handler.
    connect(combo, &QComboBox::activated, this, &CNeuralNetworkDlg::OnSelectMolecule);
    // A click is what shows a chemical. Setting the current row from the code emits no
    // itemClicked, so the code calls OnSelectChemical itself where it needs the effect.
    connect(selected, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { OnSelectChemical(ChemicalList()->row(item)); });
    connect(add, &QPushButton::clicked, this, &CNeuralNetworkDlg::OnAdd);
    connect(del, &QPushButton::clicked, this, &CNeuralNetworkDlg::OnDelete);
    connect(newChemical, &QPushButton::clicked, this, &CNeuralNetworkDlg::OnNewChemical);
    connect(addWeights, &QPushButton::clicked, this, &CNeuralNetworkDlg::OnAddWeightFiles);
    connect(deleteWeights, &QPushButton::clicked, this, &CNeuralNetworkDlg::OnDeleteWeightFiles);
    connect(ok, &QPushButton::clicked, this, &CNeuralNetworkDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CNeuralNetworkDlg::reject);
    connect(help, &QPushButton::clicked, this, &CNeuralNetworkDlg::OnHelp);
    ClearDatabaseStateRadios();
}

// The dialog works on a copy, and the caller's list is replaced only after OK; Cancel leaves it
// untouched and returns false.
bool CNeuralNetworkDlg::EditChemicals(std::vector<CNeuralNetworkMolSetup>& list)
{
    CNeuralNetworkDlg dialog;
    dialog.chemicals = list;
    if (dialog.exec() != QDialog::Accepted) return false;
    list = dialog.chemicals;
    return true;
}

QComboBox* CNeuralNetworkDlg::MoleculeCombo() const { return m_controls.Get<QComboBox>(kMoleculeCombo); }
QListWidget* CNeuralNetworkDlg::WeightList() const { return m_controls.Get<QListWidget>(kWeightList); }
QListWidget* CNeuralNetworkDlg::ChemicalList() const { return m_controls.Get<QListWidget>(kChemicalList); }

void CNeuralNetworkDlg::showEvent(QShowEvent* event)
{
    // A dialog can be shown more than once. Filling it again would repeat the entries of the combo
    // and the chemical list.
    if (!m_initialized) {
        m_initialized = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CNeuralNetworkDlg::Refuse(const std::string& text) { ShowMessage(text); }

// Fills the combo from the database and the list from the chemicals set before the dialog was
// shown, then brings up the first chemical, or the first molecule when the setup is empty.
void CNeuralNetworkDlg::OnInitDialog()
{
    QComboBox* combo = MoleculeCombo();
    QListWidget* list = ChemicalList();
    const bool databaseOpen = m_availableMolecules.Open();
    if (!databaseOpen) ShowMessage(Text(59397));
    std::string previous;
    bool first = true;
    for (const std::string& name : m_availableMolecules.GetMolecules()) {
        // The query sorts by name, so repeated names are adjacent and comparing with the previous
        // one is enough. The flag lets a first name through even when it is empty, like the
        // initial value of previous.
        if (!first && name == previous) continue;
        combo->addItem(QString::fromStdString(name));
        previous = name;
        first = false;
    }
    // Taken by reference, because the state found is stored in the setup's own entry.
    for (CNeuralNetworkMolSetup& chemical : chemicals) {
        // Without the database the states stay as they are (one message said why).
        if (databaseOpen) DetermineDatabaseState(chemical);
        const QString name = QString::fromStdString(chemical.name);
        list->addItem(name);
        // A chemical the database does not know still gets a combo entry, so it can be chosen
        // there as well.
        if (combo->findText(name, Qt::MatchExactly) < 0) combo->addItem(name);
    }
    if (combo->count() > 0) combo->setCurrentIndex(0);
    if (list->count() == 0) {
        // Called directly, since setCurrentIndex above does not emit activated.
        if (combo->count() > 0) OnSelectMolecule(0);
    } else {
        list->setCurrentRow(0);
        OnSelectChemical(0);
    }
    m_controls.Get<QPushButton>(kDelete)->setEnabled(!chemicals.empty());
}

void CNeuralNetworkDlg::ClearDatabaseStateRadios()
{
    for (int id : {kUnmodifiedDatabase, kModifiedDatabase, kUserDefined}) {
        auto* radio = m_controls.Get<QRadioButton>(id);
        radio->setChecked(false);
        radio->setEnabled(false);
    }
}

void CNeuralNetworkDlg::SetDatabaseStateRadio(int state)
{
    ClearDatabaseStateRadios();
    // State 0 and state 1 have their own buttons; any other value shows as user defined.
    const int id = state == 0 ? kUnmodifiedDatabase : state == 1 ? kModifiedDatabase : kUserDefined;
    auto* radio = m_controls.Get<QRadioButton>(id);
    radio->setEnabled(true);
    radio->setChecked(true);
}

// Gives the control id of the checked button, not the state number, and 0 when none is checked.
int CNeuralNetworkDlg::GetCheckedStateRadio() const
{
    for (int id : {kUnmodifiedDatabase, kModifiedDatabase, kUserDefined})
        if (m_controls.Get<QRadioButton>(id)->isChecked()) return id;
    return 0;
}

// The pointer leads into the chemicals vector and is good only until an entry is added or erased.
CNeuralNetworkMolSetup* CNeuralNetworkDlg::FindChemical(const QString& name)
{
    const std::string key = name.toStdString();
    auto found = std::find_if(chemicals.begin(), chemicals.end(), [&](const auto& c) { return c.name == key; });
    return found == chemicals.end() ? nullptr : &*found;
}

int CNeuralNetworkDlg::FindListRow(const QString& name) const
{
    QListWidget* list = ChemicalList();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == name) return i;
    return -1;
}

void CNeuralNetworkDlg::ShowWeightFiles(const CNeuralNetworkMolSetup& chemical)
{
    QListWidget* weights = WeightList();
    weights->clear();
    for (const std::string& path : chemical.weightFiles) weights->addItem(QString::fromStdString(path));
}

void CNeuralNetworkDlg::SelectComboText(const QString& name)
{
    QComboBox* combo = MoleculeCombo();
    const int index = combo->findText(name, Qt::MatchExactly);
    if (index >= 0) combo->setCurrentIndex(index);
    // Set even when no entry matches, so a name missing from the combo still appears in the edit
    // field.
    combo->setEditText(name);
}

// Stores the weight list as the files of the current chemical. True also when there is nothing to
// store; false after AddChemical's message about an empty list, and the caller must then stay on
// this chemical.
bool CNeuralNetworkDlg::CommitCurrent()
{
    if (m_current.isEmpty()) return true;
    // An unchanged chemical keeps its place in the setup; a changed one is stored again (last).
    if (const CNeuralNetworkMolSetup* chemical = FindChemical(m_current)) {
        QListWidget* weights = WeightList();
        std::vector<std::string> shown;
        for (int i = 0; i < weights->count(); ++i) shown.push_back(weights->item(i)->text().toStdString());
        std::vector<std::string> kept = chemical->weightFiles;
        // The order of the paths does not count as a change: stored {b, a} and shown {a, b} are
        // equal once sorted, and the entry stays where it is.
        std::sort(shown.begin(), shown.end());
        std::sort(kept.begin(), kept.end());
        if (!shown.empty() && shown == kept) return true;
    }
    return AddChemical(m_current, false);
}

// Undoes the visible part of a refused change of selection. The weight list is left alone, as it
// still holds the current chemical's edits.
void CNeuralNetworkDlg::ReselectCurrent()
{
    const int row = FindListRow(m_current);
    if (row >= 0) {
        QSignalBlocker block(ChemicalList());
        ChemicalList()->setCurrentRow(row);
    }
    SelectComboText(m_current);
}

// Classifies a chemical by comparing its files with the database's. False leaves its state as it
// was, because the database did not open or the query failed.
bool CNeuralNetworkDlg::DetermineDatabaseState(CNeuralNetworkMolSetup& chemical)
{
    if (!m_moleculeSet.IsOpen() && !m_moleculeSet.Open()) {
        ShowMessage(Text(59397));
        return false;
    }
    if (!m_moleculeSet.Requery(chemical.name)) return false;
    // Requery succeeds without a row too, so the name tells whether one was found. It also settles
    // names above 30 bytes: a row found by the shortened name does not equal the full one, and the
    // chemical counts as user defined.
    if (m_moleculeSet.m_MOLECULE != chemical.name) {
        chemical.databaseState = CNeuralNetworkMolSetup::kUserDefined;
        return true;
    }
    // The database's files in any order, each once; paths compare exactly (file names are
    // case-sensitive here).
    std::vector<std::string> standard = m_moleculeSet.GetWeightPaths(GetReferenceLibraryRoot());
    std::vector<std::string> files = chemical.weightFiles;
    // Both are sorted copies, so the entry itself keeps its order. A file more, a file less or a
    // file listed twice on one side makes the state modified.
    std::sort(standard.begin(), standard.end());
    std::sort(files.begin(), files.end());
    chemical.databaseState = !files.empty() && files == standard ? CNeuralNetworkMolSetup::kUnmodifiedDatabase
                                                                 : CNeuralNetworkMolSetup::kModifiedDatabase;
    return true;
}

// Builds an entry from the name and the paths now in the weight list, and puts it at the end of
// the setup in place of any entry of that name. The caller sets show when the chemical is to
// become the visible one; CommitCurrent passes false, since the user is about to move elsewhere.
bool CNeuralNetworkDlg::AddChemical(const QString& name, bool show)
{
    QListWidget* weights = WeightList();
    // Tested before anything is erased, so a refusal leaves the stored entry with its former
    // files.
    if (weights->count() == 0) {
        ShowMessage(Text(57654, name.toStdString()));
        return false;
    }
    const std::string key = name.toStdString();
    if (FindListRow(name) >= 0)
        chemicals.erase(std::remove_if(chemicals.begin(), chemicals.end(), [&](const auto& c) { return c.name == key; }),
                        chemicals.end());
    QComboBox* combo = MoleculeCombo();
    if (combo->findText(name, Qt::MatchExactly) < 0) combo->addItem(name);
    CNeuralNetworkMolSetup chemical;
    chemical.name = key;
    for (int i = 0; i < weights->count(); ++i) chemical.weightFiles.push_back(weights->item(i)->text().toStdString());
    // The result is not needed: when the database cannot be asked, the entry keeps its default
    // state and is stored all the same.
    DetermineDatabaseState(chemical);
    if (show) SetDatabaseStateRadio(chemical.databaseState);
    chemicals.push_back(chemical);
    QListWidget* list = ChemicalList();
    // A replaced chemical already has its row; only a new name adds one.
    if (FindListRow(name) < 0) list->addItem(name);
    if (show) {
        QSignalBlocker block(list);
        list->setCurrentRow(FindListRow(name));
    }
    m_controls.Get<QPushButton>(kDelete)->setEnabled(true);
    return true;
}

void CNeuralNetworkDlg::OnSelectMolecule(int index)
{
    QComboBox* combo = MoleculeCombo();
    // Runs while the weight list still shows the current chemical. On a refusal the combo has
    // already moved to the new choice, which ReselectCurrent takes back.
    if (!CommitCurrent()) {
        ReselectCurrent();
        return;
    }
    // An index outside the combo falls back to the text in the edit field.
    const QString name = index >= 0 && index < combo->count() ? combo->itemText(index) : combo->currentText();
    // Emptied together with the weight list. Otherwise the CommitCurrent inside OnSelectChemical
    // would find the old name with no files and refuse the change.
    m_current.clear();
    WeightList()->clear();
    combo->setEditText(name);
    const int row = FindListRow(name);
    if (row >= 0) {
        // A chemical of the setup: shown as a choice in the list would show it.
        {
            QSignalBlocker block(ChemicalList());
            ChemicalList()->setCurrentRow(row);
        }
        OnSelectChemical(row);
        return;
    }
    // No chemical of the setup is shown now, so no row may stay current; OnDelete would act on it.
    ChemicalList()->clearSelection();
    ChemicalList()->setCurrentRow(-1);
    if (!m_moleculeSet.IsOpen() && !m_moleculeSet.Open()) {
        ShowMessage(Text(59397));
    } else if (m_moleculeSet.Requery(name.toStdString())) {
        // The database's files, a proposal until "Add".
        for (const std::string& path : m_moleculeSet.GetWeightPaths(GetReferenceLibraryRoot()))
            WeightList()->addItem(QString::fromStdString(path));
    }
    // A proposal is not part of the setup and therefore has no state to show. As m_current is
    // empty too, leaving it without "Add" drops it silently.
    ClearDatabaseStateRadios();
}

void CNeuralNetworkDlg::OnSelectChemical(int row)
{
    QListWidget* list = ChemicalList();
    if (row < 0 || row >= list->count()) return;
    // The name is copied before committing, and the row is looked up again by it below, so the
    // choice does not depend on the row number staying the same.
    const QString name = list->item(row)->text();
    if (!CommitCurrent()) {
        ReselectCurrent();
        return;
    }
    {
        QSignalBlocker block(list);
        list->setCurrentRow(FindListRow(name));
    }
    // Moved on only after the old chemical is stored, and before the weight list is refilled, so
    // the paths shown belong to this name from here on.
    m_current = name;
    if (CNeuralNetworkMolSetup* chemical = FindChemical(name)) {
        ShowWeightFiles(*chemical);
        SetDatabaseStateRadio(chemical->databaseState);
    }
    SelectComboText(name);
}

void CNeuralNetworkDlg::OnAdd()
{
    QComboBox* combo = MoleculeCombo();
    // Anything past 32 characters is dropped without a message. The limit tested below counts
    // UTF-8 bytes, where an accented letter takes two, so a name within 32 characters can still be
    // too long.
    const QString text = combo->currentText().left(32);
    const auto refuse = [&](const std::string& message) {
        ShowMessage(message);
        combo->setFocus(Qt::OtherFocusReason);
    };
    if (text.trimmed().isEmpty()) return refuse(Text(59150));
    if (text.toStdString().size() > CNeuralNetworkMolSetup::kMaxNameLength)
        return refuse(Text(2018, std::to_string(CNeuralNetworkMolSetup::kMaxNameLength)));
    // "Add" is for new names only; changes to a listed chemical are stored by CommitCurrent.
    if (FindListRow(text) >= 0) return refuse(Text(2065, text.toStdString()));
    // The name becomes current only when the entry was stored; after a refusal m_current stays as
    // it was.
    if (AddChemical(text, true)) m_current = text;
}

void CNeuralNetworkDlg::OnDelete()
{
    QListWidget* list = ChemicalList();
    const int row = list->currentRow();
    // A row can be current without being selected, and only a selected one is deleted. The test
    // for a negative row comes first because there is no item to ask then.
    if (row < 0 || !list->item(row)->isSelected()) {
        ShowMessage(Text(2027));
        return;
    }
    const QString name = list->item(row)->text();
    const CNeuralNetworkMolSetup* chemical = FindChemical(name);
    // Read before the erase below, which leaves the pointer invalid.
    const bool userDefined = chemical && chemical->databaseState == CNeuralNetworkMolSetup::kUserDefined;
    const std::string key = name.toStdString();
    chemicals.erase(std::remove_if(chemicals.begin(), chemicals.end(), [&](const auto& c) { return c.name == key; }),
                    chemicals.end());
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete list->takeItem(row);
    // A user-defined name exists in the combo only through the setup and goes with it. A database
    // molecule stays on offer.
    if (userDefined) {
        QComboBox* combo = MoleculeCombo();
        const int index = combo->findText(name, Qt::MatchExactly);
        if (index >= 0) combo->removeItem(index);
    }
    // Without this, the next CommitCurrent would take the deleted name for the current chemical
    // and try to store it again.
    m_current.clear();
    WeightList()->clear();
    if (list->count() > 0) {
        // The row that moved up takes the deleted one's place. After deleting row 2 of rows 0 to
        // 2, two rows are left and min(2, 1) selects row 1.
        const int next = std::min(row, list->count() - 1);
        OnSelectChemical(next);
        return;
    }
    m_controls.Get<QPushButton>(kDelete)->setEnabled(false);
    QComboBox* combo = MoleculeCombo();
    // With the setup empty, the dialog goes back to proposing the first molecule of the combo, as
    // it does on opening.
    if (combo->count() > 0) {
        combo->setCurrentIndex(0);
        OnSelectMolecule(0);
    } else {
        combo->setEditText(QString());
        ClearDatabaseStateRadios();
    }
}

void CNeuralNetworkDlg::OnNewChemical()
{
    // Edits of the chemical on show are stored before its files are cleared; a refusal keeps it on
    // show.
    if (!CommitCurrent()) {
        ReselectCurrent();
        return;
    }
    // From here the name and files belong to no entry until OnAdd stores them.
    m_current.clear();
    MoleculeCombo()->setEditText(QString());
    WeightList()->clear();
    MoleculeCombo()->setFocus(Qt::OtherFocusReason);
    ChemicalList()->clearSelection();
    ChemicalList()->setCurrentRow(-1);
    SetDatabaseStateRadio(CNeuralNetworkMolSetup::kUserDefined);
}

void CNeuralNetworkDlg::OnAddWeightFiles()
{
    std::vector<std::string> paths;
    // When a chooser function is set, it supplies the paths and no file dialog opens.
    if (m_weightFileChooser) {
        paths = m_weightFileChooser();
    } else {
        CPersistentFileDialog dialog("Weight Files", true, true, "PNN", "*.pnn",
                                     OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                                     "Weight (*.pnn)|*.pnn|All Files (*.*)|*.*||", this);
        if (dialog.DoModal() == IDOK) paths = dialog.GetPathNames();
    }
    for (const std::string& path : paths) {
        // What the setup file can keep of a path.
        if (path.size() > CNeuralNetworkMolSetup::kMaxPathLength) {
            ShowMessage("The weight file path is too long:\n" + path + "\nPaths are limited to 259 characters.");
            // Only the path that is too long is left out; the others of the same choice are still
            // added.
            continue;
        }
        // Changes the list widget only. The setup takes the path over at the next commit or "Add".
        WeightList()->addItem(QString::fromStdString(path));
    }
}

void CNeuralNetworkDlg::OnDeleteWeightFiles()
{
    QListWidget* weights = WeightList();
    std::vector<int> rows;
    for (int i = 0; i < weights->count(); ++i)
        if (weights->item(i)->isSelected()) rows.push_back(i);
    if (rows.empty()) {
        ShowMessage(Text(2055));
        return;
    }
    // Taken from the bottom up, because each removal shifts the rows below it: with rows 1 and 3
    // selected, removing 1 first would turn 3 into 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) delete weights->takeItem(*it);
}

void CNeuralNetworkDlg::OnHelp() { ShowHelpTopic(this, kHelpTopic); }

void CNeuralNetworkDlg::accept()
{
    // OK must store the edits still in the weight list, since EditChemicals reads only the
    // chemicals vector. When they are refused the dialog stays open on that chemical.
    if (!CommitCurrent()) {
        ReselectCurrent();
        return;
    }
    QDialog::accept();
}
