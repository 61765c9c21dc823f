#pragma once
// The devices of one machine as the main frame, its status bar and status windows see them:
// the liquid-nitrogen controller, the positioner and the weather station. The device classes
// themselves come with the devices; until a machine has them, each kind is a device that is
// not connected.

#include <QRgb>

#include <memory>
#include <string>

// Colours of the shared device colour table that the status bar compares against.
constexpr QRgb kDeviceRed = qRgb(255, 0, 0);
constexpr QRgb kDeviceYellow = qRgb(255, 255, 0);
constexpr QRgb kDeviceLightGrey = qRgb(192, 192, 192);

enum DeviceKind { kLiquidNitrogenController = 0, kPositioner = 1, kWeatherStation = 2 };

class CDevice {
public:
    virtual ~CDevice() = default;
    virtual bool IsConnected() const = 0;
    virtual void SetConnected(bool connected) = 0;
    virtual std::string GetStatusText() const = 0;
    virtual QRgb GetIndicatorColor() const = 0;
    // Label and value texts of the device's status tip, one line each.
    virtual void GetStatusTip(std::string& label, std::string& value) const = 0;
    virtual std::string GetShortName() const = 0;
    virtual bool Connect() = 0;
};

// A device kind whose device is not part of this program yet: never connected.
class CUnconnectedDevice : public CDevice {
public:
    explicit CUnconnectedDevice(std::string shortName) : m_name(std::move(shortName)) {}
    bool IsConnected() const override { return false; }
    void SetConnected(bool) override {}
    std::string GetStatusText() const override { return "Not connected"; }
    QRgb GetIndicatorColor() const override { return kDeviceLightGrey; }
    void GetStatusTip(std::string& label, std::string& value) const override;
    std::string GetShortName() const override { return m_name; }
    bool Connect() override { return false; }

private:
    std::string m_name;
};

class CHardwareState {
public:
    CHardwareState();
    virtual ~CHardwareState();
    // 0 liquid-nitrogen controller, 1 positioner, 2 weather station; another kind shows
    // "Internal application error: unknown device kind requested." and gives the weather station.
    CDevice& GetDevice(int kind) const;
    void SetDevice(int kind, std::unique_ptr<CDevice> device);

private:
    std::unique_ptr<CDevice> m_devices[3];
};
