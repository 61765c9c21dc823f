/*
 * Checks a dialog that picks the time zone to use for data: a main choice of 0 to 2, a second
 * choice for data without a zone of its own, and a zone list for each. The fixture writes a small
 * zone folder into a sandbox and has the zone database use it, so the list rows are known. The
 * tests build a CTimeZoneChoice, open the dialog from it, work its buttons and lists, call
 * accept() and read GetChoice() back. The last test goes through CSelectedTimeZone and the editor,
 * where the dialog runs modally and a timer plays the user.
 */
#include "app/time-zone/time_zone_to_use_dialog.h"
#include "core/time/computer_time_zone.h"
#include "core/time/time_zone_database.h"
#include "tests/core/time/tzif_fixture.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {
// A zone folder with three zones; listed by bias: Tokyo (-540), Berlin (-60), New York (300).
class TimeZoneDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Offsets in these rule strings count hours west of UTC, the same sign as Bias: EST5 gives
        // 300 minutes, CET-1 gives -60.
        Add("America/New_York", "EST5EDT,M3.2.0,M11.1.0");
        Add("Europe/Berlin", "CET-1CEST,M3.5.0,M10.5.0/3");
        Add("Asia/Tokyo", "JST-9");
        WriteTextFile(box.Path("zones/zone.tab"),
                      "US\t+0\tAmerica/New_York\nDE\t+0\tEurope/Berlin\nJP\t+0\tAsia/Tokyo\n");
        // The folder is put in use only after the zone files and zone.tab are written, so a read
        // from here on finds all three zones.
        folder.emplace(box.Path("zones"));
    }

    void Add(const std::string& name, const std::string& rule)
    {
        // Zone names contain a slash, so America/New_York needs the directory zones/America before
        // its file can be written.
        std::filesystem::create_directories(std::filesystem::path(box.Path("zones/" + name)).parent_path());
        WriteTextFile(box.Path("zones/" + name), MakeTzif(rule));
    }

    static CTimeZone Zone(const char* name)
    {
        TIME_ZONE_INFORMATION z;
        // EXPECT rather than ASSERT, since gtest's fatal checks cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(FindTimeZoneByName(name, z)) << name;
        return CTimeZone(z);
    }

    // A null name leaves that zone default constructed, which the dialog shows as a list with no
    // row selected.
    static CTimeZoneChoice Choice(int choice, int unassociated, const char* specified = nullptr,
                                  const char* specifiedUnassociated = nullptr)
    {
        CTimeZoneChoice c;
        c.choice = choice;
        c.unassociatedChoice = unassociated;
        if (specified) c.specified = Zone(specified);
        if (specifiedUnassociated) c.specifiedUnassociated = Zone(specifiedUnassociated);
        return c;
    }

    // Members are destroyed in reverse order, so the folder override ends before the sandbox that
    // holds its files.
    CTestSandbox box;
    std::optional<CScopedTimeZoneDatabaseFolder> folder;
    CScopedComputerTimeZone computer{TIME_ZONE_INFORMATION{}};
};

QStringList Items(const QComboBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
    return items;
}
} // namespace

TEST_F(TimeZoneDialog, OpensWithTheChoicesAndTheZonesPicked)
{
    CTimeZoneToUseDialog dialog(Choice(2, 2, "America/New_York", "Asia/Tokyo"));
    EXPECT_EQ(dialog.windowTitle(), "Time Zone");
    // Ascending bias is neither the order of zone.tab nor the alphabet. The tests below rely on
    // these rows: 0 Tokyo, 1 Berlin, 2 New York.
    const QStringList expected{"Asia/Tokyo", "Europe/Berlin", "America/New_York"};
    EXPECT_EQ(Items(dialog.SpecifiedList()), expected);
    EXPECT_EQ(Items(dialog.UnassociatedList()), expected);
    EXPECT_EQ(dialog.SpecifiedList()->currentText(), "America/New_York");
    EXPECT_EQ(dialog.UnassociatedList()->currentText(), "Asia/Tokyo");
    EXPECT_TRUE(dialog.ChoiceButton(2)->isChecked());
    EXPECT_TRUE(dialog.UnassociatedChoiceButton(2)->isChecked());
    EXPECT_EQ(dialog.ChoiceButton(0)->text(), "Time zone associated with data");
    EXPECT_EQ(dialog.ChoiceButton(1)->text(), "Time zone selected for the operating system");
    EXPECT_EQ(dialog.UnassociatedGroup()->title(), "Time Zone to use if no associated time zone in data");

    // A zone that is not among the listed ones leaves its list without a selection.
    TIME_ZONE_INFORMATION odd = Zone("Europe/Berlin").GetInformation();
    // -75 equals none of the listed biases -540, -60 and 300, while the other fields are still
    // Berlin's.
    odd.Bias = -75;
    CTimeZoneChoice choice = Choice(2, 1);
    choice.specified = CTimeZone(odd);
    CTimeZoneToUseDialog other(choice);
    EXPECT_EQ(other.SpecifiedList()->currentIndex(), -1);
}

TEST_F(TimeZoneDialog, ControlsFollowTheChoices)
{
    struct Case {
        int choice, unassociated;
        bool specifiedList, group, unassociatedList;
    };
    // The specified list needs choice 2 and the group needs choice 0. The unassociated list needs
    // both choice 0 and unassociated choice 2, so only the row {0, 2} enables it.
    const Case cases[] = {
        {0, 1, false, true, false}, {0, 2, false, true, true},  {1, 1, false, false, false},
        {1, 2, false, false, false}, {2, 2, true, false, false},
    };
    for (const Case& c : cases) {
        CTimeZoneToUseDialog opened(Choice(c.choice, c.unassociated));
        // Starts from other choices, for example 2/2 for the case 0/1, so that the clicks have to
        // change the controls.
        CTimeZoneToUseDialog clicked(Choice(c.choice == 0 ? 2 : 0, c.unassociated == 1 ? 2 : 1));
        clicked.ChoiceButton(c.choice)->click();
        // With choice 1 or 2 the group is already disabled, and click() does nothing on a disabled
        // button. The expected states are the same either way.
        clicked.UnassociatedChoiceButton(c.unassociated)->click();
        for (CTimeZoneToUseDialog* d : {&opened, &clicked}) {
            EXPECT_EQ(d->SpecifiedList()->isEnabled(), c.specifiedList) << c.choice << "/" << c.unassociated;
            EXPECT_EQ(d->UnassociatedGroup()->isEnabled(), c.group) << c.choice << "/" << c.unassociated;
            EXPECT_EQ(d->UnassociatedChoiceButton(1)->isEnabled(), c.group);
            EXPECT_EQ(d->UnassociatedChoiceButton(2)->isEnabled(), c.group);
            EXPECT_EQ(d->UnassociatedList()->isEnabled(), c.unassociatedList) << c.choice << "/" << c.unassociated;
        }
    }
}

TEST_F(TimeZoneDialog, SpecifiedWithoutAZoneIsRefused)
{
    CTimeZoneToUseDialog dialog(Choice(0, 1));
    dialog.ChoiceButton(2)->click();
    ASSERT_EQ(dialog.SpecifiedList()->currentIndex(), -1);
    dialog.accept();
    // result() is Rejected from construction, so this value shows that accept() returned without
    // finishing the dialog.
    EXPECT_EQ(dialog.result(), QDialog::Rejected); // still open
    EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{"A time zone must be specified"});
    EXPECT_EQ(dialog.focusWidget(), dialog.SpecifiedList());

    dialog.SpecifiedList()->setCurrentIndex(1);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetChoice().choice, 2);
    EXPECT_EQ(dialog.GetChoice().specified, Zone("Europe/Berlin"));
}

TEST_F(TimeZoneDialog, UnassociatedZoneIsRequiredEvenWhenItsListIsDisabled)
{
    CTimeZoneToUseDialog dialog(Choice(1, 2));
    ASSERT_FALSE(dialog.UnassociatedList()->isEnabled());
    // Unassociated choice 2 without a zone is refused even though main choice 1 leaves that
    // setting unused.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{"An unassociated time zone must be specified"});

    // With the list enabled the focus goes to it.
    dialog.ChoiceButton(0)->click();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.focusWidget(), dialog.UnassociatedList());
}

TEST_F(TimeZoneDialog, TypedTextIsNoSelection)
{
    CTimeZoneToUseDialog dialog(Choice(0, 2));
    // setEditText() changes the text but not the current index, which stays -1 although the text
    // names a listed zone.
    dialog.UnassociatedList()->setEditText("Europe/Berlin");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{"An unassociated time zone must be specified"});

    dialog.UnassociatedList()->setCurrentIndex(2);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetChoice().choice, 0);
    EXPECT_EQ(dialog.GetChoice().unassociatedChoice, 2);
    EXPECT_EQ(dialog.GetChoice().specifiedUnassociated, Zone("America/New_York"));
}

TEST_F(TimeZoneDialog, ZonesOfChoicesNotMadeAreKept)
{
    CTimeZoneToUseDialog dialog(Choice(2, 2, "Asia/Tokyo", "Asia/Tokyo"));
    dialog.SpecifiedList()->setCurrentIndex(1);
    dialog.ChoiceButton(0)->click();
    // This button can be clicked only while choice 0 keeps the group enabled, hence the detour
    // through 0 before choice 1.
    dialog.UnassociatedChoiceButton(1)->click();
    dialog.ChoiceButton(1)->click();
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetChoice().choice, 1);
    EXPECT_EQ(dialog.GetChoice().unassociatedChoice, 1);
    // Row 1, Berlin, was picked in the list, but the final choice is not 2, so the stored Tokyo
    // stays.
    EXPECT_EQ(dialog.GetChoice().specified, Zone("Asia/Tokyo"));
}

TEST_F(TimeZoneDialog, HelpAsksForItsTopic)
{
    CTimeZoneToUseDialog dialog(Choice(0, 1));
    int topic = 0;
    dialog.SetHelpHandler([&](int t) { topic = t; });
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    buttons->button(QDialogButtonBox::Help)->click();
    EXPECT_EQ(topic, 204);
}

TEST_F(TimeZoneDialog, EditSelectionRunsTheDialog)
{
    CSelectedTimeZone selection;
    CTimeZoneToUseDialogEditor editor(nullptr);

    // Queued before EditSelection(), which blocks in the modal loop; the timer fires once that
    // loop runs.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CTimeZoneToUseDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->ChoiceButton(2)->click();
        dialog->SpecifiedList()->setCurrentIndex(2);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_TRUE(selection.EditSelection(editor));
    EXPECT_EQ(selection.GetSource(), 2);
    EXPECT_EQ(selection.GetSpecifiedZone(), Zone("America/New_York"));

    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CTimeZoneToUseDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->ChoiceButton(1)->click();
        dialog->reject();
    });
    EXPECT_FALSE(selection.EditSelection(editor));
    // Rejecting drops the click on choice 1, so the source is still the 2 accepted in the first
    // round.
    EXPECT_EQ(selection.GetSource(), 2);
}
