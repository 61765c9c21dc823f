#pragma once
// The base of the site devices (liquid-nitrogen controller, positioner, weather station): the
// connected flag, the status text and indicator colour, the status tip and the short name, and
// the services the device was made with (device_services.h).

#include "devices/site/device_services.h"

#include <QRgb>

#include <string>

class IDeviceClock;

// Indicator colours shared by every device and status display.
constexpr QRgb kDeviceLightGrey = qRgb(192, 192, 192); // not available
constexpr QRgb kDeviceDarkGreen = qRgb(0, 128, 0);     // normal
constexpr QRgb kDeviceRed = qRgb(255, 0, 0);           // failure
constexpr QRgb kDeviceYellow = qRgb(255, 255, 0);      // warning, or any other status

enum DeviceKind { kLiquidNitrogenController = 0, kPositioner = 1, kWeatherStation = 2 };
constexpr DeviceKind kDeviceKinds[] = {kLiquidNitrogenController, kPositioner, kWeatherStation};

class CDevice {
public:
    explicit CDevice(const CDeviceServices& services = {}) : m_services(services) {}
    virtual ~CDevice() = default;

    virtual bool IsConnected() const { return m_bConnected; }
    virtual void SetConnected(bool connected) { m_bConnected = connected; }
    virtual std::string GetStatusText() const = 0;
    virtual QRgb GetIndicatorColor() const = 0;
    // The tip's label and value texts, two columns of lines shown side by side; each line of
    // the labels begins with the prefix.
    virtual void GetStatusTip(const std::string& prefix, std::string& labels, std::string& values) const = 0;
    virtual std::string GetShortName() const = 0;
    virtual bool Connect() = 0;

protected:
    // The common tip: prefix + "Status: " beside the status text when connected, else "N/A".
    void GetCommonStatusTip(const std::string& prefix, std::string& labels, std::string& values) const;

    IDeviceClock& Clock() const;
    // A status line to the listener; without one, a line to be logged goes to the status log.
    void Tell(const std::string& text, bool log) const;
    // A state that should not be: to the listener, else to the status log.
    void Alert(const std::string& text) const;
    // The displays that follow the device; nothing without them.
    void RefreshIndicator(DeviceKind kind) const;
    void RefreshPositionerWindow() const;
    void RefreshLiquidNitrogenWindow() const;
    // Where a long move shows its bar; null: nowhere.
    const CProgressDisplay* ProgressDisplay() const { return m_services.progress; }

private:
    bool m_bConnected = false;
    CDeviceServices m_services;
};
