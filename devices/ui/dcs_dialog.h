#pragma once
// "Distributed Control System Setup": the items not yet assigned on the left, one line per
// channel of every board on the right (" %d           %d              %s": board, channel, item
// from 1), Add and Remove between them. The dialog edits copies of the boards; OK hands the
// assignments back (GetBoardsAndItems), Cancel drops them.
//
// RunDcsSetup is the Setup menu's "Distributed Control System..." command.

#include "devices/site/analog_signal.h"

#include <QDialog>

#include <string>
#include <vector>

class QListWidget;
class QPushButton;

class CDcsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr unsigned kHelpContext = 164;

    explicit CDcsDialog(QWidget* parent = nullptr);

    // Copies of the boards and the candidate items, shown when the dialog opens.
    void SetBoardsAndItems(const std::vector<CAcaoBoard>& boards, const std::vector<std::string>& items);
    // Every edited board onto the caller's board of the same position; the assigned items.
    void GetBoardsAndItems(std::vector<CAcaoBoard>& boards, std::vector<std::string>& assigned) const;

    // Add: the selected item onto the selected channel; Remove: the selected channel's item back
    // to the available items. Each says in a box what is missing.
    void OnAdd();
    void OnRemove();

    QListWidget* AvailableList() const { return m_available; }
    QListWidget* ChannelList() const { return m_channels; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* RemoveButton() const { return m_remove; }
    // The line of a channel (both from 1).
    static QString ChannelLine(int board, int channel, const std::string& item);

private:
    void Fill();
    // The board and channel (0-based) of a line of the channel list.
    bool LineChannel(int line, int& board, int& channel) const;

    QListWidget* m_available;
    QListWidget* m_channels;
    QPushButton* m_add;
    QPushButton* m_remove;
    std::vector<CAcaoBoard> m_boards;
    std::vector<std::string> m_items;
};

// The setup command: attaches the server when needed, refuses without hardware ("This computer
// does not contain any DCS hardware or the DCS hardware is not working properly."), offers
// "Hardware Status", "Chemical Status" and the monitored chemicals less those already defined,
// and on OK takes the edited boards and defines the assigned items.
void RunDcsSetup(CAnalogSignal& dcs, const std::vector<std::string>& detectedChemicals, QWidget* parent = nullptr);
