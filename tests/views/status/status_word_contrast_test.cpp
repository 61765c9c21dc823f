// Every coloured status word of the status and warning windows reads at a contrast of at least
// 3:1 on what stands behind it, measured as the accessibility guidelines for the web measure it.
#include "views/status/status_lines.h"
#include "views/status/status_view.h"
#include "views/warnings/detected_chemicals_window.h"
#include "views/warnings/saturation_warning_window.h"

#include "plotting/widgets/color_contrast.h"
#include "plotting/widgets/display_element_colors.h"

#include "tests/support/test_support.h"
#include "tests/views/report_document.h"
#include "tests/views/view_test_support.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {
// Formats a colour as its three decimal channels, for example "(255,128,0)", because a COLORREF
// streamed into a test message would show as one packed integer.
std::string Describe(COLORREF c)
{
    return "(" + std::to_string(ColorRefRed(c)) + "," + std::to_string(ColorRefGreen(c)) + "," +
           std::to_string(ColorRefBlue(c)) + ")";
}
} // namespace

TEST(ColourContrast, KnownRatios)
{
    // The ratio is (lighter + 0.05) / (darker + 0.05) over relative luminance, so black and white
    // give 1.05 / 0.05 = 21 and equal colours give 1. The first two rows swap the colours to hold
    // the function to the same answer in either order.
    struct Case {
        COLORREF a, b;
        double ratio;
    };
    const Case cases[] = {
        {MakeColorRef(0, 0, 0), MakeColorRef(255, 255, 255), 21.0},
        {MakeColorRef(255, 255, 255), MakeColorRef(0, 0, 0), 21.0},
        {MakeColorRef(119, 119, 119), MakeColorRef(119, 119, 119), 1.0},
        {MakeColorRef(255, 255, 0), MakeColorRef(255, 255, 255), 1.07},
        {MakeColorRef(255, 128, 0), MakeColorRef(255, 255, 255), 2.52},
        {MakeColorRef(255, 0, 0), MakeColorRef(255, 255, 255), 4.0},
        {MakeColorRef(0, 128, 0), MakeColorRef(255, 255, 255), 5.14},
        {MakeColorRef(118, 118, 118), MakeColorRef(255, 255, 255), 4.54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe(c.a) + " on " + Describe(c.b));
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.01);
    }
    // Black on yellow reads at about 19.6 and white at only 1.07; on dark blue white wins with
    // about 16.
    EXPECT_EQ(ReadableTextOn(MakeColorRef(255, 255, 0)), MakeColorRef(0, 0, 0));
    EXPECT_EQ(ReadableTextOn(MakeColorRef(0, 0, 128)), MakeColorRef(255, 255, 255));
    // The wished text colour stays where it reads well enough, as white on green does at 5.14.
    // White on yellow, at 1.07, is replaced by black.
    EXPECT_EQ(TextColourOn(MakeColorRef(255, 255, 255), MakeColorRef(0, 128, 0)), MakeColorRef(255, 255, 255));
    EXPECT_EQ(TextColourOn(MakeColorRef(255, 255, 255), MakeColorRef(255, 255, 0)), MakeColorRef(0, 0, 0));
}

// Each pair: what the word is drawn in and what stands behind it, as the views draw them.
TEST(StatusWordContrast, EveryPairReadsAtLeastThreeToOne)
{
    struct Pair {
        std::string what;
        COLORREF text, background;
    };
    std::vector<Pair> pairs;
    // The 9 lies outside the run 0 to 3, so the colours must also hold for a level beyond it.
    for (int level : {0, 1, 2, 3, 9}) {
        const CStatusWordColours colours = AlarmWordColours(level);
        // Pinning the fill means that contrast has to come from the text colour; without this
        // check a changed patch colour could pass the ratio test below.
        EXPECT_EQ(colours.fill, AlarmLevelColor(level)) << "the word keeps its level's colour as its patch";
        pairs.push_back({"alarm " + AlarmLevelText(level).toStdString(), colours.text, colours.fill});
    }
    pairs.push_back({"status lines", CDisplayElementColors::GetDefaultColor(CDisplayElementColors::TextWindowText),
                     CDisplayElementColors::GetDefaultColor(CDisplayElementColors::TextWindowBackground)});
    pairs.push_back({"plot labels", CDisplayElementColors::GetDefaultColor(CDisplayElementColors::PlotWindowText),
                     CDisplayElementColors::GetDefaultColor(CDisplayElementColors::PlotWindowBackground)});

    // Both windows are built on this object, so it is declared first and therefore destroyed after
    // them.
    const CWarningSources noDocuments;
    CSaturationWarningWindow saturation(noDocuments);
    CDetectedChemicalsWindow detected(noDocuments);
    // A third style with white text makes the band check harder, since white fails on a light band
    // such as yellow.
    CWarningPanelStyle whiteText;
    whiteText.text = Qt::white;
    whiteText.background = QColor(0, 0, 128);
    const std::pair<std::string, CWarningPanelStyle> styles[] = {
        {"saturation", saturation.PanelStyle()},
        {"detected chemicals", detected.PanelStyle()},
        {"white text", whiteText},
    };
    const std::pair<std::string, COLORREF> bands[] = {
        {"detected", kWarningBandDetected}, {"warning", kWarningBandWarning}, {"trigger", kWarningBandTrigger}};
    // Each style adds one pair for its own text and one for each of the three bands, so three
    // styles give twelve pairs.
    for (const auto& [name, style] : styles) {
        pairs.push_back({name + " text", FromQColor(style.text), FromQColor(style.background)});
        for (const auto& [band, colour] : bands)
            pairs.push_back({name + " name on the " + band + " band", FromQColor(WarningNameColour(style, colour)),
                             colour});
    }
    // EXPECT_GE lets the loop run on, so one run reports every failing pair with its colours and
    // ratio.
    for (const Pair& p : pairs) {
        const double ratio = ContrastRatio(p.text, p.background);
        EXPECT_GE(ratio, kStatusWordContrast)
            << p.what << ": " << Describe(p.text) << " on " << Describe(p.background) << " reads at " << ratio;
    }
}

// The alarm word as painted: on a patch of its level's colour, in dark letters on yellow.
TEST(StatusWordContrast, TheWarningWordIsPaintedOnItsPatch)
{
    CTestSandbox box;
    // These options are shared by all views of the class, so they are reset before the view exists
    // to keep an earlier test from changing the layout.
    CConcentrationUnitsFontScrollView::ResetGlobalViewOptions();
    CReportDocument document;
    document.SetReport(ReportChemicals());
    document.Record().SetAlarmLevel(1);
    CStatusView view;
    view.SetDocument(&document);
    view.SetRecordTextOutput(true);
    view.resize(260, 500);
    view.OnInitialUpdate();
    // Text recorded during the initial update is dropped, so the record found below belongs to the
    // rendered image.
    view.ClearRecordedText();
    const QImage image = view.RenderToImage();
    const CTextOutputRecord* word = FindRecord(view, "WARNING");
    ASSERT_NE(word, nullptr);
    // The word's box is measured with the recorded font and taken to start at the recorded
    // position as its top left corner.
    const int width = QFontMetrics(word->font).horizontalAdvance(word->text);
    const int height = QFontMetrics(word->font).height();
    int yellow = 0, dark = 0, other = 0;
    for (int y = word->y; y < word->y + height; ++y)
        for (int x = word->x; x < word->x + width; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Only exact yellow and exact white count. Pure yellow has lightness 127 and so is not
            // dark, while a half blend with black, (128,128,0), has 64 and counts as a letter.
            // Lighter blends at the letter edges fall into no group.
            if (c == QColor(255, 255, 0)) ++yellow;
            else if (c.lightness() < 100) ++dark;
            else if (c == QColor(Qt::white)) ++other;
        }
    // Letters and their blended edges take part of the box, so a third is enough: a box of 60 by
    // 15 needs more than 300 yellow pixels.
    EXPECT_GT(yellow, width * height / 3) << "the patch behind the word";
    EXPECT_GT(dark, 10) << "the letters";
    EXPECT_EQ(other, 0) << "no white text-window background inside the word";
    EXPECT_TRUE(SaveArtifact(image.copy(0, 0, 260, 120), "status-alarm-warning.png"));
}
