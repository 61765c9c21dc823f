#pragma once
// A small CLS setup for the tests: the reference library root pointed into the sandbox, and
// chemicals, regions and role rows given as text.

#include "platform/settings_store.h"
#include "processing/cls_setup/cls_input.h"
#include "tests/support/test_support.h"

#include <string>
#include <vector>

struct CClsSetupSandbox : CTestSandbox {
    CClsSetupSandbox()
    {
        root = Dir() + "/library/";
        WriteMachineProfileString("FileLocations", "ReferenceLibraryRootPath", root);
    }
    std::string root;
};

inline CMolSetup MakeChemical(const std::string& name, const std::string& referenceFile = "/refs/x.spc",
                              float to16 = 0.0f)
{
    CMolSetup chemical;
    chemical.SetName(name);
    chemical.SetCasNumber(name + "-CAS");
    chemical.SetMolecularMass(28.01f);
    chemical.SetReferenceFile(referenceFile);
    chemical.SetReferenceCpl(100.0f);
    chemical.SetDetectionLimitFactor(3.0f);
    chemical.SetWarningLevel(50.0f);
    chemical.SetTriggerLevel(75.5f);
    chemical.SetMValue(2);
    chemical.SetNValue(3);
    chemical.SetTo16DetectionLimit(to16);
    return chemical;
}

// roles: one string per chemical, one character per region: 'C' analyte, 'I' interferent,
// '-' not fitted.
inline bool BuildSetup(CClsInput& input, const std::vector<CMolSetup>& chemicals,
                       const std::vector<CSpectralRegion>& regions, const std::vector<std::string>& roles,
                       int stored1 = 296, int stored2 = 760)
{
    std::vector<std::string> analyte, interferent;
    for (const std::string& row : roles) {
        std::string a, i;
        for (char c : row) {
            a.push_back(c == 'C' ? '1' : '0');
            i.push_back(c == 'I' ? '1' : '0');
        }
        analyte.push_back(a);
        interferent.push_back(i);
    }
    return input.SetSetup(chemicals, regions, analyte, interferent, stored1, stored2);
}
