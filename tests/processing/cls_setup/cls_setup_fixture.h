#pragma once
// A small CLS setup for the tests: the reference library root pointed into the sandbox, and
// chemicals, regions and role rows given as text, and the setup's operations showing what they
// report.

#include "platform/settings_store.h"
#include "platform/user_report.h"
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

// The setup's section reading and writing and the database comparison, showing what they report
// as the callers that face the user do. A read given no database compares nothing.
inline bool ReadShowing(CClsInput& input, std::istream& in, const CSpiDataSourceDescription& description,
                        IChemicalRecordSet* database = nullptr)
{
    CUserReport report;
    const bool read = input.Read(in, description, database, report);
    ShowUserReport(report);
    return read;
}
inline bool WriteShowing(const CClsInput& input, std::ostream& out)
{
    CUserReport report;
    const bool written = input.Write(out, report);
    ShowUserReport(report);
    return written;
}
inline bool CompareShowing(CMolSetup& chemical, IChemicalRecordSet& recordSet)
{
    CUserReport report;
    const bool compared = chemical.CompareWithDatabase(recordSet, report);
    ShowUserReport(report);
    return compared;
}
