#pragma once
// Where one document's allocation of the FTIR stands, and the moves between its states. A frame's
// allocation asks the server, one call at a time and without waiting: whether the document still
// holds the FTIR; if not, the allocation, its identifier and the event window; at a run's first
// frame the digitiser's full scale. Each answer comes back as an event (OnHeld, OnAllocated, ...)
// that moves the allocation on from the state that asked for it; an answer that does not belong
// to the state it finds is refused and reported, and nothing moves.
//
// A release is a move of its own. Release() gives back an allocation that is ready, at once;
// ReleaseChecked() asks the server first whether the document holds it (a skipped frame, a
// closed document). A checked release that comes while a call of the allocation is on its way
// takes that call's late answer too: an allocation the check could not see (its identifier came
// after the check was sent) is released once its identifier is known, so that the FTIR is given
// back exactly once and never left to a document that is gone.
//
// The object asks no questions of the user: what the user is told of a refusal comes in the
// end's report, and the step that owns the document shows it.

#include "devices/dispatch/device_answer.h"
#include "platform/user_report.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CFtirDeviceDispatch;

enum class EFtirAllocationState {
    kIdle,              // nothing asked: the FTIR is not known to be the document's
    kAskingHeld,        // asked whether the document still holds the FTIR
    kAllocating,        // asked for the FTIR
    kIdentifying,       // allocated; its identifier asked
    kNotifying,         // identified; the event window given to the server
    kReadingFullScaleCount,   // a run's first frame: the digitiser's full-scale count asked
    kReadingFullScaleVoltage, // then its full-scale voltage
    kReportingRefusal,  // refused: the server's time-out counters asked for the report
    kReady,             // held, identified and told where to send its events: the frame may go on
    kReleasing,         // a checked release asked, its answers awaited
    kFailed,            // the last allocation was refused or its server failed; nothing held
};

const char* FtirAllocationStateName(EFtirAllocationState state);

// What an allocation came to.
enum class EFtirAllocationOutcome {
    kReady,          // the FTIR is the document's
    kTakenByAnother, // another document holds it: this one waits for it
    kRefused,        // the server refused a step; the report says why
    kServerFailed,   // a call failed on the bus (or found no driver); its driver was dropped
};

struct CFtirAllocationEnd {
    EFtirAllocationOutcome outcome = EFtirAllocationOutcome::kReady;
    // The boxes of a refusal.
    CUserReport report;
    // The bus's failure of a server that failed.
    std::string serverFailure;
};

// What the allocation needs of the live collection as a whole: the FTIR driver in use, which a
// failing server has dropped, and the log for a refused move. Outlives every allocation.
class IFtirDriverSource {
public:
    virtual ~IFtirDriverSource() = default;
    // The driver in use (null: dropped since its server failed, none made since).
    virtual CFtirDeviceDispatch* Driver() = 0;
    // A call of the allocation failed on the bus: the driver in use is dropped.
    virtual void DropDriver(const std::string& why) = 0;
    // A release failed on the bus: the driver it was sent to is dropped if it is still in use.
    virtual void DropDriverIfInUse(const CFtirDeviceDispatch* driver, const std::string& why) = 0;
    virtual void ReportRefusedMove(const std::string& text) = 0;
};

// What the allocation needs of the document's step while the document is there.
class IFtirAllocationStep {
public:
    virtual ~IFtirAllocationStep() = default;
    // A call was sent: the step waits for its answer.
    virtual void AwaitAnswer() = 0;
    // The answer came: the step goes on with it (move). False when the step no longer waits for
    // it (it ended otherwise): move was not run.
    virtual bool Continue(const std::function<void()>& move) = 0;
    // The document's event window for the server (none: the document has none).
    virtual std::optional<int32_t> EventWindow() = 0;
    virtual void TakeFullScaleCount(int32_t count) = 0;
    virtual void TakeFullScaleVoltage(float voltage) = 0;
    // The allocation came to its end (inside Continue).
    virtual void OnAllocationEnded(const CFtirAllocationEnd& end) = 0;
};

// Made through std::make_shared: the server's answers find it through a weak reference.
class CFtirAllocation : public std::enable_shared_from_this<CFtirAllocation> {
public:
    CFtirAllocation(IFtirDriverSource& drivers, IFtirAllocationStep* step) : m_drivers(drivers), m_step(step) {}

    EFtirAllocationState State() const { return m_state; }
    // The identifier the server gave (0 before the first allocation). It is kept after a release:
    // the server gives it again to the document's next allocation.
    short Id() const { return m_id; }
    // Answers of calls this allocation sent are still on their way.
    bool IsAwaitingAnswers() const { return m_answersDue > 0; }
    // The document is gone: late answers no longer go on to its step.
    void Detach() { m_step = nullptr; }

    // A frame's allocation, from idle, ready (a step entered again while the document holds the
    // FTIR), failed or a release under way. readFullScale: a run's first frame reads the
    // digitiser's full scale. While a call of an allocation is on its way, the step waits for
    // that allocation and takes its end instead (the full scale read if either asked for it).
    void Begin(bool readFullScale);

    // The server's answers, each taken in the state that asked for it.
    void OnHeld(const CDeviceAnswer<bool>& answer);
    void OnAllocated(const CDeviceAnswer<short>& answer);
    void OnIdentified(const CDeviceAnswer<short>& answer);
    void OnNotified(const CDeviceAnswer<short>& answer);
    void OnFullScaleCount(const CDeviceAnswer<int32_t>& answer);
    void OnFullScaleVoltage(const CDeviceAnswer<float>& answer);
    void OnRefusalReported(const CUserReport& report);

    // The FTIR given back at once, without asking whether it is held; the server takes the
    // release before any later call, so the next allocation need not wait for its answer.
    // Refused unless ready.
    void Release();
    // The FTIR given back if the server says the document holds it; released is called once the
    // release (and a late answer's release) is over. From any state.
    void ReleaseChecked(std::function<void()> released);

private:
    enum class EStep { kHeld, kAllocated, kIdentified, kNotified, kFullScaleCount, kFullScaleVoltage, kRefusal };

    template <typename T>
    void Ask(EFtirAllocationState asking, EStep step,
             const std::function<void(CFtirDeviceDispatch*, DeviceAnswerHandler<T>)>& send);
    // An answer of a call sent before the last checked release (generation) is late.
    template <typename T>
    void Take(unsigned generation, EStep step, const CDeviceAnswer<T>& answer);
    bool Expect(EFtirAllocationState state, const char* answer);
    // The step goes on with the answer; one it no longer waits for is taken as a late one.
    template <typename T>
    void GoOn(EStep step, const CDeviceAnswer<T>& answer, const std::function<void()>& move);
    // A late answer: what it shows the document holds is given back, unless it is the
    // identifier a checked release asked about (checkedId; -1 none), which that release saw.
    template <typename T>
    void TakeLate(EStep step, const CDeviceAnswer<T>& answer, int checkedId);

    void AskIdentifier();
    void AskNotify();
    // Allocated, identified and notified: the digitiser's constants or the end.
    void Prepared();
    void End(EFtirAllocationOutcome outcome, CUserReport report = {}, std::string failure = {});
    void ServerFailed(const std::string& why);
    void RefusedWithText(const char* text, bool release);
    // partOfRelease: a checked release waits for its answer.
    void SendDeallocate(short id, bool partOfRelease);
    void ReleaseDone();
    void Moved(EFtirAllocationState to) { m_state = to; }

    IFtirDriverSource& m_drivers;
    IFtirAllocationStep* m_step;
    EFtirAllocationState m_state = EFtirAllocationState::kIdle;
    short m_id = 0;
    bool m_readFullScale = false;
    int m_answersDue = 0;
    // Bumped by a checked release: answers of calls sent before it are late.
    unsigned m_generation = 0;
    // The identifier the last checked release asked the server about (-1: none).
    int m_checkedId = -1;
    // The answers the checked releases under way wait for, and who waits for their end.
    int m_releasesDue = 0;
    std::vector<std::function<void()>> m_released;
};
