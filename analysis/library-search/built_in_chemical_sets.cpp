#include "analysis/library-search/built_in_chemical_sets.h"

#include "platform/user_interaction.h"

#include <memory>

namespace {
CChemicalSetTexts MakeBuiltIn()
{
    CChemicalSetTexts t;
    t.texts = BuiltInChemicalSetTexts();
    t.groups[kGroupAromatics] = {9};
    t.groups[kGroupHydrocarbons] = {10};
    t.groups[kGroupOtherChemicals] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    return t;
}

void CheckGroups(const CChemicalSetTexts& t)
{
    std::size_t assigned = 0;
    for (const auto& group : t.groups) assigned += group.size();
    if (assigned != t.texts.size())
        ShowMessage("Internal application error, the spectral library search SPI chemical sets have not been properly "
                    "assigned to chemical groups.");
}

std::unique_ptr<CChemicalSetTexts>& Current()
{
    static std::unique_ptr<CChemicalSetTexts> current;
    return current;
}
} // namespace

const CChemicalSetTexts& GetChemicalSetTexts()
{
    auto& current = Current();
    if (!current) {
        current = std::make_unique<CChemicalSetTexts>(MakeBuiltIn());
        CheckGroups(*current);
    }
    return *current;
}

void SetChemicalSetTexts(const CChemicalSetTexts* texts)
{
    Current().reset();
    if (texts) {
        Current() = std::make_unique<CChemicalSetTexts>(*texts);
        CheckGroups(*Current());
    }
}
