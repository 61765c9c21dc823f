#pragma once
// Where Tovadrex keeps its files.

#include <string>

// The port map, $XDG_CONFIG_HOME/tovadrex/tovadrex.ini, is platform/serial_port_names.h's.
// $XDG_STATE_HOME/tovadrex (default ~/.local/state/tovadrex): the serial trace and the daily logs.
std::string TovadrexStateFolder();
