#pragma once
// How the desktop sounds the alert: the freedesktop theme's bell played with paplay when both
// are there, else nothing (the caller falls back to the toolkit's beep).

#include <functional>
#include <string>
#include <vector>

constexpr const char* kBellSoundFile = "/usr/share/sounds/freedesktop/stereo/bell.oga";

// The program and its arguments; empty when the bell cannot be played that way. exists tells
// whether a file is there (default: the file system); the program is looked up on PATH.
std::vector<std::string> ChooseBellCommand(const std::function<bool(const std::string&)>& exists = {},
                                           const std::string& pathVariable = {});
