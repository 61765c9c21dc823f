// Fuzz target of the chemical reference database. The input is the database file
// (molvex2_database32.sqlite). It is opened as the shell opens it at start-up (both
// recordsets, the version), then every chemical name it lists is looked up as the chemical
// setup dialogs and the CLS setup look them up, and a name it does not hold. Whatever the file
// holds, nothing may crash, leak or read out of bounds.

#include "fuzz/replay/data_source_fuzz.h"
#include "fuzz/replay/fuzz_checks.h"
#include "setup/chemical-database/chemical_database.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CRecordingInteraction recorder;
    CScopedUserInteraction install(recorder);
    WriteDataSourceInput("molvex2_database32", data, size);

    CChemicalDatabase database;
    std::string error, driver;
    const auto names = database.OpenAvailableChemicals(error, driver);
    const auto record = database.OpenChemicalRecord(error, driver);
    std::string version;
    (void)database.GetVersion(version);
    FuzzTrace("  open %d %d, version \"%s\"\n", static_cast<int>(names), static_cast<int>(record), version.c_str());

    std::vector<std::string> listed;
    if (database.ListChemicalNames(listed)) {
        FuzzTrace("  %zu chemicals\n", listed.size());
        for (size_t i = 0; i < listed.size() && i < 64; ++i) {
            CChemicalRecord row;
            if (database.Requery(listed[i], row))
                FuzzTrace("    %s: %s, mass %g\n", listed[i].c_str(), row.referenceFile.c_str(), row.molecularMass);
            (void)database.LookUpChemical(listed[i]);
        }
    }
    CChemicalRecord missing;
    (void)database.Requery("No Such Chemical", missing);
    database.Close();
    return 0;
}
