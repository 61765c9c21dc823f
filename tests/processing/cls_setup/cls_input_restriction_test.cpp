// Restricting a CLS setup to what the processing source delivers, and dropping chemicals whose
// reference files cannot be opened.

#include "platform/user_questions.h"
#include "platform/user_report.h"
#include "tests/processing/cls_setup/cls_setup_fixture.h"

#include <gtest/gtest.h>

namespace {

// The setup's operations, showing what they report as the caller that faces the user does.
void CheckRangeShowing(CClsInput& input, double first, double last, bool boxes)
{
    // The report only collects messages; ShowUserReport is what turns them into the status texts
    // and boxes that the tests read from the sandbox's recorder. Without that call every
    // expectation on the recorder would see nothing.
    CUserReport report;
    input.CheckFrequencyRange(first, last, boxes, report);
    ShowUserReport(report);
}
void RestrictShowing(CClsInput& input, const std::vector<int>& regions, const std::vector<int>& chemicals)
{
    CUserReport report;
    input.RestrictToFrequencyRange(regions, chemicals, report);
    ShowUserReport(report);
}
bool LoadShowing(CClsInput& input, bool ask)
{
    CUserReport report;
    CInteractionQuestions asked;
    // A null questions pointer means that nobody can be asked. A chemical whose file will not open
    // is then dropped without a prompt instead of waiting for Ok or Cancel.
    const bool loaded = input.LoadReferenceFiles(ask ? &asked : nullptr, report);
    ShowUserReport(report);
    return loaded;
}
// Region 0 650-700 lies partly below a source starting at 700; region 2 900-1000 inside.
CClsInput SourceRangeSetup()
{
    // Read the role rows by column, one per region. Ammonia is quantified in regions 0 and 2,
    // Water interferes in 0, 1 and 3, Ethene is quantified in 1 and 3, and Methane only in 2. The
    // 900-1000 region is therefore at index 3, and it lies inside 700-1000, so overlapping regions
    // are part of the setup.
    CClsInput input;
    EXPECT_TRUE(BuildSetup(input,
                           {MakeChemical("Ammonia"), MakeChemical("Water"), MakeChemical("Ethene"),
                            MakeChemical("Methane")},
                           {{650.0f, 700.0f}, {700.0f, 1000.0f}, {2990.0f, 3010.0f}, {900.0f, 1000.0f}},
                           {"C-C-", "II-I", "-C-C", "--C-"}));
    return input;
}

// The names come in index order, so comparing the whole list checks both who is left and that the
// survivors kept their order.
std::vector<std::string> Names(const CClsInput& input)
{
    std::vector<std::string> names;
    for (int c = 0; c < input.GetChemicalCount(); ++c) names.push_back(input.GetChemical(c)->GetName());
    return names;
}

// Every region entry of every chemical names the region of the setup it lies in and agrees
// with the matrices.
void ExpectConsistent(const CClsInput& input)
{
    for (int c = 0; c < input.GetChemicalCount(); ++c) {
        int cells = 0;
        // The two bools add up as 0 or 1 each. A cell marked as both analyte and interferent would
        // count twice and disagree with the single entry a chemical should hold for that region.
        for (int r = 0; r < input.GetRegionCount(); ++r) cells += input.IsAnalyteIn(c, r) + input.IsInterferentIn(c, r);
        const auto& entries = input.GetChemical(c)->GetRegions();
        EXPECT_EQ(static_cast<int>(entries.size()), cells);
        for (const CRegionInfo& entry : entries) {
            const CSpectralRegion* region = input.GetRegion(entry.GetRegionIndex());
            // A fatal assertion leaves only this helper, not the calling test. It is needed here
            // because a stale index would otherwise be dereferenced on the next line.
            ASSERT_NE(region, nullptr);
            EXPECT_EQ(region->GetStart(), entry.GetStart());
            EXPECT_EQ(region->GetEnd(), entry.GetEnd());
            // The entry's own role picks the matrix to look in, so an entry that kept its index
            // but changed sides between analyte and interferent is caught too.
            EXPECT_TRUE(entry.IsAnalyte() ? input.IsAnalyteIn(c, entry.GetRegionIndex())
                                          : input.IsInterferentIn(c, entry.GetRegionIndex()));
        }
    }
}
} // namespace

TEST(ClsInputRestriction, OutOfRangeRegionsAndTheirAnalytesGoInReverseOrder)
{
    CClsSetupSandbox box;
    CClsInput input = SourceRangeSetup();
    CheckRangeShowing(input, 700.0, 3000.0, true);

    // 650-700 starts below 700 and 2990-3010 ends above 3000; 700-1000 touches 700 and stays.
    ASSERT_EQ(input.GetRegionCount(), 2);
    // The survivors close up: old region 1 becomes 0 and old region 3 becomes 1.
    EXPECT_EQ(*input.GetRegion(0), CSpectralRegion(700.0f, 1000.0f));
    EXPECT_EQ(*input.GetRegion(1), CSpectralRegion(900.0f, 1000.0f));
    // Ammonia is an analyte in 650-700 and goes; Water only interferes there and stays;
    // Methane is an analyte in 2990-3010 and goes.
    EXPECT_EQ(Names(input), (std::vector<std::string>{"Water", "Ethene"}));
    // Water's row "II-I" loses columns 0 and 2 and leaves "II", which gives "00" in the analyte
    // matrix and "11" in the interferent matrix. Removing the wrong columns would leave a '-'
    // behind.
    EXPECT_EQ(input.GetAnalyteRow(0), "00");
    EXPECT_EQ(input.GetInterferentRow(0), "11");
    EXPECT_EQ(input.GetAnalyteRow(1), "11");
    // Only Ethene still has an analyte cell. Water stays in the setup but is not counted, because
    // it is only fitted as an interferent.
    EXPECT_EQ(input.GetQuantifiedCount(), 1);
    ExpectConsistent(input);

    // Regions are reported before chemicals, and both from the highest index down: region 2 then
    // 0, chemical 3 then 0. Ammonia is an analyte in both removed regions and is still reported
    // once.
    EXPECT_EQ(box.recorder.StatusTexts(),
              (std::vector<std::string>{
                  "Cannot process region (2990.00 - 3010.00) due to the frequency range of the processing source "
                  "(700.00 - 3000.00).",
                  "Cannot process region (650.00 - 700.00) due to the frequency range of the processing source "
                  "(700.00 - 3000.00).",
                  "Cannot process chemical Methane due to the frequency range of the processing source (700.00 - "
                  "3000.00).",
                  "Cannot process chemical Ammonia due to the frequency range of the processing source (700.00 - "
                  "3000.00).",
              }));
    // Boxes were allowed, yet none appears, because Ethene can still be quantified. Single
    // removals go to the status texts only.
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
}

TEST(ClsInputRestriction, BoundsAreInclusive)
{
    CClsSetupSandbox box;
    CClsInput input;
    ASSERT_TRUE(BuildSetup(input, {MakeChemical("A")}, {{700.0f, 1000.0f}}, {"C"}));
    // The region equals the source range at both ends, so a strict comparison at either end would
    // remove it and its only chemical.
    CheckRangeShowing(input, 700.0, 1000.0, true);
    EXPECT_EQ(input.GetRegionCount(), 1);
    EXPECT_EQ(input.GetChemicalCount(), 1);
    EXPECT_TRUE(box.recorder.events.empty());
}

TEST(ClsInputRestriction, MessagesWhenNothingOrNothingQuantifiedIsLeft)
{
    struct Case {
        std::vector<std::string> roles;
        bool report;
        std::vector<std::string> boxes;
    };
    // In the first case both chemicals are analytes in 600-650 and go. In the second, A goes but
    // B, an interferent in both regions, stays, so the message speaks only of the chemicals
    // processed for concentration. The third repeats the first with boxes turned off and expects
    // none.
    const Case cases[] = {
        {{"C", "C"}, true,
         {"All chemicals cannot be processed due to the frequency range of the processing source (700.00 - 800.00)."}},
        {{"C-", "II"}, true,
         {"None of the chemicals to be processed for concentration can be processed due to the frequency range of "
          "the processing source (700.00 - 800.00)."}},
        {{"C", "C"}, false, {}},
    };
    for (const Case& c : cases) {
        // A new sandbox for each case starts with an empty recorder, so boxes from the case before
        // cannot be counted again.
        CClsSetupSandbox box;
        CClsInput input;
        std::vector<CSpectralRegion> regions = {{600.0f, 650.0f}};
        // The second region is added only for two-character rows, since a setup whose rows and
        // regions differ in number is refused.
        if (c.roles[0].size() == 2) regions.push_back({720.0f, 780.0f});
        ASSERT_TRUE(BuildSetup(input, {MakeChemical("A"), MakeChemical("B")}, regions, c.roles));
        CheckRangeShowing(input, 700.0, 800.0, c.report);
        EXPECT_EQ(box.recorder.BoxTexts(), c.boxes);
        ExpectConsistent(input);
    }
}

TEST(ClsInputRestriction, RegionIndicesFollowTheRemainingColumns)
{
    CClsSetupSandbox box;
    CClsInput input;
    // Regions 0 and 2 share their range; removing region 0 must not take region 2's entries.
    ASSERT_TRUE(BuildSetup(input, {MakeChemical("A"), MakeChemical("B"), MakeChemical("C")},
                           {{100.0f, 200.0f}, {300.0f, 400.0f}, {100.0f, 200.0f}, {500.0f, 600.0f}},
                           {"C-IC", "-CC-", "I--C"}));
    // Both lists hold indices as they were before the call, so chemical 1 is B. A's row "C-IC"
    // loses its first column and becomes "-IC", which is where "001" and "010" below come from.
    RestrictShowing(input, {0}, {1});
    ASSERT_EQ(input.GetRegionCount(), 3);
    EXPECT_EQ(Names(input), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(input.GetAnalyteRow(0), "001");
    EXPECT_EQ(input.GetInterferentRow(0), "010");
    const auto& entries = input.GetChemical(0)->GetRegions();
    ASSERT_EQ(entries.size(), 2u);
    // A's interferent entry moves from region 2 to 1 and its analyte entry from 3 to 2. Matching
    // entries by range instead of index would have dropped the first of these, as it has the same
    // 100-200 as the removed region.
    EXPECT_EQ(entries[0].GetRegionIndex(), 1);
    EXPECT_EQ(entries[0].GetRole(), "I");
    EXPECT_EQ(entries[1].GetRegionIndex(), 2);
    EXPECT_EQ(entries[1].GetStart(), 500.0f);
    ExpectConsistent(input);
    EXPECT_TRUE(box.recorder.BoxTexts().empty());

    // Nothing listed: nothing changes; indices out of range are ignored.
    RestrictShowing(input, {}, {});
    // One index lies past the end and the other below zero, so both sides of the range check are
    // covered.
    RestrictShowing(input, {7}, {-1});
    EXPECT_EQ(input.GetRegionCount(), 3);
    EXPECT_EQ(input.GetChemicalCount(), 2);
}

TEST(ClsInputRestriction, ReferenceFilesThatCannotBeOpened)
{
    CClsSetupSandbox box;
    const std::string present = box.Path("present.spc");
    // The file's content is no spectrum. Loading only has to be able to open it for the chemical
    // to stay.
    ASSERT_TRUE(WriteTextFile(present, "x"));
    auto make = [&] {
        CClsInput input;
        EXPECT_TRUE(BuildSetup(input,
                               {MakeChemical("Present", present), MakeChemical("Missing", box.Path("missing.spc")),
                                MakeChemical("Other", present)},
                               {{1000.0f, 1100.0f}, {2000.0f, 2100.0f}}, {"C-", "CI", "-C"}));
        return input;
    };

    CClsInput cancelled = make();
    // The answer has to be queued before the load, because the question is asked while the load
    // runs.
    box.recorder.QueueAnswer(MessageAnswer::Cancel);
    EXPECT_FALSE(LoadShowing(cancelled, true));
    // Cancel abandons the load as a whole: the result is false and even the chemical with the
    // missing file is still there.
    EXPECT_EQ(cancelled.GetChemicalCount(), 3);
    ASSERT_EQ(box.recorder.events.size(), 1u);
    EXPECT_EQ(box.recorder.events[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(box.recorder.events[0].text,
              "Error opening reference file " + box.Path("missing.spc") +
                  " due to I/O error 2: The file was not found.\n\nClick Ok to remove this chemical from the setup "
                  "and continue processing, or click Cancel to abort.");

    CClsInput accepted = make();
    box.recorder.QueueAnswer(MessageAnswer::Ok);
    EXPECT_TRUE(LoadShowing(accepted, true));
    EXPECT_EQ(Names(accepted), (std::vector<std::string>{"Present", "Other"}));
    // Other moves from index 2 to 1 and takes its row "-C" along, hence "01". No region goes with
    // the removed chemical.
    EXPECT_EQ(accepted.GetAnalyteRow(1), "01");
    EXPECT_EQ(accepted.GetRegionCount(), 2);

    // The two loads before have left their questions in the recorder, which would spoil the check
    // below that no box was shown.
    box.recorder.Clear();
    CClsInput silent = make();
    EXPECT_TRUE(LoadShowing(silent, false));
    EXPECT_EQ(silent.GetChemicalCount(), 2);
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
}

TEST(ClsInputRestriction, FindsTheFirstChemicalOfARegion)
{
    CClsInput input;
    ASSERT_TRUE(BuildSetup(input, {MakeChemical("A"), MakeChemical("B")}, {{1, 2}, {3, 4}}, {"-I", "CC"}));
    // Chemicals are searched in setup order and an interferent counts as well, so A is found
    // before B, which is the analyte there. For 1-2 only B has an entry. The range 1-4 joins the
    // start of one region to the end of the other and finds nothing, as both ends must match.
    EXPECT_EQ(input.FindChemicalWithRegion({3, 4})->GetName(), "A");
    EXPECT_EQ(input.FindChemicalWithRegion({1, 2})->GetName(), "B");
    EXPECT_EQ(input.FindChemicalWithRegion({1, 4}), nullptr);
}
