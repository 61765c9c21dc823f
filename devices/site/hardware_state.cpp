#include "devices/site/hardware_state.h"

#include "devices/site/liquid_nitrogen_controller.h"
#include "devices/site/positioner.h"
#include "devices/site/weather_station.h"
#include "platform/status_reporting.h"

CHardwareState::CHardwareState(IDispatchFactory* dispatch, const CDeviceServices& services)
{
    m_devices[kLiquidNitrogenController] = std::make_unique<CLiquidNitrogenController>(dispatch, services);
    m_devices[kPositioner] = std::make_unique<CPositioner>(dispatch, services);
    m_devices[kWeatherStation] = std::make_unique<CWeatherStation>(dispatch, services);
}

CHardwareState::~CHardwareState()
{
    m_devices[kWeatherStation].reset();
    m_devices[kPositioner].reset();
    m_devices[kLiquidNitrogenController].reset();
}

CDevice& CHardwareState::GetDevice(DeviceKind kind) const
{
    if (kind < kLiquidNitrogenController || kind > kWeatherStation) {
        WriteStatusLog("Internal application error: unknown device kind requested.");
        kind = kWeatherStation;
    }
    return *m_devices[kind];
}

void CHardwareState::SetDevice(DeviceKind kind, std::unique_ptr<CDevice> device)
{
    if (kind >= 0 && kind <= 2 && device) m_devices[kind] = std::move(device);
}

CLiquidNitrogenController* CHardwareState::GetLiquidNitrogenController() const
{
    return dynamic_cast<CLiquidNitrogenController*>(m_devices[kLiquidNitrogenController].get());
}

CPositioner* CHardwareState::GetPositioner() const
{
    return dynamic_cast<CPositioner*>(m_devices[kPositioner].get());
}

CWeatherStation* CHardwareState::GetWeatherStation() const
{
    return dynamic_cast<CWeatherStation*>(m_devices[kWeatherStation].get());
}

void GetHardwareStatusText(int kind, bool useGivenState, const CHardwareState* givenState,
                           const CHardwareState& currentMachine,
                           const std::vector<SMachineHardwareState>& attachedMachines, std::string& labels,
                           std::string& values)
{
    if (kind < 0 || kind > 2 || (useGivenState && !givenState)) return;
    const DeviceKind device = static_cast<DeviceKind>(kind);
    labels.clear();
    values.clear();
    if (useGivenState) {
        givenState->GetDevice(device).GetStatusTip("", labels, values);
        return;
    }
    if (attachedMachines.size() <= 1) {
        currentMachine.GetDevice(device).GetStatusTip("", labels, values);
        return;
    }
    for (const SMachineHardwareState& machine : attachedMachines) {
        if (!machine.state) continue;
        if (!labels.empty()) {
            labels += "\n";
            values += "\n";
        }
        labels += machine.computerName + ": \n";
        values += "\n";
        std::string machineLabels, machineValues;
        machine.state->GetDevice(device).GetStatusTip("  ", machineLabels, machineValues);
        labels += machineLabels;
        values += machineValues;
    }
}
