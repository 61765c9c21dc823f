/*
 * Checks the controller's own behaviour outside the fill cycle: colour and tip, settings and their
 * ranges, connecting, fill requests with retries, and loss rates. Display tests feed status and
 * levels straight into a device without a server; request tests go through the fake server and
 * read its recorded calls. Waiting is measured on the manual clock, so the tests check exact pause
 * times.
 */
#include "devices/site/liquid_nitrogen_controller.h"

#include "platform/settings_store.h"
#include "tests/devices/site/device_test_support.h"

#include <gtest/gtest.h>

namespace {

class LiquidNitrogenControllerTest : public CLn2TestBase, public testing::Test {};

// The supply reading counts only when it was given, reported valid and the probe is set as
// connected; otherwise the tip has the status line alone. Below 1 % the supply is empty and red,
// from 1 % to below the default warning level of 5 % it is low and yellow, and at exactly 5 % it
// has no mark. A failed status stays red over a low supply: status 2 with 3 % gives red, not
// yellow.
TEST_F(LiquidNitrogenControllerTest, ColourAndTipFollowTheStatusAndTheSupplyDewar)
{
    struct Case {
        const char* name;
        int status;
        bool readings, probeValid, probeConnected;
        float supply;
        QRgb color;
        const char* labels;
        const char* values;
    } const cases[] = {
        {"no readings", 1, false, true, true, 0.0f, kDeviceDarkGreen, "> Status: ", "Normal"},
        {"empty", 1, true, true, true, 0.5f, kDeviceRed, "> Status: \n> Supply dewar: ", "Normal\n0.50 % (EMPTY)"},
        {"one percent is not empty", 1, true, true, true, 1.0f, kDeviceYellow, "> Status: \n> Supply dewar: ",
         "Normal\n1.00 % (LOW)"},
        {"low", 1, true, true, true, 4.99f, kDeviceYellow, "> Status: \n> Supply dewar: ", "Normal\n4.99 % (LOW)"},
        {"at the warning level", 1, true, true, true, 5.0f, kDeviceDarkGreen, "> Status: \n> Supply dewar: ",
         "Normal\n5.00 %"},
        {"low but failed", 2, true, true, true, 3.0f, kDeviceRed, "> Status: \n> Supply dewar: ",
         "Communication failure\n3.00 % (LOW)"},
        {"probe reported invalid", 1, true, false, true, 0.5f, kDeviceDarkGreen, "> Status: ", "Normal"},
        {"probe not connected", 3, true, true, false, 0.5f, kDeviceRed, "> Status: ", "Device error"},
        {"no status", 0, false, true, true, 50.0f, kDeviceLightGrey, "> Status: ", "N/A"},
        {"fill timed out", 4, false, true, true, 50.0f, kDeviceRed, "> Status: ", "Timed out waiting for fill"},
        {"unknown", 8, false, true, true, 50.0f, kDeviceYellow, "> Status: ", "Unknown status"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLiquidNitrogenController device{&factory, services};
        device.SetConnected(true);
        device.SetDeviceStatus(c.status);
        device.SetProbe2ValuesValid(c.probeConnected);
        // Cases without readings leave the levels unset, which is not the same as a supply of 0 %:
        // the tip then has no supply line.
        if (c.readings) device.SetLevels(c.probeValid, 50.0f, 1.0f, c.supply, 0.5f, 0);
        EXPECT_EQ(device.GetIndicatorColor(), c.color);
        std::string labels, values;
        device.GetStatusTip("> ", labels, values);
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(values, c.values);
        // The same device, now disconnected, must hide its status and supply whatever they were.
        device.SetConnected(false);
        device.GetStatusTip("> ", labels, values);
        EXPECT_EQ(labels, "> Status: ");
        EXPECT_EQ(values, "N/A");
    }
    EXPECT_EQ(ln2.GetShortName(), "LN2");
}

// The edges differ by setting: 0 and 99 are accepted as start level, 1 and 100 as stop level,
// while 0.5 is too low to stop at and 99.5 too high for the warning. A bad value gives the default
// and not the nearest limit: "120" reads as 10, not 99. Text that is no number, such as "ten",
// gives the default as well.
TEST_F(LiquidNitrogenControllerTest, LevelSettingsOutOfRangeReadAsTheirDefaults)
{
    struct Case {
        const char* key;
        const char* stored;
        float expected;
    } const cases[] = {
        {"StartFillLevel", "120", 10.0f},   {"StartFillLevel", "-1", 10.0f},    {"StartFillLevel", "0", 0.0f},
        {"StartFillLevel", "99.000000", 99.0f}, {"StartFillLevel", "ten", 10.0f}, {"StopFillLevel", "0.5", 95.0f},
        {"StopFillLevel", "100", 100.0f},   {"StopFillLevel", "1", 1.0f},       {"Probe2WarningLevel", "99.5", 5.0f},
        {"Probe2WarningLevel", "2.25", 2.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        // Stored before the device is made, so the value is in place whenever the device reads it.
        WriteMachineProfileString("LiquidNitrogenController", c.key, c.stored);
        CLiquidNitrogenController device{&factory, services};
        const std::string key = c.key;
        const float read = key == "StartFillLevel"  ? device.GetStartFillLevel()
                           : key == "StopFillLevel" ? device.GetStopFillLevel()
                                                    : device.GetProbe2WarningLevel();
        EXPECT_FLOAT_EQ(read, c.expected);
        // Removed so that one case's value cannot influence the next.
        DeleteMachineProfileValue("LiquidNitrogenController", c.key);
    }
}

TEST_F(LiquidNitrogenControllerTest, SettingsDefaultMigrateAndAreWrittenAsText)
{
    EXPECT_EQ(ln2.GetCommPort(), 5);
    EXPECT_FLOAT_EQ(ln2.GetStartFillLevel(), 10.0f);
    EXPECT_FLOAT_EQ(ln2.GetStopFillLevel(), 95.0f);
    EXPECT_TRUE(ln2.IsProbe2Connected());
    EXPECT_FLOAT_EQ(ln2.GetProbe2WarningLevel(), 5.0f);

    // These go to the plain profile, not the machine's. A controller made afterwards has to take
    // them over, and the machine profile then holds the text unchanged as "90.5", not rewritten
    // with six decimals.
    WriteProfileString("LiquidNitrogenController", "StopFillLevel", "90.5");
    WriteProfileInt("LiquidNitrogenController", "Probe2ValuesValid", 0);
    CLiquidNitrogenController migrated{&factory, services};
    EXPECT_FLOAT_EQ(migrated.GetStopFillLevel(), 90.5f);
    EXPECT_FALSE(migrated.IsProbe2Connected());
    EXPECT_EQ(GetMachineProfileString("LiquidNitrogenController", "StopFillLevel"), "90.5");

    // Levels are written with six decimals, 12.5 becoming "12.500000", while the port and the
    // probe flag read back as integers. The new values must also hold in the device at once.
    migrated.SetSettings(2, 12.5f, 97.0f, true, 7.0f);
    EXPECT_EQ(GetMachineProfileInt("LiquidNitrogenController", "CommPort", -1), 2);
    EXPECT_EQ(GetMachineProfileString("LiquidNitrogenController", "StartFillLevel"), "12.500000");
    EXPECT_EQ(GetMachineProfileString("LiquidNitrogenController", "StopFillLevel"), "97.000000");
    EXPECT_EQ(GetMachineProfileInt("LiquidNitrogenController", "Probe2ValuesValid", -1), 1);
    EXPECT_EQ(GetMachineProfileString("LiquidNitrogenController", "Probe2WarningLevel"), "7.000000");
    EXPECT_TRUE(migrated.IsProbe2Connected());
}

TEST_F(LiquidNitrogenControllerTest, FillCycleParametersAreAtLeastOne)
{
    CLiquidNitrogenFillCycleParameters defaults;
    defaults.Load();
    EXPECT_EQ(defaults.m_nSecondsToFill, 10);
    EXPECT_EQ(defaults.m_nSecondsToWait, 25);
    EXPECT_EQ(defaults.m_nMaximumConsecutiveCycles, 45);
    EXPECT_EQ(defaults.m_nMaximumTemporallyCloseFills, 3u);
    EXPECT_EQ(defaults.m_nSuppressionDurationMinutes, 240u);
    // 12600 s is 210 minutes, 30 less than the 240 minutes of the duration above.
    EXPECT_EQ(defaults.GetSuppressionThresholdSeconds(), 12600);

    for (const char* key : {"NumberOfSecondsToFill", "NumberOfSecondsToWait", "MaximumNumberOfConsecutiveLn2FillCycles",
                            "MaximumTemporallyCloseFillOperations", "FillOperationSuppressionDurationInMinutes"})
        WriteMachineProfileString("LiquidNitrogenController", key, "0");
    // Overwrites one of the zeros just stored, so both zero and a negative number are seen to read
    // as 1.
    WriteMachineProfileString("LiquidNitrogenController", "NumberOfSecondsToWait", "-4");
    CLiquidNitrogenFillCycleParameters low;
    low.Load();
    EXPECT_EQ(low.m_nSecondsToFill, 1);
    EXPECT_EQ(low.m_nSecondsToWait, 1);
    EXPECT_EQ(low.m_nMaximumConsecutiveCycles, 1);
    EXPECT_EQ(low.m_nMaximumTemporallyCloseFills, 1u);
    EXPECT_EQ(low.m_nSuppressionDurationMinutes, 1u);
    // With the duration down to one minute the threshold is 0 and does not go negative.
    EXPECT_EQ(low.GetSuppressionThresholdSeconds(), 0);

    CLiquidNitrogenFillCycleParameters saved;
    saved.m_nSecondsToFill = 20;
    // Larger than 2147483647, the greatest signed 32-bit value, so saving or loading through a
    // signed int would not bring it back.
    saved.m_nMaximumTemporallyCloseFills = 4000000000u;
    saved.Save();
    CLiquidNitrogenFillCycleParameters read;
    read.Load();
    EXPECT_EQ(read.m_nSecondsToFill, 20);
    EXPECT_EQ(read.m_nMaximumTemporallyCloseFills, 4000000000u) << "the whole unsigned range";
}

TEST_F(LiquidNitrogenControllerTest, SetFillStatusTriesThreeTimesAndWaitsByPolling)
{
    CFakeLn2Dispatch& s = Server();
    s.fillStatus = 1;
    EXPECT_TRUE(ln2.SetFillStatus(3));
    EXPECT_TRUE(journal.Logged("SetFillStatus succeeded on attempt 1"));

    // A stop that finds the valve closed (0) has done its work too.
    s.fillStatus = 0;
    s.stopsFilling = false;
    // The line expected next is the same as before, so the old one has to go or the check would
    // pass on it.
    journal.log.clear();
    EXPECT_TRUE(ln2.SetFillStatus(3));
    EXPECT_TRUE(journal.Logged("SetFillStatus succeeded on attempt 1"));

    // Never complete: three waits of 1.5 s, asking after 1, 2, 4 ... 32 ms and then every 50 ms
    // (7 looks up to 63 ms, 28 more up to 1463 ms, the last at 1500 ms).
    s.commandComplete = false;
    s.fillStatus = 1;
    // Cleared so that the counts below cover this request alone.
    s.calls.clear();
    const int64_t before = clock.PausedMs();
    EXPECT_FALSE(ln2.SetFillStatus(3));
    // Three attempts, each waiting the full 1500 ms on the manual clock: 4500 ms in all.
    EXPECT_EQ(clock.PausedMs() - before, 3 * 1500);
    EXPECT_EQ(s.Count("SetFillStatus"), 3);
    EXPECT_EQ(s.Count("IsCommandComplete"), 3 * 36);
    EXPECT_TRUE(journal.Logged("SetFillStatus to 3 failed after 3 attempts; Fill status = 1"));

    // Complete but the valve stays as it was.
    s.commandComplete = true;
    // The request is accepted and completes, but the status stays 0 where 1 is wanted. Completion
    // alone is not success: the status is checked too, and all three attempts are used up.
    s.startsFilling = false;
    s.fillStatus = 0;
    EXPECT_FALSE(ln2.SetFillStatus(1));
    EXPECT_TRUE(journal.Logged("SetFillStatus to 1 failed after 3 attempts; Fill status = 0"));
}

TEST_F(LiquidNitrogenControllerTest, SetFillStatusSucceedsOnTheAttemptTheServerTakes)
{
    // A controller that refuses the first two requests.
    class CRefusingTwice : public CFakeLn2Dispatch {
    public:
        bool SetFillStatus(short request) override
        {
            // The first two requests are refused here and do not reach the base class, so they are
            // missing from its calls and requests. The third makes asked 3 and goes through.
            return ++asked > 2 && CFakeLn2Dispatch::SetFillStatus(request);
        }
        int asked = 0;
    };
    factory.makeLn2 = [] { return std::make_unique<CRefusingTwice>(); };
    CFakeLn2Dispatch& s = Server();
    s.fillStatus = 1;
    EXPECT_TRUE(ln2.SetFillStatus(3));
    EXPECT_TRUE(journal.Logged("SetFillStatus succeeded on attempt 3"));
    // Connecting does not ask this question, so the single one belongs to the third attempt.
    EXPECT_EQ(s.Count("IsCommandComplete"), 1) << "a refused request is not waited for";
}

TEST_F(LiquidNitrogenControllerTest, ConnectInitializesWithTheCommPort)
{
    ASSERT_TRUE(ln2.AttachServer());
    EXPECT_TRUE(ln2.Connect());
    // The server is asked first and initialized only because it said no; 5 is the default port.
    EXPECT_EQ(factory.ln2->calls, (std::vector<std::string>{"IsInitialized", "Initialize"}));
    EXPECT_EQ(factory.ln2->port, 5);
    // The same fake now answers that it is initialized, so connecting again must not initialize it
    // a second time.
    factory.ln2->calls.clear();
    EXPECT_TRUE(ln2.Connect());
    EXPECT_EQ(factory.ln2->calls, std::vector<std::string>{"IsInitialized"});
}

TEST_F(LiquidNitrogenControllerTest, AttachFailureIsReported)
{
    factory.available = false;
    EXPECT_FALSE(ln2.AttachServer());
    // The message is left in the device's report for its owner to show; ReportedBoxes also checks
    // that the device opened no box itself.
    EXPECT_EQ(ReportedBoxes(ln2.Report()), std::vector<std::string>{"Attaching to the liquid nitrogen controller server failed."});
}

TEST_F(LiquidNitrogenControllerTest, LossRatesKeepTheServersHourlyValueAndGiveADailyOne)
{
    ln2.SetLevels(true, 50.0f, 1.5f, 60.0f, 0.25f, 0);
    EXPECT_FLOAT_EQ(ln2.GetDetectorLossRate(), 1.5f);
    // 24 hours of 1.5 % make 36 %, and for the supply 24 hours of 0.25 % make 6 %.
    EXPECT_FLOAT_EQ(ln2.GetDetectorLossRatePerDay(), 36.0f);
    EXPECT_FLOAT_EQ(ln2.GetSupplyLossRatePerDay(), 6.0f);
}

} // namespace
