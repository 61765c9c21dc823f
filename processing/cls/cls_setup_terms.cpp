/*
 * Turns a CLS setup into plain role matrices and answers counting and lookup questions on them.
 * MakeClsSetupTerms copies the setup's rows as they are, while AddChemical builds them from one
 * role string. Either way chemicals, analyte and interferent stay parallel, because one index
 * addresses all three.
 */
#include "processing/cls/cls_setup_terms.h"

#include "processing/cls_setup/cls_input.h"

int CClsSetupTerms::GetQuantifiedCount() const
{
    int count = 0;
    for (int i = 0; i < GetChemicalCount(); ++i)
        for (int j = 0; j < GetRegionCount(); ++j)
            if (IsAnalyte(i, j)) {
                // Counted once per chemical, so the scan stops at its first analyte region: "CIC"
                // adds 1, not 2.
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

// The roles "CI-" become the rows "100" and "010".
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

CClsSetupTerms MakeClsSetupTerms(const CClsInput& input)
{
    CClsSetupTerms terms;
    for (int i = 0; i < input.GetChemicalCount(); ++i) {
        const CMolSetup& c = *input.GetChemical(i);
        terms.chemicals.push_back({c.GetName(), c.GetReferenceFile(), c.GetReferenceCpl(), c.GetDetectionLimitFactor(),
                                   c.GetTo16DetectionLimit()});
        terms.analyte.push_back(input.GetAnalyteRow(i));
        terms.interferent.push_back(input.GetInterferentRow(i));
    }
    terms.regions = input.GetRegions();
    terms.to16 = input.GetTo16();
    return terms;
}
