#pragma once
// The chemicals that displays, alarms, analog outputs and reports know about, built from the
// setup being run and kept in results files, so that a results file can be shown without its
// setup file. Looked up by exact name; iterated in insertion order.

#include <map>
#include <memory>
#include <string>
#include <vector>

class CClsInput;

class CChemicalDefinition {
public:
    CChemicalDefinition() = default;
    CChemicalDefinition(std::string name, std::string casNumber, float molecularMass, float warningLevel,
                        float triggerLevel, int m, int n, bool analyte, float to16DetectionLimit)
        : name(std::move(name)), casNumber(std::move(casNumber)), molecularMass(molecularMass),
          warningLevel(warningLevel), triggerLevel(triggerLevel), m(m), n(n), analyte(analyte),
          to16DetectionLimit(to16DetectionLimit)
    {
    }

    std::string name;
    std::string casNumber;
    float molecularMass = 0.0f;
    float warningLevel = 0.0f;
    float triggerLevel = 0.0f;
    int m = 1;
    int n = 1;
    bool analyte = false;
    float to16DetectionLimit = 0.0f;
};

// The chemical sets of a spectral library search, each a CLS setup; the library search
// parameters implement it.
class IClsChemicalSets {
public:
    virtual ~IClsChemicalSets() = default;
    virtual int GetChemicalSetCount() const = 0;
    // Null out of range.
    virtual const CClsInput* GetChemicalSet(int index) const = 0;
};

class CChemicalDefinitions {
public:
    CChemicalDefinitions() = default;
    CChemicalDefinitions(const CChemicalDefinitions& other);
    CChemicalDefinitions& operator=(const CChemicalDefinitions& other);

    const CChemicalDefinition* Lookup(const std::string& name) const;
    // 1 when there are entries, 0 when empty.
    int GetFirstPosition() const { return m_names.empty() ? 0 : 1; }
    // The entry at the position in insertion order; the position moves on and is 0 after the
    // last entry.
    void GetNextDefinition(int& position, std::string& name, const CChemicalDefinition*& definition) const;
    // A present name takes all values of the given definition and keeps its place; a new name
    // is appended.
    void Add(const std::string& name, const CChemicalDefinition& definition);
    void RemoveAll();
    // The CLS chemicals in setup order, then every chemical of every library search set; a
    // name met again replaces the values and keeps its place. Always true.
    bool LoadFromSetup(const CClsInput* clsInput, const IClsChemicalSets* librarySearchSets);

    int GetCount() const { return static_cast<int>(m_names.size()); }
    int GetAnalyteCount() const { return m_analyteCount; }
    const std::vector<std::string>& GetNames() const { return m_names; }

private:
    void AddFromSetup(const CClsInput& input);

    std::map<std::string, std::unique_ptr<CChemicalDefinition>> m_map;
    std::vector<std::string> m_names;
    int m_analyteCount = 0;
};
