#pragma once
// The computer's own zone: from TZ when it is set (a zone file name, ":" and a path, or a POSIX
// rule), otherwise from /etc/localtime. Found once and kept until RefreshComputerTimeZone (the
// system's time-change notice). Tests install a zone of their own, so that nothing depends on
// the machine's setting.

#include "core/time/system_time.h"

#include <string>

// False when the computer's zone cannot be found (out unchanged).
bool GetComputerTimeZoneInformation(TIME_ZONE_INFORMATION& zone);
// The search itself, from the given TZ value (null: not set), the zone link (/etc/localtime) and
// the zone folder. Without TZ and without the link the C library keeps UTC, and so does this;
// a link or a file that cannot be read is a failure. fileName: the zone file's name when known.
bool FindComputerTimeZone(const char* tzVariable, const std::string& localtimePath, const std::string& folder,
                          TIME_ZONE_INFORMATION& zone, std::string& fileName);
// The zone file's name (such as "Europe/Berlin") when known, else empty.
std::string GetComputerTimeZoneFileName();
// Forgets what was found; the next call looks again.
void RefreshComputerTimeZone();

// Makes the computer's zone the given one while it lives; the second form makes it unknown.
class CScopedComputerTimeZone {
public:
    explicit CScopedComputerTimeZone(const TIME_ZONE_INFORMATION& zone, std::string fileName = {});
    struct Unknown {};
    explicit CScopedComputerTimeZone(Unknown);
    ~CScopedComputerTimeZone();
    CScopedComputerTimeZone(const CScopedComputerTimeZone&) = delete;
    CScopedComputerTimeZone& operator=(const CScopedComputerTimeZone&) = delete;

    // What the override holds (also the state saved by a scope).
    struct State {
        bool active = false;
        bool known = false;
        TIME_ZONE_INFORMATION zone;
        std::string fileName;
    };

private:
    State m_previous;
};
