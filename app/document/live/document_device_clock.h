#pragma once
// The devices' clock on a document's manual clock (tests and headless runs): the devices' time
// is the document's, and a device's pause moves the clock on as a blocking wait would, running
// nothing that falls due meanwhile. The devices' step timer is the document's own one-shot
// timer (the live collection passes it), so a whole fill cycle or positioner move takes no
// real time.

#include "app/document/document_event_target.h"
#include "devices/site/device_clock.h"

#include <cstdint>

class CManualClockDeviceClock : public IDeviceClock {
public:
    // epochMs: the devices' time (ms since 1970) at the clock's 0.
    CManualClockDeviceClock(CManualClock& clock, int64_t epochMs) : m_clock(clock), m_epochMs(epochMs) {}
    int64_t NowMs() override { return m_epochMs + m_clock.NowMs(); }
    void Pause(int milliseconds) override
    {
        if (milliseconds > 0)
            m_clock.SetNowMs(m_clock.NowMs() + milliseconds);
    }

private:
    CManualClock& m_clock;
    int64_t m_epochMs;
};
