/*
 * Turns a COM name into a device path, with an entry in the settings file taking precedence over
 * the ttyS numbering.
 */
#include "positioner-server/serial/serial_port_map.h"

#include "platform/ini_file.h"
#include "positioner-server/serial/tovadrex_folders.h"

#include <cctype>

std::string ResolveSerialPortPath(const std::string& portName)
{
    if (portName.size() < 4 || !EqualsNoCase(portName.substr(0, 3), "COM")) return {};
    long number = 0;
    for (std::size_t i = 3; i < portName.size(); ++i) {
        // Tested before multiplying, so number stays at most 1000009.
        if (!std::isdigit(static_cast<unsigned char>(portName[i])) || number > 100000) return {};
        number = number * 10 + (portName[i] - '0');
    }
    if (number < 1) return {};
    CIniFile ini(TovadrexConfigFile());
    if (ini.Load()) {
        // The key is rebuilt from the number: COM03 looks up COM3.
        if (auto path = ini.Get("SerialPorts", "COM" + std::to_string(number)); path && !path->empty())
            return *path;
    }
    return "/dev/ttyS" + std::to_string(number - 1);
}
