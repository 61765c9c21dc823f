/*
 * Converts entered gas concentrations and manages an indexed list of owned gas records that may
 * contain empty slots.
 */
#include "devices/diagnostics/cal_gas.h"

float CCalGasData::ConcentrationFromEntry(float value, int units)
{
    // 500 PPB becomes 0.5 ppm, then 0.5 * 0.1483 = 0.07415.
    const float ppm = units == kPpb ? value / 1000.0f : value;
    return ppm * kGasCellPathLength;
}

CCalGas& CCalGas::operator=(const CCalGas& other)
{
    if (this == &other)
        return *this;
    // Clones are gathered aside, so an allocation failure here leaves the current gases untouched.
    // Empty slots stay empty.
    std::vector<std::unique_ptr<CCalGasData>> gases;
    for (const auto& gas : other.m_gases)
        gases.push_back(gas ? std::make_unique<CCalGasData>(*gas) : nullptr);
    m_gases = std::move(gases);
    m_names = other.m_names;
    return *this;
}

const CCalGasData* CCalGas::GetGas(int index) const
{
    if (index < 0 || index >= GetGasCount())
        return nullptr;
    return m_gases[static_cast<size_t>(index)].get();
}

void CCalGas::SetGas(int index, const CCalGasData& data)
{
    if (index < 0)
        return;
    // Growing leaves null slots: index 2 on an empty list gives three entries, the first two null.
    if (index >= GetGasCount())
        m_gases.resize(static_cast<size_t>(index) + 1);
    auto& slot = m_gases[static_cast<size_t>(index)];
    if (slot)
        *slot = data;
    else
        slot = std::make_unique<CCalGasData>(data);
}

void CCalGas::RemoveGas(int index)
{
    // Later gases move down one index.
    if (index >= 0 && index < GetGasCount())
        m_gases.erase(m_gases.begin() + index);
}
