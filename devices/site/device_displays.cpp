#include "devices/site/device_displays.h"

namespace {
IDeviceDisplays* g_displays = nullptr;
} // namespace

IDeviceDisplays* GetDeviceDisplays() { return g_displays; }
void InstallDeviceDisplays(IDeviceDisplays* displays) { g_displays = displays; }

void RefreshDeviceIndicator(int kind)
{
    if (g_displays) g_displays->RefreshDeviceIndicator(kind);
}

void RefreshPositionerStatusWindow()
{
    if (g_displays) g_displays->RefreshPositionerStatusWindow();
}

void RefreshLiquidNitrogenStatusWindow()
{
    if (g_displays) g_displays->RefreshLiquidNitrogenStatusWindow();
}
