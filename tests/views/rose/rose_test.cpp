// The concentration rose: the sector under a click, the ring scale, the tool bar and its frame
// range messages, the chemical list, drawing and the tip.

#include "views/rose/concentration_pollution_rose_view.h"

#include "platform/user_interaction.h"
#include "plotting/widgets/data_tip_window.h"
#include "reports/summaries/concentration_results_summary.h"
#include "tests/support-qt/fake_data_document.h"

#include "tests/plotting/text/text_test_support.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>

#include <filesystem>

namespace {

// A document with both summaries; recomputing records the range asked for.
class CRoseDocument : public CFakeDataDocument {
public:
    // Public, so that a test can fill or empty each summary directly.
    CConcentrationResultsSummary summaries[2];
    std::vector<std::pair<int, int>> computed;
    CConcentrationResultsSummary* GetSummary(int which) const override
    {
        // Any index but 0 and 1 gives null. The cast is needed because the method is const while
        // the view gets a mutable summary.
        return which == 0 || which == 1 ? const_cast<CConcentrationResultsSummary*>(&summaries[which]) : nullptr;
    }
    bool ComputeConcentrationSummaries(int first, int last) override
    {
        // Reports success but leaves the summaries as they are, so a test sees just the range the
        // view asked for.
        computed.emplace_back(first, last);
        return true;
    }
};

// The order of the members matters, since they are destroyed in reverse: the view goes before the
// tool bar and document it was given, and the scoped interaction before the recorder it refers to.
struct CRoseFixture {
    CRoseDocument document;
    CConcentrationRoseToolBar bar;
    CConcentrationPollutionRoseView view;
    CRecordingInteraction interaction;
    CScopedUserInteraction scoped{interaction};

    CRoseFixture()
    {
        // CH4 is a chemical of the document but gets no entry in either summary below, which is
        // what the missing-chemical test relies on.
        document.SetChemicals(
            {{"CO", 1.0, 0.1, 0, 0, 0, 28.0f}, {"NH3", 1.0, 0.1, 0, 0, 0, 17.0f}, {"CH4", 1.0, 0.1, 0, 0, 0, 16.0f}});
        // This count is the upper limit quoted in the frame range messages.
        document.GetResultHdr()->SetRecordCount(1440);
        // A plume from the east: CO detected in sectors 3-5, its limits everywhere but the south.
        for (int which = 0; which < 2; ++which) {
            CConcentrationResultsSummary& summary = document.summaries[which];
            summary.firstFrame = 1;
            summary.lastFrame = 1440;
            summary.firstTime = 1700000000;
            // 1440 frames a minute apart span 1439 intervals.
            summary.lastTime = 1700000000 + 1439 * 60;
            CChemicalConcentrationResultsSummary co;
            for (int s = 0; s < 16; ++s) {
                // Skipped sectors are never set in the summary, and the view shows them as "No
                // data" rather than as zeros.
                if (s >= 7 && s <= 9) continue;
                CWindSectorConcentrationResultsSummary e;
                e.frames = 90;
                e.detections = (s >= 3 && s <= 5) ? 60 : 0;
                // Sector 4 gets 4.0 + 1.5 = 5.5, the highest average, which puts the top ring at
                // 6; sectors 3 and 5 stay at 4.0.
                e.averageConcentration = (s >= 3 && s <= 5) ? 4.0 + (s == 4 ? 1.5 : 0) : 0.0;
                e.averageDetectionLimit = 0.8;
                co.SetSector(s, e);
            }
            // Well above the highest average on purpose: the drawing test still expects a top ring
            // of 6.0, so this maximum must not set the scale.
            co.maximumConcentration = 12.0;
            co.maximumSector = 4;
            co.maximumTime = 1700000000 + 600 * 60;
            summary.SetChemical("CO", co);
            CChemicalConcentrationResultsSummary nh3;
            // An entry without sectors is enough for the chemical to be listed in the tool bar.
            summary.SetChemical("NH3", nh3);
        }
        document.GetDisplayedChemicals(kConcentrationRoseDisplay) = {"CO", "NH3", "CH4"};
        // Tool bar and document are both in place before OnInitialUpdate, after which the tests
        // expect the list and the frame edits to be filled.
        view.SetToolBar(&bar);
        view.SetDocument(&document);
        view.SetSortKind(kSortAlphabetical);
        view.OnInitialUpdate();
        view.SetRecordTextOutput(true);
    }

    QImage Draw(int width = 900, int height = 700)
    {
        // View and image get the same size, so that the rose's centre and radius can be used
        // directly as pixel positions in the image.
        view.resize(width, height);
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        view.DrawContents(painter);
        return image;
    }
    bool HasText(const QString& text) const
    {
        // Compares the whole text, spaces included; a part of a longer text does not match.
        for (const CTextOutputRecord& r : view.GetRecordedText())
            if (r.text == text) return true;
        return false;
    }
};

} // namespace

// Offsets are in screen pixels with y growing downwards, so a negative dy is north. The 16 sectors
// are 22.5 degrees wide and centred on their direction: (10, 0) is 90 / 22.5 = 4, and (-1, -10) is
// about 354.3 degrees, or 15.7, which rounds to 16 and wraps to 0.
TEST(ConcentrationRose, SectorUnderAPoint)
{
    const struct { double dx, dy; int sector; } cases[] = {
        {0, 0, 4},      // the centre: the angle is 90 degrees
        {0, -10, 0},    // straight above
        {10, 0, 4},     // right
        {0, 10, 8},     // below
        {-10, 0, 12},   // left
        {10, -10, 2},   // up and right
        {-1, -10, 0},   // just west of north
        {-10, -10, 14}, // up and left
    };
    for (const auto& c : cases)
        EXPECT_EQ(CConcentrationPollutionRoseView::SectorAt(c.dx, c.dy), c.sector) << c.dx << "," << c.dy;
}

TEST(ConcentrationRose, OneScaleForRingsAndWedges)
{
    using V = CConcentrationPollutionRoseView;
    // The average or the detection limit decides the top, rounded up to a whole number from 1 on:
    // 5.5 gives 6, 2.5 gives 3, and with onConcentration off the larger of 0.5 and 3.2 gives 4.
    // The maximum does not count, as 7 in the second row shows.
    const struct { double maximum, average, mdl; bool onConcentration; double top; QString ring4, ring1; } cases[] = {
        {0, 0, 0, true, 40, "40.00", "10.00"},      // nothing found
        {7, 5.5, 0.8, true, 6, "6.00", "1.50"},     // a 5.5 wedge under the ring labelled 6.00, on the same scale
        {0, 0, 2.5, true, 3, "3.00", "0.75"},       // never detected: the detection limits
        {2, 0.5, 3.2, false, 4, "4.00", "1.00"},    // the larger of both
        {0.4, 0.3, 0.1, true, 0.3, "0.3", "0.075"}, // below 1: the value itself, labelled with its digits
    };
    for (const auto& c : cases) {
        const V::CRingScale scale = V::ComputeRingScale(c.maximum, c.average, c.mdl, c.onConcentration);
        EXPECT_DOUBLE_EQ(scale.top, c.top) << c.average;
        // Four steps make the top, so a top of 6 has a step of 1.5. Both labels take their digits
        // from the same scale.
        EXPECT_EQ(V::RingLabel(4 * scale.step, scale), c.ring4);
        EXPECT_EQ(V::RingLabel(scale.step, scale), c.ring1);
    }
}

TEST(ConcentrationRose, ToolBarLayout)
{
    CConcentrationRoseToolBar bar;
    EXPECT_EQ(bar.GetChemicalList()->width(), 200);
    EXPECT_EQ(bar.GetStartEdit()->width(), 46);
    EXPECT_EQ(bar.GetEndEdit()->width(), 46);
    // Only these four slots repeat while held; the loop also proves that no other slot does.
    for (int i = 0; i < CConcentrationRoseToolBar::kSlotCount; ++i)
        EXPECT_EQ(bar.IsRepeatButton(i), i == 4 || i == 5 || i == 7 || i == 8) << i;
    EXPECT_EQ(bar.GetItemId(9), ID_ROSE_CHEMICAL_LIST);
    EXPECT_EQ(bar.GetItemId(11), ID_ROSE_START_FRAME);
    EXPECT_EQ(bar.GetItemId(13), ID_ROSE_END_FRAME);
}

TEST(ConcentrationRose, ChemicalListReportsAChemicalMissingFromTheSummary)
{
    CRoseFixture f;
    EXPECT_EQ(f.view.GetFirstFrame(), 1);
    EXPECT_EQ(f.view.GetLastFrame(), 1440);
    EXPECT_EQ(f.bar.GetStartEdit()->text(), "1");
    EXPECT_EQ(f.bar.GetEndEdit()->text(), "1440");
    // Two of the three displayed chemicals, since CH4 has no summary entry and is reported instead
    // of listed.
    ASSERT_EQ(f.bar.GetChemicalList()->count(), 2);
    EXPECT_EQ(f.view.GetSelectedChemical(), "CO");
    const std::string message = "Internal application error: CH4 in Concentration Rose chemicals to display array but "
                                "not in concentration results summary.";
    const std::vector<std::string> status = f.interaction.StatusTexts();
    EXPECT_NE(std::find(status.begin(), status.end(), message), status.end());
    f.view.HandleCommand(ID_NEXT_CHEMICAL);
    EXPECT_EQ(f.view.GetSelectedChemical(), "NH3");
    f.view.HandleCommand(ID_NEXT_CHEMICAL);
    EXPECT_EQ(f.view.GetSelectedChemical(), "CO");
    f.view.HandleCommand(ID_PREVIOUS_SELECTED_CHEMICAL);
    EXPECT_EQ(f.view.GetSelectedChemical(), "CH4"); // from the first to the last of the displayed list
}

TEST(ConcentrationRose, FrameRangeMessages)
{
    CRoseFixture f;
    // The start is checked first: 1441 to 1500 gets the start's message although its end is too
    // high as well. Equal frames pass, so 20 to 20 is a range of one frame.
    const struct { const char* start; const char* end; std::string message; } cases[] = {
        {"0", "10", "Invalid entry, \nPlease enter an integer between 1 \nand the maximum number of frames(1440)."},
        {"1441", "1500", "Invalid entry, \nPlease enter an integer between 1 \nand the maximum number of frames(1440)."},
        {"20", "10", "Invalid entry, \nPlease enter an integer greater than the start frame(20) \nand less than the "
                     "maximum number of frames(1440)."},
        {"20", "1441", "Invalid entry, \nPlease enter an integer greater than the start frame(20) \nand less than the "
                       "maximum number of frames(1440)."},
        {"20", "20", ""},
        {"100", "200", ""},
    };
    for (const auto& c : cases) {
        // Both recorders are emptied for each case, or the counts below would include the cases
        // before.
        f.interaction.Clear();
        f.document.computed.clear();
        f.bar.GetStartEdit()->setText(c.start);
        f.bar.GetEndEdit()->setText(c.end);
        f.view.HandleCommand(ID_ROSE_AVERAGE_FRAMES);
        const std::vector<std::string> boxes = f.interaction.BoxTexts();
        // An accepted range shows no box and computes once with the typed numbers; a refused one
        // shows one box and computes nothing.
        if (c.message.empty()) {
            EXPECT_TRUE(boxes.empty()) << c.start;
            ASSERT_EQ(f.document.computed.size(), 1u);
            EXPECT_EQ(f.document.computed[0], std::make_pair(atoi(c.start), atoi(c.end)));
        } else {
            ASSERT_EQ(boxes.size(), 1u) << c.start;
            EXPECT_EQ(boxes[0], c.message);
            EXPECT_TRUE(f.document.computed.empty());
        }
    }
}

TEST(ConcentrationRose, DrawingDetailAndTip)
{
    CRoseFixture f;
    // Has to come before the centre and radius are read, since they are those of the last drawing.
    QImage image = f.Draw();
    EXPECT_TRUE(f.HasText(" Chemical: "));
    EXPECT_TRUE(f.HasText("1 - 1440"));
    EXPECT_TRUE(f.HasText("60/90"));
    EXPECT_TRUE(f.HasText("NNW"));
    EXPECT_TRUE(f.HasText("6.00"));  // the top ring on the scale of 5.5
    EXPECT_TRUE(f.HasText("No data")); // sectors 7-9 in the detailed table
    EXPECT_TRUE(f.HasText("5.5"));
    EXPECT_EQ(f.view.GetLastScale().top, 6.0);
    const QPoint centre = f.view.GetRoseCentre();
    const int radius = static_cast<int>(f.view.GetRoseRadius());
    // South has no wind: yellow; east has its concentration wedge in red.
    EXPECT_EQ(image.pixelColor(centre.x(), centre.y() + radius - 3), QColor(255, 255, 0));
    // The east wedge reaches 5.5 / 6, about 0.92 of the radius, so a point at 0.6 lies within it
    // and well beyond the detection limit's 0.13.
    EXPECT_EQ(image.pixelColor(centre.x() + 6 * radius / 10, centre.y() + 3), QColor(255, 0, 0));
    // West: only the detection-limit wedge, at 0.8 / 6 of the radius.
    EXPECT_EQ(image.pixelColor(centre.x() - radius / 10, centre.y() + 1), QColor(0, 0, 255));
    // 0.8 / 6 is about 0.13: the point at a tenth of the radius is inside the wedge, this one at a
    // fifth is past it.
    EXPECT_NE(image.pixelColor(centre.x() - radius / 5, centre.y() + 1), QColor(0, 0, 255));

    // A click inside the east sector shows its figures; outside the rose nothing.
    f.view.OnLButtonDown(centre + QPoint(radius / 2, 0));
    // In order: chemical, direction, detections, frames, average concentration and average
    // detection limit.
    EXPECT_EQ(f.view.GetTipValues(), "CO\nE\n60\n90\n5.5 ppm*m\n0.8 ppm*m");
    f.view.OnLButtonDown(centre + QPoint(0, radius));   // on the outer circle: inside
    EXPECT_EQ(f.view.GetTipValues(), "CO\nS\nNo data\nNo data\nNo data\nNo data");
    SaveArtifact(f.Draw(), "concentration_rose.png");
    const QString before = f.view.GetTipValues();
    f.view.OnLButtonDown(centre + QPoint(radius + 2, 0));
    // Two pixels past the circle the click is ignored, and the tip keeps the values of the south
    // sector.
    EXPECT_EQ(f.view.GetTipValues(), before);
    f.view.OnKillFocus(nullptr);
    EXPECT_FALSE(f.view.GetDataTip().isVisible());
}

TEST(ConcentrationRose, NoSummaryText)
{
    CRoseFixture f;
    // Both summaries are emptied, so the view finds no results whichever one it reads.
    f.document.summaries[0].RemoveAllChemicals();
    f.document.summaries[1].RemoveAllChemicals();
    // Drops what was recorded so far, so that the text found below can only come from the next
    // drawing.
    f.view.ClearRecordedText();
    f.Draw();
    EXPECT_TRUE(f.HasText("Concentration results or weather data not available"));
}
