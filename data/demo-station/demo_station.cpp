#include "data/demo-station/demo_station.h"

#include "macro/macro_scanner.h"
#include "platform/atomic_file.h"
#include "simulators/scene/demo_scene.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char kMacroPathIndent[] = "    ";
// The longest path on its macro line: the indent, the quotes, and a comma and a blank or the
// call's end ");" after it.
constexpr size_t kLongestMacroPath = CMacroScanner::kMaxLineLength - (sizeof kMacroPathIndent - 1) - 4;

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Writes through a temporary file and a rename, so that a file is there whole or not at all.
bool WriteFile(const fs::path& path, const std::string& content, std::string& error)
{
    if (!WriteFileAtomically(path.string(), content)) {
        error = "cannot write " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Where the call's argument list starts and each top-level comma is; false without the call.
bool FindArguments(const std::string& macro, const std::string& procedure, size_t& open,
                   std::vector<size_t>& separators, size_t& close)
{
    size_t at = 0;
    while ((at = macro.find(procedure + "(", at)) != std::string::npos) {
        // A whole name only, and not in a comment line.
        const bool nameStart = at == 0 || !(std::isalnum(static_cast<unsigned char>(macro[at - 1])) || macro[at - 1] == '_');
        const size_t lineStart = macro.rfind('\n', at) == std::string::npos ? 0 : macro.rfind('\n', at) + 1;
        const size_t lineText = macro.find_first_not_of(" \t", lineStart);
        const bool commented = lineText != std::string::npos && macro.compare(lineText, 2, "//") == 0;
        if (nameStart && !commented) break;
        at += procedure.size();
    }
    if (at == std::string::npos) return false;
    open = at + procedure.size();
    separators.clear();
    int depth = 0;
    bool quoted = false;
    for (size_t i = open + 1; i < macro.size(); ++i) {
        const char c = macro[i];
        if (quoted) {
            if (c == '"') quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth-- == 0) {
                close = i;
                return true;
            }
        } else if (c == ',' && depth == 0) {
            separators.push_back(i);
        }
    }
    return false;
}

// The text as a string of the macro language, or why it cannot be one. A string holds printable
// ASCII and UTF-8 text; a double quote cannot stand in it (a doubled one stays doubled), nor can
// a control character.
bool MacroStringHolds(const std::string& text, std::string& why)
{
    if (const size_t quote = text.find('"'); quote != std::string::npos) {
        why = "it holds a double quote";
        return false;
    }
    CMacroScanner scanner;
    int16_t code = 0;
    std::string token;
    if (scanner.OpenText("path", "\"" + text + "\"")) scanner.NextToken(code, token);
    if (code == kTokenString && token.size() == text.size() + 2) return true;
    why = code == kTokenReadError ? scanner.GetError()
                                  : "a string of the macro language cannot hold it (" + scanner.GetRefusal() + ")";
    return false;
}

// How the macro names a file of the run: its absolute path when a macro line can hold it, else its
// path from the station's folder (the station runs there); in double quotes, on a line of its own,
// so that the longest path fits. False with the reason when neither can be written.
bool MacroPath(const fs::path& path, const fs::path& folder, std::string& value, std::string& error)
{
    std::string why;
    for (const fs::path& candidate : {path, path.lexically_relative(folder)}) {
        const std::string text = candidate.string();
        if (text.empty()) continue;
        if (text.size() > kLongestMacroPath) {
            why = "its line in the macro would be longer than " + std::to_string(CMacroScanner::kMaxLineLength) +
                  " bytes, the macro language's limit";
            continue;
        }
        if (!MacroStringHolds(text, why)) continue;
        value = std::string("\n") + kMacroPathIndent + "\"" + text + "\"";
        return true;
    }
    error = "the demo macro cannot name " + path.string() + ": " + why +
            "; choose a folder whose paths the macro can hold (no double quote or control character, at most " +
            std::to_string(kLongestMacroPath) + " bytes)";
    return false;
}

// The whole macro as the station will read it: false with the scanner's words for the first
// thing it would refuse.
bool MacroScans(const std::string& macro, std::string& error)
{
    CMacroScanner scanner;
    if (!scanner.OpenText("demo.mac", macro)) {
        error = "the demo macro does not read: " + scanner.GetError();
        return false;
    }
    for (;;) {
        int16_t code = 0;
        std::string token;
        scanner.NextToken(code, token);
        if (code == kTokenEnd) return true;
        if (code == kTokenReadError || code == kTokenUnknown) {
            error = "the demo macro would not read, line " + std::to_string(scanner.GetLineNumber()) + ": " +
                    (code == kTokenReadError ? scanner.GetError() : scanner.GetRefusal());
            return false;
        }
    }
}

// A value of the station's INI files (platform/ini_file.h), which read a backslash as the start
// of an escape: a folder's backslash is written doubled. (Line breaks are refused before.)
std::string IniValue(const std::string& text)
{
    std::string value;
    for (char c : text) value += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return value;
}

std::string StationEnvironment(const fs::path& folder)
{
    const std::string f = folder.string();
    // Every path quoted whole: the file is sourced by shells, and a folder's name must never
    // be read as a command.
    std::ostringstream env;
    env << "# The demo station's run: source this file (sh).\n"
        << "DEMO_STATION=" << ShellQuoted(f) << "\n"
        << "export XDG_CONFIG_HOME=" << ShellQuoted(f + "/config") << "\n"
        << "export XDG_STATE_HOME=" << ShellQuoted(f + "/state") << "\n"
        << "export XDG_DATA_HOME=" << ShellQuoted(f + "/share") << "\n"
        << "export SORVANE_MACHINE_CONFIG=" << ShellQuoted(f + "/machine") << "\n"
        << "DEMO_MACRO=" << ShellQuoted(f + "/demo.mac") << "\n"
        << "DEMO_RESULTS=" << ShellQuoted(f + "/data") << "\n"
        << "DEMO_LOGS=" << ShellQuoted(f + "/logs") << "\n"
        << "DEMO_POSITIONER_LINK=" << ShellQuoted(f + "/pos-com2") << "\n"
        << "DEMO_AZIMUTH=" << Number(kDemoStationAzimuth) << "\n"
        << "DEMO_ELEVATION=" << Number(kDemoStationElevation) << "\n";
    return env.str();
}

} // namespace

std::string ShellQuoted(const std::string& text)
{
    // Inside single quotes nothing is special but the quote itself, which ends the quoting,
    // comes as \' and starts it again.
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

bool ReplaceMacroArgument(std::string& macro, const std::string& procedure, int index, const std::string& value)
{
    size_t open = 0, close = 0;
    std::vector<size_t> separators;
    if (index < 0 || !FindArguments(macro, procedure, open, separators, close) ||
        index > static_cast<int>(separators.size()))
        return false;
    const size_t begin = index == 0 ? open + 1 : separators[static_cast<size_t>(index) - 1] + 1;
    const size_t end = index < static_cast<int>(separators.size()) ? separators[static_cast<size_t>(index)] : close;
    // Keeps the spacing after the comma.
    const size_t first = macro.find_first_not_of(" \t\r\n", begin);
    macro.replace(first < end ? first : begin, (first < end ? end - first : end - begin), value);
    return true;
}

bool WriteDemoStation(const std::string& folderText, const std::string& buildDirText, const std::string& macroSource,
                      const CDemoStationOptions& options, std::string& error)
{
    const fs::path folder(folderText), build(buildDirText);
    // A line break would end a line of station.env (and of the settings files) in the middle.
    if (folderText.find_first_of("\n\r") != std::string::npos) {
        error = "the folder's name holds a line break; choose a folder without one";
        return false;
    }
    // The macro, with the run's changes, made before any folder: a macro the station could not
    // read is refused before anything is written.
    std::ifstream in(macroSource, std::ios::binary);
    std::string macro((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) macro.clear();
    if (macro.empty()) {
        error = "cannot read " + macroSource;
        return false;
    }
    const auto replace = [&](const char* procedure, int index, const std::string& value) {
        if (ReplaceMacroArgument(macro, procedure, index, value)) return true;
        error = macroSource + ": no argument " + std::to_string(index) + " of " + procedure;
        return false;
    };
    // The run's files by absolute paths, so that a variant runs from any folder (by paths from the
    // station's folder where the macro cannot hold them).
    std::string results, background, library;
    if (!MacroPath(folder / "data", folder, results, error) ||
        !MacroPath(build / "data/demo-run/demo-run.bgd", folder, background, error) ||
        !MacroPath(build / "data/demo-library/demo.spi", folder, library, error))
        return false;
    if (!replace("NewCollectAndProcess", 6, results) || !replace("SetupAlgorithms", 1, background) ||
        !replace("SetupAlgorithms", 2, library))
        return false;
    if (options.interval >= 0 && !replace("SetupFtir", 1, std::to_string(options.interval))) return false;
    if (options.stopAfter > 0 &&
        !(replace("SetupFtir", 5, "True") && replace("SetupFtir", 6, std::to_string(options.stopAfter))))
        return false;
    if (!options.positioner && !replace("SetupSite", 14, "False")) return false;
    if (!MacroScans(macro, error)) return false;

    std::error_code ec;
    for (const char* sub : {"config/Halvern", "state", "share", "data", "logs", "machine"}) {
        fs::create_directories(folder / sub, ec);
        if (ec) {
            error = "cannot create " + (folder / sub).string() + ": " + ec.message();
            return false;
        }
    }
    if (!WriteFile(folder / "demo.mac", macro, error)) return false;

    const std::string scale = "[Simulator]\nTimeScale=" + Number(options.timeScale) + "\n";
    const CDemoSceneOptions scene;
    std::ostringstream brantis;
    brantis << scale << "\n[Brantis]\nScene=demo\n\n[Scene]\n"
            << "Drift=" << Number(options.steadyScene ? 0.0 : scene.drift) << "\n"
            << "DriftPeriod=" << Number(scene.driftPeriod) << "\n"
            << "Water=" << Number(scene.water) << "\n"
            << "PlumePeak=" << Number(options.steadyScene ? 0.0 : scene.plumePeak) << "\n"
            << "PlumePeriod=" << Number(scene.plumePeriod) << "\n"
            << "PlumeWidth=" << Number(scene.plumeWidth) << "\n";
    // The detector dewar starts near its start-fill level and loses 1 % a minute of the
    // computer's time: the first fill comes after about four minutes. It fills at 2 % a second
    // of the computer's time too: the station's fill waits are real seconds, and a dewar that
    // filled within the wait for the fill's start would read as a fill that did not start.
    const std::string colvey = scale + "\n[Colvey]\nDetectorLevel=14\nSupplyLevel=90\nDetectorLossRate=" +
                               Number(60.0 / options.timeScale) + "\nSupplyLossRate=0\nFillRate=" +
                               Number(2.0 / options.timeScale) + "\n";
    // The wind turns a full circle in an hour of the simulator's time.
    const std::string wendrel = scale + "\n[Wendrel]\nWindDirection=200\nWindTurnRate=6\nWindSpeed=7\n";
    const std::string quelta = scale + "\n[Quelta]\nBoards=2\nChannels=8\n";
    const std::string link = IniValue((folder / "pos-com2").string());
    const std::string machine =
        "[FileLocations]\nReferenceLibraryRootPath=" + IniValue((build / "data/demo-library").string()) +
        "/\nRemoteAccessDefinitionFile=" + IniValue(folder.string()) +
        "/\nSessionLogAndDiscardFiles=" + IniValue((folder / "logs").string()) +
        "/\n\n[DataSources]\nFolder=" + IniValue((build / "data/data-sources").string()) + "/\n\n[Positioner]\nCommPort=" +
        // The station stores the port's index: COM1 is 0.
        std::to_string(kDemoStationPositionerPort - 1) +
        // No file server program beside the simulated FTIR.
        "\n\n[FtirConfiguration]\nLaunchFtpServer=0\n"
        // The simulated FTIR's laser.
        "\n[ApplicationConstants]\nLaserWaveNumber=" + Number(kDemoPathLaser) + "\n";
    const fs::path sim = folder / "config/sorvane-sim";
    return WriteFile(sim / "brantis.ini", brantis.str(), error) && WriteFile(sim / "colvey.ini", colvey, error) &&
           WriteFile(sim / "wendrel.ini", wendrel, error) && WriteFile(sim / "quelta.ini", quelta, error) &&
           WriteFile(folder / "config/tovadrex/tovadrex.ini",
                     "[SerialPorts]\nCOM" + std::to_string(kDemoStationPositionerPort) + "=" + link + "\n", error) &&
           WriteFile(folder / "config/Halvern/Sorvane.ini", "", error) &&
           WriteFile(folder / "machine/Sorvane.ini", machine, error) &&
           WriteFile(folder / "station.env", StationEnvironment(folder), error);
}
