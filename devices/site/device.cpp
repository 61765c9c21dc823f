#include "devices/site/device.h"


void CDevice::GetCommonStatusTip(const std::string& prefix, std::string& labels, std::string& values) const
{
    labels = prefix + "Status: ";
    values = IsConnected() ? GetStatusText() : "N/A";
}
