// A document's allocation of the FTIR through a fake server whose answers wait until the test
// gives them: every step answered, every step failing, a release while each step's answer is on
// its way, a second allocation while one is asked, and the moves that are refused.

#include "app/document/live/ftir_allocation.h"
#include "tests/devices/dispatch/fake_ftir_device_dispatch.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// The server takes each call when it is sent; its answer waits in a queue, as on the bus.
class CQueuedFtir : public CFakeFtirDeviceDispatch {
public:
    // The overrides from here on hand their server call to Send as a lambda. Send runs it before
    // the override returns, so the order of the calls at the server is the order of sending,
    // however late the answers are given.
    void IsAllocatedLater(short alloc, DeviceAnswerHandler<bool> done) override
    {
        Send<bool>([=, this] { return IsAllocated(alloc); }, done);
    }
    void AllocateLater(short alloc, DeviceAnswerHandler<short> done) override
    {
        Send<short>([=, this] { return Allocate(alloc); }, done);
    }
    void GetAllocationIdLater(DeviceAnswerHandler<short> done) override
    {
        Send<short>([this] { return GetAllocationId(); }, done);
    }
    void SetNotifyWindowLater(short alloc, int32_t handle, DeviceAnswerHandler<short> done) override
    {
        Send<short>([=, this] { return SetNotifyWindow(alloc, handle); }, done);
    }
    void DeallocateLater(short alloc, DeviceAnswerHandler<short> done) override
    {
        // Noted whatever the server answers, so the tests count the releases that were sent, not
        // the ones that succeeded.
        deallocated.push_back(alloc);
        Send<short>([=, this] { return Deallocate(alloc); }, done);
    }
    void GetFullScaleCountLater(short alloc, DeviceAnswerHandler<int32_t> done) override
    {
        Send<int32_t>([=, this] { return GetFullScaleCount(alloc); }, done);
    }
    void GetFullScaleVoltageLater(short alloc, DeviceAnswerHandler<float> done) override
    {
        Send<float>([=, this] { return GetFullScaleVoltage(alloc); }, done);
    }
    void GetTimeoutCountersLater(DeviceAnswerHandler<CFtirTimeoutCounters> done) override
    {
        // All the counters come back in one queued answer, so a time-out adds a single wait to an
        // allocation and not one for each counter.
        Send<CFtirTimeoutCounters>([this] { return GetTimeoutCounters(); }, done);
    }

    // Gives the oldest answer; false when none waits.
    bool AnswerOne()
    {
        if (answers.empty())
            return false;
        // The entry leaves the queue before it runs: its handler may send the allocation's next
        // call, which pushes a new entry onto the same queue.
        auto answer = std::move(answers.front());
        answers.pop_front();
        answer();
        return true;
    }
    void AnswerAll()
    {
        // Answers queued by the handlers on the way are given too, so one call carries an
        // allocation through all its remaining steps, not just through the answers waiting at the
        // start.
        while (AnswerOne()) {
        }
    }

    std::deque<std::function<void()>> answers;
    std::vector<short> deallocated;

private:
    // Runs the call against the fake at once and queues only the delivery of its result. The
    // server's state is therefore ahead of the document's: after Allocate is sent, holder is
    // already set while the allocation still stands in kAllocating. The late-answer tests rest on
    // this gap.
    template <typename T, typename Call>
    void Send(const Call& call, const DeviceAnswerHandler<T>& done)
    {
        CDeviceAnswer<T> answer;
        try {
            answer.value = call();
        } catch (const CDispatchException& failure) {
            // A bus failure is stored like a value and reaches the handler in its turn. An
            // exception of another type is not caught here and leaves through the call that was
            // sent.
            answer.failure = failure;
        }
        answers.push_back([answer, done] { done(answer); });
    }
};

// The fixture plays both partners of the allocation: the source it gets its driver from and the
// step that waits for it. Each callback only records what it was told or answers from a field, so
// a test steers the allocation by setting driver, stepWaits and window, and reads the outcome from
// ends, drops, refused and awaited.
class FtirAllocation : public ::testing::Test, public IFtirDriverSource, public IFtirAllocationStep {
public:
    // IFtirDriverSource
    CFtirDeviceDispatch* Driver() override { return driver; }
    void DropDriver(const std::string& why) override
    {
        // Only the pointer is cleared. The fake and its queue live on in the fixture, so answers
        // already on their way can still be given after the drop, as they can when a server has
        // gone.
        driver = nullptr;
        drops.push_back(why);
    }
    void DropDriverIfInUse(const CFtirDeviceDispatch* from, const std::string& why) override
    {
        // A failure reported for a driver that has since been dropped or replaced must not take
        // away the one now in use.
        if (from == driver)
            DropDriver(why);
    }
    void ReportRefusedMove(const std::string& text) override { refused.push_back(text); }

    // IFtirAllocationStep
    void AwaitAnswer() override { ++awaited; }
    // Runs the move only while the step still waits. False tells the allocation that nobody goes
    // on with it, and the move is then not run; setting stepWaits to false plays a step that ended
    // some other way.
    bool Continue(const std::function<void()>& move) override
    {
        if (!stepWaits)
            return false;
        move();
        return true;
    }
    // No value stands for a document without an event window, which ends the allocation as
    // refused.
    std::optional<int32_t> EventWindow() override { return window; }
    void TakeFullScaleCount(int32_t count) override { fullScaleCount = count; }
    void TakeFullScaleVoltage(float voltage) override { fullScaleVoltage = voltage; }
    void OnAllocationEnded(const CFtirAllocationEnd& end) override { ends.push_back(end); }

    // Answers until the allocation stands in the given state (or no answer is left).
    void AnswerUntil(EFtirAllocationState state)
    {
        // The state is compared before an answer is given, so the loop stops with the answer that
        // state waits for still queued. For kAskingHeld that means no answer at all, since Begin
        // has already sent the question. If the state is never reached the queue runs dry, so
        // callers check the state afterwards.
        while (allocation->State() != state && ftir.AnswerOne()) {
        }
    }
    // A whole first frame's allocation, released again: the document keeps its identifier.
    void AllocateAndRelease()
    {
        allocation->Begin(true);
        ftir.AnswerAll();
        ASSERT_EQ(allocation->State(), EFtirAllocationState::kReady);
        allocation->Release();
        ftir.AnswerAll();
        ASSERT_EQ(ftir.holder, 0);
        // The records are emptied so that a test which calls this first counts only its own calls,
        // ends and releases. The allocation object stays, and with it the identifier that makes
        // the next frame a later one.
        ends.clear();
        ftir.calls.clear();
        ftir.deallocated.clear();
    }
    int Boxes(const CFtirAllocationEnd& end) const
    {
        int boxes = 0;
        for (const CUserMessage& message : end.report.Messages())
            boxes += message.kind == CUserMessage::kBox ? 1 : 0;
        return boxes;
    }

    CQueuedFtir ftir;
    // Null means that the server is lost. It is separate from ftir so that a test can take the
    // driver away while the fake still has answers to give.
    CFtirDeviceDispatch* driver = &ftir;
    std::vector<std::string> drops;
    std::vector<std::string> refused;
    int awaited = 0;
    bool stepWaits = true;
    std::optional<int32_t> window = 42;
    std::optional<int32_t> fullScaleCount;
    std::optional<float> fullScaleVoltage;
    std::vector<CFtirAllocationEnd> ends;
    std::shared_ptr<CFtirAllocation> Make()
    {
        return std::make_shared<CFtirAllocation>(static_cast<IFtirDriverSource&>(*this),
                                                 static_cast<IFtirAllocationStep*>(this));
    }
    // Declared last, so the fake, the driver pointer and the records it may call back into are
    // built before it and destroyed after it.
    std::shared_ptr<CFtirAllocation> allocation = Make();
};

using EState = EFtirAllocationState;
using EOutcome = EFtirAllocationOutcome;
using Calls = std::vector<std::string>;

TEST_F(FtirAllocation, EveryStepAnsweredMakesTheFtirTheDocumentsAndOneReleaseGivesItBack)
{
    struct Case {
        const char* name;
        bool firstFrame;
        // Calls lists everything the server gets up to kReady, in order, so an extra or repeated
        // question fails the case as much as a missing one.
        bool heldBefore; // the document still holds the FTIR (a step entered again)
        Calls calls;
    };
    const Case cases[] = {
        {"a run's first frame", true, false,
         {"IsAllocated", "Allocate", "GetAllocationId", "SetNotifyWindow", "GetFullScaleCount", "GetFullScaleVoltage"}},
        {"a later frame", false, false, {"IsAllocated", "Allocate", "GetAllocationId", "SetNotifyWindow"}},
        {"held already", false, true, {"IsAllocated"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning a new fake over the old one clears its calls, its holder and any answers still
        // queued, while its address stays the same. The driver is set again all the same, because
        // a case may have left it null.
        ftir = CQueuedFtir{};
        driver = &ftir;
        allocation = Make();
        ends.clear();
        if (c.heldBefore) {
            AllocateAndRelease();
            // The release left the server's holder at 0. Setting it to the kept identifier, 7,
            // makes IsAllocated answer true, so the allocation is ready after that one question
            // and sends neither Allocate nor SetNotifyWindow.
            ftir.holder = allocation->Id();
        }
        allocation->Begin(c.firstFrame);
        ftir.AnswerAll();
        EXPECT_EQ(ftir.calls, c.calls);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].outcome, EOutcome::kReady);
        EXPECT_EQ(allocation->State(), EState::kReady);
        EXPECT_EQ(allocation->Id(), 7);
        EXPECT_EQ(ftir.holder, 7);
        if (c.firstFrame) {
            EXPECT_EQ(fullScaleCount, 262144);
            EXPECT_EQ(fullScaleVoltage, 10.0f);
        }
        if (!c.heldBefore) {
            EXPECT_EQ(ftir.notifyHandle, 42);
        }
        allocation->Release();
        // Checked before any further answer is given: Release returns the allocation to idle at
        // once, and the server's side of it is finished by the answers that follow.
        EXPECT_EQ(allocation->State(), EState::kIdle) << "the next allocation need not wait for the release's answer";
        ftir.AnswerAll();
        // One entry with the value 7 shows both that the release was sent once and that it named
        // the identifier the server gave, not the 0 of a document without one.
        EXPECT_EQ(ftir.deallocated, std::vector<short>{7});
        EXPECT_EQ(ftir.holder, 0);
        EXPECT_FALSE(allocation->IsAwaitingAnswers());
        EXPECT_TRUE(refused.empty()) << ::testing::PrintToString(refused);
    }
}

TEST_F(FtirAllocation, EachStepsFailureEndsTheAllocationAndGivesBackOnlyWhatItHeld)
{
    struct Case {
        const char* name;
        // Applied after the fake, the driver and the window have been reset and before Begin, so
        // each case changes one thing in an otherwise working server.
        std::function<void(FtirAllocation&)> arrange;
        EOutcome outcome;
        int boxes;            // in the end's report
        bool driverDropped;   // the server failed: its driver is dropped, nothing is released
        int deallocations;
        const char* lastCall; // before any release
        // It is -1 where the server fails after Allocate was taken: the driver is dropped without
        // a release, so the fake's holder says nothing about the document. Identifier 0 is -1 too,
        // as the allocation was made but there is no number to release it by.
        short holderAfter = 0; // who holds the FTIR at the server after it (-1: not looked at)
    };
    const auto failOn = [](const char* call) { return [call](FtirAllocation& t) { t.ftir.failOn = call; }; };
    const Case cases[] = {
        {"held: bus failure", failOn("IsAllocated"), EOutcome::kServerFailed, 0, true, 0, "IsAllocated"},
        {"allocation: bus failure", failOn("Allocate"), EOutcome::kServerFailed, 0, true, 0, "Allocate"},
        {"allocation: taken by another", [](FtirAllocation& t) { t.ftir.holder = 3; }, EOutcome::kTakenByAnother, 0,
         false, 0, "Allocate", 3},
        {"allocation: refused", [](FtirAllocation& t) { t.ftir.allocateResult = kFtirAllocationFailed; },
         EOutcome::kRefused, 1, false, 0, "Allocate"},
        {"allocation: time-out, its counters in a second box",
         [](FtirAllocation& t) { t.ftir.allocateResult = kFtirTimeout; }, EOutcome::kRefused, 2, false, 0,
         "GetLastTimeoutMaximumDelayCount"},
        {"identifier: bus failure", failOn("GetAllocationId"), EOutcome::kServerFailed, 0, true, 0, "GetAllocationId", -1},
        // The server names no allocation: the document has nothing it could give back.
        {"identifier: 0", [](FtirAllocation& t) { t.ftir.allocationIdAnswer = 0; }, EOutcome::kRefused, 1, false, 0,
         "GetAllocationId", -1},
        {"no event window", [](FtirAllocation& t) { t.window.reset(); }, EOutcome::kRefused, 1, false, 1,
         "Deallocate"},
        {"event window: bus failure", failOn("SetNotifyWindow"), EOutcome::kServerFailed, 0, true, 0,
         "SetNotifyWindow", -1},
        {"event window: refused", [](FtirAllocation& t) { t.ftir.notifyResult = kFtirInvalidWindowHandle; },
         EOutcome::kRefused, 1, false, 1, "Deallocate"},
        {"full-scale count: bus failure", failOn("GetFullScaleCount"), EOutcome::kServerFailed, 0, true, 0,
         "GetFullScaleCount", -1},
        {"full-scale voltage: bus failure", failOn("GetFullScaleVoltage"), EOutcome::kServerFailed, 0, true, 0,
         "GetFullScaleVoltage", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ftir = CQueuedFtir{};
        driver = &ftir;
        allocation = Make();
        ends.clear();
        drops.clear();
        // The case without an event window empties this, and the cases after it need a window
        // again.
        window = 42;
        c.arrange(*this);
        allocation->Begin(true);
        ftir.AnswerAll();
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].outcome, c.outcome);
        EXPECT_EQ(Boxes(ends[0]), c.boxes);
        // Read once the queue is empty, so where the document held the FTIR and had to give it
        // back, the last call is that Deallocate. With a refused event window, for example, it
        // comes after SetNotifyWindow.
        EXPECT_EQ(ftir.calls.back(), c.lastCall);
        EXPECT_EQ(static_cast<int>(ftir.deallocated.size()), c.deallocations);
        ASSERT_EQ(drops.size(), c.driverDropped ? 1u : 0u);
        if (c.driverDropped) {
            // The step and the driver source must be told the same failure text, so that the log
            // line of the drop and the end of the allocation agree.
            EXPECT_EQ(ends[0].serverFailure, drops[0]);
        }
        // An FTIR held by another document is no fault: the allocation goes back to idle. The
        // other endings in the table leave it in kFailed.
        EXPECT_EQ(allocation->State(), c.outcome == EOutcome::kTakenByAnother ? EState::kIdle : EState::kFailed);
        if (c.holderAfter >= 0) {
            EXPECT_EQ(ftir.holder, c.holderAfter) << "a refused allocation leaves nothing held";
        }
        EXPECT_TRUE(refused.empty()) << ::testing::PrintToString(refused);
    }
}

TEST_F(FtirAllocation, AServerThatLeftBeforeTheLastAnswerFailsTheAllocation)
{
    allocation->Begin(false);
    AnswerUntil(EState::kNotifying);
    // Cleared directly, not through DropDriver. The answer in the queue is a successful one, yet
    // the allocation must not go on with it: it finds no driver and ends with the text of a
    // dropped answer.
    driver = nullptr; // dropped: its server left the bus
    ftir.AnswerAll();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].outcome, EOutcome::kServerFailed);
    EXPECT_EQ(ends[0].serverFailure, FtirDroppedAnswer<short>().failure->what());
    EXPECT_EQ(allocation->State(), EState::kFailed);
}

TEST_F(FtirAllocation, AReleaseDuringEachStepTakesItsLateAnswerAndGivesTheFtirBackOnce)
{
    // With kChecked the test calls ReleaseChecked while the answer is on its way. With kStepGone
    // it calls no release at all, and the allocation has to give the FTIR back by itself when
    // Continue returns false.
    enum class ERelease { kChecked, kStepGone };
    struct Case {
        EState during;
        bool laterFrame;      // the document has its identifier from an earlier frame
        ERelease release;
        // It follows from what the server had already done when the release came. In kAskingHeld
        // only the question was sent, so there is nothing to give back: 0. From kAllocating on,
        // Allocate has already taken the FTIR at the server, even though the document has not
        // heard of it: 1. A refused allocation took nothing: 0.
        int deallocations;
        short allocateResult = 0;
    };
    using enum ERelease;
    const Case cases[] = {
        {EState::kAskingHeld, false, kChecked, 0},
        {EState::kAllocating, false, kChecked, 1},
        {EState::kAllocating, true, kChecked, 1},
        {EState::kIdentifying, false, kChecked, 1},
        {EState::kIdentifying, true, kChecked, 1},
        {EState::kNotifying, false, kChecked, 1},
        {EState::kReadingFullScaleCount, false, kChecked, 1},
        {EState::kReadingFullScaleVoltage, false, kChecked, 1},
        {EState::kReportingRefusal, false, kChecked, 0, kFtirTimeout},
        {EState::kReady, false, kChecked, 1},
        {EState::kFailed, false, kChecked, 0, kFtirAllocationFailed},
        // The step ended otherwise while the answer was on its way: nobody goes on with it.
        {EState::kAllocating, false, kStepGone, 1},
        {EState::kIdentifying, false, kStepGone, 1},
        {EState::kNotifying, false, kStepGone, 1},
        {EState::kReadingFullScaleVoltage, false, kStepGone, 1},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(FtirAllocationStateName(c.during)) + (c.laterFrame ? ", a later frame" : "") +
                                 (c.release == kStepGone ? ", the step gone" : "");
        SCOPED_TRACE(name);
        ftir = CQueuedFtir{};
        driver = &ftir;
        allocation = Make();
        ends.clear();
        refused.clear();
        stepWaits = true;
        if (c.laterFrame)
            AllocateAndRelease();
        ftir.allocateResult = c.allocateResult;
        allocation->Begin(true);
        AnswerUntil(c.during);
        ASSERT_EQ(allocation->State(), c.during);
        // Cases that begin in kReady or kFailed have had their end already, so the check is that
        // no further one comes, not that there is none.
        const size_t endsBefore = ends.size();
        int released = 0;
        if (c.release == kChecked) {
            // The callback counts instead of setting a flag, so a release that reported itself
            // done twice would show.
            allocation->ReleaseChecked([&] { ++released; });
            EXPECT_EQ(allocation->State(), EState::kReleasing);
        } else {
            stepWaits = false;
        }
        ftir.AnswerAll();
        EXPECT_EQ(static_cast<int>(ftir.deallocated.size()), c.deallocations) << ::testing::PrintToString(ftir.calls);
        EXPECT_EQ(ftir.holder, 0) << "the FTIR is free for the next document";
        EXPECT_EQ(ends.size(), endsBefore) << "a late answer does not go on to the step";
        EXPECT_EQ(allocation->State(), EState::kIdle);
        // Idle alone is not enough, because Release also shows idle while its answers are
        // outstanding. This makes sure that none is left to fall into the next allocation.
        EXPECT_FALSE(allocation->IsAwaitingAnswers());
        if (c.release == kChecked) {
            EXPECT_EQ(released, 1);
        }
        EXPECT_TRUE(refused.empty()) << ::testing::PrintToString(refused);
        // The next frame's allocation goes as any other.
        ftir.allocateResult = 0;
        stepWaits = true;
        // Begun on the same object, which shows that neither the release nor the dropped answers
        // left it unable to start again.
        allocation->Begin(false);
        ftir.AnswerAll();
        ASSERT_FALSE(ends.empty());
        EXPECT_EQ(ends.back().outcome, EOutcome::kReady);
    }
}

TEST_F(FtirAllocation, AReleaseWaitsForTheLateReleaseBeforeTheFtirIsHandedOn)
{
    allocation->Begin(false);
    AnswerUntil(EState::kAllocating); // Allocate(0) is on its way: the check cannot see it
    bool released = false;
    allocation->ReleaseChecked([&] { released = true; });
    // Stops as soon as Deallocate has reached the server, with its answer still in the queue. The
    // count is tested first so that this answer is not given by the loop; that is the moment at
    // which the release must not yet be reported as done.
    while (ftir.Count("Deallocate") == 0 && ftir.AnswerOne()) {
    }
    EXPECT_EQ(ftir.Count("Deallocate"), 1);
    EXPECT_FALSE(released) << "the release is not over before the server answered it";
    ftir.AnswerAll();
    EXPECT_TRUE(released);
}

// A run started again while the allocation its stopped step asked for is on its way (a Cancel of
// a close): the new step waits for that allocation instead of asking anew, and its end comes
// once, with the full scale read if either asked for it. Each state that waits for an answer.
TEST_F(FtirAllocation, ASecondAllocationWhileOneIsAskedWaitsForItAndTakesItsEnd)
{
    for (const EState asking : {EState::kAskingHeld, EState::kAllocating, EState::kIdentifying, EState::kNotifying,
                                EState::kReadingFullScaleCount, EState::kReadingFullScaleVoltage}) {
        SCOPED_TRACE(FtirAllocationStateName(asking));
        ftir = CQueuedFtir{};
        driver = &ftir;
        allocation = Make();
        refused.clear();
        ends.clear();
        fullScaleCount.reset();
        // The full-scale states are reached only by a first frame. The other cases begin as a
        // later frame, so the full scale read at their end can come only from the second Begin,
        // which asks for it.
        const bool firstFrame = asking == EState::kReadingFullScaleCount || asking == EState::kReadingFullScaleVoltage;
        allocation->Begin(firstFrame);
        AnswerUntil(asking);
        ASSERT_EQ(allocation->State(), asking);
        const Calls callsBefore = ftir.calls;
        // The count of waits runs on over all the cases, so the increase is compared and not the
        // total.
        const int awaitedBefore = awaited;
        allocation->Begin(true);
        EXPECT_EQ(ftir.calls, callsBefore) << "nothing asked anew";
        EXPECT_EQ(awaited, awaitedBefore + 1) << "the step waits for the answer on its way";
        EXPECT_EQ(allocation->State(), asking);
        ftir.AnswerAll();
        EXPECT_TRUE(refused.empty()) << ::testing::PrintToString(refused);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].outcome, EOutcome::kReady);
        EXPECT_EQ(ftir.holder, 7);
        EXPECT_EQ(fullScaleCount, 262144) << "the second step's first frame reads the full scale";
    }
}

TEST_F(FtirAllocation, MovesThatDoNotFitTheStateAreRefusedAndReported)
{
    struct Case {
        const char* name;
        EState from;
        // The answers passed in are default ones, which carry no failure. Only the check of the
        // state can turn them away, not an error inside the answer.
        std::function<void(CFtirAllocation&)> move;
    };
    const Case cases[] = {
        {"an answer to the event window while idle", EState::kIdle,
         [](CFtirAllocation& a) { a.OnNotified(CDeviceAnswer<short>{}); }},
        {"an allocation's answer while asking whether it is held", EState::kAskingHeld,
         [](CFtirAllocation& a) { a.OnAllocated(CDeviceAnswer<short>{}); }},
        {"a full-scale voltage before its count", EState::kReadingFullScaleCount,
         [](CFtirAllocation& a) { a.OnFullScaleVoltage(CDeviceAnswer<float>{}); }},
        {"a release of nothing held", EState::kIdle, [](CFtirAllocation& a) { a.Release(); }},
        {"a release of a failed allocation", EState::kFailed, [](CFtirAllocation& a) { a.Release(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ftir = CQueuedFtir{};
        driver = &ftir;
        allocation = Make();
        refused.clear();
        ends.clear();
        // Set before Begin, because the fake decides the result when Allocate is sent and not when
        // its answer is given.
        if (c.from == EState::kFailed)
            ftir.allocateResult = kFtirAllocationFailed;
        if (c.from != EState::kIdle) {
            allocation->Begin(true);
            // Stops with the state's own answer still queued. It is never given, so a change after
            // the move can come only from the move itself.
            AnswerUntil(c.from);
        }
        ASSERT_EQ(allocation->State(), c.from);
        const Calls callsBefore = ftir.calls;
        const size_t endsBefore = ends.size();
        c.move(*allocation);
        EXPECT_EQ(allocation->State(), c.from) << "nothing moved";
        EXPECT_EQ(ftir.calls, callsBefore) << "nothing was asked";
        EXPECT_EQ(ends.size(), endsBefore);
        ASSERT_EQ(refused.size(), 1u);
        // The report has to name the state that refused the move, as the log line is what tells a
        // reader why nothing happened.
        EXPECT_NE(refused[0].find(FtirAllocationStateName(c.from)), std::string::npos) << refused[0];
    }
}

} // namespace
