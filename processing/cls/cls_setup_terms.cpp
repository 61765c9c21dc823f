#include "processing/cls/cls_setup_terms.h"

int CClsSetupTerms::GetQuantifiedCount() const
{
    int count = 0;
    for (int i = 0; i < GetChemicalCount(); ++i)
        for (int j = 0; j < GetRegionCount(); ++j)
            if (IsAnalyte(i, j)) {
                ++count;
                break;
            }
    return count;
}

int CClsSetupTerms::FindChemicalWithRegion(const CSpectralRegion& region) const
{
    for (int i = 0; i < GetChemicalCount(); ++i)
        for (int j = 0; j < GetRegionCount(); ++j)
            if (TakesPart(i, j) && regions[j] == region) return i;
    return -1;
}

void CClsSetupTerms::AddChemical(const CClsChemicalTerms& chemical, const std::string& roles)
{
    chemicals.push_back(chemical);
    std::string a, f;
    for (char c : roles) {
        a += c == 'C' ? '1' : '0';
        f += c == 'I' ? '1' : '0';
    }
    analyte.push_back(a);
    interferent.push_back(f);
}
