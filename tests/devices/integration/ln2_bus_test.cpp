// The liquid-nitrogen controller against colvey-sim.

#include "devices/site/liquid_nitrogen_controller.h"
#include "platform/settings_store.h"
#include "tests/devices/integration/bus_test_support.h"

#include <cmath>
#include <cstdio>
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
        // A fast controller (ten times the computer's clock) with a low dewar whose valve adds
        // nothing until a test sets its fill rate: a dewar that filled within the wait for the
        // fill's start would look to the station like a fill that did not start.
        WriteSimIni("colvey.ini", "[Simulator]\nTimeScale=10\n[Colvey]\nDetectorLevel=8\nSupplyLevel=80\n"
                                  "FillRate=0\nCommandDelayMs=200\n");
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
    // Asks for a step as a live document does: its answers asked without waiting, the step run
    // with stop once they are in, and again with each answer it waits for (a fill command's).
    // What the step returned each time it ran (empty until it ran).
    std::shared_ptr<std::optional<int>> AskStep(bool stop = false)
    {
        auto result = std::make_shared<std::optional<int>>();
        Device().PollStepLater(false, [this, result, stop] { *result = Device().DoFillCycleStep(false, nullptr, timer, stop); });
        return result;
    }
    static bool StepDone(const std::shared_ptr<std::optional<int>>& result)
    {
        return result->has_value() && **result != S::kStepAsked;
    }
    // A step asked for (AskStep) and waited for, the controller's held calls answered once the
    // test has seen their caller still waiting; empty when it never ended.
    std::optional<int> PolledStep(bool stop = false)
    {
        const auto result = AskStep(stop);
        WaitAnswering({"Colvey"}, [&] { return StepDone(result); });
        return *result;
    }
    // A cycle as a live document runs it, step after step until it is over (-1: a step that
    // never ended, or no end within a cycle's number of steps). Each step goes as PolledStep
    // goes; the next one is asked for at once, since what a step decides on is what the
    // controller answers, not how long the document waited before it (the fill's own time limits
    // are set far beyond the test's). Before each step but the first, between runs.
    int PolledCycle(const std::function<void()>& between = {})
    {
        constexpr int kMostSteps = 40;
        for (int step = 0; step < kMostSteps; ++step) {
            if (step > 0 && between) between();
            const std::optional<int> result = PolledStep();
            if (!result || *result == S::kStepAsked) return -1;
            if (*result == S::kCycleOver) return S::kCycleOver;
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
    // The drivers of the tests whose simulator holds answers for as long as the test looks.
    CBusDispatchFactory patientBus{kHeldCallLimitMs};
    IDispatchFactory* dispatch = &bus;
};

// The valve opened once the station has seen the fill running: the dewar fills to the top and
// the controller stops the fill by itself; the station's steps (run at once, since what they
// decide on is what the controller answers) see it full at the check after the fill.
TEST_F(Ln2Bus, AFillRaisesTheDetectorLevelAndDrainsTheSupply)
{
    ASSERT_TRUE(Device().AttachServer());
    ASSERT_TRUE(Device().Connect());
    int result = S::kStepAgain;
    bool opened = false;
    for (int step = 0; step < 40 && result != S::kCycleOver; ++step) {
        result = Step();
        if (opened || Device().GetFillState() != S::kFilling) continue;
        ASSERT_EQ(Control("Colvey", "SetParameter", {QString("FillRate"), 50.0}).type(), QDBusMessage::ReplyMessage);
        opened = true;
        ASSERT_TRUE(WaitUntil([&] { return Levels()[0] >= 100.0; }, kAnswerMs)) << "the dewar never filled";
    }
    EXPECT_EQ(result, S::kCycleOver);
    EXPECT_TRUE(opened) << ShownTexts();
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
    // The whole wait of 1.5 s (and the last question, however long a loaded machine takes).
    long waitedMs = -1;
    for (const std::string& line : journal.log)
        if (const size_t at = line.find("Waited "); at != std::string::npos &&
                                                   std::sscanf(line.c_str() + at, "Waited %ld msec", &waitedMs) == 1)
            break;
    EXPECT_GE(waitedMs, S::kCommandWaitMs) << testing::PrintToString(journal.log);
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
            if (c.method) {
                ASSERT_EQ(Control("Colvey", "SetMethodFault", {c.method, "refuse", 0}).type(), QDBusMessage::ReplyMessage);
            }
            if (c.fault) {
                ASSERT_EQ(Control("Colvey", "SetFault", {c.fault, true}).type(), QDBusMessage::ReplyMessage);
            }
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

// With the controller holding each answer until the test has seen its caller still waiting for
// it, asking for a step's readings returns at once; the step runs once they are in.
TEST_F(Ln2Bus, AStepsReadingsAreAskedWithoutWaiting)
{
    dispatch = &patientBus;
    WriteSimIni("colvey.ini", "[Simulator]\nTimeScale=10\n[Colvey]\nDetectorLevel=60\n");
    ASSERT_TRUE(Device().AttachServer());
    ASSERT_TRUE(Device().Connect());
    ASSERT_TRUE(HoldMethods("Colvey", {"ReadStateValues", "IsCommandComplete", "AreStateValuesValid", "GetStateValues"}));
    EXPECT_EQ(PolledStep(), S::kCycleOver) << Recent();
    EXPECT_TRUE(AnsweredEach(TakeAnswered(), {"ReadStateValues", "IsCommandComplete", "GetStateValues"}));
    EXPECT_EQ(Device().GetDeviceStatus(), S::kStatusNormal);
    EXPECT_EQ(std::round(Device().GetDetectorLevel()), 60.0f);
    EXPECT_EQ(MethodCalls("Colvey", "GetStateValues"), 1);
}

// Answers that come once the step no longer waits for them: a close ends the cycle (nothing is
// decided on them), the device's end drops them, a Stop ends the step as it ended before, and a
// failure of another call meanwhile leaves the step to attach again and read anew. The
// controller holds the step's reading until what happens meanwhile is over.
TEST_F(Ln2Bus, AnswersThatComeAfterACloseAStopOrAFailure)
{
    dispatch = &patientBus;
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
             // The server ends with the dropped driver's document, the held reading answered by
             // the bus's error; the step attaches to a new one.
             ASSERT_TRUE(WaitUntil([] { return !ServerRunning("Colvey"); }, kServerEndMs));
         },
         true, S::kStatusNormal, true, S::kDecide, "Liquid nitrogen controller server is back."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSimIni("colvey.ini", "[Simulator]\nTimeScale=10\n[Colvey]\nDetectorLevel=60\n");
        ASSERT_TRUE(Device().AttachServer());
        ASSERT_TRUE(Device().Connect());
        ASSERT_TRUE(HoldMethods("Colvey", {"ReadStateValues"}));
        journal.log.clear();
        const auto result = AskStep(c.stop);
        ASSERT_TRUE(WaitUntil([] { return HeldCalls("Colvey").contains("ReadStateValues"); }, kAnswerMs));
        EXPECT_FALSE(result->has_value());
        if (c.meanwhile) c.meanwhile();
        // The reading answers now; the rest as it comes.
        ControlIfRunning("Colvey", "ClearFaults");
        if (c.stepRuns) {
            EXPECT_TRUE(WaitUntil([&] { return StepDone(result); }, kAnsweredStepsMs)) << Recent();
            ASSERT_TRUE(result->has_value());
            EXPECT_EQ(**result, S::kCycleOver);
        } else {
            ASSERT_TRUE(NoAnswerPending());
            QCoreApplication::processEvents();
            EXPECT_FALSE(result->has_value()) << "decided on an answer nobody waited for";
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
// and the reattach after a failure are asked without waiting: with the controller holding each
// of those answers until the test has seen its caller still waiting for it, the cycle ends as
// the blocking one does. The dewar fills by the test's hand once the station has seen the fill
// running (the simulated valve adds nothing by itself, so the fill cannot end on its own before
// the station looks), and the fill's time limits lie far beyond the test's.
TEST_F(Ln2Bus, AFillsCommandsAndAReattachAreAskedWithoutWaiting)
{
    dispatch = &patientBus;
    struct Case {
        const char* name;
        QString ini;
        std::function<void()> before; // once attached and connected
        QString heldIni;              // the simulator's INI file from then on
        std::vector<const char*> held; // answered after the test saw them awaited
        std::vector<std::string> logged;
        float level; // the detector's level after the cycle, at least
        int fillState;
    };
    const Case cases[] = {
        {"fill start and stop",
         "[Simulator]\nTimeScale=10\n[Colvey]\nDetectorLevel=8\nSupplyLevel=80\nFillRate=0\nCommandDelayMs=20\n",
         [this] { ASSERT_TRUE(HoldMethods("Colvey", {"SetFillStatus", "GetFillStatus"})); },
         {},
         {"SetFillStatus", "GetFillStatus"},
         {"Commanded liquid nitrogen fill to start for cycle 1", "Liquid nitrogen fill started",
          "Detector dewar is full", "SetFillStatus succeeded on attempt 1", "Stopped liquid nitrogen fill",
          "Detector dewar full at check after fill"},
         95.0f, S::kIdle},
        {"reattach",
         "[Simulator]\nTimeScale=10\n[Colvey]\nDetectorLevel=60\nCommandDelayMs=20\n",
         [this] {
             // A refused reading drops the driver, and the server goes with its document.
             ASSERT_EQ(Control("Colvey", "SetMethodFault", {"ReadStateValues", "refuse", 0}).type(), QDBusMessage::ReplyMessage);
             ASSERT_EQ(Step(), S::kCycleOver);
             ASSERT_EQ(Device().GetDeviceStatus(), S::kStatusCommunicationFailure);
             ASSERT_TRUE(WaitUntil([] { return !ServerRunning("Colvey"); }, kServerEndMs));
         },
         // The server the reattach starts holds its answers from the first.
         "[Simulator]\nTimeScale=10\n[Colvey]\nDetectorLevel=60\nCommandDelayMs=20\n[MethodFaults]\n"
         "CreateDocument=hold\nIsInitialized=hold\nInitialize=hold\n",
         {"CreateDocument", "IsInitialized", "Initialize"},
         {"Liquid nitrogen controller server is back.", "Detector dewar: "},
         59.5f, S::kDecide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSimIni("colvey.ini", c.ini);
        WriteMachineProfileInt("LiquidNitrogenController", "NumberOfSecondsToFill", 3600);
        WriteMachineProfileInt("LiquidNitrogenController", "NumberOfSecondsToWait", 1);
        ASSERT_TRUE(Device().AttachServer());
        ASSERT_TRUE(Device().Connect());
        if (c.before) c.before();
        if (!c.heldIni.isEmpty()) WriteSimIni("colvey.ini", c.heldIni);
        journal.log.clear();
        TakeAnswered();
        bool filled = false;
        const int result = PolledCycle([&] {
            if (filled || Device().GetFillState() != S::kFilling) return;
            ASSERT_EQ(Control("Colvey", "SetLevels", {96.0, 70.0}).type(), QDBusMessage::ReplyMessage);
            filled = true;
        });
        EXPECT_EQ(result, S::kCycleOver) << Recent();
        const std::vector<std::string> answered = TakeAnswered();
        for (const char* method : c.held)
            EXPECT_TRUE(AnsweredEach(answered, {method}));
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
// finish and the next step aborts the fill, another call's failure ends the cycle once. The
// controller holds the start's answer until what happens meanwhile is over.
TEST_F(Ln2Bus, AFillCommandsAnswerAfterACloseAStopOrAFailure)
{
    dispatch = &patientBus;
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
        WriteSimIni("colvey.ini", "[Simulator]\nTimeScale=10\n[Colvey]\nDetectorLevel=8\nCommandDelayMs=20\n");
        ASSERT_TRUE(Device().AttachServer());
        ASSERT_TRUE(Device().Connect());
        ASSERT_TRUE(HoldMethods("Colvey", {"SetFillStatus"}));
        journal.log.clear();
        auto result = std::make_shared<std::optional<int>>();
        stopRequested = false;
        const bool stop = std::string(c.name) == "stop";
        Device().PollStepLater(false, [this, result, &stopRequested] {
            *result = Device().DoFillCycleStep(false, nullptr, timer, stopRequested);
        });
        ASSERT_TRUE(WaitUntil([&] { return result->has_value(); }, kAnswerMs));
        ASSERT_EQ(**result, S::kStepAsked) << "the start is on its way";
        ASSERT_TRUE(WaitUntil([] { return HeldCalls("Colvey") == QStringList{"SetFillStatus"}; }, kAnswerMs));
        // Only the start is held: what comes meanwhile and after is answered as it comes.
        ASSERT_TRUE(FaultMethods("Colvey", {"SetFillStatus"}, "none"));
        if (c.meanwhile) c.meanwhile();
        // The start answers now (a server that ended with its last document answered it with the
        // bus's error).
        ControlIfRunning("Colvey", "ReleaseHeld", {-1});
        if (c.result == S::kStepAsked) {
            ASSERT_TRUE(NoAnswerPending());
            QCoreApplication::processEvents();
        } else {
            EXPECT_TRUE(WaitUntil([&] { return **result != S::kStepAsked; }, kAnsweredStepsMs)) << Recent();
        }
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
