#pragma once
// The displays that follow the devices' states: the main status bar's device indicators and
// the main frame's "Positioner" and "LN2 Status" windows. The main frame's device windows are
// handed to the local machine's devices when it makes them (CDeviceServices).

class IDeviceDisplays {
public:
    virtual ~IDeviceDisplays() = default;
    // The status bar indicator of a device kind (0 LN2, 1 positioner, 2 weather station).
    virtual void RefreshDeviceIndicator(int kind) = 0;
    virtual void RefreshPositionerStatusWindow() = 0;
    virtual void RefreshLiquidNitrogenStatusWindow() = 0;
};
