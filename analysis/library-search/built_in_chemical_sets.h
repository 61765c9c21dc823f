#pragma once
// The built-in chemical sets of the spectral library search: eleven setup-file texts, each a
// complete CLS setup, and the chemical groups that list them.

#include <array>
#include <string>
#include <vector>

constexpr int kChemicalGroupCount = 3;
enum ChemicalGroup : int { kGroupAromatics = 0, kGroupHydrocarbons = 1, kGroupOtherChemicals = 2 };

// The compiled-in texts (texts 1 to 9 "Other Chemicals", 10 "Aromatics", 11 "Hydrocarbons").
const std::vector<std::string>& BuiltInChemicalSetTexts();

class CUserReport;

// Setup-file texts and the indices (from 0) each group lists.
struct CChemicalSetTexts {
    std::vector<std::string> texts;
    std::array<std::vector<int>, kChemicalGroupCount> groups;
};
// The compiled-in texts with their groups, made the first time they are asked for.
const CChemicalSetTexts& BuiltInChemicalSets();
// The group table against the texts: as many places in the groups as there are texts. False,
// with the internal-error box in the report, when they differ.
bool CheckChemicalSetGroups(const CChemicalSetTexts& texts, CUserReport& report);
