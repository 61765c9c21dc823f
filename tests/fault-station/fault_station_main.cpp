// sorvane-faults: the station program as the tests run it to reach faults nothing outside the
// process can cause in a test's time. It is StationMain, as the installed sorvane runs it, with
// its documents' event targets wrapped and SIGUSR1 closing the main window; it is built beside
// sorvane for the tests and never installed. Its variables, read once:
//   SORVANE_REFUSE_TICK_TIMER=start:N or stop:N   the program's Nth start or stop of a document's
//       tick timer is refused (Qt itself never refuses a timer);
//   SORVANE_FIRST_FRAME=N (1 to 32,767)   each frame count that starts from 0 (a run's, new
//       files') counts its first frame as N, so that the 16-bit count's wrap comes after a few
//       frames rather than half an hour of the simulators' fastest clock.
// A value it cannot read ends it with status 2 before the start, saying so.

#include "app/document/ui/timer_view.h"
#include "app/main/station_main.h"
#include "core/results/automatic_file_names.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

struct SFaults {
    bool refuseStart = false;
    long refuseAt = 0;  // 0: no tick timer refused
    int firstFrame = 1;
};

std::optional<long> ReadNumber(const char* text, long low, long high)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high) return std::nullopt;
    return value;
}

// The faults the environment asks for; nullopt (after saying why) for a value not understood.
std::optional<SFaults> ReadFaults()
{
    SFaults faults;
    if (const char* refusal = std::getenv("SORVANE_REFUSE_TICK_TIMER")) {
        const bool start = std::strncmp(refusal, "start:", 6) == 0;
        const bool stop = std::strncmp(refusal, "stop:", 5) == 0;
        const std::optional<long> at = start || stop ? ReadNumber(std::strchr(refusal, ':') + 1, 1, 1'000'000) : std::nullopt;
        if (!at) {
            std::cerr << "sorvane-faults: SORVANE_REFUSE_TICK_TIMER=" << refusal << " is not start:N or stop:N" << std::endl;
            return std::nullopt;
        }
        faults.refuseStart = start;
        faults.refuseAt = *at;
    }
    if (const char* first = std::getenv("SORVANE_FIRST_FRAME")) {
        const std::optional<long> frame = ReadNumber(first, 1, kFrameCountWrap);
        if (!frame) {
            std::cerr << "sorvane-faults: SORVANE_FIRST_FRAME=" << first << " is not a frame number from 1 to "
                      << kFrameCountWrap << std::endl;
            return std::nullopt;
        }
        faults.firstFrame = static_cast<int>(*frame);
    }
    return faults;
}

// The starts and stops of tick timers, counted over the process as the faults name them.
std::atomic<long> g_tickStarts{0};
std::atomic<long> g_tickStops{0};

class CFaultTimerView : public CTimerView {
public:
    CFaultTimerView(CDocumentHosts hosts, const SFaults& faults) : CTimerView(hosts), m_faults(faults) {}

    int FirstFrameNumber() const override { return m_faults.firstFrame; }

protected:
    bool SetPlatformTimer(unsigned id, int periodMs) override
    {
        if (id == kTickTimer && IsRefused(true)) return false;
        return CTimerView::SetPlatformTimer(id, periodMs);
    }
    bool KillPlatformTimer(unsigned id) override
    {
        // Only a timer that runs is stopped (and counted), as in CTimerView.
        if (id == kTickTimer && IsTimerSet(id) && IsRefused(false)) return false;
        return CTimerView::KillPlatformTimer(id);
    }

private:
    bool IsRefused(bool start) const
    {
        if (m_faults.refuseAt <= 0 || m_faults.refuseStart != start) return false;
        return ++(start ? g_tickStarts : g_tickStops) == m_faults.refuseAt;
    }

    SFaults m_faults;
};

} // namespace

int main(int argc, char** argv)
{
    const std::optional<SFaults> faults = ReadFaults();
    if (!faults) return 2;
    SStationVariant variant;
    variant.closeWindowOnSigusr1 = true;
    variant.makeEventTarget = [faults = *faults](CDocumentHosts hosts) -> std::unique_ptr<IDocumentEventTarget> {
        return std::make_unique<CFaultTimerView>(hosts, faults);
    };
    return StationMain(argc, argv, std::move(variant));
}
