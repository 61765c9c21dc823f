#pragma once
// Small helpers for driving modal dialogs and boxes of the application shell in tests.

#include "devices/site/hardware_state.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

// Runs act on the next modal widget that opens (polled from the event loop).
inline void WhenModalOpens(std::function<void(QWidget*)> act)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start(5);
}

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
