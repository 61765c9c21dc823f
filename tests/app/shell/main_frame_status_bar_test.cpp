#include "app/shell/main_frame_status_bar.h"

#include "app/shell/remote_view_collection.h"
#include "tests/app/shell/test_helpers.h"
#include "tests/support/layout_requests.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

namespace {
constexpr QRgb kGreen = qRgb(0, 128, 0);
constexpr QRgb kBlue = qRgb(0, 0, 255);

class FakeSource : public IStatusBarMachineSource {
public:
    CHardwareState& GetCurrentMachineState() override { return local; }
    const CRemoteViewCollection& GetRemoteViewCollection() const override { return stations; }
    CHardwareState local;
    CRemoteViewCollection stations;
};

// A station entry with one device of the kind set.
std::unique_ptr<CRemoteViewEntry> Station(const std::string& name, bool attached, DeviceKind kind, bool connected, QRgb color)
{
    auto entry = std::make_unique<CRemoteViewEntry>();
    entry->key = "/rad/" + name + ".rad";
    entry->computerName = name;
    entry->attached = attached;
    entry->hardwareState.SetDevice(kind, std::make_unique<CFakeDevice>(connected, color, name + " status"));
    return entry;
}

struct BarFixture {
    CTestSandbox box;
    FakeSource source;
    QMainWindow window;
    CMainFrameStatusBar* bar = new CMainFrameStatusBar(&window);
    BarFixture()
    {
        window.resize(800, 400);
        EXPECT_TRUE(bar->Create(&window, &source));
        window.setStatusBar(bar);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void MoveTo(int kind)
    {
        QWidget* pane = bar->childAt(bar->IndicatorRect(kind).center());
        const QPoint local = pane->mapFrom(bar, bar->IndicatorRect(kind).center());
        QMouseEvent move(QEvent::MouseMove, local, pane->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(pane, &move);
    }
};
} // namespace

TEST(MainFrameStatusBar, PanesAndIndicatorIds)
{
    BarFixture f;
    EXPECT_EQ(f.bar->MessagePaneWidth(), static_cast<int>(800 / 2.5));
    EXPECT_EQ(f.bar->IndicatorText(0), "LN2");
    EXPECT_EQ(f.bar->IndicatorText(1), "POS");
    EXPECT_EQ(f.bar->IndicatorText(2), "WTHR");
    // LN2 left of POS left of WTHR, at the right end of the bar.
    EXPECT_LT(f.bar->IndicatorRect(0).x(), f.bar->IndicatorRect(1).x());
    EXPECT_LT(f.bar->IndicatorRect(1).x(), f.bar->IndicatorRect(2).x());

    const std::pair<int, int> ids[] = {{0, 2157}, {1, 2156}, {2, 2158}};
    for (const auto& [kind, id] : ids) {
        EXPECT_EQ(CMainFrameStatusBar::GetIndicatorId(kind), id);
        EXPECT_EQ(CMainFrameStatusBar::GetDeviceKind(id), kind);
    }
    EXPECT_TRUE(f.box.recorder.BoxTexts().empty());
    EXPECT_EQ(CMainFrameStatusBar::GetIndicatorId(3), 2157);
    EXPECT_EQ(CMainFrameStatusBar::GetDeviceKind(2159), 0);
    EXPECT_EQ(f.box.recorder.BoxTexts(), (std::vector<std::string>{"Internal application error, Unknown device kind.",
                                                                    "Internal application error, Unknown status bar indicator."}));
}

TEST(MainFrameStatusBar, CombinedStateOfFollowedStations)
{
    struct StationSpec { bool attached, connected; QRgb color; };
    struct Case { const char* name; std::vector<StationSpec> stations; bool shown; QRgb color; };
    const Case cases[] = {
        {"red beats yellow", {{true, true, kDeviceRed}, {true, true, kDeviceYellow}}, true, kDeviceRed},
        {"yellow then red", {{true, true, kDeviceYellow}, {true, true, kDeviceRed}}, true, kDeviceRed},
        {"yellow beats green", {{true, true, kGreen}, {true, true, kDeviceYellow}, {true, true, kBlue}}, true, kDeviceYellow},
        {"last other colour", {{true, true, kGreen}, {true, true, kBlue}}, true, kBlue},
        {"only one connected", {{true, false, kDeviceRed}, {true, true, kGreen}}, true, kGreen},
        {"none connected", {{true, false, kDeviceRed}, {true, false, kGreen}}, false, kDeviceLightGrey},
        {"detached skipped", {{true, true, kGreen}, {false, true, kDeviceRed}, {true, true, kBlue}}, true, kBlue},
    };
    for (const auto& c : cases) {
        BarFixture f;
        int n = 0;
        for (const auto& s : c.stations)
            f.source.stations.Add(Station("s" + std::to_string(n++), s.attached, kWeatherStation, s.connected, s.color));
        EXPECT_EQ(f.bar->IsDeviceIndicatorShown(kWeatherStation), c.shown) << c.name;
        EXPECT_EQ(f.bar->GetDeviceIndicatorColor(kWeatherStation), c.color) << c.name;
    }
}

TEST(MainFrameStatusBar, OneStationShowsTheCurrentMachine)
{
    BarFixture f;
    // One attached station is not enough for the combined state: the local devices count.
    f.source.stations.Add(Station("far", true, kPositioner, true, kDeviceRed));
    EXPECT_FALSE(f.bar->IsDeviceIndicatorShown(kPositioner));
    f.source.local.SetDevice(kPositioner, std::make_unique<CFakeDevice>(true, kGreen));
    EXPECT_TRUE(f.bar->IsDeviceIndicatorShown(kPositioner));
    EXPECT_EQ(f.bar->GetDeviceIndicatorColor(kPositioner), kGreen);
}

TEST(MainFrameStatusBar, PaintsShownIndicatorsOnly)
{
    BarFixture f;
    f.source.local.SetDevice(kLiquidNitrogenController, std::make_unique<CFakeDevice>(true, kDeviceRed));
    const QImage image = f.bar->grab().toImage();
    // Near the top-left corner, inside the frame and away from the text.
    const QRgb ln2 = image.pixel(f.bar->IndicatorRect(0).topLeft() + QPoint(3, 3));
    const QRgb pos = image.pixel(f.bar->IndicatorRect(1).topLeft() + QPoint(3, 3));
    EXPECT_EQ(qRed(ln2), 255);
    EXPECT_EQ(qGreen(ln2), 0);
    EXPECT_EQ(pos, image.pixel(f.bar->IndicatorRect(1).topLeft() + QPoint(5, 4)));
    EXPECT_NE(qRgb(qRed(pos), qGreen(pos), qBlue(pos)), kDeviceRed);
    EXPECT_EQ(f.bar->DrawnColor(0), kDeviceRed);
}

TEST(MainFrameStatusBar, RepaintsOnlyWhenTheColourChanges)
{
    BarFixture f;
    auto device = std::make_unique<CFakeDevice>(true, kGreen);
    CFakeDevice* ln2 = device.get();
    f.source.local.SetDevice(kLiquidNitrogenController, std::move(device));
    f.bar->grab(); // paints: green is now the drawn colour
    f.bar->RefreshDeviceIndicator(kLiquidNitrogenController);
    EXPECT_EQ(f.bar->RepaintRequests(), 0);
    ln2->color = kDeviceYellow;
    f.bar->RefreshDeviceIndicator(kLiquidNitrogenController);
    EXPECT_EQ(f.bar->RepaintRequests(), 1);
    f.bar->grab();
    f.bar->RefreshDeviceIndicator(kLiquidNitrogenController);
    EXPECT_EQ(f.bar->RepaintRequests(), 1);
    // A device that is not shown, and an unknown kind, ask for nothing.
    ln2->connected = false;
    ln2->color = kDeviceRed;
    f.bar->RefreshDeviceIndicator(kLiquidNitrogenController);
    f.bar->RefreshDeviceIndicator(3);
    EXPECT_EQ(f.bar->RepaintRequests(), 1);
}

TEST(MainFrameStatusBar, TipsFollowTheMouse)
{
    BarFixture f;
    f.source.local.SetDevice(kLiquidNitrogenController, std::make_unique<CFakeDevice>(true, kGreen, "Filling"));
    f.source.local.SetDevice(kPositioner, std::make_unique<CFakeDevice>(true, kGreen, "At position"));
    f.MoveTo(kWeatherStation); // not connected: no tip
    EXPECT_FALSE(f.bar->IsTipShown());
    f.MoveTo(kLiquidNitrogenController);
    ASSERT_TRUE(f.bar->IsTipShown());
    EXPECT_TRUE(f.bar->TipText().contains("Filling"));
    EXPECT_TRUE(f.bar->TipText().contains("Level: "));
    f.MoveTo(kPositioner); // leaves the LN2 pane: the tip closes
    EXPECT_FALSE(f.bar->IsTipShown());
    f.MoveTo(kPositioner);
    ASSERT_TRUE(f.bar->IsTipShown());
    EXPECT_TRUE(f.bar->TipText().contains("At position"));
    // Deactivating the window (a dialog, a menu) closes it.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(f.bar, &deactivate);
    EXPECT_FALSE(f.bar->IsTipShown());
}

TEST(MainFrameStatusBar, TipOfFollowedStationsHasOneBlockEach)
{
    BarFixture f;
    f.source.stations.Add(Station("North", true, kPositioner, true, kGreen));
    f.source.stations.Add(Station("South", true, kPositioner, true, kDeviceRed));
    f.MoveTo(kPositioner);
    ASSERT_TRUE(f.bar->IsTipShown());
    EXPECT_TRUE(f.bar->TipText().contains("North"));
    EXPECT_TRUE(f.bar->TipText().contains("South status"));
}

// A live run shows several messages a frame: one-line texts neither lay the bar and the window
// out again nor change the pane's place, and a text that needs another height still gets it.
TEST(MainFrameStatusBar, MessagesKeepThePaneInTheBarsRow)
{
    BarFixture f;
    auto* prompt = f.bar->findChild<QLabel*>("PromptPane");
    auto* message = f.bar->findChild<QLabel*>("MessagePane");
    ASSERT_TRUE(prompt && message);
    f.bar->SetMessageText("Starting data collection for frame 1");
    SettleLayoutRequests();
    const QRect oneLine = message->geometry();
    EXPECT_TRUE(f.bar->IsMessagePaneHeightKept());
    EXPECT_EQ(oneLine.height(), prompt->height());

    CLayoutRequests requests;
    f.bar->installEventFilter(&requests);
    f.window.installEventFilter(&requests);
    for (const char* text : {"Processing frame 1", "Frame 1 saved", "", "LN2 levels read", "Ready"}) {
        f.bar->SetMessageText(text);
        SettleLayoutRequests();
        EXPECT_EQ(message->text(), text);
        EXPECT_EQ(message->geometry(), oneLine) << text;
    }
    EXPECT_EQ(requests.count[f.bar], 0);
    EXPECT_EQ(requests.count[&f.window], 0);

    struct Case { const char* text; bool taller; };
    const Case cases[] = {
        {"First line\nsecond line", true},
        {"One line again", false},
        {"<b>Rich</b> text", false},
        {"Plain", false},
        {"Temp\u00e9rature 20 \u00b0C", false},
        {"Temp\u00e9rature\n20 \u00b0C", true},
        {"Plain again", false},
    };
    for (const Case& c : cases) {
        f.bar->SetMessageText(c.text);
        SettleLayoutRequests();
        EXPECT_EQ(message->height() > oneLine.height(), c.taller) << c.text;
        EXPECT_EQ(message->height(), prompt->height()) << c.text;
    }

    // A larger font makes the row taller: the pane grows with it, then keeps that height.
    QFont larger = f.bar->font();
    larger.setPointSize(larger.pointSize() * 2);
    f.bar->setFont(larger);
    SettleLayoutRequests();
    EXPECT_GT(message->height(), oneLine.height());
    EXPECT_EQ(message->height(), prompt->height());
    f.bar->SetMessageText("Frame 2 saved");
    SettleLayoutRequests();
    EXPECT_EQ(message->height(), prompt->height());
    EXPECT_TRUE(f.bar->IsMessagePaneHeightKept());
}

// A message given again (a wait's message at every poll) is not set or painted again; a new
// text is still painted at once, and the same text given while its paint still waits is
// painted at once as a new one would be.
TEST(MainFrameStatusBar, TheSameMessageAgainPaintsNothing)
{
    BarFixture f;
    auto* message = f.bar->findChild<QLabel*>("MessagePane");
    ASSERT_TRUE(message);
    f.bar->SetMessageText("Waiting another 1000 msec for weather data");
    SettleLayoutRequests();
    CPaints paints;
    message->installEventFilter(&paints);
    const auto screenFrame = CScreenPace::kScreenFrame + std::chrono::milliseconds(4);

    std::this_thread::sleep_for(screenFrame);
    f.bar->SetMessageText("Waiting another 1000 msec for weather data");
    SettleLayoutRequests();
    EXPECT_EQ(paints.count, 0) << "the text shown was painted again";

    f.bar->SetMessageText("Timed out waiting for weather data");
    EXPECT_EQ(paints.count, 1) << "a new text is painted at once";
    EXPECT_EQ(f.bar->MessageText(), "Timed out waiting for weather data");

    const auto given = CScreenPace::Clock::now();
    f.bar->SetMessageText("Data collection started");
    if (CScreenPace::Clock::now() - given < CScreenPace::kScreenFrame) {  // a machine busy elsewhere may stop us
        EXPECT_EQ(paints.count, 1) << "within a screen frame the text waits for the loop";
    }
    std::this_thread::sleep_for(screenFrame);
    f.bar->SetMessageText("Data collection started");
    EXPECT_EQ(paints.count, 2) << "the waiting text is painted at once";
    EXPECT_EQ(f.bar->MessageText(), "Data collection started");
    SettleLayoutRequests();
    EXPECT_EQ(paints.count, 2);
}

// The message pane draws a text it showed before from a kept layout: every text looks as the
// label itself paints it (the label's own paint under a style that only passes Fusion's
// through), in the bar's row and in a larger font, and so do the texts the label always lays
// out itself (two lines, rich text, right to left).
TEST(MainFrameStatusBar, MessagesLookAsTheLabelPaintsThem)
{
    BarFixture f;
    auto* message = f.bar->findChild<QLabel*>("MessagePane");
    ASSERT_TRUE(message);
    ASSERT_STREQ(message->style()->metaObject()->className(), "QFusionStyle");
    QProxyStyle* passing = new QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    passing->setParent(&f.window);
    const auto asTheLabelPaints = [&] {
        message->setStyle(passing);
        message->setAutoFillBackground(true);  // as in Fusion
        const QImage image = message->grab().toImage();
        message->setStyle(QApplication::style());
        return image;
    };
    const char* texts[] = {"Data collection complete", "Starting data collection for frame 23 ...",
                           "Temp\u00e9rature 20 \u00b0C", "Data collection complete", "First line\nsecond line",
                           "<b>Rich</b> text", "\u05e9\u05dc\u05d5\u05dd", "Frame 24: 3 raw scans discarded", ""};
    for (int round = 0; round < 2; ++round) {
        for (const char* text : texts) {
            f.bar->SetMessageText(QString::fromUtf8(text));
            SettleLayoutRequests();
            const QImage drawn = message->grab().toImage();
            EXPECT_EQ(drawn, asTheLabelPaints()) << text << " round " << round;
            EXPECT_EQ(message->grab().toImage(), drawn) << text << " drawn again from the kept layout";
        }
        QFont larger = f.bar->font();
        larger.setPointSize(larger.pointSize() + 5);
        f.bar->setFont(larger);
        SettleLayoutRequests();
    }
}

// A new message paints the pane alone, not the bar and the window under it as well, and the
// window looks as it does when the bar's background shows through the pane.
TEST(MainFrameStatusBar, AMessagePaintsThePaneAlone)
{
    BarFixture f;
    auto* message = f.bar->findChild<QLabel*>("MessagePane");
    ASSERT_TRUE(message);
    f.bar->SetMessageText("Starting data collection for frame 1 ...");
    SettleLayoutRequests();
    CPaints pane, bar, window;
    message->installEventFilter(&pane);
    f.bar->installEventFilter(&bar);
    f.window.installEventFilter(&window);
    for (const char* text : {"Data collection started", "Data collection complete", "Processing started for frame 1"}) {
        f.bar->SetMessageText(text);
        SettleLayoutRequests();
    }
    EXPECT_GE(pane.count, 1);
    EXPECT_EQ(bar.count, 0);
    EXPECT_EQ(window.count, 0);

    message->removeEventFilter(&pane);
    f.bar->removeEventFilter(&bar);
    f.window.removeEventFilter(&window);
    const QImage shown = f.window.grab().toImage();
    // What those paints left on the screen is the whole window painted at once (the pane's
    // frame included).
    const QImage screen = f.window.screen()->grabWindow(f.window.winId()).toImage().convertToFormat(shown.format());
    ASSERT_EQ(screen.size(), shown.size());
    EXPECT_EQ(screen, shown);
    message->setAutoFillBackground(false);
    EXPECT_EQ(f.window.grab().toImage(), shown);
}

// An outcome stays on the pane through routine progress until its hold ends; the last routine
// text given meanwhile then shows. Another outcome takes its place at once.
TEST(MainFrameStatusBar, AnOutcomeStaysUntilItsHoldEnds)
{
    BarFixture f;
    const QString cancelled = "Close cancelled; the run goes on where it stopped, in the same files.";
    f.bar->SetOutcomeHold(std::chrono::hours(1));
    f.bar->SetOutcomeText(cancelled);
    EXPECT_TRUE(f.bar->IsOutcomeHeld());
    f.bar->SetMessageText("Starting data collection for frame 8 ...");
    f.bar->SetMessageText(QString::fromUtf8("Moving positioner to 123.500 az\u2026"));
    QApplication::processEvents();
    EXPECT_EQ(f.bar->MessageText(), cancelled) << "routine progress replaced the outcome";

    const QString saved = "Saved: run.rlt";
    f.bar->SetOutcomeHold(std::chrono::milliseconds(20));
    f.bar->SetOutcomeText(saved);
    EXPECT_EQ(f.bar->MessageText(), saved) << "an outcome replaces another at once";
    f.bar->SetMessageText("Data collection started");
    EXPECT_EQ(f.bar->MessageText(), saved);
    // The hold ends by its timer: the routine text given during it shows then, not before.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.bar->IsOutcomeHeld(); }, 60000));
    EXPECT_EQ(f.bar->MessageText(), "Data collection started");
    f.bar->SetMessageText("Data collection complete");
    EXPECT_EQ(f.bar->MessageText(), "Data collection complete") << "no hold after it ends";
}

// A message wider than the pane ends with an ellipsis and is whole in the pane's tip, drawn from
// its kept layout or by the label itself; one that fits has no tip.
TEST(MainFrameStatusBar, ACutMessageEndsWithAnEllipsisAndIsWholeInItsTip)
{
    BarFixture f;
    auto* message = f.bar->findChild<QLabel*>("MessagePane");
    ASSERT_TRUE(message);
    QProxyStyle* passing = new QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    passing->setParent(&f.window);
    const QString notExited =
        "Not exited: frame processing goes on; click Stop, then exit once \"All operations stopped\" shows.";
    const QString shortText = "Data collection complete";
    for (const bool ownPaint : {false, true}) {
        message->setStyle(ownPaint ? static_cast<QStyle*>(passing) : QApplication::style());
        for (const QString& text : {notExited, shortText}) {
            f.bar->SetMessageText(text);
            SettleLayoutRequests();
            const QImage drawn = message->grab().toImage();
            const bool cut = text == notExited;
            const std::string what = text.toStdString() + (ownPaint ? " (the label's paint)" : " (kept layout)");
            EXPECT_EQ(f.bar->MessageText(), text) << what;
            EXPECT_EQ(f.bar->ShownMessageText().endsWith(QChar(0x2026)), cut) << what << ": " << f.bar->ShownMessageText().toStdString();
            EXPECT_EQ(f.bar->MessageTip(), cut ? text : QString()) << what;
            EXPECT_TRUE(text.startsWith(cut ? f.bar->ShownMessageText().chopped(1) : f.bar->ShownMessageText())) << what;
            EXPECT_LE(message->fontMetrics().horizontalAdvance(f.bar->ShownMessageText()), message->contentsRect().width()) << what;
            if (cut && !ownPaint) {
                QDir().mkpath(QStringLiteral(SORVANE_TEST_BUILD_DIR "/artifacts"));
                EXPECT_TRUE(f.window.grab().save(QStringLiteral(SORVANE_TEST_BUILD_DIR "/artifacts/status_bar_cut_message.png")));
            }
        }
    }
    message->setStyle(QApplication::style());
}
