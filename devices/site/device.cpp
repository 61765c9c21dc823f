#include "devices/site/device.h"

#include <cstdarg>
#include <cstdio>

void CDevice::GetCommonStatusTip(const std::string& prefix, std::string& labels, std::string& values) const
{
    labels = prefix + "Status: ";
    values = IsConnected() ? GetStatusText() : "N/A";
}

std::string FormatDeviceText(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}
