/*
 * Moves item names between a pool and the channels of boards, with the buttons and drag-and-drop
 * both ending in OnAdd and OnRemove. RunDcsSetup gathers the names, fills the dialog through
 * SetBoardsAndItems and, after OK, copies the result back and defines the items. Inside, m_items
 * and m_boards hold the data while the two list widgets show it, so both handlers must change the
 * data and the matching line together. A row of the channel list stands for a channel by its
 * position alone, which Fill sets and LineChannel turns back into board and channel.
 */
#include "devices/ui/dcs_dialog.h"

#include "platform/user_interaction.h"
#include "platform/user_report.h"
#include "plotting/widgets/drag_and_drop_list_box.h"
#include "plotting/widgets/help_topic.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A drop on the channel list adds the dragged item to the channel under the pointer; a drop on
// the available list removes the dragged channel's item. Over the channel list the line under
// the pointer becomes the selection, so that the drop goes where it is shown.
class CDcsDragAndDropListBoxDropTarget : public CDragAndDropListBoxDropTarget {
public:
    // The target asks the dialog for its lists at drop time instead of storing them, because it is
    // built while the dialog's constructor has not yet set both list pointers.
    CDcsDragAndDropListBoxDropTarget(CDragAndDropListBox* list, CDcsDialog& dialog)
        : CDragAndDropListBoxDropTarget(list), m_list(list), m_dialog(dialog)
    {
    }

    // The dialog moves the item between its lists itself (Add and Remove rewrite both): the
    // drag reports a copy, so that the source list takes nothing out after it.
    Qt::DropAction OnDragOver(QWidget* window, const QMimeData* data, Qt::KeyboardModifiers modifiers,
                              QPoint point) override
    {
        const Qt::DropAction action = CDragAndDropListBoxDropTarget::OnDragOver(window, data, modifiers, point);
        // A refusal by the base class stays a refusal; an accepted drag is reported as a copy
        // whatever the base chose.
        return action == Qt::IgnoreAction ? action : Qt::CopyAction;
    }

    bool OnDrop(QWidget* window, const QMimeData*, QPoint) override
    {
        // Qt sends no leave event when a drag ends in a drop, so the leave handling runs here,
        // before OnAdd or OnRemove can open a message box.
        OnDragLeave(window);
        // The dropped data is not read: the handlers work on the selected lines, so the dragged
        // line has to be the selected one in its source list.
        if (window == m_dialog.ChannelList())
            m_dialog.OnAdd();
        else if (window == m_dialog.AvailableList())
            m_dialog.OnRemove();
        else
            return false;
        return true;
    }

    Qt::DropAction OnDragScroll(QWidget* window, Qt::KeyboardModifiers modifiers, QPoint point) override
    {
        // Both paths return IgnoreAction; what counts is the row selected on the way, which OnAdd
        // later reads as its target channel.
        CDragAndDropListBoxDropTarget::OnDragScroll(window, modifiers, point);
        if (window != m_dialog.ChannelList() || !m_list->rect().contains(point) || m_list->count() == 0)
            return Qt::IgnoreAction;
        // The minimum of 1 keeps the division defined for an item height of 0. With top index 3,
        // height 20 and y 45 the row is 3 + 2 = 5. Below the last line the clamp picks the last
        // one, and the count test above keeps its upper bound from becoming -1.
        const int height = std::max(1, m_list->ItemHeight());
        const int index = std::clamp(m_list->TopIndex() + point.y() / height, 0, m_list->count() - 1);
        m_list->setCurrentRow(index);
        return Qt::IgnoreAction;
    }

private:
    CDragAndDropListBox* m_list;
    CDcsDialog& m_dialog;
};

CDragAndDropListBox* MakeDcsList(CDcsDialog& dialog, const char* name)
{
    auto* list = new CDragAndDropListBox(&dialog);
    list->setObjectName(name);
    list->SetAllowCopy(false);
    list->SetAllowMove(true);
    list->SetAllowDropOntoItself(false);
    list->SetDropTarget(new CDcsDragAndDropListBoxDropTarget(list, dialog));
    return list;
}

} // namespace

CDcsDialog::CDcsDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Distributed Control System Setup");
    m_available = MakeDcsList(*this, "AvailableItems"); // control 533
    m_channels = MakeDcsList(*this, "AssignedChannels"); // control 534
    m_add = new QPushButton("Add -->", this);        // control 535
    m_remove = new QPushButton("<--Remove", this);   // control 536
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Available Items\nto Monitor", this), 0, 0);
    grid->addWidget(new QLabel("Assigned Channels:", this), 0, 2);
    grid->addWidget(new QLabel("Board     Channel     Item", this), 1, 2);
    grid->addWidget(m_available, 2, 0);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(m_add);
    middle->addWidget(m_remove);
    middle->addStretch();
    grid->addLayout(middle, 2, 1);
    grid->addWidget(m_channels, 2, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    connect(m_add, &QPushButton::clicked, this, &CDcsDialog::OnAdd);
    connect(m_remove, &QPushButton::clicked, this, &CDcsDialog::OnRemove);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, kHelpContext); });
}

QString CDcsDialog::ChannelLine(int board, int channel, const std::string& item)
{
    // asprintf reads %s as UTF-8, the encoding toStdString and fromStdString use for the item
    // names.
    return QString::asprintf(" %d           %d              %s", board, channel, item.c_str());
}

void CDcsDialog::SetBoardsAndItems(const std::vector<CAcaoBoard>& boards, const std::vector<std::string>& items)
{
    m_boards = boards;
    m_items = items;
    Fill();
}

// LineChannel relies on this order, board by board and channel by channel. Channels without an
// item get a line too, so the row numbers have no gaps.
void CDcsDialog::Fill()
{
    m_available->clear();
    for (const std::string& item : m_items) m_available->addItem(QString::fromStdString(item));
    m_channels->clear();
    for (size_t b = 0; b < m_boards.size(); ++b)
        for (int c = 0; c < m_boards[b].GetChannelCount(); ++c)
            m_channels->addItem(ChannelLine(static_cast<int>(b) + 1, c + 1, m_boards[b].GetChannelItem(c)));
}

bool CDcsDialog::LineChannel(int line, int& board, int& channel) const
{
    if (line < 0) return false;
    for (size_t b = 0; b < m_boards.size(); ++b) {
        const int count = m_boards[b].GetChannelCount();
        if (line < count) {
            board = static_cast<int>(b);
            channel = line;
            return true;
        }
        line -= count;
    }
    return false;
}

void CDcsDialog::OnAdd()
{
    QListWidgetItem* item = m_available->currentItem();
    // A QListWidget can have a current item that is not selected, so both are tested, here and for
    // the channel list.
    if (!item || !item->isSelected()) {
        ShowMessage("No Item Selected");
        return;
    }
    const int line = m_channels->currentRow();
    int board = 0, channel = 0;
    if (!m_channels->currentItem() || !m_channels->currentItem()->isSelected() || !LineChannel(line, board, channel)) {
        ShowMessage("No Board and Channel Selected");
        return;
    }
    const std::string name = item->text().toStdString();
    CAcaoBoard& target = m_boards[board];
    // An occupied channel may be overwritten: its former item first goes back to the end of the
    // available items, so that no name is lost.
    if (target.IsChannelInUse(channel)) {
        m_items.push_back(target.GetChannelItem(channel));
        m_available->addItem(QString::fromStdString(target.GetChannelItem(channel)));
    }
    target.SetChannelItem(channel, name, true);
    m_channels->item(line)->setText(ChannelLine(board + 1, channel + 1, name));
    // Each line of the available list has its name in m_items, which is why the search finds an
    // entry to erase.
    m_items.erase(std::find(m_items.begin(), m_items.end(), name));
    // takeItem only detaches the line and passes its ownership to the caller, hence the delete.
    // The name was copied earlier because item is gone after this.
    delete m_available->takeItem(m_available->row(item));
}

void CDcsDialog::OnRemove()
{
    const int line = m_channels->currentRow();
    int board = 0, channel = 0;
    if (!m_channels->currentItem() || !m_channels->currentItem()->isSelected() || !LineChannel(line, board, channel)) {
        ShowMessage("No Board and Channel Selected");
        return;
    }
    CAcaoBoard& target = m_boards[board];
    if (!target.IsChannelInUse(channel)) {
        ShowMessage("No Item to Delete");
        return;
    }
    // Copied before the channel is cleared, since both the pool and its list still need the name.
    const std::string name = target.GetChannelItem(channel);
    m_items.push_back(name);
    m_available->addItem(QString::fromStdString(name));
    target.SetChannelItem(channel, std::string(), false);
    m_channels->item(line)->setText(ChannelLine(board + 1, channel + 1, std::string()));
}

void CDcsDialog::GetBoardsAndItems(std::vector<CAcaoBoard>& boards, std::vector<std::string>& assigned) const
{
    assigned.clear();
    // Boards are paired by position up to the shorter of the two vectors; a surplus board of the
    // caller stays as it is. The assigned names come out in board order, then channel order.
    for (size_t b = 0; b < m_boards.size() && b < boards.size(); ++b) {
        boards[b] = m_boards[b];
        for (int c = 0; c < m_boards[b].GetChannelCount(); ++c)
            if (m_boards[b].IsChannelInUse(c)) assigned.push_back(m_boards[b].GetChannelItem(c));
    }
}

void RunDcsSetup(CAnalogSignal& dcs, const std::vector<std::string>& detectedChemicals, QWidget* parent)
{
    if (!dcs.IsAttached()) {
        const bool attached = dcs.AttachDcsServer();
        // The report is shown whether or not attaching worked; only a failure ends the command.
        ShowAndClearUserReport(dcs.Report());
        if (!attached) return;
    }
    if (!dcs.IsDcsHardwarePresent()) {
        ShowMessage("This computer does not contain any DCS hardware or the DCS hardware is not working properly.");
        return;
    }
    std::vector<std::string> candidates{CAnalogSignal::kHardwareStatusItem, CAnalogSignal::kChemicalStatusItem};
    candidates.insert(candidates.end(), detectedChemicals.begin(), detectedChemicals.end());
    std::vector<std::string> items;
    // Keeps the first occurrence of each name. Detected chemicals A, B, A with B already defined
    // add just A. Unique names matter because OnAdd takes an item out of the pool by its name.
    for (const std::string& name : candidates)
        if (!dcs.IsItemDefined(name) && std::find(items.begin(), items.end(), name) == items.end()) items.push_back(name);
    CDcsDialog dialog(parent);
    dialog.SetBoardsAndItems(dcs.GetBoards(), items);
    if (dialog.exec() != QDialog::Accepted) return;
    std::vector<std::string> assigned;
    // The list receives the item of every channel in use, including those assigned before the
    // dialog opened, not just the new ones. Cancel has returned above, before anything is written
    // to dcs.
    dialog.GetBoardsAndItems(dcs.GetBoards(), assigned);
    dcs.DefineItems(assigned);
}
