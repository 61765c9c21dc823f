// The chemical-group dialog and the detection magnitude option with its dialog and profile key.
#include "analysis/library-search/ui/spectral_library_search_dialogs.h"

#include "analysis/library-search/spectral_library_search_parameters.h"
#include "platform/settings_store.h"
#include "plotting/widgets/list_box_of_check_boxes.h"

#include "tests/plotting/text/text_test_support.h"
#include "tests/support-qt/modal_dialogs.h"
#include "tests/support/test_support.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {
// Nothing here clears the recorder, so Boxes() returns every box shown since the test began, and
// an expected list of one text also proves that no other box appeared.
class LibrarySearchDialogsTest : public ::testing::Test {
protected:
    std::vector<std::string> Boxes() const { return box.recorder.BoxTexts(); }
    CTestSandbox box;
};
} // namespace

TEST_F(LibrarySearchDialogsTest, TheGroupDialogNeedsOneGroupChecked)
{
    CSpectralLibrarySearchDialog dialog({true, false, true});
    dialog.show();
    CListBoxOfCheckBoxes* list = dialog.GroupList();
    ASSERT_EQ(list->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list->item(i)->text().toStdString(), CSpectralLibrarySearchAlgorithmParameters::GetGroupName(i));
    EXPECT_EQ(list->GetCheck(1), 0);
    // With all three unchecked, accept() must refuse: it shows one box, leaves the dialog open,
    // and GetGroups() still returns the groups given to the constructor. The checks reach
    // GetGroups() only through an accept() that succeeds.
    for (int i = 0; i < 3; ++i) list->SetCheck(i, 0);
    dialog.accept();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"At least one of the chemical groups must be selected."});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.GetGroups(), (std::vector<bool>{true, false, true}));
    list->SetCheck(1, 1);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetGroups(), (std::vector<bool>{false, true, false}));
    ASSERT_TRUE(SaveArtifact(dialog.grab().toImage(), "library_search_group_dialog.png"));
}

TEST_F(LibrarySearchDialogsTest, TheGroupDialogIsTheSetupsGroupEditor)
{
    std::vector<bool> groups{true, true, true};
    // The handler is registered first because EditGroups() runs the dialog modally and returns
    // only once it is closed. Group 0 is unchecked from {true, true, true}, so the caller's vector
    // must come back as {false, true, true}.
    WhenModalOpens([](QWidget* modal) {
        auto* dialog = qobject_cast<CSpectralLibrarySearchDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->GroupList()->SetCheck(0, 0);
        dialog->accept();
    });
    EXPECT_TRUE(CSpectralLibrarySearchDialog::EditGroups(groups));
    EXPECT_EQ(groups, (std::vector<bool>{false, true, true}));
}

TEST_F(LibrarySearchDialogsTest, TheMagnitudeReadsFromTheProfileAndFallsBackToFive)
{
    // The null case has to come first, since later cases leave their string in the profile. Zero
    // is a valid magnitude, while negative, non-finite and unparsable strings give 5. 3e38 is
    // kept, but 1e39, above the largest float, is not.
    struct Case {
        const char* stored;
        double magnitude;
    } cases[] = {{nullptr, 5.0}, {"20.000000", 20.0}, {"0.000000", 0.0}, {"abc", 5.0}, {"-1", 5.0},
                 {"inf", 5.0}, {"nan", 5.0}, {"1e39", 5.0}, {"3e38", 3e38}, {"7.5 ", 7.5}};
    for (const Case& c : cases) {
        if (c.stored) WriteProfileString(CSpectralLibrarySearchOptions::kSection, CSpectralLibrarySearchOptions::kMagnitudeKey, c.stored);
        CSpectralLibrarySearchOptions options;
        EXPECT_EQ(options.GetCurrentMagnitude(), c.magnitude) << (c.stored ? c.stored : "none");
        EXPECT_EQ(options.GetDefaultMagnitude(), 5.0);
    }
}

TEST_F(LibrarySearchDialogsTest, EditKeepsTheNewMagnitudeAndCancelChangesNothing)
{
    CSpectralLibrarySearchOptions options;
    WhenModalOpens([this](QWidget* modal) {
        auto* dialog = qobject_cast<CSpectralLibrarySearchViewOptionsDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->DefaultEdit()->text(), "5");
        EXPECT_TRUE(dialog->DefaultEdit()->isReadOnly());
        // 4e38 is above the limit, so this accept() only shows the box; the dialog stays open and
        // the same handler can enter 20 and accept again.
        dialog->CurrentEdit()->setText("4e38");
        dialog->accept();
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Please enter a number between 0 and 3e+38."});
        SaveArtifact(dialog->grab().toImage(), "library_search_options_dialog.png");
        dialog->CurrentEdit()->setText("20");
        dialog->accept();
    });
    EXPECT_TRUE(options.Edit());
    EXPECT_EQ(options.GetCurrentMagnitude(), 20.0);
    // The value is stored with six decimals, the same form the profile test above reads back.
    EXPECT_EQ(GetProfileString(CSpectralLibrarySearchOptions::kSection, CSpectralLibrarySearchOptions::kMagnitudeKey, ""),
              "20.000000");

    WhenModalOpens([](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->findChild<QLineEdit*>()->setText("1");
            dialog->reject();
        }
    });
    EXPECT_FALSE(options.Edit());
    EXPECT_EQ(options.GetCurrentMagnitude(), 20.0);
    // A new object reads the profile again, which shows that the cancelled 1 was not stored
    // either.
    EXPECT_EQ(CSpectralLibrarySearchOptions().GetCurrentMagnitude(), 20.0);
}
