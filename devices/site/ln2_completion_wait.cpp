/*
 * Polls the controller for the end of its last command through a chain of callbacks. Ask puts the
 * question; Answered judges the reply and either ends the chain through done or has the clock run
 * Ask again after a pause. The callbacks hold the shared CWait, so it lives exactly as long as an
 * answer or a pause is outstanding, and nobody else needs to keep it.
 */
#include "devices/site/ln2_completion_wait.h"

#include "devices/site/device_clock.h"
#include "devices/site/liquid_nitrogen_controller.h"

#include <algorithm>
#include <memory>

namespace {
using S = CLiquidNitrogenController;

struct CWait : std::enable_shared_from_this<CWait> {
    CWait(CLn2ControllerDispatch& d, IDeviceClock& c, std::function<bool()> k, DeviceAnswerHandler<CLn2Completion> f)
        : driver(d), clock(c), keepAsking(std::move(k)), done(std::move(f)), startMs(clock.NowMs())
    {
    }

    void Ask()
    {
        // An early end hands over the last answer's values without a failure; before the first
        // answer that is complete false and 0 ms.
        if (!keepAsking()) return done(answer);
        driver.IsCommandCompleteLater([wait = shared_from_this()](const CDeviceAnswer<bool>& complete) {
            wait->Answered(complete);
        });
    }

    void Answered(const CDeviceAnswer<bool>& complete)
    {
        if (complete.Failed()) {
            answer.failure = complete.failure;
            return done(answer);
        }
        answer.value.waitedMs = clock.NowMs() - startMs;
        answer.value.complete = complete.value;
        if (complete.value || answer.value.waitedMs >= S::kCommandWaitMs) return done(answer);
        // The pause is cut to the time left, so a last question falls at the limit: after 1490 of
        // 1500 ms, a due pause of 50 becomes 10.
        const int64_t pause = std::min<int64_t>(pauseMs, S::kCommandWaitMs - answer.value.waitedMs);
        pauseMs = std::min<int64_t>(pauseMs * 2, S::kPollIntervalMs);
        clock.PauseLater(static_cast<int>(pause), [wait = shared_from_this()] { wait->Ask(); });
    }

    CLn2ControllerDispatch& driver;
    IDeviceClock& clock;
    std::function<bool()> keepAsking;
    DeviceAnswerHandler<CLn2Completion> done;
    int64_t startMs;
    int64_t pauseMs = S::kFirstPollMs;
    CDeviceAnswer<CLn2Completion> answer;
};
} // namespace

void WaitForCompletionLater(CLn2ControllerDispatch& driver, IDeviceClock& clock, std::function<bool()> keepAsking,
                            DeviceAnswerHandler<CLn2Completion> done)
{
    std::make_shared<CWait>(driver, clock, std::move(keepAsking), std::move(done))->Ask();
}
