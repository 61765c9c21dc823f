#pragma once
// What every program of the station answers at a console, before it opens a display, a bus or
// a device: its help and its version. Each program gives its own usage text; the version is the
// station's build (the project's version), so that all the programs of one install say the same.

#include <ostream>
#include <string>
#include <vector>

enum class ConsoleRequest { None, Help, Version };
// "--help", "-help", "-h", "-?" and "/?" ask for the help, "--version" and "-version" for the
// version (in any case); the first one found counts.
ConsoleRequest FindConsoleRequest(const std::vector<std::string>& arguments);
ConsoleRequest FindConsoleRequest(int argc, const char* const* argv);

// The version of the station's build ("0.1.0").
std::string StationVersion();
// "<program> <version>\n"; a program with a version of its own ("4.0.1.1") names the build's
// after it: "tovadrex 4.0.1.1 (Sorvane 0.1.0)\n".
std::string ConsoleVersionLine(const std::string& program, const std::string& ownVersion = {});

// Answers a help or version request among argv[1..]: the usage or the version line to out.
// True when it answered (the program then ends with status 0), false when there was none.
bool AnswerConsoleRequest(int argc, const char* const* argv, const std::string& program, const std::string& usage,
                          std::ostream& out, const std::string& ownVersion = {});

// A program with windows started where there is no display to open them on ends with this status
// (<sysexits.h>'s EX_UNAVAILABLE: what it needs is not there), not with the toolkit's abort.
constexpr int kNoDisplayStatus = 69;
// The words for it: what to set to run with a window, or how to run without one.
std::string NoDisplayText(const std::string& program);
// Empty when a display can be looked for: the platform chosen (QT_QPA_PLATFORM, or "-platform
// NAME" among the arguments) needs none, or DISPLAY or WAYLAND_DISPLAY names one; else
// NoDisplayText. Whether a named display answers only the toolkit can tell.
std::string MissingDisplayText(const std::string& program, int argc, const char* const* argv);
