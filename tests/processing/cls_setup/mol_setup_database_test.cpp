// Comparing the chemicals of a setup with the chemical reference database.

#include "platform/user_report.h"
#include "processing/cls_setup/chemical_record_set.h"
#include "processing/framework/spi_data_source_description.h"
#include "tests/processing/cls_setup/cls_setup_fixture.h"

#include <gtest/gtest.h>

#include <map>

namespace {
// An in-memory database whose failures can be switched on: canOpen makes opening fail and
// queryWorks makes queries fail. It counts the attempts to open and lists the names asked for, so
// tests can see where a comparison stopped.
class CFakeRecordSet : public IChemicalRecordSet {
public:
    bool IsOpen() const override { return open; }
    bool Open() override
    {
        ++openCalls;
        open = canOpen;
        return open;
    }
    bool Requery(const std::string& name, CChemicalRecord& record) override
    {
        // Noted before the failure check, so a query that fails is listed too.
        queried.push_back(name);
        if (!queryWorks) return false;
        auto found = records.find(name);
        // An unknown name yields an empty record and still counts as a working query. The
        // comparison can thus tell a chemical that is not in the database from a database that
        // does not answer.
        record = found == records.end() ? CChemicalRecord() : found->second;
        return true;
    }

    bool open = false;
    bool canOpen = true;
    bool queryWorks = true;
    int openCalls = 0;
    std::vector<std::string> queried;
    std::map<std::string, CChemicalRecord> records;
};

CChemicalRecord RecordFor(const CMolSetup& chemical)
{
    CChemicalRecord record;
    record.molecule = chemical.GetName();
    // The path is relative to the library root and has backslashes, while the setups hold the full
    // path with forward slashes. The comparison has to bring both to one form before they can be
    // equal.
    record.referenceFile = "\\RefFile\\co.spc";
    record.casNumber = chemical.GetCasNumber();
    record.cplProduct = chemical.GetReferenceCpl();
    record.molecularMass = chemical.GetMolecularMass();
    // Only the first region slot is filled, with the analyte range of the setup used in the status
    // test.
    record.regionStart[0] = 2050.0;
    record.regionEnd[0] = 2220.0;
    return record;
}
} // namespace

namespace {
// Compares and shows what the comparison reported, as the setup's reader's caller does.
void CompareShowing(CClsInput& input, IChemicalRecordSet& database)
{
    CUserReport report;
    // The whole setup is compared here; the fixture's function of the same name takes a single
    // chemical, and the first argument decides which is called.
    input.CompareChemicalsWithDatabase(&database, report);
    ShowUserReport(report);
}
} // namespace

TEST(MolSetupDatabase, StatusFromTheRecord)
{
    CClsSetupSandbox box;
    struct Case {
        const char* what;
        std::function<void(CMolSetup&, CChemicalRecord&)> change;
        int status;
    };
    // Paths match without regard to case, while CAS numbers and names must match exactly. The
    // numeric cases lie on either side of the 0.001 tolerance: 0.002 is a change and 0.0005 is
    // not.
    const Case cases[] = {
        {"same", [](CMolSetup&, CChemicalRecord&) {}, CMolSetup::kSameAsDatabase},
        {"path differs in case only",
         [&](CMolSetup& c, CChemicalRecord&) { c.SetReferenceFile(box.root + "REFFILE/CO.SPC"); },
         CMolSetup::kSameAsDatabase},
        {"CAS differs in case", [](CMolSetup& c, CChemicalRecord& r) { r.casNumber = "630-08-0x"; c.SetCasNumber("630-08-0X"); },
         CMolSetup::kChangedFromDatabase},
        {"CPL off by more than 0.001", [](CMolSetup&, CChemicalRecord& r) { r.cplProduct += 0.002; },
         CMolSetup::kChangedFromDatabase},
        {"mass off by less than 0.001", [](CMolSetup&, CChemicalRecord& r) { r.molecularMass += 0.0005; },
         CMolSetup::kSameAsDatabase},
        {"not in the database", [](CMolSetup&, CChemicalRecord& r) { r.molecule = ""; }, CMolSetup::kNotInDatabase},
        {"name differs in case", [](CMolSetup&, CChemicalRecord& r) { r.molecule = "carbon monoxide"; },
         CMolSetup::kNotInDatabase},
        {"another analyte region",
         [](CMolSetup&, CChemicalRecord& r) {
             // The record now has two regions against the setup's one analyte region, so an extra
             // region in the database alone is a change.
             r.regionStart[1] = 2100.0;
             r.regionEnd[1] = 2150.0;
         },
         CMolSetup::kChangedFromDatabase},
        {"region moved", [](CMolSetup&, CChemicalRecord& r) { r.regionEnd[0] = 2221.0; },
         CMolSetup::kChangedFromDatabase},
        {"region with a zero end is no region",
         [](CMolSetup&, CChemicalRecord& r) { r.regionStart[3] = 900.0; }, CMolSetup::kSameAsDatabase},
    };
    for (const Case& c : cases) {
        CClsInput input;
        // The second region is an interferent and is absent from the record, yet the unchanged
        // case still counts as the same. Only analyte regions are compared.
        ASSERT_TRUE(BuildSetup(input, {MakeChemical("Carbon Monoxide", box.root + "RefFile/co.spc")},
                               {{2050.0f, 2220.0f}, {3000.0f, 3100.0f}}, {"CI"}));
        CMolSetup& chemical = *input.GetChemical(0);
        // Overwritten so that a status left from building the setup cannot pass for the result of
        // the comparison.
        chemical.SetDatabaseStatus(-1);
        // The record is derived from the chemical before the change, so the two differ only in
        // what the case alters.
        CChemicalRecord record = RecordFor(chemical);
        c.change(chemical, record);
        CFakeRecordSet set;
        // Filed under the setup's name even when the case changes the record's molecule. The query
        // then finds it, and the molecule inside decides whether it counts as the same chemical.
        set.records[chemical.GetName()] = record;
        // True means that the comparison could be made, not that the two agree; it is also
        // expected for chemicals that are not in the database.
        EXPECT_TRUE(CompareShowing(chemical, set)) << c.what;
        EXPECT_EQ(chemical.GetDatabaseStatus(), c.status) << c.what;
    }
}

TEST(MolSetupDatabase, AnInterferentIsNotComparedByRegion)
{
    CClsSetupSandbox box;
    CClsInput input;
    ASSERT_TRUE(BuildSetup(input, {MakeChemical("Water", box.root + "RefFile/co.spc")}, {{1.0f, 2.0f}}, {"I"}));
    CMolSetup& chemical = *input.GetChemical(0);
    CFakeRecordSet set;
    // The record says 2050-2220 and the setup 1-2. For an analyte this would be a change.
    set.records["Water"] = RecordFor(chemical);
    EXPECT_TRUE(CompareShowing(chemical, set));
    EXPECT_EQ(chemical.GetDatabaseStatus(), CMolSetup::kSameAsDatabase);
}

TEST(MolSetupDatabase, ReadingASetupComparesUntilTheDatabaseFails)
{
    CClsSetupSandbox box;
    CClsInput source;
    ASSERT_TRUE(BuildSetup(source, {MakeChemical("A"), MakeChemical("B")}, {{1.0f, 2.0f}}, {"C", "C"}));
    std::stringstream text;
    ASSERT_TRUE(WriteShowing(source, text));

    CFakeRecordSet set;
    set.canOpen = false;
    CClsInput input;
    // The read succeeds although the database cannot be opened, as the comparison is an extra that
    // must not cost the user the setup.
    ASSERT_TRUE(ReadShowing(input, text, CSpiDataSourceDescription(2, 1), &set));
    // One attempt for two chemicals: after a failed open the rest are not tried, so the message
    // appears once.
    EXPECT_EQ(set.openCalls, 1);
    EXPECT_EQ(box.recorder.BoxTexts(),
              (std::vector<std::string>{"Unable to open the Molvex database file.\nMake sure no other application has "
                                        "the file open and the proper drivers are installed.\n"}));

    // Without database messages the failure is silent; a failing query also stops the loop.
    box.recorder.Clear();
    set.AllowMessages(false);
    CompareShowing(input, set);
    set.AllowMessages(true);
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
    set.canOpen = true;
    set.queryWorks = false;
    CompareShowing(input, set);
    // B is not asked for after the query for A failed. The earlier comparisons added no names
    // because the database never opened.
    EXPECT_EQ(set.queried, (std::vector<std::string>{"A"}));
    set.queryWorks = true;
    CompareShowing(input, set);
    // The record map is empty, so the working query returns an empty record, and B's status shows
    // that the loop now reaches the second chemical.
    EXPECT_EQ(input.GetChemical(1)->GetDatabaseStatus(), CMolSetup::kNotInDatabase);
}
