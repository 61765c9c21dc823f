/*
 * Manages the desktop entry that starts the program at login. Building puts the program, the macro
 * file and the start-in switch on the Exec line, and parsing splits that line and sorts its
 * arguments back into the same three values. Both work on strings alone; the read, write and
 * remove functions apply them to, or delete, the one file in the user's autostart folder.
 */
#include "app/shell/automatic_start.h"

#include "app/shell/command_line.h"
#include "app/shell/desktop_entry.h"
#include "platform/xdg_folders.h"
#include "platform/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// Makes switch and directory a single argument, so a directory with spaces stays whole once the
// caller has quoted it.
std::string StartInArgument(const std::string& directory)
{
    return std::string("-") + kStartInSwitch + ":" + directory;
}
} // namespace

std::string AutomaticStartEntryPath() { return XdgConfigHome() + "/autostart/sorvane.desktop"; }

std::string BuildAutomaticStartEntry(const std::string& programPath, const std::string& macroFile,
                                     const std::string& workingDirectory)
{
    // Each argument is quoted by itself here; the joined line is then escaped once more as a
    // desktop string, so the order of the two layers matters to whoever reads it.
    std::vector<std::string> arguments{QuoteExecArgument(programPath)};
    if (!macroFile.empty()) arguments.push_back(QuoteExecArgument(macroFile));
    if (!workingDirectory.empty()) arguments.push_back(QuoteExecArgument(StartInArgument(workingDirectory)));
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=Sorvane\n"
           "Comment=Start the Sorvane monitoring station after login\n"
           "Exec=" + EscapeDesktopString(JoinExecArguments(arguments)) + "\n"
           "Terminal=false\n";
}

CAutomaticStartEntry ParseAutomaticStartEntry(const std::string& content)
{
    CAutomaticStartEntry entry;
    entry.found = true;
    std::string raw;
    std::vector<std::string> arguments;
    if (!FindDesktopEntryValue(content, "Desktop Entry", "Exec", raw) ||
        !SplitExecValue(raw, arguments) || arguments.empty()) {
        // Found stays true here, which tells an entry without a usable command from a file that
        // could not be read.
        entry.readable = false;
        return entry;
    }
    TakeStartArguments(arguments, 0, entry);
    return entry;
}

// The index must lie within the arguments, as it is not checked here; the parser above passes 0
// only after refusing an empty list.
void TakeStartArguments(const std::vector<std::string>& arguments, size_t program, CAutomaticStartEntry& entry)
{
    entry.programPath = arguments[program];
    for (size_t i = program + 1; i < arguments.size(); ++i) {
        std::string flag;
        // Made anew for each argument, so the start-in flag speaks of this argument alone. Other
        // switches are skipped.
        CRegistrationCommandLineInfo info;
        if (IsCommandLineFlag(arguments[i], flag)) {
            info.ParseParam(flag, true, false);
            if (info.m_bStartIn) entry.workingDirectory = info.GetStartInDirectory();
        } else if (entry.macroFile.empty()) {
            // The first plain argument wins: after the program, a.mac and b.mac give a.mac. Of
            // several start-in switches the last one counts.
            entry.macroFile = arguments[i];
        }
    }
}

CAutomaticStartEntry ReadAutomaticStartEntry()
{
    std::string content;
    if (!ReadWholeFile(AutomaticStartEntryPath(), content)) return {};
    return ParseAutomaticStartEntry(content);
}

bool WriteAutomaticStartEntry(const std::string& programPath, const std::string& macroFile,
                              const std::string& workingDirectory, std::string& error)
{
    const std::string path = AutomaticStartEntryPath();
    if (!WriteFileAtomically(path, BuildAutomaticStartEntry(programPath, macroFile, workingDirectory))) {
        error = "Error creating/opening " + path + ",\n\n" + std::strerror(errno);
        return false;
    }
    return true;
}

bool RemoveAutomaticStartEntry(std::string& error)
{
    const std::string path = AutomaticStartEntryPath();
    // A file that is already gone counts as removed, so a second removal succeeds too.
    if (std::remove(path.c_str()) == 0 || errno == ENOENT) return true;
    error = "Error removing " + path + ",\n\n" + std::strerror(errno);
    return false;
}
