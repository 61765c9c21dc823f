/*
 * Answers help and version requests on the command line and works out whether a windowed program
 * has a display to try. AnswerConsoleRequest turns the arguments into one request, writes the
 * matching text and tells the caller whether anything was answered. The display check is separate:
 * it takes the platform from the environment or the arguments and returns an empty text when there
 * is nothing to complain about.
 */
#include "platform/console_request.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#ifndef SORVANE_VERSION
// Stands in when the build does not define the version.
#define SORVANE_VERSION "0.0.0"
#endif

ConsoleRequest FindConsoleRequest(const std::vector<std::string>& arguments)
{
    // The arguments are the outer loop, so their order decides: "--version --help" asks for the
    // version. A whole argument must match, so "--helpme" does not count.
    for (const auto& argument : arguments) {
        for (const char* help : {"--help", "-help", "-h", "-?", "/?"})
            if (strcasecmp(argument.c_str(), help) == 0) return ConsoleRequest::Help;
        for (const char* version : {"--version", "-version"})
            if (strcasecmp(argument.c_str(), version) == 0) return ConsoleRequest::Version;
    }
    return ConsoleRequest::None;
}

ConsoleRequest FindConsoleRequest(int argc, const char* const* argv)
{
    // Skips the program's name; with argc 0 both ends are argv and the list is empty.
    return FindConsoleRequest(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0)));
}

std::string StationVersion() { return SORVANE_VERSION; }

std::string ConsoleVersionLine(const std::string& program, const std::string& ownVersion)
{
    if (ownVersion.empty()) return program + " " + StationVersion() + "\n";
    return program + " " + ownVersion + " (Sorvane " + StationVersion() + ")\n";
}

bool AnswerConsoleRequest(int argc, const char* const* argv, const std::string& program, const std::string& usage,
                          std::ostream& out, const std::string& ownVersion)
{
    switch (FindConsoleRequest(argc, argv)) {
    case ConsoleRequest::Help: out << usage; break;
    case ConsoleRequest::Version: out << ConsoleVersionLine(program, ownVersion); break;
    // Returns before the flush, with nothing written to out.
    case ConsoleRequest::None: return false;
    }
    out.flush();
    return true;
}

namespace {
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable and an empty one look the same to the callers.
    return value ? value : "";
}
} // namespace

std::string NoDisplayText(const std::string& program)
{
    return program + ": no display to open a window on: set DISPLAY (or WAYLAND_DISPLAY) to the desktop's display, "
                     "or run without a window with QT_QPA_PLATFORM=offscreen";
}

std::string MissingDisplayText(const std::string& program, int argc, const char* const* argv)
{
    std::string platform = Environment("QT_QPA_PLATFORM");
    // An argument overrides the environment and the last one given wins. The bound leaves out a
    // "-platform" at the very end, which has no value after it.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) platform = argv[i + 1];
    // The name before any ':' options; a list ("wayland;xcb") is tried in order.
    const std::string name = platform.substr(0, platform.find_first_of(":;"));
    // An empty name counts as a window system, since nothing was chosen that does without one.
    // "xcb;offscreen" is judged by "xcb" alone, "offscreen" needs no display, and the prefix test
    // also takes names such as "wayland-egl".
    const bool windowSystem = name.empty() || name == "xcb" || name.rfind("wayland", 0) == 0;
    if (!windowSystem || !Environment("DISPLAY").empty() || !Environment("WAYLAND_DISPLAY").empty()) return {};
    // Wayland finds its compositor's socket without WAYLAND_DISPLAY: named on purpose, it may be there.
    if (name.rfind("wayland", 0) == 0) return {};
    return NoDisplayText(program);
}
