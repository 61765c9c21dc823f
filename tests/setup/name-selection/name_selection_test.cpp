/*
 * Tests the dialog that moves chemical names between a list of offered names and a list of chosen
 * ones. Most tests build an unshown dialog through Make, select rows with Pick and call a command
 * method directly, then compare both lists and the recorded message boxes. The last test goes
 * through RunSelectChemicalNames instead and works the real modal dialog from a callback. A name
 * that a command moves leaves one list and enters the other, and a refused command leaves both
 * lists as they were.
 */
#include "setup/name-selection/name_selection.h"

#include "plotting/widgets/drag_and_drop_list_box.h"
#include "tests/plotting/text/text_test_support.h"
#include "tests/support-qt/modal_dialogs.h"
#include "tests/support-qt/qt_test_environment.h"
#include "tests/support/test_support.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using NameList = std::vector<std::string>;

class NameSelection : public testing::Test {
protected:
    void SetUp() override { TestApplication(); }

    // A dialog offering the names with the chosen ones in the selected list.
    std::unique_ptr<CNameSelection> Make(const NameList& all, const NameList& chosen, int maximum = 0,
                                         int templateId = CNameSelection::kSelectChemicalNames)
    {
        auto dialog = std::make_unique<CNameSelection>(templateId);
        // OnInitDialog builds the lists from these fields, so they have to be set first. A maximum
        // of 0 means no limit.
        dialog->m_allNames = all;
        dialog->m_initiallySelected = chosen;
        dialog->m_maximum = maximum;
        dialog->OnInitDialog();
        return dialog;
    }

    // Replaces the selection with the given rows. Clearing first keeps earlier picks from being
    // counted by the next command; the current row is not changed by it. Each row must exist,
    // since the item is used without a null check.
    static void Pick(CDragAndDropListBox* list, const std::vector<int>& rows)
    {
        list->clearSelection();
        for (int row : rows) list->item(row)->setSelected(true);
    }

    CTestSandbox sandbox;
};

const NameList kTwelve = {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "A10", "A11", "A12"};

TEST_F(NameSelection, OpensWithTheChosenNamesAndTheRestOffered)
{
    // A name that begins a chosen one is still offered.
    auto dialog = Make({"Meth", "Methane", "Ethane"}, {"Methane"});
    EXPECT_EQ(dialog->SelectedNames(), NameList{"Methane"});
    EXPECT_EQ(dialog->AvailableNames(), (NameList{"Meth", "Ethane"}));
    EXPECT_FALSE(dialog->GetSelectedList()->GetAllowCopy());
    EXPECT_FALSE(dialog->GetAvailableList()->GetAllowCopy());
    EXPECT_EQ(dialog->Control<QPushButton>(CNameSelection::IDC_SORT)->text(), "Sort Alphabetically");
    // The adaptive background filtering template has no sort button, so looking it up gives null.
    EXPECT_EQ(Make({}, {}, 0, CNameSelection::kAdaptiveBackgroundFiltering)->Control<QPushButton>(CNameSelection::IDC_SORT),
              nullptr);
}

TEST_F(NameSelection, TheMaximumLimitsAdding)
{
    // Four names are chosen and the maximum is 5. Picking two more would make 6, so the whole
    // addition is refused, rather than adding the one name that would still fit.
    auto dialog = Make({"A", "B", "C", "D", "E", "F", "G"}, {"A", "B", "C", "D"}, 5);
    Pick(dialog->GetAvailableList(), {0, 1});
    dialog->OnAdd();
    EXPECT_EQ(sandbox.recorder.BoxTexts(),
              NameList{"Unable to add chemical(s).\nThe selected name list box can be filled with a maximum of 5 chemical names."});
    EXPECT_EQ(dialog->SelectedNames().size(), 4u);
    // The offered names are still E, F, G, so row 1 is F. Adding it alone brings the count to
    // exactly 5, which is allowed.
    Pick(dialog->GetAvailableList(), {1});
    dialog->OnAdd();
    EXPECT_EQ(dialog->SelectedNames(), (NameList{"A", "B", "C", "D", "F"}));
    EXPECT_EQ(dialog->AvailableNames(), (NameList{"E", "G"}));

    // No maximum: all twelve offered names can be chosen.
    auto open = Make(kTwelve, {});
    Pick(open->GetAvailableList(), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    open->OnAdd();
    EXPECT_EQ(open->SelectedNames(), kTwelve);
    // The recorder was not cleared, so a count of one is the earlier refusal and adding all twelve
    // names raised no message.
    EXPECT_EQ(sandbox.recorder.BoxTexts().size(), 1u);
}

// One command with its starting picks and the complete contents of both lists afterwards. The
// picks are row numbers, and an empty message means that no box may appear.
struct CommandCase {
    const char* what;
    std::vector<int> pickAvailable;
    std::vector<int> pickSelected;
    int anchor; // current row of the selected list, -1 none
    // A pointer to a member function lets one loop run every command.
    void (CNameSelection::*command)();
    NameList selected;
    NameList available;
    std::string message;
};

// Worked examples: replacing B with the offered Y puts Y in B's place and B in Y's, giving A, Y, C
// and X, B, Z. Inserting X and Z after A keeps their offered order. Adding rows picked as 2 then 0
// still appends X before Z, because list order counts and not picking order. Deleted names go to
// the end of the offered list, not back to their former place.
TEST_F(NameSelection, CommandsMoveNamesOrSayWhyNot)
{
    // Offered X, Y, Z, A, B, C; chosen A, B, C.
    const CommandCase cases[] = {
        {"insert before the first", {0, 1}, {0}, 0, &CNameSelection::OnInsertBefore, {"X", "Y", "A", "B", "C"}, {"Z"}, ""},
        {"insert after the first", {0, 2}, {0}, 0, &CNameSelection::OnInsertAfter, {"A", "X", "Z", "B", "C"}, {"Y"}, ""},
        {"replace swaps places", {1}, {1}, 1, &CNameSelection::OnReplace, {"A", "Y", "C"}, {"X", "B", "Z"}, ""},
        {"delete appends to the available end", {}, {0, 2}, -1, &CNameSelection::OnDelete, {"B"}, {"X", "Y", "Z", "A", "C"}, ""},
        {"add appends in list order", {2, 0}, {}, -1, &CNameSelection::OnAdd, {"A", "B", "C", "X", "Z"}, {"Y"}, ""},
        {"add without a pick", {}, {}, -1, &CNameSelection::OnAdd, {"A", "B", "C"}, {"X", "Y", "Z"},
         "No chemicals have been selected to add."},
        {"delete without a pick", {0}, {}, -1, &CNameSelection::OnDelete, {"A", "B", "C"}, {"X", "Y", "Z"},
         "No chemicals have been selected to delete."},
        {"insert with two anchors", {0}, {0, 1}, 0, &CNameSelection::OnInsertBefore, {"A", "B", "C"}, {"X", "Y", "Z"},
         "Select only one chemical from the selected chemical names list box."},
        {"insert without an available pick", {}, {1}, 1, &CNameSelection::OnInsertAfter, {"A", "B", "C"}, {"X", "Y", "Z"},
         "Please select a chemical from each list box."},
        {"replace with two picks", {0, 1}, {0}, 0, &CNameSelection::OnReplace, {"A", "B", "C"}, {"X", "Y", "Z"},
         "Select only one chemical from both list boxes."},
        {"replace with one list unpicked", {0}, {}, -1, &CNameSelection::OnReplace, {"A", "B", "C"}, {"X", "Y", "Z"},
         "Please select a chemical from each list box."},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.what);
        sandbox.recorder.Clear();
        // A new dialog for each case keeps the moves of one command out of the next.
        auto dialog = Make({"X", "Y", "Z", "A", "B", "C"}, {"A", "B", "C"});
        // The anchor can be set before the picks because clearing a Qt selection keeps the current
        // row. NoUpdate in turn keeps this call from selecting the row, so a case can have a
        // current row and selected rows that differ.
        if (c.anchor >= 0) dialog->GetSelectedList()->setCurrentRow(c.anchor, QItemSelectionModel::NoUpdate);
        Pick(dialog->GetAvailableList(), c.pickAvailable);
        Pick(dialog->GetSelectedList(), c.pickSelected);
        ((*dialog).*c.command)();
        // Both lists are compared for refused commands too, which shows that a refusal moves
        // nothing.
        EXPECT_EQ(dialog->SelectedNames(), c.selected);
        EXPECT_EQ(dialog->AvailableNames(), c.available);
        EXPECT_EQ(sandbox.recorder.BoxTexts(), c.message.empty() ? NameList{} : NameList{c.message});
    }
}

TEST_F(NameSelection, SortIgnoresCaseAndOkGivesTheChosenNames)
{
    auto dialog = Make({"beta", "Alpha", "gamma", "Delta"}, {"gamma", "beta", "Alpha"});
    dialog->OnSort();
    EXPECT_EQ(dialog->SelectedNames(), (NameList{"Alpha", "beta", "gamma"}));
    dialog->accept();
    // accept copies the chosen list, in its displayed order, to m_result. GetSelectedName counts
    // from zero, so index 1 is the second name.
    EXPECT_EQ(dialog->m_result, (NameList{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(dialog->GetSelectedName(1), "beta");

    auto none = Make({"A", "B"}, {});
    // Choosing nothing is a valid answer: OK closes the dialog with an empty result.
    none->accept();
    EXPECT_TRUE(none->m_result.empty());
    EXPECT_EQ(none->result(), QDialog::Accepted);
}

TEST_F(NameSelection, TheSortViewsEditorRunsTemplate136)
{
    NameList chosen = {"Methane"};
    // Registered before the dialog is run, because the call below blocks until the callback
    // accepts it.
    WhenModalOpens([](QWidget* modal) {
        auto* dialog = qobject_cast<CNameSelection*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Select Chemical Names");
        // Methane is already chosen, so the offered list is Ammonia, Water and row 0 is Ammonia.
        dialog->GetAvailableList()->item(0)->setSelected(true);
        dialog->OnAdd();
        dialog->resize(560, 360);
        EXPECT_TRUE(SaveArtifact(dialog->grab().toImage(), "name-selection.png"));
        dialog->accept();
    });
    ASSERT_TRUE(RunSelectChemicalNames({"Ammonia", "Methane", "Water"}, chosen));
    // The added name goes to the end, although Ammonia comes before Methane in the offered order.
    // The caller's own vector receives the result.
    EXPECT_EQ(chosen, (NameList{"Methane", "Ammonia"}));
}

} // namespace
