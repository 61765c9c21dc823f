#pragma once
// Small helpers for the application shell's tests: a device whose state the test sets (modal
// dialogs are driven with WhenModalOpens of the Qt test support).

#include "devices/site/hardware_state.h"
#include "tests/support-qt/modal_dialogs.h"

#include <string>

// A device whose state the test sets.
class CFakeDevice : public CDevice {
public:
    CFakeDevice(bool connected, QRgb color, std::string status = "OK")
        : connected(connected), color(color), status(std::move(status)) {}
    bool IsConnected() const override { return connected; }
    void SetConnected(bool on) override { connected = on; }
    std::string GetStatusText() const override { return status; }
    QRgb GetIndicatorColor() const override { return color; }
    void GetStatusTip(const std::string& prefix, std::string& label, std::string& value) const override
    {
        label = prefix + "Status: \n" + prefix + "Level: ";
        value = status + "\n42 %";
    }
    std::string GetShortName() const override { return "fake"; }
    bool Connect() override { return connected; }

    bool connected;
    QRgb color;
    std::string status;
};
