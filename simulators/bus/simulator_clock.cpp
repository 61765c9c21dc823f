/*
 * Simulated time is a base plus the steady-clock time since then multiplied by the rate; the
 * system clock is read just once, at construction.
 */
#include "simulators/bus/simulator_clock.h"

namespace {
int64_t SystemNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
} // namespace

CSimulatorClock::CSimulatorClock(double timeScale)
    : m_timeScale(timeScale > 0.0 ? timeScale : 1.0), m_baseSimulatedMs(SystemNowMs()),
      m_baseReal(std::chrono::steady_clock::now())
{
}

int64_t CSimulatorClock::NowMs() const
{
    const double realMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_baseReal).count();
    return m_baseSimulatedMs + static_cast<int64_t>(realMs * m_timeScale);
}

void CSimulatorClock::SetTimeScale(double timeScale)
{
    // Written this way round to reject NaN too.
    if (!(timeScale > 0.0)) return;
    // Must come first, while NowMs still uses the old rate and base.
    m_baseSimulatedMs = NowMs();
    m_baseReal = std::chrono::steady_clock::now();
    m_timeScale = timeScale;
}
