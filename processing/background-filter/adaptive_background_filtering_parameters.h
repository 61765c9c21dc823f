#pragma once
// The setup of adaptive background filtering: the "tagged" chemicals, which may be present in
// the background and are subtracted from a frame before it is averaged into it, and the upwind
// direction sector, which runs clockwise from the lower to the upper limit (degrees, 0 to 360).
//
// Its body in setup files, one value per line after the section name:
//   lower limit, upper limit (as a stream writes a float by default: "100", "22.5"),
//   the number of chemicals n (0 to 64), then n names.

#include <istream>
#include <ostream>
#include <string>
#include <vector>

class CCLSAlgorithm;
class CToolBarProgressMeterCallback;
class CUserReport;

class CAdaptiveBackgroundFilteringAlgorithmParameters {
public:
    // Most names a setup file may hold.
    static constexpr int kMaxChemicals = 64;
    // Longest name read from a setup file.
    static constexpr std::size_t kMaxNameLength = 259;

    CAdaptiveBackgroundFilteringAlgorithmParameters() = default;
    CAdaptiveBackgroundFilteringAlgorithmParameters(const CAdaptiveBackgroundFilteringAlgorithmParameters&) = default;
    CAdaptiveBackgroundFilteringAlgorithmParameters& operator=(const CAdaptiveBackgroundFilteringAlgorithmParameters&) =
        default;

    // Appends the name unless exactly the same name is already listed.
    void AddChemical(const std::string& name);
    // Exact match.
    bool IsChemicalToSubtract(const std::string& name) const;

    // The section body. False when the stream is not usable or fails while writing.
    bool Write(std::ostream& out) const;
    // Reads the section body; the list is emptied first. A count outside 0..64 and a body that
    // ends before its last name give false with a box in the report; a value that is not a
    // number, a name longer than 259 characters or a failing stream give false without one.
    bool Read(std::istream& in, CUserReport& report);
    // Equal limits are refused (a box in the report); every chemical to subtract must be an
    // analyte of the CLS setup (a box for each one that is not). With progress the check runs
    // under its "Validating ABF:" display.
    bool ValidateParameters(const CCLSAlgorithm* cls, CToolBarProgressMeterCallback* progress, CUserReport& report) const;

    std::vector<std::string> chemicalsToSubtract;
    float upwindDirectionLowerLimit = 0.0f;
    float upwindDirectionUpperLimit = 0.0f;
    // Cleared when the setup dialog opens, set when it ends with OK.
    bool setupConfirmed = false;
};

// The message shown when the two limits are equal.
extern const char kAbfEqualLimitsMessage[];
