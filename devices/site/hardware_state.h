#pragma once
// The three site devices of one machine, in device-kind order: the liquid-nitrogen controller
// (0), the positioner (1) and the weather station (2), each made with the machine's device
// services (the displays, the listener and the clock; see device_services.h). The main frame holds the local machine's;
// each followed station's entry holds one filled from that station's remote access file. The
// devices are destroyed in the order weather station, positioner, liquid-nitrogen controller,
// each releasing its server.

#include "devices/site/device.h"

#include <memory>
#include <string>
#include <vector>

class CLiquidNitrogenController;
class IDispatchFactory;
class CPositioner;
class CWeatherStation;

class CHardwareState {
public:
    // The devices make their servers' drivers with the factory (none: a state only shown, as a
    // followed station's).
    explicit CHardwareState(IDispatchFactory* dispatch = nullptr, const CDeviceServices& services = {});
    virtual ~CHardwareState();
    CHardwareState(const CHardwareState&) = delete;
    CHardwareState& operator=(const CHardwareState&) = delete;

    // A value outside the kinds (an int cast to one) is a programming error: it is logged as
    // "Internal application error: unknown device kind requested." and gives the weather station.
    CDevice& GetDevice(DeviceKind kind) const;
    // Puts another device in a kind's place (a display fed from elsewhere, a test's stand-in).
    void SetDevice(DeviceKind kind, std::unique_ptr<CDevice> device);

    // The devices by their class; null when SetDevice put something else in their place.
    CLiquidNitrogenController* GetLiquidNitrogenController() const;
    CPositioner* GetPositioner() const;
    CWeatherStation* GetWeatherStation() const;

private:
    std::unique_ptr<CDevice> m_devices[3];
};

// One followed machine as the status tips list it.
struct SMachineHardwareState {
    std::string computerName;
    const CHardwareState* state = nullptr;
};

// The tip of the status bar's indicator of a device kind. Nothing happens for a kind above 2,
// or when the given state is asked for and none is given. Otherwise both texts are emptied
// and filled: with a given state, its device's tip; else with at most one attached machine,
// the current machine's device's tip; else, for each attached machine in order, a line of its
// computer name and ": " (beside an empty value) followed by its device's tip with the prefix
// "  ".
void GetHardwareStatusText(int kind, bool useGivenState, const CHardwareState* givenState,
                           const CHardwareState& currentMachine,
                           const std::vector<SMachineHardwareState>& attachedMachines, std::string& labels,
                           std::string& values);
