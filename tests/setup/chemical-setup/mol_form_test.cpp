// The chemical form on a small database: what it shows, what it refuses and where it puts the
// focus, the unit lists, region texts, and what a store leaves in the chemical list.
#include "setup/chemical-setup/mol_form.h"

#include "core/util/number_format.h"
#include "tests/setup/chemical-setup/setup_dialog_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>

namespace {

// Drives the form through its controls and handlers as a user would. The form works on the
// fixture's own lists, so a test can look at chemicals and regions directly after a store.
struct FormFixture : SetupDialogFixture {
    std::unique_ptr<CMolForm> form;

    // Initialises and shows the form without exec, so the test keeps control. What the lists hold
    // at this moment is what the form opens with.
    CMolForm& Open()
    {
        form = std::make_unique<CMolForm>(parameters, database);
        form->SetLists(&chemicals, &regions);
        EXPECT_TRUE(form->OnInitDialog());
        form->show();
        return *form;
    }
    QLineEdit* Edit(int id) const { return form->Control<QLineEdit>(id); }
    QComboBox* Combo(int id) const { return form->Control<QComboBox>(id); }
    QListWidget* List(int id) const { return form->Control<QListWidget>(id); }
    QString Text(int id) const { return Edit(id)->text(); }
    QStringList Lines(int id) const
    {
        QStringList lines;
        for (int i = 0; i < List(id)->count(); ++i) lines << List(id)->item(i)->text();
        return lines;
    }
    // The database chemical chosen in list 146 as the user chooses it.
    void ChooseDatabaseChemical(const char* name)
    {
        Combo(CMolForm::IDC_DATABASE_CHEMICALS)->setCurrentIndex(Combo(CMolForm::IDC_DATABASE_CHEMICALS)->findText(name));
        // Called by hand, because a change of index made from code does not send the combo box's
        // activated signal.
        form->OnSelEndOkDatabaseChemical();
    }
    // An id other than the product list's is taken for the alarm list, so only those two may be
    // passed.
    void ChooseUnit(int id, int index)
    {
        Combo(id)->setCurrentIndex(index);
        if (id == CMolForm::IDC_PRODUCT_UNITS)
            form->OnSelEndOkProductUnits();
        else
            form->OnSelEndOkAlarmUnits();
    }
    // The name goes in as typed text and the other fields are left alone, so the chemical is
    // stored with the values shown at that moment.
    void AddAs(const QString& name)
    {
        Combo(CMolForm::IDC_DATABASE_CHEMICALS)->setEditText(name);
        form->OnAdd();
    }
    bool Checked(int id) const { return form->Control<QRadioButton>(id)->isChecked(); }
    bool Enabled(int id) const { return form->Control<QWidget>(id)->isEnabled(); }
    // Deleting only marks an entry as superseded and leaves it in the list until the form is
    // accepted. Before that the size of the list can be larger than the number of chemicals in the
    // setup.
    int Active() const
    {
        return static_cast<int>(std::count_if(chemicals.begin(), chemicals.end(),
                                              [](const CPreliminaryClsSetup& c) { return !c.IsSuperseded(); }));
    }
};

TEST(MolForm, OpensOnTheFirstDatabaseChemicalWhenTheSetupHasNone)
{
    FormFixture f;
    CMolForm& form = f.Open();
    EXPECT_EQ(f.Combo(CMolForm::IDC_DATABASE_CHEMICALS)->currentText(), "Benzene");
    EXPECT_EQ(f.Combo(CMolForm::IDC_DATABASE_CHEMICALS)->count(), 3);
    EXPECT_EQ(f.Combo(CMolForm::IDC_PRODUCT_UNITS)->currentIndex(), 0);
    EXPECT_EQ(f.Combo(CMolForm::IDC_ALARM_UNITS)->currentIndex(), 0);
    EXPECT_EQ(f.Text(CMolForm::IDC_CAS_NUMBER), "71-43-2");
    // The leading blank is part of the expected text, here as in the M and N fields.
    EXPECT_EQ(f.Text(CMolForm::IDC_MOLECULAR_MASS), " 78.11");
    EXPECT_EQ(f.Text(CMolForm::IDC_REFERENCE_FILE).toStdString(), f.root + "RefFile/benzene.dat");
    EXPECT_EQ(f.Text(CMolForm::IDC_WARNING), "20.00");
    EXPECT_EQ(f.Text(CMolForm::IDC_TRIGGER), "40.00");
    EXPECT_EQ(f.Text(CMolForm::IDC_PRODUCT), "250.00");
    EXPECT_EQ(f.Text(CMolForm::IDC_STANDARD_DEVIATIONS), "4.50");
    EXPECT_EQ(f.Text(CMolForm::IDC_TO16_LIMIT), "0.00");
    EXPECT_EQ(f.Text(CMolForm::IDC_M_VALUE), " 2");
    EXPECT_EQ(f.Text(CMolForm::IDC_N_VALUE), " 3");
    EXPECT_EQ(f.Lines(CMolForm::IDC_REGIONS), (QStringList{"  1000.00     1050.00", "  2000.00     2050.00"}));
    // The three buttons tell how a chemical of the setup compares with the database. There is no
    // such chemical yet, so none is checked or enabled.
    for (int id : {CMolForm::IDC_UNMODIFIED, CMolForm::IDC_MODIFIED, CMolForm::IDC_USER_DEFINED}) {
        EXPECT_FALSE(f.Checked(id));
        EXPECT_FALSE(f.Enabled(id));
    }
    EXPECT_FALSE(f.Enabled(CMolForm::IDC_DELETE));
    // Showing a database chemical does not put it into the setup: there is still no current
    // chemical.
    EXPECT_TRUE(form.GetCurrentChemical().empty());

    // A reference file below a leading backslash joins the root the same way.
    f.ChooseDatabaseChemical("Nitrous oxide");
    EXPECT_EQ(f.Text(CMolForm::IDC_REFERENCE_FILE).toStdString(), f.root + "RefFile/n2o.dat");
    EXPECT_TRUE(f.box.recorder.BoxTexts().empty());
}

TEST(MolForm, ADatabaseThatCannotBeOpenedEndsTheFormAsCancelled)
{
    FormFixture f;
    // Set after the fixture is built and before the form is, so the form looks for its database in
    // a folder that does not exist.
    UseDataSourceFolder(f.box.Path("nowhere"));
    // Built here and not through Open, which expects the initialisation to succeed.
    CMolForm form(f.parameters, f.database);
    form.SetLists(&f.chemicals, &f.regions);
    // The call returns without waiting for input, since the failed initialisation ends the form.
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_EQ(f.box.recorder.BoxTexts(),
              (std::vector<std::string>{"Unable to open the Molvex database file.\nMake sure no other application has "
                                        "the file open and the proper drivers are installed.\n"}));
    // The failed attempt must not leave an empty database file behind, which a later start could
    // take for a real one.
    EXPECT_FALSE(std::filesystem::exists(f.box.Path("nowhere/molvex2_database32.sqlite")));
}

// Each case starts from Benzene's valid values and spoils only the fields it names, so the message
// belongs to that edit. Nothing may be stored after a refusal.
TEST(MolForm, StoringRefusesBadValuesInOrderWithTheFocusOnTheField)
{
    struct Case {
        std::vector<std::pair<int, const char*>> edits;
        std::string message;
        // The id of the control that must have the focus afterwards, with its text selected for
        // retyping.
        int focus;
    };
    // Benzene opens with a warning of 20 and a trigger of 40. A warning of 40 is refused as well
    // as 50, since equal levels do not pass, and in both cases the focus goes to the trigger
    // field, 149, not to the one edited.
    const Case cases[] = {
        {{{CMolForm::IDC_REFERENCE_FILE, ""}}, "Please enter a path for the chemical selected.", 147},
        {{{CMolForm::IDC_PRODUCT, "0"}}, "Concentration pathlength product must be greater than 0.0", 165},
        {{{CMolForm::IDC_PRODUCT, "x"}}, "Please enter a number.", 165},
        {{{CMolForm::IDC_WARNING, "-1"}}, "Warning alarm value must be greater than or equal to zero", 150},
        {{{CMolForm::IDC_TRIGGER, "-1"}}, "Trigger alarm value must be greater than or equal to zero.", 149},
        {{{CMolForm::IDC_WARNING, "40"}}, "The trigger alarm value must be greater than the warning alarm value.", 149},
        {{{CMolForm::IDC_WARNING, "50"}}, "The trigger alarm value must be greater than the warning alarm value.", 149},
        {{{CMolForm::IDC_M_VALUE, "4"}, {CMolForm::IDC_N_VALUE, "3"}},
         "The M value must be less than or equal to the N value", 167},
        {{{CMolForm::IDC_M_VALUE, "6"}}, "Please enter an integer between 1 and 5.", 167},
        {{{CMolForm::IDC_N_VALUE, "two"}}, "Please enter a positive integer.", 168},
        {{{CMolForm::IDC_STANDARD_DEVIATIONS, "25"}}, "Please enter a number between 0 and 20.", 166},
        {{{CMolForm::IDC_TO16_LIMIT, "2e28"}}, "Please enter a number between -1e+28 and 1e+28.", 1114},
        {{{CMolForm::IDC_MOLECULAR_MASS, ""}}, "Please enter a number.", 174},
        // Refused in the order of the checks: the path before the product.
        {{{CMolForm::IDC_PRODUCT, "0"}, {CMolForm::IDC_REFERENCE_FILE, ""}},
         "Please enter a path for the chemical selected.", 147},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        FormFixture f;
        CMolForm& form = f.Open();
        for (const auto& [id, text] : c.edits) f.Edit(id)->setText(text);
        f.AddAs("Benzene");
        // Exactly one message: the checks stop at the first value refused, even when two are bad.
        EXPECT_EQ(f.box.recorder.BoxTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(FocusedControl(&form), c.focus);
        EXPECT_TRUE(FocusedTextSelected(&form));
        EXPECT_TRUE(f.chemicals.empty());
        EXPECT_EQ(f.List(CMolForm::IDC_SELECTED_CHEMICALS)->count(), 0);
    }
}

TEST(MolForm, AChemicalWithoutRegionsIsRefusedAndAlarmsOfZeroAreAccepted)
{
    FormFixture f;
    CMolForm& form = f.Open();
    f.List(CMolForm::IDC_REGIONS)->selectAll();
    form.OnDeleteRegions();
    // With no line left there is nothing to delete, so the button goes off.
    EXPECT_FALSE(f.Enabled(CMolForm::IDC_DELETE_REGIONS));
    f.AddAs("Benzene");
    EXPECT_EQ(f.box.recorder.BoxTexts(),
              std::vector<std::string>{"Please enter the regions in which you would like the chemical to be  processed. "});
    EXPECT_EQ(FocusedControl(&form), 175);

    // The message of the first refusal is removed, so the check for no messages covers only the
    // second attempt.
    f.box.recorder.Clear();
    f.Edit(CMolForm::IDC_REGION_START)->setText("1000");
    f.Edit(CMolForm::IDC_REGION_END)->setText("1050");
    form.OnAddRegion();
    // Levels of zero for both pass although they are equal, while equal levels of 40 are refused.
    f.Edit(CMolForm::IDC_WARNING)->setText("0");
    f.Edit(CMolForm::IDC_TRIGGER)->setText("0");
    f.AddAs("Benzene");
    EXPECT_TRUE(f.box.recorder.BoxTexts().empty());
    ASSERT_EQ(f.chemicals.size(), 1u);
    EXPECT_EQ(f.chemicals[0].GetWarningLevel(), 0.0f);
    EXPECT_EQ(f.chemicals[0].GetTriggerLevel(), 0.0f);
    EXPECT_EQ(form.GetCurrentChemical(), "Benzene");
    EXPECT_TRUE(f.Checked(CMolForm::IDC_MODIFIED));  // one default region fewer than the database's
}

TEST(MolForm, AddRefusesNamesBlankTooLongOrListedInAnyCase)
{
    struct Case {
        std::string name;
        std::string message;  // empty: added
    };
    // Exactly the limit: thirty characters are accepted, and the same text with one more is
    // refused.
    const std::string thirty(30, 'a');
    const Case cases[] = {
        {"", "No chemicals have been selected to add"},
        {"   ", "No chemicals have been selected to add"},
        {thirty + "b", "Chemical name is too long.\nPlease limit to 30 characters."},
        {"Nitrous oxide", "Nitrous oxide has already been added."},
        {"NITROUS OXIDE", "NITROUS OXIDE has already been added."},
        {thirty, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormFixture f;
        f.chemicals.push_back(f.NitrousOxide());
        CMolForm& form = f.Open();
        // The fields still show Nitrous oxide, whose values are valid, so the outcome depends on
        // the name alone.
        f.AddAs(QString::fromStdString(c.name));
        if (c.message.empty()) {
            EXPECT_TRUE(f.box.recorder.BoxTexts().empty());
            // An accepted name goes to the end of the list, after Nitrous oxide. It is not a
            // database name, so the chemical counts as user-defined.
            EXPECT_EQ(f.chemicals.back().GetName(), c.name);
            EXPECT_EQ(f.chemicals.back().GetDatabaseStatus(), CMolSetup::kNotInDatabase);
            EXPECT_TRUE(f.Checked(CMolForm::IDC_USER_DEFINED));
            EXPECT_EQ(form.GetCurrentChemical(), c.name);
        } else {
            EXPECT_EQ(f.box.recorder.BoxTexts(), std::vector<std::string>{c.message});
            // 146 is the box holding the name, so the user can correct it at once.
            EXPECT_EQ(FocusedControl(&form), 146);
            EXPECT_EQ(f.chemicals.size(), 1u);
        }
    }
}

TEST(MolForm, TheSixtyFifthChemicalIsRefused)
{
    FormFixture f;
    for (int i = 0; i < CMolForm::kMaxChemicals; ++i) {
        f.chemicals.push_back(f.NitrousOxide());
        f.chemicals.back().SetName("Gas " + std::to_string(i));
    }
    CMolForm& form = f.Open();
    // Loads valid values for a chemical that is not in the setup, which leaves the count as the
    // only reason to refuse it.
    f.ChooseDatabaseChemical("Benzene");
    EXPECT_TRUE(f.box.recorder.BoxTexts().empty());
    f.AddAs("Benzene");
    EXPECT_EQ(f.box.recorder.BoxTexts(),
              std::vector<std::string>{"Unable to add chemical.\n\nThe maximum number of chemicals for setup has been "
                                       "reached."});
    EXPECT_EQ(f.Active(), CMolForm::kMaxChemicals);
    EXPECT_EQ(FindActiveChemical(f.chemicals, "Benzene"), -1);
    EXPECT_EQ(f.List(CMolForm::IDC_SELECTED_CHEMICALS)->count(), CMolForm::kMaxChemicals);
    // Storing one of them again is no new chemical.
    f.List(CMolForm::IDC_SELECTED_CHEMICALS)->setCurrentRow(3);
    f.box.recorder.Clear();
    form.accept();
    EXPECT_TRUE(f.box.recorder.BoxTexts().empty());
    // The stored entry takes the place of its old one. If both stayed, the list would now be one
    // over the limit.
    EXPECT_EQ(f.chemicals.size(), static_cast<std::size_t>(CMolForm::kMaxChemicals));
}

TEST(MolForm, AChemicalRefusedForTooManyRegionsKeepsItsPreviousEntry)
{
    FormFixture f;
    f.chemicals.push_back(f.NitrousOxide());
    // Nearly fills the setup's region list with narrow regions, 100.0 to 100.5, 101.0 to 101.5 and
    // so on, none of which equals a region entered below.
    for (int i = 0; i < CMolForm::kMaxRegions - 1; ++i) f.regions.emplace_back(100.0f + i, 100.5f + i);
    CMolForm& form = f.Open();
    ASSERT_EQ(form.GetCurrentChemical(), "Nitrous oxide");
    // Two new regions, 3000 to 3200 and 3100 to 3200, are one more than the setup can still take.
    for (const char* start : {"3000", "3100"}) {
        f.Edit(CMolForm::IDC_REGION_START)->setText(start);
        f.Edit(CMolForm::IDC_REGION_END)->setText("3200");
        form.OnAddRegion();
    }
    form.accept();
    EXPECT_EQ(f.box.recorder.BoxTexts(),
              std::vector<std::string>{"Unable to add chemical.\n\nThe maximum number of regions for setup has been "
                                       "reached."});
    EXPECT_FALSE(form.result() == QDialog::Accepted);
    ASSERT_EQ(f.chemicals.size(), 1u);
    // The old entry must be neither marked nor changed by the refused store. Its single region
    // shows that the two new ones were not written.
    EXPECT_FALSE(f.chemicals[0].IsSuperseded());
    EXPECT_EQ(f.chemicals[0].GetRegions().size(), 1u);

    // One region more is within the limit.
    f.box.recorder.Clear();
    // A line just added is left selected, so the selection is cleared first; otherwise more than
    // the intended line would be deleted.
    f.List(CMolForm::IDC_REGIONS)->clearSelection();
    f.List(CMolForm::IDC_REGIONS)->item(2)->setSelected(true);
    form.OnDeleteRegions();
    form.accept();
    EXPECT_TRUE(f.box.recorder.BoxTexts().empty());
    ASSERT_EQ(f.chemicals.size(), 1u);
    EXPECT_EQ(f.chemicals[0].GetRegions().size(), 2u);
}

// The cases share one form and build on each other, so their order matters: 100 to 9999 is added
// first and refused as a duplicate later. 2000 to 2050 is refused because Benzene brought it along
// on opening.
TEST(MolForm, AddRegionReadsZeroTextsAndRefusesWhatLiesOutside)
{
    struct Case {
        const char* start;
        const char* end;
        std::string message;  // empty: added with the line
        int focus;
        const char* line;
    };
    // The upper limit for the start lies 0.01 below the one for the end, so that a valid end above
    // the start can exist.
    const std::string startRange = "Invalid entry.\nPlease enter a number within the range of 0.0 to 9998.99.";
    const std::string endRange = "Invalid entry.\nPlease enter a number within the range of 0.0 to 9999.00.";
    // Zero is taken only from the texts "0", "0." and "0.0"; "0.00" is refused like "abc". Two
    // regions are the same only when both ends agree: 5 to 50 is added beside 0 to 50, and 100 to
    // 1000 beside 100 to 9999.
    const Case cases[] = {
        {"0", "0", "Invalid region entered. Please try again.", 175, nullptr},
        {"0", "50", "", 175, "       0.00         50.00"},
        {"0.", "60", "", 175, "       0.00         60.00"},
        {"0.0", "70", "", 175, "       0.00         70.00"},
        {"0.00", "80", startRange, 175, nullptr},
        {"abc", "80", startRange, 175, nullptr},
        {"100", "-5", endRange, 177, nullptr},
        {"9999", "9999.5", startRange, 175, nullptr},
        {"100", "9999.5", endRange, 177, nullptr},
        {"100", "9999", "", 175, "    100.00      9999.00"},
        {"500", "400", "The start region must be less than the end region.", 175, nullptr},
        {"500", "500", "The start region must be less than the end region.", 175, nullptr},
        {"100", "9999", "The region is already part of the region list.", 175, nullptr},
        {"5", "50", "", 175, "       5.00         50.00"},
        {"100", "1000", "", 175, "    100.00      1000.00"},
        {"2000", "2050", "The region is already part of the region list.", 175, nullptr},
    };
    FormFixture f;
    CMolForm& form = f.Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.end);
        f.box.recorder.Clear();
        // Counted before the add, so it is also the index of the new line, which is appended at
        // the end.
        const int lines = f.List(CMolForm::IDC_REGIONS)->count();
        f.Edit(CMolForm::IDC_REGION_START)->setText(c.start);
        f.Edit(CMolForm::IDC_REGION_END)->setText(c.end);
        form.OnAddRegion();
        EXPECT_EQ(FocusedControl(&form), c.focus);
        EXPECT_TRUE(FocusedTextSelected(&form));
        if (c.message.empty()) {
            EXPECT_TRUE(f.box.recorder.BoxTexts().empty());
            ASSERT_EQ(f.List(CMolForm::IDC_REGIONS)->count(), lines + 1);
            EXPECT_EQ(f.Lines(CMolForm::IDC_REGIONS).back().toStdString(), c.line);
            EXPECT_TRUE(f.List(CMolForm::IDC_REGIONS)->item(lines)->isSelected());
            // Both fields go back to "0.", a text the form itself reads as zero.
            EXPECT_EQ(f.Text(CMolForm::IDC_REGION_START), "0.");
            EXPECT_EQ(f.Text(CMolForm::IDC_REGION_END), "0.");
        } else {
            EXPECT_EQ(f.box.recorder.BoxTexts(), std::vector<std::string>{c.message});
            EXPECT_EQ(f.List(CMolForm::IDC_REGIONS)->count(), lines);
        }
    }
}

TEST(MolForm, ARegionShownInTheLoadedTextIsFoundWhenAddedAgain)
{
    FormFixture f;
    f.chemicals.push_back(f.NitrousOxide({{50, 80, 0, "C"}}));
    CMolForm& form = f.Open();
    EXPECT_EQ(f.Lines(CMolForm::IDC_REGIONS), QStringList{"     50.00        80.00"});
    f.Edit(CMolForm::IDC_REGION_START)->setText("50");
    f.Edit(CMolForm::IDC_REGION_END)->setText("80");
    form.OnAddRegion();
    EXPECT_EQ(f.box.recorder.BoxTexts(), std::vector<std::string>{"The region is already part of the region list."});
    EXPECT_EQ(f.Lines(CMolForm::IDC_REGIONS).size(), 1);
}

TEST(MolForm, DeleteRegionsRemovesConcentrationEntriesOnly)
{
    FormFixture f;
    // The entries are C, I, C, and the list shows only the two with C. List positions and entry
    // positions therefore differ from the second line on.
    f.chemicals.push_back(f.NitrousOxide({{2190, 2260, 0, "C"}, {1000, 1050, 1, "I"}, {2300, 2400, 2, "C"}}));
    CMolForm& form = f.Open();
    EXPECT_EQ(f.Lines(CMolForm::IDC_REGIONS), (QStringList{"  2190.00     2260.00", "  2300.00     2400.00"}));
    form.OnDeleteRegions();
    EXPECT_EQ(f.box.recorder.BoxTexts(), std::vector<std::string>{"No region selected to selete."});
    // The second line is 2300 to 2400, the third entry. Taking the line number as an entry index
    // would remove the interferent's region from 1000 instead.
    f.List(CMolForm::IDC_REGIONS)->item(1)->setSelected(true);
    form.OnDeleteRegions();
    form.accept();
    ASSERT_EQ(f.chemicals.size(), 1u);
    const auto& entries = f.chemicals[0].GetRegions();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].GetStart(), 2190.0f);
    EXPECT_EQ(entries[1].GetRole(), "I");
    EXPECT_EQ(entries[1].GetStart(), 1000.0f);
}

// A unit changes only what is shown. Storing divides a typed value by the unit's factor and leaves
// an untouched one at its stored value, so the rounding of the shown text does not get in.
TEST(MolForm, UnitsShowTheStoredValueAndStoreTheShownOne)
{
    // With Benzene's mass the factors are about 3216 for micrograms and 3.216 for milligrams. They
    // multiply the plain ppm*m or ppm value.
    const double factorMicro = 41.171 * 78.114f, factorMilli = 0.041171 * 78.114f;
    struct Case {
        int list;
        int index;
        std::vector<std::pair<int, double>> shown;  // field, value shown
    };
    // The alarm units from index 2 on are also divided by the path length of 200: a warning of 20
    // shows as 20 / 200 = 0.1, and a thousand times that, 100, at index 3.
    const Case cases[] = {
        {CMolForm::IDC_PRODUCT_UNITS, 1, {{CMolForm::IDC_PRODUCT, 250e3}}},
        {CMolForm::IDC_PRODUCT_UNITS, 2, {{CMolForm::IDC_PRODUCT, 250 * factorMicro}}},
        {CMolForm::IDC_PRODUCT_UNITS, 3, {{CMolForm::IDC_PRODUCT, 250 * factorMilli}}},
        {CMolForm::IDC_ALARM_UNITS, 1, {{CMolForm::IDC_WARNING, 20e3}, {CMolForm::IDC_TRIGGER, 40e3}}},
        {CMolForm::IDC_ALARM_UNITS, 2, {{CMolForm::IDC_WARNING, 0.1}, {CMolForm::IDC_TRIGGER, 0.2}}},
        {CMolForm::IDC_ALARM_UNITS, 3, {{CMolForm::IDC_WARNING, 100.0}, {CMolForm::IDC_TRIGGER, 200.0}}},
        {CMolForm::IDC_ALARM_UNITS, 4, {{CMolForm::IDC_WARNING, 0.1 * factorMicro}, {CMolForm::IDC_TRIGGER, 0.2 * factorMicro}}},
        {CMolForm::IDC_ALARM_UNITS, 5, {{CMolForm::IDC_WARNING, 0.1 * factorMilli}, {CMolForm::IDC_TRIGGER, 0.2 * factorMilli}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.list) + "/" + std::to_string(c.index));
        // The list starts at index 0 for each case, so one unit is tested at a time and not a
        // chain of conversions.
        FormFixture f;
        f.Open();
        f.ChooseUnit(c.list, c.index);
        for (const auto& [field, value] : c.shown)
            EXPECT_EQ(f.Text(field).toStdString(), FormatEngineeringNotation(value, 4));
        // Shown values not touched store as they were; a typed one is divided by the unit's factor.
        f.AddAs("Benzene");
        ASSERT_EQ(f.chemicals.size(), 1u);
        EXPECT_FLOAT_EQ(f.chemicals[0].GetReferenceCpl(), 250.0f);
        EXPECT_FLOAT_EQ(f.chemicals[0].GetWarningLevel(), 20.0f);
        EXPECT_FLOAT_EQ(f.chemicals[0].GetTriggerLevel(), 40.0f);
        // The product, or the trigger level (twice it stays above the warning level).
        const bool product = c.list == CMolForm::IDC_PRODUCT_UNITS;
        const auto& [field, shown] = product ? c.shown[0] : c.shown[1];
        // The factor is worked out from the case itself. For alarm index 2 it is 0.2 / 40 = 0.005,
        // so a typed 0.4 must be stored as 0.4 / 0.005 = 80.
        const double factor = shown / (product ? 250.0 : 40.0);
        f.Edit(field)->setText(QString::number(shown * 2.0, 'g', 12));
        f.form->accept();
        EXPECT_TRUE(f.box.recorder.BoxTexts().empty());
        ASSERT_EQ(f.chemicals.size(), 1u);
        const double stored = product ? f.chemicals[0].GetReferenceCpl() : f.chemicals[0].GetTriggerLevel();
        // The tolerance is relative, one part in ten thousand, because the value passes through a
        // text and is stored as a float.
        EXPECT_NEAR(stored, shown * 2.0 / factor, 1e-4 * stored);
    }
}

// The shown number was made with the old mass, so it must go back to ppm*m with that mass before
// the new one is used. Converting back with 100 as well would give about 195.3 in place of 250.
TEST(MolForm, AUnitChangeConvertsBackWithTheMassShownAndForwardWithTheMassTyped)
{
    FormFixture f;
    f.Open();
    f.ChooseUnit(CMolForm::IDC_PRODUCT_UNITS, 2);
    f.Edit(CMolForm::IDC_MOLECULAR_MASS)->setText("100");
    f.ChooseUnit(CMolForm::IDC_PRODUCT_UNITS, 3);
    // 250 * 0.041171 * 100 is about 1029.3.
    EXPECT_EQ(f.Text(CMolForm::IDC_PRODUCT).toStdString(), FormatEngineeringNotation(250 * 0.041171 * 100, 4));
    // Back and forth leaves the value as it was.
    f.ChooseUnit(CMolForm::IDC_PRODUCT_UNITS, 1);
    f.ChooseUnit(CMolForm::IDC_PRODUCT_UNITS, 0);
    // A unit change writes the value with four digits, "250.0", where loading gave "250.00". The
    // stored value is still exactly 250.
    EXPECT_EQ(f.Text(CMolForm::IDC_PRODUCT), "250.0");
    f.AddAs("Benzene");
    ASSERT_EQ(f.chemicals.size(), 1u);
    EXPECT_EQ(f.chemicals[0].GetReferenceCpl(), 250.0f);
    EXPECT_EQ(f.chemicals[0].GetMolecularMass(), 100.0f);
}

// PPM needs the path length, uGrams the molecular mass, and uGram/Meter both. When one is missing
// the list goes back to its first unit and the fields keep their texts, so unit and number still
// belong together.
TEST(MolForm, AUnitWithoutItsPathLengthOrMolecularMassIsRefused)
{
    struct Case {
        // Zero means that the path length is not known.
        int path;
        const char* mass;
        int list, index;
        std::string message;
    };
    const Case cases[] = {
        {0, "78.11", CMolForm::IDC_ALARM_UNITS, 2,
         "The concentrations cannot be shown in PPM: the path length is not known."},
        {200, "0", CMolForm::IDC_PRODUCT_UNITS, 2,
         "The concentrations cannot be shown in uGrams: the chemical has no molecular mass."},
        {0, "0", CMolForm::IDC_ALARM_UNITS, 4,
         "The concentrations cannot be shown in uGram/Meter: the path length is not known and the chemical has no "
         "molecular mass."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        FormFixture f;
        // Set before the form is opened, so the form sees this path length from the start.
        f.parameters.Acquisition().Site().SetRoundTripPathLength(c.path);
        f.Open();
        // Taken before the unit is chosen, to compare with the texts after the refusal.
        const QString product = f.Text(CMolForm::IDC_PRODUCT), warning = f.Text(CMolForm::IDC_WARNING);
        f.Edit(CMolForm::IDC_MOLECULAR_MASS)->setText(c.mass);
        f.ChooseUnit(c.list, c.index);
        EXPECT_EQ(f.box.recorder.BoxTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(f.Combo(c.list)->currentIndex(), 0);
        EXPECT_EQ(f.Text(CMolForm::IDC_PRODUCT), product);
        EXPECT_EQ(f.Text(CMolForm::IDC_WARNING), warning);
    }
}

TEST(MolForm, AChemicalStoredAgainKeepsTheValuesTheUserDidNotTouch)
{
    FormFixture f;
    f.chemicals.push_back(f.NitrousOxide());
    // Both values have more decimals than their fields show: 3.14159 appears as 3.14 and 0.126 as
    // 0.13. A store that read the texts back would lose the difference.
    f.chemicals.back().SetDetectionLimitFactor(3.14159f);
    f.chemicals.back().SetTo16DetectionLimit(0.126f);
    CMolForm& form = f.Open();
    EXPECT_EQ(f.Text(CMolForm::IDC_MOLECULAR_MASS), " 44.01");
    EXPECT_EQ(f.Text(CMolForm::IDC_STANDARD_DEVIATIONS), "3.14");
    EXPECT_EQ(f.Text(CMolForm::IDC_TO16_LIMIT), "0.13");
    EXPECT_TRUE(f.Checked(CMolForm::IDC_UNMODIFIED));
    form.accept();
    ASSERT_EQ(f.chemicals.size(), 1u);
    const CPreliminaryClsSetup& stored = f.chemicals[0];
    // Compared exactly: 44.013, and not the 44.01 on display.
    EXPECT_EQ(stored.GetMolecularMass(), 44.013f);
    EXPECT_EQ(stored.GetDetectionLimitFactor(), 3.14159f);
    EXPECT_EQ(stored.GetTo16DetectionLimit(), 0.126f);
    EXPECT_EQ(stored.GetDatabaseStatus(), CMolSetup::kSameAsDatabase);
    EXPECT_TRUE(form.GetChanged());

    // A value typed over its shown text is taken as typed.
    FormFixture g;
    g.chemicals.push_back(g.NitrousOxide());
    CMolForm& other = g.Open();
    // The field showed " 44.01" with a leading blank, so this text differs from it and counts as
    // typed. The mass becomes 44.01, which no longer equals the database's 44.013.
    g.Edit(CMolForm::IDC_MOLECULAR_MASS)->setText("44.01");
    other.accept();
    EXPECT_EQ(g.chemicals[0].GetMolecularMass(), 44.01f);
    EXPECT_EQ(g.chemicals[0].GetDatabaseStatus(), CMolSetup::kChangedFromDatabase);
}

TEST(MolForm, DeleteMarksTheEntryAndAUserDefinedNameLeavesTheDatabaseList)
{
    FormFixture f;
    f.chemicals.push_back(f.NitrousOxide());
    CPreliminaryClsSetup own = f.NitrousOxide();
    own.SetName("Own gas");
    // The copy still carries the status of Nitrous oxide, so it is set by hand; this is what makes
    // the name the user's own.
    own.SetDatabaseStatus(CMolSetup::kNotInDatabase);
    f.chemicals.push_back(own);
    CMolForm& form = f.Open();
    EXPECT_GE(f.Combo(CMolForm::IDC_DATABASE_CHEMICALS)->findText("Own gas"), 0);
    f.List(CMolForm::IDC_SELECTED_CHEMICALS)->setCurrentRow(1);
    ASSERT_EQ(form.GetCurrentChemical(), "Own gas");
    form.OnDelete();
    EXPECT_LT(f.Combo(CMolForm::IDC_DATABASE_CHEMICALS)->findText("Own gas"), 0);
    // The marked entry is still in the list, either at index 1 or at the end. The test does not
    // depend on which.
    EXPECT_TRUE(f.chemicals[1].IsSuperseded() || f.chemicals.back().IsSuperseded());
    EXPECT_EQ(f.Active(), 1);
    // After a deletion the form moves on to a chemical that is left.
    EXPECT_EQ(form.GetCurrentChemical(), "Nitrous oxide");
    // The last one goes too: the form shows the first database chemical again.
    form.OnDelete();
    EXPECT_EQ(f.Active(), 0);
    EXPECT_FALSE(f.Enabled(CMolForm::IDC_DELETE));
    EXPECT_EQ(f.Combo(CMolForm::IDC_DATABASE_CHEMICALS)->currentText(), "Benzene");
    // With nothing left to delete the handler answers with a message and changes nothing.
    form.OnDelete();
    EXPECT_EQ(f.box.recorder.BoxTexts(), std::vector<std::string>{"No chemicals have been selected to delete."});
    // Accepting is what finally removes the marked entries.
    form.accept();
    EXPECT_TRUE(f.chemicals.empty());
}

TEST(MolForm, NewChemicalClearsTheFieldsForAUserDefinedOne)
{
    FormFixture f;
    f.chemicals.push_back(f.NitrousOxide());
    CMolForm& form = f.Open();
    form.OnNewChemical();
    EXPECT_TRUE(form.GetCurrentChemical().empty());
    // These are the reference file, CAS number, mass, both alarm levels, product, standard
    // deviations, TO-16 limit, and M and N. The region fields are not among them, as they go back
    // to "0." and not to an empty text.
    for (int id : {147, 148, 174, 149, 150, 165, 166, 1114, 167, 168}) EXPECT_TRUE(f.Text(id).isEmpty()) << id;
    EXPECT_EQ(f.Text(CMolForm::IDC_REGION_START), "0.");
    EXPECT_EQ(f.Lines(CMolForm::IDC_REGIONS).size(), 0);
    EXPECT_TRUE(f.Checked(CMolForm::IDC_USER_DEFINED) && f.Enabled(CMolForm::IDC_USER_DEFINED));
    EXPECT_FALSE(f.Enabled(CMolForm::IDC_UNMODIFIED));
    EXPECT_EQ(FocusedControl(&form), 146);
    // The stored chemical was kept as it was.
    EXPECT_EQ(f.Active(), 1);

    // The values must pass the checks made on storing: a warning (150) of 1 below a trigger (149)
    // of 2, and M (167) not above N (168).
    const std::pair<int, const char*> values[] = {{147, "/ref/own.spc"}, {148, "1-2-3"}, {174, "30"}, {165, "120"},
                                                  {166, "3"}, {1114, "0"}, {150, "1"}, {149, "2"}, {167, "1"},
                                                  {168, "2"}, {175, "900"}, {177, "950"}};
    for (const auto& [id, text] : values) f.Edit(id)->setText(text);
    // The region has to be in the list before the chemical is added, since a chemical without
    // regions is refused.
    form.OnAddRegion();
    f.AddAs("Own gas");
    EXPECT_TRUE(f.box.recorder.BoxTexts().empty());
    const CPreliminaryClsSetup& own = f.chemicals.back();
    EXPECT_EQ(own.GetName(), "Own gas");
    EXPECT_EQ(own.GetCasNumber(), "1-2-3");
    EXPECT_EQ(own.GetReferenceCpl(), 120.0f);
    EXPECT_EQ(own.GetDatabaseStatus(), CMolSetup::kNotInDatabase);
    ASSERT_EQ(own.GetRegions().size(), 1u);
    // Right after the add the entry holds only its limits; -1 means that it is not tied to a place
    // in the region list.
    EXPECT_EQ(own.GetRegions()[0].GetRegionIndex(), -1);
}

TEST(MolForm, TheDeletionChoiceIsWrittenAtEachClick)
{
    FormFixture f;
    // Stored before the form is built, so the box starts unchecked whatever an earlier test left
    // behind.
    WriteProfileInt("ClsSetup", "DeleteRegionsNotProcessedForConcentration", 0);
    CMolForm& form = f.Open();
    auto* box = form.Control<QCheckBox>(CMolForm::IDC_DELETE_UNPROCESSED);
    EXPECT_FALSE(box->isChecked());
    box->click();
    EXPECT_TRUE(form.GetDeleteUnprocessedRegions());
    // The default given is the opposite of the value expected, here and after the second click, so
    // a setting that was never written would fail. The form is not accepted in between: the click
    // alone writes it.
    EXPECT_EQ(GetProfileInt("ClsSetup", "DeleteRegionsNotProcessedForConcentration", 0), 1);
    box->click();
    EXPECT_EQ(GetProfileInt("ClsSetup", "DeleteRegionsNotProcessedForConcentration", 1), 0);
}

} // namespace
