/*
 * Looks up and stores one frame's values, receptors by index and chemicals by name; a failed
 * lookup gives null, while storing creates the entry.
 */
#include "analysis/emission/emission_rate_output.h"

const CEmissionRateReceptorOutput* CEmissionRateChemicalOutput::GetReceptorOutput(int j) const
{
    if (j < 0 || j >= GetReceptorCount()) return nullptr;
    return &m_receptors[static_cast<size_t>(j)];
}

void CEmissionRateChemicalOutput::SetReceptorOutput(int j, const CEmissionRateReceptorOutput& output)
{
    if (j < 0) return;
    // Storing entry 3 in an empty list makes four entries, with 0 to 2 left at their defaults and
    // not valid.
    if (j >= GetReceptorCount()) m_receptors.resize(static_cast<size_t>(j) + 1);
    m_receptors[static_cast<size_t>(j)] = output;
}

const CEmissionRateChemicalOutput* CEmissionRateOutput::GetChemicalOutput(const std::string& name) const
{
    const auto found = m_chemicals.find(name);
    return found == m_chemicals.end() ? nullptr : &found->second;
}

void CEmissionRateOutput::SetChemicalOutput(const std::string& name, const CEmissionRateChemicalOutput& output)
{
    m_chemicals[name] = output;
}
