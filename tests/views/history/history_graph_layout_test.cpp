// The history graph's layout without a window: the frames a window shows, the value axis's ends,
// and where the plot, its labels and the legend go for windows of several sizes and legends of
// several lengths.

#include "views/history/history_graph_layout.h"

#include "core/util/number_format.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>

#include <string>
#include <vector>

TEST(HistoryGraphLayout, TheWindowOfFrames)
{
    const struct {
        const char* what;
        int first;
        bool positioned;
        int framesPerWindow, historyFirst, slotCount, current;
        int expectFirst, expectLast;
    } cases[] = {
        {"follows the current frame", 1, false, 50, 1, 200, 100, 100, 149},
        {"stops at the last full window", 1, false, 50, 1, 200, 190, 151, 200},
        {"a history shorter than the window", 1, false, 50, 1, 12, 7, 1, 12},
        {"a current frame before the history", 1, false, 50, 1, 200, 0, 1, 50},
        {"a history that moved on (kept frames 401..600)", 1, false, 50, 401, 200, 590, 551, 600},
        {"where the user put it", 60, true, 50, 1, 200, 190, 60, 109},
        {"put near the end: a part window", 180, true, 50, 1, 200, 190, 180, 200},
        // A live run's history keeps its last frames only (here 201..300).
        {"put inside a history that moved on", 241, true, 50, 201, 100, 300, 241, 290},
        {"put before what the history still keeps", 150, true, 50, 201, 100, 300, 201, 250},
        {"put past the history's end", 420, true, 50, 201, 100, 300, 300, 300},
    };
    for (const auto& c : cases) {
        const CHistoryFrameWindow w =
            ChooseFrameWindow(c.first, c.positioned, c.framesPerWindow, c.historyFirst, c.slotCount, c.current);
        EXPECT_EQ(w.first, c.expectFirst) << c.what;
        EXPECT_EQ(w.last, c.expectLast) << c.what;
    }
}

TEST(HistoryGraphLayout, TheValueAxisEnds)
{
    const double span = kHistoryMinimumSpan;
    const struct {
        const char* what;
        bool signedAxis;
        double maximum, minimum;
        bool zoomed;
        double top, bottom;
        double expectTop, expectBottom, expectDataMaximum, expectDataMinimum;
    } cases[] = {
        {"unsigned: from zero to the highest value", false, 10.0, 2.0, false, 0, 0, 10.0, 0.0, 10.0, 0.0},
        {"unsigned: values all below zero", false, -5.0, -6.0, false, 0, 0, span, 0.0, span, 0.0},
        {"unsigned: nothing above zero", false, 0.0, 0.0, false, 0, 0, span, 0.0, span, 0.0},
        {"unsigned, zoomed: the top kept, the data's followed", false, 10.0, 0.0, true, 4.0, 3.0, 4.0, 0.0, 10.0, 0.0},
        {"signed: the data's range", true, 10.0, -9.0, false, 0, 0, 10.0, -9.0, 10.0, -9.0},
        {"signed: one value, the least span above it", true, 3.0, 3.0, false, 0, 0, 3.0 + span, 3.0, 3.0 + span, 3.0},
        {"signed, zoomed: both ends kept", true, 10.0, -9.0, true, 2.0, -1.0, 2.0, -1.0, 10.0, -9.0},
    };
    for (const auto& c : cases) {
        const CHistoryValueAxis axis = ChooseValueAxis(c.signedAxis, c.maximum, c.minimum, c.zoomed, c.top, c.bottom);
        EXPECT_DOUBLE_EQ(axis.top, c.expectTop) << c.what;
        EXPECT_DOUBLE_EQ(axis.bottom, c.expectBottom) << c.what;
        EXPECT_DOUBLE_EQ(axis.dataMaximum, c.expectDataMaximum) << c.what;
        EXPECT_DOUBLE_EQ(axis.dataMinimum, c.expectDataMinimum) << c.what;
        // Five divisions span the axis, never none.
        EXPECT_GT(axis.divisionValue, 0.0) << c.what;
        EXPECT_NEAR(5 * axis.divisionValue, axis.top - axis.bottom, 1e-6 * (axis.top - axis.bottom)) << c.what;
    }
}

namespace {
std::vector<std::string> Names(int count, const std::string& stem)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(stem + " " + std::to_string(i + 1));
    return names;
}

// A window of frames 1..frames (the current one marked) over five divisions of a frame each
// tenth of the window, 0 to top on the value axis.
CHistoryGraphLayout Content(const std::vector<std::string>& names, int frames, int current, double top)
{
    CHistoryGraphLayout l;
    l.font.setPixelSize(12);
    l.font.setBold(true);
    l.verticalFont.setPixelSize(16);
    l.verticalFont.setBold(true);
    l.chemicalColors = {QColor(Qt::red), QColor(Qt::blue)};
    l.unitsText = "Concentration (ppm-m)";
    l.top = top;
    l.divisionValue = static_cast<float>(top / 5.0);
    l.names = names;
    l.firstFrame = 1;
    l.lastFrame = frames;
    l.framesPerWindow = frames;
    for (int k = 0; k <= 5; ++k) {
        l.frameTexts.push_back(QString::number(1 + k * (frames / 5)));
        l.timeTexts.push_back(QString("12:%1").arg(k, 2, 10, QChar('0')));
    }
    l.currentFrame = current;
    l.factors.assign(names.size(), 1.0);
    return l;
}
} // namespace

// For each window size and legend, every part keeps its place: the plot inside the window (once
// it is wide enough for the least plot; else it scrolls sideways), the value labels beside its divisions, the frame labels
// under them, the current frame's box on the frame row, the rows of labels above the legend, the
// legend's names inside its box and inside the part of the window in sight, those left out
// named by "+N more".
TEST(HistoryGraphLayout, PartsKeepTheirPlacesInWindowsOfAnySize)
{
    // allListed: the window has room for every name (the plot gives up height for them);
    // scrolls: narrower than the least plot, which then scrolls sideways under a legend that
    // keeps to the part in sight.
    const struct {
        QSize size;
        std::vector<std::string> names;
        bool allListed, scrolls;
    } cases[] = {
        {{700, 450}, Names(2, "Gas"), true, false},
        {{700, 450}, Names(20, "Hydrogen chloride"), true, false},
        {{1200, 800}, Names(20, "Gas"), true, false},
        {{390, 200}, Names(8, "Sulfur hexafluoride"), false, false},
        {{390, 160}, Names(8, "Carbon monoxide"), false, false},
        {{330, 300}, Names(4, "Ethylene glycol monomethyl ether"), true, false},
        {{900, 260}, Names(12, "Nitrous oxide"), true, false},
        {{240, 300}, Names(6, "Nitrous oxide"), true, true},
        {{200, 150}, Names(6, "Methane"), false, true},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()) + ", " +
                                 std::to_string(c.names.size()) + " names";
        QImage device(c.size, QImage::Format_RGB32);
        CHistoryGraphSurface surface;
        surface.device = &device;
        surface.available = c.size;
        surface.barExtent = 16;
        surface.visibleClient = QRect(QPoint(0, 0), c.size);
        CHistoryGraphLayout content = Content(c.names, 50, 23, 10.0);
        content.client = c.size;
        const CHistoryGraphLayout l = LayOutHistoryGraph(content, surface);
        const QFontMetrics fm(l.font, &device);
        ASSERT_FALSE(l.noResults) << what;
        EXPECT_EQ(l.charHeight, fm.height()) << what;

        // The plot: five divisions each way, right of the turned title, inside the window.
        EXPECT_GT(l.xDivision, 0) << what;
        EXPECT_GT(l.yDivision, 0) << what;
        EXPECT_GT(l.plotLeft, l.unitsTitleHeight + l.margin) << what;
        EXPECT_GE(l.PlotTop(), 0) << what;
        EXPECT_LE(l.PlotRight(), l.width) << what;
        if (c.scrolls)
            EXPECT_GE(l.PlotRight(), c.size.width()) << what;
        else
            EXPECT_LT(l.PlotRight(), c.size.width()) << what;

        // The value labels: bottom to top, 0 to the top of the axis, left of it, the top one whole.
        ASSERT_EQ(l.valueTexts.size(), 6u) << what;
        EXPECT_EQ(l.valueTexts.front(), QString::fromStdString(FormatEngineeringNotation(0.0, 2))) << what;
        EXPECT_EQ(l.valueTexts.back(), QString::fromStdString(FormatEngineeringNotation(10.0, 2))) << what;
        EXPECT_LT(l.ValueLabelRight(), l.plotLeft) << what;
        EXPECT_GE(l.ValueLabelTop(5), 0) << what;

        // The frame and time rows: under the plot, each label on its division inside the plot's width.
        EXPECT_GT(l.LabelRowTop(0), l.plotBottom) << what;
        EXPECT_GE(l.LabelRowTop(1), l.LabelRowTop(0) + l.charHeight) << what;
        for (size_t k = 0; k < l.frameTexts.size(); ++k) {
            const int x = l.DivisionX(static_cast<int>(k));
            EXPECT_GE(x, l.plotLeft) << what;
            EXPECT_LE(x, l.PlotRight()) << what;
        }
        // The current frame's box: on the frame row, centred on the current frame's x.
        ASSERT_TRUE(l.marked) << what;
        EXPECT_NEAR(l.box.center().x(), l.FrameX(l.currentFrame - l.firstFrame), 1) << what;
        EXPECT_LE(l.box.top(), l.LabelRowTop(0) + l.charHeight / 2) << what;
        EXPECT_GE(l.box.bottom(), l.LabelRowTop(0) + l.charHeight / 2) << what;
        EXPECT_LT(l.box.bottom(), l.LabelRowTop(1) + l.charHeight) << what;

        // The legend: under both rows, no deeper than the part in sight, its names inside it.
        const CHistoryLegendLayout& legend = l.legend;
        ASSERT_GT(legend.rows, 0) << what;
        EXPECT_GE(legend.top, l.LabelRowTop(1) + l.charHeight) << what;
        EXPECT_LE(legend.bottom, c.size.height()) << what << ": the legend's last row is cut";
        EXPECT_EQ(legend.bottom - legend.top, legend.rows * l.charHeight) << what;
        EXPECT_LT(legend.rect.right(), c.size.width()) << what << ": names cut by the window's right edge";
        ASSERT_EQ(legend.at.size(), legend.shown.size()) << what;
        for (size_t i = 0; i < legend.shown.size(); ++i) {
            const QRect name(legend.at[i], QSize(legend.advances[i], l.charHeight));
            EXPECT_TRUE(legend.rect.contains(name)) << what << ": " << legend.shown[i].toStdString();
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(name.intersects(QRect(legend.at[j], QSize(legend.advances[j], l.charHeight))))
                    << what << ": names " << j << " and " << i << " overlap";
        }
        // Every chemical is in sight: listed, or named in the tip of what ends the legend.
        const QStringList folded = legend.moreTip.isEmpty() ? QStringList() : legend.moreTip.split('\n');
        EXPECT_EQ(legend.shown.size() + folded.size(), c.names.size()) << what;
        EXPECT_EQ(legend.more.isEmpty(), folded.isEmpty()) << what << ": names left out without a word";
        if (!legend.more.isEmpty()) {
            EXPECT_TRUE(legend.rect.contains(legend.moreAt)) << what;
        }
        if (c.allListed) {
            EXPECT_TRUE(folded.isEmpty()) << what << ": names folded in a window with room for them";
        }
        for (size_t i = legend.shown.size(); i < c.names.size(); ++i)
            EXPECT_TRUE(folded.contains(QString::fromStdString(c.names[i]))) << what;
    }
}
