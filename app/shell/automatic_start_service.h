#pragma once
// The start before login: a systemd service that runs the station from boot, unattended and
// without a window, on a macro in a working directory.
//
// An installed station (the package's units present and this program the one they run) only
// writes the service's environment file and enables the shipped unit:
//   system-wide, when the program may write /etc/sorvane and /etc/systemd/system:
//     /etc/sorvane/<user>.env and `systemctl enable sorvane@<user>.service`, run as <user>:
//     the user who chose it (SUDO_USER when root runs the program through sudo)
//   else for the user: $XDG_CONFIG_HOME/sorvane/service.env and
//     `systemctl --user enable sorvane.service`, with lingering so that it starts at boot
// The file holds SORVANE_MACRO and SORVANE_START_IN (systemd's EnvironmentFile syntax).
//
// A station that is not installed so (a build tree, a tree moved outside /usr) writes a unit of
// its own instead, in the same two places (/etc/systemd/system/sorvane.service with User=, or
// the user's unit folder), with a start limit so that a program that is gone does not restart
// for ever. The station then gets a session bus of its own (dbus-run-session).

#include "app/shell/automatic_start.h"

#include <functional>
#include <string>
#include <vector>

inline constexpr char kStationServiceName[] = "sorvane.service";

// What the service code asks of the system: the program passes HostServiceSystem(), a test its
// own folders and a stand-in for systemctl.
struct CServiceSystem {
    std::string systemUnitFolder = "/etc/systemd/system";
    std::string systemEnvironmentFolder = "/etc/sorvane";
    // The units the package ships, and the program they run.
    std::string shippedSystemUnit = "/usr/lib/systemd/system/sorvane@.service";
    std::string shippedUserUnit = "/usr/lib/systemd/user/sorvane.service";
    std::string installedProgram = "/usr/bin/sorvane";
    std::string userUnitFolder;       // empty: $XDG_CONFIG_HOME/systemd/user
    std::string userEnvironmentFile;  // empty: $XDG_CONFIG_HOME/sorvane/service.env
    std::string dbusRunSession;       // empty: found on PATH, else /usr/bin/dbus-run-session
    std::string userName;             // empty: the user who chose it (see above)
    // Whether the program may write in a folder (one that does not exist yet: its nearest
    // existing parent decides).
    std::function<bool(const std::string& folder)> mayWrite;
    // Runs a command (systemctl, loginctl) and waits; false with its output when it fails. The
    // output is given back either way.
    std::function<bool(const std::vector<std::string>& command, std::string& output)> run;
};
// This machine's folders, with its own check of writable folders and its own command runner.
CServiceSystem HostServiceSystem();

enum class ServiceScope { System, User };

struct CStationService {
    CAutomaticStartEntry entry;     // found, readable, program, macro, working directory
    ServiceScope scope = ServiceScope::System;
    bool shipped = false;           // the package's unit with an environment file
    std::string unitPath;           // the environment file, or the unit written by the program
};

// The unit's text (a station that is not installed). userName names the account a system-wide
// unit runs as (empty or root: no User=).
std::string BuildStationServiceUnit(const CServiceSystem& system, const std::string& programPath, const std::string& macroFile,
                                    const std::string& workingDirectory, ServiceScope scope,
                                    const std::string& userName);
// Takes a unit's ExecStart apart (systemd's quoting; the bus wrapper is skipped).
CAutomaticStartEntry ParseStationServiceUnit(const std::string& content);

// The environment file of the shipped units.
std::string BuildServiceEnvironment(const std::string& macroFile, const std::string& workingDirectory);
// Reads it back (macro and working directory; readable false when a value is not closed).
CAutomaticStartEntry ParseServiceEnvironment(const std::string& content);

// The account the service runs as: the configured name, else SUDO_USER when the effective user
// is root and it names another user, else the effective user.
std::string ServiceUserName(const CServiceSystem& system);
// Whether the package's units are installed and programPath is the program they run.
bool UsesShippedUnits(const CServiceSystem& system, const std::string& programPath);

// The installed service, the system-wide one first (entry.found false when there is none).
CStationService ReadStationService(const CServiceSystem& system);
// Where a new service goes for this user.
ServiceScope ChooseServiceScope(const CServiceSystem& system, bool shipped);
// Sets the service up and enables it (removing one of the other scope). On success note says
// where it went and how it starts; when lingering cannot be turned on the service is kept (it
// starts with the user's session) and note gives the command an administrator runs. On failure
// nothing is left enabled and error names the cause.
bool InstallStationService(const CServiceSystem& system, const std::string& programPath, const std::string& macroFile,
                           const std::string& workingDirectory, std::string& note, std::string& error);
// Disables the service of both scopes and removes its files; true when none is left. Lingering
// stays on: other services of the user may need it.
bool RemoveStationService(const CServiceSystem& system, std::string& error);

// The dialog's choice carried out: before login sets up the service and removes the autostart
// entry, after login the reverse, neither removes both.
bool ApplyAutomaticStart(const CServiceSystem& system, bool beforeLogin, bool afterLogin, const std::string& programPath,
                         const std::string& macroFile, const std::string& workingDirectory, std::string& note,
                         std::string& error);
