#pragma once
// Qt's messages go to standard error as ever, but for the offscreen platform's notes that it
// does not do what a window system would ("This plugin does not support raise()"): a station
// without a window says them at every start, and in the journal they hide what matters. A
// display that is named but cannot be opened ends the program with the no-display status and
// its words, not with the toolkit's abort.

#include <string>

void InstallQtChatterFilter();
// True for a message the filter drops.
bool IsQtPlatformChatter(const std::string& message);
// True for the toolkit's fatal message that no window system could be opened.
bool IsNoPlatformMessage(const std::string& message);
