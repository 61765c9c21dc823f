#pragma once
// One frame's emission rates: per chosen chemical its rate (g/s, the release rate's unit) and
// the plume model's values at every receptor, and the share of the plume the open path
// captures.
//
// For the emission rate view: the rates are grams per second, as stored in results files. A
// rate column labelled "(µg/sec)" must multiply them by 1,000,000
// (ConvertReleaseRateToDisplayUnits with unit code 2), or be labelled "(g/sec)" instead.

#include <map>
#include <string>
#include <vector>

class CEmissionRateReceptorOutput {
public:
    CEmissionRateReceptorOutput() = default;
    CEmissionRateReceptorOutput(double sigmaY, double sigmaZ, double concentration, bool valid)
        : sigmaY(sigmaY), sigmaZ(sigmaZ), concentration(concentration), valid(valid)
    {
    }
    bool operator==(const CEmissionRateReceptorOutput& other) const = default;

    double sigmaY = 0.0;         // m
    double sigmaZ = 0.0;         // m
    double concentration = 0.0;  // g/m3 for a rate in g/s
    bool valid = false;          // computed for the frame
};

class CEmissionRateChemicalOutput {
public:
    double GetEmissionRate() const { return m_rate; }
    void SetEmissionRate(double rate) { m_rate = rate; }
    int GetReceptorCount() const { return static_cast<int>(m_receptors.size()); }
    // Null outside the list.
    const CEmissionRateReceptorOutput* GetReceptorOutput(int j) const;
    // Copies into entry j, creating it (the list grows as needed).
    void SetReceptorOutput(int j, const CEmissionRateReceptorOutput& output);
    void RemoveAll() { m_receptors.clear(); }

private:
    double m_rate = 0.0;
    std::vector<CEmissionRateReceptorOutput> m_receptors;
};

class CEmissionRateOutput {
public:
    bool IsComputed() const { return m_computed; }
    void SetComputed(bool computed) { m_computed = computed; }
    float GetCapturePercentage() const { return m_capture; }
    void SetCapturePercentage(float percent) { m_capture = percent; }
    // Null when the chemical has no output.
    const CEmissionRateChemicalOutput* GetChemicalOutput(const std::string& name) const;
    void SetChemicalOutput(const std::string& name, const CEmissionRateChemicalOutput& output);
    int GetChemicalOutputCount() const { return static_cast<int>(m_chemicals.size()); }
    const std::map<std::string, CEmissionRateChemicalOutput>& GetChemicalOutputs() const { return m_chemicals; }
    void RemoveAll() { m_chemicals.clear(); }
    // Computed, with at least one chemical.
    bool IsValid() const { return m_computed && !m_chemicals.empty(); }

private:
    bool m_computed = false;
    std::map<std::string, CEmissionRateChemicalOutput> m_chemicals;
    float m_capture = 0.0f;
};
