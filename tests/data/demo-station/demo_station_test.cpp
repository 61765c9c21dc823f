// The demo station's folder and the variants of its macro that the campaigns run.

#include "data/demo-station/demo_station.h"
#include "macro/macro_scanner.h"
#include "platform/ini_file.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

std::string SourceMacro() { return SourceDir() + "/data/demo-station/demo.mac"; }

// Argument index of the first call of procedure, as written.
std::string Argument(const std::string& macro, const std::string& procedure, int index)
{
    std::string copy = macro;
    const std::string marker = "\x01";
    if (!ReplaceMacroArgument(copy, procedure, index, marker)) return "<none>";
    const size_t at = copy.find(marker);
    size_t end = at;
    // The original text runs from the same place to the same distance before the end.
    const size_t tail = copy.size() - at - marker.size();
    end = macro.size() - tail;
    return macro.substr(at, end - at);
}

} // namespace

struct ReplaceCase {
    const char* macro;
    const char* procedure;
    int index;
    const char* value;
    const char* expected;  // null: refused
};

TEST(DemoStationMacro, ArgumentsAreReplacedByPosition)
{
    const ReplaceCase cases[] = {
        {"SetupFtir(1, 10, 200);", "SetupFtir", 1, "0", "SetupFtir(1, 0, 200);"},
        {"SetupFtir(1, 10, 200);", "SetupFtir", 0, "64", "SetupFtir(64, 10, 200);"},
        {"SetupFtir(1, 10, 200);", "SetupFtir", 2, "7", "SetupFtir(1, 10, 7);"},
        // Commas inside strings and inner calls are not separators.
        {"N(DataToSave(5, \"a,b\"), \"x, y\", 3);", "N", 2, "9", "N(DataToSave(5, \"a,b\"), \"x, y\", 9);"},
        // The first call outside a comment; names that only end alike do not count.
        {"// SetupFtir(1, 2)\nXSetupFtir(3, 4);\nSetupFtir(5,\n    6);", "SetupFtir", 1, "0",
         "// SetupFtir(1, 2)\nXSetupFtir(3, 4);\nSetupFtir(5,\n    0);"},
        {"SetupFtir(1, 10);", "SetupFtir", 2, "0", nullptr},
        {"SetupSite(1);", "SetupFtir", 0, "0", nullptr},
        {"SetupFtir(1, 10", "SetupFtir", 0, "0", nullptr},
    };
    for (const ReplaceCase& c : cases) {
        std::string macro = c.macro;
        EXPECT_EQ(ReplaceMacroArgument(macro, c.procedure, c.index, c.value), c.expected != nullptr) << c.macro;
        EXPECT_EQ(macro, c.expected ? c.expected : c.macro) << c.macro;
    }
}

TEST(DemoStationMacro, TheDemoAimsWhereThePositionerSimulatorStarts)
{
    const std::string macro = ReadTextFile(SourceMacro());
    ASSERT_FALSE(macro.empty());
    EXPECT_EQ(std::stod(Argument(macro, "SetupSite", 15)), kDemoStationAzimuth);
    EXPECT_EQ(std::stod(Argument(macro, "SetupSite", 16)), kDemoStationElevation);
    EXPECT_EQ(Argument(macro, "SetupFtir", 0), "1");                  // one co-add
    EXPECT_EQ(Argument(macro, "SetupFtir", 1), "10");                 // a frame every 10 s
    EXPECT_EQ(Argument(macro, "SetupFtir", 4), "HalfWaveNumber");     // class 0
}

TEST(DemoStation, WritesTheRunsFolderAndItsVariants)
{
    CTestSandbox box;
    const std::string folder = box.Path("station"), build = box.Path("build");
    CDemoStationOptions fast;
    fast.timeScale = 50;
    fast.interval = 0;
    fast.stopAfter = 6;
    fast.positioner = false;
    fast.steadyScene = true;
    std::string error;
    ASSERT_TRUE(WriteDemoStation(folder, build, SourceMacro(), fast, error)) << error;

    const std::string macro = ReadTextFile(folder + "/demo.mac");
    EXPECT_EQ(Argument(macro, "SetupFtir", 1), "0");
    EXPECT_EQ(Argument(macro, "SetupFtir", 5), "True");
    EXPECT_EQ(Argument(macro, "SetupFtir", 6), "6");
    EXPECT_EQ(Argument(macro, "SetupSite", 14), "False");

    const std::string brantis = ReadTextFile(folder + "/config/sorvane-sim/brantis.ini");
    for (const char* line : {"TimeScale=50\n", "Scene=demo\n", "Drift=0\n", "PlumePeak=0\n"})
        EXPECT_NE(brantis.find(line), std::string::npos) << line;
    // The dewar's loss is set in the simulator's time: 1 % a minute of the computer's time.
    EXPECT_NE(ReadTextFile(folder + "/config/sorvane-sim/colvey.ini").find("DetectorLossRate=1.2\n"), std::string::npos);
    EXPECT_NE(ReadTextFile(folder + "/config/sorvane-sim/quelta.ini").find("Boards=2\n"), std::string::npos);
    EXPECT_EQ(ReadTextFile(folder + "/config/tovadrex/tovadrex.ini"), "[SerialPorts]\nCOM2=" + folder + "/pos-com2\n");
    EXPECT_TRUE(std::filesystem::exists(folder + "/config/Halvern/Sorvane.ini"));
    EXPECT_EQ(ReadTextFile(folder + "/config/Halvern/Sorvane.ini"), "");
    const std::string machine = ReadTextFile(folder + "/machine/Sorvane.ini");
    for (const std::string& line : {"ReferenceLibraryRootPath=" + build + "/data/demo-library/\n",
                                    "SessionLogAndDiscardFiles=" + folder + "/logs/\n",
                                    "Folder=" + build + "/data/data-sources/\n",
                                    // The station stores the port's index: COM2, Tovadrex's link, is 1.
                                    std::string("CommPort=1\n")})
        EXPECT_NE(machine.find(line), std::string::npos) << line;
    const std::string env = ReadTextFile(folder + "/station.env");
    for (const std::string& line : {"export XDG_CONFIG_HOME='" + folder + "/config'\n",
                                    "export SORVANE_MACHINE_CONFIG='" + folder + "/machine'\n",
                                    std::string("DEMO_AZIMUTH=123.5\n")})
        EXPECT_NE(env.find(line), std::string::npos) << line;
    for (const char* sub : {"data", "logs", "state", "share"}) EXPECT_TRUE(std::filesystem::is_directory(folder + "/" + sub));

    // The run's files by absolute paths.
    EXPECT_EQ(Argument(macro, "NewCollectAndProcess", 6), "\"" + folder + "/data\"");
    EXPECT_EQ(Argument(macro, "SetupAlgorithms", 1), "\"" + build + "/data/demo-run/demo-run.bgd\"");
    EXPECT_EQ(Argument(macro, "SetupAlgorithms", 2), "\"" + build + "/data/demo-library/demo.spi\"");

    // The demo as it is keeps the macro's own values and the drifting scene.
    ASSERT_TRUE(WriteDemoStation(folder, build, SourceMacro(), CDemoStationOptions(), error)) << error;
    const std::string demo = ReadTextFile(folder + "/demo.mac");
    for (const auto& [procedure, index] : {std::pair<const char*, int>{"SetupFtir", 1}, {"SetupFtir", 5}, {"SetupSite", 14}})
        EXPECT_EQ(Argument(demo, procedure, index), Argument(ReadTextFile(SourceMacro()), procedure, index));
    EXPECT_EQ(ReadTextFile(folder + "/config/sorvane-sim/brantis.ini").find("Drift=0\n"), std::string::npos);
}

TEST(DemoStation, AMissingMacroIsAnError)
{
    CTestSandbox box;
    std::string error;
    EXPECT_FALSE(WriteDemoStation(box.Path("s"), box.Path("b"), box.Path("none.mac"), CDemoStationOptions(), error));
    EXPECT_NE(error.find("none.mac"), std::string::npos);
}

namespace {

// What sh makes of station.env, sourced in folder: the station's folder and its logs' folder,
// one a line ("<failed>" when sh fails).
std::string SourcedPaths(const std::string& stationEnv, const std::string& folder)
{
    setenv("STATION_ENV_UNDER_TEST", stationEnv.c_str(), 1);
    setenv("STATION_FOLDER_UNDER_TEST", folder.c_str(), 1);
    FILE* shell = popen("cd \"$STATION_FOLDER_UNDER_TEST\" && sh -c '. \"$STATION_ENV_UNDER_TEST\" && "
                        "printf \"%s\\n%s\\n\" \"$DEMO_STATION\" \"$DEMO_LOGS\"'", "r");
    if (!shell) return "<failed>";
    std::string out;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, shell)) out.append(buffer, n);
    return pclose(shell) == 0 ? out : "<failed>";
}

} // namespace

// station.env is sourced by the service and the scripts: whatever a folder's name holds, sh reads
// back the same path and runs nothing of it.
TEST(DemoStation, StationEnvQuotesEveryFolderName)
{
    for (const std::string& name : std::vector<std::string>{"plain", "with blank", "o'brien dir", "x';touch pwned;'", "$(touch pwned)",
                                   "`touch pwned`", "back\\slash", "\"double\" quotes", "dollar $HOME",
                                   "''", "end\\"}) {
        SCOPED_TRACE(name);
        CTestSandbox box;
        std::string error;
        const std::string folder = box.Path(name);
        ASSERT_TRUE(WriteDemoStation(folder, box.Path("b"), SourceMacro(), CDemoStationOptions(), error)) << error;
        EXPECT_EQ(SourcedPaths(folder + "/station.env", box.Dir()), folder + "\n" + folder + "/logs\n");
        EXPECT_FALSE(std::filesystem::exists(box.Path("pwned")));
    }
}

TEST(DemoStation, AFolderNameWithALineBreakIsRefused)
{
    for (const std::string name : {"two\nlines", "carriage\rreturn"}) {
        CTestSandbox box;
        std::string error;
        EXPECT_FALSE(WriteDemoStation(box.Path(name), box.Path("b"), SourceMacro(), CDemoStationOptions(), error));
        EXPECT_NE(error.find("line break"), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(box.Path(name)));
    }
}

namespace {

// make_demo_station as a script runs it: its exit status and what it said.
int MakeDemoStation(const std::string& folder, const std::string& dataFolder, std::string& said)
{
    setenv("DEMO_FOLDER_UNDER_TEST", folder.c_str(), 1);
    setenv("DEMO_DATA_UNDER_TEST", dataFolder.c_str(), 1);
    setenv("DEMO_MACRO_UNDER_TEST", SourceMacro().c_str(), 1);
    const std::string command = std::string("\"") + SORVANE_BUILD_DIR +
                                "/data/demo-station/make_demo_station\" \"$DEMO_FOLDER_UNDER_TEST\" "
                                "\"$DEMO_DATA_UNDER_TEST\" \"$DEMO_MACRO_UNDER_TEST\" 2>&1";
    FILE* program = popen(command.c_str(), "r");
    if (!program) return -1;
    said.clear();
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, program)) said.append(buffer, n);
    const int status = pclose(program);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The macro as the station's scanner reads it: the string values, each path made absolute
// from the station's folder (where the station runs); "<error ...>" for what it would refuse.
std::set<std::string> MacroPaths(const std::string& macroPath, const std::string& folder)
{
    CMacroScanner scanner;
    std::set<std::string> paths;
    if (!scanner.Open(macroPath)) return {"<error: cannot open>"};
    for (;;) {
        int16_t code = 0;
        std::string token;
        scanner.NextToken(code, token);
        if (code == kTokenEnd) return paths;
        if (code == kTokenReadError || code == kTokenUnknown)
            return {"<error line " + std::to_string(scanner.GetLineNumber()) + ": " + scanner.GetError() +
                    scanner.GetRefusal() + ">"};
        if (code != kTokenString) continue;
        const std::filesystem::path value(token.substr(1, token.size() - 2));
        paths.insert((value.is_absolute() ? value : std::filesystem::path(folder) / value).lexically_normal().string());
    }
}

} // namespace

// Whatever a folder's name holds, the demo macro names the run's files so that the station's
// macro language reads them back as the same files; the line limit of the language is kept.
TEST(DemoStation, TheMacroNamesTheRunsFilesWhateverTheFolderIsCalled)
{
    for (const std::string& name : std::vector<std::string>{"plain", "say \"hi\"", "back\\slash\\", "$(touch pwned)", "with  two blanks",
                                   "Stra\u00dfe \u89c2\u6d4b\u7ad9", "tab\there", std::string(200, 'a'), std::string(250, 'b'),
                                   "\"" + std::string(240, 'q') + "\""}) {
        SCOPED_TRACE(name.substr(0, 40));
        CTestSandbox box;
        const std::string folder = box.Path(name), data = box.Path("share/sorvane");
        std::string said;
        ASSERT_EQ(MakeDemoStation(folder, data, said), 0) << said;
        const std::set<std::string> paths = MacroPaths(folder + "/demo.mac", folder);
        for (const std::string& expected : {folder + "/data", data + "/data/demo-run/demo-run.bgd",
                                            data + "/data/demo-library/demo.spi"})
            EXPECT_EQ(paths.count(expected), 1u) << expected << "\n" << ReadTextFile(folder + "/demo.mac");
        // The station's INI files read the same folders back.
        CIniFile machine(folder + "/machine/Sorvane.ini");
        ASSERT_TRUE(machine.Load());
        EXPECT_EQ(machine.Get("FileLocations", "SessionLogAndDiscardFiles").value_or(""), folder + "/logs/");
        CIniFile ports(folder + "/config/tovadrex/tovadrex.ini");
        ASSERT_TRUE(ports.Load());
        EXPECT_EQ(ports.Get("SerialPorts", "COM2").value_or(""), folder + "/pos-com2");
        EXPECT_FALSE(std::filesystem::exists(box.Path("pwned")));
    }
}

// A path that no line of the macro language can hold, neither whole nor from the station's
// folder, is refused before anything is written, in words that say what to choose.
TEST(DemoStation, AMacroThatCouldNotNameItsFilesIsRefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char* name;
        std::string dataFolder;  // under the sandbox; the station is in "station"
        const char* why;
    };
    const Case cases[] = {
        {"a double quote", "da\"ta", "double quote"},
        {"a control character", "da\x01ta", "cannot hold it"},
        {"too long", std::string(250, 'd'), "longer than 255 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestSandbox box;
        std::string said;
        EXPECT_EQ(MakeDemoStation(box.Path("station"), box.Path(c.dataFolder), said), 1);
        EXPECT_NE(said.find("the demo macro cannot name " + box.Path(c.dataFolder)), std::string::npos) << said;
        EXPECT_NE(said.find(c.why), std::string::npos) << said;
        EXPECT_FALSE(std::filesystem::exists(box.Path("station")));
    }
}
