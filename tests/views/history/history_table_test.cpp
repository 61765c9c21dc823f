// The concentration history table: cell texts by style, the empty view, rows and pages.

#include "views/history/concentration_history_text_view.h"

#include "core/util/number_format.h"
#include "tests/support-qt/fake_data_document.h"
#include "tests/support/test_support.h"

#include "tests/plotting/text/text_test_support.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <filesystem>

namespace {

// Checks the concentration history table against a made-up history of two chemicals. The fixture
// fills the document, attaches the view and turns on text recording, so a test can either ask for
// a single cell's text or draw the table and search what was written. The view options are shared
// by all views of the class, so the fixture resets them on the way in and out, and the cell test
// puts them back after each case.
QString Eng(double v) { return QString::fromStdString(FormatEngineeringNotation(v, 2)); }

struct CTableFixture {
    CFakeDataDocument document;
    CConcentrationHistoryTextView view;

    // The history is filled before the view gets the document. With 10 frames, CO has ten entries
    // and NH3 nine; frame 5 is excluded for NH3 and frame 7 is invalid for both.
    explicit CTableFixture(int frames)
    {
        CConcentrationUnitsFontScrollView::ResetGlobalViewOptions();
        document.SetChemicals({{"CO", 1.0, 0.1, 0, 0, 0, 28.0f}, {"NH3", 1.0, 0.1, 0, 0, 0, 17.0f}});
        document.History().RemoveAll();
        for (int f = 1; f <= frames; ++f) {
            document.History().AddFrameResult("CO", f, 1700000000 + 60 * f, f % 7 != 0, 28.0f, 0.25f,
                                              CConcentrationHistoryChemicalInformation(2.5, 0.31, 0.4, 0));
            if (f != 3)
                document.History().AddFrameResult("NH3", f, 1700000000 + 60 * f, f % 7 != 0, 17.0f, 0.5f,
                                                  CConcentrationHistoryChemicalInformation(0.2, 0.05, 0.6, f == 5));
        }
        document.GetDisplayedChemicals(kHistoryTableDisplay) = {"CO", "NH3"};
        view.SetDocument(&document);
        view.OnInitialUpdate();
        view.SetRecordTextOutput(true);
    }
    ~CTableFixture() { CConcentrationUnitsFontScrollView::ResetGlobalViewOptions(); }

    QImage Draw(int width = 700, int height = 400)
    {
        view.resize(width, height);
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        view.DrawContents(painter);
        return image;
    }
    // Matches a whole recorded string, not a part of it, so padding and surrounding spaces must be
    // given exactly.
    bool HasText(const QString& text) const
    {
        for (const CTextOutputRecord& r : view.GetRecordedText())
            if (r.text == text) return true;
        return false;
    }
};

} // namespace

TEST(HistoryTable, CellTextsByStyle)
{
    CTableFixture f(10);
    // CO's 2.5 lies above its limit of 0.4 and is shown as a value; NH3's 0.2 lies below 0.6, so
    // style 0 shows "<" with the limit and style 1 shows "ND".
    const struct { const char* name; int frame; bool lowConfidence; int style; QString text; } cases[] = {
        {"CO", 1, true, 0, Eng(2.5) + " ± " + Eng(0.31)},
        {"NH3", 1, true, 0, "<" + Eng(0.6) + " ± " + Eng(0.05)},
        {"NH3", 3, true, 0, "No data"},  // no entry
        {"NH3", 5, true, 0, "No data"},  // excluded
        {"CO", 7, true, 0, Eng(2.5) + " ± " + Eng(0.31)},
        {"CO", 7, false, 0, "No data"},  // invalid frame, low-confidence data hidden
        {"CO", 1, true, 1, "2.5"},
        {"NH3", 1, true, 1, "ND"},
    };
    for (const auto& c : cases) {
        // A full copy, taken before the case changes anything. The check below is an EXPECT, so a
        // failing case still reaches the restore.
        CGlobalViewOptions options = CConcentrationUnitsFontScrollView::GetGlobalViewOptions();
        const_cast<CGlobalViewOptions&>(CConcentrationUnitsFontScrollView::GetGlobalViewOptions()).displayLowConfidenceData =
            c.lowConfidence;
        const_cast<CGlobalViewOptions&>(CConcentrationUnitsFontScrollView::GetGlobalViewOptions()).viewStyle = c.style;
        EXPECT_EQ(f.view.CellText(c.name, c.frame), c.text) << c.name << " " << c.frame;
        const_cast<CGlobalViewOptions&>(CConcentrationUnitsFontScrollView::GetGlobalViewOptions()) = options;
    }
}

TEST(HistoryTable, HeaderRowsAndRows)
{
    CTableFixture f(10);
    f.Draw();
    EXPECT_TRUE(f.HasText("Frame"));
    EXPECT_TRUE(f.HasText("Time"));
    EXPECT_TRUE(f.HasText("CO"));
    // The frame number is padded to ten characters, which the exact match in HasText requires.
    EXPECT_TRUE(f.HasText(QString::asprintf("%10d", 10)));
    EXPECT_FALSE(f.HasText(" TO-16 DL: 0.25 "));
    // Frame, Time and one column for each of the two chemicals.
    EXPECT_EQ(f.view.GetColumnWidths().size(), 4u);
    SaveArtifact(f.Draw(), "history_table.png");

    const_cast<CGlobalViewOptions&>(CConcentrationUnitsFontScrollView::GetGlobalViewOptions()).viewStyle = 1;
    // Drops the text of the style 0 drawings, so the matches below can only come from style 1.
    f.view.ClearRecordedText();
    f.Draw();
    EXPECT_EQ(f.view.GetHeaderRowCount(), 3);
    EXPECT_TRUE(f.HasText(" TO-16 DL: 0.25 "));
    EXPECT_TRUE(f.HasText(" TO-16 DL: 0.50 "));
}

TEST(HistoryTable, NoHistoryShowsItsMessage)
{
    CTableFixture f(0);
    f.document.History().RemoveAll();
    f.Draw();
    EXPECT_TRUE(f.HasText("No concentration history data is available"));
}

TEST(HistoryTable, PrintedPagesByRowsAndAtLeastOneRowPerPage)
{
    CTableFixture f(200);
    f.Draw();
    CTestSandbox dir;
    const int pages = PrintedPdfPages(f.view, dir.Path("table.pdf"));
    const int rows = f.view.GetRowsPerPage();
    ASSERT_GT(rows, 0);
    // Rounds up: with 60 rows to a page, (200 + 59) / 60 gives 4 pages, repeated for each page of
    // columns. CO has an entry in every frame, so NH3's gap at frame 3 costs no row.
    EXPECT_EQ(pages, ((200 + rows - 1) / rows) * f.view.GetColumnPageCount());

    // A font taller than a page: one row on each page instead of a division by zero.
    CLogFont huge = f.view.GetLogFont();
    huge.height = -900;
    f.view.CreateScreenFonts(huge);
    const std::string bigPath = dir.Path("big.pdf");
    ASSERT_TRUE(f.view.PrintToPdf(bigPath));
    EXPECT_EQ(f.view.GetRowsPerPage(), 1);
}
