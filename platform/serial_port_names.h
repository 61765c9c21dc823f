#pragma once
// Serial port names as the site's settings store them ("COM1", "COM2", ...) and the Linux device
// each one stands for: [SerialPorts] COMn in the port map file when present, else /dev/ttyS<n-1>.
// The positioner server opens the device; the station shows it beside the name.

#include <string>

// $XDG_CONFIG_HOME/tovadrex/tovadrex.ini (default ~/.config/tovadrex/tovadrex.ini).
std::string SerialPortMapFile();

// The device path for a port name; empty when the name is not "COM" and a number of 1 or more.
std::string ResolveSerialPortPath(const std::string& portName, const std::string& mapFile);
std::string ResolveSerialPortPath(const std::string& portName);

// "COM2 (/dev/ttyS1)": what a port list shows for port `number` (1-based).
std::string SerialPortLabel(int number);
