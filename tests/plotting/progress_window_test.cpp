#include "core/util/progress_meter_controller.h"
#include "plotting/widgets/progress_tool_bar.h"
#include "plotting/widgets/progress_window.h"
#include "tests/support/layout_requests.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QMainWindow>
#include <QTest>

#include <chrono>
#include <map>
#include <thread>

#include <gtest/gtest.h>

TEST(ProgressWindow, PercentTextAndFilledWidth)
{
    struct Case { float position; unsigned maximum; const char* text; int filledOf150; };
    const Case cases[] = {
        {37.5f, 100, " 37%", 56},   // 56.25 + 0.49 -> 56
        {37.6f, 100, " 38%", 56},
        {0.0f, 100, "  0%", 0},
        {100.0f, 100, "100%", 150},
        {-5.0f, 100, "  0%", 0},     // below 0 counts as 0
        {250.0f, 100, "100%", 150},  // above the maximum counts as the maximum
        {1.0f, 0, "100%", 150},      // a maximum of 0 counts as 1
        {5.0f, 10, " 50%", 75},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CProgressWindow::PercentText(c.position, c.maximum).toStdString(), c.text) << c.position;
        EXPECT_EQ(CProgressWindow::FilledWidth(150, c.position, c.maximum), c.filledOf150) << c.position;
    }
}

namespace {
QImage Paint(CProgressWindow& window)
{
    QImage image(window.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    window.render(&image);
    return image;
}
} // namespace

TEST(ProgressWindow, FullBarKeepsShowingFullUntilTheEnd)
{
    QWidget parent;
    CProgressWindow window;
    ASSERT_TRUE(window.Create(&parent, "Work:", 0, 0, 100, MakeColorRef(255, 0, 0), MakeColorRef(255, 255, 255)));
    window.SetPosition(100.0f);
    const QImage first = Paint(window);
    // The bar's inside runs from x = 101 to 248; its last column is red.
    EXPECT_EQ(first.pixelColor(247, 3), QColor(255, 0, 0));
    // Painting leaves the position at the maximum, so the next painting still shows a full bar.
    EXPECT_EQ(window.GetPosition(), 100.0f);
    const QImage second = Paint(window);
    EXPECT_EQ(second.pixelColor(247, 3), QColor(255, 0, 0));
}

TEST(ProgressWindow, PartialBarFillsFromTheLeft)
{
    QWidget parent;
    CProgressWindow window;
    ASSERT_TRUE(window.Create(&parent, "Work:", 0, 0, 100, MakeColorRef(0, 0, 255), MakeColorRef(255, 255, 0)));
    window.SetPosition(50.0f);
    const QImage image = Paint(window);
    const int inside = CProgressWindow::kCaptionWidth + 1;
    const int filled = CProgressWindow::FilledWidth(CProgressWindow::kBarWidth - 2, 50.0f, 100);
    EXPECT_EQ(image.pixelColor(inside + 2, 1), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(inside + filled + 2, 1), QColor(255, 255, 0));
    window.OffsetPosition(-80.0f);
    EXPECT_EQ(window.GetPosition(), 0.0f);
}

// Long work in a live loop gives the window a progress or two a frame, mostly with the same
// captions: each caption keeps the font size chosen for it and shows as in a window given it
// first, and once every text has been shown no paint lays one out again.
TEST(ProgressWindow, RepeatedProgressesShowAsNewOnesAndLayOutNothingAgain)
{
    QWidget parent;
    const COLORREF bar = MakeColorRef(0, 0, 255), background = MakeColorRef(255, 255, 255);
    // The second caption is too wide for its area at the window's size and takes a smaller one.
    const QString captions[] = {"Collecting:", "Validating the chemical setup:"};
    const float positions[] = {0.0f, 37.0f, 100.0f};
    std::map<std::pair<int, int>, QImage> fresh;
    for (int c = 0; c < 2; ++c)
        for (int p = 0; p < 3; ++p) {
            CProgressWindow first;
            ASSERT_TRUE(first.Create(&parent, captions[c], 0, 0, 100, bar, background));
            first.SetPosition(positions[p]);
            fresh[{c, p}] = Paint(first);
        }
    ASSERT_NE(fresh[std::make_pair(0, 0)], fresh[std::make_pair(1, 0)]);

    CProgressWindow window;
    int layouts = 0;
    for (int frame = 0; frame < 3; ++frame) {
        for (int c = 0; c < 2; ++c) {
            ASSERT_TRUE(window.Create(&parent, captions[c], 0, 0, 100, bar, background));
            EXPECT_EQ(window.windowTitle(), captions[c]);
            for (int p = 0; p < 3; ++p) {
                window.SetPosition(positions[p]);
                EXPECT_EQ(Paint(window), fresh[std::make_pair(c, p)]) << "frame " << frame << ", " << captions[c].toStdString()
                                                                     << " at " << positions[p];
            }
        }
        if (frame == 0) layouts = window.KeptLayouts();
        EXPECT_EQ(window.KeptLayouts(), layouts) << "frame " << frame << " laid a text out again";
        EXPECT_EQ(window.KeptCaptionFonts(), 2);
    }
}

TEST(ProgressWindow, PositionTellsWhetherThePictureChanged)
{
    QWidget parent;
    CProgressWindow window;
    ASSERT_TRUE(window.Create(&parent, "Work:", 0, 0, 1000, MakeColorRef(255, 0, 0), MakeColorRef(255, 255, 255)));
    // 148 pixels and 100 percents over a maximum of 1000: a step of one in a thousand mostly
    // changes neither.
    struct Step { float to; bool changed; };
    const Step steps[] = {
        {0.0f, false},    // where it was
        {1.0f, false},    // 0.148 px, 0.1 %
        {4.0f, true},     // 0.59 px rounds to 1 (and 0.4 % still 0)
        {4.5f, false},
        {6.0f, true},     // still 1 px, but 0.6 % rounds to 1 %
        {-3.0f, true},    // clamped back to 0
        {-9.0f, false},   // still 0
        {2000.0f, true},  // clamped to the maximum
        {1000.0f, false},
    };
    for (const Step& s : steps) EXPECT_EQ(window.SetPosition(s.to), s.changed) << s.to;
    EXPECT_FALSE(window.OffsetPosition(1.0f)) << "past the maximum stays full";
    EXPECT_TRUE(window.OffsetPosition(-500.0f));
    EXPECT_FLOAT_EQ(window.GetPosition(), 500.0f);
}

TEST(ProgressToolBar, OneProgressWindowAtATime)
{
    CProgressToolBar bar;
    EXPECT_FALSE(bar.SetProgress(10.0f));
    EXPECT_FALSE(bar.OffsetProgress(10.0f));
    EXPECT_EQ(bar.GetProgress(), 0.0f);

    ASSERT_TRUE(bar.StartProgress("Background:", 100, MakeColorRef(255, 0, 0), MakeColorRef(255, 255, 255)));
    CProgressWindow* first = bar.GetProgressWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(bar.SetProgress(20.0f));
    EXPECT_FALSE(bar.StartProgress("Other:", 50, 0, 0));
    EXPECT_EQ(bar.GetProgressWindow(), first);
    EXPECT_EQ(first->GetCaption().toStdString(), "Background:");
    EXPECT_EQ(first->GetMaximum(), 100u);
    EXPECT_EQ(bar.GetProgress(), 20.0f);
    EXPECT_TRUE(bar.OffsetProgress(5.5f));
    EXPECT_EQ(bar.GetProgress(), 25.5f);

    bar.EndProgress();
    EXPECT_FALSE(bar.IsActive());
    EXPECT_EQ(bar.GetProgressWindow(), nullptr);
    EXPECT_EQ(bar.GetProgress(), 0.0f);
    EXPECT_FALSE(bar.SetProgress(1.0f));
    ASSERT_TRUE(bar.StartProgress("Other:", 50, 0, 0));
    EXPECT_EQ(bar.GetProgressWindow()->GetMaximum(), 50u);
}

TEST(ProgressToolBar, NestedRangesOfTheController)
{
    CProgressToolBar bar;
    CProgressDisplay display;
    display.ShowOn(&bar);
    {
        // A phase of 50 % opened at 20: 50 % inside it is 20 + 25.
        CProgressMeterController controller(&display, "Background:", 100, MakeColorRef(255, 0, 0));
        controller.Start();
        controller.SetProgress(20.0f);
        EXPECT_EQ(controller.PushRange(50.0f), 1);
        controller.SetProgress(50.0f);
        EXPECT_FLOAT_EQ(bar.GetProgress(), 45.0f);
        controller.PopRange();
        controller.SetProgress(100.0f);
        EXPECT_FLOAT_EQ(bar.GetProgress(), 100.0f);
        // The full bar keeps showing 100 % until the display ends.
        bar.GetProgressWindow()->repaint();
        EXPECT_EQ(CProgressWindow::PercentText(bar.GetProgress(), 100).toStdString(), "100%");
        controller.Complete();
        EXPECT_FALSE(bar.IsActive());
    }
    {
        // Two nested phases of 50 % opened at 0: 100 % of the inner one is 25.
        CProgressMeterController controller(&display, "Validating CLS:", 100, MakeColorRef(0, 0, 255));
        controller.Start();
        EXPECT_EQ(controller.PushRange(50.0f), 1);
        EXPECT_EQ(controller.PushRange(50.0f), 2);
        controller.SetProgress(100.0f);
        EXPECT_FLOAT_EQ(bar.GetProgress(), 25.0f);
        EXPECT_EQ(bar.GetProgressWindow()->GetCaption().toStdString(), "Validating CLS:");
        controller.Complete();
    }
    {
        // A second display is refused while one shows; the refused controller leaves it alone.
        ASSERT_TRUE(bar.StartProgress("Running", 100, 0, 0xFFFFFF));
        bar.SetProgress(10.0f);
        CProgressMeterController second(&display, "Other:", 100, 0);
        second.Start();
        second.SetProgress(90.0f);
        EXPECT_EQ(bar.GetProgressWindow()->GetCaption().toStdString(), "Running");
        EXPECT_FLOAT_EQ(bar.GetProgress(), 10.0f);
        bar.EndProgress();
    }
}

TEST(ProgressToolBar, WindowSitsRightOfTheLastButton)
{
    CProgressToolBar bar;
    for (int i = 0; i < 3; ++i) bar.addAction(QString("A%1").arg(i));
    bar.resize(800, 30);
    bar.show();
    const QRect last = bar.actionGeometry(bar.actions().back());
    ASSERT_TRUE(bar.StartProgress("Work:", 100, 0, 0xFFFFFF));
    CProgressWindow* window = bar.GetProgressWindow();
    EXPECT_EQ(window->geometry(), QRect(last.right() + 1 + 12, last.top(), CProgressWindow::kCaptionWidth + CProgressWindow::kBarWidth,
                                        CProgressWindow::kHeight));
    EXPECT_TRUE(window->isVisible());
}

// Long work in a live loop starts and ends a progress or two a frame: after the first, they
// neither lay out the tool bar and the main window again nor leave a trace on the tool bar.
TEST(ProgressToolBar, LaterProgressesLayNothingOutAndLeaveNothingBehind)
{
    QMainWindow main;
    auto* bar = new CProgressToolBar(&main);
    for (int i = 0; i < 3; ++i) bar->addAction(QString("A%1").arg(i));
    main.addToolBar(bar);
    main.resize(700, 300);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    SettleLayoutRequests();
    const QImage idle = bar->grab().toImage();
    ASSERT_TRUE(bar->StartProgress("Work:", 100, 0, 0xFFFFFF));
    bar->EndProgress();
    SettleLayoutRequests();

    CLayoutRequests requests;
    bar->installEventFilter(&requests);
    main.installEventFilter(&requests);
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(bar->StartProgress(k % 2 ? "Processing:" : "Background:", 100, 0x0000FF, 0xFFFFFF));
        bar->SetProgress(60.0f);
        SettleLayoutRequests();
        ASSERT_NE(bar->GetProgressWindow(), nullptr);
        EXPECT_TRUE(bar->GetProgressWindow()->isVisible());
        EXPECT_NE(bar->grab().toImage(), idle) << "the bar shows while its progress runs";
        bar->EndProgress();
        SettleLayoutRequests();
        EXPECT_EQ(bar->grab().toImage(), idle) << "progress " << k << " left something on the tool bar";
    }
    EXPECT_EQ(requests.count[bar], 0);
    EXPECT_EQ(requests.count[&main], 0);
}

// A step of the bar is painted by the next pass of the event loop, with whatever else changed,
// not by a paint of its own at once; work that holds the loop still shows the bar moving,
// painted at its first step a screen frame after the change that was left unpainted.
TEST(ProgressToolBar, AStepIsPaintedByTheLoopOrInsideWorkThatHoldsIt)
{
    QMainWindow main;
    auto* bar = new CProgressToolBar(&main);
    bar->addAction("A");
    main.addToolBar(bar);
    main.resize(500, 200);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ASSERT_TRUE(bar->StartProgress("Work:", 100, 0x0000FF, 0xFFFFFF));
    QCoreApplication::processEvents();
    CPaints paints;
    bar->GetProgressWindow()->installEventFilter(&paints);
    const auto screenFrame = CScreenPace::kScreenFrame + std::chrono::milliseconds(4);

    // The loop goes on after the step: its next pass paints it.
    std::this_thread::sleep_for(screenFrame);
    bar->SetProgress(30.0f);
    EXPECT_EQ(paints.count, 0) << "a step asks the loop for its paint";
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 1);

    // Work that holds the loop: a step a screen frame after the first unpainted one paints.
    const auto held = CScreenPace::Clock::now();
    bar->SetProgress(40.0f);
    bar->SetProgress(45.0f);
    if (CScreenPace::Clock::now() - held < CScreenPace::kScreenFrame) {  // a machine busy elsewhere may stop us
        EXPECT_EQ(paints.count, 1) << "within a screen frame the steps wait";
    }
    std::this_thread::sleep_for(screenFrame);
    bar->SetProgress(50.0f);
    EXPECT_EQ(paints.count, 2) << "the held loop has not painted for a screen frame: the step paints";
    bar->SetProgress(55.0f);
    EXPECT_EQ(paints.count, 2);
    std::this_thread::sleep_for(screenFrame);
    bar->SetProgress(60.0f);
    EXPECT_EQ(paints.count, 3);

    // A progress that ends with a step unpainted leaves nothing for the next one to paint at once.
    bar->SetProgress(70.0f);
    bar->EndProgress();
    std::this_thread::sleep_for(screenFrame);
    ASSERT_TRUE(bar->StartProgress("More work:", 100, 0x0000FF, 0xFFFFFF));
    EXPECT_EQ(paints.count, 3) << "the next progress's start asks the loop for its paint";
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 4);
    bar->EndProgress();
}
