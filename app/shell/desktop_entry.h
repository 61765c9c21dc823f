#pragma once
// Freedesktop Desktop Entry files (.desktop): the quoting of the Exec key and the small part of
// the key-file format that the shell registration and the automatic start entry need.

#include <string>
#include <vector>

// One Exec argument, quoted by the Desktop Entry rules when it holds a reserved character; a
// literal '%' is doubled.
std::string QuoteExecArgument(const std::string& argument);
// An Exec command line from already quoted pieces, separated by blanks.
std::string JoinExecArguments(const std::vector<std::string>& quotedArguments);

// The escapes of a key file's string values (backslash, line feed, tab, CR, a leading blank).
std::string EscapeDesktopString(const std::string& value);
std::string UnescapeDesktopString(const std::string& value);

// Splits an Exec value (as read from the file, string escapes still in place) into its
// arguments; field codes such as %f stay as they are, "%%" becomes '%'. False when a quote is
// not closed.
bool SplitExecValue(const std::string& rawValue, std::vector<std::string>& arguments);

// A file's whole text; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& content);

// The raw value of key in [group] of a key file's text; false when absent.
bool FindDesktopEntryValue(const std::string& content, const std::string& group,
                           const std::string& key, std::string& rawValue);
