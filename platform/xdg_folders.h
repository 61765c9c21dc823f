#pragma once
// The per-user XDG base folders, from the environment at the time of the call.

#include <string>

// $XDG_DATA_HOME, else $HOME/.local/share (no trailing '/').
std::string XdgDataHome();
// $XDG_CONFIG_HOME, else $HOME/.config (no trailing '/').
std::string XdgConfigHome();
// $XDG_STATE_HOME, else $HOME/.local/state (no trailing '/').
std::string XdgStateHome();
