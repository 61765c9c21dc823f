#include "devices/site/device_clock.h"

#include <QTimer>

#include <chrono>
#include <algorithm>
#include <ctime>
#include <thread>

int64_t CSystemDeviceClock::NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void CSystemDeviceClock::Pause(int milliseconds)
{
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void CSystemDeviceClock::PauseLater(int milliseconds, std::function<void()> done)
{
    QTimer::singleShot(std::max(0, milliseconds), std::move(done));
}

IDeviceClock& SystemDeviceClock()
{
    // Stateless: one for the whole process is no choice made for anybody.
    static CSystemDeviceClock system;
    return system;
}

std::string FormatClockTime(int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[16] = {};
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}
