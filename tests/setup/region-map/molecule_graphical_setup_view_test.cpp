/*
 * Tests the view that draws each chemical of a setup as a row of bars over the wavenumber regions
 * it is used in. The fixture fills a document with four regions and three chemicals, and Open
 * connects the view to it and renders an image. The tests then inspect the layout, sample pixels,
 * click on bars, send sort commands or print. Anything that must affect the first drawing has to
 * be set before Open.
 */
#include "setup/region-map/molecule_graphical_setup_view.h"

#include "plotting/widgets/data_tip_window.h"
#include "tests/plotting/text/text_test_support.h"
#include "tests/setup/setup_view_document.h"
#include "tests/support-qt/qt_test_environment.h"
#include "tests/support/test_support.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class RegionMapView : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        // The third region overlaps both of the first two, and the fourth lies far away, so the
        // map needs a second lane and a second axis segment.
        document.AddRegion(2050, 2180);
        document.AddRegion(2190, 2260);
        document.AddRegion(2100, 2200);
        document.AddRegion(2980, 3100);
        // Roles are given one per region, in the order the regions were added.
        document.AddChemical("Carbon monoxide", {kRoleAnalyte, kRoleInterferent, kRoleNotFitted, kRoleNotFitted});
        document.AddChemical("Methane", {kRoleNotFitted, kRoleNotFitted, kRoleNotFitted, kRoleAnalyte});
        document.AddChemical("Water", {kRoleInterferent, kRoleInterferent, kRoleInterferent, kRoleInterferent});
    }

    void Open()
    {
        view.SetViewTitle(CMoleculeGraphicalSetupView::kWindowName);
        view.SetDocument(&document);
        // Without this registration UpdateAllViews on the document would not reach the view.
        document.AddObserver(&view);
        view.resize(760, 300);
        view.OnInitialUpdate();
        view.OnUpdate(nullptr, EUpdateHint::kFullRefresh);
        // Rendered last, once the size, document and layout are in place, so the image matches the
        // bars the tests look up.
        image = view.RenderToImage();
    }

    CTestSandbox sandbox;
    // Declared before the view, so the document outlives the view that points to it.
    CSetupViewDocument document;
    CMoleculeGraphicalSetupView view;
    QImage image;
};

TEST_F(RegionMapView, ShowsEveryChemicalOfTheSetupAsARow)
{
    Open();
    const CRegionMapLayout& layout = view.GetLayout();
    ASSERT_EQ(layout.GetRows().size(), 3u);
    EXPECT_EQ(layout.GetRows()[0].name, "Carbon monoxide");
    // 2050-2260 and 2980-3100 with a gap of more than 100 cm-1.
    ASSERT_EQ(layout.GetSegmentCount(), 2);
    EXPECT_FLOAT_EQ(layout.GetSegments()[0].start, 2050.0f);
    EXPECT_FLOAT_EQ(layout.GetSegments()[1].start, 2980.0f);
    // Water's third region overlaps its first two: two lanes.
    EXPECT_EQ(layout.GetRows()[2].laneCount, 2);
    // Carbon monoxide's two regions, 2050-2180 and 2190-2260, do not overlap and share one lane.
    // Methane has one bar, and Water needs two lanes.
    EXPECT_EQ(layout.GetTotalLaneCount(), 1 + 1 + 2);
    EXPECT_EQ(document.GetSetupChemicalNames(0).size(), 3u);
}

TEST_F(RegionMapView, DrawsBarsInTheirColoursAndSavesAScreenshot)
{
    Open();
    EXPECT_EQ(view.GetConcentrationPen().color(), QColor(0, 130, 0));
    EXPECT_EQ(view.GetConcentrationPen().width(), 2);
    EXPECT_EQ(view.GetInterferentPen().color(), QColor(255, 0, 0));
    // Carbon monoxide is an analyte in the first region and an interferent in the second, so one
    // row supplies both colours.
    const CMolRegionRgnDesc& co = view.GetLayout().GetRows()[0].bars[0];
    const CMolRegionRgnDesc& interferent = view.GetLayout().GetRows()[0].bars[1];
    // Three pixels in from the left end, at the bar's own height, the sample falls on the drawn
    // line.
    EXPECT_EQ(image.pixelColor(co.x1 + 3, co.y), QColor(0, 130, 0));
    EXPECT_EQ(image.pixelColor(interferent.x1 + 3, interferent.y), QColor(255, 0, 0));
    EXPECT_TRUE(SaveArtifact(image, "region-map.png"));
}

TEST_F(RegionMapView, AClickOnABarShowsItsTipAndARebuildClearsIt)
{
    view.show();
    Open();
    // This reference points into the layout's rows, so it must not be used after the rebuild
    // further down.
    const CMolRegionRgnDesc& bar = view.GetLayout().GetRows()[1].bars[0];
    // A point beyond the bar's right end and well below it hits nothing, and the highlight stays
    // at -1, -1.
    EXPECT_FALSE(view.ShowTipAt(QPoint(bar.x2 + 5, bar.y + 30)));
    EXPECT_EQ(view.GetHighlight(), std::make_pair(-1, -1));
    ASSERT_TRUE(view.ShowTipAt(QPoint((bar.x1 + bar.x2) / 2, bar.y)));
    // The pair is row and bar: Methane's row and its only bar.
    EXPECT_EQ(view.GetHighlight(), std::make_pair(1, 0));
    ASSERT_NE(view.GetTipWindow(), nullptr);
    EXPECT_TRUE(view.GetTipWindow()->isVisible());

    // A rebuild frees the rows the highlight named: the highlight goes and the tip hides.
    document.UpdateAllViews(nullptr);
    EXPECT_EQ(view.GetHighlight(), std::make_pair(-1, -1));
    EXPECT_FALSE(view.GetTipWindow()->isVisible());
}

TEST_F(RegionMapView, ClosingTheTipClearsTheHighlight)
{
    view.show();
    Open();
    const CMolRegionRgnDesc& bar = view.GetLayout().GetRows()[0].bars[0];
    ASSERT_TRUE(view.ShowTipAt(QPoint(bar.x1 + 3, bar.y)));
    EXPECT_EQ(view.GetHighlight(), std::make_pair(0, 0));
    // Closing the tip window itself, without going through the view, must still reach the view and
    // reset its highlight.
    view.GetTipWindow()->Hide(true);
    EXPECT_EQ(view.GetHighlight(), std::make_pair(-1, -1));
}

TEST_F(RegionMapView, WithoutClsParametersSaysSo)
{
    document.withCls = false;
    // Text is recorded while it is drawn, so recording has to be on before Open renders.
    view.SetRecordTextOutput(true);
    Open();
    EXPECT_TRUE(view.GetLayout().GetRows().empty());
    const auto& texts = view.GetRecordedText();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().text, CMoleculeGraphicalSetupView::kNoSetupText);
}

TEST_F(RegionMapView, AlphabeticalSortReordersTheRows)
{
    Open();
    // The names are put in reverse before each command. Setup order and alphabetical order are the
    // same for these three, so without the second reversal the alphabetical command could pass on
    // the result of the first.
    document.GetSetupChemicalNames(0) = {"Water", "Methane", "Carbon monoxide"};
    view.HandleCommand(CChemicalSortFontScrollView::kIdSortKind[kSortDefaultOrder]);
    EXPECT_EQ(view.GetLayout().GetRows()[0].name, "Carbon monoxide");
    document.GetSetupChemicalNames(0) = {"Water", "Methane", "Carbon monoxide"};
    view.HandleCommand(CChemicalSortFontScrollView::kIdSortKind[kSortAlphabetical]);
    EXPECT_EQ(view.GetLayout().GetRows()[2].name, "Water");
    EXPECT_EQ(view.GetLayout().GetRows()[0].name, "Carbon monoxide");
}

TEST_F(RegionMapView, PrintsOnePage)
{
    Open();
    EXPECT_EQ(PrintedPdfPages(view, sandbox.Path("map.pdf")), 1);
}

} // namespace
