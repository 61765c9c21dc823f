/*
 * Stores chemical definitions by name while remembering the order in which they came. The map owns
 * the definitions and m_names holds the order; Add and RemoveAll keep the same names in both,
 * which the unchecked map lookups elsewhere depend on. Loading a setup empties both and refills
 * them through Add.
 */
#include "processing/chemicals/chemical_definitions.h"

#include "processing/cls_setup/cls_input.h"

CChemicalDefinitions::CChemicalDefinitions(const CChemicalDefinitions& other)
{
    *this = other;
}

CChemicalDefinitions& CChemicalDefinitions::operator=(const CChemicalDefinitions& other)
{
    // Without this test, assigning an object to itself would empty it before the copying starts.
    if (this == &other) return *this;
    RemoveAll();
    for (const std::string& name : other.m_names) Add(name, *other.m_map.at(name));
    return *this;
}

const CChemicalDefinition* CChemicalDefinitions::Lookup(const std::string& name) const
{
    auto found = m_map.find(name);
    return found == m_map.end() ? nullptr : found->second.get();
}

void CChemicalDefinitions::GetNextDefinition(int& position, std::string& name,
                                             const CChemicalDefinition*& definition) const
{
    // Positions count from 1: with three entries they run 1, 2, 3 and then 0. A call with 0 or 4
    // gives an empty name and a null definition.
    if (position < 1 || position > static_cast<int>(m_names.size())) {
        position = 0;
        name.clear();
        definition = nullptr;
        return;
    }
    name = m_names[static_cast<std::size_t>(position - 1)];
    definition = m_map.at(name).get();
    position = position < static_cast<int>(m_names.size()) ? position + 1 : 0;
}

void CChemicalDefinitions::Add(const std::string& name, const CChemicalDefinition& definition)
{
    auto found = m_map.find(name);
    // Overwrites the stored object in place, so a pointer that Lookup gave out earlier stays valid
    // and shows the new values.
    if (found != m_map.end()) {
        *found->second = definition;
    } else {
        m_map.emplace(name, std::make_unique<CChemicalDefinition>(definition));
        m_names.push_back(name);
    }
    // Counted afresh because a replaced definition may have changed its analyte flag.
    m_analyteCount = 0;
    for (const auto& [key, value] : m_map)
        if (value->analyte) ++m_analyteCount;
}

void CChemicalDefinitions::RemoveAll()
{
    m_map.clear();
    m_names.clear();
    m_analyteCount = 0;
}

void CChemicalDefinitions::AddFromSetup(const CClsInput& input)
{
    for (int c = 0; c < input.GetChemicalCount(); ++c) {
        const CMolSetup& chemical = *input.GetChemical(c);
        Add(chemical.GetName(),
            CChemicalDefinition(chemical.GetName(), chemical.GetCasNumber(), chemical.GetMolecularMass(),
                                chemical.GetWarningLevel(), chemical.GetTriggerLevel(), chemical.GetMValue(),
                                chemical.GetNValue(), chemical.IsAnalyte(), chemical.GetTo16DetectionLimit()));
    }
}

bool CChemicalDefinitions::LoadFromSetup(const CClsInput* clsInput, const IClsChemicalSets* librarySearchSets)
{
    // Two null arguments therefore leave the definitions empty.
    RemoveAll();
    if (clsInput != nullptr) AddFromSetup(*clsInput);
    if (librarySearchSets != nullptr)
        for (int s = 0; s < librarySearchSets->GetChemicalSetCount(); ++s)
            if (const CClsInput* set = librarySearchSets->GetChemicalSet(s)) AddFromSetup(*set);
    return true;
}
