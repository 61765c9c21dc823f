/*
 * Turns a COM name into a Linux device path, looking first in the port map file and then falling
 * back on a fixed rule, and builds the port label from the same result.
 */
#include "platform/serial_port_names.h"

#include "platform/ini_file.h"
#include "platform/xdg_folders.h"

#include <cctype>

std::string SerialPortMapFile()
{
    return XdgConfigHome() + "/tovadrex/tovadrex.ini";
}

std::string ResolveSerialPortPath(const std::string& portName, const std::string& mapFile)
{
    if (portName.size() < 4 || !EqualsNoCase(portName.substr(0, 3), "COM")) return {};
    long number = 0;
    for (std::size_t i = 3; i < portName.size(); ++i) {
        // The bound is tested before each multiplication, so number ends at 1000009 at most and
        // cannot overflow. Leading zeros fall away: "com02" is looked up as COM2 and falls back to
        // /dev/ttyS1.
        if (!std::isdigit(static_cast<unsigned char>(portName[i])) || number > 100000) return {};
        number = number * 10 + (portName[i] - '0');
    }
    if (number < 1) return {};
    CIniFile ini(mapFile);
    if (ini.Load()) {
        if (auto path = ini.Get("SerialPorts", "COM" + std::to_string(number)); path && !path->empty())
            return *path;
    }
    return "/dev/ttyS" + std::to_string(number - 1);
}

std::string ResolveSerialPortPath(const std::string& portName)
{
    return ResolveSerialPortPath(portName, SerialPortMapFile());
}

std::string SerialPortLabel(int number)
{
    const std::string name = "COM" + std::to_string(number);
    const std::string path = ResolveSerialPortPath(name);
    return path.empty() ? name : name + " (" + path + ")";
}
