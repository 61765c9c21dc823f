#pragma once
// Where Tovadrex keeps its files.

#include <string>

// $XDG_CONFIG_HOME/tovadrex/tovadrex.ini (default ~/.config/tovadrex/tovadrex.ini): the port map.
std::string TovadrexConfigFile();
// $XDG_STATE_HOME/tovadrex (default ~/.local/state/tovadrex): the serial trace and the daily logs.
std::string TovadrexStateFolder();
