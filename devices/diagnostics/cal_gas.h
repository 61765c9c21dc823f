#pragma once
// The calibration gas of a collection taken with a gas cell in the beam: the gases chosen
// (at most one is ever added) and the names of the chemicals the document analyses, which are
// the ones that may be chosen.

#include <memory>
#include <string>
#include <vector>

class CCalGasData {
public:
    enum Units : int { kPpm = 0, kPpb = 1, kMicromolPerMol = 2 };
    static constexpr float kGasCellPathLength = 0.1483f; // metres

    CCalGasData() = default;
    CCalGasData(std::string name, float concentration, int units)
        : name(std::move(name)), concentration(concentration), units(units)
    {
    }
    // The entered value in parts per million (PPB / 1000, uMol/Mol as is) times the cell's path
    // length, as the concentration field keeps it.
    static float ConcentrationFromEntry(float value, int units);

    std::string name;
    float concentration = 0.0f;
    int units = kPpm;
};

class CCalGas {
public:
    CCalGas() = default;
    CCalGas(const CCalGas& other) { *this = other; }
    CCalGas& operator=(const CCalGas& other);

    int GetGasCount() const { return static_cast<int>(m_gases.size()); }
    // Null past the end or for an empty slot.
    const CCalGasData* GetGas(int index) const;
    // Copies into the entry at the index, or stores a copy there (the array grows).
    void SetGas(int index, const CCalGasData& data);
    void RemoveGas(int index);
    void RemoveAllGases() { m_gases.clear(); }

    std::vector<std::string>& GetNames() { return m_names; }
    const std::vector<std::string>& GetNames() const { return m_names; }

private:
    std::vector<std::unique_ptr<CCalGasData>> m_gases;
    std::vector<std::string> m_names;
};
