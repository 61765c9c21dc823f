/*
 * Lets the user move names between an available and a selected list and returns the selected ones
 * in order. The caller fills the public input members, then exec() calls OnInitDialog to build the
 * lists. From then on the list boxes themselves hold the state: the handlers read the picked rows,
 * check them, and move item texts across. accept() copies the selected list into m_result once
 * CanAccept agrees.
 */
#include "setup/name-selection/name_selection.h"

#include "core/util/system_utils.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "plotting/widgets/drag_and_drop_list_box.h"
#include "plotting/widgets/help_topic.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Tell looks these texts up by number. Only 2031 has a %1, which takes the maximum.
const CStringTableRegistration kTexts{
    {2026, "No chemicals have been selected to add."},
    {2027, "No chemicals have been selected to delete."},
    {2028, "Select only one chemical from both list boxes."},
    {2029, "Please select a chemical from each list box."},
    {2031, "Unable to add chemical(s).\nThe selected name list box can be filled with a maximum of %1 chemical names."},
    {59230, "Select only one chemical from the selected chemical names list box."},
};

// Replaces the first %1, if the text has one, with the argument: 2031 with "5" ends in "a maximum
// of 5 chemical names." Texts without %1 are shown as they are.
void Tell(unsigned id, const std::string& argument = {})
{
    std::string text = LoadStringResource(id);
    const std::size_t at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, argument);
    ShowMessage(text);
}

// The rows picked in a list, in list order.
std::vector<int> Picked(const CDragAndDropListBox* list)
{
    std::vector<int> rows;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected()) rows.push_back(row);
    return rows;
}

// Returns copies of the texts, so they remain valid after RemoveRows deletes the items.
std::vector<std::string> Texts(const CDragAndDropListBox* list, const std::vector<int>& rows)
{
    std::vector<std::string> texts;
    for (int row : rows) texts.push_back(list->item(row)->text().toStdString());
    return texts;
}

// Removes the rows from the last to the first, so that positions stay valid.
void RemoveRows(CDragAndDropListBox* list, const std::vector<int>& rows)
{
    // takeItem gives up the list's ownership, so the item must be deleted here. With rows 1 and 3,
    // taking 3 first leaves row 1 where it was; the other way round, 3 would have become 2.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) delete list->takeItem(*row);
}

std::vector<std::string> AllTexts(const CDragAndDropListBox* list)
{
    std::vector<std::string> texts;
    for (int row = 0; row < list->count(); ++row) texts.push_back(list->item(row)->text().toStdString());
    return texts;
}
} // namespace

// The template number decides the title, the column labels, the help topic and whether there is a
// Sort button. The lists stay empty here, because the caller sets the names after construction.
CNameSelection::CNameSelection(int templateId, QWidget* parent)
    : QDialog(parent), m_template(templateId), m_selected(new CDragAndDropListBox(this)),
      m_available(new CDragAndDropListBox(this)), m_extra(new QGridLayout)
{
    const bool abf = templateId == kAdaptiveBackgroundFiltering;
    setWindowTitle(abf ? "Adaptive Background Filtering" : "Select Chemical Names");
    auto& c = m_controls;
    c.Add(IDC_SELECTED, m_selected);
    c.Add(IDC_AVAILABLE, m_available);
    for (CDragAndDropListBox* list : {m_selected, m_available}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The row order is the result's order, so the list must not rearrange the items itself.
        list->setSortingEnabled(false);
        list->setMinimumSize(180, 220);
    }
    auto* add = c.Add(IDC_ADD, new QPushButton("Add ---->", this));
    auto* remove = c.Add(IDC_DELETE, new QPushButton("<---- Delete", this));
    auto* replace = c.Add(IDC_REPLACE, new QPushButton("<-- Replace -->", this));
    auto* before = c.Add(IDC_INSERT_BEFORE, new QPushButton("Insert Before", this));
    auto* after = c.Add(IDC_INSERT_AFTER, new QPushButton("Insert After", this));
    // Null for adaptive background filtering, so each later use of sort is guarded.
    QPushButton* sort = abf ? nullptr : c.Add(IDC_SORT, new QPushButton("Sort Alphabetically", this));
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(replace, &QPushButton::clicked, this, [this] { OnReplace(); });
    connect(before, &QPushButton::clicked, this, [this] { OnInsertBefore(); });
    connect(after, &QPushButton::clicked, this, [this] { OnInsertAfter(); });
    if (sort) connect(sort, &QPushButton::clicked, this, [this] { OnSort(); });
    // A double click runs the same handler as the button, so the maximum applies to it too.
    connect(m_available, &QListWidget::itemDoubleClicked, this, [this] { OnAdd(); });
    connect(m_selected, &QListWidget::itemDoubleClicked, this, [this] { OnDelete(); });

    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {add, remove, replace, before, after}) {
        // Keeps Enter for OK, which is made the default button below.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* availableColumn = new QVBoxLayout;
    availableColumn->addWidget(new QLabel(abf ? "Available Chemical Names" : "Available Names", this));
    availableColumn->addWidget(m_available);
    auto* selectedColumn = new QVBoxLayout;
    selectedColumn->addWidget(new QLabel(abf ? "Chemicals To Subtract" : "Selected Names", this));
    selectedColumn->addWidget(m_selected);
    if (sort) {
        sort->setAutoDefault(false);
        selectedColumn->addWidget(sort);
    }
    auto* lists = new QHBoxLayout;
    lists->addLayout(availableColumn);
    lists->addLayout(buttons);
    lists->addLayout(selectedColumn);

    auto* box = new QDialogButtonBox(this);
    auto* ok = box->addButton("OK", QDialogButtonBox::AcceptRole);
    auto* cancel = box->addButton("Cancel", QDialogButtonBox::RejectRole);
    auto* help = c.Add(IDC_HELP, box->addButton("Help", QDialogButtonBox::HelpRole));
    c.Add(1, ok);
    c.Add(2, cancel);
    ok->setDefault(true);
    // accept is virtual, so this connection reaches the override below with its CanAccept check.
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const unsigned topic = abf ? 136 : kHelpTopic;
    connect(help, &QPushButton::clicked, this, [this, topic] { ShowHelpTopic(this, topic); });

    auto* layout = new QVBoxLayout(this);
    // m_extra was created without a parent; adding it to this layout below gives it an owner. It
    // may still be empty then, and a derived constructor fills it afterwards.
    layout->addLayout(lists);
    layout->addLayout(m_extra);
    layout->addWidget(box);
}

CNameSelection::~CNameSelection() = default;

void CNameSelection::OnInitDialog()
{
    // A second call must not append the names to the lists again.
    if (m_initialised) return;
    m_initialised = true;
    for (CDragAndDropListBox* list : {m_selected, m_available}) {
        list->RegisterDropTarget();
        list->SetAllowCopy(false);
    }
    // With no maximum set, the number of offered names becomes the limit: 12 names allow 12
    // chosen.
    if (m_maximum == 0) m_maximum = static_cast<int>(m_allNames.size());
    for (const std::string& name : m_initiallySelected) m_selected->addItem(QString::fromStdString(name));
    const std::vector<std::string> chosen = SelectedNames();
    for (const std::string& name : m_allNames)
        // Whole names compare: a name that begins a chosen one is still offered.
        if (std::find(chosen.begin(), chosen.end(), name) == chosen.end())
            m_available->addItem(QString::fromStdString(name));
}

int CNameSelection::exec()
{
    // A virtual call, so a derived dialog fills its own controls here as well. It could not be
    // made from the constructor, where the derived part does not exist yet.
    OnInitDialog();
    return QDialog::exec();
}

std::vector<std::string> CNameSelection::SelectedNames() const { return AllTexts(m_selected); }
std::vector<std::string> CNameSelection::AvailableNames() const { return AllTexts(m_available); }

bool CNameSelection::RefuseOverMaximum(int adding)
{
    // Returns true when the addition is refused. With a maximum of 5 and 4 names chosen, adding 1
    // gives 5 and passes, while adding 2 gives 6 and is refused as a whole.
    if (adding + m_selected->count() <= m_maximum) return false;
    Tell(2031, std::to_string(m_maximum));
    return true;
}

void CNameSelection::OnAdd()
{
    const std::vector<int> picked = Picked(m_available);
    if (RefuseOverMaximum(static_cast<int>(picked.size()))) return;
    if (picked.empty()) {
        Tell(2026);
        return;
    }
    // Appends at the end in list order, whatever order the rows were clicked in. The rows are
    // removed only after their texts have been copied.
    for (const std::string& name : Texts(m_available, picked)) m_selected->addItem(QString::fromStdString(name));
    RemoveRows(m_available, picked);
}

void CNameSelection::OnDelete()
{
    const std::vector<int> picked = Picked(m_selected);
    if (picked.empty()) {
        Tell(2027);
        return;
    }
    // Names go to the end of the available list, not back to the place they came from.
    for (const std::string& name : Texts(m_selected, picked)) m_available->addItem(QString::fromStdString(name));
    RemoveRows(m_selected, picked);
}

void CNameSelection::Insert(bool after)
{
    const std::vector<int> pickedSelected = Picked(m_selected);
    // Several picked rows would leave the insertion point unclear, so this is checked before
    // anything else.
    if (pickedSelected.size() > 1) {
        Tell(59230);
        return;
    }
    const std::vector<int> pickedAvailable = Picked(m_available);
    if (RefuseOverMaximum(static_cast<int>(pickedAvailable.size()))) return;
    if (pickedAvailable.empty() || pickedSelected.empty()) {
        Tell(2029);
        return;
    }
    int anchor = m_selected->currentRow();
    if (anchor < 0) anchor = pickedSelected.front();
    // For anchor row 2, Insert Before starts at 2 and Insert After at 3. at then grows with each
    // name, so two names inserted after row 2 land in rows 3 and 4 in their available order.
    int at = after ? anchor + 1 : anchor;
    for (const std::string& name : Texts(m_available, pickedAvailable))
        m_selected->insertItem(at++, QString::fromStdString(name));
    RemoveRows(m_available, pickedAvailable);
}

void CNameSelection::OnInsertBefore() { Insert(false); }
void CNameSelection::OnInsertAfter() { Insert(true); }

void CNameSelection::OnReplace()
{
    const std::vector<int> pickedSelected = Picked(m_selected);
    const std::vector<int> pickedAvailable = Picked(m_available);
    // Too many picked rows and too few get different messages. The maximum needs no check, since a
    // swap leaves both counts unchanged.
    if (pickedSelected.size() > 1 || pickedAvailable.size() > 1) {
        Tell(2028);
        return;
    }
    if (pickedSelected.size() != 1 || pickedAvailable.size() != 1) {
        Tell(2029);
        return;
    }
    QListWidgetItem* chosen = m_selected->item(pickedSelected.front());
    QListWidgetItem* offered = m_available->item(pickedAvailable.front());
    // Kept aside because the next line overwrites it. Only the texts change places; both items
    // stay in their rows.
    const QString chosenText = chosen->text();
    chosen->setText(offered->text());
    offered->setText(chosenText);
}

void CNameSelection::OnSort()
{
    std::vector<std::string> names = SelectedNames();
    SortStringArray(names);
    // The items are rebuilt from the sorted texts, so the selection in this list is lost.
    m_selected->clear();
    for (const std::string& name : names) m_selected->addItem(QString::fromStdString(name));
}

void CNameSelection::accept()
{
    // A refusal returns before m_result is touched and leaves the dialog open.
    if (!CanAccept()) return;
    for (const std::string& name : SelectedNames()) m_result.push_back(name);
    QDialog::accept();
}

bool RunSelectChemicalNames(const std::vector<std::string>& available, std::vector<std::string>& chosen)
{
    CNameSelection dialog(CNameSelection::kSelectChemicalNames);
    dialog.m_allNames = available;
    dialog.m_initiallySelected = chosen;
    // On Cancel chosen keeps its old contents; on OK it is replaced as a whole, order included.
    if (dialog.exec() != QDialog::Accepted) return false;
    chosen = dialog.m_result;
    return true;
}
