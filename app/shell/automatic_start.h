#pragma once
// The automatic start entry: an XDG autostart file that starts Sorvane after the user logs in,
// with a macro to run and the working directory.
//
//   $XDG_CONFIG_HOME/autostart/sorvane.desktop
//   Exec="<program>" "<macro file>" "-StartIn:<working directory>"   (each quoted when needed)
//
// Starting before login is a systemd service instead: app/shell/automatic_start_service.h.

#include <string>
#include <vector>

struct CAutomaticStartEntry {
    bool found = false;          // an entry exists
    bool readable = true;        // it holds an Exec line we can take apart
    std::string programPath;
    std::string macroFile;
    std::string workingDirectory;
};

std::string AutomaticStartEntryPath();

// The file's text for these values (an empty macro or directory is left out).
std::string BuildAutomaticStartEntry(const std::string& programPath, const std::string& macroFile,
                                     const std::string& workingDirectory);
// Takes an entry's text apart by the Desktop Entry quoting rules.
CAutomaticStartEntry ParseAutomaticStartEntry(const std::string& content);

// The program at arguments[program], then the macro file (the first other argument) and the
// working directory of a -StartIn flag; shared with the service's command line.
void TakeStartArguments(const std::vector<std::string>& arguments, size_t program, CAutomaticStartEntry& entry);

// Reads the entry of the current user (found false when there is none).
CAutomaticStartEntry ReadAutomaticStartEntry();
// Replaces the entry through a temporary file and a rename. False with a message naming the
// file and the cause.
bool WriteAutomaticStartEntry(const std::string& programPath, const std::string& macroFile,
                              const std::string& workingDirectory, std::string& error);
// Removes the entry; true when none is left.
bool RemoveAutomaticStartEntry(std::string& error);
