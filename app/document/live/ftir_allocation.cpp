/*
 * Obtains the FTIR for a document through a chain of asynchronous driver calls, and gives it back.
 * Begin asks whether it is already held; an answer enters through Take, is checked by Expect and
 * goes through GoOn to the next Ask, until End tells the step the outcome. A checked release
 * raises the generation, so an answer still on its way is known as late and goes to TakeLate,
 * which gives back what it shows to be held. Release callbacks wait until m_releasesDue is 0.
 * Handlers hold the object weakly, so a shared_ptr must own it or answers are lost.
 */
#include "app/document/live/ftir_allocation.h"

#include "devices/dispatch/ftir_device_dispatch.h"

#include <type_traits>
#include <utility>

namespace {

constexpr const char* kTextInvalidIdentifier = "Invalid FTIR allocation identifier from FTIR server.";
constexpr const char* kTextNoEventWindow = "Could not get the window handle to pass to the FTIR driver.";
constexpr const char* kTextNotifyWindowFailed = "Unable to set the window handle for the FTIR driver.";

// True while a call is out whose answer moves the allocation on. A release under way is not among
// these states, so Begin during one starts a new chain and a second ReleaseChecked expects no late
// answer.
bool IsAsking(EFtirAllocationState state)
{
    switch (state) {
    case EFtirAllocationState::kAskingHeld:
    case EFtirAllocationState::kAllocating:
    case EFtirAllocationState::kIdentifying:
    case EFtirAllocationState::kNotifying:
    case EFtirAllocationState::kReadingFullScaleCount:
    case EFtirAllocationState::kReadingFullScaleVoltage:
    case EFtirAllocationState::kReportingRefusal:
        return true;
    default:
        return false;
    }
}

// Takes the wording from the answer that Ask gives without a driver, so both ways of noticing a
// dropped driver report the same text.
std::string DroppedDriverText() { return FtirDroppedAnswer<short>().failure->what(); }

} // namespace

const char* FtirAllocationStateName(EFtirAllocationState state)
{
    switch (state) {
    case EFtirAllocationState::kIdle: return "idle";
    case EFtirAllocationState::kAskingHeld: return "asking whether it is held";
    case EFtirAllocationState::kAllocating: return "allocating";
    case EFtirAllocationState::kIdentifying: return "identifying";
    case EFtirAllocationState::kNotifying: return "notifying";
    case EFtirAllocationState::kReadingFullScaleCount: return "reading the full-scale count";
    case EFtirAllocationState::kReadingFullScaleVoltage: return "reading the full-scale voltage";
    case EFtirAllocationState::kReportingRefusal: return "reporting a refusal";
    case EFtirAllocationState::kReady: return "ready";
    case EFtirAllocationState::kReleasing: return "releasing";
    case EFtirAllocationState::kFailed: return "failed";
    }
    // Catches a value that no case names. Leaving out a default case lets the compiler warn when a
    // new state gets no name.
    return "unknown";
}

void CFtirAllocation::Begin(bool readFullScale)
{
    if (IsAsking(m_state)) {
        // An allocation is under way (a run started again before the step that asked for it
        // ended): the new step waits for its answers and goes on with its end, as if it had asked.
        m_readFullScale = m_readFullScale || readFullScale;
        // Ask told the step it had at sending time; the step that is attached now needs its own
        // AwaitAnswer to be continued by the coming answer.
        if (m_step)
            m_step->AwaitAnswer();
        return;
    }
    m_readFullScale = readFullScale;
    Ask<bool>(EFtirAllocationState::kAskingHeld, EStep::kHeld,
              [id = m_id](CFtirDeviceDispatch* ftir, DeviceAnswerHandler<bool> on) { ftir->IsAllocatedLater(id, on); });
}

// Sends one driver call and books its answer. The state moves and the count rises before the call,
// because without a driver the answer is taken inside this function: Expect would otherwise still
// see the previous state.
template <typename T>
void CFtirAllocation::Ask(EFtirAllocationState asking, EStep step,
                          const std::function<void(CFtirDeviceDispatch*, DeviceAnswerHandler<T>)>& send)
{
    Moved(asking);
    if (m_step)
        m_step->AwaitAnswer();
    ++m_answersDue;
    // The generation is copied at sending. An answer that carries 3 after a checked release has
    // raised the number to 4 is late and must not move the state. An answer after the object's end
    // does nothing.
    DeviceAnswerHandler<T> on = [weak = weak_from_this(), generation = m_generation, step](const CDeviceAnswer<T>& answer) {
        if (const auto self = weak.lock()) {
            --self->m_answersDue;
            self->Take(generation, step, answer);
        }
    };
    // The refusal's report is made without a driver too (without the time-out counters).
    CFtirDeviceDispatch* ftir = m_drivers.Driver();
    // The dropped answer runs through the normal handler, so the count stays balanced and the
    // chain ends in ServerFailed. A refusal's report is still sent, with a null driver, since the
    // refusal itself has to reach the user.
    if (!ftir && step != EStep::kRefusal) {
        on(FtirDroppedAnswer<T>());
        return;
    }
    send(ftir, on);
}

template <typename T>
void CFtirAllocation::Take(unsigned generation, EStep step, const CDeviceAnswer<T>& answer)
{
    if (generation != m_generation) {
        // ReleaseChecked counted this late answer as one due release, which ReleaseDone takes off
        // again. TakeLate must come first: with 1 due, a deallocation it sends makes 2, and
        // ReleaseDone leaves 1 for that call's answer. The other way round, the callbacks would
        // run too early.
        TakeLate(step, answer, m_checkedId);
        ReleaseDone();
        return;
    }
    if constexpr (std::is_same_v<T, bool>) {
        OnHeld(answer);
    } else if constexpr (std::is_same_v<T, short>) {
        // Three calls answer with a short, so the type alone does not tell them apart here.
        if (step == EStep::kAllocated)
            OnAllocated(answer);
        else if (step == EStep::kIdentified)
            OnIdentified(answer);
        else
            OnNotified(answer);
    } else if constexpr (std::is_same_v<T, int32_t>) {
        OnFullScaleCount(answer);
    } else if constexpr (std::is_same_v<T, float>) {
        OnFullScaleVoltage(answer);
    } else {
        OnRefusalReported(answer.value);
    }
}

// Lets an answer through only in the state that asked for it. Otherwise the mismatch is reported
// and neither the state nor the step is touched.
bool CFtirAllocation::Expect(EFtirAllocationState state, const char* answer)
{
    if (m_state == state)
        return true;
    m_drivers.ReportRefusedMove(std::string("FTIR allocation: the answer ") + answer + " came while " +
                                FtirAllocationStateName(m_state) + "; it is not taken");
    return false;
}

// Runs the next move inside the step's Continue, so the chain goes on only while a step wants it.
// The moves capture the answer by reference, so Continue has to run them before it returns. They
// also use m_step unchecked, relying on the test here.
template <typename T>
void CFtirAllocation::GoOn(EStep step, const CDeviceAnswer<T>& answer, const std::function<void()>& move)
{
    if (m_step && m_step->Continue(move))
        return;
    // Nobody goes on with this allocation: what it took is given back.
    Moved(EFtirAllocationState::kIdle);
    // No checked release is involved, so -1 is passed where the identifier it looked at would
    // stand.
    TakeLate(step, answer, -1);
}

void CFtirAllocation::OnHeld(const CDeviceAnswer<bool>& answer)
{
    if (!Expect(EFtirAllocationState::kAskingHeld, "whether the FTIR is held"))
        return;
    GoOn(EStep::kHeld, answer, [&] {
        if (answer.Failed())
            return ServerFailed(answer.failure->what());
        // Already held under m_id: allocating, identifying and setting the window are skipped, and
        // at most the full scale is still read.
        if (answer.value)
            return Prepared();
        Ask<short>(EFtirAllocationState::kAllocating, EStep::kAllocated,
                   [id = m_id](CFtirDeviceDispatch* ftir, DeviceAnswerHandler<short> on) { ftir->AllocateLater(id, on); });
    });
}

void CFtirAllocation::OnAllocated(const CDeviceAnswer<short>& answer)
{
    if (!Expect(EFtirAllocationState::kAllocating, "of the allocation"))
        return;
    GoOn(EStep::kAllocated, answer, [&] {
        if (answer.Failed())
            return ServerFailed(answer.failure->what());
        const short result = answer.value;
        // Another holder is an ordinary outcome and not a failure: the driver is kept, no report
        // is made and the state returns to idle.
        if (result == kFtirAlreadyAllocated)
            return End(EFtirAllocationOutcome::kTakenByAnother);
        if (result != 0) {
            // A time-out's counters are asked for the report; a driver dropped meanwhile gives the
            // report without them.
            Ask<CUserReport>(EFtirAllocationState::kReportingRefusal, EStep::kRefusal,
                             [result](CFtirDeviceDispatch* ftir, DeviceAnswerHandler<CUserReport> on) {
                                 ReportFtirErrorLater("An error occurred when allocating the FTIR.", result, ftir,
                                                      [on](const CUserReport& report) {
                                                          // The handler made by Ask takes device answers, so
                                                          // the report is wrapped in one without a failure.
                                                          on(CDeviceAnswer<CUserReport>{report, {}});
                                                      });
                             });
            return;
        }
        AskIdentifier();
    });
}

void CFtirAllocation::AskIdentifier()
{
    Ask<short>(EFtirAllocationState::kIdentifying, EStep::kIdentified,
               [](CFtirDeviceDispatch* ftir, DeviceAnswerHandler<short> on) { ftir->GetAllocationIdLater(on); });
}

void CFtirAllocation::OnIdentified(const CDeviceAnswer<short>& answer)
{
    if (!Expect(EFtirAllocationState::kIdentifying, "of the allocation's identifier"))
        return;
    GoOn(EStep::kIdentified, answer, [&] {
        if (answer.Failed())
            return ServerFailed(answer.failure->what());
        // Stored before the tests below, because a refusal that releases does so by m_id, as do
        // the later calls.
        m_id = answer.value;
        // An identifier of 0 names no allocation: there is nothing to give back.
        if (m_id == 0)
            return RefusedWithText(kTextInvalidIdentifier, false);
        const std::optional<int32_t> window = m_step->EventWindow();
        // The FTIR is held by now, so this refusal has to give it back, as does a failed window
        // setting in OnNotified.
        if (!window)
            return RefusedWithText(kTextNoEventWindow, true);
        Ask<short>(EFtirAllocationState::kNotifying, EStep::kNotified,
                   [id = m_id, handle = *window](CFtirDeviceDispatch* ftir, DeviceAnswerHandler<short> on) {
                       ftir->SetNotifyWindowLater(id, handle, on);
                   });
    });
}

void CFtirAllocation::OnNotified(const CDeviceAnswer<short>& answer)
{
    if (!Expect(EFtirAllocationState::kNotifying, "to the event window"))
        return;
    GoOn(EStep::kNotified, answer, [&] {
        if (answer.Failed())
            return ServerFailed(answer.failure->what());
        if (answer.value != 0)
            return RefusedWithText(kTextNotifyWindowFailed, true);
        Prepared();
    });
}

// The two ways meet here: an FTIR that was already held, and a new allocation whose event window
// has been set.
void CFtirAllocation::Prepared()
{
    // A driver dropped meanwhile fails the allocation as its server's failure.
    if (!m_drivers.Driver())
        return ServerFailed(DroppedDriverText());
    if (!m_readFullScale)
        return End(EFtirAllocationOutcome::kReady);
    Ask<int32_t>(EFtirAllocationState::kReadingFullScaleCount, EStep::kFullScaleCount,
                 [id = m_id](CFtirDeviceDispatch* ftir, DeviceAnswerHandler<int32_t> on) { ftir->GetFullScaleCountLater(id, on); });
}

void CFtirAllocation::OnFullScaleCount(const CDeviceAnswer<int32_t>& answer)
{
    if (!Expect(EFtirAllocationState::kReadingFullScaleCount, "of the full-scale count"))
        return;
    GoOn(EStep::kFullScaleCount, answer, [&] {
        if (answer.Failed())
            return ServerFailed(answer.failure->what());
        // The count is handed over before the voltage is asked for, so a step can have the count
        // and still end with a server failure.
        m_step->TakeFullScaleCount(answer.value);
        Ask<float>(EFtirAllocationState::kReadingFullScaleVoltage, EStep::kFullScaleVoltage,
                   [id = m_id](CFtirDeviceDispatch* ftir, DeviceAnswerHandler<float> on) { ftir->GetFullScaleVoltageLater(id, on); });
    });
}

void CFtirAllocation::OnFullScaleVoltage(const CDeviceAnswer<float>& answer)
{
    if (!Expect(EFtirAllocationState::kReadingFullScaleVoltage, "of the full-scale voltage"))
        return;
    GoOn(EStep::kFullScaleVoltage, answer, [&] {
        if (answer.Failed())
            return ServerFailed(answer.failure->what());
        m_step->TakeFullScaleVoltage(answer.value);
        End(EFtirAllocationOutcome::kReady);
    });
}

void CFtirAllocation::OnRefusalReported(const CUserReport& report)
{
    if (!Expect(EFtirAllocationState::kReportingRefusal, "with the refusal's counters"))
        return;
    // If no step goes on, TakeLate finds nothing to give back for this answer type: a refused
    // allocation holds nothing.
    GoOn(EStep::kRefusal, CDeviceAnswer<CUserReport>{report, {}},
         [&] { End(EFtirAllocationOutcome::kRefused, report); });
}

void CFtirAllocation::End(EFtirAllocationOutcome outcome, CUserReport report, std::string failure)
{
    switch (outcome) {
    case EFtirAllocationOutcome::kReady: Moved(EFtirAllocationState::kReady); break;
    case EFtirAllocationOutcome::kTakenByAnother: Moved(EFtirAllocationState::kIdle); break;
    // Both leave kFailed, which does not block a new attempt: Begin turns away only from the
    // asking states.
    case EFtirAllocationOutcome::kRefused:
    case EFtirAllocationOutcome::kServerFailed: Moved(EFtirAllocationState::kFailed); break;
    }
    // The state is settled before the step hears of it. A step that calls Release from here needs
    // kReady, as that is the one state Release accepts.
    if (m_step)
        m_step->OnAllocationEnded(CFtirAllocationEnd{outcome, std::move(report), std::move(failure)});
}

void CFtirAllocation::ServerFailed(const std::string& why)
{
    // Dropped before the end is reported, so a step that begins again at once does not go back to
    // the failed driver.
    m_drivers.DropDriver(why);
    End(EFtirAllocationOutcome::kServerFailed, {}, why);
}

void CFtirAllocation::RefusedWithText(const char* text, bool release)
{
    // The release goes before the box is shown.
    if (release)
        SendDeallocate(m_id, false);
    CUserReport report;
    report.Box(text);
    End(EFtirAllocationOutcome::kRefused, std::move(report));
}

// Gives one allocation back. With partOfRelease the call counts as a due release until its answer
// comes, which holds the release callbacks back until then. Without a driver nothing is sent or
// counted.
void CFtirAllocation::SendDeallocate(short id, bool partOfRelease)
{
    CFtirDeviceDispatch* ftir = m_drivers.Driver();
    if (!ftir)
        return;
    ++m_answersDue;
    if (partOfRelease)
        ++m_releasesDue;
    // A failure drops the driver it came from, if that is still the one in use.
    ftir->DeallocateLater(id, [weak = weak_from_this(), ftir, partOfRelease](const CDeviceAnswer<short>& answer) {
        const auto self = weak.lock();
        if (!self)
            return;
        --self->m_answersDue;
        if (answer.Failed())
            self->m_drivers.DropDriverIfInUse(ftir, answer.failure->what());
        if (partOfRelease)
            self->ReleaseDone();
    });
}

void CFtirAllocation::Release()
{
    if (m_state != EFtirAllocationState::kReady) {
        m_drivers.ReportRefusedMove(std::string("FTIR allocation: a release while ") + FtirAllocationStateName(m_state) +
                                    " is refused: nothing is held");
        return;
    }
    // Idle at once, without waiting for the driver's answer. A caller that must know when the FTIR
    // has been given back uses ReleaseChecked.
    Moved(EFtirAllocationState::kIdle);
    SendDeallocate(m_id, false);
}

// Takes any state, and overlapping calls share one count and one callback list. Example: released
// while allocating, with m_id 0, the count is 2. The held check answers no: 1. The late allocation
// succeeded, so its identifier is asked for (2) and its own end taken off (1). Identifier 7
// arrives and is deallocated (2), its end is taken off (1), and the deallocation's answer brings
// 0: the callbacks run.
void CFtirAllocation::ReleaseChecked(std::function<void()> released)
{
    m_released.push_back(std::move(released));
    ++m_releasesDue; // this release's own end, below
    if (IsAsking(m_state)) {
        // The call on its way is answered late; its answer is taken by this release.
        ++m_generation;
        ++m_releasesDue;
    }
    // Kept for late answers: this identifier is looked after by the check below, so TakeLate must
    // not deallocate it a second time.
    m_checkedId = m_id;
    Moved(EFtirAllocationState::kReleasing);
    CFtirDeviceDispatch* ftir = m_drivers.Driver();
    if (!ftir) {
        // With no late answer due, this runs the callback before ReleaseChecked returns, so
        // callers must be ready for that.
        ReleaseDone();
        return;
    }
    ++m_answersDue;
    ftir->IsAllocatedLater(m_id, [weak = weak_from_this(), ftir, id = m_id](const CDeviceAnswer<bool>& held) {
        const auto self = weak.lock();
        if (!self)
            return;
        --self->m_answersDue;
        // A driver dropped meanwhile (its server failed) has nothing left to release.
        if (!held.Failed() && held.value && self->m_drivers.Driver() == ftir)
            self->SendDeallocate(id, true);
        else if (held.Failed())
            self->m_drivers.DropDriverIfInUse(ftir, held.failure->what());
        // Follows SendDeallocate, which has already raised the count; before it, the count could
        // reach 0 and the callbacks run while the FTIR is still held.
        self->ReleaseDone();
    });
}

// Works out from a late or abandoned answer which allocation the document holds, and gives it
// back. A yes to the held question, a window answer or a full-scale reading points to m_id; an
// identifier answer names the allocation itself; a refusal's report shows none.
template <typename T>
void CFtirAllocation::TakeLate(EStep step, const CDeviceAnswer<T>& answer, int checkedId)
{
    if (answer.Failed())
        return; // a server that failed holds nothing for the document any more
    // What the late answer shows the document holds, unless the checked release saw it.
    std::optional<short> held;
    if constexpr (std::is_same_v<T, bool>) {
        if (answer.value)
            held = m_id;
    } else if constexpr (std::is_same_v<T, short>) {
        if (step == EStep::kAllocated) {
            // Allocated: its identifier tells what to give back.
            if (answer.value != 0)
                return;
            CFtirDeviceDispatch* ftir = m_drivers.Driver();
            if (!ftir)
                return;
            ++m_answersDue;
            // Counted even when no release was asked for. The count then goes back to 0 with an
            // empty callback list, and ReleaseDone runs nothing.
            ++m_releasesDue;
            ftir->GetAllocationIdLater([weak = weak_from_this(), checkedId](const CDeviceAnswer<short>& id) {
                if (const auto self = weak.lock()) {
                    --self->m_answersDue;
                    self->TakeLate(EStep::kIdentified, id, checkedId);
                    self->ReleaseDone();
                }
            });
            return;
        }
        held = step == EStep::kIdentified ? answer.value : m_id;
    } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, float>) {
        held = m_id;
    }
    // An identifier of 0 names nothing, and checkedId is already being dealt with: with checkedId
    // 7, a late 7 sends nothing while a late 8 is deallocated.
    if (held && *held != 0 && *held != checkedId)
        SendDeallocate(*held, m_releasesDue > 0);
}

void CFtirAllocation::ReleaseDone()
{
    // A count of 0 is left alone, so it cannot go below; from 2, the first call stops here at 1
    // and the second goes on.
    if (m_releasesDue == 0 || --m_releasesDue > 0)
        return;
    // A Begin made during the release has already moved the state on, and its chain must not be
    // set back to idle.
    if (m_state == EFtirAllocationState::kReleasing)
        Moved(EFtirAllocationState::kIdle);
    // The list is moved out before the callbacks run: one that calls ReleaseChecked again then
    // adds to a new list and not to the one being walked.
    std::vector<std::function<void()>> released = std::move(m_released);
    m_released.clear();
    for (const auto& done : released)
        done();
}
