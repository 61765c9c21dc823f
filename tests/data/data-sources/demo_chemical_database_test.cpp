// The demo chemical database the build writes: the library's nine chemicals, its version, and
// demo.spi read with the demo library as the reference library root compares every chemical
// equal to its row.
#include "data/data-sources/demo_chemical_database.h"

#include "core/util/file_locations.h"
#include "platform/user_questions.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls_setup/chemical_record_set.h"
#include "processing/cls_setup/cls_input.h"
#include "processing/spi/signal_processing_information.h"
#include "setup/chemical-database/chemical_database.h"
#include "tests/support/shown_report.h"
#include "tests/setup/chemical-database/test_chemical_database.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const std::string kBuild = SORVANE_BUILD_DIR;

void UseLibraryRoot(const std::string& root)
{
    CFileLocations locations;
    auto entries = locations.MakeWorkingCopy();
    entries[CFileLocations::kReferenceLibraryRoot].currentFolder = root;
    entries[CFileLocations::kReferenceLibraryRoot].usesDefault = false;
    ASSERT_TRUE(locations.StoreWorkingCopy(entries));
}

// The database as the set sees it, counting the chemicals it is asked for: a status of "same as
// the database" is also what a chemical that was never compared has.
class CCountedDatabase : public IChemicalRecordSet {
public:
    explicit CCountedDatabase(IChemicalRecordSet& database) : m_database(database) {}
    bool IsOpen() const override { return m_database.IsOpen(); }
    bool Open() override { return m_database.Open(); }
    bool Requery(const std::string& name, CChemicalRecord& record) override
    {
        ++queries;
        return m_database.Requery(name, record);
    }
    int queries = 0;

private:
    IChemicalRecordSet& m_database;
};

TEST(DemoChemicalDatabase, HoldsTheLibrarysChemicalsAndItsVersion)
{
    CTestSandbox box;
    UseDataSourceFolder(kBuild + "/data/data-sources");
    CChemicalDatabase database;
    std::vector<std::string> names;
    ASSERT_TRUE(database.ListChemicalNames(names));
    EXPECT_EQ(names, (std::vector<std::string>{"Ammonia", "Carbon monoxide", "Ethylene", "Hydrogen chloride",
                                               "Methane", "Nitric oxide", "Nitrous oxide", "Sulfur hexafluoride",
                                               "Water"}));
    std::string version;
    ASSERT_TRUE(database.GetVersion(version));
    EXPECT_EQ(version, kDemoChemicalDatabaseVersion);

    ASSERT_TRUE(database.LookUpChemical("Methane"));
    const CMolFormSet& methane = database.GetMolFormSet();
    EXPECT_EQ(methane.m_REF_FILE, "RefFile/methane.dat");
    EXPECT_DOUBLE_EQ(methane.m_CPL_PROD, 100.0);
    EXPECT_TRUE(methane.IsRegionUsed(0) && methane.IsRegionUsed(1));
    EXPECT_FALSE(methane.IsRegionUsed(2));
    ASSERT_TRUE(database.LookUpChemical("Water"));
    EXPECT_FALSE(database.GetMolFormSet().IsRegionUsed(0));
}

TEST(DemoChemicalDatabase, EveryChemicalOfTheDemoSetupComparesEqual)
{
    CTestSandbox box;
    UseDataSourceFolder(kBuild + "/data/data-sources");
    UseLibraryRoot(kBuild + "/data/demo-library/");
    CChemicalDatabase database;
    CCountedDatabase counted(database);
    // Handed to the set with its questions, as a document hands the program's database.
    CUserEditors editors;
    editors.Give<IChemicalRecordSet>(&counted);
    CUnansweredQuestions questions(&editors);
    CSignalProcessingInformation spi;
    spi.AskThrough(&questions);
    ASSERT_TRUE(spi.ReadFromFile(kBuild + "/data/demo-library/demo.spi", CShownReport()));
    const CClsInput* setup = spi.GetClsAlgorithm()->GetSetup();
    ASSERT_NE(setup, nullptr);
    ASSERT_EQ(setup->GetChemicalCount(), 9);
    for (int c = 0; c < setup->GetChemicalCount(); ++c)
        EXPECT_EQ(setup->GetChemical(c)->GetDatabaseStatus(), CMolSetup::kSameAsDatabase)
            << setup->GetChemical(c)->GetName();
    EXPECT_EQ(counted.queries, 9);
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
}

TEST(DemoChemicalDatabase, IsWrittenWholeOverAnOlderFile)
{
    CTestSandbox box;
    const std::string folder = box.Path("sources");
    std::filesystem::create_directories(folder);
    WriteTextFile(folder + "/molvex2_database32.sqlite", "an older file");
    std::string error;
    ASSERT_TRUE(WriteDemoChemicalDatabase(folder, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(folder + "/molvex2_database32.sqlite.new"));
    UseDataSourceFolder(folder);
    CChemicalDatabase database;
    std::vector<std::string> names;
    ASSERT_TRUE(database.ListChemicalNames(names));
    EXPECT_EQ(names.size(), 9u);
}

} // namespace
