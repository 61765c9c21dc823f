// make_demo_station <folder> <build folder> <demo.mac> [--time-scale S] [--interval SECONDS]
//                   [--stop-after FRAMES] [--no-positioner] [--steady]
// Writes the demo station (demo_station.h) into the folder. The build writes the demo as it is
// into <build>/demo-station; the campaigns and the headless run write their own variants.

#include "data/demo-station/demo_station.h"
#include "platform/console_request.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace {
// Turns the command line into a CDemoStationOptions and passes it with the three paths to
// WriteDemoStation, which does the writing. The options start at the demo's own values, so a line
// without switches gives the plain demo. The station is written only after the whole line has
// parsed. The exit code is 1 when writing fails and 2 for a bad command line.
const char kUsage[] =
    "Usage: make_demo_station FOLDER DATA_FOLDER DEMO.mac [--time-scale S] [--interval SECONDS]\n"
    "                         [--stop-after FRAMES] [--no-positioner] [--steady]\n"
    "       make_demo_station --help | --version\n"
    "\n"
    "Writes a demo station into FOLDER: its settings, its macro (from DEMO.mac) and station.env,\n"
    "over the data of DATA_FOLDER (a build folder, or the installed share/sorvane).\n"
    "\n"
    "  --time-scale S     the simulated devices' clock runs S times as fast\n"
    "  --interval SECONDS the time between two frames\n"
    "  --stop-after FRAMES\n"
    "                     the station stops after FRAMES frames (1 to 32767)\n"
    "  --no-positioner    a station without a positioner\n"
    "  --steady           a scene that does not change\n"
    "  --help             prints this text\n"
    "  --version          prints the version\n";

int Usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// The whole text must be a number: "2.5" passes, but "10x" leaves end on the x and "" leaves it at
// the start, so both fail.
bool Number(const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0';
}
} // namespace

int main(int argc, char** argv)
{
    // Comes before the count check, because --help alone has too few arguments to pass it.
    if (AnswerConsoleRequest(argc, argv, "make_demo_station", kUsage, std::cout)) return 0;
    if (argc < 4) return Usage();
    CDemoStationOptions options;
    for (int i = 4; i < argc; ++i) {
        const std::string a = argv[i];
        double value = 0;
        // Tried for every option. The two flags ignore it; a missing, unreadable or out-of-range
        // value makes the other options fall through to Usage().
        const bool hasValue = i + 1 < argc && Number(argv[i + 1], value);
        if (a == "--time-scale" && hasValue && value > 0) options.timeScale = value;
        else if (a == "--interval" && hasValue && value >= 0) options.interval = static_cast<int>(value);
        else if (a == "--stop-after" && hasValue && value >= 1 && value <= 32767) options.stopAfter = static_cast<int>(value);
        else if (a == "--no-positioner") {
            options.positioner = false;
            continue;
        } else if (a == "--steady") {
            options.steadyScene = true;
            continue;
        } else
            return Usage();
        // Steps over the value just used; the flags take none and skip this by continue.
        ++i;
    }
    namespace fs = std::filesystem;
    std::string error;
    // WriteDemoStation requires both folders absolute, so relative ones are resolved against the
    // current directory; the macro path goes as given.
    if (!WriteDemoStation(fs::absolute(argv[1]).lexically_normal().string(),
                          fs::absolute(argv[2]).lexically_normal().string(), argv[3], options, error)) {
        std::fprintf(stderr, "make_demo_station: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
