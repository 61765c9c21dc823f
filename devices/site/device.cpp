#include "devices/site/device.h"

#include "devices/site/device_clock.h"
#include "devices/site/device_displays.h"
#include "platform/status_reporting.h"

void CDevice::GetCommonStatusTip(const std::string& prefix, std::string& labels, std::string& values) const
{
    labels = prefix + "Status: ";
    values = IsConnected() ? GetStatusText() : "N/A";
}

IDeviceClock& CDevice::Clock() const { return m_services.clock ? *m_services.clock : SystemDeviceClock(); }

void CDevice::Tell(const std::string& text, bool log) const
{
    if (m_services.listener) m_services.listener->StatusLine(text, log);
    else if (log) WriteStatusLog(text);
}

void CDevice::Alert(const std::string& text) const
{
    if (m_services.listener) m_services.listener->Alert(text);
    else WriteStatusLog(text);
}

void CDevice::RefreshIndicator(DeviceKind kind) const
{
    if (m_services.displays) m_services.displays->RefreshDeviceIndicator(kind);
}

void CDevice::RefreshPositionerWindow() const
{
    if (m_services.displays) m_services.displays->RefreshPositionerStatusWindow();
}

void CDevice::RefreshLiquidNitrogenWindow() const
{
    if (m_services.displays) m_services.displays->RefreshLiquidNitrogenStatusWindow();
}
