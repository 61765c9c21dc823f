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
#include <pwd.h>
#include <sstream>
#include <unistd.h>

namespace {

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

CServiceSystem& System()
{
    static CServiceSystem system{.run = RunCommand};
    return system;
}

std::string UserUnitFolder()
{
    const CServiceSystem& system = GetServiceSystem();
    return system.userUnitFolder.empty() ? XdgConfigHome() + "/systemd/user" : system.userUnitFolder;
}

std::string UnitFolder(ServiceScope scope)
{
    return scope == ServiceScope::System ? GetServiceSystem().systemUnitFolder : UserUnitFolder();
}

std::string DbusRunSession()
{
    if (!GetServiceSystem().dbusRunSession.empty()) return GetServiceSystem().dbusRunSession;
    const QString found = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    return found.isEmpty() ? "/usr/bin/dbus-run-session" : found.toStdString();
}

std::string CurrentUserName()
{
    if (const passwd* entry = ::getpwuid(::geteuid())) return entry->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

// systemd's specifiers (%) and variable references ($) are doubled; an argument with a blank,
// a quote or a backslash is double-quoted with C escapes.
std::string QuoteUnitArgument(const std::string& argument)
{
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

bool SplitUnitCommand(const std::string& value, std::vector<std::string>& arguments)
{
    arguments.clear();
    std::string current;
    bool inArgument = false, quoted = false;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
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
    if (quoted) return false;
    if (inArgument) arguments.push_back(current);
    return true;
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

std::vector<std::string> Systemctl(ServiceScope scope, std::initializer_list<const char*> arguments)
{
    std::vector<std::string> command{"systemctl"};
    if (scope == ServiceScope::User) command.push_back("--user");
    for (const char* a : arguments) command.push_back(a);
    return command;
}

bool Run(const std::vector<std::string>& command, std::string& error)
{
    std::string output;
    if (GetServiceSystem().run(command, output)) return true;
    std::string line;
    for (const auto& part : command) line += (line.empty() ? "" : " ") + part;
    error = line + " failed" + (output.empty() ? std::string(".") : ":\n\n" + output);
    return false;
}

bool RemoveUnit(ServiceScope scope, std::string& error)
{
    const std::string path = UnitFolder(scope) + "/" + kStationServiceName;
    if (!Exists(path)) return true;
    // A unit systemd cannot be told about (no systemd running) still goes: it would start
    // nothing without its enabling link, and the link is what disable removes.
    std::string ignored;
    Run(Systemctl(scope, {"disable", kStationServiceName}), ignored);
    if (std::remove(path.c_str()) != 0 && errno != ENOENT) {
        error = "Error removing " + path + ",\n\n" + std::strerror(errno);
        return false;
    }
    Run(Systemctl(scope, {"daemon-reload"}), ignored);
    return true;
}

} // namespace

void SetServiceSystem(CServiceSystem system)
{
    if (!system.run) system.run = RunCommand;
    System() = std::move(system);
}

const CServiceSystem& GetServiceSystem() { return System(); }

std::string BuildStationServiceUnit(const std::string& programPath, const std::string& macroFile,
                                    const std::string& workingDirectory, ServiceScope scope,
                                    const std::string& userName)
{
    std::string exec = QuoteUnitArgument(DbusRunSession()) + " -- " + QuoteUnitArgument(programPath);
    if (!macroFile.empty()) exec += " " + QuoteUnitArgument(macroFile);
    if (!workingDirectory.empty())
        exec += " " + QuoteUnitArgument(std::string("-") + kStartInSwitch + ":" + workingDirectory);
    std::string directory = "~";
    if (!workingDirectory.empty()) {
        directory.clear();
        for (char c : workingDirectory) directory += c == '%' ? std::string("%%") : std::string(1, c);
    }
    std::string unit = "# Written by Sorvane: Options > Automatic Start, \"Start Sorvane before login\".\n"
                       "[Unit]\n"
                       "Description=Sorvane monitoring station, unattended without a window\n"
                       "Documentation=man:sorvane(1)\n"
                       "Wants=network-online.target\n"
                       "After=network-online.target\n"
                       "\n"
                       "[Service]\n"
                       "Type=simple\n";
    if (scope == ServiceScope::System && !userName.empty() && userName != "root") unit += "User=" + userName + "\n";
    unit += "WorkingDirectory=" + directory + "\n"
            "Environment=QT_QPA_PLATFORM=offscreen SORVANE_UNATTENDED=1\n"
            "ExecStart=" + exec + "\n"
            "Restart=on-failure\n"
            "RestartSec=30\n"
            "StandardOutput=journal\n"
            "StandardError=journal\n"
            "SyslogIdentifier=sorvane\n"
            "\n"
            "[Install]\n";
    unit += scope == ServiceScope::System ? "WantedBy=multi-user.target\n" : "WantedBy=default.target\n";
    return unit;
}

CAutomaticStartEntry ParseStationServiceUnit(const std::string& content)
{
    CAutomaticStartEntry entry;
    entry.found = true;
    std::istringstream in(content);
    std::string line, exec;
    bool inService = false;
    while (std::getline(in, line)) {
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
    for (size_t i = 0; i < arguments.size() && first == arguments.size(); ++i)
        if (arguments[i] == "--") first = i + 1;
    if (first >= arguments.size()) {
        entry.readable = false;
        return entry;
    }
    TakeStartArguments(arguments, first, entry);
    return entry;
}

CStationService ReadStationService()
{
    CStationService service;
    for (ServiceScope scope : {ServiceScope::System, ServiceScope::User}) {
        const std::string path = UnitFolder(scope) + "/" + kStationServiceName;
        std::string content;
        if (!ReadWholeFile(path, content)) continue;
        service.entry = ParseStationServiceUnit(content);
        service.scope = scope;
        service.unitPath = path;
        return service;
    }
    return service;
}

ServiceScope ChooseServiceScope()
{
    return ::access(GetServiceSystem().systemUnitFolder.c_str(), W_OK) == 0 ? ServiceScope::System
                                                                              : ServiceScope::User;
}

bool InstallStationService(const std::string& programPath, const std::string& macroFile,
                           const std::string& workingDirectory, std::string& note, std::string& error)
{
    const ServiceScope scope = ChooseServiceScope();
    const ServiceScope other = scope == ServiceScope::System ? ServiceScope::User : ServiceScope::System;
    if (!RemoveUnit(other, error)) return false;
    const std::string user = CurrentUserName();
    const std::string path = UnitFolder(scope) + "/" + kStationServiceName;
    if (!WriteFileAtomically(path, BuildStationServiceUnit(programPath, macroFile, workingDirectory, scope, user))) {
        error = "Error creating/opening " + path + ",\n\n" + std::strerror(errno);
        return false;
    }
    bool enabled = Run(Systemctl(scope, {"daemon-reload"}), error) && Run(Systemctl(scope, {"enable", kStationServiceName}), error);
    if (enabled && scope == ServiceScope::User) enabled = Run({"loginctl", "enable-linger", user}, error);
    if (!enabled) {
        // Nothing half-done stays behind: a unit that is not enabled would never start.
        std::string ignored;
        RemoveUnit(scope, ignored);
        error = "Sorvane cannot start before login: " + error;
        return false;
    }
    const std::string systemctl = scope == ServiceScope::System ? "systemctl" : "systemctl --user";
    note = (scope == ServiceScope::System
                ? "Sorvane starts at boot as a system service (" + path + ")" +
                      (user.empty() || user == "root" ? std::string(".") : ", as the user " + user + ".")
                : "Sorvane starts at boot as a service of the user " + user + " (" + path +
                      "), with lingering turned on for that user.") +
           " It runs without a window; its messages are in its status log and in the journal (journalctl " +
           (scope == ServiceScope::System ? "-u" : "--user -u") + " sorvane). `" + systemctl +
           " start sorvane` starts it now.";
    return true;
}

bool RemoveStationService(std::string& error)
{
    return RemoveUnit(ServiceScope::System, error) && RemoveUnit(ServiceScope::User, error);
}

bool ApplyAutomaticStart(bool beforeLogin, bool afterLogin, const std::string& programPath,
                         const std::string& macroFile, const std::string& workingDirectory, std::string& note,
                         std::string& error)
{
    if (beforeLogin)
        return InstallStationService(programPath, macroFile, workingDirectory, note, error) &&
               RemoveAutomaticStartEntry(error);
    if (afterLogin)
        return WriteAutomaticStartEntry(programPath, macroFile, workingDirectory, error) &&
               RemoveStationService(error);
    return RemoveAutomaticStartEntry(error) && RemoveStationService(error);
}
