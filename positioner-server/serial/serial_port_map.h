#pragma once
// Port names "COM1", "COM2", ... map to device paths: [SerialPorts] COMn in the Tovadrex
// settings file when present, else /dev/ttyS<n-1>.

#include <string>

// The device path for a port name; empty when the name is not "COM" and a number of 1 or more.
std::string ResolveSerialPortPath(const std::string& portName);
