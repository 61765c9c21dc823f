/*
 * Checks a list whose rows each start with a check box: the row height, which clicks toggle a box,
 * how states are kept by index, and how the two box images are drawn. Clicks are placed by row
 * height and image width, and drawing is checked by comparing grabbed pixels with the source
 * images.
 */
#include "plotting/widgets/list_box_of_check_boxes.h"

#include "tests/plotting/widgets/list_test_support.h"
#include "tests/support-qt/qt_test_environment.h"

#include <QFontMetrics>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
// Shown and laid out before use, since row rectangles and click positions depend on it.
struct CheckList {
    CheckList()
    {
        list.resize(200, 300);
        for (const char* text : {"Alpha", "Beta", "Gamma"}) list.addItem(text);
        list.show();
        QApplication::processEvents();
    }
    int Row() const { return list.RowHeight(); }
    CListBoxOfCheckBoxes list;
};
} // namespace

TEST(ListBoxOfCheckBoxes, RowsAreAsHighAsTheFontOrTheBox)
{
    TestApplication();
    CheckList c;
    const int expected = std::max(QFontMetrics(c.list.font()).height(), c.list.CheckBitmap().height());
    EXPECT_EQ(c.list.RowHeight(), expected);
    // Row 1 starting at exactly one row height also proves that there is no gap between rows.
    EXPECT_EQ(c.list.visualItemRect(c.list.item(1)).top(), expected);
    EXPECT_EQ(c.list.visualItemRect(c.list.item(1)).height(), expected);
}

TEST(ListBoxOfCheckBoxes, AClickOnTheBoxTogglesAndSignalsTheIndex)
{
    TestApplication();
    // A toggled or selected value of -1 means that nothing is toggled, or that the current row
    // stays as it was.
    struct Case { const char* what; int x; int row; int yInRow; int toggled; int selected; };
    const int box = CListBoxOfCheckBoxes::MakeCheckBitmap().width();
    // The box covers x from 0 to its width - 1. With a width of 13, x = 12 toggles and x = 13 only
    // selects the row.
    const Case cases[] = {
        {"box of the second item", 3, 1, 2, 1, 1},
        {"last column of the box", box - 1, 2, 1, 2, 2},
        {"text of the second item", box + 10, 1, 2, -1, 1},
        {"just right of the box", box, 0, 2, -1, 0},
        {"below the last item", 3, 5, 2, -1, -1},
    };
    for (const Case& k : cases) {
        // A new list for each case, so that all boxes start unchecked and one click can only lead
        // to 1.
        CheckList c;
        QSignalSpy toggled(&c.list, &CListBoxOfCheckBoxes::CheckToggled);
        const int before = c.list.currentRow();
        Click(&c.list, QPoint(k.x, k.row * c.Row() + k.yInRow));
        SCOPED_TRACE(k.what);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(c.list.GetCheck(i), i == k.toggled ? 1 : 0) << i;
        if (k.toggled >= 0) {
            // Must stop the test on failure, because reading the first signal of an empty spy is
            // invalid.
            ASSERT_EQ(toggled.count(), 1);
            EXPECT_EQ(toggled.at(0).at(0).toInt(), k.toggled);
        } else {
            EXPECT_EQ(toggled.count(), 0);
        }
        EXPECT_EQ(c.list.currentRow(), k.selected < 0 ? before : k.selected);
    }
}

TEST(ListBoxOfCheckBoxes, StatesAreKeptByIndex)
{
    TestApplication();
    CheckList c;
    EXPECT_EQ(c.list.GetCheck(0), 0);
    // The index lies far beyond the three items; asking for it gives 0 like any box that was not
    // set.
    EXPECT_EQ(c.list.GetCheck(200), 0); // never set
    c.list.SetCheck(2, 1);
    EXPECT_EQ(c.list.GetCheck(2), 1);
    // A second click unchecks.
    Click(&c.list, QPoint(2, 2 * c.Row() + 2));
    EXPECT_EQ(c.list.GetCheck(2), 0);
    Click(&c.list, QPoint(2, 2 * c.Row() + 2));
    EXPECT_EQ(c.list.GetCheck(2), 1);
}

TEST(ListBoxOfCheckBoxes, TheTransparentColourShowsWhatIsBeneath)
{
    TestApplication();
    struct Case { QImage bitmap; QRgb transparent; };
    const Case cases[] = {
        {CListBoxOfCheckBoxes::MakeCheckBitmap(), CListBoxOfCheckBoxes::kCheckTransparent},
        {CListBoxOfCheckBoxes::MakeNoCheckBitmap(), CListBoxOfCheckBoxes::kNoCheckTransparent},
    };
    for (const Case& k : cases) {
        QImage target(20, 20, QImage::Format_RGB32);
        const QRgb beneath = qRgb(10, 200, 30);
        target.fill(beneath);
        {
            // The inner block ends the painter before the target's pixels are read.
            QPainter painter(&target);
            CListBoxOfCheckBoxes::DrawBitmap(painter, k.bitmap, 3, 4, k.transparent);
        }
        int shown = 0, kept = 0;
        for (int y = 0; y < k.bitmap.height(); ++y)
            for (int x = 0; x < k.bitmap.width(); ++x) {
                // Sets the alpha byte to opaque, so that the comparisons depend on the colour
                // alone; pixels of the RGB32 target read as opaque too.
                const QRgb source = k.bitmap.pixel(x, y) | 0xFF000000;
                const QRgb result = target.pixel(x + 3, y + 4);
                if (source == (k.transparent | 0xFF000000)) {
                    EXPECT_EQ(result, beneath);
                    ++kept;
                } else {
                    EXPECT_EQ(result, source);
                    ++shown;
                }
            }
        // Both counts must be above zero, otherwise one branch of the loop was never tested.
        EXPECT_GT(shown, 0);
        EXPECT_GT(kept, 0);
        // The image is drawn at x = 3, so the column just left of it must be untouched.
        EXPECT_EQ(target.pixel(2, 4), beneath);
    }
}

TEST(ListBoxOfCheckBoxes, CheckedAndUncheckedItemsDrawTheirImages)
{
    TestApplication();
    CheckList c;
    c.list.SetCheck(0, 1);
    c.list.viewport()->update();
    const QImage shown = c.list.viewport()->grab().toImage();
    const QImage check = c.list.CheckBitmap();
    const QImage noCheck = c.list.NoCheckBitmap();
    // The image is centred in the row: a row of 17 with an image of 13 starts at 2. The second row
    // adds one row height.
    const int top0 = (c.Row() - check.height()) / 2;
    const int top1 = c.Row() + (c.Row() - noCheck.height()) / 2;
    int sameAsCheck = 0, sameAsNoCheck = 0, opaque = 0;
    // Runs over the size of the checked image and reads the unchecked one at the same coordinates,
    // so that one must not be smaller.
    for (int y = 0; y < check.height(); ++y)
        for (int x = 0; x < check.width(); ++x) {
            if ((check.pixel(x, y) | 0xFF000000) != CListBoxOfCheckBoxes::kCheckTransparent) {
                ++opaque;
                sameAsCheck += shown.pixel(x, top0 + y) == (check.pixel(x, y) | 0xFF000000);
            }
            if ((noCheck.pixel(x, y) | 0xFF000000) != CListBoxOfCheckBoxes::kNoCheckTransparent)
                sameAsNoCheck += shown.pixel(x, top1 + y) == (noCheck.pixel(x, y) | 0xFF000000);
        }
    // Each pixel of the checked image that is not transparent must appear unchanged in the list.
    // For the unchecked image some matching pixels are enough.
    EXPECT_EQ(sameAsCheck, opaque);
    EXPECT_GT(sameAsNoCheck, 0);
    // The tick is not drawn on the unchecked row.
    EXPECT_NE(shown.pixel(6, top1 + 7), shown.pixel(6, top0 + 7));
}
