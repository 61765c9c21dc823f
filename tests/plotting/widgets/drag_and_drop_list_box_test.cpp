/*
 * Sends hand-made mouse and drop events to real list widgets and checks which items end up where,
 * which drop action results, and how the list scrolls and marks the insert position while
 * something is dragged over it. A drag runner installed with SetDragRunner stands in for the
 * platform's drag loop: it runs inside the mouse move that starts the drag, delivers the drop
 * itself and hands the resulting action back to the source list. Other tests call the list's drop
 * target directly, with no drag under way.
 */
#include "plotting/widgets/drag_and_drop_list_box.h"

#include "tests/plotting/widgets/list_test_support.h"
#include "tests/support-qt/qt_test_environment.h"

#include <QDrag>
#include <QMimeData>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {
using Strings = std::vector<std::string>;

// Two lists side by side in one window, the first holding "1" to "5".
struct TwoLists {
    // The window is shown and its events are processed before any test computes a point, because
    // row centres and item heights are only meaningful once the lists are laid out. The lists get
    // the window as parent, so nothing here deletes them.
    TwoLists()
    {
        window.resize(420, 300);
        source = new CDragAndDropListBox(&window);
        target = new CDragAndDropListBox(&window);
        source->setGeometry(0, 0, 200, 300);
        target->setGeometry(220, 0, 200, 300);
        for (const char* text : {"1", "2", "3", "4", "5"}) source->addItem(text);
        window.show();
        QApplication::processEvents();
    }

    // Presses on the row, moves the pointer past the drag threshold and lets the drag runner
    // drop the items onto the list at the point.
    Qt::DropAction Drag(CDragAndDropListBox* from, int row, CDragAndDropListBox* onto, QPoint at,
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Both start values survive if the runner is not called, so a drag that never begins shows
        // up as IgnoreAction with an empty text.
        Qt::DropAction taken = Qt::IgnoreAction;
        std::string dragged;
        // The runner captures locals of this call by reference, so it is valid only until Drag
        // returns. A later gesture on the same list must install its own runner first, as each
        // call of Drag does.
        from->SetDragRunner([&](QDrag& drag) {
            dragged = drag.mimeData()->text().toStdString();
            EXPECT_TRUE(CDragAndDropListBox::IsDragging());
            taken = DropOnto(onto, at, modifiers, drag.mimeData());
            return taken;
        });
        const QPoint start = RowCenter(from, row);
        SendMouse(from, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton, modifiers);
        // The move runs the whole drag, drop included, before SendMouse returns. Six pixels is
        // enough, since a move of three already starts a drag in
        // APressOnAnUnselectedItemSelectsItAtOnce.
        SendMouse(from, QEvent::MouseMove, start + QPoint(0, 6), Qt::NoButton, Qt::LeftButton, modifiers);
        SendMouse(from, QEvent::MouseButtonRelease, start + QPoint(0, 6), Qt::LeftButton, Qt::NoButton, modifiers);
        lastDragText = dragged;
        EXPECT_FALSE(CDragAndDropListBox::IsDragging());
        return taken;
    }

    // The boundary above the row (the insert position before it).
    static QPoint Before(CDragAndDropListBox* list, int row)
    {
        // Assumes rows of equal height in a list that is not scrolled. A row equal to the item
        // count gives the end of the list: with five rows of 20 pixels, row 5 is y = 100.
        return QPoint(20, row * list->ItemHeight());
    }

    QWidget window;
    CDragAndDropListBox* source;
    CDragAndDropListBox* target;
    // Text carried by the latest Drag call, empty if that call started no drag.
    std::string lastDragText;
};
} // namespace

// The boundary is counted in the list as it was before the move. Moving row 0 to boundary 5
// therefore puts "1" at index 4, because its own removal shifts the rest up.
TEST(DragAndDropListBox, MovesWithinOneList)
{
    TestApplication();
    struct Case { int from; int before; Strings after; };
    const Case cases[] = {
        {2, 1, {"1", "3", "2", "4", "5"}}, // the third of five to between the first and second
        {0, 5, {"2", "3", "4", "5", "1"}},
        {4, 0, {"5", "1", "2", "3", "4"}},
        {1, 1, {"1", "2", "3", "4", "5"}}, // onto its own place
    };
    for (const Case& c : cases) {
        // A fresh pair for each case, as a drop rearranges the items the next case would start
        // from.
        TwoLists lists;
        lists.source->setSelectionMode(QAbstractItemView::SingleSelection);
        const Qt::DropAction taken = lists.Drag(lists.source, c.from, lists.source, TwoLists::Before(lists.source, c.before));
        // A drop onto the item's own place must report MoveAction too, although the order stays
        // the same.
        EXPECT_EQ(taken, Qt::MoveAction) << c.from;
        EXPECT_EQ(Texts(lists.source), c.after) << c.from << " before " << c.before;
    }
}

TEST(DragAndDropListBox, CopyOrMoveFollowsTheSourceAndCtrl)
{
    TestApplication();
    // Ctrl decides only while both actions are allowed. With a single action allowed that one is
    // taken, so Ctrl with copying off still gives a move.
    struct Case {
        bool allowCopy, allowMove, ctrl;
        Qt::DropAction action;
        Strings source, target;
    };
    const Strings all{"1", "2", "3", "4", "5"};
    const Strings moved{"1", "3", "4", "5"};
    const Case cases[] = {
        {true, true, false, Qt::MoveAction, moved, {"2"}},
        {true, true, true, Qt::CopyAction, all, {"2"}},
        {false, true, true, Qt::MoveAction, moved, {"2"}}, // copying off: moves even with Ctrl
        {true, false, false, Qt::CopyAction, all, {"2"}},
        {false, false, false, Qt::IgnoreAction, all, {}}, // neither: no effect at all
        {false, false, true, Qt::IgnoreAction, all, {}},
    };
    for (const Case& c : cases) {
        TwoLists lists;
        // Copying has to be set before moving. Switching copying off switches moving on, so in the
        // reverse order the cases that allow neither would end up allowing a move.
        lists.source->SetAllowCopy(c.allowCopy);
        lists.source->SetAllowMove(c.allowMove);
        const Qt::DropAction taken = lists.Drag(lists.source, 1, lists.target, QPoint(20, 5),
                                                c.ctrl ? Qt::ControlModifier : Qt::NoModifier);
        SCOPED_TRACE(testing::Message() << c.allowCopy << c.allowMove << c.ctrl);
        EXPECT_EQ(taken, c.action);
        EXPECT_EQ(Texts(lists.source), c.source);
        EXPECT_EQ(Texts(lists.target), c.target);
    }
}

TEST(DragAndDropListBox, SetAllowCopyOffSwitchesMovingOn)
{
    TestApplication();
    CDragAndDropListBox list;
    // Moving is switched off first, so that the true result below can only come from the
    // SetAllowCopy call.
    list.SetAllowMove(false);
    list.SetAllowCopy(false);
    EXPECT_FALSE(list.GetAllowCopy());
    EXPECT_TRUE(list.GetAllowMove());
}

TEST(DragAndDropListBox, ForeignDragsAreRefused)
{
    TestApplication();
    TwoLists lists;
    struct Case { const char* what; bool ourFormat; QByteArray tag; };
    // The text is the same in all cases, so only the tag and the drag state can matter. The last
    // case carries this process's own id and must still be refused, because no list here is
    // dragging: a matching id alone is not enough.
    const Case cases[] = {
        {"plain text of another program", false, {}},
        {"our format from another process", true, QByteArray::number(QCoreApplication::applicationPid() + 1)},
        {"our format, but no drag under way", true, QByteArray::number(QCoreApplication::applicationPid())},
    };
    for (const Case& c : cases) {
        QMimeData data;
        data.setText("x\r\ny");
        // The tag is the process id written as decimal text, stored under the list's own format
        // beside the plain text.
        if (c.ourFormat) data.setData(CDragAndDropListBox::DragFormat(), c.tag);
        EXPECT_EQ(DropOnto(lists.target, QPoint(10, 10), Qt::NoModifier, &data), Qt::IgnoreAction) << c.what;
        EXPECT_EQ(lists.target->count(), 0) << c.what;
    }
}

TEST(DragAndDropListBox, DropOntoItselfCanBeRefused)
{
    TestApplication();
    TwoLists lists;
    lists.source->SetAllowDropOntoItself(false);
    // The refused drop must leave the source intact, since the second drag below takes row 2 again
    // and expects "3" there.
    EXPECT_EQ(lists.Drag(lists.source, 2, lists.source, TwoLists::Before(lists.source, 0)), Qt::IgnoreAction);
    EXPECT_EQ(Texts(lists.source), (Strings{"1", "2", "3", "4", "5"}));
    // The other list still takes the items.
    EXPECT_EQ(lists.Drag(lists.source, 2, lists.target, QPoint(10, 10)), Qt::MoveAction);
    EXPECT_EQ(Texts(lists.target), (Strings{"3"}));
}

TEST(DragAndDropListBox, MultipleSelectionDragsEverySelectedItemInOrder)
{
    TestApplication();
    TwoLists lists;
    lists.source->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lists.target->addItem("a");
    lists.target->addItem("b");
    // Selected in the order 3, 1 on purpose: the dragged text and the inserted items must follow
    // the row order, not the order of selection.
    lists.source->item(3)->setSelected(true);
    lists.source->item(1)->setSelected(true);
    // A press on a selected item keeps the whole selection.
    SendMouse(lists.source, QEvent::MouseButtonPress, RowCenter(lists.source, 3), Qt::LeftButton, Qt::LeftButton);
    SendMouse(lists.source, QEvent::MouseButtonRelease, RowCenter(lists.source, 3), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(lists.source->item(1)->isSelected());
    EXPECT_TRUE(lists.source->item(3)->isSelected());

    EXPECT_EQ(lists.Drag(lists.source, 3, lists.target, TwoLists::Before(lists.target, 1)), Qt::MoveAction);
    // The items are joined by a line break between them, with none after the last.
    EXPECT_EQ(lists.lastDragText, "2\r\n4");
    EXPECT_EQ(Texts(lists.target), (Strings{"a", "2", "4", "b"}));
    EXPECT_EQ(Texts(lists.source), (Strings{"1", "3", "5"}));

    // Within the list itself the selection moves with the items, so the originals go.
    lists.source->item(0)->setSelected(true);
    lists.source->item(2)->setSelected(true);
    // The list is now "1", "3", "5" with the outer two selected. Boundary 2 lies between "3" and
    // "5"; placing "1" and "5" there and taking their old rows away gives "3", "1", "5".
    EXPECT_EQ(lists.Drag(lists.source, 0, lists.source, TwoLists::Before(lists.source, 2)), Qt::MoveAction);
    EXPECT_EQ(Texts(lists.source), (Strings{"3", "1", "5"}));
}

TEST(DragAndDropListBox, APressOnAnUnselectedItemSelectsItAtOnce)
{
    TestApplication();
    TwoLists lists;
    lists.source->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lists.source->item(0)->setSelected(true);
    SendMouse(lists.source, QEvent::MouseButtonPress, RowCenter(lists.source, 2), Qt::LeftButton, Qt::LeftButton);
    // Selected before the button comes up, and nothing is dragged by a small move.
    EXPECT_TRUE(lists.source->item(2)->isSelected());
    EXPECT_FALSE(lists.source->item(0)->isSelected());
    bool dragged = false;
    // This runner only records that a drag began. It returns IgnoreAction, so the source keeps its
    // items and the count at the end is still 5.
    lists.source->SetDragRunner([&](QDrag&) { dragged = true; return Qt::IgnoreAction; });
    // Both offsets are measured from the press point. (2, 2) must not start a drag while (0, 3)
    // must, so the sum of the two axes cannot be the measure: it would be 4 for the first and 3
    // for the second.
    SendMouse(lists.source, QEvent::MouseMove, RowCenter(lists.source, 2) + QPoint(2, 2), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(dragged);
    SendMouse(lists.source, QEvent::MouseMove, RowCenter(lists.source, 2) + QPoint(0, 3), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(dragged);
    SendMouse(lists.source, QEvent::MouseButtonRelease, RowCenter(lists.source, 2), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(lists.source->count(), 5);
}

TEST(DragAndDropListBox, DoubleClicksReachTheDialogOnSelectedItemsToo)
{
    TestApplication();
    TwoLists lists;
    lists.source->setSelectionMode(QAbstractItemView::ExtendedSelection);
    std::vector<std::string> doubleClicked;
    QObject::connect(lists.source, &QListWidget::itemDoubleClicked,
                     [&](QListWidgetItem* item) { doubleClicked.push_back(item->text().toStdString()); });
    // Row 1 is unselected when the click arrives and row 4 is already selected, which covers both
    // ways a press can be handled in extended selection.
    for (int row : {1, 4}) {
        const QPoint point = RowCenter(lists.source, row);
        if (row == 4) lists.source->item(4)->setSelected(true); // selected without a press
        Click(lists.source, point);
        // Qt reports the second press of a double click as this event instead of a plain press, so
        // none is sent before it.
        SendMouse(lists.source, QEvent::MouseButtonDblClick, point, Qt::LeftButton, Qt::LeftButton);
        SendMouse(lists.source, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
    }
    EXPECT_EQ(doubleClicked, (Strings{"2", "5"}));
}

TEST(DragAndDropListBox, DroppedTextIsSplitAtLineBreaks)
{
    TestApplication();
    struct Case { const char* text; Strings items; };
    const Case cases[] = {
        {"x\r\ny", {"x", "y"}},
        {"x\r\ny\r\n", {"x", "y"}}, // an empty trailing part is not inserted
        {"single", {"single"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        CDragAndDropListBox list;
        list.resize(150, 200);
        list.addItem("first");
        QMimeData data;
        data.setText(c.text);
        // OnDrop is called directly, so the text needs no tag and no running drag. The height of 1
        // lies in the upper half of the first row, which gives insert index 0 and leaves "first"
        // at the end. Empty text inserts nothing but still counts as a successful drop.
        EXPECT_TRUE(list.GetDropTarget()->OnDrop(&list, &data, QPoint(5, 1)));
        Strings expected = c.items;
        expected.push_back("first");
        EXPECT_EQ(Texts(&list), expected) << c.text;
    }
    // A list without strings takes numbers only.
    CDragAndDropListBox numbers;
    numbers.SetHasStrings(false);
    QMimeData data;
    data.setText("255\r\n65280");
    ASSERT_TRUE(numbers.GetDropTarget()->OnDrop(&numbers, &data, QPoint(5, 1)));
    ASSERT_EQ(numbers.count(), 2);
    // In a list without strings the dropped number is kept as item data under Qt::UserRole.
    EXPECT_EQ(numbers.item(1)->data(Qt::UserRole).toLongLong(), 65280);
    data.setText("12\r\nred");
    // One part that is not a number makes the whole drop fail, even though "12" before it is
    // valid.
    EXPECT_FALSE(numbers.GetDropTarget()->OnDrop(&numbers, &data, QPoint(5, 1)));
}

TEST(DragAndDropListBox, InsertIndexOfFixedHeightItems)
{
    TestApplication();
    CDragAndDropListBox list;
    list.resize(150, 400);
    for (int i = 0; i < 5; ++i) list.addItem(QString::number(i));
    list.show();
    const int h = list.ItemHeight();
    ASSERT_GT(h, 0);
    struct Case { int y; int index; };
    // The index changes at the middle of a row. With rows of 20 pixels, y = 9 gives 0, y = 11
    // gives 1 and y = 71 gives 4. The cases stay a pixel off the middle and do not fix what
    // happens exactly on it. Points above the first row give 0, and points below the last give the
    // item count.
    const Case cases[] = {{0, 0}, {h / 2 - 1, 0}, {h / 2 + 1, 1}, {h, 1}, {3 * h + h / 2 + 1, 4}, {390, 5}, {-40, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(list.GetDropTarget()->GetInsertIndex(5, c.y, &list), c.index) << c.y;
}

TEST(DragAndDropListBox, ScrollsOneItemEvery250MsNearTheEdges)
{
    TestApplication();
    CDragAndDropListBox list;
    for (int i = 0; i < 40; ++i) list.addItem(QString::number(i));
    list.show();
    // Makes the viewport exactly six rows high, so most of the 40 items lie below it and there is
    // room to scroll.
    list.resize(150, 6 * list.ItemHeight() + 2 * list.frameWidth());
    QApplication::processEvents();
    qint64 now = 1000;
    CDragAndDropListBoxDropTarget* target = list.GetDropTarget();
    // The target reads the time through this reference, so the steps can jump ahead without
    // waiting. The first 250 ms count from the start value: 1100 is too early, 1250 is due.
    target->SetTickSource([&] { return now; });
    const int h = list.ItemHeight();
    const int bottom = list.viewport()->height() - 1;
    // The scrolling zone is 0.3 of a row, cut to whole pixels. With rows of 20 pixels it is 6 and
    // bottom is 119, so y = 114 scrolls and y = 113 does not.
    const int margin = static_cast<int>(0.3 * h);
    // With a margin of zero, bottom - margin + 1 would fall outside the viewport and test
    // something else.
    ASSERT_GT(margin, 0);

    struct Step { qint64 at; int y; int top; };
    // The steps build on each other, since scroll position and last scroll time carry over.
    // Exactly 250 ms is enough, as from 1250 to 1500. At 1760 the wait is already over, so only
    // the position holds the list still.
    const Step steps[] = {
        {1100, bottom, 0},          // not yet 250 ms since the last scroll
        {1250, bottom, 1},          // one item down
        {1400, bottom, 1},
        {1500, bottom - margin + 1, 2},
        {1760, bottom - margin, 2}, // just outside the margin
        {1760, 3 * h, 2},           // in the middle nothing scrolls
        {2000, 0, 1},               // near the top: one item up
        {2100, 0, 1},
        {2250, 0, 0},
        {2500, 0, 0},               // already at the top
    };
    for (const Step& s : steps) {
        now = s.at;
        EXPECT_EQ(target->OnDragScroll(&list, Qt::NoModifier, QPoint(10, s.y)), Qt::IgnoreAction);
        EXPECT_EQ(list.TopIndex(), s.top) << "at " << s.at << " y " << s.y;
    }
    // A point outside the list does nothing.
    now = 5000;
    // The wait is long over and the list is at the top, so a scroll down would show as top index
    // 1.
    target->OnDragScroll(&list, Qt::NoModifier, QPoint(10, bottom + 50));
    EXPECT_EQ(list.TopIndex(), 0);
}

TEST(DragAndDropListBox, TheBarMarksTheInsertPositionAndPassesTheDropOn)
{
    TestApplication();
    TwoLists lists;
    lists.target->addItem("a");
    lists.target->addItem("b");
    const int h = lists.target->ItemHeight();
    // The events are sent one by one instead of through DropOnto, so that the bar can be examined
    // between the move and the drop.
    lists.source->SetDragRunner([&](QDrag& drag) {
        const QPoint point(30, h + 2); // just below the boundary between "a" and "b"
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(point, offered, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(lists.target->viewport(), &enter);
        QDragMoveEvent move(point, offered, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(lists.target->viewport(), &move);
        CDropPositionIndicatorWindow* bar = lists.target->GetDropTarget()->GetIndicator();
        EXPECT_NE(bar, nullptr);
        // The fatal ASSERT macros return no value and cannot be used in a lambda that returns an
        // action, hence the plain check and early return.
        if (!bar) return Qt::IgnoreAction;
        EXPECT_TRUE(bar->isVisible());
        // In viewport coordinates: full width, two pixels high, with its top on the row boundary
        // and not at the pointer, which is at h + 2.
        EXPECT_EQ(bar->geometry(), QRect(0, h, lists.target->viewport()->width(), 2));
        // The checkerboard of highlight and light.
        const QImage picture = bar->grab().toImage();
        const QRgb highlight = bar->palette().color(QPalette::Highlight).rgb();
        const QRgb light = bar->palette().color(QPalette::Light).rgb();
        // Either colour may come first; what counts is that neighbours differ and diagonal pixels
        // match.
        EXPECT_EQ(picture.pixel(0, 0) == highlight, picture.pixel(1, 0) == light);
        EXPECT_NE(picture.pixel(0, 0), picture.pixel(1, 0));
        EXPECT_EQ(picture.pixel(0, 0), picture.pixel(1, 1));
        // A drop on the bar itself reaches the list under it.
        QDropEvent drop(QPointF(30, 2), offered, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        // The point is relative to the bar, whose top is at h, so (30, 2) is the same place in the
        // list as the earlier (30, h + 2).
        QApplication::sendEvent(bar, &drop);
        EXPECT_FALSE(bar->isVisible());
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    });
    const QPoint start = RowCenter(lists.source, 4);
    SendMouse(lists.source, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // No release follows: the runner has already finished when this call returns, so the lists can
    // be compared at once.
    SendMouse(lists.source, QEvent::MouseMove, start + QPoint(8, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(Texts(lists.target), (Strings{"a", "5", "b"}));
    EXPECT_EQ(Texts(lists.source), (Strings{"1", "2", "3", "4"}));
}

TEST(DragAndDropListBox, AListThatAcceptsNoDropsShowsNoBar)
{
    TestApplication();
    CDragAndDropListBox list;
    list.addItem("a");
    list.resize(100, 100);
    list.show();
    list.SetAcceptDrops(false);
    list.GetDropTarget()->OnDragScroll(&list, Qt::NoModifier, QPoint(10, 10));
    // The bar must not exist at all here, not merely be hidden. The point is well inside the list,
    // so the position is not the reason.
    EXPECT_EQ(list.GetDropTarget()->GetIndicator(), nullptr);
}
