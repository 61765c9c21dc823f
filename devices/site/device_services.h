#pragma once
// What the site devices are handed when a machine's devices are made (CHardwareState): the
// displays that follow their states, where their status lines and alerts go, their clock and
// where a move shows its progress bar. Each may be left null: then no display follows, the lines
// that are to be logged go to the status log alone, the clock is the system's and no bar shows.

#include <string>

class CProgressDisplay;
class IDeviceClock;
class IDeviceDisplays;

// Where a device tells the user what it does; the device itself shows nothing. The lines come
// between the device's own status log lines, in the order the user is to read them.
class IDeviceListener {
public:
    virtual ~IDeviceListener() = default;
    // A status line for the user; with log, the status log keeps it too.
    virtual void StatusLine(const std::string& text, bool log) = 0;
    // A state the device should never be in, for a box.
    virtual void Alert(const std::string& text) = 0;
};

struct CDeviceServices {
    IDeviceDisplays* displays = nullptr;
    IDeviceListener* listener = nullptr;
    IDeviceClock* clock = nullptr;
    const CProgressDisplay* progress = nullptr;
};
