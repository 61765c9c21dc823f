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

// The texts in use and the indices (from 0) each group lists, filled from the compiled-in
// texts the first time they are asked for.
struct CChemicalSetTexts {
    std::vector<std::string> texts;
    std::array<std::vector<int>, kChemicalGroupCount> groups;
};
const CChemicalSetTexts& GetChemicalSetTexts();
// Replaces the texts in use (tools and tests); null restores the built-in ones.
// The group table is checked against the texts: every text in exactly as many places as
// there are texts, or the internal-error message.
void SetChemicalSetTexts(const CChemicalSetTexts* texts);
