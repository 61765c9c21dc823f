#pragma once
// The per-user XDG base folders, from the environment at the time of the call.
//
// They hang from the user's home: $HOME, else the account's home in the password database,
// else $STATE_DIRECTORY (the folder systemd's StateDirectory= gives a service that has no
// home). Never /tmp: settings and logs kept there are lost at each boot. When none of the
// three is known the folders are empty and the program refuses to start (NoHomeFolderMessage).

#include <string>

// The home folder by the rule above, from the given values (null or empty: not known). The
// password database's home counts only when it is an existing folder ("/nonexistent" of a
// system account does not). Empty when none is known.
std::string ChooseHomeFolder(const char* homeVariable, const char* passwordHome, const char* stateDirectory);
// The same for this process (the effective user's password entry).
std::string UserHomeFolder();
// Empty when a home folder is known; otherwise what the program says before it ends.
std::string NoHomeFolderMessage();

// $XDG_DATA_HOME, else <home>/.local/share (no trailing '/').
std::string XdgDataHome();
// $XDG_CONFIG_HOME, else <home>/.config (no trailing '/').
std::string XdgConfigHome();
// $XDG_STATE_HOME, else <home>/.local/state (no trailing '/').
std::string XdgStateHome();
