/*
 * Builds the setup sheet for emission rates and carries the user's edits back into the algorithm's
 * parameters. The sheet hands each page its own part of the parameters, the pages fill their
 * widgets from it in OnInitDialog, and TakeOver collects the parts again after OK. The receptor
 * and chemical pages change their own data with every button press, while the plume page reads its
 * fields only when it is taken over. Distances are held in metres and bearings turned by 180
 * degrees, so what is shown and what is stored differ and pass through the conversion functions
 * both ways.
 */
#include "analysis/emission/ui/emission_setup_pages.h"

#include "analysis/emission/plume_model.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "plotting/widgets/dialog_ids.h"
#include "plotting/widgets/help_topic.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// OnDelete and OnReplace load these texts by number, so a number changed here has to change there
// too.
const CStringTableRegistration kTexts{
    {2027, "No chemicals have been selected to delete."},
    {2028, "Select only one chemical from both list boxes."},
    {2029, "Please select a chemical from each list box."},
};

// These limits apply to the number as typed, in whatever unit is chosen, and the limit itself is
// accepted.
constexpr double kMaxDistance = 999999.0;
constexpr double kMaxBearing = 360.0;
constexpr double kMaxRate = 999999.0;

// The item's index is the distance unit code, and the pages read it back as such, so the items
// must stay in code order.
QComboBox* DistanceUnitsCombo(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    for (int units = 0; units < 4; ++units) combo->addItem(QString::fromStdString(GetDistanceUnitsText(units)));
    return combo;
}

void FocusAndSelect(QLineEdit* field)
{
    if (!field) return;
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

// TakeOverGeometry also compares against this text to find out whether a field was edited, so the
// number of decimals decides what counts as unchanged.
QString Fixed2(float value) { return QString::asprintf("%.2f", value); }
} // namespace

// Stored bearings point the opposite way, which suits the model's x = d cos(theta - b). With wind
// from 270, a receptor due east of the source is typed as 90 and stored as 270, so x = d and it
// counts as downwind. Typed 270 becomes 450 and is stored as 90.
float CompassBearingToStored(float compassBearing) { return std::fmod(compassBearing + 180.0f, 360.0f); }
float StoredBearingToCompass(float storedBearing)
{
    // fmod keeps the sign of its first argument, so a stored value below -180 needs the
    // correction: -270 gives -90 and then 270. A stored 180 comes back as 0, not 360.
    float compass = std::fmod(storedBearing + 180.0f, 360.0f);
    return compass < 0.0f ? compass + 360.0f : compass;
}

// The codes follow the order of the items in the tracer dialog's combo box; an unknown code reads
// as g/sec.
QString GetReleaseRateUnitsText(int units)
{
    switch (units) {
    case 1: return "mg/sec";
    case 2: return "ug/sec";
    default: return "g/sec";
    }
}

// On failure the user has already been told and the field has the focus, so callers just return.
// The output value is written only on success. Empty text fails as not being a number.
bool CheckFloatField(QLineEdit* field, double low, double high, float& value)
{
    bool ok = false;
    const double typed = field->text().trimmed().toDouble(&ok);
    if (!ok) {
        ShowMessage("Please enter a number.");
        FocusAndSelect(field);
        return false;
    }
    if (typed < low || typed > high) {
        ShowMessage(QString("Please enter a number between %1 and %2.").arg(low).arg(high).toStdString());
        FocusAndSelect(field);
        return false;
    }
    // Callers test for zero after this narrowing, so a typed 1e-60, which becomes 0 as a float, is
    // caught by them as well.
    value = static_cast<float>(typed);
    return true;
}

// --- receptors ---------------------------------------------------------------------------------

CReceptorDialog::CReceptorDialog(QWidget* parent) : CPropertyPage("Receptors", parent)
{
    // The widgets are children of the page and are deleted with it.
    m_name = new QLineEdit(this);
    m_distanceEdit = new QLineEdit("0", this);
    m_units = DistanceUnitsCombo(this);
    m_bearingEdit = new QLineEdit("0", this);
    m_add = new QPushButton("Add", this);
    m_delete = new QPushButton("Delete", this);
    m_list = new QListWidget(this);
    m_name->setObjectName("ReceptorName");
    m_distanceEdit->setObjectName("ReceptorDistance");
    m_bearingEdit->setObjectName("ReceptorBearing");
    m_list->setObjectName("ReceptorList");

    auto* fields = new QFormLayout;
    fields->addRow("Name:", m_name);
    auto* distanceRow = new QHBoxLayout;
    distanceRow->addWidget(m_distanceEdit);
    distanceRow->addWidget(m_units);
    fields->addRow("Distance:", distanceRow);
    fields->addRow("Bearing from the source (degrees):", m_bearingEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(m_list);
    connect(m_add, &QPushButton::clicked, this, &CReceptorDialog::OnAdd);
    connect(m_delete, &QPushButton::clicked, this, &CReceptorDialog::OnDelete);
}

// Works from the stored metres and bearing, not from the typed text, so a line made by Add looks
// the same as one made when the page is opened again.
QString CReceptorDialog::FormatReceptorLine(const CReceptorData& receptor)
{
    return QString::fromStdString(receptor.name) + ": " +
           QString::asprintf(" %5.2f ", ConvertDistanceFromMeters(receptor.distance, receptor.units)) + " " +
           QString::fromStdString(GetDistanceUnitsText(receptor.units)) + " at " +
           QString::asprintf(" %5.2f ", StoredBearingToCompass(receptor.bearing)) + " degrees from the source";
}

// Rebuilds the list in receptor order. OnDelete relies on list row i being receptor i, so the list
// must not be sorted.
void CReceptorDialog::OnInitDialog()
{
    m_list->clear();
    for (int i = 0; i < m_receptors.GetCount(); ++i) m_list->addItem(FormatReceptorLine(*m_receptors.GetReceptor(i)));
    m_units->setCurrentIndex(0);
}

// Returns nothing, which lets the callers leave with "return Refuse(...)" in one statement.
void CReceptorDialog::Refuse(const char* text, QLineEdit* field)
{
    ShowMessage(text);
    FocusAndSelect(field);
}

// Runs through its checks one at a time and stops at the first that fails, so the user sees one
// message per click. Nothing is added before all have passed, though m_distance and m_bearing
// already hold the typed numbers by then.
void CReceptorDialog::OnAdd()
{
    if (!CheckFloatField(m_distanceEdit, 0.0, kMaxDistance, m_distance)) return;
    if (!CheckFloatField(m_bearingEdit, 0.0, kMaxBearing, m_bearing)) return;
    const QString name = m_name->text();
    // The length check counts UTF-8 bytes, so a name with accented letters reaches the limit with
    // fewer characters.
    const std::string bytes = name.toStdString();
    if (name.isEmpty()) return Refuse("No Receptor Name Specified", m_name);
    // The comparison is exact: names that differ only in case or in spaces count as different.
    for (int i = 0; i < m_receptors.GetCount(); ++i)
        if (m_receptors.GetReceptor(i)->name == bytes) return Refuse("Duplicate Receptor Name Specified", m_name);
    // What the setup file and the results file can keep of a name.
    if (bytes.size() > static_cast<size_t>(kMaxNameBytes))
        return Refuse("The receptor name is too long.\nPlease limit it to 32 characters.", m_name);
    if (name.startsWith('[') && name.endsWith(']'))
        return Refuse("A receptor name cannot be enclosed in square brackets.", m_name);
    if (m_distance == 0.0f) return Refuse("Please enter a Non-Zero Distance value", m_distanceEdit);
    // Due north therefore has to be typed as 360; it is stored as 180 and listed as 0.00.
    if (m_bearing == 0.0f) return Refuse("Please enter a Non-Zero Bearing value", m_bearingEdit);
    if (m_receptors.GetCount() >= CEmissionRateAlgorithmParameters::kMaxReceptors)
        return Refuse("Unable to add the receptor.\nNo more than 256 receptors can be set up.", m_name);
    // A combo box without a selection reports -1, which is taken as metres.
    const int units = std::max(0, m_units->currentIndex());
    // The distance is kept in metres and the unit only says how to show it: 1.5 typed in
    // kilometres is held as 1500 with code 1.
    const CReceptorData receptor(bytes, ConvertDistanceToMeters(m_distance, units), units,
                                 CompassBearingToStored(m_bearing));
    // Setting the position just past the last receptor appends, which keeps the receptors in step
    // with the line added to the list.
    m_receptors.SetReceptor(m_receptors.GetCount(), receptor);
    m_list->addItem(FormatReceptorLine(receptor));
    FocusAndSelect(m_name);
}

void CReceptorDialog::OnDelete()
{
    const int row = m_list->currentRow();
    // A list can still have a current row after its highlight is gone, so the row must also be
    // selected before it is deleted.
    if (row < 0 || !m_list->item(row)->isSelected()) return Refuse("No Receptor Selected", m_name);
    // Copies all receptors but one, with i reading and j writing. Deleting row 1 of three copies 0
    // to 0 and 2 to 1, which leaves no gap.
    CReceptor kept;
    for (int i = 0, j = 0; i < m_receptors.GetCount(); ++i)
        if (i != row) kept.SetReceptor(j++, *m_receptors.GetReceptor(i));
    m_receptors = kept;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete m_list->takeItem(row);
}

void CReceptorDialog::OnHelp() { ShowHelpTopic(this, kHelpTopic); }

// --- tracer ------------------------------------------------------------------------------------

CTracerDialog::CTracerDialog(const std::string& name, float releaseRate, int units, QWidget* parent)
    : QDialog(parent), m_name(name), m_releaseRate(releaseRate), m_units(units)
{
    setWindowTitle("Tracer Gas Data Selection");
    m_nameText = new QLabel(QString::fromStdString(name), this);
    // The rate is held in g/s and shown in the chosen unit: 0.0025 with code 1 appears as 2.5.
    m_rateEdit = new QLineEdit(QString::asprintf("%g", ConvertReleaseRateToDisplayUnits(releaseRate, units)), this);
    m_unitsCombo = new QComboBox(this);
    m_unitsCombo->addItems({"g/sec", "mg/sec", "ug/sec"});
    m_unitsCombo->setCurrentIndex(units >= 0 && units < 3 ? units : 0);
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);
    ok->setDefault(true);
    auto* form = new QFormLayout;
    form->addRow("Tracer Gas:", m_nameText);
    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(m_rateEdit);
    rateRow->addWidget(m_unitsCombo);
    form->addRow("Release Rate:", rateRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CTracerDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CTracerDialog::reject);
    FocusAndSelect(m_rateEdit);
}

// Overrides the dialog's own accept, so a refused entry leaves the dialog open. The members change
// only after all checks have passed, and the caller reads them back through the getters.
void CTracerDialog::accept()
{
    float rate = 0.0f;
    if (!CheckFloatField(m_rateEdit, 0.0, kMaxRate, rate)) return;
    if (rate == 0.0f) {
        ShowMessage("Please enter a Non-Zero Release Rate");
        FocusAndSelect(m_rateEdit);
        return;
    }
    m_units = std::max(0, m_unitsCombo->currentIndex());
    m_releaseRate = ConvertReleaseRateFromDisplayUnits(rate, m_units);
    QDialog::accept();
}

// --- chemicals ---------------------------------------------------------------------------------

CEmissionChemicalsDialog::CEmissionChemicalsDialog(QWidget* parent)
    : CPropertyPage("Emission Rate Chemical Selection", parent)
{
    m_available = new QListWidget(this);
    m_selected = new QListWidget(this);
    m_available->setObjectName("AvailableChemicals");
    m_selected->setObjectName("SelectedChemicals");
    // Several rows can be highlighted at once, so OnReplace and OnTracerGas have to check the
    // number themselves.
    m_available->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_selected->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* add = new QPushButton("Add ---->", this);
    auto* del = new QPushButton("<---- Delete", this);
    auto* replace = new QPushButton("<-- Replace -->", this);
    auto* tracer = new QPushButton("Tracer Gas...", this);
    m_tracerName = new QLabel(this);
    m_tracerRate = new QLabel(this);
    m_tracerUnits = new QLabel(this);

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel("Available Chemicals", this), 0, 0);
    lists->addWidget(new QLabel("Selected Chemicals", this), 0, 2);
    lists->addWidget(m_available, 1, 0);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {add, del, replace}) buttons->addWidget(b);
    buttons->addStretch();
    lists->addLayout(buttons, 1, 1);
    lists->addWidget(m_selected, 1, 2);
    auto* group = new QGroupBox("Selected Tracer Gas", this);
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(m_tracerName);
    groupLayout->addStretch();
    groupLayout->addWidget(m_tracerRate);
    groupLayout->addWidget(m_tracerUnits);
    groupLayout->addWidget(tracer);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addWidget(group);
    connect(add, &QPushButton::clicked, this, &CEmissionChemicalsDialog::OnAdd);
    connect(del, &QPushButton::clicked, this, &CEmissionChemicalsDialog::OnDelete);
    connect(replace, &QPushButton::clicked, this, &CEmissionChemicalsDialog::OnReplace);
    connect(tracer, &QPushButton::clicked, this, &CEmissionChemicalsDialog::OnTracerGas);
}

// Splits the analytes between the two lists. From here on row i of the available list is
// m_availableNames[i] and row i of the selected list is chemical i of the selection; each button
// handler changes the list and the data together to keep it so. The limit is taken from the full
// list, before the selected names are removed from it.
void CEmissionChemicalsDialog::OnInitDialog()
{
    m_availableNames = m_selection.GetAvailableChemicals();
    // A setup and a results file hold at most 64 chemicals.
    m_limit = std::min(static_cast<int>(m_availableNames.size()), CEmissionRateAlgorithmParameters::kMaxChemicals);
    m_selected->clear();
    for (int i = 0; i < m_selection.GetChemicalCount();) {
        const std::string name = m_selection.GetChemicalName(i);
        auto found = std::find(m_availableNames.begin(), m_availableNames.end(), name);
        if (found == m_availableNames.end()) {
            // No longer a CLS analyte: dropped; the next name moves into this position.
            m_selection.RemoveChemical(i);
            continue;
        }
        m_selected->addItem(QString::fromStdString(name));
        // Taking the name out keeps it from showing in both lists. A name that the selection holds
        // once more than the available names do is no longer found and is dropped as well.
        m_availableNames.erase(found);
        ++i;
    }
    m_available->clear();
    for (const std::string& name : m_availableNames) m_available->addItem(QString::fromStdString(name));
    UpdateTracerGroup();
}

void CEmissionChemicalsDialog::UpdateTracerGroup()
{
    m_tracerName->setText(QString::fromStdString(m_selection.GetTracerName()));
    m_tracerRate->setText(QString::asprintf(
        "%g", ConvertReleaseRateToDisplayUnits(m_selection.GetReleaseRate(), m_selection.GetReleaseRateUnits())));
    m_tracerUnits->setText(GetReleaseRateUnitsText(m_selection.GetReleaseRateUnits()));
}

// The rows come back in ascending order whatever order they were clicked in, and the handlers that
// remove rows depend on that.
std::vector<int> CEmissionChemicalsDialog::HighlightedRows(const QListWidget* list)
{
    std::vector<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) rows.push_back(i);
    return rows;
}

void CEmissionChemicalsDialog::OnAdd()
{
    const std::vector<int> rows = HighlightedRows(m_available);
    // The request is taken as a whole or not at all: with a limit of 64 and 62 already selected,
    // three highlighted rows add nothing.
    if (rows.empty() || m_selected->count() + static_cast<int>(rows.size()) > m_limit) {
        ShowMessage("Invalid number of chemicals selected", MessageIcon::Exclamation, MessageButtons::OkCancel);
        return;
    }
    // Adding and removing are separate loops, so the row numbers and the name reference stay valid
    // while the names are copied.
    for (int row : rows) {
        const std::string& name = m_availableNames[static_cast<size_t>(row)];
        m_selection.SetChemicalName(m_selection.GetChemicalCount(), name);
        m_selected->addItem(QString::fromStdString(name));
    }
    // Goes from the last row to the first because each removal moves the later rows up: with rows
    // 1 and 3, removing 1 first would make 3 point at what was row 4.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        m_availableNames.erase(m_availableNames.begin() + *it);
        delete m_available->takeItem(*it);
    }
}

void CEmissionChemicalsDialog::OnDelete()
{
    const std::vector<int> rows = HighlightedRows(m_selected);
    if (rows.empty()) {
        ShowMessage(LoadStringResource(2027));
        return;
    }
    // The names are read before anything is removed, while the rows still match. They go to the
    // end of the available list, not back to their old places.
    for (int row : rows) {
        const std::string name = m_selection.GetChemicalName(row);
        m_availableNames.push_back(name);
        m_available->addItem(QString::fromStdString(name));
    }
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        m_selection.RemoveChemical(*it);
        delete m_selected->takeItem(*it);
    }
}

void CEmissionChemicalsDialog::OnReplace()
{
    const std::vector<int> available = HighlightedRows(m_available);
    const std::vector<int> selected = HighlightedRows(m_selected);
    // Tested before the empty case, so two rows highlighted on one side and none on the other give
    // the "only one" message.
    if (available.size() > 1 || selected.size() > 1) {
        ShowMessage(LoadStringResource(2028));
        return;
    }
    if (available.empty() || selected.empty()) {
        ShowMessage(LoadStringResource(2029));
        return;
    }
    // The two names trade places, so both lists keep their length and order and the limit needs no
    // check.
    const int a = available.front(), s = selected.front();
    // These have to be copies, since the next two assignments overwrite the places they are read
    // from.
    const std::string incoming = m_availableNames[static_cast<size_t>(a)];
    const std::string outgoing = m_selection.GetChemicalName(s);
    m_availableNames[static_cast<size_t>(a)] = outgoing;
    m_selection.SetChemicalName(s, incoming);
    m_available->item(a)->setText(QString::fromStdString(outgoing));
    m_selected->item(s)->setText(QString::fromStdString(incoming));
}

// With a highlighted row in the available list that chemical becomes the tracer; without one, the
// current tracer is edited again. Highlights in the selected list play no part.
void CEmissionChemicalsDialog::OnTracerGas()
{
    const std::vector<int> rows = HighlightedRows(m_available);
    if (rows.size() > 1 || (rows.empty() && m_selection.GetTracerName().empty())) {
        ShowMessage("Invalid Tracer Gas Selection", MessageIcon::Exclamation, MessageButtons::OkCancel);
        return;
    }
    const std::string candidate =
        rows.empty() ? m_selection.GetTracerName() : m_availableNames[static_cast<size_t>(rows.front())];
    // The dialog starts from the present rate and unit even when the candidate is a different gas.
    CTracerDialog dialog(candidate, m_selection.GetReleaseRate(), m_selection.GetReleaseRateUnits(), this);
    // The selection is written only after this test, so Cancel leaves the tracer and its rate as
    // they were.
    if (dialog.exec() != QDialog::Accepted) return;
    // The tracer stays in the available list.
    m_selection.SetTracerName(candidate);
    m_selection.SetReleaseRate(dialog.GetReleaseRate());
    m_selection.SetReleaseRateUnits(dialog.GetUnits());
    UpdateTracerGroup();
}

void CEmissionChemicalsDialog::OnHelp() { ShowHelpTopic(this, kHelpTopic); }

// --- plume capture -----------------------------------------------------------------------------

CPlumeCaptureDialog::CPlumeCaptureDialog(QWidget* parent) : CPropertyPage("Plume Capture", parent)
{
    m_telescopeDistance = new QLineEdit(this);
    m_telescopeUnits = DistanceUnitsCombo(this);
    m_telescopeBearing = new QLineEdit(this);
    m_retroDistance = new QLineEdit(this);
    m_retroUnits = DistanceUnitsCombo(this);
    m_retroBearing = new QLineEdit(this);
    m_rural = new QRadioButton("Rural", this);
    m_urban = new QRadioButton("Urban", this);
    auto* environment = new QButtonGroup(this);
    // The button ids equal the environment codes, 0 for rural and 1 for urban.
    environment->addButton(m_rural, 0);
    environment->addButton(m_urban, 1);

    const auto group = [this](const char* title, QLineEdit* distance, QComboBox* units, QLineEdit* bearing) {
        auto* box = new QGroupBox(title, this);
        auto* form = new QFormLayout(box);
        auto* row = new QHBoxLayout;
        row->addWidget(distance);
        row->addWidget(units);
        form->addRow("Distance from the source:", row);
        form->addRow("Bearing from the source (degrees):", bearing);
        return box;
    };
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group("Telescope", m_telescopeDistance, m_telescopeUnits, m_telescopeBearing));
    layout->addWidget(group("Retro Array", m_retroDistance, m_retroUnits, m_retroBearing));
    auto* box = new QGroupBox("Environment", this);
    auto* row = new QHBoxLayout(box);
    row->addWidget(m_rural);
    row->addWidget(m_urban);
    layout->addWidget(box);
}

// Shows the stored geometry in the user's units, rounded to two decimals. An unknown unit code
// selects metres, and any environment other than 1 is shown as rural.
void CPlumeCaptureDialog::OnInitDialog()
{
    const CPlumeCaptureData& g = m_geometry;
    m_telescopeDistance->setText(Fixed2(ConvertDistanceFromMeters(g.telescopeDistance, g.telescopeUnits)));
    m_telescopeUnits->setCurrentIndex(g.telescopeUnits >= 0 && g.telescopeUnits < 4 ? g.telescopeUnits : 0);
    m_telescopeBearing->setText(Fixed2(StoredBearingToCompass(g.telescopeBearing)));
    m_retroDistance->setText(Fixed2(ConvertDistanceFromMeters(g.retroDistance, g.retroUnits)));
    m_retroUnits->setCurrentIndex(g.retroUnits >= 0 && g.retroUnits < 4 ? g.retroUnits : 0);
    m_retroBearing->setText(Fixed2(StoredBearingToCompass(g.retroBearing)));
    (g.environment == 1 ? m_urban : m_rural)->setChecked(true);
}

// Only validates; the parsed numbers are thrown away and read again in TakeOverGeometry. The chain
// stops at the first bad field, so one message appears. Zero distances pass here and are dealt
// with when the page is taken over.
bool CPlumeCaptureDialog::OnKillActive()
{
    // A page that was never opened still has empty fields, which would fail as numbers.
    if (!IsInitialized()) return true;
    float value = 0.0f;
    return CheckFloatField(m_telescopeDistance, 0.0, kMaxDistance, value) &&
           CheckFloatField(m_telescopeBearing, 0.0, kMaxBearing, value) &&
           CheckFloatField(m_retroDistance, 0.0, kMaxDistance, value) &&
           CheckFloatField(m_retroBearing, 0.0, kMaxBearing, value);
}

CPlumeCaptureData CPlumeCaptureDialog::TakeOverGeometry(const CPlumeCaptureData& previous)
{
    // A page never shown has nothing new to give.
    if (!IsInitialized()) return previous;
    float telescopeDistance = 0.0f, telescopeBearing = 0.0f, retroDistance = 0.0f, retroBearing = 0.0f;
    if (!CheckFloatField(m_telescopeDistance, 0.0, kMaxDistance, telescopeDistance) ||
        !CheckFloatField(m_telescopeBearing, 0.0, kMaxBearing, telescopeBearing) ||
        !CheckFloatField(m_retroDistance, 0.0, kMaxDistance, retroDistance) ||
        !CheckFloatField(m_retroBearing, 0.0, kMaxBearing, retroBearing))
        return previous;
    // A zero distance keeps the whole previous geometry, including the bearings and the
    // environment, not just this one field.
    if (retroDistance == 0.0f) {
        ShowMessage("Please enter a non-zero Retro Array Distance value");
        return previous;
    }
    if (telescopeDistance == 0.0f) {
        ShowMessage("Please enter a non-zero Telescope Distance value");
        return previous;
    }
    const int retroUnits = std::max(0, m_retroUnits->currentIndex());
    const int telescopeUnits = std::max(0, m_telescopeUnits->currentIndex());
    // Values shown unchanged keep their stored numbers exactly (the shown text is rounded).
    const auto distance = [](float typed, int units, const QString& shown, float stored, int storedUnits) {
        // A stored 1234.567 m is shown as 1234.57; without this test, pressing OK alone would
        // store the rounded number. A new unit counts as an edit, so 5 switched from metres to
        // kilometres becomes 5000 m.
        if (units == storedUnits && shown == Fixed2(ConvertDistanceFromMeters(stored, storedUnits))) return stored;
        return ConvertDistanceToMeters(typed, units);
    };
    const auto bearing = [](float typed, const QString& shown, float stored) {
        // In the same way, a stored 270.004 is shown as 90.00 and stays 270.004 unless the text
        // changes.
        if (shown == Fixed2(StoredBearingToCompass(stored))) return stored;
        return CompassBearingToStored(typed);
    };
    CPlumeCaptureData g;
    g.retroDistance = distance(retroDistance, retroUnits, m_retroDistance->text(), m_geometry.retroDistance,
                               m_geometry.retroUnits);
    g.telescopeDistance = distance(telescopeDistance, telescopeUnits, m_telescopeDistance->text(),
                                   m_geometry.telescopeDistance, m_geometry.telescopeUnits);
    g.retroUnits = retroUnits;
    g.telescopeUnits = telescopeUnits;
    g.retroBearing = bearing(retroBearing, m_retroBearing->text(), m_geometry.retroBearing);
    g.telescopeBearing = bearing(telescopeBearing, m_telescopeBearing->text(), m_geometry.telescopeBearing);
    g.environment = m_urban->isChecked() ? 1 : 0;
    // A later call then compares the fields with the numbers just taken over, not with those the
    // page was opened with.
    m_geometry = g;
    return g;
}

void CPlumeCaptureDialog::OnHelp() { ShowHelpTopic(this, kHelpTopic); }

// --- the sheet ---------------------------------------------------------------------------------

CEmissionRateSheet::CEmissionRateSheet(const CEmissionRateAlgorithmParameters& parameters, QWidget* parent)
    : CHelpPropertySheet(kCaption, parent)
{
    m_receptorPage = new CReceptorDialog;
    m_chemicalsPage = new CEmissionChemicalsDialog;
    m_plumePage = new CPlumeCaptureDialog;
    // The pages get their data before the sheet runs, because OnInitDialog fills the widgets from
    // it.
    m_plumePage->SetGeometry(parameters.plume);
    m_receptorPage->SetReceptors(parameters.receptors);
    m_chemicalsPage->SetSelection(parameters.chemicals);
    AddPage(m_receptorPage);
    AddPage(m_chemicalsPage);
    AddPage(m_plumePage);
}

// Only the plume page needs the old values, which it returns when it was never shown or its
// entries are refused. The other two pages hold their data from the start, so an unopened page
// gives back what the constructor put in.
void CEmissionRateSheet::TakeOver(CEmissionRateAlgorithmParameters& parameters)
{
    parameters.receptors = m_receptorPage->GetReceptors();
    parameters.plume = m_plumePage->TakeOverGeometry(parameters.plume);
    parameters.chemicals = m_chemicalsPage->GetSelection();
}

// The sheet works on copies, so the caller's parameters change only after OK. True means that OK
// was pressed, not that something differs.
bool CEmissionRateSetupPages::Run(CEmissionRateAlgorithmParameters& parameters)
{
    CEmissionRateSheet sheet(parameters);
    if (sheet.DoModal() != IDOK) return false;
    sheet.TakeOver(parameters);
    return true;
}
