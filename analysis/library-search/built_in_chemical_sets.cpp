/*
 * Assigns the compiled-in setup texts to chemical groups by position and offers a count check of
 * such an assignment.
 */
#include "analysis/library-search/built_in_chemical_sets.h"

#include "platform/user_report.h"

namespace {
CChemicalSetTexts MakeBuiltIn()
{
    CChemicalSetTexts t;
    t.texts = BuiltInChemicalSetTexts();
    // Indices follow the text order in BuiltInChemicalSetTexts(), so inserting or moving a text
    // there means renumbering here.
    t.groups[kGroupAromatics] = {9};
    t.groups[kGroupHydrocarbons] = {10};
    t.groups[kGroupOtherChemicals] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    return t;
}
} // namespace

const CChemicalSetTexts& BuiltInChemicalSets()
{
    static const CChemicalSetTexts builtIn = MakeBuiltIn();
    return builtIn;
}

bool CheckChemicalSetGroups(const CChemicalSetTexts& texts, CUserReport& report)
{
    std::size_t assigned = 0;
    for (const auto& group : texts.groups) assigned += group.size();
    // The built-in table gives 1 + 1 + 9 = 11 places for 11 texts.
    if (assigned == texts.texts.size()) return true;
    report.Box("Internal application error, the spectral library search SPI chemical sets have not been properly "
               "assigned to chemical groups.");
    return false;
}
