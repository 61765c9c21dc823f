/*
 * Holds one device for each of the three kinds, starting with unconnected ones that SetDevice can
 * replace.
 */
#include "app/shell/hardware_state.h"

#include "platform/user_interaction.h"

void CUnconnectedDevice::GetStatusTip(std::string& label, std::string& value) const
{
    label = m_name + ": ";
    value = GetStatusText();
}

CHardwareState::CHardwareState()
{
    m_devices[kLiquidNitrogenController] = std::make_unique<CUnconnectedDevice>("LN2");
    m_devices[kPositioner] = std::make_unique<CUnconnectedDevice>("Positioner");
    m_devices[kWeatherStation] = std::make_unique<CUnconnectedDevice>("Weather station");
}

CHardwareState::~CHardwareState() = default;

CDevice& CHardwareState::GetDevice(int kind) const
{
    if (kind < 0 || kind > 2) {
        ShowMessage("Internal application error: unknown device kind requested.");
        kind = kWeatherStation;
    }
    return *m_devices[kind];
}

void CHardwareState::SetDevice(int kind, std::unique_ptr<CDevice> device)
{
    // A null device or unknown kind is ignored without a message, so no slot becomes empty and
    // GetDevice can dereference its slot unchecked.
    if (kind >= 0 && kind <= 2 && device) m_devices[kind] = std::move(device);
}
