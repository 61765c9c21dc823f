// The site devices tell the user through the listener they are made with, in the order the
// user reads it against the status log, and show nothing themselves.

#include "devices/site/liquid_nitrogen_controller.h"
#include "devices/site/positioner.h"
#include "tests/devices/site/device_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Keeps the listener's lines in one sequence with the status log's: "> " a status line that is
// logged too, "- " one that is not, "! " an alert; a log line as it is.
class CSequenceListener : public IDeviceListener {
public:
    explicit CSequenceListener(std::vector<std::string>& sequence) : m_sequence(sequence) {}
    void StatusLine(const std::string& text, bool log) override { m_sequence.push_back((log ? "> " : "- ") + text); }
    void Alert(const std::string& text) override { m_sequence.push_back("! " + text); }

private:
    std::vector<std::string>& m_sequence;
};

class DeviceListenerTest : public CDeviceTestBase, public testing::Test {
public:
    CSequenceListener heard{journal.log};
    CDeviceServices quiet{nullptr, &heard, &clock};
};

TEST_F(DeviceListenerTest, StatusLinesComeBetweenTheDevicesLogLinesAndNothingIsShown)
{
    struct Case {
        const char* name;
        std::function<void(DeviceListenerTest&)> run;
        std::vector<std::string> sequence;
    };
    const Case cases[] = {
        {"a move starts, then its next step logs where the positioner is",
         [](DeviceListenerTest& t) {
             CPositioner positioner{&t.factory, t.quiet};
             ASSERT_TRUE(positioner.AttachServer());
             ASSERT_EQ(positioner.MoveToPositionStep(30.0f, 5.0f, false, t.timer), CPositioner::kMoveInProgress);
             t.clock.Advance(1000);
             ASSERT_EQ(positioner.MoveToPositionStep(30.0f, 5.0f, false, t.timer), CPositioner::kMoveInProgress);
         },
         {"> Moving positioner to 30.000 az, 5.000 el", "Positioner is at 10.000 deg. azimuth, 2.000 deg. elevation"}},
        {"a move without a position waits for it",
         [](DeviceListenerTest& t) {
             CPositioner positioner{&t.factory, t.quiet};
             ASSERT_TRUE(positioner.AttachServer());
             t.factory.positioner->azimuth = 400.0f;
             ASSERT_EQ(positioner.MoveToPositionStep(30.0f, 5.0f, false, t.timer), CPositioner::kMoveInProgress);
         },
         {"Positioner reports no position; its server has not read one from the positioner",
          "Set positioner device status to Device error", "> Waiting for the positioner's position"}},
        {"a low dewar: the level, its log line, then the fill's start",
         [](DeviceListenerTest& t) {
             CLiquidNitrogenController ln2{&t.factory, t.quiet};
             ASSERT_TRUE(ln2.AttachServer());
             t.factory.ln2->levels = {5.0f};
             ASSERT_EQ(ln2.DoFillCycleStep(false, nullptr, t.timer, false), CLiquidNitrogenController::kStepAgain);
         },
         {"- Detector dewar is 5.00 percent full", "Detector dewar: 5.00 % full, losing 1.50 %/hour",
          "Supply dewar: 60.00 % full, losing 0.50 %/hour", "> Starting automatic LN2 fill",
          "> Commanded liquid nitrogen fill to start for cycle 1",
          // The device goes with its fill commanded: it stops it.
          "SetFillStatus succeeded on attempt 1", "Liquid nitrogen fill stopped since the fill cycle was ended"}},
        {"a reading that fails",
         [](DeviceListenerTest& t) {
             CLiquidNitrogenController ln2{&t.factory, t.quiet};
             ASSERT_TRUE(ln2.AttachServer());
             t.factory.ln2->valuesValid = false;
             ASSERT_EQ(ln2.DoFillCycleStep(false, nullptr, t.timer, false), CLiquidNitrogenController::kCycleOver);
         },
         {"> Ln2 Controller communication failure", "Waited 0 msec for command to complete",
          "Set LN2 controller device status to Communication failure"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.log.clear();
        c.run(*this);
        EXPECT_EQ(journal.log, c.sequence);
        EXPECT_EQ(sandbox.recorder.StatusTexts(), std::vector<std::string>{}) << "the device put a status line up itself";
        EXPECT_EQ(Boxes(), std::vector<std::string>{}) << "the device showed a box itself";
    }
}

// Made without a listener (a followed station's devices, a sample), a device keeps the lines that
// are to be logged in the status log and shows nothing.
TEST_F(DeviceListenerTest, WithoutAListenerTheLoggedLinesGoToTheLogAlone)
{
    CPositioner positioner{&factory, CDeviceServices{nullptr, nullptr, &clock}};
    ASSERT_TRUE(positioner.AttachServer());
    ASSERT_EQ(positioner.MoveToPositionStep(30.0f, 5.0f, false, timer), CPositioner::kMoveInProgress);
    EXPECT_TRUE(journal.Logged("Moving positioner to 30.000 az, 5.000 el"));
    EXPECT_TRUE(sandbox.recorder.StatusTexts().empty());
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
