#pragma once
// The start before login: a systemd service that runs the station from boot, unattended and
// without a window (offscreen, message boxes answered at once), on a macro in a working
// directory, restarted when it fails. Its output and its status log lines go to the journal.
//
//   system-wide, when the user may write there (root, or a member of a group that owns it):
//     /etc/systemd/system/sorvane.service, run as that user, enabled for multi-user.target
//   else for the user: $XDG_CONFIG_HOME/systemd/user/sorvane.service, enabled for
//     default.target, with lingering (loginctl enable-linger) so that it starts at boot
//
// The station gets a session bus of its own (dbus-run-session): there is no desktop session
// before login, and the bus starts the device servers on demand as in a desktop session.

#include "app/shell/automatic_start.h"

#include <functional>
#include <string>
#include <vector>

inline constexpr char kStationServiceName[] = "sorvane.service";

// What the service code asks of the system; tests replace it.
struct CServiceSystem {
    std::string systemUnitFolder = "/etc/systemd/system";
    std::string userUnitFolder;     // empty: $XDG_CONFIG_HOME/systemd/user
    std::string dbusRunSession;     // empty: found on PATH, else /usr/bin/dbus-run-session
    // Runs a command (systemctl, loginctl) and waits; false with its output when it fails.
    std::function<bool(const std::vector<std::string>& command, std::string& output)> run;
};
void SetServiceSystem(CServiceSystem system);
const CServiceSystem& GetServiceSystem();

enum class ServiceScope { System, User };

struct CStationService {
    CAutomaticStartEntry entry;     // found, readable, program, macro, working directory
    ServiceScope scope = ServiceScope::System;
    std::string unitPath;
};

// The unit's text. userName names the account a system-wide unit runs as (empty: root).
std::string BuildStationServiceUnit(const std::string& programPath, const std::string& macroFile,
                                    const std::string& workingDirectory, ServiceScope scope,
                                    const std::string& userName);
// Takes a unit's ExecStart apart (systemd's quoting; the bus wrapper is skipped).
CAutomaticStartEntry ParseStationServiceUnit(const std::string& content);

// The installed unit, the system-wide one first (entry.found false when there is none).
CStationService ReadStationService();
// Where a new unit goes for this user.
ServiceScope ChooseServiceScope();
// Writes and enables the unit (replacing one of the other scope). On success note says where it
// went and how it starts; on failure nothing is left installed and error names the cause.
bool InstallStationService(const std::string& programPath, const std::string& macroFile,
                           const std::string& workingDirectory, std::string& note, std::string& error);
// Disables and removes the units of both scopes; true when none is left. Lingering stays on:
// other services of the user may need it.
bool RemoveStationService(std::string& error);

// The dialog's choice carried out: before login installs the service and removes the
// autostart entry, after login the reverse, neither removes both.
bool ApplyAutomaticStart(bool beforeLogin, bool afterLogin, const std::string& programPath,
                         const std::string& macroFile, const std::string& workingDirectory, std::string& note,
                         std::string& error);
