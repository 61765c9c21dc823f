// The role grid's edit: arrows move the current cell within the grid, Up and Down tell the
// owner, the keys the grid does not use are swallowed, and letters reach the edit.
#include "plotting/widgets/grid_edit.h"

#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct GridFixture {
    QTableWidget grid{3, 4};
    CGridEdit edit;
    int rowChanges = 0;

    GridFixture()
    {
        edit.SetGrid(&grid);
        edit.SetRowChangedHandler([this] { ++rowChanges; });
        grid.setCurrentCell(0, 0);
    }
    QPoint Cell() const { return {grid.currentRow(), grid.currentColumn()}; }
};

TEST(GridEdit, ArrowsMoveTheCurrentCellAndStopAtTheGridsEdges)
{
    struct Step {
        Qt::Key key;
        QPoint cell;  // row, column after the key
        int rowChanges;
    };
    const Step steps[] = {
        {Qt::Key_Left, {0, 0}, 0},  {Qt::Key_Up, {0, 0}, 1},    {Qt::Key_Right, {0, 1}, 1},
        {Qt::Key_Right, {0, 2}, 1}, {Qt::Key_Right, {0, 3}, 1}, {Qt::Key_Right, {0, 3}, 1},
        {Qt::Key_Down, {1, 3}, 2},  {Qt::Key_Down, {2, 3}, 3},  {Qt::Key_Down, {2, 3}, 4},
        {Qt::Key_Left, {2, 2}, 4},  {Qt::Key_Up, {1, 2}, 5},
    };
    GridFixture f;
    QSignalSpy gridSelection(&f.grid, &QTableWidget::currentCellChanged);
    int i = 0;
    for (const Step& step : steps) {
        QTest::keyClick(&f.edit, step.key);
        EXPECT_EQ(f.Cell(), step.cell) << "step " << i;
        EXPECT_EQ(f.rowChanges, step.rowChanges) << "step " << i;
        ++i;
    }
    // The moves reach the owner through its handler only; the block selected is the new cell.
    EXPECT_EQ(gridSelection.count(), 0);
    ASSERT_EQ(f.grid.selectedRanges().size(), 1);
    EXPECT_EQ(f.grid.selectedRanges()[0].topRow(), 1);
    EXPECT_EQ(f.grid.selectedRanges()[0].leftColumn(), 2);
    EXPECT_TRUE(f.edit.text().isEmpty());
}

TEST(GridEdit, SwallowsShiftAndPageKeysAndKeepsTypedLetters)
{
    GridFixture f;
    f.grid.setCurrentCell(1, 1);
    for (Qt::Key key : {Qt::Key_Shift, Qt::Key_PageUp, Qt::Key_PageDown}) QTest::keyClick(&f.edit, key);
    EXPECT_EQ(f.Cell(), QPoint(1, 1));
    EXPECT_EQ(f.rowChanges, 0);
    QTest::keyClicks(&f.edit, "cI");
    EXPECT_EQ(f.edit.text(), "cI");
    EXPECT_EQ(f.Cell(), QPoint(1, 1));
}

TEST(GridEdit, AGridWithoutCellsStaysAsItIs)
{
    QTableWidget grid(2, 0);
    CGridEdit edit;
    edit.SetGrid(&grid);
    int calls = 0;
    edit.SetRowChangedHandler([&] { ++calls; });
    QTest::keyClick(&edit, Qt::Key_Right);
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(grid.currentColumn(), -1);
    EXPECT_EQ(calls, 1);
}

} // namespace
