#pragma once
// The emission-rate setup: the chemicals whose emission rates are wanted, the tracer gas with
// its release rate, the receptors around the source and the open path's geometry; its check
// against the CLS setup and its "[EMISSION_RATE_PARAMETERS]" section of setup files.

#include "analysis/emission/plume_model.h"

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class CAlgorithm;
class CToolBarProgressMeterCallback;
class CUserReport;

// Release-rate unit codes: 0 "g/sec", 1 "mg/sec", 2 "ug/sec". Rates are stored in g/s; other
// codes show 0 and store 0.
float ConvertReleaseRateToDisplayUnits(float gramsPerSecond, int units);
float ConvertReleaseRateFromDisplayUnits(float value, int units);

class CChemicalsSelectedForEmission {
public:
    int GetChemicalCount() const { return static_cast<int>(m_selected.size()); }
    // i must lie within the list.
    const std::string& GetChemicalName(int i) const { return m_selected.at(static_cast<size_t>(i)); }
    const std::vector<std::string>& GetChemicalNames() const { return m_selected; }
    // Replaces entry i or appends the name.
    void SetChemicalName(int i, const std::string& name);
    void RemoveChemical(int i);
    void RemoveAllChemicals() { m_selected.clear(); }

    const std::vector<std::string>& GetAvailableChemicals() const { return m_available; }
    void AddAvailableChemical(const std::string& name) { m_available.push_back(name); }
    void SetAvailableChemical(int i, const std::string& name);
    void RemoveAvailableChemical(int i);

    const std::string& GetTracerName() const { return m_tracer; }
    void SetTracerName(const std::string& name) { m_tracer = name; }
    // Grams per second.
    float GetReleaseRate() const { return m_releaseRate; }
    void SetReleaseRate(float gramsPerSecond) { m_releaseRate = gramsPerSecond; }
    int GetReleaseRateUnits() const { return m_releaseRateUnits; }
    void SetReleaseRateUnits(int units) { m_releaseRateUnits = units; }

private:
    std::vector<std::string> m_selected;
    std::vector<std::string> m_available;
    std::string m_tracer;
    float m_releaseRate = 0.0f;
    int m_releaseRateUnits = 0;
};

class CReceptorData {
public:
    CReceptorData() = default;
    CReceptorData(std::string name, float distance, int units, float bearing)
        : name(std::move(name)), distance(distance), units(units), bearing(bearing)
    {
    }
    bool operator==(const CReceptorData& other) const = default;

    std::string name;
    float distance = 0.0f;  // metres from the source
    int units = 0;          // display unit of the distance
    float bearing = 0.0f;   // degrees from the source
};

class CReceptor {
public:
    int GetCount() const { return static_cast<int>(m_receptors.size()); }
    // Null outside the list.
    const CReceptorData* GetReceptor(int i) const;
    // Copies into entry i, creating it (the list grows as needed).
    void SetReceptor(int i, const CReceptorData& data);
    void RemoveAll() { m_receptors.clear(); }

private:
    std::vector<CReceptorData> m_receptors;
};

class CEmissionRateAlgorithmParameters;

// The setup pages ("Emission Rate Processing Parameters": receptors, chemicals and tracer,
// plume capture) that the application gives the algorithm set with its editors; they edit the
// given copy of the setup and return true when the sheet was closed with OK.
class IEmissionRateSetupPages {
public:
    virtual ~IEmissionRateSetupPages() = default;
    virtual bool Run(CEmissionRateAlgorithmParameters& parameters) = 0;
};

class CEmissionRateAlgorithmParameters {
public:
    static constexpr int kMaxChemicals = 64;
    static constexpr int kMaxReceptors = 256;

    CChemicalsSelectedForEmission chemicals;
    CReceptor receptors;
    CPlumeCaptureData plume;
    bool confirmed = false;

    // Runs every check with a message box in the report for each failure: a tracer, a positive release rate,
    // tracer and chosen chemicals quantified by CLS. True when none failed. With progress, the
    // checks run under its "Validating ER:" display.
    bool Validate(const CAlgorithm* clsAlgorithm, CToolBarProgressMeterCallback* progress, CUserReport& report) const;
    // Offers the CLS analytes and runs the setup pages on a copy; the copy is taken over when
    // they are confirmed. Returns the confirmed flag.
    bool Edit(const CAlgorithm* clsAlgorithm, IEmissionRateSetupPages* pages, CUserReport& report);

    // The section body (after its name line), one value per line.
    void WriteSection(std::ostream& out) const;
    // Reads a section body; false (with the report's message box naming what was wrong) for a damaged
    // body. The selected chemicals and receptors are emptied first.
    bool ReadSection(std::istream& in, CUserReport& report);
};
