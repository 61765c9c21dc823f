#pragma once
// The program's command line: our own flags "REGSERVER" and "StartIn" and the usual
// application flags (Embedding, Automation, Register, Unregister, dde, p, pt), plus one file.
//
// A parameter that starts with '-' is a flag. One that starts with '/' is a flag only when the
// rest names a known flag: on Linux a leading '/' is first of all an absolute path.

#include "platform/console_request.h"

#include <string>
#include <vector>

class CRegistrationCommandLineInfo {
public:
    // Shell command values that start-up tests.
    enum ShellCommand {
        FileNothing = -1,
        FileNew = 0,
        FileOpen = 1,
        FilePrint = 2,
        FilePrintTo = 3,
        FileDDE = 4,
        AppRegister = 5,
        AppUnregister = 7,
    };

    virtual ~CRegistrationCommandLineInfo() = default;

    // Sees one parameter: the text without its leading '-' or '/' when it is a flag.
    virtual void ParseParam(const std::string& param, bool isFlag, bool isLast);

    std::string GetStartInDirectory() const { return m_strStartInDirectory; }

    // The application part.
    bool m_bShowSplash = true;
    bool m_bRunEmbedded = false;
    bool m_bRunAutomated = false;
    int m_nShellCommand = FileNew;
    std::string m_strFileName;
    std::string m_strPrinterName;
    std::string m_strDriverName;
    std::string m_strPortName;

    // Our own flags.
    bool m_bRegisterServer = false;
    bool m_bStartIn = false;
    std::string m_strStartInDirectory;

private:
    void ParseApplicationFlag(const std::string& flag);
    void ParseApplicationParam(const std::string& param);
    int m_nPrinterArgsWanted = 0;
};

// The text "StartIn", shared by the command line and the automatic start entry.
extern const char* const kStartInSwitch;

// Splits one raw argument into (text, isFlag) by the rule above.
bool IsCommandLineFlag(const std::string& argument, std::string& flagText);

// Parses argv[1..] into the record.
void ParseCommandLine(const std::vector<std::string>& arguments, CRegistrationCommandLineInfo& info);

// What the program refuses among argv[1..] (once the toolkit has taken its own): the words for
// the first flag it does not know, a macro name that looks like one ("-m.mac") among them; empty
// when it understands them all. A file whose name begins with '-' is given with its folder
// ("./-m.mac"): the name is then a path, and always runs or opens.
std::string RefusedCommandLineArgument(const std::vector<std::string>& arguments);
// The status a refused command line ends with (<sysexits.h>'s EX_USAGE), after the words and the
// usage text on standard error.
constexpr int kCommandLineUsageStatus = 64;

// True for a file argument that is a macro: the extension ".mac" in any case and a name
// before it.
bool IsMacroFileArgument(const std::string& path);

// What the program answers at a console, before any window: the help or the version
// (FindConsoleRequest, platform/console_request.h).
// The help text: the program's command line, one line per form.
std::string CommandLineHelp();
