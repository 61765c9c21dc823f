// The history graph: its window of frames, value axis, traces, legend blinking and tool bar.

#include "views/history/concentration_history_view.h"

#include "app/document/results_frame_weather.h"
#include "core/util/number_format.h"
#include "plotting/widgets/data_tip_window.h"
#include "tests/reports/support/results_file_builder.h"
#include "tests/support-qt/fake_data_document.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QTimer>

#include "tests/plotting/text/text_test_support.h"
#include "tests/views/view_test_support.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

namespace {

QImage DrawGraph(CKavView& view, int width = 700, int height = 450)
{
    view.resize(width, height);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    view.DrawContents(painter);
    return image;
}

int CountColor(const QImage& image, const QColor& color, const QRect& area)
{
    int n = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            if (image.pixelColor(x, y) == color) ++n;
    return n;
}

// A document whose history holds frames 1..frames of the given chemicals; value(i, frame) gives
// concentration and detection limit.
struct CHistoryFixture {
    CFakeDataDocument document;
    CConcentrationHistoryGraphToolBar bar;
    CConcentrationHistoryView view;

    explicit CHistoryFixture(int frames, const std::vector<std::string>& names,
                             std::function<std::pair<double, double>(size_t, int)> value = {})
    {
        std::vector<CFakeChemical> chemicals;
        for (const std::string& name : names) chemicals.push_back({name, 1.0, 0.1, 0, 0, 0, 30.0f});
        document.SetChemicals(chemicals);
        document.History().RemoveAll();
        for (int f = 1; f <= frames; ++f)
            for (size_t i = 0; i < names.size(); ++i) {
                const auto [c, d] = value ? value(i, f) : std::make_pair(1.0 + i, 0.1);
                document.History().AddFrameResult(names[i], f, 1700000000 + 60 * f, 1, 30.0f, 0.5f,
                                                  CConcentrationHistoryChemicalInformation(c, 0.1, d, 0));
            }
        document.GetDisplayedChemicals(kHistoryGraphDisplay) = names;
        document.SetCurrentFrame(1);
        view.SetHistoryGraphToolBar(&bar);
        view.SetDocument(&document);
        view.OnInitialUpdate();
        view.SetRecordTextOutput(true);
    }
};

bool Enabled(CKavView& view, int id)
{
    CCommandUi ui;
    view.UpdateCommandUi(id, ui);
    return ui.enabled;
}

bool HasText(const CFontScrollView& view, const QString& text)
{
    for (const CTextOutputRecord& r : view.GetRecordedText())
        if (r.text == text) return true;
    return false;
}

} // namespace

TEST(HistoryGraphWindow, StepByFramesPerWindow)
{
    const struct { int width, step; } cases[] = {{10, 10}, {50, 10}, {316, 10}, {317, 100}, {3162, 100}, {3163, 1000}};
    for (const auto& c : cases) EXPECT_EQ(CPreviousInterceptsView::ComputeStep(c.width), c.step) << c.width;
}

TEST(HistoryGraphWindow, FollowsTheCurrentFrameUntilTheLastFullWindow)
{
    CHistoryFixture f(200, {"CO"});
    const struct { int current, first; } cases[] = {{1, 1}, {100, 100}, {151, 151}, {190, 151}, {200, 151}};
    for (const auto& c : cases) {
        f.document.SetCurrentFrame(c.current);
        DrawGraph(f.view);
        EXPECT_EQ(f.view.GetFirstFrame(), c.first) << c.current;
        EXPECT_EQ(f.view.GetLastFrame(), c.first + 49);
    }
    // The last page: first + width >= frame count.
    EXPECT_TRUE(f.view.IsLastPageShown());
    EXPECT_FALSE(Enabled(f.view, ID_PAGE_RIGHT));
    f.view.HandleCommand(ID_PAGE_LEFT);
    DrawGraph(f.view);
    EXPECT_EQ(f.view.GetFirstFrame(), 141);
    EXPECT_TRUE(f.view.IsHorizontallyPositioned());
    EXPECT_TRUE(Enabled(f.view, ID_PAGE_RIGHT));
}

// A live run's history keeps only its last frames, so that its first frame moves on: paging and
// scrolling along it show its frames and their traces, and stop at its ends.
TEST(HistoryGraphWindow, PagesAlongAHistoryThatKeepsOnlyItsLastFrames)
{
    CHistoryFixture f(0, {"CO"});
    f.document.History().SetCapacity(100);
    for (int frame = 1; frame <= 300; ++frame)
        f.document.History().AddFrameResult("CO", frame, 1700000000 + 60 * frame, 1, 30.0f, 0.5f,
                                            CConcentrationHistoryChemicalInformation(1.0 + frame % 3, 0.1, 0.1, 0));
    f.document.SetCurrentFrame(300);
    ASSERT_EQ(f.document.History().GetFirstFrame(), 201);
    const QColor trace = ToQColor(f.view.GetChemicalColor(0));
    DrawGraph(f.view);
    EXPECT_EQ(f.view.GetFirstFrame(), 251);
    EXPECT_FALSE(Enabled(f.view, ID_PAGE_RIGHT));
    const struct {
        int command, repeat, first, last;
        bool left, right;
    } steps[] = {
        {ID_PAGE_LEFT, 1, 241, 290, true, true},  {ID_SCROLL_LEFT, 1, 240, 289, true, true},
        {ID_SCROLL_RIGHT, 1, 241, 290, true, true}, {ID_PAGE_LEFT, 5, 201, 250, false, true},
        {ID_SCROLL_LEFT, 1, 201, 250, false, true}, {ID_PAGE_RIGHT, 5, 251, 300, true, false},
    };
    for (const auto& s : steps) {
        for (int i = 0; i < s.repeat; ++i) f.view.HandleCommand(s.command);
        const QImage image = DrawGraph(f.view);
        const std::string what = std::to_string(s.command) + " to " + std::to_string(s.first);
        EXPECT_EQ(f.view.GetFirstFrame(), s.first) << what;
        EXPECT_EQ(f.view.GetLastFrame(), s.last) << what;
        EXPECT_EQ(Enabled(f.view, ID_PAGE_LEFT), s.left) << what;
        EXPECT_EQ(Enabled(f.view, ID_PAGE_RIGHT), s.right) << what;
        const QRect plot(f.view.GetPlotLeft() + 1, f.view.GetPlotBottom() - 5 * f.view.GetYDivision() + 1,
                         5 * f.view.GetXDivision() - 2, 5 * f.view.GetYDivision() - 2);
        EXPECT_GT(CountColor(image, trace, plot), 5 * f.view.GetXDivision()) << what << ": the trace is drawn";
    }
}

TEST(HistoryGraphWindow, ContractAndExpandHorizontally)
{
    CHistoryFixture small(3, {"CO"});
    DrawGraph(small.view);
    EXPECT_EQ(small.view.GetFrameCount(), 3);
    EXPECT_FALSE(Enabled(small.view, ID_CONTRACT_HORIZONTALLY));

    CHistoryFixture f(200, {"CO"});
    DrawGraph(f.view);
    f.view.HandleCommand(ID_EXPAND_HORIZONTALLY);
    std::vector<int> widths{f.view.GetFramesPerWindow()};
    while (Enabled(f.view, ID_EXPAND_HORIZONTALLY)) {
        f.view.HandleCommand(ID_EXPAND_HORIZONTALLY);
        widths.push_back(f.view.GetFramesPerWindow());
    }
    EXPECT_EQ(widths, (std::vector<int>{40, 30, 20, 10}));
    EXPECT_TRUE(Enabled(f.view, ID_UNZOOM));
    f.view.HandleCommand(ID_UNZOOM);
    EXPECT_EQ(f.view.GetFramesPerWindow(), 50);
    EXPECT_FALSE(Enabled(f.view, ID_UNZOOM));
}

TEST(HistoryGraphAxis, StartsAtZeroAndReachesTheMinimumSpan)
{
    CHistoryFixture negative(20, {"CO"}, [](size_t, int) { return std::make_pair(-5.0, -6.0); });
    DrawGraph(negative.view);
    EXPECT_EQ(negative.view.GetBottom(), 0.0);
    EXPECT_EQ(negative.view.GetTop(), static_cast<double>(1e-7f));

    CHistoryFixture f(20, {"CO"}, [](size_t, int frame) { return std::make_pair(frame * 0.5, 0.1); });
    DrawGraph(f.view);
    EXPECT_DOUBLE_EQ(f.view.GetTop(), 10.0);
    f.view.HandleCommand(ID_EXPAND_VERTICALLY);
    EXPECT_DOUBLE_EQ(f.view.GetTop(), 9.0);
    f.view.HandleCommand(ID_CONTRACT_VERTICALLY);
    EXPECT_DOUBLE_EQ(f.view.GetTop(), 9.9);
    EXPECT_TRUE(f.view.IsVerticallyZoomed());
    // Scrolling is for the signed axis only.
    EXPECT_FALSE(Enabled(f.view, ID_SCROLL_UP));
    f.view.HandleCommand(ID_SCROLL_UP);
    EXPECT_DOUBLE_EQ(f.view.GetTop(), 9.9);
    DrawGraph(f.view);
    EXPECT_DOUBLE_EQ(f.view.GetTop(), 9.9); // kept while zoomed
    f.view.HandleCommand(ID_SCALE_VERTICALLY);
    EXPECT_DOUBLE_EQ(f.view.GetTop(), 10.0);
}

namespace {
// The signed axis of the library search history graph.
class CSignedHistoryView : public CConcentrationHistoryView {
public:
    CSignedHistoryView() { SetValueAxisMode(1); }
};
} // namespace

TEST(HistoryGraphAxis, SignedAxisLeavesOutAChemicalWithoutEntries)
{
    CFakeDataDocument document;
    document.SetChemicals({{"CO", 1.0, 0.1, 0, 0, 0, 28.0f}});
    document.History().RemoveAll();
    for (int f = 1; f <= 20; ++f)
        document.History().AddFrameResult("CO", f, 1700000000 + 60 * f, 1, 28.0f, 0, {f - 10.0, 0.1, 0.5, 0});
    // "NO" is in the history but has no entry in the window shown.
    document.History().AddFrameResult("NO", 25, 1700000000, 1, 30.0f, 0, {3.0, 0.1, 0.5, 0});
    document.GetDisplayedChemicals(kHistoryGraphDisplay) = {"CO", "NO"};
    document.SetCurrentFrame(1);
    CConcentrationHistoryGraphToolBar bar;
    CSignedHistoryView view;
    view.SetHistoryGraphToolBar(&bar);
    view.SetDocument(&document);
    view.OnInitialUpdate();
    DrawGraph(view);
    EXPECT_DOUBLE_EQ(view.GetBottom(), -9.0);
    EXPECT_DOUBLE_EQ(view.GetTop(), 10.0);
    // Zoom in takes 5 % at each end; scroll moves both by 10 %.
    view.HandleCommand(ID_EXPAND_VERTICALLY);
    EXPECT_NEAR(view.GetTop(), 10.0 - 0.95, 1e-9);
    EXPECT_NEAR(view.GetBottom(), -9.0 + 0.95, 1e-9);
    const double span = view.GetTop() - view.GetBottom();
    view.HandleCommand(ID_SCROLL_UP);
    EXPECT_NEAR(view.GetTop() - view.GetBottom(), span, 1e-9);
    EXPECT_NEAR(view.GetBottom(), -9.0 + 0.95 + 0.1 * span, 1e-9);
}

TEST(HistoryGraphText, LabelsAndNoResults)
{
    CHistoryFixture f(60, {"CO", "NH3"});
    f.document.SetCurrentFrame(5);
    DrawGraph(f.view);
    EXPECT_TRUE(HasText(f.view, " Frame: "));
    EXPECT_TRUE(HasText(f.view, " Time: "));
    for (const char* frame : {"5", "15", "25", "35", "45", "55"}) EXPECT_TRUE(HasText(f.view, frame)) << frame;
    // Six value labels from 0 to the top (2.0) in engineering notation.
    EXPECT_TRUE(HasText(f.view, QString::fromStdString(FormatEngineeringNotation(0.0, 2))));
    EXPECT_TRUE(HasText(f.view, QString::fromStdString(FormatEngineeringNotation(2.0, 2))));
    EXPECT_TRUE(HasText(f.view, "CO"));
    EXPECT_TRUE(HasText(f.view, "NH3"));

    CHistoryFixture empty(0, {"CO"});
    empty.view.ClearRecordedText();
    DrawGraph(empty.view);
    EXPECT_TRUE(HasText(empty.view, "No Results Available"));
    EXPECT_TRUE(empty.view.GetLegendRect().isEmpty());
}

TEST(HistoryGraphTraces, BelowLimitMarkersOrAFlatTraceAtZero)
{
    // The test turns the below-limit display over in the profile: a profile of its own keeps
    // tests running beside it, and the user's own settings, out of it.
    CTestSandbox box;
    // Everything below the detection limit.
    CHistoryFixture f(20, {"CO"}, [](size_t, int) { return std::make_pair(0.2, 1.0); });
    const QColor trace = ToQColor(f.view.GetChemicalColor(0));
    QImage image = DrawGraph(f.view);
    const QRect plot(f.view.GetPlotLeft() + 1, f.view.GetPlotBottom() - 5 * f.view.GetYDivision(),
                     5 * f.view.GetXDivision() - 1, 5 * f.view.GetYDivision() - 1);
    EXPECT_TRUE(f.view.GetShowBdlAsZero());
    // As zero: one flat line on the bottom edge.
    const QRect bottomRow(plot.left(), f.view.GetPlotBottom(), plot.width(), 1);
    EXPECT_GT(CountColor(image, trace, bottomRow), 19 * f.view.GetXDivision() / 10);
    f.view.HandleCommand(ID_SHOW_BDL_AS_ZERO);
    EXPECT_FALSE(f.view.GetShowBdlAsZero());
    image = DrawGraph(f.view);
    // Markers: 20 chevrons, each dipping 4 pixels below the level of the limit.
    EXPECT_EQ(CountColor(image, trace, bottomRow), 0);
    EXPECT_GT(CountColor(image, trace, plot), 20 * 5);
    SaveArtifact(image, "history_graph_markers.png");
    f.view.HandleCommand(ID_SHOW_BDL_AS_ZERO);
}

// The window's background is filled around the plot, whose own fill covers the rest: no pixel
// of a paint is left as it was, whatever the window's size, scroll or results.
TEST(HistoryGraphWindow, TheBackgroundAndThePlotFillEveryPixel)
{
    CHistoryFixture f(60, {"CO", "NH3", "CH4"});
    f.document.SetCurrentFrame(60);
    const QColor stale(255, 0, 255);
    for (const QSize size : {QSize(700, 450), QSize(330, 300), QSize(160, 120)})
        for (const bool results : {true, false}) {
            SCOPED_TRACE(std::to_string(size.width()) + (results ? " results" : " no results"));
            f.document.GetDisplayedChemicals(kHistoryGraphDisplay) =
                results ? std::vector<std::string>{"CO", "NH3", "CH4"} : std::vector<std::string>{};
            f.view.resize(size);
            f.view.horizontalScrollBar()->setValue(f.view.horizontalScrollBar()->maximum() / 2);
            QImage drawn(f.view.viewport()->size(), QImage::Format_RGB32);
            drawn.fill(stale);
            {
                QPainter painter(&drawn);
                painter.translate(-f.view.GetScrollPosition());
                f.view.DrawContents(painter);
            }
            EXPECT_EQ(CountColor(drawn, stale, drawn.rect()), 0);
        }
}

TEST(HistoryGraphTraces, NonFiniteValuesBreakTheTrace)
{
    CHistoryFixture f(20, {"CO"}, [](size_t, int frame) {
        return std::make_pair(frame == 10 ? std::numeric_limits<double>::infinity() : 1.0 + frame % 3, 0.1);
    });
    const QImage image = DrawGraph(f.view);
    EXPECT_TRUE(std::isfinite(f.view.GetTop()));
    EXPECT_LT(f.view.GetTop(), 10.0);
    EXPECT_GT(CountColor(image, ToQColor(f.view.GetChemicalColor(0)), image.rect()), 50);
}

TEST(HistoryGraphLegend, ClickBlinksTheTraceAndTheTimerFlipsIt)
{
    CHistoryFixture f(30, {"CO", "NH3", "CH4"});
    QImage image = DrawGraph(f.view);
    ASSERT_EQ(f.view.GetLegendNameRects().size(), 3u);
    const QColor nh3 = ToQColor(f.view.GetChemicalColor(1));
    const QRect plot(f.view.GetPlotLeft() + 1, f.view.GetPlotBottom() - 5 * f.view.GetYDivision() + 1,
                     5 * f.view.GetXDivision() - 2, 5 * f.view.GetYDivision() - 2);
    const int shown = CountColor(image, nh3, plot);
    EXPECT_GT(shown, 100);

    f.view.OnLButtonDown(f.view.GetLegendNameRects()[1].center());
    EXPECT_TRUE(f.view.IsBlinking());
    EXPECT_EQ(f.view.GetBlinkingChemical(), "NH3");
    EXPECT_TRUE(f.view.GetBlinkTimer()->isActive());
    EXPECT_EQ(f.view.GetBlinkTimer()->interval(), 250);
    image = DrawGraph(f.view);
    EXPECT_EQ(CountColor(image, nh3, plot), 0);
    SaveArtifact(image, "history_graph_blinking.png");
    f.view.OnTimer(CPreviousInterceptsView::kBlinkTimerId);
    EXPECT_EQ(CountColor(DrawGraph(f.view), nh3, plot), shown);
    f.view.OnTimer(CPreviousInterceptsView::kBlinkTimerId);
    EXPECT_EQ(CountColor(DrawGraph(f.view), nh3, plot), 0);

    // Another name moves the blinking; the same name again stops it.
    f.view.OnLButtonDown(f.view.GetLegendNameRects()[2].center());
    EXPECT_EQ(f.view.GetBlinkingChemical(), "CH4");
    f.view.OnLButtonDown(f.view.GetLegendNameRects()[2].center());
    EXPECT_FALSE(f.view.IsBlinking());
    EXPECT_FALSE(f.view.GetBlinkTimer()->isActive());
    // Elsewhere in the legend, or losing the focus, stops it too.
    f.view.OnLButtonDown(f.view.GetLegendNameRects()[0].center());
    f.view.OnLButtonDown(QPoint(f.view.GetLegendRect().right() - 2, f.view.GetLegendRect().center().y()));
    EXPECT_FALSE(f.view.IsBlinking());
    f.view.OnLButtonDown(f.view.GetLegendNameRects()[0].center());
    f.view.OnKillFocus(nullptr);
    EXPECT_FALSE(f.view.IsBlinking());
    // A chemical no longer displayed stops blinking at the next tick.
    f.view.OnLButtonDown(f.view.GetLegendNameRects()[0].center());
    f.document.GetDisplayedChemicals(kHistoryGraphDisplay) = {"NH3"};
    f.view.OnTimer(CPreviousInterceptsView::kBlinkTimerId);
    EXPECT_FALSE(f.view.IsBlinking());
}

TEST(HistoryGraphToolBar, PositionsRepeatsAndCombo)
{
    CConcentrationHistoryGraphToolBar bar;
    ASSERT_EQ(bar.GetButtonCount(), 26);
    const int ids[26] = {32904, 32912, 0,     2105,  2106,  0,     59394, 59395, 0,     32825, 32824, 57681, 57680,
                         0,     32838, 32837, 32836, 32835, 0,     32934, 32935, 32817, 0,     32947, 32948, 2140};
    for (int i = 0; i < 26; ++i) EXPECT_EQ(bar.GetItemId(i), ids[i]) << i;
    for (int i = 0; i < 26; ++i) {
        const bool repeats = (i >= 6 && i <= 7) || (i >= 9 && i <= 12) || (i >= 14 && i <= 17) || i == 23 || i == 24;
        EXPECT_EQ(bar.IsRepeatButton(i), repeats) << i;
    }
    EXPECT_EQ(bar.GetComboBox()->width(), 200);
    EXPECT_TRUE(bar.GetComboFont().bold());
    EXPECT_EQ(bar.GetComboFont().pixelSize(), 11);
}

TEST(HistoryGraphToolBar, SingleChemicalSelection)
{
    CHistoryFixture f(30, {"CO", "NH3", "CH4"});
    f.view.SetSortKind(kSortDefaultOrder);
    DrawGraph(f.view);
    QComboBox* combo = f.bar.GetComboBox();
    ASSERT_EQ(combo->count(), 3);
    f.view.HandleCommand(ID_NEXT_CHEMICAL);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(f.document.GetDisplayedChemicals(kHistoryGraphDisplay), (std::vector<std::string>{"CO"}));
    EXPECT_EQ(f.view.GetSortKind(), kSortSelected);
    f.view.HandleCommand(ID_PREVIOUS_CHEMICAL);
    EXPECT_EQ(f.document.GetDisplayedChemicals(kHistoryGraphDisplay), (std::vector<std::string>{"CH4"}));
    f.view.HandleCommand(ID_NEXT_CHEMICAL);
    EXPECT_EQ(f.document.GetDisplayedChemicals(kHistoryGraphDisplay), (std::vector<std::string>{"CO"}));
    // Default order refills the combo and clears its choice.
    f.view.HandleCommand(ID_SORT_DEFAULT_ORDER);
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->count(), 3);
}

TEST(HistoryGraphWeather, ClickOutsideTheFramesOrOnAnotherDocumentShowsNothing)
{
    CHistoryFixture f(3, {"CO"});
    DrawGraph(f.view);
    // Right of the last frame (frames 1..3 of 50 positions).
    f.view.OnLButtonDown(QPoint(f.view.GetPlotLeft() + 4 * f.view.GetXDivision(), f.view.GetPlotBottom() - 5));
    EXPECT_TRUE(f.view.GetWeatherValues().isEmpty());
    EXPECT_FALSE(f.view.GetWeatherTip().isVisible());
}

namespace {
// A document opened from a results file written for the test.
class CResultsDocument : public CFakeDataDocument {
public:
    std::string resultsPath;
    std::string GetResultsFileName() const override { return resultsPath; }
    bool ReadResultsFrameWeather(int frame, CSpectrum& weather, CUserReport& report) const override
    {
        return ::ReadResultsFrameWeather(resultsPath, frame, weather, report);
    }
};
} // namespace

TEST(HistoryGraphWeather, FrameClickShowsThatFramesWeather)
{
    CTestSandbox box;
    const CTimeZone zone;
    const std::string path = box.Path("run.rlt");
    {
        CResultsFileBuilder builder(path, MakeTestSource(zone), {{"CO", 28.0f}, {"NH3", 17.0f}});
        for (int f = 1; f <= 30; ++f) {
            CTestFrame frame;
            frame.time = 1700000000 + 60 * f;
            frame.results = {{1.0 + f % 4, 0.1, 0.3}, {2.0, 0.1, 0.3}};
            if (f != 20) frame.weather = CTestWeather{12.5f + f, 40.0f, 3.0f, 45.0f, 5.0f, 990.0f};
            builder.Append(frame);
        }
        builder.Close();
    }
    CResultsDocument document;
    document.resultsPath = path;
    document.SetChemicals({{"CO", 1.0, 0.1, 0, 0, 0, 28.0f}, {"NH3", 1.0, 0.1, 0, 0, 0, 17.0f}});
    document.History().RemoveAll();
    for (int f = 1; f <= 30; ++f) {
        document.History().AddFrameResult("CO", f, 1700000000 + 60 * f, 1, 28.0f, 0, {1.0 + f % 4, 0.1, 0.3, 0});
        document.History().AddFrameResult("NH3", f, 1700000000 + 60 * f, 1, 17.0f, 0, {2.0, 0.1, 0.3, 0});
    }
    document.GetDisplayedChemicals(kHistoryGraphDisplay) = {"CO", "NH3"};
    document.SetCurrentFrame(1);
    CConcentrationHistoryGraphToolBar bar;
    CConcentrationHistoryView view;
    view.SetHistoryGraphToolBar(&bar);
    view.SetDocument(&document);
    view.OnInitialUpdate();
    QImage image = DrawGraph(view);
    // Frame h lies at plot left + (h - first) x division / 10.
    auto frameX = [&](int frame) { return view.GetPlotLeft() + (frame - 1) * view.GetXDivision() / 10; };
    const int y = view.GetPlotBottom() - 10;
    view.OnLButtonDown(QPoint(frameX(7), y));
    const QStringList seven = view.GetWeatherValues().split('\n');
    ASSERT_EQ(seven.size(), 6);
    EXPECT_EQ(seven[0], "7");
    // 19.5 degrees Celsius in the default units.
    EXPECT_TRUE(seven[1].contains("292.5")) << seven[1].toStdString();
    EXPECT_NE(seven[5], "N/A");
    view.OnLButtonDown(QPoint(frameX(20), y));
    const QStringList twenty = view.GetWeatherValues().split('\n');
    ASSERT_EQ(twenty.size(), 6);
    EXPECT_EQ(twenty[0], "20");
    for (int i = 1; i < 6; ++i) EXPECT_TRUE(twenty[i].startsWith("N/A")) << twenty[i].toStdString();

    // The screenshot: CO blinking, the weather tip of frame 7 over the graph.
    view.OnLButtonDown(QPoint(frameX(7), y));
    view.OnLButtonDown(view.GetLegendNameRects()[0].center());
    view.OnTimer(CPreviousInterceptsView::kBlinkTimerId); // CO shown again in this phase
    image = DrawGraph(view);
    {
        QPainter painter(&image);
        painter.drawPixmap(frameX(7), 40, view.GetWeatherTip().grab());
    }
    SaveArtifact(image, "history_graph_weather_tip.png");

    // A document without a results file shows no tip.
    document.resultsPath.clear();
    const QString before = view.GetWeatherValues();
    view.OnLButtonDown(QPoint(frameX(12), y));
    EXPECT_EQ(view.GetWeatherValues(), before);
}

// The current frame's box on the frame row: the labels beside it give way, so that "1" and a
// box "2" never read as "1 2" run together; the label the box stands on is the box's own.
TEST(HistoryGraphText, FrameLabelsKeepClearOfTheCurrentFrameBox)
{
    CHistoryFixture f(12, {"CO", "NH3"});
    for (const int current : {1, 2, 6, 11, 12}) {
        f.document.SetCurrentFrame(current);
        f.view.ClearRecordedText();
        DrawGraph(f.view, 520, 360);
        int row = -1;
        for (const CTextOutputRecord& r : f.view.GetRecordedText())
            if (r.text == " Frame: ") row = r.y;
        ASSERT_GE(row, 0);
        std::vector<CTextOutputRecord> texts;
        for (const CTextOutputRecord& r : f.view.GetRecordedText())
            if (r.y == row && r.left > 0) texts.push_back(r);
        ASSERT_GE(texts.size(), 1u) << current;
        const CTextOutputRecord box = texts.back(); // drawn last, over the row
        EXPECT_EQ(box.text, QString::number(current));
        const QFontMetrics fm(box.font);
        const int clearance = fm.horizontalAdvance(' ') + 3; // a space beyond the box's margin
        int labels = 0;
        for (size_t k = 0; k + 1 < texts.size(); ++k) {
            const CTextOutputRecord& label = texts[k];
            ++labels;
            EXPECT_NE(label.text, box.text) << current << ": the box stands on its own label";
            const int gap = label.left < box.left ? box.left - (label.left + label.width) : label.left - (box.left + box.width);
            EXPECT_GE(gap, clearance) << current << ": label " << label.text.toStdString() << " beside box "
                                      << box.text.toStdString();
        }
        EXPECT_GE(labels, 1) << current << ": the other label still shows";
    }
}

// The demo run's eight chemicals in windows as low as three documents leave at 1280x800: the
// legend keeps inside the window (no row cut by its bottom edge), its names inside its box, and
// every chemical is in sight: in the legend, or named in the tip of the "+N more" that ends it.
TEST(HistoryGraphLegend, FitsTheWindowOrFoldsItsLastNamesIntoATip)
{
    const std::vector<std::string> names = {"Carbon monoxide", "Nitrous oxide",       "Methane",           "Ammonia",
                                            "Ethylene",        "Sulfur hexafluoride", "Hydrogen chloride", "Nitric oxide"};
    CHistoryFixture f(12, names);
    f.view.show();
    for (const QSize size : {QSize(390, 200), QSize(390, 160), QSize(430, 260), QSize(700, 450)}) {
        const std::string what = std::to_string(size.width()) + "x" + std::to_string(size.height());
        f.view.resize(size);
        QApplication::processEvents();
        f.view.ClearRecordedText();
        const QImage image = f.view.RenderToImage();
        const QRect legend = f.view.GetLegendRect();
        ASSERT_FALSE(legend.isEmpty()) << what;
        EXPECT_LE(legend.bottom(), f.view.viewport()->height() - 1) << what << ": the legend's last row is cut";
        const auto& rects = f.view.GetLegendNameRects();
        for (const QRect& r : rects) EXPECT_TRUE(legend.contains(r)) << what;
        // The names left out of the legend, from the tip of "+N more".
        QStringList folded;
        for (const CTextOutputRecord& r : f.view.GetRecordedText())
            if (r.text.startsWith('+') && r.text.contains("more"))
                folded = f.view.TextTipAt(QPoint(r.left + r.width / 2, r.y + r.height / 2)).split('\n');
        EXPECT_EQ(rects.size() + (folded.isEmpty() ? 0 : folded.size()), names.size()) << what;
        for (size_t i = rects.size(); i < names.size(); ++i)
            EXPECT_TRUE(folded.contains(QString::fromStdString(names[i]))) << what << ": " << names[i];
        // The value axis's labels keep apart.
        std::vector<QRect> values;
        for (const CTextOutputRecord& r : f.view.GetRecordedText())
            if (r.left + r.width <= legend.left() && r.y + 3 * r.height <= legend.top())
                values.emplace_back(r.left, r.y, r.width, r.height);
        for (size_t a = 0; a < values.size(); ++a)
            for (size_t b = a + 1; b < values.size(); ++b) EXPECT_FALSE(values[a].intersects(values[b])) << what;
        if (size == QSize(390, 160)) {
            EXPECT_TRUE(image.save(QStringLiteral(SORVANE_ARTIFACTS_DIR "/history-legend-390x160.png")));
        }
        if (size == QSize(390, 200)) {
            EXPECT_TRUE(image.save(QStringLiteral(SORVANE_ARTIFACTS_DIR "/history-legend-390x200.png")));
        }
    }
}

namespace {
double AreaOf(const QRegion& region)
{
    double area = 0;
    for (const QRect& r : region) area += double(r.width()) * r.height();
    return area;
}
} // namespace

// A frame paints again only what it changed: the frames it added between their neighbours, the
// whole plot when the window moves along, the rows under the plot when they read otherwise;
// a blink only its trace and name; the whole graph for a new scale or set of chemicals. Whatever
// it paints, the screen then shows the graph as a paint of all of it draws it.
TEST(HistoryGraphRepaint, AFramePaintsOnlyWhatItChanged)
{
    const std::vector<std::string> names = {"CO", "NH3", "CH4", "N2O"};
    // Frame 10 holds the top of the scale while the window moves along.
    const auto value = [](size_t i, int frame) {
        if (frame == 10 && i == 3) return std::make_pair(6.0, 0.1);
        return std::make_pair(1.0 + static_cast<double>(i) + 0.5 * std::sin(frame * 0.9 + static_cast<double>(i)), 0.1);
    };
    CHistoryFixture f(31, names, value);
    auto addFrame = [&](int frame, double scale = 1.0) {
        for (size_t i = 0; i < names.size(); ++i)
            f.document.History().AddFrameResult(names[i], frame, 1700000000 + 60 * frame, 1, 30.0f, 0.5f,
                                                CConcentrationHistoryChemicalInformation(
                                                    scale * value(i, frame).first, 0.1, 0.1, 0));
        f.document.SetCurrentFrame(frame);
    };
    f.document.SetCurrentFrame(31);
    f.view.resize(700, 450);
    f.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.view));
    f.view.OnUpdate(nullptr, EUpdateHint::kFrameProcessed);
    Settle();
    ASSERT_TRUE(f.view.GetScreenLayout());
    const QRect whole = f.view.viewport()->rect();
    const auto layout = [&] { return *f.view.GetScreenLayout(); };
    const auto legendName = [&](size_t i) { return f.view.GetLegendNameRects().at(i); };

    enum ERepaint { kNothing, kPart, kAll };
    struct Case {
        const char* what;
        std::function<void()> change;
        ERepaint repaint;
        // For a part: what it keeps to and what it must hold (after the change), and the most
        // of the window it may paint.
        std::function<QRegion()> within, holds;
        double share = 0.75;
    };
    // A paint keeps to one rectangle: round the plot and the rows under it, not the value axis's
    // labels, its title or the legend.
    const auto plotAndRows = [&] { return QRegion(layout().PlotArea().united(layout().LabelRows())); };
    // Round the blinking trace and its name: not the value axis's labels or title.
    const auto plotAndName = [&](size_t i) {
        return [&, i] {
            // (a glyph's ink may stand a pixel past its line)
            return QRegion(layout().PlotArea().united(legendName(i).adjusted(-2, -1, 2, 1)));
        };
    };
    const auto blink = [&] {
        f.view.OnTimer(CPreviousInterceptsView::kBlinkTimerId);
    };
    const Case cases[] = {
        {"nothing changed", [] {}, kNothing, {}, {}},
        // (frame 32 adds no label under the plot; 31 did)
        {"a new frame in a window not yet full", [&] { addFrame(32); }, kPart, plotAndRows,
         [&] { return QRegion(QRect(layout().FrameX(31), layout().PlotTop(), 1, 5 * layout().yDivision)); }, 0.15},
        // A live frame is told twice (processed, then saved): the paint the first notice asked
        // for still shows what changed before the second.
        {"a frame told twice, an earlier frame corrected in between",
         [&] {
             addFrame(33);
             f.view.OnUpdate(nullptr, EUpdateHint::kFrameProcessed);
             f.document.History().AddFrameResult(names[1], 5, 1700000000 + 60 * 5, 1, 30.0f, 0.5f,
                                                 CConcentrationHistoryChemicalInformation(2.7, 0.1, 0.1, 0));
         },
         kPart, plotAndRows,
         [&] {
             return QRegion(QRect(layout().FrameX(32), layout().PlotTop(), 1, 5 * layout().yDivision)) +
                    QRect(layout().FrameX(4), layout().PlotTop(), 1, 5 * layout().yDivision);
         },
         0.4},
        {"frames up to a full window", [&] { for (int m = 34; m <= 50; ++m) addFrame(m); }, kPart, plotAndRows,
         [&] { return QRegion(QRect(layout().FrameX(33), layout().PlotTop(), layout().FrameX(49) - layout().FrameX(33), 1)); },
         0.8},
        {"a new frame that moves the window along", [&] { addFrame(51); }, kPart, plotAndRows,
         [&] { return QRegion(layout().PlotArea()) + layout().LabelRows(); }, 0.8},
        {"a frame that changes the scale", [&] { addFrame(52, 10.0); }, kAll, {}, {}},
        {"a chemical removed", [&] { f.document.GetDisplayedChemicals(kHistoryGraphDisplay) = {"CO", "NH3", "CH4"}; },
         kAll, {}, {}},
        {"a chemical added", [&] { f.document.GetDisplayedChemicals(kHistoryGraphDisplay) = names; }, kAll, {}, {}},
        {"a click that starts a trace blinking",
         [&] {
             f.view.OnLButtonDown(legendName(2).center() - f.view.GetScrollPosition());
             // The test ticks the blink itself.
             f.view.GetBlinkTimer()->stop();
         },
         kPart, plotAndName(2), [&] { return QRegion(legendName(2)); }},
        {"a blink tick back to the trace's colour", blink, kPart, plotAndName(2), [&] { return QRegion(legendName(2)); }},
        {"a blink tick to grey", blink, kPart, plotAndName(2), [&] { return QRegion(legendName(2)); }},
        {"the blinking stopped", [&] { f.view.StopBlinking(); }, kPart, plotAndName(2),
         [&] { return QRegion(legendName(2)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPaintRegions paints(f.view.viewport());
        const QPoint scroll = f.view.GetScrollPosition();
        c.change();
        f.view.OnUpdate(nullptr, EUpdateHint::kFrameProcessed);
        Settle();
        const QRegion painted = paints.painted.translated(scroll);
        switch (c.repaint) {
        case kNothing: EXPECT_TRUE(painted.isEmpty()); break;
        case kAll: EXPECT_EQ(painted.boundingRect(), whole.translated(scroll)); break;
        case kPart:
            EXPECT_FALSE(painted.isEmpty());
            EXPECT_LT(AreaOf(painted), c.share * whole.width() * whole.height()) << "not the graph";
            EXPECT_TRUE((painted - c.within()).isEmpty())
                << "painted outside what changed: " << (painted - c.within()).boundingRect().x() << ","
                << (painted - c.within()).boundingRect().y() << " " << (painted - c.within()).boundingRect().width()
                << "x" << (painted - c.within()).boundingRect().height();
            EXPECT_TRUE((c.holds() - painted).isEmpty()) << "left out what changed: " << AreaOf(c.holds() - painted)
                                                         << " pixels from " << (c.holds() - painted).boundingRect().x()
                                                         << "," << (c.holds() - painted).boundingRect().y();
            break;
        }
        const QImage full = f.view.RenderToImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(ShownOnScreen(f.view), full) << "the screen shows the graph of the last frame whole";
    }
}

// The screen painted again in small parts, each its own paint, over a graph of other chemicals,
// frames and scale: every part draws all of the graph that reaches into it (traces crossing its
// edges, labels and names half inside, dots, limit markers, the turned title), so the screen ends
// up as the graph painted whole.
TEST(HistoryGraphRepaint, APaintOfAnyPartDrawsAllOfTheGraphThatReachesIt)
{
    // The test turns the below-limit display over in the profile: a profile of its own keeps
    // tests running beside it, and the user's own settings, out of it.
    CTestSandbox box;
    const std::vector<std::string> shown = {"CO", "NH3", "CH4", "N2O"};
    const std::vector<std::string> before = {"Benzene", "Toluene", "Ethylene glycol monomethyl ether", "SO2"};
    std::vector<std::string> names = shown;
    names.insert(names.end(), before.begin(), before.end());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CHistoryFixture f(60, names, [&](size_t i, int frame) {
        switch (i) {
        case 0: return std::make_pair(2.0 + std::sin(frame * 0.4), 0.1);
        // Below its limit every fourth frame: a marker there.
        case 1: return frame % 4 == 0 ? std::make_pair(0.2, 1.0) : std::make_pair(1.5 + 0.5 * std::sin(frame * 0.7), 0.1);
        // Values between gaps: dots.
        case 2: return std::make_pair(frame % 3 == 0 ? 1.0 + (frame % 5) * 0.3 : nan, 0.1);
        // Up and down across the zoomed plot's top.
        case 3: return std::make_pair(frame % 2 ? 4.0 : 0.5, 0.1);
        default: return std::make_pair(20.0 + 5.0 * std::sin(frame * 0.3 + static_cast<double>(i)), 0.1);
        }
    });
    const struct {
        QSize size;
        bool scrolled;
    } cases[] = {{{700, 450}, false}, {{330, 300}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.width());
        f.document.GetDisplayedChemicals(kHistoryGraphDisplay) = shown;
        f.document.SetCurrentFrame(60);
        f.view.resize(c.size);
        f.view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.view));
        f.view.OnUpdate(nullptr, EUpdateHint::kFrameProcessed);
        Settle();
        if (f.view.GetShowBdlAsZero()) f.view.HandleCommand(ID_SHOW_BDL_AS_ZERO);
        if (!f.view.IsVerticallyZoomed()) f.view.HandleCommand(ID_EXPAND_VERTICALLY);
        Settle();
        // What the screen shows first: the other chemicals over another window of frames.
        f.document.GetDisplayedChemicals(kHistoryGraphDisplay) = before;
        f.document.SetCurrentFrame(5);
        f.view.OnUpdate(nullptr, EUpdateHint::kFrameProcessed);
        Settle();
        if (c.scrolled) {
            ASSERT_GT(f.view.horizontalScrollBar()->maximum(), 0);
            f.view.horizontalScrollBar()->setValue(f.view.horizontalScrollBar()->maximum() / 2);
            Settle();
        }
        const QPoint scroll = f.view.GetScrollPosition();
        EXPECT_EQ(scroll.x() > 0, c.scrolled);

        // The graph changes without a word to the view; then each part is painted on its own.
        f.document.GetDisplayedChemicals(kHistoryGraphDisplay) = shown;
        f.document.SetCurrentFrame(60);
        const QSize client = f.view.viewport()->size();
        const QSize part(47, 31);
        CPaintRegions paints(f.view.viewport());
        for (int y = 0; y < client.height(); y += part.height())
            for (int x = 0; x < client.width(); x += part.width()) f.view.viewport()->repaint(QRect(QPoint(x, y), part));
        for (const QRegion& painted : paints.regions)
            ASSERT_LE(AreaOf(painted), part.width() * part.height()) << "a paint of more than one part";

        QImage whole(client, QImage::Format_RGB32);
        whole.fill(Qt::white);
        {
            QPainter painter(&whole);
            painter.translate(-scroll);
            f.view.DrawContents(painter);
        }
        const QImage screen = ShownOnScreen(f.view);
        ASSERT_EQ(screen.size(), whole.size());
        int wrong = 0;
        QRect where;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                if (screen.pixel(x, y) != whole.pixel(x, y)) {
                    ++wrong;
                    where |= QRect(x, y, 1, 1);
                }
        EXPECT_EQ(wrong, 0) << "pixels differ from the graph painted whole, within " << where.x() << "," << where.y()
                            << " " << where.width() << "x" << where.height();
        if (wrong > 0) SaveArtifact(screen, "history_graph_parts_" + std::to_string(c.size.width()) + ".png");
    }
    if (!f.view.GetShowBdlAsZero()) f.view.HandleCommand(ID_SHOW_BDL_AS_ZERO);
}
