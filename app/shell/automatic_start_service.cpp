/*
 * Sets up, reads back and removes the systemd service that starts the station at boot.
 * InstallStationService decides between the shipped unit with an environment file and a unit of
 * its own, then between system-wide and user scope, clears what other combinations left, writes
 * one file and enables the unit. ReadStationService looks in the same places and hands the text to
 * the parser that mirrors the builder, so each pair must change together. Whether a service is
 * installed is judged by which file exists, not by asking systemd. Folders, account and commands
 * come from CServiceSystem.
 */
#include "app/shell/automatic_start_service.h"

#include "app/shell/command_line.h"
#include "app/shell/desktop_entry.h"
#include "platform/xdg_folders.h"
#include "platform/atomic_file.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <sstream>
#include <unistd.h>

namespace {

// The command must hold at least the program name. Arguments are passed as a list without a shell,
// so paths and names need no quoting. Both output channels are merged because the text ends up in
// error messages, and tools such as systemctl explain failures on standard error.
bool RunCommand(const std::vector<std::string>& command, std::string& output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments;
    for (size_t i = 1; i < command.size(); ++i) arguments << QString::fromStdString(command[i]);
    process.start(QString::fromStdString(command[0]), arguments);
    if (!process.waitForStarted(10000)) {
        output = command[0] + " could not be started";
        return false;
    }
    process.waitForFinished(60000);
    output = process.readAll().trimmed().toStdString();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Whether the program may write in a folder; one that does not exist yet is decided by its
// nearest existing parent.
bool MayWrite(std::string folder)
{
    // Each round cuts the last path component, so the loop ends at an existing folder or at the
    // root. With /etc/sorvane missing, /etc is the folder tested, since that is where it would
    // have to be created.
    while (!Exists(folder)) {
        const size_t slash = folder.find_last_of('/');
        if (slash == std::string::npos || slash == 0) {
            folder = "/";
            break;
        }
        folder.resize(slash);
    }
    return ::access(folder.c_str(), W_OK) == 0;
}

std::string UserUnitFolder(const CServiceSystem& system)
{
    return system.userUnitFolder.empty() ? XdgConfigHome() + "/systemd/user" : system.userUnitFolder;
}

std::string UnitFolder(const CServiceSystem& system, ServiceScope scope)
{
    return scope == ServiceScope::System ? system.systemUnitFolder : UserUnitFolder(system);
}

std::string EnvironmentFile(const CServiceSystem& system, ServiceScope scope, const std::string& user)
{
    if (scope == ServiceScope::System) return system.systemEnvironmentFolder + "/" + user + ".env";
    return system.userEnvironmentFile.empty() ? XdgConfigHome() + "/sorvane/service.env" : system.userEnvironmentFile;
}

// The shipped unit this scope enables: the system template's instance for the user.
std::string ShippedUnitName(ServiceScope scope, const std::string& user)
{
    return scope == ServiceScope::System ? "sorvane@" + user + ".service" : std::string(kStationServiceName);
}

// The result is written into ExecStart as the first word, so a fixed path is given even when the
// search on PATH finds nothing.
std::string DbusRunSession(const CServiceSystem& system)
{
    if (!system.dbusRunSession.empty()) return system.dbusRunSession;
    const QString found = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    return found.isEmpty() ? "/usr/bin/dbus-run-session" : found.toStdString();
}

// The account database is asked before USER, which the environment can set to anything. The result
// is empty when neither gives a name, and callers treat that as "no account known".
std::string EffectiveUserName()
{
    if (const passwd* entry = ::getpwuid(::geteuid())) return entry->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

// The home folder of an account, for a service without a working directory of its own.
std::string HomeOf(const std::string& user)
{
    // Looked up by account name, not taken from the environment: under sudo the process belongs to
    // root while the service runs as the user who called it.
    if (const passwd* entry = ::getpwnam(user.c_str()); entry && entry->pw_dir && *entry->pw_dir) return entry->pw_dir;
    return UserHomeFolder();
}

// systemd's specifiers (%) and variable references ($) are doubled; an argument with a blank,
// a quote or a backslash is double-quoted with C escapes.
std::string QuoteUnitArgument(const std::string& argument)
{
    // An empty argument is quoted as "" because it would otherwise vanish from the command line. A
    // single quote or a semicolon also brings on the quotes, though neither is escaped. Example:
    // 50% done becomes "50%% done", and a"b becomes "a\"b".
    std::string escaped;
    bool needsQuotes = argument.empty();
    for (char c : argument) {
        if (c == '%' || c == '$') escaped += c;
        if (c == '"' || c == '\\') escaped += '\\';
        needsQuotes = needsQuotes || std::strchr(" \t\"'\\;", c) != nullptr;
        escaped += c;
    }
    return needsQuotes ? "\"" + escaped + "\"" : escaped;
}

// Undoes QuoteUnitArgument: "/a b/x" -- y%%z gives the three arguments /a b/x, -- and y%z. The
// inArgument flag, not the length of the text, marks an argument as begun, so a quoted empty one
// is kept while a run of blanks adds none.
bool SplitUnitCommand(const std::string& value, std::vector<std::string>& arguments)
{
    arguments.clear();
    std::string current;
    bool inArgument = false, quoted = false;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // Tested before the other cases and inside quotes as well, since the doubling is done
        // there too. A lone % or $ falls through and is kept as it is.
        if ((c == '%' || c == '$') && i + 1 < value.size() && value[i + 1] == c) {
            current += c;
            ++i;
            inArgument = true;
        } else if (c == '\\' && i + 1 < value.size()) {
            current += value[++i];
            inArgument = true;
        } else if (c == '"') {
            quoted = !quoted;
            inArgument = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inArgument) arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // An unclosed quote makes the whole line unreadable; the arguments gathered so far are not to
    // be used then.
    if (quoted) return false;
    if (inArgument) arguments.push_back(current);
    return true;
}

// An EnvironmentFile value: double-quoted; inside, systemd takes \" \\ \` \$ literally.
std::string QuoteEnvironmentValue(const std::string& value)
{
    std::string quoted = "\"";
    for (char c : value) {
        if (std::strchr("\"\\`$", c)) quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// The --user switch selects the user's own service manager; without it the same unit name would be
// looked up system-wide.
std::vector<std::string> Systemctl(ServiceScope scope, std::initializer_list<std::string> arguments)
{
    std::vector<std::string> command{"systemctl"};
    if (scope == ServiceScope::User) command.push_back("--user");
    for (const auto& a : arguments) command.push_back(a);
    return command;
}

// For messages only: parts are joined by blanks without quoting, and the command that runs is the
// list itself.
std::string CommandLine(const std::vector<std::string>& command)
{
    std::string line;
    for (const auto& part : command) line += (line.empty() ? "" : " ") + part;
    return line;
}

// Sets error only on failure, with the command's own output below the command line when there is
// any.
bool Run(const CServiceSystem& system, const std::vector<std::string>& command, std::string& error)
{
    std::string output;
    if (system.run(command, output)) return true;
    error = CommandLine(command) + " failed" + (output.empty() ? std::string(".") : ":\n\n" + output);
    return false;
}

// A file that is already gone counts as removed, so removal can be repeated.
bool RemoveFile(const std::string& path, std::string& error)
{
    if (std::remove(path.c_str()) == 0 || errno == ENOENT) return true;
    error = "Error removing " + path + ",\n\n" + std::strerror(errno);
    return false;
}

// The unit a station that is not installed wrote.
bool RemoveUnit(const CServiceSystem& system, ServiceScope scope, std::string& error)
{
    const std::string path = UnitFolder(system, scope) + "/" + kStationServiceName;
    if (!Exists(path)) return true;
    // A unit systemd cannot be told about (no systemd running) still goes: it would start
    // nothing without its enabling link, and the link is what disable removes.
    std::string ignored;
    // Disabling comes first, while the unit file is still there, and the reload comes last so that
    // systemd forgets the deleted unit. Both results are dropped; only a file that cannot be
    // deleted makes the removal fail.
    Run(system, Systemctl(scope, {"disable", kStationServiceName}), ignored);
    if (!RemoveFile(path, error)) return false;
    Run(system, Systemctl(scope, {"daemon-reload"}), ignored);
    return true;
}

// The shipped unit's environment file, and the unit disabled with it.
bool RemoveEnvironment(const CServiceSystem& system, ServiceScope scope, const std::string& user, std::string& error)
{
    const std::string path = EnvironmentFile(system, scope, user);
    // The environment file is the mark that the shipped unit was set up. Without it systemctl is
    // not called at all.
    if (!Exists(path)) return true;
    std::string ignored;
    Run(system, Systemctl(scope, {"disable", ShippedUnitName(scope, user)}), ignored);
    return RemoveFile(path, error);
}

// Clears both kinds of service in one scope. It stops at the first file that cannot be removed,
// and error then names that file.
bool RemoveScope(const CServiceSystem& system, ServiceScope scope, std::string& error)
{
    return RemoveEnvironment(system, scope, ServiceUserName(system), error) && RemoveUnit(system, scope, error);
}

// A user's services start at boot only while the user lingers. Asked for only when it is off:
// turning it on needs a right that an ordinary user may not have, though an administrator may
// have turned it on already. Empty when lingering is on, else what the user is told.
std::string EnsureLingering(const CServiceSystem& system, const std::string& user)
{
    std::string output;
    // The result of the call is not looked at: if the query fails, the output lacks the expected
    // text and turning lingering on is simply tried.
    system.run({"loginctl", "show-user", user, "-p", "Linger"}, output);
    if (output.find("Linger=yes") != std::string::npos) return {};
    std::string error;
    if (Run(system, {"loginctl", "enable-linger", user}, error)) return {};
    return "It starts with the session of " + user + " for now, and at boot once lingering is on for " + user +
           ", which could not be turned on: " + error +
           "\n\nAn administrator turns it on with:\n\n    sudo loginctl enable-linger " + user;
}

} // namespace

CServiceSystem HostServiceSystem()
{
    // The folders keep the defaults of the struct. Both functions must be set, because calling an
    // empty std::function throws.
    CServiceSystem system;
    system.mayWrite = MayWrite;
    system.run = RunCommand;
    return system;
}

std::string ServiceUserName(const CServiceSystem& system)
{
    if (!system.userName.empty()) return system.userName;
    // Root through sudo chose it for the user who ran sudo.
    const char* sudoUser = std::getenv("SUDO_USER");
    // SUDO_USER counts only for an effective root and only if it names an existing account other
    // than root. Otherwise the effective user is taken, so root logged in directly sets the
    // service up for root.
    if (::geteuid() == 0 && sudoUser && *sudoUser && std::string(sudoUser) != "root" && ::getpwnam(sudoUser))
        return sudoUser;
    return EffectiveUserName();
}

// Needs one of the two shipped units as well as the right program. A copy run from a build tree
// therefore gets its own unit even on a machine where the package is installed.
bool UsesShippedUnits(const CServiceSystem& system, const std::string& programPath)
{
    if (!Exists(system.shippedSystemUnit) && !Exists(system.shippedUserUnit)) return false;
    std::error_code error;
    // Symbolic links are resolved on both sides, so a link to the installed program counts as that
    // program. A path that cannot be resolved is compared as written.
    const auto canonical = [&error](const std::string& path) {
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
        return error ? std::filesystem::path(path) : resolved;
    };
    return canonical(programPath) == canonical(system.installedProgram);
}

std::string BuildStationServiceUnit(const CServiceSystem& system, const std::string& programPath, const std::string& macroFile,
                                    const std::string& workingDirectory, ServiceScope scope,
                                    const std::string& userName)
{
    // The "--" ends the wrapper's own options, and ParseStationServiceUnit relies on it to find
    // the program. The order program, macro, start directory is the one TakeStartArguments
    // expects.
    std::string exec = QuoteUnitArgument(DbusRunSession(system)) + " -- " + QuoteUnitArgument(programPath);
    if (!macroFile.empty()) exec += " " + QuoteUnitArgument(macroFile);
    if (!workingDirectory.empty())
        exec += " " + QuoteUnitArgument(std::string("-") + kStartInSwitch + ":" + workingDirectory);
    // systemd reads "~" as the home folder of the account the service runs as. In a given
    // directory only % is doubled: this setting expands specifiers but not $ variables, so the
    // quoting for ExecStart would not fit here.
    std::string directory = "~";
    if (!workingDirectory.empty()) {
        directory.clear();
        for (char c : workingDirectory) directory += c == '%' ? std::string("%%") : std::string(1, c);
    }
    // Five failed starts within ten minutes stop the restarts: with a restart every 30 s the
    // limit trips, so a program that was removed is not started for ever.
    std::string unit = "# Written by Sorvane: Options > Automatic Start, \"Start Sorvane before login\".\n"
                       "[Unit]\n"
                       "Description=Sorvane monitoring station, unattended without a window\n"
                       "Documentation=man:sorvane(1)\n"
                       "Wants=network-online.target\n"
                       "After=network-online.target\n"
                       "StartLimitIntervalSec=600\n"
                       "StartLimitBurst=5\n"
                       "\n"
                       "[Service]\n"
                       "Type=simple\n";
    // A user's service manager already runs as that user, so User= belongs in the system-wide unit
    // alone.
    if (scope == ServiceScope::System && !userName.empty() && userName != "root") unit += "User=" + userName + "\n";
    unit += "WorkingDirectory=" + directory + "\n"
            "Environment=QT_QPA_PLATFORM=offscreen SORVANE_UNATTENDED=1\n"
            "ExecStart=" + exec + "\n"
            "Restart=on-failure\n"
            // A macro that cannot be read is a configuration fault: restarting cannot mend it.
            "RestartPreventExitStatus=66\n"
            "RestartSec=30\n"
            "StandardOutput=journal\n"
            "StandardError=journal\n"
            "SyslogIdentifier=sorvane\n"
            "\n"
            "[Install]\n";
    // The target that pulls the unit in differs by manager: multi-user.target is part of a normal
    // system boot, while a user's manager starts default.target.
    unit += scope == ServiceScope::System ? "WantedBy=multi-user.target\n" : "WantedBy=default.target\n";
    return unit;
}

// Reads back what BuildStationServiceUnit wrote. The entry is marked found from the start, since
// the caller has a file in hand; readable turns false when its command cannot be taken apart.
CAutomaticStartEntry ParseStationServiceUnit(const std::string& content)
{
    CAutomaticStartEntry entry;
    entry.found = true;
    std::istringstream in(content);
    std::string line, exec;
    bool inService = false;
    while (std::getline(in, line)) {
        // Each section header switches the flag, so an ExecStart= outside [Service] is ignored. If
        // there are several inside, the last one counts.
        if (!line.empty() && line[0] == '[') inService = line.rfind("[Service]", 0) == 0;
        if (inService && line.rfind("ExecStart=", 0) == 0) exec = line.substr(10);
    }
    std::vector<std::string> arguments;
    if (exec.empty() || !SplitUnitCommand(exec, arguments)) {
        entry.readable = false;
        return entry;
    }
    // The program follows the bus wrapper's "--".
    size_t first = arguments.size();
    // Only the first "--" is taken, so a later one stays an ordinary argument. With
    // dbus-run-session, --, program, macro the separator has index 1 and first becomes 2.
    for (size_t i = 0; i < arguments.size() && first == arguments.size(); ++i)
        if (arguments[i] == "--") first = i + 1;
    // Covers both a command without "--", where first keeps its starting value, and one that ends
    // with it.
    if (first >= arguments.size()) {
        entry.readable = false;
        return entry;
    }
    TakeStartArguments(arguments, first, entry);
    return entry;
}

// Both variables are written even when empty, so the shipped unit finds each one defined.
std::string BuildServiceEnvironment(const std::string& macroFile, const std::string& workingDirectory)
{
    return "# Written by Sorvane: Options > Automatic Start, \"Start Sorvane before login\".\n"
           "SORVANE_MACRO=" + QuoteEnvironmentValue(macroFile) + "\n"
           "SORVANE_START_IN=" + QuoteEnvironmentValue(workingDirectory) + "\n";
}

// Accepts more than the builder writes, because the file may have been edited by hand: comments
// with # or ;, blanks around the key, and values without quotes. Lines without '=' and unknown
// keys are skipped, and a repeated key takes its last value.
CAutomaticStartEntry ParseServiceEnvironment(const std::string& content)
{
    CAutomaticStartEntry entry;
    entry.found = true;
    std::istringstream in(content);
    std::string line;
    while (std::getline(in, line)) {
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#' || line[first] == ';') continue;
        const size_t equals = line.find('=', first);
        if (equals == std::string::npos) continue;
        std::string key = line.substr(first, equals - first);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
        std::string raw = line.substr(equals + 1);
        raw.erase(0, raw.find_first_not_of(" \t") == std::string::npos ? raw.size() : raw.find_first_not_of(" \t"));
        std::string value;
        if (!raw.empty() && raw[0] == '"') {
            bool closed = false;
            for (size_t i = 1; i < raw.size() && !closed; ++i) {
                // A backslash is dropped only before the four characters that
                // QuoteEnvironmentValue escapes; before others it stays part of the value. So
                // "a\$b" gives a$b, while "a\nb" keeps its backslash. Text after the closing quote
                // is ignored.
                if (raw[i] == '\\' && i + 1 < raw.size() && std::strchr("\"\\`$", raw[i + 1])) value += raw[++i];
                else if (raw[i] == '"') closed = true;
                else value += raw[i];
            }
            if (!closed) entry.readable = false;
        } else {
            value = raw;
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
        }
        if (key == "SORVANE_MACRO") entry.macroFile = value;
        if (key == "SORVANE_START_IN") entry.workingDirectory = value;
    }
    return entry;
}

CStationService ReadStationService(const CServiceSystem& system)
{
    CStationService service;
    const std::string user = ServiceUserName(system);
    // The first file that can be read ends the search. In each scope the environment file goes
    // before the program's own unit, so a leftover of the other kind would hide or be hidden;
    // InstallStationService removes it for that reason.
    for (ServiceScope scope : {ServiceScope::System, ServiceScope::User}) {
        std::string content;
        const std::string environment = EnvironmentFile(system, scope, user);
        if (ReadWholeFile(environment, content)) {
            service.entry = ParseServiceEnvironment(content);
            // The environment file does not name a program: the shipped unit always runs the
            // installed one.
            service.entry.programPath = system.installedProgram;
            service.scope = scope;
            service.shipped = true;
            service.unitPath = environment;
            return service;
        }
        const std::string unit = UnitFolder(system, scope) + "/" + kStationServiceName;
        if (ReadWholeFile(unit, content)) {
            service.entry = ParseStationServiceUnit(content);
            service.scope = scope;
            service.unitPath = unit;
            return service;
        }
    }
    return service;
}

// The environment folder matters only for the shipped unit, which needs a file there besides the
// enabling link under the unit folder. If either cannot be written, the service goes to the user
// scope.
ServiceScope ChooseServiceScope(const CServiceSystem& system, bool shipped)
{
    const bool mayWrite =
        system.mayWrite(system.systemUnitFolder) && (!shipped || system.mayWrite(system.systemEnvironmentFolder));
    return mayWrite ? ServiceScope::System : ServiceScope::User;
}

bool InstallStationService(const CServiceSystem& system, const std::string& programPath, const std::string& macroFile,
                           const std::string& workingDirectory, std::string& note, std::string& error)
{
    const bool shipped = UsesShippedUnits(system, programPath);
    const ServiceScope scope = ChooseServiceScope(system, shipped);
    const ServiceScope other = scope == ServiceScope::System ? ServiceScope::User : ServiceScope::System;
    const std::string user = ServiceUserName(system);
    // What an earlier choice left: the other scope, and the other kind of this scope.
    if (!RemoveScope(system, other, error)) return false;
    // In user scope both kinds are called sorvane.service, and a unit in the user's folder takes
    // precedence over the shipped one. Left in place, it would be enabled instead.
    if (!(shipped ? RemoveUnit(system, scope, error) : RemoveEnvironment(system, scope, user, error))) return false;

    std::string path, unitName;
    bool enabled = false;
    if (shipped) {
        path = EnvironmentFile(system, scope, user);
        unitName = ShippedUnitName(scope, user);
        // The home folder is written out here because this file holds plain values, whereas the
        // program's own unit can use "~".
        const std::string directory = workingDirectory.empty() ? HomeOf(user) : workingDirectory;
        if (!WriteFileAtomically(path, BuildServiceEnvironment(macroFile, directory))) {
            error = "Error creating/opening " + path + ",\n\n" + std::strerror(errno);
            return false;
        }
        // No daemon-reload is needed: the shipped unit itself is unchanged and only its
        // environment file is new.
        enabled = Run(system, Systemctl(scope, {"enable", unitName}), error);
    } else {
        path = UnitFolder(system, scope) + "/" + kStationServiceName;
        unitName = kStationServiceName;
        if (!WriteFileAtomically(path, BuildStationServiceUnit(system, programPath, macroFile, workingDirectory, scope, user))) {
            error = "Error creating/opening " + path + ",\n\n" + std::strerror(errno);
            return false;
        }
        // The reload comes first so that systemd knows the unit just written before it is enabled.
        enabled = Run(system, Systemctl(scope, {"daemon-reload"}), error) && Run(system, Systemctl(scope, {"enable", unitName}), error);
    }
    if (!enabled) {
        // Nothing half-done stays behind: a service that is not enabled would never start.
        std::string ignored;
        // The cleanup reports into a separate string so that error still holds the cause of the
        // failed enabling.
        if (shipped) RemoveFile(path, ignored); else RemoveUnit(system, scope, ignored);
        error = "Sorvane cannot start before login: " + error;
        return false;
    }

    const std::string unit = unitName.substr(0, unitName.size() - std::string(".service").size());
    const std::string where = shipped ? "; its macro and working directory are in " + path : " (" + path + ")";
    if (scope == ServiceScope::System) {
        note = "Sorvane starts at boot as the system service " + unitName + where +
               (user.empty() || user == "root" ? std::string(".") : ", as the user " + user + ".");
    } else {
        // Missing lingering does not undo the installation. The explanation goes into note and the
        // function still returns true.
        const std::string lingering = EnsureLingering(system, user);
        note = "Sorvane starts at boot as the service " + unitName + " of the user " + user + where +
               (lingering.empty() ? ", with lingering on for that user." : ". " + lingering);
    }
    const std::string systemctl = scope == ServiceScope::System ? "systemctl" : "systemctl --user";
    note += "\n\nIt runs without a window; its messages are in its status log and in the journal (journalctl " +
            std::string(scope == ServiceScope::System ? "-u " : "--user -u ") + unit + "). `" + systemctl +
            " start " + unit + "` starts it now.";
    return true;
}

// The user scope is tried only after the system-wide one is cleared, so a system file that cannot
// be deleted ends the removal with its error.
bool RemoveStationService(const CServiceSystem& system, std::string& error)
{
    return RemoveScope(system, ServiceScope::System, error) && RemoveScope(system, ServiceScope::User, error);
}

bool ApplyAutomaticStart(const CServiceSystem& system, bool beforeLogin, bool afterLogin, const std::string& programPath,
                         const std::string& macroFile, const std::string& workingDirectory, std::string& note,
                         std::string& error)
{
    // In both starting cases the new start is set up before the old one is removed. If setting it
    // up fails, && skips the removal and the start of the other kind stays in place. Only this
    // branch fills note.
    if (beforeLogin)
        return InstallStationService(system, programPath, macroFile, workingDirectory, note, error) &&
               RemoveAutomaticStartEntry(error);
    if (afterLogin)
        return WriteAutomaticStartEntry(programPath, macroFile, workingDirectory, error) &&
               RemoveStationService(system, error);
    return RemoveAutomaticStartEntry(error) && RemoveStationService(system, error);
}
