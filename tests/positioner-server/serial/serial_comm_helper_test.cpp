/*
 * Runs the serial helper against a simulated positioner on a pseudo-terminal. Bytes reach the line
 * from the simulator's own thread or through Inject; the helper's worker thread takes them off,
 * keeps them while the helper is started, and reports to CNoticeCounter. The test thread waits on
 * those notices and then collects the bytes with Take. OpenHelper sets the notice target and the
 * terminator before Start, so that the first bytes kept are already announced.
 */
#include "positioner-server/serial/serial_comm_helper.h"

#include "platform/status_reporting.h"
#include "positioner-server/protocol/positioner_frame.h"
#include "positioner-server/serial/debug_dump.h"
#include "simulators/positioner/pty_positioner.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

using namespace std::chrono_literals;

namespace {

// Counts the worker's notices; tests wait on them instead of sleeping blindly.
class CNoticeCounter : public ISerialNotify {
public:
    void OnSerialData() override { Bump(data); }
    void OnSerialTerminator() override { Bump(terminators); }
    void OnSerialFailure(const std::string& text) override
    {
        std::lock_guard lock(m_mutex);
        failures.push_back(text);
        // Asked from inside the notice, because a check made later by the test could not tell
        // whether the worker had ended before or after it reported.
        if (sender) workerRunningAtFailure = sender->IsWorkerRunning();
        m_cv.notify_all();
    }
    // The predicate runs with m_mutex held, so it must read the fields directly; calling Data() or
    // Terminators() in it would lock the same mutex twice. On timeout the result is the
    // predicate's last value.
    template <class Pred>
    bool WaitFor(Pred pred, std::chrono::milliseconds limit = 30000ms)  // for a loaded machine
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, limit, pred);
    }
    int Data() { std::lock_guard lock(m_mutex); return data; }
    int Terminators() { std::lock_guard lock(m_mutex); return terminators; }

    int data = 0;
    int terminators = 0;
    std::vector<std::string> failures;
    const CSerialCommHelper* sender = nullptr;
    // Starts as true so that the check for an ended worker fails if no failure notice with a
    // sender ever set it.
    bool workerRunningAtFailure = true;

private:
    void Bump(int& counter)
    {
        std::lock_guard lock(m_mutex);
        ++counter;
        m_cv.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
};

const ByteVector kAck{0x06, 0x00, 0x33, 0x33, 0x03};

class SerialCommHelperTest : public testing::Test {
protected:
    // Opens the line without starting the simulator's thread. Tests that need answers call
    // sim.Start(); the others play the positioner themselves through Inject.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(sim.Open({}, &error)) << error;
    }
    // The dump is shared through a function and is not part of the fixture, so one left open would
    // carry on into the next test.
    void TearDown() override { DebugDump().Close(); }
    // With start false the port is open and the worker already reads, but what arrives is dropped.
    // A failed ASSERT in here leaves only this function, not the calling test.
    void OpenHelper(bool start = true)
    {
        ASSERT_EQ(helper.Init(sim.SlavePath(), 19200, 0, 1, 8), S_OK);
        helper.SetNotifyWindow(&notices);
        helper.SetTerminator(0x03);
        if (start) helper.Start();
    }
    // Settles the worker: a marker byte without terminator comes through as data.
    void Settle()
    {
        // Taken before the marker is sent; read afterwards, it could already include the marker's
        // notice and the wait would never end.
        const int before = notices.Data();
        ASSERT_TRUE(sim.Inject({0x7F}));
        ASSERT_TRUE(notices.WaitFor([&] { return notices.data > before; }));
    }
    // Takes everything received so far, which may be several replies. It also lets the next
    // terminator be announced again.
    std::string Take()
    {
        std::string out;
        EXPECT_EQ(helper.ReadAvailable(out), S_OK);
        return out;
    }
    // Built from iterators because the frames contain 0x00, where a C string would stop.
    static std::string Str(const ByteVector& v) { return std::string(v.begin(), v.end()); }
    // Waits until the worker has taken the bytes off the line `times` times and kept or dropped
    // them (its debug dump says so after that; a stopped helper gives no notice to wait on).
    bool WorkerTook(const ByteVector& bytes, int times)
    {
        // For kAck this gives "received len:{5} data:{06 00 33 33 03}", so it matches only when
        // the worker took all the bytes in one read.
        const std::string line = "received len:{" + std::to_string(bytes.size()) + "} data:{" +
                                 HexBytes(bytes.data(), bytes.size()) + "}";
        const auto seen = [&] {
            const std::string dump = ReadTextFile(DebugDump().GetPath());
            int count = 0;
            // Counts from the start of the dump, so a second wait for the same bytes has to ask
            // for 2.
            for (size_t at = dump.find(line); at != std::string::npos; at = dump.find(line, at + 1)) ++count;
            return count >= times;
        };
        for (int waited = 0; waited < 30000 && !seen(); waited += 5) // for a loaded machine
            std::this_thread::sleep_for(5ms);
        return seen();
    }

    // Members are destroyed in reverse order: the helper goes first, while the notices object its
    // worker calls and the simulated line still exist.
    CTestSandbox sandbox;
    CPtyPositioner sim;
    CNoticeCounter notices;
    CSerialCommHelper helper;
};

TEST_F(SerialCommHelperTest, QueryIsAnsweredAndAnnouncedOnce)
{
    sim.SetPosition(12.5, -30.0);
    sim.Start();
    OpenHelper();
    EXPECT_EQ(helper.Write(positioner::PositionQuery().data(), positioner::PositionQuery().size()), S_OK);
    // The terminator notice means that the whole reply has arrived; a data notice could come after
    // only part of it.
    ASSERT_TRUE(notices.WaitFor([&] { return notices.terminators == 1; }));
    const std::string reply = Take();
    const ByteVector expected{0x06, 0x00, 0x31, 0xE2, 0x04, 0x00, 0x48, 0xF4, 0xFF, 0x00, 0x00, 0x00, 0x94, 0x03};
    EXPECT_EQ(reply, Str(expected));
}

TEST_F(SerialCommHelperTest, BytesBeforeStartAndAfterStopNeverReachTheReader)
{
    // Before the start no notice is given, so the dump is the only sign that the worker has
    // handled the bytes.
    ASSERT_TRUE(DebugDump().Open(sandbox.Dir(), "serial", "test"));
    OpenHelper(false);
    ASSERT_TRUE(sim.Inject(kAck));
    // Starting before this point could let the reply arrive after Start and be kept.
    ASSERT_TRUE(WorkerTook(kAck, 1)); // and dropped them
    helper.Start();
    Settle();
    EXPECT_EQ(Take(), "\x7F") << "only what came after the start";
    EXPECT_EQ(notices.Terminators(), 0);

    helper.Stop();
    ASSERT_TRUE(sim.Inject(kAck));
    ASSERT_TRUE(WorkerTook(kAck, 2));
    std::string out;
    EXPECT_EQ(helper.ReadAvailable(out), E_FAIL) << "nothing is read while stopped";
    EXPECT_EQ(helper.Write("x", 1), E_FAIL);
    // A stopped helper can be started again without another Init.
    helper.Start();
    Settle();
    EXPECT_EQ(Take(), "\x7F");
    EXPECT_EQ(notices.Terminators(), 0);
}

TEST_F(SerialCommHelperTest, TwoRepliesGiveOneNoticeAndATerminatorAfterReadingAnother)
{
    OpenHelper();
    ByteVector two = kAck;
    two.insert(two.end(), kAck.begin(), kAck.end());
    ASSERT_TRUE(sim.Inject(two));
    ASSERT_TRUE(notices.WaitFor([&] { return notices.terminators == 1; }));
    // Only a data notice can show that the third reply was taken, as no terminator notice comes
    // for it.
    const int dataBefore = notices.Data();
    ASSERT_TRUE(sim.Inject(kAck)); // not announced: the first notice is still outstanding
    ASSERT_TRUE(notices.WaitFor([&] { return notices.data > dataBefore; })) << "the worker took it";
    EXPECT_EQ(notices.Terminators(), 1);
    EXPECT_EQ(Take(), Str(two) + Str(kAck));
    ASSERT_TRUE(sim.Inject(kAck));
    ASSERT_TRUE(notices.WaitFor([&] { return notices.terminators == 2; }));
    EXPECT_EQ(Take(), Str(kAck));
    EXPECT_TRUE(notices.failures.empty()) << "an empty read is not a failure";
}

TEST_F(SerialCommHelperTest, SplitReplyIsAnnouncedAfterThePieceWithItsTerminator)
{
    OpenHelper();
    ASSERT_TRUE(sim.Inject({0x06, 0x00}));
    // Keeps the two pieces apart; sent back to back they could be taken in a single read.
    ASSERT_TRUE(notices.WaitFor([&] { return notices.data >= 1; }));
    EXPECT_EQ(notices.Terminators(), 0);
    ASSERT_TRUE(sim.Inject({0x33, 0x33, 0x03}));
    ASSERT_TRUE(notices.WaitFor([&] { return notices.terminators == 1; }));
    // At least two, since the system may hand over a piece in more than one read.
    EXPECT_GE(notices.Data(), 2);
    EXPECT_EQ(Take(), Str(kAck));
}

TEST_F(SerialCommHelperTest, WriteFailsWhenTheLineTakesNothing)
{
    OpenHelper(); // the simulator's thread is not running: nobody drains the line
    helper.SetWriteTimeout(200);
    // Far more than a pseudo-terminal holds, so the write has to run into its timeout.
    const std::string block(256 * 1024, 'x');
    EXPECT_EQ(helper.Write(block.data(), block.size()), E_FAIL);
}

TEST_F(SerialCommHelperTest, ReadFailureEndsTheWorkerAndSaysWhy)
{
    sim.Start();
    OpenHelper();
    notices.sender = &helper;
    // The simulator's thread is stopped first, so that it no longer uses the line when that is
    // hung up.
    sim.Stop();
    sim.HangUp();
    ASSERT_TRUE(notices.WaitFor([&] { return !notices.failures.empty(); }));
    // The read itself only sees the end of the line; the system's text comes from the line.
    const std::string expected = "failed: " + GetSystemErrorText(EIO);
    EXPECT_EQ(notices.failures[0].rfind("Reading from /dev/pts/", 0), 0u) << notices.failures[0];
    EXPECT_NE(notices.failures[0].find(expected), std::string::npos) << notices.failures[0];
    EXPECT_FALSE(notices.workerRunningAtFailure) << "the notice comes once the worker has ended";
    EXPECT_FALSE(helper.IsWorkerRunning());
    EXPECT_EQ(helper.Write(positioner::PositionQuery().data(), 12), E_FAIL);
    EXPECT_EQ(helper.UnInit(), S_OK);
}

TEST_F(SerialCommHelperTest, PortInUseOrMissingIsRefused)
{
    OpenHelper();
    CSerialCommHelper second;
    EXPECT_EQ(second.Init(sim.SlavePath(), 19200, 0, 1, 8), E_FAIL) << "held exclusively";
    // UnInit succeeds even on a helper whose Init failed.
    EXPECT_EQ(second.UnInit(), S_OK);
    const struct {
        const char* name;
    } cases[] = {{"/dev/no-such-port"}, {"COM0"}, {"COM-1"}, {"LPT1"}, {""}};
    for (const auto& c : cases) {
        CSerialCommHelper h;
        EXPECT_EQ(h.Init(c.name, 19200, 0, 1, 8), E_FAIL) << c.name;
    }
    CSerialCommHelper badBaud;
    // The port has to be free here; otherwise Init would fail because it is held, and the test
    // would say nothing about the rate 12345.
    helper.UnInit();
    EXPECT_EQ(badBaud.Init(sim.SlavePath(), 12345, 0, 1, 8), E_FAIL);
}

TEST_F(SerialCommHelperTest, UnInitIsPromptInEveryState)
{
    // A hang here would stop the test program; the guard turns it into a failure.
    auto promptly = [](auto fn) {
        // The async policy forces a thread of its own. A deferred call would not run during
        // wait_for, which would then never report ready.
        auto done = std::async(std::launch::async, fn);
        return done.wait_for(5s) == std::future_status::ready;
    };
    // Covers UnInit without any Init, and a second UnInit after the first.
    EXPECT_TRUE(promptly([] { CSerialCommHelper h; h.UnInit(); h.UnInit(); }));
    // The worker exists here but was never started, so UnInit has to end it in that state too.
    EXPECT_TRUE(promptly([this] {
        CSerialCommHelper h;
        h.Init(sim.SlavePath(), 19200, 0, 1, 8);
        h.UnInit();
    }));
    EXPECT_TRUE(promptly([this] {
        CSerialCommHelper h;
        h.Init(sim.SlavePath(), 19200, 0, 1, 8);
        h.Start();
        h.Stop();
        h.UnInit();
    }));
    EXPECT_TRUE(promptly([this] {
        CSerialCommHelper h; // destroyed while started, without UnInit
        h.Init(sim.SlavePath(), 19200, 0, 1, 8);
        h.Start();
    }));
    EXPECT_TRUE(promptly([] {
        CSerialCommHelper h;
        h.Init("/dev/no-such-port", 19200, 0, 1, 8);
        h.UnInit();
    }));
    // The port is free again afterwards.
    EXPECT_EQ(helper.Init(sim.SlavePath(), 19200, 0, 1, 8), S_OK);
}

} // namespace
