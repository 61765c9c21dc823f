/*
 * Exercises the dialog that assigns items to the channels of DCS boards, first directly and then
 * through the RunDcsSetup command. Items move between two lists: adding takes one from the
 * available list to a channel line, and removing or replacing sends it back. The dialog edits its
 * own state, and the boards change when they are fetched with GetBoardsAndItems or when the
 * command's dialog is accepted. The last test reaches the same add and remove steps with simulated
 * mouse drags.
 */
#include "devices/ui/dcs_dialog.h"

#include "plotting/widgets/drag_and_drop_list_box.h"
#include "tests/devices/site/device_test_support.h"
#include "tests/plotting/widgets/list_test_support.h"
#include "tests/support-qt/modal_dialogs.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class DcsDialogTest : public CDeviceTestBase, public testing::Test {
protected:
    // Board 0 has two channels and board 1 has three, so list rows 0 and 1 belong to the first
    // board and rows 2 to 4 to the second. Methane sits on row 2, and the two items passed to the
    // dialog are free.
    DcsDialogTest()
    {
        boards.emplace_back(0, 2);
        boards.emplace_back(1, 3);
        boards[1].SetChannelItem(0, "Methane", true);
        dialog.SetBoardsAndItems(boards, {"Hardware Status", "Ammonia"});
    }
    // The row must exist, because QListWidget::item returns null beyond the end and the result is
    // used unchecked.
    QString Line(int row) const { return dialog.ChannelList()->item(row)->text(); }
    QStringList Available() const
    {
        QStringList out;
        for (int i = 0; i < dialog.AvailableList()->count(); ++i) out << dialog.AvailableList()->item(i)->text();
        return out;
    }

    std::vector<CAcaoBoard> boards;
    CDcsDialog dialog;
};

TEST_F(DcsDialogTest, OneLinePerChannelOfEveryBoard)
{
    EXPECT_EQ(dialog.windowTitle(), "Distributed Control System Setup");
    ASSERT_EQ(dialog.ChannelList()->count(), 5);
    // Boards and channels are counted from 1 on screen and from 0 in the code, so row 4 is
    // boards[1], channel index 2, shown as 2 and 3. A free channel keeps the padding before its
    // empty name.
    EXPECT_EQ(Line(0), " 1           1              ");
    EXPECT_EQ(Line(2), " 2           1              Methane");
    EXPECT_EQ(Line(4), " 2           3              ");
    EXPECT_EQ(Available(), (QStringList{"Hardware Status", "Ammonia"}));
    EXPECT_EQ(dialog.AddButton()->text(), "Add -->");
    EXPECT_EQ(dialog.RemoveButton()->text(), "<--Remove");
}

TEST_F(DcsDialogTest, AddNeedsAnItemAndAChannelAndSwapsAnItemThatWasThere)
{
    // Neither list has a selection, and the item is asked for first; the channel message appears
    // once an item is chosen.
    dialog.AddButton()->click();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"No Item Selected"});
    sandbox.recorder.Clear();
    dialog.AvailableList()->setCurrentRow(1);
    dialog.OnAdd();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"No Board and Channel Selected"});

    // Row 1 is a free channel, so Ammonia simply moves there and leaves the available list.
    dialog.ChannelList()->setCurrentRow(1);
    dialog.OnAdd();
    EXPECT_EQ(Line(1), " 1           2              Ammonia");
    EXPECT_EQ(Available(), QStringList{"Hardware Status"});

    // Row 2 holds Methane. Hardware Status takes its place, and Methane must return to the
    // available list or it would be lost to both.
    dialog.AvailableList()->setCurrentRow(0);
    dialog.ChannelList()->setCurrentRow(2);
    dialog.OnAdd();
    EXPECT_EQ(Line(2), " 2           1              Hardware Status");
    EXPECT_EQ(Available(), QStringList{"Methane"}) << "the item that was there came back";
}

TEST_F(DcsDialogTest, RemoveNeedsAnOccupiedChannel)
{
    dialog.OnRemove();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"No Board and Channel Selected"});
    sandbox.recorder.Clear();
    // Row 0 is selected but free, which gives a different message from having no selection.
    dialog.ChannelList()->setCurrentRow(0);
    dialog.RemoveButton()->click();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"No Item to Delete"});
    dialog.ChannelList()->setCurrentRow(2);
    dialog.OnRemove();
    EXPECT_EQ(Line(2), " 2           1              ");
    // The removed item goes to the end of the available list.
    EXPECT_EQ(Available(), (QStringList{"Hardware Status", "Ammonia", "Methane"}));
}

TEST_F(DcsDialogTest, TheEditedBoardsGoBackWithTheAssignedItems)
{
    dialog.AvailableList()->setCurrentRow(1);
    // Row 4 is the third channel of the second board: two lines for board 0, then index 2 of board
    // 1.
    dialog.ChannelList()->setCurrentRow(4);
    dialog.OnAdd();
    std::vector<std::string> assigned;
    dialog.GetBoardsAndItems(boards, assigned);
    // The returned items include Methane, which was on its channel before the dialog was filled,
    // and not just the item added here.
    EXPECT_EQ(assigned, (std::vector<std::string>{"Methane", "Ammonia"}));
    EXPECT_EQ(boards[1].GetChannelItem(2), "Ammonia");
    EXPECT_TRUE(boards[1].IsChannelInUse(2));
}

TEST_F(DcsDialogTest, SetupCommandOffersTheItemsNotDefinedAndDefinesTheAssignedOnes)
{
    CAnalogSignal dcs{&factory};
    // Set before the command first attaches, because that is when the fake is made; present is
    // false from the start, so the first run finds no hardware.
    factory.makeDcs = [] {
        auto fake = std::make_unique<CFakeDcsDispatch>();
        fake->present = false;
        return fake;
    };
    // No handler for a modal dialog is set up for this run: the command must show its box and
    // return without opening the dialog.
    RunDcsSetup(dcs, {"Ammonia"});
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "This computer does not contain any DCS hardware or the DCS hardware is not working properly."});
    // Changes the fake already attached. The creation count of 1 at the end shows that the second
    // run kept this server.
    factory.dcs->present = true;
    ASSERT_TRUE(dcs.AssignItemToChannel(1, 1, "Chemical Status", false));

    QStringList offered;
    // Must be arranged before RunDcsSetup, which does not return until its dialog closes. The
    // lambda fills offered by reference, and the test reads it afterwards.
    WhenModalOpens([&](QWidget* modal) {
        auto* shown = qobject_cast<CDcsDialog*>(modal);
        ASSERT_NE(shown, nullptr);
        for (int i = 0; i < shown->AvailableList()->count(); ++i) offered << shown->AvailableList()->item(i)->text();
        // Row 1 is Ammonia: Hardware Status comes first and appears once, although it was passed
        // last.
        shown->AvailableList()->setCurrentRow(1);
        shown->ChannelList()->setCurrentRow(9);
        shown->OnAdd();
        shown->accept();
    });
    RunDcsSetup(dcs, {"Ammonia", "Hardware Status"});
    EXPECT_EQ(offered, (QStringList{"Hardware Status", "Ammonia"})) << "Chemical Status is defined already";
    EXPECT_TRUE(dcs.IsItemDefined("Ammonia"));
    EXPECT_TRUE(dcs.IsItemDefined("Chemical Status"));
    EXPECT_FALSE(dcs.IsItemDefined("Hardware Status"));
    int board = 0, channel = 0;
    ASSERT_TRUE(dcs.FindItemChannel("Ammonia", board, channel));
    EXPECT_EQ(board, 2);
    EXPECT_EQ(channel, 2);
    EXPECT_EQ(factory.creations, 1);
}

TEST_F(DcsDialogTest, CancelKeepsTheBoardsAsTheyWere)
{
    CAnalogSignal dcs{&factory};
    // Attached here so that the boards exist and can be looked at after the cancelled run.
    ASSERT_TRUE(dcs.AttachDcsServer());
    WhenModalOpens([](QWidget* modal) {
        auto* shown = qobject_cast<CDcsDialog*>(modal);
        ASSERT_NE(shown, nullptr);
        shown->AvailableList()->setCurrentRow(0);
        shown->ChannelList()->setCurrentRow(0);
        shown->OnAdd();
        // The assignment was made in the dialog before it was rejected, so the free channel
        // checked below proves that the edit was dropped.
        shown->reject();
    });
    RunDcsSetup(dcs, {});
    EXPECT_FALSE(dcs.GetBoards()[0].IsChannelInUse(0));
    EXPECT_FALSE(dcs.IsItemDefined("Hardware Status"));
}

} // namespace

// Dragging an item onto a channel line adds it there, a channel line dragged onto the available
// items removes its item; each list then holds what the dialog wrote, nothing more or less.
TEST_F(DcsDialogTest, DropsAddAndRemoveThroughTheDialog)
{
    // The drag is aimed at the centres of rows, so the dialog is given a size, shown and laid out
    // first.
    dialog.resize(600, 400);
    dialog.show();
    QApplication::processEvents();
    auto* available = dynamic_cast<CDragAndDropListBox*>(dialog.AvailableList());
    auto* channels = dynamic_cast<CDragAndDropListBox*>(dialog.ChannelList());
    ASSERT_NE(available, nullptr);
    ASSERT_NE(channels, nullptr);
    const auto drag = [](CDragAndDropListBox* from, int row, CDragAndDropListBox* onto, int ontoRow) {
        // Replaces the real drag, which would run its own event loop waiting for a mouse, with a
        // drop of the dragged data at the centre of the target row.
        CDragAndDropListBox::SetDragRunner([&](QDrag& running) {
            return DropOnto(onto, RowCenter(onto, ontoRow), Qt::NoModifier, running.mimeData());
        });
        const QPoint start = RowCenter(from, row);
        // Press, move with the left button held, then release: the move of 6 pixels is what starts
        // the drag, so the drop happens within that event.
        SendMouse(from, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        SendMouse(from, QEvent::MouseMove, start + QPoint(0, 6), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        SendMouse(from, QEvent::MouseButtonRelease, start + QPoint(0, 6), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // The runner refers to this call's arguments and must not outlive it.
        CDragAndDropListBox::SetDragRunner({});
    };
    drag(available, 1, channels, 1);
    EXPECT_EQ(Line(1), " 1           2              Ammonia");
    EXPECT_EQ(Available(), QStringList{"Hardware Status"});
    // The count stays at 5: the dropped text changes its line and is not inserted as a new one.
    EXPECT_EQ(channels->count(), 5);

    // Although dropped on row 0, Ammonia ends up after Hardware Status, in the same place a click
    // on Remove would give it.
    drag(channels, 1, available, 0);
    EXPECT_EQ(Line(1), " 1           2              ");
    EXPECT_EQ(Available(), (QStringList{"Hardware Status", "Ammonia"}));
    EXPECT_EQ(channels->count(), 5);
    EXPECT_TRUE(Boxes().empty());
}
