// The chemical reference database through its recordsets: lookups with NULL cells, names,
// reference paths, the version property, and files that are missing, of another kind or
// damaged, none of which is ever written.
#include "setup/chemical-database/chemical_database.h"

#include "core/util/file_locations.h"
#include "platform/user_report.h"
#include "processing/cls_setup/mol_setup.h"
#include "processing/cls_setup/reference_library_path.h"
#include "tests/setup/chemical-database/test_chemical_database.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Compares and shows what the comparison reports, as the dialogs do.
bool CompareShowing(CMolSetup& chemical, IChemicalRecordSet& recordSet)
{
    CUserReport report;
    const bool compared = chemical.CompareWithDatabase(recordSet, report);
    // The report is shown whether or not the comparison succeeded, so the result is kept first and
    // returned afterwards.
    ShowUserReport(report);
    return compared;
}

// The order of the members matters: folder is built from box and path from folder. The sandbox is
// also destroyed last.
struct DatabaseFixture {
    CTestSandbox box;
    std::string folder = box.Path("sources");
    std::string path = folder + "/molvex2_database32.sqlite";

    // Only the setting is pointed at the folder here. No database file exists until Write is
    // called, which lets a test start with a missing file.
    DatabaseFixture() { UseDataSourceFolder(folder); }

    void Write(const std::vector<TestChemicalRow>& rows, const std::string& version = "7.2")
    {
        std::string error;
        // A failed ASSERT in a helper leaves only the helper; the calling test records the failure
        // and goes on.
        ASSERT_TRUE(WriteTestChemicalDatabase(path, rows, version, error)) << error;
    }

    // Benzene in full, twice; toluene with NULL in every numeric column but a half-used region;
    // xylene with its reference file below a leading backslash.
    void WriteStandard()
    {
        // Region 2 has a start of 1500 but an end of 0, region 3 an end of 1700 but a start of 0.
        // Neither may count as used, though their raw values must still be readable.
        TestChemicalRow toluene = {{"MOLECULE", "Toluene"}, {"REF_FILE", "RefFile/toluene.dat"}, {"REGN_2S", 1500.0},
                                   {"REGN_2E", 0.0}, {"REGN_3S", 0.0}, {"REGN_3E", 1700.0}};
        // The second Benzene row differs in its reference file, so a listing that merges only
        // identical rows by all columns would still show the name twice.
        Write({FullTestChemical("Benzene", "RefFile/benzene.dat"), toluene,
               FullTestChemical("Xylene", "\\RefFile\\xylene.dat", 6), FullTestChemical("Benzene", "other.dat")});
    }
};

std::string FileBytes(const std::string& path) { return ReadTextFile(path); }

// Checks that a data source name becomes a file in the configured folder, and that a build tree is
// recognised from a folder inside it.
TEST(ChemicalDatabase, TheDataSourceLiesInTheConfiguredFolder)
{
    DatabaseFixture f;
    EXPECT_EQ(GetDataSourcePath("molvex2_database32"), f.folder + "/molvex2_database32.sqlite");
    EXPECT_EQ(GetDataSourcePath("neuralnet_database32"), f.folder + "/neuralnet_database32.sqlite");
    // Without a configured folder a program in a build tree uses the tree's data sources.
    UseDataSourceFolder("");
    const std::string tree = f.box.Path("tree/");
    std::filesystem::create_directories(tree + "app/main");
    WriteTextFile(tree + "CMakeCache.txt", "");
    // The search starts two levels below the CMakeCache.txt and has to climb to the folder that
    // holds it, returned with its trailing slash.
    EXPECT_EQ(FindBuildTreeOf(tree + "app/main/"), tree);
    EXPECT_EQ(FindBuildTreeOf(f.box.Path("elsewhere/")), "");
}

// Runs each lookup against a full, a mostly NULL and an absent row, then reads two of them again
// through the record used by the CLS setup.
TEST(ChemicalDatabase, LooksUpOneChemicalWithTheReplacementsOfNullCells)
{
    DatabaseFixture f;
    f.WriteStandard();
    CChemicalDatabase database;
    std::string error, driver;
    ASSERT_EQ(database.OpenChemicalRecord(error, driver), IChemicalDatabase::Opened);

    struct Case {
        const char* name;
        const char* molecule;
        const char* casNumber;
        double cpl, mValue, mass, nValue, rejection, trigger, warning;
        std::vector<int> usedRegions;  // 0-based default regions in use
    };
    // Toluene's row shows the replacements for NULL: 100 for the path product, 1 for mass, M and
    // N, 6 for the rejection ratio, 0 for the alarms and an empty CAS number.
    const Case cases[] = {
        {"Benzene", "Benzene", "71-43-2", 250.0, 2.0, 78.114, 3.0, 4.5, 40.0, 20.0, {0, 1}},
        {"Toluene", "Toluene", "", 100.0, 1.0, 1.0, 1.0, 6.0, 0.0, 0.0, {}},
        {"Xylene", "Xylene", "71-43-2", 250.0, 2.0, 78.114, 3.0, 4.5, 40.0, 20.0, {0, 1, 2, 3, 4, 5}},
        // Nothing of the row before stays when no row matches.
        {"Styrene", "", "", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Benzene is loaded first each time so that every field holds a value that a careless
        // lookup could leave behind.
        ASSERT_TRUE(database.LookUpChemical("Benzene"));
        // True means that the query ran, not that a row was found: Styrene passes here and then
        // yields empty strings and zeros.
        ASSERT_TRUE(database.LookUpChemical(c.name));
        const CMolFormSet& row = database.GetMolFormSet();
        EXPECT_EQ(row.m_MOLECULE, c.molecule);
        EXPECT_EQ(row.m_CAS_NUM, c.casNumber);
        EXPECT_DOUBLE_EQ(row.m_CPL_PROD, c.cpl);
        EXPECT_DOUBLE_EQ(row.m_M_VALUE, c.mValue);
        EXPECT_DOUBLE_EQ(row.m_MOL_MASS, c.mass);
        EXPECT_DOUBLE_EQ(row.m_N_VALUE, c.nValue);
        EXPECT_DOUBLE_EQ(row.m_REJ_RATIO, c.rejection);
        EXPECT_DOUBLE_EQ(row.m_TRIG_ALARM, c.trigger);
        EXPECT_DOUBLE_EQ(row.m_WARN_ALARM, c.warning);
        std::vector<int> used;
        // Index k stands for the columns numbered k + 1, so Benzene, written with two regions,
        // gives 0 and 1.
        for (int k = 0; k < CMolFormSet::kRegionCount; ++k)
            if (row.IsRegionUsed(k)) used.push_back(k);
        EXPECT_EQ(used, c.usedRegions);
    }
    // The CLS setup's record carries the same row.
    CChemicalRecord record;
    ASSERT_TRUE(database.Requery("Benzene", record));
    EXPECT_EQ(record.family, "Aromatic");
    EXPECT_DOUBLE_EQ(record.rejectionRatio, 4.5);
    // Index 1 is REGN_2S, which the full row sets to 1000 * 2 = 2000; its end lies 50 higher.
    EXPECT_DOUBLE_EQ(record.regionStart[1], 2000.0);
    EXPECT_DOUBLE_EQ(record.regionEnd[1], 2050.0);
    ASSERT_TRUE(database.Requery("Toluene", record));
    // The record carries the half-used regions as they are stored: 1500 from REGN_2S and 1700 from
    // REGN_3E, although neither region is in use.
    EXPECT_DOUBLE_EQ(record.regionStart[1], 1500.0);
    EXPECT_DOUBLE_EQ(record.regionEnd[2], 1700.0);
}

TEST(ChemicalDatabase, ListsEachNameOnceInOrder)
{
    DatabaseFixture f;
    f.WriteStandard();
    CChemicalDatabase database;
    std::vector<std::string> names;
    ASSERT_TRUE(database.ListChemicalNames(names));
    EXPECT_EQ(names, (std::vector<std::string>{"Benzene", "Toluene", "Xylene"}));
    // A second listing requeries the open recordset.
    EXPECT_TRUE(database.GetAvailableChemicals().IsOpen());
    // The vector still holds the first three names, so a listing that appended instead of
    // replacing would give 6.
    ASSERT_TRUE(database.ListChemicalNames(names));
    EXPECT_EQ(names.size(), 3u);
}

// Leading separators are dropped and backslashes turned into slashes, so that the root's own slash
// is the only one at the joint.
TEST(ChemicalDatabase, ReferenceFilesWithAndWithoutALeadingSeparatorGiveOnePath)
{
    for (const char* file : {"\\RefFile\\a.dat", "RefFile/a.dat", "/RefFile/a.dat", "RefFile\\a.dat"})
        EXPECT_EQ(GetDatabaseReferencePath("/lib/", file), "/lib/RefFile/a.dat") << file;
}

// Follows the status of one chemical through two comparisons: first equal to its row, then renamed
// so that no row matches.
TEST(ChemicalDatabase, ComparesASetupChemicalWithItsRow)
{
    DatabaseFixture f;
    f.WriteStandard();
    CFileLocations locations;
    auto entries = locations.MakeWorkingCopy();
    // The row holds \RefFile\xylene.dat and the setup a full path below lib. With the library root
    // moved to lib, both name the same file.
    entries[CFileLocations::kReferenceLibraryRoot].currentFolder = f.box.Path("lib");
    entries[CFileLocations::kReferenceLibraryRoot].usesDefault = false;
    ASSERT_TRUE(locations.StoreWorkingCopy(entries));

    CChemicalDatabase database;
    CMolSetup xylene;
    xylene.SetName("Xylene");
    xylene.SetCasNumber("71-43-2");
    // As a float this is not exactly the double 78.114 in the row, so an exact comparison in
    // double would report a change.
    xylene.SetMolecularMass(78.114f);
    xylene.SetReferenceFile(f.box.Path("lib/RefFile/xylene.dat"));
    xylene.SetReferenceCpl(250.0f);
    // Starts from a different status, so that kSameAsDatabase below can only come from the
    // comparison.
    xylene.SetDatabaseStatus(CMolSetup::kChangedFromDatabase);
    // Closed until now: the comparison opens it.
    ASSERT_TRUE(CompareShowing(xylene, database));
    EXPECT_EQ(xylene.GetDatabaseStatus(), CMolSetup::kSameAsDatabase);
    // Only the name changes. The comparison still succeeds, because a missing row is an answer and
    // not an error.
    xylene.SetName("Xylol");
    ASSERT_TRUE(CompareShowing(xylene, database));
    EXPECT_EQ(xylene.GetDatabaseStatus(), CMolSetup::kNotInDatabase);
}

// Takes a missing file, a valid database without the molvex table and a damaged file through every
// way of reading, and checks that none is created or changed.
TEST(ChemicalDatabase, FilesThatCannotServeFailToOpenAndStayUnwritten)
{
    enum Kind { kMissing, kWithoutMolvex, kDamaged };
    struct Case {
        const char* name;
        Kind kind;
        IChemicalDatabase::OpenResult result;
    };
    const Case cases[] = {
        {"missing", kMissing, IChemicalDatabase::NotOpened},
        {"without molvex", kWithoutMolvex, IChemicalDatabase::NotOpened},
        {"damaged", kDamaged, IChemicalDatabase::DatabaseError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DatabaseFixture f;
        std::string error;
        if (c.kind == kWithoutMolvex) {
            // No rows and a false last argument give a database with a table of another name; the
            // version is still written, which the GetVersion check below relies on.
            ASSERT_TRUE(WriteTestChemicalDatabase(f.path, {}, "1", error, false)) << error;
        }
        if (c.kind == kDamaged) {
            // The helper that normally creates the folder is not called for a damaged file, so it
            // is made here.
            std::filesystem::create_directories(f.folder);
            WriteTextFile(f.path, std::string(4096, 'x'));
        }
        // Taken before the first open, so that any write by the calls below shows up as a
        // difference.
        const std::string before = c.kind == kMissing ? std::string() : FileBytes(f.path);

        CChemicalDatabase database;
        std::string text, driver;
        EXPECT_EQ(database.OpenAvailableChemicals(text, driver), c.result);
        EXPECT_EQ(database.OpenChemicalRecord(text, driver), c.result);
        // Only a database error must come with both texts; for NotOpened they are not checked.
        if (c.result == IChemicalDatabase::DatabaseError) {
            EXPECT_FALSE(text.empty());
            EXPECT_FALSE(driver.empty());
        }
        EXPECT_FALSE(database.GetAvailableChemicals().IsOpen());
        EXPECT_FALSE(database.IsOpen());
        std::vector<std::string> names;
        // The reading calls may try to open the recordset themselves, so they are tried after the
        // failed opens and must fail too.
        EXPECT_FALSE(database.ListChemicalNames(names));
        EXPECT_FALSE(database.LookUpChemical("Benzene"));
        CChemicalRecord record;
        EXPECT_FALSE(database.Requery("Benzene", record));
        std::string version;
        // The version comes from the properties table and does not need molvex, so it can be read
        // from the file that the recordsets reject.
        EXPECT_EQ(database.GetVersion(version), c.kind == kWithoutMolvex);

        // SQLite creates a missing file when it is opened for writing, so a file found here would
        // betray such an open.
        if (c.kind == kMissing)
            EXPECT_FALSE(std::filesystem::exists(f.path));
        else
            EXPECT_EQ(FileBytes(f.path), before);
        // Failures are returned to the caller and must not raise a message box.
        EXPECT_TRUE(f.box.recorder.BoxTexts().empty());
    }
}

// Reads through both recordsets and the version, then compares the file byte for byte.
TEST(ChemicalDatabase, ReadingLeavesTheFileAsItWas)
{
    DatabaseFixture f;
    f.WriteStandard();
    const std::string before = FileBytes(f.path);
    {
        // The inner block destroys the database before the file is compared, so anything written
        // on closing is caught as well.
        CChemicalDatabase database;
        std::string error, driver;
        ASSERT_EQ(database.OpenAvailableChemicals(error, driver), IChemicalDatabase::Opened);
        ASSERT_EQ(database.OpenChemicalRecord(error, driver), IChemicalDatabase::Opened);
        std::vector<std::string> names;
        ASSERT_TRUE(database.ListChemicalNames(names));
        for (const std::string& name : names) ASSERT_TRUE(database.LookUpChemical(name));
        std::string version;
        ASSERT_TRUE(database.GetVersion(version));
        EXPECT_EQ(version, "7.2");
    }
    EXPECT_EQ(FileBytes(f.path), before);
    // SQLite's rollback journal, write-ahead log and shared-memory files would lie beside the
    // database if one had been left behind.
    const std::vector<std::string> left = {f.path + "-journal", f.path + "-wal", f.path + "-shm"};
    for (const std::string& file : left) EXPECT_FALSE(std::filesystem::exists(file)) << file;
}

// The empty version leaves out the properties table; the call must then fail and leave the
// caller's string alone.
TEST(ChemicalDatabase, AVersionIsReadOnlyFromItsRow)
{
    DatabaseFixture f;
    f.Write({FullTestChemical("Benzene", "a.dat")}, "");
    CChemicalDatabase database;
    std::string version = "unchanged";
    EXPECT_FALSE(database.GetVersion(version));
    EXPECT_EQ(version, "unchanged");
}

// A failed open must not be remembered: once the file is there, the same object has to open it.
TEST(ChemicalDatabase, ARecordsetOpensAgainAfterTheFileAppears)
{
    DatabaseFixture f;
    CChemicalDatabase database;
    std::string error, driver;
    ASSERT_EQ(database.OpenAvailableChemicals(error, driver), IChemicalDatabase::NotOpened);
    f.WriteStandard();
    std::vector<std::string> names;
    // No explicit open comes between; the listing opens the names itself, and the lookup below
    // does so for the chemical record.
    ASSERT_TRUE(database.ListChemicalNames(names));
    EXPECT_EQ(names.size(), 3u);
    EXPECT_TRUE(database.LookUpChemical("Toluene"));
    EXPECT_TRUE(database.IsOpen());
}

} // namespace
