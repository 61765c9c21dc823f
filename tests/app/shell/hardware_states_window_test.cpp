// The hardware states band: shown from two attached followed machines on, at most 32 groups,
// empty places for devices that are not connected, a click that changes the current machine.

#include "app/shell/hardware_states_window.h"

#include "app/shell/remote_view_collection.h"
#include "devices/site/positioner.h"
#include "devices/site/weather_station.h"
#include "platform/settings_store.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// Builds a hardware states window over made-up followed machines and checks when it asks to be
// shown, that its button layout is stored, how it groups the machines and what a click reports.
// Each test makes its own Band, which attaches the first machines of the list up to the count
// asked for. The window asks for the current machine through one callback and reports a choice
// through another, so a test steers it by setting current and reads the result in chosen. Tests
// that look at groups or click on them call Paint first.
struct Band {
    explicit Band(int machines, int attached)
    {
        for (int i = 0; i < machines; ++i) {
            auto entry = std::make_unique<CRemoteViewEntry>();
            entry->key = "/stations/s" + std::to_string(i) + ".rad";
            entry->computerName = "\\\\S" + std::to_string(i);
            // With Band(3, 1) only i = 0 is below 1, so s0 is attached while s1 and s2 are listed
            // but not attached.
            entry->attached = i < attached;
            stations.Add(std::move(entry));
        }
        // Both callbacks capture this, so a Band must stay where it was constructed.
        window = std::make_unique<CHardwareStatesWindow>(
            stations, [this] { return current; }, [this](const std::string& key) { chosen.push_back(key); });
        window->Create();
        window->resize(200, 400);
    }
    void Paint()
    {
        QPixmap picture(window->size());
        QPainter painter(&picture);
        window->OnDraw(painter);
    }
    // Members are destroyed in reverse order: the window goes first, while the stations and
    // strings its callbacks use still exist, and the sandbox goes last.
    CTestSandbox box;
    CRemoteViewCollection stations;
    std::string current = "LocalMachine";
    std::vector<std::string> chosen;
    std::unique_ptr<CHardwareStatesWindow> window;
};

TEST(HardwareStatesWindow, ShownFromTwoAttachedMachines)
{
    struct Case {
        int machines, attached;
        bool shown;
    };
    for (const Case& c : {Case{0, 0, false}, Case{3, 1, false}, Case{2, 2, true}, Case{5, 3, true}}) {
        Band band(c.machines, c.attached);
        // Starts as the opposite of what is expected, so a case passes only if the signal really
        // came, also when it asks for hiding.
        bool wanted = !c.shown;
        QObject::connect(band.window.get(), &CHardwareStatesWindow::VisibilityWanted, [&](bool shown) { wanted = shown; });
        EXPECT_EQ(band.window->UpdateLayout(), c.shown) << c.machines << " " << c.attached;
        EXPECT_EQ(wanted, c.shown);
    }
}

TEST(HardwareStatesWindow, LayoutDefaultsToStackedAndIsStored)
{
    Band band(2, 2);
    EXPECT_EQ(band.window->GetButtonLayout(), 1);
    const int stacked = band.window->GetLayoutWidth();
    band.window->SetButtonLayout(0);
    // The fallback of -1 tells a stored 0 from a value that was never written.
    EXPECT_EQ(GetProfileInt("HardwareStatesWindow", "ButtonLayout", -1), 0);
    EXPECT_GT(band.window->GetLayoutWidth(), stacked) << "side by side is wider";
}

TEST(HardwareStatesWindow, AtMost32GroupsWithEmptyPlacesForDevicesNotConnected)
{
    Band band(33, 33);
    band.stations.Entries()[0]->hardwareState.GetPositioner()->SetConnected(true);
    // The second machine is the current one, so the flag has to follow the key and not simply mark
    // the first group.
    band.current = band.stations.Entries()[1]->key;
    band.Paint();
    const auto& groups = band.window->GetButtonInformation();
    ASSERT_EQ(groups.size(), 32u);
    EXPECT_TRUE(groups[0].buttons[0].isEmpty());
    EXPECT_FALSE(groups[0].buttons[1].isEmpty());
    EXPECT_TRUE(groups[0].buttons[2].isEmpty());
    EXPECT_FALSE(groups[0].current);
    EXPECT_TRUE(groups[1].current);
    EXPECT_LT(groups[0].group.bottom(), groups[1].group.top());
}

TEST(HardwareStatesWindow, ClickingAnotherGroupMakesItCurrentAndTheCurrentOneDoesNothing)
{
    Band band(3, 3);
    band.current = band.stations.Entries()[0]->key;
    band.Paint();
    const auto& groups = band.window->GetButtonInformation();
    ASSERT_EQ(groups.size(), 3u);
    // Group 0 is already current and must add nothing; group 2 adds its key, which leaves exactly
    // one entry in chosen.
    for (int i : {0, 2}) {
        const QPointF at = groups[i].group.center();
        QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(band.window->viewport(), &press);
    }
    EXPECT_EQ(band.chosen, std::vector<std::string>{band.stations.Entries()[2]->key});
}

} // namespace
