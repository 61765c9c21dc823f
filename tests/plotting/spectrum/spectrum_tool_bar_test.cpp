/*
 * Checks the spectrum tool bar's slots, its hold-to-repeat buttons, its inert separators and the
 * frames that carry it. A fake timer handed to the bar runs its callback only when the test
 * advances the clock, so repeat times are compared to the millisecond without waiting. Commands
 * leave the bar through a receiver that notes them, in the repeat test with the clock's time.
 * Timer and receiver therefore have to be in place before the simulated mouse press.
 */
#include "plotting/spectrum/spectrum_tool_bar.h"

#include "plotting/frame/kav_frame.h"
#include "plotting/graph/line_graphics.h"
#include "plotting/spectrum/spectrum_view.h"

#include "tests/support-qt/qt_test_environment.h"
#include "tests/support/test_support.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
// A repeat timer on a clock the test moves.
class CFakeRepeatTimer : public IRepeatTimer {
public:
    // Arms one shot, counted from the fake clock: with now at 200 and a delay of 75 it falls due
    // at 275. The first argument is ignored.
    void Start(unsigned, unsigned ms, std::function<void()> fire) override
    {
        m_fire = std::move(fire);
        due = now + static_cast<int>(ms);
        running = true;
        ++starts;
    }
    void Stop() override { running = false; }
    bool IsRunning() const override { return running; }
    // Moves the clock to t, firing the timer whenever it falls due.
    void AdvanceTo(int t)
    {
        // The clock is set to the due time before the callback runs, so a command is stamped with
        // that moment and a new Start counts from it. Clearing running first makes the timer
        // single-shot: it goes on only if the callback starts it again.
        while (running && due <= t) {
            now = due;
            running = false;
            m_fire();
        }
        // The clock ends at t even when nothing was due, so a release after this call is stamped
        // with the full hold time.
        now = t;
    }
    int now = 0;
    int due = 0;
    bool running = false;
    int starts = 0;

private:
    std::function<void()> m_fire;
};

struct CSent {
    int id;
    ECommandSource source;
    int at;
};
} // namespace

TEST(SpectrumToolBar, SlotsButtonsAndRepeatFlags)
{
    // Qt needs an application object before the first widget is created.
    TestApplication();
    CSpectrumToolBar bar;
    ASSERT_EQ(bar.GetButtonCount(), 20);
    // A 0 marks a separator, which has no command; the size check below skips those slots.
    const int expected[20] = {32840, 32959, 0, 2105, 2106, 0, 59394, 59395, 0, 32825,
                              32824, 0, 57681, 57680, 0, 32838, 32837, 0, 32836, 32835};
    // The buttons from slot 6 on repeat while held; the four before them send a single command.
    const bool repeats[20] = {false, false, false, false, false, false, true, true, false, true,
                              true, false, true, true, false, true, true, false, true, true};
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(bar.GetItemId(i), expected[i]) << i;
        EXPECT_EQ(bar.IsRepeatButton(i), repeats[i]) << i;
        if (expected[i] != 0) {
            QWidget* button = bar.widgetForAction(bar.actions()[i]);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->size(), QSize(19, 19)) << i;
        }
    }
    EXPECT_EQ(bar.iconSize(), QSize(12, 11));
    EXPECT_EQ(bar.actions()[7]->toolTip(), "Page right");
    EXPECT_EQ(bar.actions()[7]->statusTip(), "Move right one page");
}

TEST(SpectrumToolBar, HoldingSendsAtTheRepeatTimes)
{
    TestApplication();
    struct Case {
        const char* name;
        int slot;
        int holdMs;
        std::vector<int> repeatTimes; // then one click on release
    };
    // The first repeat comes after 200 ms and the next ones every 75 ms. A hold of 450 ms gives
    // 200, 275, 350 and 425, as the next would fall at 500. A hold of exactly 200 ms sends twice
    // at 200: the repeat and then the click.
    const Case cases[] = {
        {"page right held 450 ms", 7, 450, {200, 275, 350, 425}},
        {"quick click", 7, 150, {}},
        {"exactly the first delay", 7, 200, {200}},
        {"expand vertically 300 ms", 19, 300, {200, 275}},
        {"unzoom does not repeat", 3, 450, {}},
    };
    for (const Case& c : cases) {
        CSpectrumToolBar bar;
        bar.show();
        auto timer = std::make_unique<CFakeRepeatTimer>();
        // The raw pointer is taken before ownership moves to the bar, and is used only while the
        // bar exists.
        CFakeRepeatTimer* clock = timer.get();
        bar.SetRepeatTimer(std::move(timer));
        std::vector<CSent> sent;
        bar.SetCommandReceiver([&](int id, ECommandSource source) { sent.push_back({id, source, clock->now}); });
        QWidget* button = bar.widgetForAction(bar.actions()[c.slot]);
        ASSERT_NE(button, nullptr);
        // The point (9, 9) is the middle of a 19 by 19 button, so press and release both land on
        // it and make a click.
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(9, 9));
        clock->AdvanceTo(c.holdMs);
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(9, 9));
        EXPECT_FALSE(clock->running) << c.name;
        const int id = bar.GetItemId(c.slot);
        ASSERT_EQ(sent.size(), c.repeatTimes.size() + 1) << c.name;
        for (size_t i = 0; i < c.repeatTimes.size(); ++i) {
            EXPECT_EQ(sent[i].id, id) << c.name;
            EXPECT_EQ(sent[i].source, ECommandSource::AutoRepeat) << c.name;
            EXPECT_EQ(sent[i].at, c.repeatTimes[i]) << c.name;
        }
        EXPECT_EQ(sent.back().id, id) << c.name;
        EXPECT_EQ(sent.back().source, ECommandSource::ToolBar) << c.name;
        EXPECT_EQ(sent.back().at, c.holdMs) << c.name;
        // The quick click on a repeating button is left out, since its press may start the timer
        // even though the release comes before the first delay.
        if (c.repeatTimes.empty() && bar.IsRepeatButton(c.slot) == false) {
            EXPECT_EQ(clock->starts, 0) << c.name;
        }
    }
}

TEST(SpectrumToolBar, APressOnASeparatorStartsNoTimer)
{
    TestApplication();
    CSpectrumToolBar bar;
    bar.show();
    auto timer = std::make_unique<CFakeRepeatTimer>();
    CFakeRepeatTimer* clock = timer.get();
    bar.SetRepeatTimer(std::move(timer));
    int sent = 0;
    bar.SetCommandReceiver([&](int, ECommandSource) { ++sent; });
    // The bar was shown first so that its layout is done and the separator in slot 8 has a valid
    // rectangle.
    const QRect separator = bar.actionGeometry(bar.actions()[8]);
    ASSERT_TRUE(separator.isValid());
    QTest::mousePress(&bar, Qt::LeftButton, {}, separator.center());
    EXPECT_EQ(bar.GetPressedButton(), -1);
    EXPECT_EQ(clock->starts, 0);
    // 500 ms is well past the first delay of 200, so a timer started by the press would have fired
    // by now.
    clock->AdvanceTo(500);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, separator.center());
    EXPECT_EQ(sent, 0);
}

TEST(SpectrumToolBar, FramesOfTheSpectrumViewsCarryIt)
{
    TestApplication();
    RegisterSpectrumToolBar();
    for (const QString& name : SpectrumToolBarViewNames()) {
        CKavFrame frame;
        frame.SetViewName(name);
        frame.CreateBars();
        EXPECT_NE(frame.findChild<CSpectrumToolBar*>(), nullptr) << name.toStdString();
    }
    // The file header frame is built after the same registration, which shows that the view name
    // decides whether the bar appears.
    CKavFrame other;
    other.SetViewName("File Header");
    other.CreateBars();
    EXPECT_EQ(other.findChild<CSpectrumToolBar*>(), nullptr);
}
