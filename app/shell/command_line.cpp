/*
 * Turns the raw arguments into a CRegistrationCommandLineInfo and decides which flags stop the
 * program. IsCommandLineFlag cuts off the leading sign, then ParseParam takes REGSERVER and
 * StartIn itself and hands the rest to the application handlers. Parsing passes over an unknown
 * flag in silence; RefusedCommandLineArgument walks the same arguments separately and puts the
 * refusal into words, so a new flag has to be made known to both paths. Arguments are read in
 * order, because the role of a plain parameter depends on those before it.
 */
#include "app/shell/command_line.h"

#include <algorithm>
#include <cctype>

// Held without '-' or '/', since it is compared after the leading sign has been cut off.
const char* const kStartInSwitch = "StartIn";

namespace {
std::string Upper(std::string text)
{
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // bytes of UTF-8 text can have where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool EqualsNoCase(const std::string& a, const char* b) { return Upper(a) == Upper(b); }

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && Upper(text.substr(0, prefix.size())) == Upper(prefix);
}

bool IsStartInSeparator(char c) { return c == ':' || c == ';' || c == '-' || c == '='; }

// Names after a '/' that are taken as flags.
bool IsKnownSlashFlag(const std::string& text)
{
    static const char* const kNames[] = {"REGSERVER", "Embedding", "Automation", "Register",
                                         "Unregister", "Unregserver", "dde", "p", "pt"};
    for (const char* name : kNames)
        if (EqualsNoCase(text, name)) return true;
    // "StartIn" alone, or followed by a separator or by the folder's own '/'.
    if (!StartsWithNoCase(text, kStartInSwitch)) return false;
    // What follows the name decides: "/StartIn:/data" and "/StartIn/data" are flags, while
    // "/StartIndex/a.dat" leaves "dex/a.dat" and stays a path.
    const std::string rest = text.substr(std::string(kStartInSwitch).size());
    return rest.empty() || IsStartInSeparator(rest[0]) || rest[0] == '/';
}
} // namespace

bool IsCommandLineFlag(const std::string& argument, std::string& flagText)
{
    // A lone "-" or "/" is a plain parameter. flagText is written only when the result is true.
    if (argument.size() < 2) return false;
    if (argument[0] == '-') {
        flagText = argument.substr(1);
        return true;
    }
    if (argument[0] == '/' && IsKnownSlashFlag(argument.substr(1))) {
        flagText = argument.substr(1);
        return true;
    }
    return false;
}

void CRegistrationCommandLineInfo::ParseParam(const std::string& param, bool isFlag, bool isLast)
{
    if (isFlag && EqualsNoCase(param, "REGSERVER")) {
        m_bRegisterServer = true;
        return;
    }
    if (isFlag && StartsWithNoCase(param, kStartInSwitch)) {
        std::string rest = param.substr(std::string(kStartInSwitch).size());
        // One separator at most is dropped, so "StartIn:/data" and "StartIn/data" both give
        // "/data". A '/' is no separator here because it belongs to the folder.
        if (!rest.empty() && IsStartInSeparator(rest[0])) rest.erase(0, 1);
        m_strStartInDirectory = rest;
        // Set even when no folder follows, so a bare StartIn differs from a missing one although
        // the directory is empty in both cases.
        m_bStartIn = true;
        return;
    }
    if (isFlag)
        ParseApplicationFlag(param);
    else
        ParseApplicationParam(param);
    (void)isLast;
}

void CRegistrationCommandLineInfo::ParseApplicationFlag(const std::string& flag)
{
    if (EqualsNoCase(flag, "pt")) {
        m_nShellCommand = FilePrintTo;
        // Counts the printer, driver and port still to come; the file name is not among them.
        m_nPrinterArgsWanted = 3;
    } else if (EqualsNoCase(flag, "p")) {
        m_nShellCommand = FilePrint;
    } else if (EqualsNoCase(flag, "Unregister") || EqualsNoCase(flag, "Unregserver")) {
        m_nShellCommand = AppUnregister;
    } else if (EqualsNoCase(flag, "Register")) {
        m_nShellCommand = AppRegister;
    } else if (EqualsNoCase(flag, "dde")) {
        m_nShellCommand = FileDDE;
    } else if (EqualsNoCase(flag, "Embedding")) {
        m_bRunEmbedded = true;
        m_bShowSplash = false;
    } else if (EqualsNoCase(flag, "Automation")) {
        m_bRunAutomated = true;
        m_bShowSplash = false;
    }
    // Other flags: the program refuses them before it starts (RefusedCommandLineArgument).
}

void CRegistrationCommandLineInfo::ParseApplicationParam(const std::string& param)
{
    if (m_strFileName.empty()) {
        m_strFileName = param;
        // Only the default command becomes FileOpen. After "-p" or "-pt" the print command has to
        // survive the file name.
        if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
        return;
    }
    if (m_nShellCommand == FilePrintTo && m_nPrinterArgsWanted > 0) {
        // The count runs down while the index runs up: 3 wanted gives index 0 (printer), 2 gives 1
        // (driver), 1 gives 2 (port). For "-pt a.dat P D L" the file takes a.dat, then P, D and L
        // fill these in turn. Further parameters are dropped.
        std::string* targets[] = {&m_strPrinterName, &m_strDriverName, &m_strPortName};
        *targets[3 - m_nPrinterArgsWanted] = param;
        --m_nPrinterArgsWanted;
    }
}

void ParseCommandLine(const std::vector<std::string>& arguments, CRegistrationCommandLineInfo& info)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        // An empty argument names nothing (a service passes its unset macro as one).
        if (arguments[i].empty()) continue;
        std::string flag;
        const bool isFlag = IsCommandLineFlag(arguments[i], flag);
        info.ParseParam(isFlag ? flag : arguments[i], isFlag, i + 1 == arguments.size());
    }
}

namespace {
// The flags the program acts on, as ParseParam and ParseApplicationFlag read them.
bool IsKnownFlag(const std::string& flag)
{
    // Wider than the '/' rule on purpose of the sign: after '-' there is no path to confuse it
    // with, so whatever follows StartIn is accepted, as ParseParam does.
    if (IsKnownSlashFlag(flag)) return true;
    // "-StartIn" followed by its folder at once ("-StartIn/data").
    return StartsWithNoCase(flag, kStartInSwitch);
}
} // namespace

std::string RefusedCommandLineArgument(const std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments) {
        std::string flag;
        // Plain parameters are not judged here; just arguments that parse as flags can be refused.
        if (argument.empty() || !IsCommandLineFlag(argument, flag) || IsKnownFlag(flag)) continue;
        // Requests such as --help also parse as flags but are missing from the flag names, so they
        // are let through before the refusal.
        if (FindConsoleRequest({argument}) != ConsoleRequest::None) continue;
        if (IsMacroFileArgument(argument))
            return "the argument " + argument + " is taken for a flag, and there is no such flag; a macro file whose name "
                   "begins with '-' is given with its folder: ./" + argument;
        return "unknown flag " + argument;
    }
    return {};
}

bool IsMacroFileArgument(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The length test asks for at least one character before the extension: "m.mac" (5) passes,
    // ".mac" (4) does not. Looking at the name after the last '/' keeps "/data/.mac" out as well.
    return name.size() > 4 && Upper(name.substr(name.size() - 4)) == ".MAC";
}

std::string CommandLineHelp()
{
    // Plain text that nothing derives from the parser: the flag names and the status 64 have to be
    // changed here by hand along with the code.
    return "Usage: sorvane [MACRO.mac | FILE] [-StartIn:FOLDER]\n"
           "       sorvane -p FILE | -pt FILE PRINTER DRIVER PORT\n"
           "       sorvane -REGSERVER | /Unregister | --help | --version\n"
           "\n"
           "Starts the Sorvane monitoring station.\n"
           "\n"
           "  MACRO.mac          runs the macro file (a name ending in .mac, in any case) at start\n"
           "  FILE               opens a data (.dat, .bgd), chemical setup (.spi), results (.rlt)\n"
           "                     or remote access definition (.rad) file; a running station\n"
           "                     opens it instead\n"
           "  -StartIn:FOLDER    works in FOLDER (also -StartIn=FOLDER, /StartIn:FOLDER); a folder\n"
           "                     that does not exist gives the program folder\n"
           "  -p FILE            prints FILE on the default printer and ends\n"
           "  -pt FILE PRINTER DRIVER PORT\n"
           "                     prints FILE on PRINTER and ends\n"
           "  -REGSERVER         registers the file types, the desktop entry and the bus service\n"
           "                     for this user, and ends (no display needed)\n"
           "  /Unregister        removes them and this user's settings, and ends (no display\n"
           "                     needed)\n"
           "  -Embedding, -Automation\n"
           "                     started by the session bus: the window stays hidden\n"
           "  --help             prints this text\n"
           "  --version          prints the version\n"
           "\n"
           "Flags start with '-', or with '/' for the names above; case does not matter. Another\n"
           "flag ends the program with status 64. A file whose name begins with '-' is given with\n"
           "its folder: sorvane ./-m.mac\n";
}
