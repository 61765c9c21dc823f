#pragma once
// The orders of the chemical-sort views, as rules on two chemicals: p, the earlier, and q, the
// later; a rule tells whether q must come before p. SortWithRule orders a list by a rule: for
// each position it takes, from the names after it, every name that must come before the name
// there. Names a rule does not separate keep their order.

#include <functional>
#include <string>
#include <vector>

// What the rules read of one chemical: its values (concentrations and uncertainties converted
// to the view's units where a rule says so), its below-detection-limit flag and its alarm
// thresholds (not converted).
struct CChemicalSortValues {
    std::string name;
    double concentration = 0.0;          // as measured (ppm*m)
    double convertedConcentration = 0.0; // in the view's units
    double convertedUncertainty = 0.0;   // in the view's units
    int belowDetectionLimit = 1;
    double warning = 0.0;
    double trigger = 0.0;
};

using ChemicalSortRule = std::function<bool(const CChemicalSortValues& p, const CChemicalSortValues& q)>;

// Kind 3: the higher converted concentration first.
bool ConcentrationRule(const CChemicalSortValues& p, const CChemicalSortValues& q);
// Kind 4: by alarm class (at or above the trigger, at or above the warning, detected), then by
// the ratio to the threshold.
bool AlarmClassRule(const CChemicalSortValues& p, const CChemicalSortValues& q);
// Kind 5: by concentration / trigger, highest first; a detected chemical with a concentration
// and no trigger ahead of one with a trigger.
bool PercentOfTriggerRule(const CChemicalSortValues& p, const CChemicalSortValues& q);
// Kind 6: by |concentration| / |uncertainty|, highest first; equal ratios in reverse
// alphabetical order.
bool ConcentrationGofRule(const CChemicalSortValues& p, const CChemicalSortValues& q);

// Orders the chemicals by the rule. A rule that is no order (the alarm-class rule puts some
// pairs each before the other) would exchange such names without end; here a name is taken to
// a position at most once while that position is being filled, so the sort ends, and since the
// steps are fixed one list always gives one result.
void SortWithRule(std::vector<CChemicalSortValues>& chemicals, const ChemicalSortRule& rule);
