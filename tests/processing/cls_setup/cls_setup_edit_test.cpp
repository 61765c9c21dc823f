// Editing a CLS setup through the chemical setup dialog (a fake editor here).

#include "tests/support/cls_setup_editing.h"
#include "processing/cls_setup/cls_setup_editor.h"
#include "tests/processing/cls_setup/cls_setup_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// Stands in for the dialog: it keeps what the setup handed over, applies the test's change to the
// data and answers with confirm. The change is made even when confirm is false, so a cancelled
// edit can be tested with data that was altered.
class CFakeClsSetupEditor : public IClsSetupEditor {
public:
    bool Edit(CClsSetupDialogData& data, const CProcessingSourceParameters*) override
    {
        // Copied before the change runs, so that a test sees the setup's own data and not its own
        // edits.
        seen = data;
        // Calling an empty std::function throws, so a test that sets no change needs this check.
        if (change) change(data);
        return confirm;
    }
    std::function<void(CClsSetupDialogData&)> change;
    bool confirm = true;
    CClsSetupDialogData seen;
};
} // namespace

TEST(ClsSetupEdit, ConfirmedDialogRebuildsTheSetup)
{
    CClsSetupSandbox box;
    CClsInput input;
    // The stored values start at -1 so that the 296 and 760 expected below can only come from the
    // confirmed edit.
    ASSERT_TRUE(BuildSetup(input, {MakeChemical("A")}, {{1000.0f, 1100.0f}}, {"C"}, -1, -1));
    CFakeClsSetupEditor editor;
    editor.change = [](CClsSetupDialogData& data) {
        CMolSetup b = MakeChemical("B");
        // The entries are given in reverse region order on purpose; the rebuilt setup has to put
        // them back in order.
        b.GetRegions() = {CRegionInfo(2000.0f, 2100.0f, 1, "I"), CRegionInfo(1000.0f, 1100.0f, 0, "C")};
        data.chemicals.push_back(b);
        data.regions.push_back({2000.0f, 2100.0f});
        data.regions.push_back({12000.0f, 13000.0f});  // outside what a region may hold
        // Without entries A must stay in the setup with an empty row, rather than keep its old
        // analyte cell.
        data.chemicals[0].GetRegions().clear();
        data.to16 = true;
    };
    ASSERT_TRUE(EditShowing(input, &editor, nullptr));

    ASSERT_EQ(editor.seen.chemicals.size(), 1u);
    EXPECT_EQ(editor.seen.chemicals[0].GetRegions().size(), 1u);
    ASSERT_EQ(input.GetChemicalCount(), 2);
    ASSERT_EQ(input.GetRegionCount(), 3);
    EXPECT_EQ(input.GetAnalyteRow(0), "000");
    EXPECT_EQ(input.GetAnalyteRow(1), "100");
    EXPECT_EQ(input.GetInterferentRow(1), "010");
    EXPECT_EQ(input.GetQuantifiedCount(), 1);
    EXPECT_FALSE(input.GetChemical(0)->IsAnalyte());
    EXPECT_EQ(input.GetStoredValue1(), 296);
    EXPECT_EQ(input.GetStoredValue2(), 760);
    EXPECT_TRUE(input.GetTo16());
    // The range that was not accepted keeps its place as 0-0, so the number of columns still
    // matches the dialog's list.
    EXPECT_EQ(*input.GetRegion(2), CSpectralRegion(0.0f, 0.0f));
    // The dialog data had region 1 first.
    EXPECT_EQ(input.GetChemical(1)->GetRegions()[0].GetRegionIndex(), 0);
}

TEST(ClsSetupEdit, CancelDuplicateOrNoEditorChangeNothing)
{
    CClsSetupSandbox box;
    CClsInput input;
    ASSERT_TRUE(BuildSetup(input, {MakeChemical("A")}, {{1000.0f, 1100.0f}}, {"C"}, -1, -1));
    EXPECT_FALSE(EditShowing(input, nullptr, nullptr));

    CFakeClsSetupEditor editor;
    editor.confirm = false;
    // Every chemical is deleted in the dialog's data, which must not reach the setup after a
    // cancel.
    editor.change = [](CClsSetupDialogData& data) { data.chemicals.clear(); };
    EXPECT_FALSE(EditShowing(input, &editor, nullptr));
    EXPECT_EQ(input.GetChemicalCount(), 1);

    editor.confirm = true;
    editor.change = [](CClsSetupDialogData& data) { data.chemicals.push_back(MakeChemical("a")); };
    EXPECT_FALSE(EditShowing(input, &editor, nullptr));
    EXPECT_EQ(input.GetChemicalCount(), 1);
    // Still -1: a refused edit does not set the stored values either, unlike a confirmed one.
    EXPECT_EQ(input.GetStoredValue1(), -1);
    // Only the duplicate name is reported. The missing editor and the cancel before it showed no
    // box.
    EXPECT_EQ(box.recorder.BoxTexts(),
              (std::vector<std::string>{"The chemical a is named more than once in the CLS setup. The setup has not "
                                        "been changed."}));
}

TEST(ClsSetupEdit, AssignKeepsMembersThatAreTooLong)
{
    CMolSetup target = MakeChemical("Short");
    // The name has 31 characters and the path 260, and Assign leaves the target's own values for
    // both. The CAS number of 30 is taken over. A name of 31 can be written to the section, so the
    // two limits are not the same.
    CMolSetup other = MakeChemical(std::string(31, 'N'), "/" + std::string(259, 'p'));
    other.SetCasNumber(std::string(30, 'c'));
    other.SetDatabaseStatus(CMolSetup::kNotInDatabase);
    other.GetRegions().push_back(CRegionInfo(1.0f, 2.0f, 0, "C"));
    target.Assign(other);
    EXPECT_EQ(target.GetName(), "Short");
    EXPECT_EQ(target.GetReferenceFile(), "/refs/x.spc");
    EXPECT_EQ(target.GetCasNumber(), std::string(30, 'c'));
    EXPECT_EQ(target.GetDatabaseStatus(), CMolSetup::kNotInDatabase);
    ASSERT_EQ(target.GetRegions().size(), 1u);
    // No entry matches 5, so the list stays as it is.
    target.RemoveRegion(5);
    EXPECT_EQ(target.GetRegions().size(), 1u);
    target.RemoveRegion(0);
    EXPECT_TRUE(target.GetRegions().empty());
}
