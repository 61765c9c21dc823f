/*
 * Runs a document, its view and its frame against a simulated positioner behind a serial path.
 * Queries and moves go from the document to the simulator, which reports what it saw with text
 * that the fixture stamps with the time; replies come back while events run and turn into the
 * angles, trace and log that the tests read. Tests therefore wait for a state instead of expecting
 * it right after a call. Polling runs in real time, but the opening again of a lost line follows a
 * virtual clock that a test moves by hand.
 */
#include "positioner-server/app/tovadrex_document.h"

#include "platform/status_reporting.h"
#include "positioner-server/app/tovadrex_frame.h"
#include "positioner-server/app/tovadrex_view.h"
#include "simulators/positioner/pty_positioner.h"
#include "tests/support-qt/qt_test_environment.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Cuts off fractions, so 12.9 ms counts as 12, and gives a negative number when the second time is
// the earlier one.
long long MsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// One poll time-out: the seventh tick with a request outstanding.
// The bound of a wait for the simulator's answer or a move's end on a machine loaded to several
// times its cores; each wait ends as soon as the answer comes.
constexpr int kAnswerMs = 30000;
// One tick past the limit, in milliseconds. The tests use it as the bound both for noticing a lost
// line and for the gap between two requests.
constexpr int kPollTimeOutMs = (CPositionerPoller::kTickLimit + 1) * CPositionerPoller::kPollInterval;

// The opening again of a lost line in virtual time: a wake-up runs only when the test moves
// the clock past it.
class CManualReopenClock final : public IReopenClock {
public:
    // Holds a single wake-up: a second call replaces the one still waiting. The due time is
    // absolute, counted from virtual now.
    void Schedule(int delayMs, std::function<void()> due) override
    {
        delays.push_back(delayMs);
        m_dueAt = m_now + delayMs;
        m_due = std::move(due);
    }
    // The due time may stay as it is, because Advance looks at the callback first.
    void Cancel() override { m_due = nullptr; }
    bool IsPending() const override { return static_cast<bool>(m_due); }
    long long NowMs() const override { return m_now; }
    // Moves time on by `ms`, running each wake-up that falls due on the way.
    void Advance(long long ms)
    {
        const long long end = m_now + ms;
        // Advance(2600) with waits of 500, 1000 and 2000 runs wake-ups at 500 and 1500; the one
        // due at 3500 lies past the end and stays pending.
        while (m_due && m_dueAt <= end) {
            // Time stands at the due moment while the callback runs, so a new wait counts from
            // there and not from the end of the whole step.
            m_now = m_dueAt;
            auto due = std::move(m_due);
            // Cleared before the call, because the callback may schedule the next wake-up and
            // clearing afterwards would wipe that out. A moved-from std::function is not
            // guaranteed to be empty, so IsPending needs the explicit null.
            m_due = nullptr;
            due();
        }
        m_now = end;
    }
    std::vector<int> delays; // every wait asked for, in order

private:
    long long m_now = 0;
    long long m_dueAt = 0;
    std::function<void()> m_due;
};

// A document with its views, and a simulated positioner mapped to COM1 and COM2.
class TovadrexDocumentTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // Opening the simulator creates the path that the settings below map to the ports.
        ASSERT_TRUE(sim.Open(sandbox.Path("com2"), &error)) << error;
        sim.SetSpeed(50.0);
        sim.SetPosition(10.0, 2.0);
        // Set before Start so that no early event is missed. The lock is there because tests read
        // the list while the simulator may be adding to it.
        sim.onEvent = [this](const std::string& text) {
            std::lock_guard lock(eventsMutex);
            events.push_back({Clock::now(), text});
        };
        sim.Start();
        std::filesystem::create_directories(sandbox.Path("config/tovadrex"));
        // COM1 and COM2 lead to the same line, so messages can show which index was used while one
        // simulator answers both. COM6 names a path that does not exist, for the failing case.
        ASSERT_TRUE(WriteTextFile(sandbox.Path("config/tovadrex/tovadrex.ini"),
                                  "[SerialPorts]\nCOM1=" + sandbox.Path("com2") + "\nCOM2=" + sandbox.Path("com2") +
                                      "\nCOM6=" + sandbox.Path("no-such-tty") + "\n"));
        auto manualClock = std::make_unique<CManualReopenClock>();
        // Taken before the clock moves into the document; the pointer is good as long as the
        // document lives.
        clock = manualClock.get();
        document = std::make_unique<CTovadrexDocument>(nullptr, std::move(manualClock));
        frame = std::make_unique<CTovadrexFrame>(document.get());
    }
    void TearDown() override
    {
        // The order matters: the line is closed first, the frame goes before the document it
        // points to, and the simulator stops last so that the line keeps its other end until the
        // document has let go.
        document->DisconnectSerialPort();
        frame.reset();
        document.reset();
        sim.Stop();
    }
    std::vector<std::string> Trace() { return document->GetTraceBuffer().Messages(); }
    std::string DayLog() { return ReadTextFile(document->GetTraceBuffer().StatusLog().GetPath()); }
    bool HasTrace(const std::string& part)
    {
        for (const auto& m : Trace())
            if (m.find(part) != std::string::npos) return true;
        return false;
    }

    struct SimEvent {
        Clock::time_point at;
        std::string text;
    };
    // What the simulator saw, in order, with the time of each.
    std::vector<SimEvent> Events()
    {
        // Returns a copy made under the lock, so callers can walk it while the simulator goes on
        // adding.
        std::lock_guard lock(eventsMutex);
        return events;
    }
    // Frames the simulator received (queries and moves).
    std::vector<SimEvent> Frames()
    {
        std::vector<SimEvent> out;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; other kinds of event are left out.
        for (const auto& e : Events())
            if (e.text.rfind("query at", 0) == 0 || e.text.rfind("move ", 0) == 0) out.push_back(e);
        return out;
    }
    int CountTrace(const std::string& part)
    {
        int n = 0;
        // Adds 0 or 1 per message, so this counts messages, not occurrences of the text within
        // one.
        for (const auto& m : Trace()) n += m.find(part) != std::string::npos;
        return n;
    }
    // An unknown angle reads as 400, far outside the legal -180 to 180. Comparing with 399 tells a
    // reading from it without testing floats for equality.
    bool PositionRead() { return document->GetCurrentAzimuth() < 399.0f; }

    CTestSandbox sandbox;
    std::mutex eventsMutex;
    std::vector<SimEvent> events;
    // Declared after the mutex and the list that its callback uses, so it is destroyed before
    // them.
    CPtyPositioner sim;
    CManualReopenClock* clock = nullptr; // owned by the document
    std::unique_ptr<CTovadrexDocument> document;
    std::unique_ptr<CTovadrexFrame> frame;
};

TEST_F(TovadrexDocumentTest, ConnectReadsTheRealPositionAfterTheUnknownOne)
{
    EXPECT_FALSE(document->IsPositionerInitialized());
    // The index counts from zero while port names count from one, so 1 means COM2.
    ASSERT_TRUE(document->InitializePositioner(1));
    EXPECT_TRUE(document->IsPositionerInitialized());
    EXPECT_EQ(Trace(), std::vector<std::string>{"Connecting via COM2"});
    EXPECT_NE(DayLog().find(", Connecting via COM2\r\n"), std::string::npos);
    // No events have run since connecting, so no reply can have been handled and the angles still
    // read as unknown.
    EXPECT_FLOAT_EQ(document->GetCurrentAzimuth(), 400.0f);
    EXPECT_FLOAT_EQ(document->GetCurrentElevation(), 400.0f);
    EXPECT_TRUE(document->IsPositionerCommandComplete()) << "the client asks this right after connecting";
    ASSERT_TRUE(WaitUntil([&] { return document->GetCurrentAzimuth() < 399.0f; }));
    EXPECT_FLOAT_EQ(document->GetCurrentAzimuth(), 10.0f);
    EXPECT_FLOAT_EQ(document->GetCurrentElevation(), 2.0f);
    EXPECT_TRUE(document->ReadPosition());
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());
}

TEST_F(TovadrexDocumentTest, InitializeWhileConnectedIsRefusedWithoutChangingTheIndex)
{
    ASSERT_TRUE(document->InitializePositioner(1));
    EXPECT_FALSE(document->InitializePositioner(0));
    EXPECT_EQ(document->GetPortIndex(), 1);
    EXPECT_TRUE(document->IsPositionerInitialized());
    EXPECT_EQ(sandbox.recorder.BoxTexts(),
              std::vector<std::string>{"Already connected to a serial port communications device."});
    EXPECT_FALSE(document->ConnectSerialPort());
    // Index 4 would be a valid choice while disconnected; here the call leaves the index as it
    // was.
    document->SetPortIndex(4);
    EXPECT_EQ(document->GetPortIndex(), 1) << "the index changes only while disconnected";
}

TEST_F(TovadrexDocumentTest, PortsThatCannotBeOpenedLeaveTheDocumentDisconnected)
{
    // The message shows the index plus one: -1 gives COM0, -7 gives COM-6 and 5 gives COM6, which
    // is mapped to the missing path.
    const struct {
        short index;
        const char* message;
    } cases[] = {
        {-1, "Could not open port COM0"},
        {-7, "Could not open port COM-6"},
        {5, "Could not open port COM6"},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that the count of one box below belongs to this attempt alone.
        sandbox.recorder.Clear();
        EXPECT_FALSE(document->InitializePositioner(c.index)) << c.index;
        EXPECT_FALSE(document->IsPositionerInitialized());
        EXPECT_EQ(document->GetSerialPort(), nullptr);
        ASSERT_EQ(sandbox.recorder.BoxTexts().size(), 1u);
        EXPECT_EQ(sandbox.recorder.BoxTexts()[0], c.message);
    }
    // A later connect makes a new serial port object and works.
    EXPECT_TRUE(document->InitializePositioner(0));
    EXPECT_EQ(Trace().back(), "Connecting via COM1");
}

TEST_F(TovadrexDocumentTest, MoveArrivesAndOnlyThenReadsAsAtPosition)
{
    ASSERT_TRUE(document->InitializePositioner(1));
    ASSERT_TRUE(WaitUntil([&] { return document->GetCurrentAzimuth() < 399.0f; }));
    ASSERT_TRUE(document->MoveToPosition(40.0f, -20.0f, false, false));
    // The real position is known by now, so a false answer here comes from the move being
    // unfinished, not from missing angles.
    EXPECT_FALSE(document->IsPositionerAtSpecifiedPosition()) << "queued is not arrived";
    EXPECT_FALSE(document->IsPositionerCommandComplete());
    ASSERT_TRUE(WaitUntil([&] { return document->IsPositionerAtSpecifiedPosition(); }, kAnswerMs));
    // The simulator reports moves with two decimals; the tolerance is just over one such
    // hundredth.
    EXPECT_NEAR(document->GetCurrentAzimuth(), 40.0f, 0.011f);
    EXPECT_NEAR(document->GetCurrentElevation(), -20.0f, 0.011f);
    EXPECT_EQ(sim.Moves(), 1);
}

TEST_F(TovadrexDocumentTest, RangeLimitsAreInclusiveAndOthersAreRefusedWithAMessage)
{
    ASSERT_TRUE(document->InitializePositioner(1));
    EXPECT_TRUE(document->MoveToPosition(180.0f, -30.0f, false, false));
    // The nearest float to 180.01 lies slightly below it, which is why the message shows
    // 180.009995.
    EXPECT_FALSE(document->MoveToPosition(180.01f, 0.0f, false, false));
    // NaN compares false with both limits, so a check that looked only for values below or above
    // them would let it through. The azimuth of 0 is legal, which leaves the elevation as the
    // reason for refusal.
    EXPECT_FALSE(document->MoveToPosition(0.0f, std::numeric_limits<float>::quiet_NaN(), false, false));
    const auto boxes = sandbox.recorder.BoxTexts();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "The azimuth value of 180.009995 is not in the legal range of -180.000000 to 180.000000.");
    EXPECT_EQ(boxes[1], "The elevation value of nan is not in the legal range of -30.000000 to 30.000000.");
}

TEST_F(TovadrexDocumentTest, RefusedOrUnansweredMovesNeverReadAsArrived)
{
    ASSERT_TRUE(document->InitializePositioner(1));
    ASSERT_TRUE(WaitUntil([&] { return document->GetCurrentAzimuth() < 399.0f; }));
    for (SimFault fault : {SimFault::Nak, SimFault::Silence}) {
        SCOPED_TRACE(SimFaultName(fault));
        sim.SetFault(fault);
        // The target differs from the starting position of 10, 2 in both angles, so standing still
        // cannot pass for arriving.
        ASSERT_TRUE(document->MoveToPosition(-50.0f, 12.0f, false, false));
        QElapsedTimer timer;
        timer.start();
        CEventLoopTick loop;
        while (timer.elapsed() < 2000) { // past the seventh tick
            // Checked on every turn of the loop, because a single check at the end would miss an
            // arrival shown for a moment.
            ASSERT_FALSE(document->IsPositionerAtSpecifiedPosition());
            loop.Run();
        }
        EXPECT_TRUE(HasTrace("No reply from the positioner."));
        sim.SetFault(SimFault::None);
        ASSERT_TRUE(WaitUntil([&] { return HasTrace("The positioner replies again."); }));
    }
}

TEST_F(TovadrexDocumentTest, RepliesSurviveSplitsDoublesNoiseAndEscapes)
{
    ASSERT_TRUE(document->InitializePositioner(1));
    for (SimFault fault : {SimFault::Split, SimFault::Double, SimFault::Garbage, SimFault::Escape}) {
        SCOPED_TRACE(SimFaultName(fault));
        sim.SetFault(fault);
        // Alternates the target so that each round needs a real move. The first azimuth is still
        // the unknown 400, which gives 15; the rounds after it go to 25, 15 and 25.
        const float target = document->GetCurrentAzimuth() > 20.0f ? 15.0f : 25.0f;
        ASSERT_TRUE(document->MoveToPosition(target, 0.27f, false, false));
        ASSERT_TRUE(WaitUntil([&] { return document->IsPositionerAtSpecifiedPosition(); }, kAnswerMs));
        EXPECT_NEAR(document->GetCurrentAzimuth(), target, 0.011f);
        EXPECT_NEAR(document->GetCurrentElevation(), 0.27f, 0.011f);
    }
}

TEST_F(TovadrexDocumentTest, ShortRepliesAreIgnored)
{
    sim.SetFault(SimFault::Short);
    ASSERT_TRUE(document->InitializePositioner(1));
    // Something that must not happen cannot be waited for, so events run for a fixed time before
    // the angles are checked.
    RunEventsFor(600);
    EXPECT_FLOAT_EQ(document->GetCurrentAzimuth(), 400.0f);
}

TEST_F(TovadrexDocumentTest, DamagedRepliesNeverShowAPositionAndAreTracedOncePerRun)
{
    sim.SetFault(SimFault::DropByte);
    ASSERT_TRUE(document->InitializePositioner(1));
    // A second query shows that polling got past the first damaged reply instead of waiting on it
    // for good.
    ASSERT_TRUE(WaitUntil([&] { return sim.Queries() >= 2; }, kAnswerMs)) << "queries go on past the tick limit";
    EXPECT_FLOAT_EQ(document->GetCurrentAzimuth(), 400.0f);
    EXPECT_FLOAT_EQ(document->GetCurrentElevation(), 400.0f);
    EXPECT_EQ(CountTrace("Damaged reply from the positioner ignored ("), 1) << "once for the whole run";
    EXPECT_NE(DayLog().find("Damaged reply from the positioner ignored"), std::string::npos);

    // With the fault gone, the same connection must deliver the true angles without a reconnect.
    sim.SetFault(SimFault::None);
    ASSERT_TRUE(WaitUntil([&] { return PositionRead(); }, kAnswerMs));
    EXPECT_FLOAT_EQ(document->GetCurrentAzimuth(), 10.0f);
    EXPECT_FLOAT_EQ(document->GetCurrentElevation(), 2.0f);
}

TEST_F(TovadrexDocumentTest, TerminatorNoiseNeverHoldsRequestsBack)
{
    ASSERT_TRUE(document->InitializePositioner(1));
    ASSERT_TRUE(WaitUntil([&] { return PositionRead(); }));
    sim.SetTerminatorNoise(100);
    const auto noiseFrom = Clock::now();
    RunEventsFor(1000);
    const auto queuedAt = Clock::now();
    ASSERT_TRUE(document->MoveToPosition(30.0f, -5.0f, false, false));
    // Takes off the time already spent, so the noise lasts about 5 s in all: after 1010 ms, 3990
    // ms are left.
    RunEventsFor(5000 - static_cast<int>(MsBetween(noiseFrom, Clock::now())));
    sim.SetTerminatorNoise(0);
    const auto noiseTo = Clock::now();
    // Guards the test itself: with hardly any noise sent, the timing checks below would prove
    // nothing.
    EXPECT_GE(sim.NoiseBytesSent(), 40);

    const auto frames = Frames();
    // The default time point stands for not found and is checked before the move's delay is
    // measured.
    Clock::time_point moveAt{};
    for (const auto& f : frames)
        if (f.text == "move 30.00 -5.00") moveAt = f.at;
    ASSERT_NE(moveAt, Clock::time_point{}) << "the queued move went out while the noise ran";
    EXPECT_LE(MsBetween(queuedAt, moveAt), kPollTimeOutMs);
    // Requests went on all along, none later than one poll time-out after the one before.
    Clock::time_point last = noiseFrom;
    for (const auto& f : frames) {
        // The frames are in time order, so earlier ones are skipped and the first one past the
        // noise ends the loop.
        if (f.at < noiseFrom) continue;
        if (f.at > noiseTo) break;
        EXPECT_LE(MsBetween(last, f.at), kPollTimeOutMs) << f.text;
        last = f.at;
    }
    // Closes the last gap. Without this, requests that stopped halfway through the noise would go
    // unnoticed, since the loop compares only frames that exist.
    EXPECT_LE(MsBetween(last, noiseTo), kPollTimeOutMs);
    EXPECT_EQ(CountTrace("Damaged reply"), 0) << "noise between replies is not a reply";
    ASSERT_TRUE(WaitUntil([&] { return document->IsPositionerAtSpecifiedPosition(); }, kAnswerMs));
    EXPECT_NEAR(document->GetCurrentAzimuth(), 30.0f, 0.011f);
}

TEST_F(TovadrexDocumentTest, ALostLineIsOpenedAgainWithBackOffAndSaidOnceEachWay)
{
    ASSERT_TRUE(document->InitializePositioner(1));
    ASSERT_TRUE(document->MoveToPosition(20.0f, 3.0f, false, false));
    // The move has to be finished before the line goes, so that the position read after the return
    // can match its target.
    ASSERT_TRUE(WaitUntil([&] { return document->IsPositionerAtSpecifiedPosition(); }, kAnswerMs));

    sim.HangUp(); // the adapter is unplugged
    QElapsedTimer lost;
    lost.start();
    ASSERT_TRUE(WaitUntil([&] { return !document->IsLineUp(); }, kPollTimeOutMs));
    EXPECT_LE(lost.elapsed(), kPollTimeOutMs);
    EXPECT_TRUE(document->IsPositionerInitialized()) << "the document keeps its port and opens it again";
    EXPECT_EQ(document->GetSerialPort(), nullptr);
    EXPECT_FALSE(document->GetView()->IsPollTimerActive());
    // Nothing read from a line that is gone: no angles, no arrival, no move.
    EXPECT_FLOAT_EQ(document->GetCurrentAzimuth(), 400.0f);
    EXPECT_FLOAT_EQ(document->GetCurrentElevation(), 400.0f);
    EXPECT_FALSE(document->IsPositionerAtSpecifiedPosition());
    // Differs from the moment after connecting, when this reads true although the angles are
    // unknown too.
    EXPECT_FALSE(document->IsPositionerCommandComplete());
    EXPECT_FALSE(document->MoveToPosition(25.0f, 4.0f, false, false));
    EXPECT_EQ(CountTrace("Move to 25.000, 4.000 refused: the line to the positioner is down."), 1);

    // The attempts back off: at 0.5 s and 1.5 s after the loss, the next at 3.5 s (a fixed
    // half second would have made five by now).
    clock->Advance(2600);
    EXPECT_EQ(document->ReopenAttempts(), 2);
    // Three waits for two attempts: the loss asks for the first, and each failed attempt asks for
    // twice the wait before it.
    EXPECT_EQ(clock->delays, (std::vector<int>{500, 1000, 2000}));
    EXPECT_FALSE(document->IsLineUp());

    // The line comes back behind the same link: the third attempt, 3.5 s after the loss, opens
    // it and the same document reads from it by itself.
    std::string error;
    ASSERT_TRUE(sim.Reopen(&error)) << error;
    // Brings the time to 2600 + 899 = 3499 ms, one short of the third attempt; the next step of 1
    // ms reaches 3500 and sets it off.
    clock->Advance(899);
    EXPECT_FALSE(document->IsLineUp());
    clock->Advance(1);
    EXPECT_TRUE(document->IsLineUp());
    // Success sets the count back, which lets the next outage begin with the shortest wait.
    EXPECT_EQ(document->ReopenAttempts(), 0);
    EXPECT_FALSE(clock->IsPending());
    ASSERT_TRUE(WaitUntil([&] { return PositionRead(); }));
    EXPECT_NEAR(document->GetCurrentAzimuth(), 20.0f, 0.011f);
    EXPECT_NEAR(document->GetCurrentElevation(), 3.0f, 0.011f);
    EXPECT_TRUE(document->IsPositionerAtSpecifiedPosition()) << "the positioner is still where it was sent";
    ASSERT_TRUE(document->MoveToPosition(25.0f, 4.0f, false, false));
    ASSERT_TRUE(WaitUntil([&] { return document->IsPositionerAtSpecifiedPosition(); }, kAnswerMs));
    EXPECT_NEAR(document->GetCurrentAzimuth(), 25.0f, 0.011f);

    // Once each way, in the trace and the day's log; no new connection, no box.
    const std::string failure = "Reading from COM2 failed: " + GetSystemErrorText(EIO);
    EXPECT_EQ(CountTrace(failure), 1) << testing::PrintToString(Trace());
    // Counted again without the error text, so that a further failure line with a different reason
    // would show up.
    EXPECT_EQ(CountTrace("Reading from COM2 failed"), 1);
    // The 3.5 s come from the virtual clock, which stood at 0 when the line was lost and at 3500
    // when it opened; the real time that passed plays no part.
    EXPECT_EQ(CountTrace("Reading from COM2 again (the line was down 3.5 s)"), 1);
    EXPECT_EQ(CountTrace("Connecting via COM2"), 1);
    EXPECT_NE(DayLog().find(failure), std::string::npos);
    EXPECT_NE(DayLog().find("Reading from COM2 again"), std::string::npos);
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());

    // A second outage is said again, once, and backs off from the first wait again.
    sim.HangUp();
    ASSERT_TRUE(WaitUntil([&] { return !document->IsLineUp(); }, kPollTimeOutMs));
    ASSERT_TRUE(sim.Reopen(&error)) << error;
    // One first wait has to be enough here. Had the back-off gone on from the first outage, no
    // attempt would be due yet.
    clock->Advance(CTovadrexDocument::kFirstReopenDelayMs);
    EXPECT_TRUE(document->IsLineUp());
    // The loss put the angles back to unknown, so this waits for a fresh reading, not one from
    // before the outage.
    ASSERT_TRUE(WaitUntil([&] { return PositionRead(); }));
    EXPECT_EQ(CountTrace("Reading from COM2 failed"), 2);
    EXPECT_EQ(CountTrace("Reading from COM2 again"), 2);
}

TEST_F(TovadrexDocumentTest, AMoveUnderWayWhenTheLineIsLostGoesOutAgainWhenItIsBack)
{
    // Slower than the fixture's 50, so that the way from azimuth 10 to 30 is still being travelled
    // when the line is cut.
    sim.SetSpeed(8.0);
    ASSERT_TRUE(document->InitializePositioner(1));
    ASSERT_TRUE(WaitUntil([&] { return PositionRead(); }));
    ASSERT_TRUE(document->MoveToPosition(30.0f, 2.0f, false, false));
    // Waits until the simulator has received the move; otherwise the second count below could not
    // be told from a first delivery.
    ASSERT_TRUE(WaitUntil([&] { return sim.Moves() == 1; }));
    sim.HangUp();
    ASSERT_TRUE(WaitUntil([&] { return !document->IsLineUp(); }, kPollTimeOutMs));
    EXPECT_FALSE(document->IsPositionerAtSpecifiedPosition());
    std::string error;
    ASSERT_TRUE(sim.Reopen(&error)) << error;
    clock->Advance(CTovadrexDocument::kFirstReopenDelayMs);
    ASSERT_TRUE(WaitUntil([&] { return sim.Moves() == 2; }))
        << "the unfinished move is sent again on the line that came back";
    ASSERT_TRUE(WaitUntil([&] { return document->IsPositionerAtSpecifiedPosition(); }, kAnswerMs));
    EXPECT_NEAR(document->GetCurrentAzimuth(), 30.0f, 0.011f);
}

TEST_F(TovadrexDocumentTest, DisconnectEndsTheOpeningAgainOfALostLine)
{
    ASSERT_TRUE(document->InitializePositioner(1));
    ASSERT_TRUE(WaitUntil([&] { return PositionRead(); }));
    sim.HangUp();
    ASSERT_TRUE(WaitUntil([&] { return !document->IsLineUp(); }, kPollTimeOutMs));
    document->DisconnectSerialPort();
    EXPECT_FALSE(document->IsPositionerInitialized());
    std::string error;
    EXPECT_FALSE(clock->IsPending());
    // The line is made usable again, so an attempt that still ran would succeed and be seen in the
    // checks below.
    ASSERT_TRUE(sim.Reopen(&error)) << error;
    // Moves past the longest wait, so that any wake-up left over would have fallen due.
    clock->Advance(CTovadrexDocument::kLastReopenDelayMs);
    EXPECT_EQ(document->GetSerialPort(), nullptr) << "nothing opens the line of a disconnected document";
    EXPECT_EQ(document->ReopenAttempts(), 0);
    // Ending the attempts must not block a later connect by hand.
    ASSERT_TRUE(document->InitializePositioner(1));
    ASSERT_TRUE(WaitUntil([&] { return PositionRead(); }));
}

TEST_F(TovadrexDocumentTest, MovesAreRefusedWhileNotConnected)
{
    EXPECT_FALSE(document->MoveToPosition(10.0f, 5.0f, false, false));
    EXPECT_FALSE(document->IsPositionerAtSpecifiedPosition());
    EXPECT_EQ(Trace(), std::vector<std::string>{"Move to 10.000, 5.000 refused: not connected to the positioner."});
    EXPECT_NE(DayLog().find("Move to 10.000, 5.000 refused"), std::string::npos);
    // Nothing of it is left to go out once connected.
    ASSERT_TRUE(document->InitializePositioner(1));
    ASSERT_TRUE(WaitUntil([&] { return PositionRead(); }));
    // Leaves time for several polls, in which a move kept from before the connection would have
    // gone out.
    RunEventsFor(400);
    EXPECT_EQ(sim.Moves(), 0);
    // No move has been accepted, so a known position counts as arrived, whereas before connecting
    // the answer was false.
    EXPECT_TRUE(document->IsPositionerAtSpecifiedPosition());
}

TEST_F(TovadrexDocumentTest, DisconnectStopsPollingAndFreesThePort)
{
    ASSERT_TRUE(document->InitializePositioner(1));
    // Polling has to be running first, or a count that stays the same would say nothing about
    // stopping it.
    ASSERT_TRUE(WaitUntil([&] { return sim.Queries() > 0; }));
    document->DisconnectSerialPort();
    EXPECT_FALSE(document->GetView()->IsPollTimerActive());
    EXPECT_EQ(document->GetSerialPort(), nullptr);
    // Taken after the disconnect, so queries sent before it do not disturb the comparison.
    const int queries = sim.Queries();
    RunEventsFor(500);
    EXPECT_EQ(sim.Queries(), queries);
    CSerialCommHelper other;
    EXPECT_EQ(other.Init(sandbox.Path("com2"), 19200, 0, 1, 8), S_OK) << "the line is free again";
    document->DisconnectSerialPort(); // a second time does nothing
}

TEST_F(TovadrexDocumentTest, ClearedTraceShowsOnlyTheNewConnectLine)
{
    ASSERT_TRUE(document->InitializePositioner(1));
    document->DisconnectSerialPort();
    // Comes after the disconnect, so that whatever the first connection traced, its end included,
    // is gone before the new one.
    document->ClearTrace();
    // Gives no index: the one set by InitializePositioner outlives the disconnect, so this opens
    // COM2 again.
    ASSERT_TRUE(document->ConnectSerialPort());
    EXPECT_EQ(Trace(), std::vector<std::string>{"Connecting via COM2"});
}

} // namespace
