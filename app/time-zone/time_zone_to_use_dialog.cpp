/*
 * Lets the user choose between the time zone that comes with the data, the operating system's and
 * a named one, with a second choice for data that has no zone. The constructor fills the widgets
 * from m_choice, a copy of the caller's value, and UpdateEnabling then follows the radio buttons.
 * On OK, accept checks the picked zones and stores the result in m_choice, which Edit copies to
 * its caller. The button ids are the stored choice values, so the numbers 0, 1 and 2 must stay the
 * same throughout.
 */
#include "app/time-zone/time_zone_to_use_dialog.h"

#include "core/time/time_zone_database.h"
#include "platform/user_interaction.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Selects the item that equals the zone's display name, when the zone has one.
void SelectZone(QComboBox* list, const CTimeZone& zone)
{
    std::string name;
    // A combo box makes its first added item current, so that is undone first; a zone without a
    // known name then shows no selection instead of the first zone in the list.
    list->setCurrentIndex(-1);
    if (!FindTimeZoneName(zone.GetInformation(), name)) return;
    const int index = list->findText(QString::fromStdString(name), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // findText gives -1 for a name not in the list, which also leaves nothing selected.
    list->setCurrentIndex(index);
}

// On an unknown name the zone keeps its value and the answer is false.
bool LookUp(const QComboBox* list, CTimeZone& zone)
{
    TIME_ZONE_INFORMATION found;
    if (!FindTimeZoneByName(list->currentText().toStdString(), found)) return false;
    zone = CTimeZone(found);
    return true;
}
} // namespace

CTimeZoneToUseDialog::CTimeZoneToUseDialog(const CTimeZoneChoice& choice, QWidget* parent)
    : QDialog(parent), m_choice(choice)
{
    setWindowTitle("Time Zone");

    auto* choiceBox = new QGroupBox("Time Zone to use", this);
    m_choiceGroup = new QButtonGroup(this);
    auto* associated = new QRadioButton("Time zone associated with data", choiceBox);
    auto* computer = new QRadioButton("Time zone selected for the operating system", choiceBox);
    auto* specified = new QRadioButton("Specified:", choiceBox);
    m_choiceGroup->addButton(associated, 0);
    m_choiceGroup->addButton(computer, 1);
    m_choiceGroup->addButton(specified, 2);
    m_specifiedList = new QComboBox(choiceBox);
    m_specifiedList->setEditable(false);

    m_unassociatedGroup = new QGroupBox("Time Zone to use if no associated time zone in data", choiceBox);
    m_unassociatedChoiceGroup = new QButtonGroup(this);
    auto* unassociatedComputer = new QRadioButton("Time zone selected for the operating system", m_unassociatedGroup);
    auto* unassociatedSpecified = new QRadioButton("Specified:", m_unassociatedGroup);
    // Numbered from 1 so that 1 and 2 mean the same as in the first group; 0, the data's own zone,
    // has no button here.
    m_unassociatedChoiceGroup->addButton(unassociatedComputer, 1);
    m_unassociatedChoiceGroup->addButton(unassociatedSpecified, 2);
    m_unassociatedList = new QComboBox(m_unassociatedGroup);
    m_unassociatedList->setEditable(true);
    // Typed text must not become an item when Enter is pressed, or HasSelection would accept it as
    // a picked zone.
    m_unassociatedList->setInsertPolicy(QComboBox::NoInsert);

    auto* unassociatedLayout = new QVBoxLayout(m_unassociatedGroup);
    unassociatedLayout->addWidget(unassociatedComputer);
    auto* unassociatedRow = new QHBoxLayout;
    unassociatedRow->addWidget(unassociatedSpecified);
    unassociatedRow->addWidget(m_unassociatedList, 1);
    unassociatedLayout->addLayout(unassociatedRow);

    auto* choiceLayout = new QVBoxLayout(choiceBox);
    choiceLayout->addWidget(associated);
    auto* indented = new QHBoxLayout;
    indented->addSpacing(20);
    indented->addWidget(m_unassociatedGroup, 1);
    choiceLayout->addLayout(indented);
    choiceLayout->addWidget(computer);
    auto* specifiedRow = new QHBoxLayout;
    specifiedRow->addWidget(specified);
    specifiedRow->addWidget(m_specifiedList, 1);
    choiceLayout->addLayout(specifiedRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTimeZoneToUseDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CTimeZoneToUseDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        if (m_help) m_help(kHelpTopic);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(choiceBox);
    layout->addWidget(buttons);

    // Both lists: every zone, by bias and then by name; not sorted again by the lists.
    std::vector<std::string> names;
    EnumerateTimeZones(true, names);
    for (const std::string& name : names) {
        m_specifiedList->addItem(QString::fromStdString(name));
        m_unassociatedList->addItem(QString::fromStdString(name));
    }
    // Must follow the filling of the lists, as the zones are found by their item text.
    SelectZone(m_specifiedList, m_choice.specified);
    SelectZone(m_unassociatedList, m_choice.specifiedUnassociated);
    if (m_unassociatedList->currentIndex() < 0) m_unassociatedList->setEditText(QString());

    // button() gives null for an id it does not have, so a stored value out of range leaves the
    // group unchecked and checkedId() at -1.
    if (QAbstractButton* b = m_choiceGroup->button(m_choice.choice)) b->setChecked(true);
    if (QAbstractButton* b = m_unassociatedChoiceGroup->button(m_choice.unassociatedChoice)) b->setChecked(true);
    connect(m_choiceGroup, &QButtonGroup::idClicked, this, [this] { UpdateEnabling(); });
    connect(m_unassociatedChoiceGroup, &QButtonGroup::idClicked, this, [this] { UpdateEnabling(); });
    // Needed once by hand: idClicked comes from the user's clicks, not from setChecked above.
    UpdateEnabling();
}

QRadioButton* CTimeZoneToUseDialog::ChoiceButton(int choice) const
{
    // Null when no button has this id, since qobject_cast passes null through.
    return qobject_cast<QRadioButton*>(m_choiceGroup->button(choice));
}

QRadioButton* CTimeZoneToUseDialog::UnassociatedChoiceButton(int choice) const
{
    return qobject_cast<QRadioButton*>(m_unassociatedChoiceGroup->button(choice));
}

void CTimeZoneToUseDialog::UpdateEnabling()
{
    const int choice = m_choiceGroup->checkedId();
    const int unassociated = m_unassociatedChoiceGroup->checkedId();
    // With choice 0 and unassociated 2 only the lower list and its group are enabled; with choice
    // 0 and unassociated 1 the group is enabled but its list is not; with choice 1, or -1 for none
    // checked, all three are disabled.
    m_specifiedList->setEnabled(choice == 2);
    m_unassociatedGroup->setEnabled(choice == 0);
    m_unassociatedList->setEnabled(choice == 0 && unassociated == 2);
}

// Only an item picked from the list counts, not text typed into its field.
bool CTimeZoneToUseDialog::HasSelection(const QComboBox* list)
{
    // Editing the text of an editable list can leave the index on the item picked before, so the
    // two are compared: item 4 with a letter added to its text still has index 4 but no longer
    // counts.
    const int index = list->currentIndex();
    return index >= 0 && list->currentText() == list->itemText(index);
}

void CTimeZoneToUseDialog::accept()
{
    const int choice = m_choiceGroup->checkedId();
    const int unassociated = m_unassociatedChoiceGroup->checkedId();
    // Changes go into a copy, so a return below for a missing zone keeps the dialog open with
    // m_choice untouched.
    CTimeZoneChoice result = m_choice;
    if (choice == 2) {
        if (!HasSelection(m_specifiedList)) {
            ShowMessage("A time zone must be specified");
            m_specifiedList->setFocus();
            return;
        }
        LookUp(m_specifiedList, result.specified);
    }
    if (unassociated == 2) {
        if (!HasSelection(m_unassociatedList)) {
            ShowMessage("An unassociated time zone must be specified");
            m_unassociatedList->setFocus();
            return;
        }
        LookUp(m_unassociatedList, result.specifiedUnassociated);
    }
    // An id of -1 means no button is checked; the earlier value is then kept.
    if (choice >= 0) result.choice = choice;
    if (unassociated >= 0) result.unassociatedChoice = unassociated;
    m_choice = result;
    QDialog::accept();
}

bool CTimeZoneToUseDialogEditor::Edit(CTimeZoneChoice& choice)
{
    // The dialog works on its own copy, so on Cancel the caller's choice stays as it was.
    CTimeZoneToUseDialog dialog(choice, m_parent);
    // Set before exec, which does not return until the dialog is closed.
    dialog.SetHelpHandler(m_help);
    if (dialog.exec() != QDialog::Accepted) return false;
    choice = dialog.GetChoice();
    return true;
}
