/*
 * Checks how the program's arguments are understood, from tables of argument lists and expected
 * results. One group of tests fills a CRegistrationCommandLineInfo through ParseCommandLine and
 * looks at its fields. The others call functions that take the raw arguments: whether a path is a
 * macro, whether help or the version is asked for, and which argument is refused.
 */
#include "app/shell/command_line.h"

#include <gtest/gtest.h>

namespace {
// Each call starts from a new info object, so no flag or file name carries over from one table row
// to the next.
CRegistrationCommandLineInfo Parse(std::vector<std::string> arguments)
{
    CRegistrationCommandLineInfo info;
    ParseCommandLine(arguments, info);
    return info;
}
} // namespace

TEST(CommandLine, StartInForms)
{
    struct Case { std::vector<std::string> args; bool startIn; std::string directory; };
    // The separator after the flag may be a colon, an equals sign, a semicolon or a dash, and it
    // is dropped. A slash directly after the flag belongs to the directory and stays, so
    // -StartIn/data gives /data. The flag without a value still sets startIn, with an empty
    // directory.
    const Case cases[] = {
        {{"-StartIn:/data"}, true, "/data"},
        {{"-startin=/data"}, true, "/data"},
        {{"-StartIn/data"}, true, "/data"},
        {{"/StartIn:/data"}, true, "/data"},
        {{"/STARTIN;/data"}, true, "/data"},
        {{"-StartIn-/data"}, true, "/data"},
        {{"-StartIn"}, true, ""},
        {{"-StartIn::/data"}, true, ":/data"},   // only one separator is dropped
        {{"/StartInfo/x.dat"}, false, ""},        // a path, not the flag
        {{}, false, ""},
    };
    for (const auto& c : cases) {
        const auto info = Parse(c.args);
        // The last row has no arguments, so args[0] may be read for the failure label only after
        // this check.
        const std::string arg = c.args.empty() ? "" : c.args[0];
        EXPECT_EQ(info.m_bStartIn, c.startIn) << arg;
        EXPECT_EQ(info.GetStartInDirectory(), c.directory) << arg;
    }
}

TEST(CommandLine, FlagsAndPaths)
{
    struct Case {
        std::vector<std::string> args;
        bool registerServer;
        int shellCommand;
        std::string file;
        bool embedded;
    };
    using C = CRegistrationCommandLineInfo;
    // Registering is a separate flag that leaves the shell command at FileNew, while unregistering
    // is a shell command of its own. Of two files the first is kept. Every row needs at least one
    // argument, because the loop below reads args[0] for its label.
    const Case cases[] = {
        {{"-REGSERVER"}, true, C::FileNew, "", false},
        {{"-regserver"}, true, C::FileNew, "", false},
        {{"/RegServer"}, true, C::FileNew, "", false},
        {{"/Unregister"}, false, C::AppUnregister, "", false},
        {{"-unregserver"}, false, C::AppUnregister, "", false},
        {{"/data/run.rlt"}, false, C::FileOpen, "/data/run.rlt", false},
        {{"/p"}, false, C::FilePrint, "", false},                 // a known flag after '/'
        {{"/dde"}, false, C::FileDDE, "", false},
        {{"/regserver.dat"}, false, C::FileOpen, "/regserver.dat", false}, // a file at the root
        {{"-Embedding"}, false, C::FileNew, "", true},
        {{"-p", "/data/a.dat"}, false, C::FilePrint, "/data/a.dat", false},
        {{"/data/a.dat", "/data/b.dat"}, false, C::FileOpen, "/data/a.dat", false},
        // An empty argument (a service's unset macro) is no file: the next one is.
        {{"", "-StartIn:/srv"}, false, C::FileNew, "", false},
        {{"", "/m/start.mac"}, false, C::FileOpen, "/m/start.mac", false},
    };
    for (const auto& c : cases) {
        const auto info = Parse(c.args);
        EXPECT_EQ(info.m_bRegisterServer, c.registerServer) << c.args[0];
        EXPECT_EQ(info.m_nShellCommand, c.shellCommand) << c.args[0];
        EXPECT_EQ(info.m_strFileName, c.file) << c.args[0];
        EXPECT_EQ(info.m_bRunEmbedded, c.embedded) << c.args[0];
    }
}

TEST(CommandLine, PrintToTakesPrinterDriverAndPort)
{
    // The four arguments after -pt are taken by position: file, printer, driver, port.
    const auto info = Parse({"-pt", "/d/a.dat", "Lab", "pdf", "lp0"});
    EXPECT_EQ(info.m_nShellCommand, CRegistrationCommandLineInfo::FilePrintTo);
    EXPECT_EQ(info.m_strFileName, "/d/a.dat");
    EXPECT_EQ(info.m_strPrinterName, "Lab");
    EXPECT_EQ(info.m_strDriverName, "pdf");
    EXPECT_EQ(info.m_strPortName, "lp0");
}

TEST(CommandLine, MacroOnlyByExtension)
{
    // Case does not matter, but the extension must end the last part of the path and have a name
    // before it. So /data.mac/run.rlt fails because only a folder ends in .mac, and /m/.mac fails
    // because nothing stands before the dot.
    const std::pair<const char*, bool> cases[] = {
        {"/m/start.mac", true},  {"/m/START.MAC", true},    {"x.mac", true},
        {".mac", false},         {"/m/.mac", false},        {"/data.mac/run.rlt", false},
        {"/m/start.mac.bak", false}, {"/m/startmac", false}, {"run.Mac", true},
    };
    for (const auto& [path, macro] : cases) EXPECT_EQ(IsMacroFileArgument(path), macro) << path;
}

TEST(CommandLine, HelpAndVersionRequests)
{
    struct Case { std::vector<std::string> args; ConsoleRequest expected; };
    // A request counts at any position, even after a macro and another flag, but the whole
    // argument has to match.
    const Case cases[] = {
        {{"--help"}, ConsoleRequest::Help},
        {{"-H"}, ConsoleRequest::Help},
        {{"/?"}, ConsoleRequest::Help},
        {{"start.mac", "-StartIn:/srv", "--HELP"}, ConsoleRequest::Help},
        {{"--version"}, ConsoleRequest::Version},
        {{"--version", "--help"}, ConsoleRequest::Version},
        // A file or a flag that only begins like one is no request.
        {{"/home/op/--help"}, ConsoleRequest::None},
        {{"-helper"}, ConsoleRequest::None},
        {{"-p", "x.dat"}, ConsoleRequest::None},
        {{}, ConsoleRequest::None},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(FindConsoleRequest(c.args), c.expected) << joined;
    }
    // The help names every form of the command line.
    for (const char* form : {"MACRO.mac", "-StartIn:FOLDER", "-p FILE", "-pt FILE", "-REGSERVER", "/Unregister", "--version"})
        EXPECT_NE(CommandLineHelp().find(form), std::string::npos) << form;
}

// A flag the program does not know is refused, not passed over: a macro named like a flag would
// otherwise never run while the station stayed up. Paths (with '/', "./" among them) never are.
TEST(CommandLine, RefusesWhatItDoesNotUnderstand)
{
    // refusedHas is a fragment of the expected message; empty means that the arguments must be
    // accepted.
    struct Case { std::vector<std::string> args; std::string refusedHas; };
    // For a macro whose name begins with a dash the message contains the same name with ./ in
    // front, a form that a later row shows to be accepted.
    const Case cases[] = {
        {{"-bogus"}, "unknown flag -bogus"},
        {{"/srv/run.mac", "--verbose"}, "unknown flag --verbose"},
        {{"-m.mac"}, "./-m.mac"},
        {{"-StartIn:/srv", "-RUN.MAC"}, "./-RUN.MAC"},
        // Understood: the program's flags in any case and form, paths, help and version.
        {{"./-m.mac"}, ""},
        {{"/srv/-m.mac", "-startin=/srv"}, ""},
        {{"/StartIn:/srv", "/regserver.dat"}, ""},
        {{"-pt", "/d/a.dat", "Lab", "pdf", "lp0"}, ""},
        {{"-Embedding"}, ""},
        {{"/Unregserver"}, ""},
        {{"-StartIn/srv", "-p", "x.dat"}, ""},
        {{"--HELP"}, ""},
        {{"", "-"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        const std::string refused = RefusedCommandLineArgument(c.args);
        // Acceptance needs an exact comparison: an empty fragment is found in any string, so the
        // search below would pass even for a refused argument.
        if (c.refusedHas.empty()) {
            EXPECT_EQ(refused, "") << joined;
        } else {
            EXPECT_NE(refused.find(c.refusedHas), std::string::npos) << joined << ": " << refused;
        }
    }
}
