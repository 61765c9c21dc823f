// The liquid-nitrogen controller against colvey-sim.

#include "devices/site/liquid_nitrogen_controller.h"
#include "platform/settings_store.h"
#include "tests/devices/integration/bus_test_support.h"

#include <cmath>
#include <csignal>
#include <optional>
#include <regex>

namespace {

using S = CLiquidNitrogenController;

class Ln2Bus : public BusTestBase {
protected:
    void SetUp() override
    {
        BusTestBase::SetUp();
        // A fast controller: ten times the computer's clock, 2 % a (simulated) second, so one
        // fill pulse (at most 10 s) fills the dewar. A pulse that ended short of full would
        // start a second one, and a dewar that fills within the wait for the start looks to the
        // station like a fill that did not start.
        WriteSimIni("colvey.ini", "[Simulator]\nTimeScale=10\n[Colvey]\nDetectorLevel=8\nSupplyLevel=80\n"
                                  "FillRate=2\nCommandDelayMs=200\n");
        WriteMachineProfileInt("LiquidNitrogenController", "NumberOfSecondsToFill", 10);
        WriteMachineProfileInt("LiquidNitrogenController", "NumberOfSecondsToWait", 1);
    }
    void TearDown() override
    {
        ln2.reset();
        EXPECT_TRUE(WaitUntil([] { return !ServerRunning("Colvey"); }, kServerEndMs)) << "released with the device";
        BusTestBase::TearDown();
    }
    S& Device()
    {
        if (!ln2) ln2 = std::make_unique<S>(dispatch, services);
        return *ln2;
    }
    int Step() { return Device().DoFillCycleStep(false, nullptr, timer, false); }
    // A step as a live document runs it: its answers asked without waiting, the step run with
    // stop once they are in, and again with each answer it waits for (a fill command's). Until
    // then meanwhile runs; the result stays empty when the step never ran (within waitMs).
    std::optional<int> PolledStep(bool stop = false, const std::function<void()>& meanwhile = {}, int waitMs = 10000)
    {
        auto result = std::make_shared<std::optional<int>>();
        QElapsedTimer asking;
        asking.start();
        Device().PollStepLater(false, [this, result, stop] { *result = Device().DoFillCycleStep(false, nullptr, timer, stop); });
        askedMs = asking.elapsed();
        if (meanwhile) meanwhile();
        WaitUntil([&] { return result->has_value() && **result != S::kStepAsked; }, waitMs);
        return *result;
    }
    // A cycle as a live document runs it: each step's readings asked ahead, the step run with
    // them and again with each answer it waits for, the next step after the delay it asked for,
    // until the cycle is over (-1: not within limitMs). longestCallMs: the longest a call of the
    // device held its caller.
    int PolledCycle(qint64& longestCallMs, int limitMs = 30000)
    {
        longestCallMs = 0;
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < limitMs) {
            auto result = std::make_shared<std::optional<int>>();
            timer.last = -1;
            const auto timed = [&longestCallMs](const std::function<void()>& call) {
                QElapsedTimer held;
                held.start();
                call();
                longestCallMs = std::max(longestCallMs, held.elapsed());
            };
            timed([&] {
                Device().PollStepLater(false, [this, result, timed] {
                    timed([&] { *result = Device().DoFillCycleStep(false, nullptr, timer, false); });
                });
            });
            if (!WaitUntil([&] { return result->has_value() && **result != S::kStepAsked; }, limitMs)) return -1;
            if (**result == S::kCycleOver) return S::kCycleOver;
            QElapsedTimer pause;
            pause.start();
            WaitUntil([&] { return pause.elapsed() >= timer.last; }, timer.last + 1000);
        }
        return -1;
    }
    // Each line appears in the log after the one before it.
    ::testing::AssertionResult LoggedInOrder(const std::vector<std::string>& lines) const
    {
        auto from = journal.log.begin();
        for (const std::string& line : lines) {
            from = std::find_if(from, journal.log.end(), [&](const std::string& l) { return l.find(line) != std::string::npos; });
            if (from == journal.log.end()) return ::testing::AssertionFailure() << "not logged in order: " << line;
        }
        return ::testing::AssertionSuccess();
    }
    // The status log with the lengths of waits blanked (they differ from run to run).
    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : journal.log) lines.push_back(std::regex_replace(line, std::regex("Waited [0-9]+"), "Waited #"));
        return lines;
    }
    std::vector<double> Levels()
    {
        const QDBusMessage reply = Control("Colvey", "GetLevels");
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return {reply.arguments().value(0).toDouble(), reply.arguments().value(1).toDouble()};
    }

    std::unique_ptr<S> ln2;
    IDispatchFactory* dispatch = &bus;
    qint64 askedMs = 0;
};

TEST_F(Ln2Bus, AFillRaisesTheDetectorLevelAndDrainsTheSupply)
{
    ASSERT_TRUE(Device().AttachServer());
    ASSERT_TRUE(Device().Connect());
    const int result = RunSteps([&](IDeviceStepTimer& t) { return Device().DoFillCycleStep(false, nullptr, t, false); },
                                [](int r) { return r == S::kCycleOver; }, 60000);
    EXPECT_EQ(result, S::kCycleOver);
    EXPECT_TRUE(Shown("Liquid nitrogen fill started"));
    EXPECT_TRUE(Shown("Detector dewar full at check after fill")) << ShownTexts();
    EXPECT_GE(Device().GetDetectorLevel(), 95.0f);
    EXPECT_EQ(Device().GetDeviceStatus(), S::kStatusNormal);
    const std::vector<double> levels = Levels();
    EXPECT_GE(levels[0], 95.0);
    EXPECT_LT(levels[1], 75.0) << "the supply gave what the detector got";
    EXPECT_GE(Control("Colvey", "GetFillRequests").arguments().value(0).toInt(), 1);
}

TEST_F(Ln2Bus, ACommandThatNeverCompletesIsACommunicationFailure)
{
    ASSERT_TRUE(Device().AttachServer());
    ASSERT_TRUE(Device().Connect());
    ASSERT_EQ(Control("Colvey", "SetFault", {"never-complete", true}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Step(), S::kCycleOver);
    EXPECT_TRUE(Shown("Ln2 Controller communication failure"));
    EXPECT_TRUE(journal.Has("Waited 15")) << "a wait of 1.5 s (and the last question)";
    EXPECT_EQ(Device().GetDeviceStatus(), S::kStatusCommunicationFailure);
    EXPECT_EQ(Device().GetIndicatorColor(), kDeviceRed);
    EXPECT_NE(std::find(displays.refreshed.begin(), displays.refreshed.end(), kLiquidNitrogenController),
              displays.refreshed.end());
}

TEST_F(Ln2Bus, AServerThatCannotStartIsReported)
{
    WriteSimIni("colvey.ini", "[Simulator]\nStartFailure=true\n");
    EXPECT_FALSE(Device().AttachServer());
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << "the device shows nothing itself";
    EXPECT_EQ(ReportBoxTexts(Device().Report()),
              std::vector<std::string>{"Attaching to the liquid nitrogen controller server failed."});
    EXPECT_TRUE(journal.Has("Attaching to the liquid nitrogen controller server failed. org.freedesktop.DBus.Error."));
}

TEST_F(Ln2Bus, ARefusedCallIsTheDevicesFailureAndTheNextStepBringsNormalBack)
{
    ASSERT_TRUE(Device().AttachServer());
    ASSERT_TRUE(Device().Connect());
    WriteSimIni("colvey.ini", "[Simulator]\nTimeScale=10\n[Colvey]\nDetectorLevel=60\n");
    ASSERT_EQ(Control("Colvey", "SetMethodFault", {"GetDetectorLevel", "refuse", 0}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Step(), S::kCycleOver);
    EXPECT_EQ(Device().GetDeviceStatus(), S::kStatusCommunicationFailure);
    EXPECT_TRUE(journal.Has("Liquid nitrogen controller server failed: Sorvane.Simulator.Error.Refused: "
                            "GetDetectorLevel refused by the simulator"));
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());
    EXPECT_TRUE(WaitUntil([] { return !ServerRunning("Colvey"); }, kServerEndMs)) << "its document was released";

    EXPECT_EQ(Step(), S::kCycleOver) << "60 % needs no fill";
    EXPECT_EQ(Device().GetDeviceStatus(), S::kStatusNormal);
    EXPECT_TRUE(Device().IsConnected());
    EXPECT_FLOAT_EQ(std::round(Device().GetDetectorLevel()), 60.0f);
}

TEST_F(Ln2Bus, ASlowCallTimesOut)
{
    CBusDispatchFactory quick(1000);
    dispatch = &quick;
    // The server's start is not the call that times out: on a loaded machine it takes longer than
    // the limit (and a start cut short would leave the server to come up under the next test).
    ASSERT_TRUE(ServerStarted("Colvey"));
    ASSERT_TRUE(Device().AttachServer());
    ASSERT_TRUE(Device().Connect());
    ASSERT_EQ(Control("Colvey", "SetMethodFault", {"ReadStateValues", "slow", 2500}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Step(), S::kCycleOver);
    EXPECT_EQ(Device().GetDeviceStatus(), S::kStatusCommunicationFailure);
    EXPECT_TRUE(journal.Has("Liquid nitrogen controller server failed: org.freedesktop.DBus.Error.NoReply"));
}

TEST_F(Ln2Bus, AKilledServerTurnsRedAndReactivationBringsNormalBack)
{
    WriteSimIni("colvey.ini", "[Colvey]\nDetectorLevel=60\n");
    ASSERT_TRUE(Device().AttachServer());
    ASSERT_TRUE(Device().Connect());
    EXPECT_EQ(Step(), S::kCycleOver);
    EXPECT_EQ(Device().GetDeviceStatus(), S::kStatusNormal);
    const uint pid = ServerProcessId("Colvey");
    ASSERT_GT(pid, 0u);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    ASSERT_TRUE(WaitUntil([] { return !ServerRunning("Colvey"); }, kServerEndMs));

    EXPECT_EQ(Step(), S::kCycleOver);
    EXPECT_EQ(Device().GetDeviceStatus(), S::kStatusCommunicationFailure);
    EXPECT_EQ(Device().GetIndicatorColor(), kDeviceRed);
    EXPECT_EQ(Device().GetStatusText(), "Communication failure");
    EXPECT_EQ(Step(), S::kCycleOver);
    EXPECT_EQ(Device().GetDeviceStatus(), S::kStatusNormal);
    EXPECT_EQ(Device().GetIndicatorColor(), kDeviceDarkGreen);
}

// A step's state values come in one call after the reading is complete; a server without the
// whole-state method (an older peer) is asked value by value, with the same values.
TEST_F(Ln2Bus, AStepsStateValuesComeInOneCallOrOneAValueFromAServerWithoutIt)
{
    WriteSimIni("colvey.ini", "[Simulator]\nTimeScale=10\n[Colvey]\nDetectorLevel=60\nSupplyLevel=70\n"
                              "DetectorLossRate=3\nSupplyLossRate=1\n");
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "GetStateValues" : "one call a value");
        ASSERT_TRUE(Device().AttachServer());
        ASSERT_TRUE(Device().Connect());
        if (!whole) {
            ASSERT_EQ(Control("Colvey", "SetMethodFault", {"GetStateValues", "absent", 0}).type(),
                      QDBusMessage::ReplyMessage);
        }
        EXPECT_EQ(Step(), S::kCycleOver) << "60 % needs no fill";
        EXPECT_EQ(Device().GetDeviceStatus(), S::kStatusNormal);
        EXPECT_EQ(std::round(Device().GetDetectorLevel()), 60.0f);
        EXPECT_EQ(std::round(Device().GetSupplyLevel()), 70.0f);
        EXPECT_FLOAT_EQ(Device().GetDetectorLossRate(), 3.0f);
        EXPECT_FLOAT_EQ(Device().GetSupplyLossRate(), 1.0f);
        EXPECT_TRUE(Device().IsProbe2ReportedValid());
        EXPECT_EQ(MethodCalls("Colvey", "GetStateValues"), 1);
        EXPECT_EQ(MethodCalls("Colvey", "GetDetectorLevel"), whole ? 0 : 1);
        EXPECT_EQ(MethodCalls("Colvey", "IsProbe2Valid"), whole ? 0 : 1);
        EXPECT_EQ(Step(), S::kCycleOver);
        EXPECT_EQ(MethodCalls("Colvey", "GetStateValues"), whole ? 2 : 1) << "the next step reads again";
        ln2.reset();
        ASSERT_TRUE(WaitUntil([] { return !ServerRunning("Colvey"); }, kServerEndMs));
    }
}

// A step whose answers were asked without waiting decides as the blocking step does, a failure
// among them included: the same result, status and log lines in the same order.
TEST_F(Ln2Bus, APolledStepEndsAsTheBlockingStepEnds)
{
    struct Case {
        const char* name;
        const char* method; // refused by the simulator (none: a fault of the model)
        const char* fault;
    } cases[] = {
        {"answers", nullptr, nullptr},
        {"read refused", "ReadStateValues", nullptr},
        {"completion refused", "IsCommandComplete", nullptr},
        {"level refused", "GetDetectorLevel", nullptr},
        {"never complete", nullptr, "never-complete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> logs[2];
        int results[2] = {}, statuses[2] = {};
        float levels[2] = {};
        for (const bool polled : {false, true}) {
            WriteSimIni("colvey.ini", "[Simulator]\nTimeScale=10\n[Colvey]\nDetectorLevel=60\nCommandDelayMs=30\n");
            ASSERT_TRUE(Device().AttachServer());
            ASSERT_TRUE(Device().Connect());
            if (c.method)
                ASSERT_EQ(Control("Colvey", "SetMethodFault", {c.method, "refuse", 0}).type(), QDBusMessage::ReplyMessage);
            if (c.fault) ASSERT_EQ(Control("Colvey", "SetFault", {c.fault, true}).type(), QDBusMessage::ReplyMessage);
            journal.log.clear();
            results[polled] = polled ? PolledStep().value_or(-1) : Step();
            statuses[polled] = Device().GetDeviceStatus();
            levels[polled] = std::round(Device().GetDetectorLevel());
            logs[polled] = LogLines();
            ln2.reset();
            ASSERT_TRUE(WaitUntil([] { return !ServerRunning("Colvey"); }, kServerEndMs));
        }
        EXPECT_EQ(results[1], results[0]);
        EXPECT_EQ(statuses[1], statuses[0]);
        EXPECT_EQ(levels[1], levels[0]);
        EXPECT_EQ(logs[1], logs[0]);
        EXPECT_FALSE(logs[0].empty());
    }
}

// With the controller slow to answer, asking for a step's readings returns at once; the step
// runs once they are in.
TEST_F(Ln2Bus, AStepsReadingsAreAskedWithoutWaiting)
{
    WriteSimIni("colvey.ini", "[Simulator]\nTimeScale=10\n[Colvey]\nDetectorLevel=60\n");
    ASSERT_TRUE(Device().AttachServer());
    ASSERT_TRUE(Device().Connect());
    ASSERT_TRUE(SlowMethods("Colvey", {"ReadStateValues", "IsCommandComplete", "AreStateValuesValid", "GetStateValues"}, 300));
    EXPECT_EQ(PolledStep(), S::kCycleOver);
    EXPECT_LT(askedMs, 150) << "the questions waited for the server";
    EXPECT_EQ(Device().GetDeviceStatus(), S::kStatusNormal);
    EXPECT_EQ(std::round(Device().GetDetectorLevel()), 60.0f);
    EXPECT_EQ(MethodCalls("Colvey", "GetStateValues"), 1);
}

// Answers that come once the step no longer waits for them: a close ends the cycle (nothing is
// decided on them), the device's end drops them, a Stop ends the step as it ended before, and a
// failure of another call meanwhile leaves the step to attach again and read anew.
TEST_F(Ln2Bus, AnswersThatComeAfterACloseAStopOrAFailure)
{
    struct Case {
        const char* name;
        bool stop;
        std::function<void()> meanwhile;
        bool stepRuns;
        int status;         // after the answers came
        bool readingsValid; // the step stored readings
        int fillState;
        const char* logged; // a line of the status log (none: no check)
    } cases[] = {
        {"close", false, [this] { Device().StopFillOnClose(); }, false, S::kStatusNone, false, S::kIdle, nullptr},
        {"device gone", false, [this] { ln2.reset(); }, false, -1, false, S::kIdle, nullptr},
        {"stop", true, {}, true, S::kStatusNone, false, S::kIdle, nullptr},
        {"failure meanwhile",
         false,
         [this] {
             ASSERT_EQ(Control("Colvey", "SetMethodFault", {"IsInitialized", "refuse", 0}).type(), QDBusMessage::ReplyMessage);
             EXPECT_FALSE(Device().Connect());
             EXPECT_EQ(Device().GetDeviceStatus(), S::kStatusCommunicationFailure);
             Control("Colvey", "ClearFaults");
         },
         true, S::kStatusNormal, true, S::kDecide, "Liquid nitrogen controller server is back."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSimIni("colvey.ini", "[Simulator]\nTimeScale=10\n[Colvey]\nDetectorLevel=60\n");
        ASSERT_TRUE(Device().AttachServer());
        ASSERT_TRUE(Device().Connect());
        ASSERT_EQ(Control("Colvey", "SetMethodFault", {"ReadStateValues", "slow", 300}).type(), QDBusMessage::ReplyMessage);
        journal.log.clear();
        const std::optional<int> result = PolledStep(c.stop, c.meanwhile, 1500);
        EXPECT_EQ(result.has_value(), c.stepRuns);
        if (c.stepRuns) {
            EXPECT_EQ(*result, S::kCycleOver);
        }
        if (ln2) {
            EXPECT_EQ(Device().GetDeviceStatus(), c.status) << ShownTexts();
            EXPECT_EQ(Device().AreReadingsValid(), c.readingsValid);
            EXPECT_EQ(Device().GetFillState(), c.fillState);
        }
        if (c.stop) {
            EXPECT_TRUE(Shown("Liquid nitrogen fill aborted"));
        }
        if (c.logged) {
            EXPECT_TRUE(journal.Has(c.logged)) << testing::PrintToString(journal.log);
        }
        ln2.reset();
        ASSERT_TRUE(WaitUntil([] { return !ServerRunning("Colvey"); }, kServerEndMs));
    }
}

// A fill's start and stop commands, the fill status read again once a fill is seen starting,
// and the reattach after a failure are asked without waiting: with the calls slow, no call of
// the device holds its caller, and the cycle ends as the blocking one does.
TEST_F(Ln2Bus, AFillsCommandsAndAReattachAreAskedWithoutWaiting)
{
    constexpr int kSlowMs = 300;
    struct Case {
        const char* name;
        QString ini;
        std::function<void()> before; // once attached and connected
        std::vector<std::string> logged;
        float level; // the detector's level after the cycle, at least
        int fillState;
    };
    const QString slow = QString::number(kSlowMs);
    const Case cases[] = {
        {"fill start and stop",
         "[Simulator]\nTimeScale=10\n[Colvey]\nDetectorLevel=8\nSupplyLevel=80\nFillRate=2\nCommandDelayMs=20\n"
         "[MethodFaults]\nSetFillStatus=slow:" + slow + "\nGetFillStatus=slow:" + slow + "\n",
         {},
         {"Commanded liquid nitrogen fill to start for cycle 1", "Liquid nitrogen fill started",
          "Detector dewar is full", "SetFillStatus succeeded on attempt 1", "Stopped liquid nitrogen fill",
          "Detector dewar full at check after fill"},
         95.0f, S::kIdle},
        {"reattach",
         "[Simulator]\nTimeScale=10\n[Colvey]\nDetectorLevel=60\nCommandDelayMs=20\n[MethodFaults]\n"
         "CreateDocument=slow:" + slow + "\nIsInitialized=slow:" + slow + "\nInitialize=slow:" + slow + "\n",
         [this] {
             // A refused reading drops the driver, and the server goes with its document.
             ASSERT_EQ(Control("Colvey", "SetMethodFault", {"ReadStateValues", "refuse", 0}).type(), QDBusMessage::ReplyMessage);
             ASSERT_EQ(Step(), S::kCycleOver);
             ASSERT_EQ(Device().GetDeviceStatus(), S::kStatusCommunicationFailure);
             ASSERT_TRUE(WaitUntil([] { return !ServerRunning("Colvey"); }, kServerEndMs));
         },
         {"Liquid nitrogen controller server is back.", "Detector dewar: "},
         59.5f, S::kDecide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSimIni("colvey.ini", c.ini);
        WriteMachineProfileInt("LiquidNitrogenController", "NumberOfSecondsToFill", 10);
        WriteMachineProfileInt("LiquidNitrogenController", "NumberOfSecondsToWait", 1);
        ASSERT_TRUE(Device().AttachServer());
        ASSERT_TRUE(Device().Connect());
        if (c.before) c.before();
        journal.log.clear();
        qint64 longestCallMs = 0;
        EXPECT_EQ(PolledCycle(longestCallMs), S::kCycleOver) << testing::PrintToString(journal.log);
        RecordProperty(std::string("longestCallMs ") + c.name, static_cast<int>(longestCallMs));
        EXPECT_LT(longestCallMs, kSlowMs / 2) << "a call of the device waited for the server";
        EXPECT_TRUE(LoggedInOrder(c.logged)) << testing::PrintToString(journal.log);
        EXPECT_EQ(Device().GetDeviceStatus(), S::kStatusNormal);
        EXPECT_EQ(Device().GetFillState(), c.fillState);
        EXPECT_GE(Device().GetDetectorLevel(), c.level);
        ln2.reset();
        ASSERT_TRUE(WaitUntil([] { return !ServerRunning("Colvey"); }, kServerEndMs));
    }
}

// A fill's start command is on its way when the step is left: a close ends the cycle and stops
// the valve (the answer decides nothing), the device's end does the same, a Stop lets the step
// finish and the next step aborts the fill, another call's failure ends the cycle once.
TEST_F(Ln2Bus, AFillCommandsAnswerAfterACloseAStopOrAFailure)
{
    // The Stop as the live document's run has it when the step goes on.
    bool stopRequested = false;
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        int result; // of the step once the answer came (kStepAsked: it never went on)
        int fillState;
        int status;
        const char* logged;    // a line of the status log
        const char* notLogged; // one that must not be there (none: no check)
    } cases[] = {
        {"close", [this] { Device().StopFillOnClose(); }, S::kStepAsked, S::kIdle, S::kStatusNormal,
         "Liquid nitrogen fill stopped since the fill cycle was ended", "Commanded liquid nitrogen fill"},
        {"device gone", [this] { ln2.reset(); }, S::kStepAsked, -1, -1,
         "Liquid nitrogen fill stopped since the fill cycle was ended", "Commanded liquid nitrogen fill"},
        {"stop", [&] { stopRequested = true; }, S::kStepAgain, S::kWaitForStart, S::kStatusNormal,
         "Commanded liquid nitrogen fill to start for cycle 1", nullptr},
        {"failure meanwhile",
         [this] {
             ASSERT_EQ(Control("Colvey", "SetMethodFault", {"IsInitialized", "refuse", 0}).type(), QDBusMessage::ReplyMessage);
             EXPECT_FALSE(Device().Connect());
         },
         S::kCycleOver, S::kIdle, S::kStatusCommunicationFailure,
         "Liquid nitrogen controller server failed: Sorvane.Simulator.Error.Refused: IsInitialized",
         "Commanded liquid nitrogen fill"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSimIni("colvey.ini", "[Simulator]\nTimeScale=10\n[Colvey]\nDetectorLevel=8\nCommandDelayMs=20\n"
                                  "[MethodFaults]\nSetFillStatus=slow:300\n");
        ASSERT_TRUE(Device().AttachServer());
        ASSERT_TRUE(Device().Connect());
        journal.log.clear();
        auto result = std::make_shared<std::optional<int>>();
        stopRequested = false;
        const bool stop = std::string(c.name) == "stop";
        Device().PollStepLater(false, [this, result, &stopRequested] {
            *result = Device().DoFillCycleStep(false, nullptr, timer, stopRequested);
        });
        ASSERT_TRUE(WaitUntil([&] { return result->has_value(); }, kAnswerMs));
        ASSERT_EQ(**result, S::kStepAsked) << "the start is on its way";
        if (c.meanwhile) c.meanwhile();
        // The answer (a slow call of 300 ms) within the wait for a loaded machine; a step that must
        // never go on is watched past the answer's time.
        WaitUntil([&] { return **result != S::kStepAsked; }, c.result == S::kStepAsked ? 1500 : kAnswerMs);
        EXPECT_EQ(**result, c.result);
        if (ln2) {
            EXPECT_EQ(Device().GetFillState(), c.fillState);
            EXPECT_EQ(Device().GetDeviceStatus(), c.status);
        }
        EXPECT_TRUE(journal.Has(c.logged)) << testing::PrintToString(journal.log);
        if (c.notLogged) {
            EXPECT_FALSE(journal.Has(c.notLogged)) << testing::PrintToString(journal.log);
        }
        EXPECT_EQ(std::count_if(journal.log.begin(), journal.log.end(),
                                [](const std::string& l) { return l.find("server failed") != std::string::npos; }),
                  std::string(c.name) == "failure meanwhile" ? 1 : 0);
        if (stop) {
            // The next step sees the Stop: the fill is aborted and the valve told to stop.
            const std::optional<int> next = PolledStep(true);
            EXPECT_EQ(next, S::kCycleOver);
            EXPECT_TRUE(Shown("Liquid nitrogen fill aborted"));
            EXPECT_EQ(Device().GetFillState(), S::kIdle);
            EXPECT_EQ(MethodCalls("Colvey", "SetFillStatus"), 2) << "started, then stopped";
        }
        if (ln2 && std::string(c.name) == "close") {
            EXPECT_EQ(MethodCalls("Colvey", "SetFillStatus"), 2) << "started, then stopped";
        }
        ln2.reset();
        ASSERT_TRUE(WaitUntil([] { return !ServerRunning("Colvey"); }, kServerEndMs));
    }
}

} // namespace

