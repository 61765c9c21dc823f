// The role grid dialog on a small database: the grid as opened, typing roles into the
// selected block, the grid confirmed, and adding and deleting chemicals.
#include "setup/chemical-setup/interferent_dialog.h"

#include "core/util/number_format.h"
#include "plotting/widgets/grid_edit.h"
#include "tests/setup/chemical-setup/setup_dialog_fixture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

namespace {

struct GridFixture : SetupDialogFixture {
    // A member of the derived fixture, so it is destroyed before the lists, parameters and
    // database of the base that it works on.
    std::unique_ptr<CInterferentDialog> dialog;

    GridFixture()
    {
        regions = {{1000, 1050}, {2000, 2050}, {2190, 2260}};
        CPreliminaryClsSetup benzene("Benzene", "71-43-2", 78.114f, root + "RefFile/benzene.dat", 40.0f, 20.0f, {},
                                     250.0f, 4.5f, 2, 3, 0.0f, 0);
        // The third value is the index into the region list above, so it must agree with the
        // limits: 2190 to 2260 is entry 2.
        benzene.GetRegions() = {{1000, 1050, 0, "C"}, {2000, 2050, 1, "C"}, {2190, 2260, 2, "I"}};
        // The entries were written straight through the reference, so the analyte flag has to be
        // brought in line with their roles afterwards.
        benzene.UpdateAnalyteFlag();
        chemicals.push_back(benzene);
        chemicals.push_back(NitrousOxide({{2190, 2260, 2, "C"}}));
        // Stands for a chemical of the user's own: no CAS number, a mass of zero, and a name the
        // database does not have.
        CPreliminaryClsSetup own("Own gas", "", 0.0f, "/ref/own.spc", 0.0f, 0.0f, {}, 80.0f, 3.0f, 5, 5, 0.0f, 2);
        own.GetRegions() = {{2000, 2050, 1, "I"}};
        chemicals.push_back(own);
    }

    // The dialog is shown and not run with exec, so control returns to the test, which calls the
    // handlers itself.
    CInterferentDialog& Open()
    {
        dialog = std::make_unique<CInterferentDialog>(parameters, database);
        dialog->SetLists(&chemicals, &regions);
        EXPECT_TRUE(dialog->OnInitDialog());
        dialog->show();
        return *dialog;
    }
    QTableWidget* Grid() const { return dialog->Grid(); }
    // A cell without an item reads as an empty text, so the tests need not tell a missing item
    // from a cleared one.
    QString Cell(int row, int column) const
    {
        const QTableWidgetItem* item = Grid()->item(row, column);
        return item ? item->text() : QString();
    }
    QStringList Row(int row) const
    {
        QStringList cells;
        for (int column = 0; column < Grid()->columnCount(); ++column) cells << Cell(row, column);
        return cells;
    }
    QLineEdit* Edit(int id) const { return dialog->Control<QLineEdit>(id); }
    QComboBox* Combo(int id) const { return dialog->Control<QComboBox>(id); }
    QListWidget* List() const { return dialog->Control<QListWidget>(CInterferentDialog::IDC_SELECTED_CHEMICALS); }
    // The old selection goes first, so the block is the only one. Bottom and right are included:
    // 0, 0, 2, 1 covers six cells.
    void SelectBlock(int top, int left, int bottom, int right)
    {
        Grid()->clearSelection();
        Grid()->setRangeSelected(QTableWidgetSelectionRange(top, left, bottom, right), true);
    }
    // Keys go to the edit field, not to the grid; the dialog carries a typed role over to the
    // selected cells.
    void Type(const char* keys) { QTest::keyClicks(dialog->GridEdit(), keys); }
    // Only the name is set. The other fields stay as they are, and the added chemical takes its
    // values from them.
    void AddAs(const QString& name)
    {
        Combo(CInterferentDialog::IDC_CHEMICALS)->setEditText(name);
        dialog->OnAddInterferant();
    }
    // A name that is not found gives -1, which fails the check; the first entry is then returned
    // so that the index stays valid. The list must therefore hold at least one chemical.
    const CPreliminaryClsSetup& Active(const std::string& name) const
    {
        const int at = FindActiveChemical(chemicals, name);
        EXPECT_GE(at, 0) << name;
        return chemicals[static_cast<std::size_t>(std::max(at, 0))];
    }
};

TEST(InterferentDialog, OpensWithARowPerChemicalAndTheirRolesInTheRegionColumns)
{
    GridFixture f;
    CInterferentDialog& dialog = f.Open();
    // The row and column counts are asserted because the checks below read cells and headers by
    // fixed index.
    ASSERT_EQ(f.Grid()->rowCount(), 3);
    ASSERT_EQ(f.Grid()->columnCount(), 3);
    EXPECT_EQ(dialog.GetRowName(0), "Benzene");
    EXPECT_EQ(dialog.GetRowName(2), "Own gas");
    EXPECT_EQ(f.Grid()->horizontalHeaderItem(0)->text(), "1000.00\n1050.00");
    EXPECT_EQ(f.Row(0), (QStringList{"C", "C", "I"}));
    EXPECT_EQ(f.Row(1), (QStringList{"", "", "C"}));
    EXPECT_EQ(f.Row(2), (QStringList{"", "I", ""}));
    EXPECT_EQ(f.Grid()->verticalHeader()->width(), 200);
    EXPECT_EQ(f.Grid()->horizontalHeader()->sectionSize(0), 46);
    EXPECT_EQ(f.List()->count(), 3);
    EXPECT_EQ(f.List()->selectedItems().front()->text(), "Benzene");
    EXPECT_EQ(dialog.GetCurrentChemical(), "Benzene");
    // The user-defined chemical joins the database's names.
    EXPECT_GE(f.Combo(CInterferentDialog::IDC_CHEMICALS)->findText("Own gas"), 0);
    // The fields belong to Benzene, the first chemical, which is the current one on opening.
    EXPECT_EQ(f.Edit(CInterferentDialog::IDC_PRODUCT)->text(), "250.00");
    EXPECT_EQ(f.Edit(CInterferentDialog::IDC_STANDARD_DEVIATIONS)->text(), "4.50");
    EXPECT_TRUE(dialog.Control<QRadioButton>(CInterferentDialog::IDC_UNMODIFIED)->isChecked());
    EXPECT_EQ(FocusedControl(&dialog), 200);
    EXPECT_TRUE(f.box.recorder.BoxTexts().empty());
}

// An accepted key fills the whole selected block and marks the dialog as modified; a refused one
// gives a message and leaves both the grid and the modified state alone.
TEST(InterferentDialog, TypedRolesFillTheSelectedBlockOrAreRefused)
{
    struct Case {
        int top, left, bottom, right;  // the block; top -1: nothing selected
        const char* keys;
        std::string message;
        std::vector<QStringList> rows;  // the grid afterwards
    };
    // The three rows as the grid opens. A case names only the rows it changes in full and repeats
    // these for the rest.
    const QStringList r0 = {"C", "C", "I"}, r1 = {"", "", "C"}, r2 = {"", "I", ""};
    const Case cases[] = {
        {1, 0, 1, 0, "c", "", {r0, {"C", "", "C"}, r2}},
        {1, 0, 1, 0, "x", "Invalid entry: Please enter either a:\nC for concentration \n         or\nI for interferrant.",
         {r0, r1, r2}},
        {0, 2, 0, 2, " ", "", {{"C", "C", ""}, r1, r2}},
        {0, 0, 2, 1, "I", "", {{"I", "I", "I"}, {"I", "I", "C"}, {"I", "I", ""}}},
        {-1, 0, 0, 0, "C", "No cell selected.", {r0, r1, r2}},
        // Each key replaces the one before: the last one counts.
        {2, 2, 2, 2, "ci", "", {r0, r1, {"", "I", "I"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // Each case gets its own dialog, so the roles typed in one do not show in the next.
        GridFixture f;
        CInterferentDialog& dialog = f.Open();
        if (c.top >= 0)
            f.SelectBlock(c.top, c.left, c.bottom, c.right);
        else
            f.Grid()->clearSelection();
        f.Type(c.keys);
        EXPECT_EQ(f.box.recorder.BoxTexts(),
                  c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        for (int row = 0; row < 3; ++row) EXPECT_EQ(f.Row(row), c.rows[row]) << row;
        EXPECT_EQ(dialog.IsModified(), c.message.empty());
        if (c.top >= 0) {
            EXPECT_EQ(FocusedControl(&dialog), 200);
            // The text is left selected, so the next key replaces it. That is how "ci" passes the
            // check for a single character and ends as I.
            EXPECT_TRUE(FocusedTextSelected(&dialog));
        }
    }
}

TEST(InterferentDialog, MoreThanOneCharacterIsRefused)
{
    GridFixture f;
    CInterferentDialog& dialog = f.Open();
    f.SelectBlock(1, 0, 1, 0);
    dialog.GridEdit()->setText("I");
    dialog.GridEdit()->deselect();
    dialog.GridEdit()->end(false);
    f.Type("I");
    EXPECT_EQ(f.box.recorder.BoxTexts(), std::vector<std::string>{"Please enter only one character: 'C' or 'I'"});
    EXPECT_EQ(f.Cell(1, 0), "");
    EXPECT_TRUE(FocusedTextSelected(&dialog));
}

TEST(InterferentDialog, UpAndDownFollowTheChemicalOfTheRow)
{
    GridFixture f;
    CInterferentDialog& dialog = f.Open();
    QTest::keyClick(dialog.GridEdit(), Qt::Key_Down);
    EXPECT_EQ(dialog.GetCurrentChemical(), "Nitrous oxide");
    EXPECT_EQ(f.List()->selectedItems().front()->text(), "Nitrous oxide");
    EXPECT_EQ(f.Edit(CInterferentDialog::IDC_PRODUCT)->text(), "100.00");
    // Moving sideways changes the column only; the row, and with it the chemical, stays.
    QTest::keyClick(dialog.GridEdit(), Qt::Key_Right);
    EXPECT_EQ(f.Grid()->currentColumn(), 1);
    EXPECT_EQ(dialog.GetCurrentChemical(), "Nitrous oxide");
    // Leaving a chemical stores what the fields hold for it.
    f.Edit(CInterferentDialog::IDC_STANDARD_DEVIATIONS)->setText("5");
    // Moving from row 1 to row 2 is what stores the typed 5 for Nitrous oxide.
    QTest::keyClick(dialog.GridEdit(), Qt::Key_Down);
    EXPECT_EQ(dialog.GetCurrentChemical(), "Own gas");
    EXPECT_EQ(f.Active("Nitrous oxide").GetDetectionLimitFactor(), 5.0f);
    // The mass comes through the store in full, not cut to two decimals.
    EXPECT_EQ(f.Active("Nitrous oxide").GetMolecularMass(), 44.013f);
}

// Emptying the middle column leaves the region 2000 to 2050 without a role, so accept drops it and
// the list goes from three regions to two. The region at 2190 moves from index 2 to 1, and the
// entries that point to it must follow.
TEST(InterferentDialog, OkRebuildsTheEntriesFromTheGridAndDropsUnusedRegions)
{
    GridFixture f;
    CInterferentDialog& dialog = f.Open();
    f.SelectBlock(0, 1, 2, 1);
    f.Type(" ");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(f.regions.size(), 2u);
    EXPECT_EQ(f.regions[1].GetStart(), 2190.0f);
    ASSERT_EQ(f.chemicals.size(), 3u);
    // Looked up only after accept, which rebuilds the entries.
    const CPreliminaryClsSetup& benzene = f.Active("Benzene");
    ASSERT_EQ(benzene.GetRegions().size(), 2u);
    EXPECT_EQ(benzene.GetRegions()[1].GetRegionIndex(), 1);
    EXPECT_EQ(benzene.GetRegions()[1].GetRole(), "I");
    // One database region fewer: compared again, no longer the database's.
    EXPECT_EQ(benzene.GetDatabaseStatus(), CMolSetup::kChangedFromDatabase);
    EXPECT_EQ(f.Active("Nitrous oxide").GetRegions()[0].GetRegionIndex(), 1);
    // Its region index changed from 2 to 1, yet it still equals the database's chemical: the index
    // does not count in the comparison.
    EXPECT_EQ(f.Active("Nitrous oxide").GetDatabaseStatus(), CMolSetup::kSameAsDatabase);
    // Its only role stood in the emptied column. The chemical itself stays in the list, with no
    // regions.
    EXPECT_TRUE(f.Active("Own gas").GetRegions().empty());
    EXPECT_FALSE(f.Active("Own gas").IsAnalyte());
}

// The product and factor are typed while Benzene is still current, and the add must give them to
// the new chemical without storing them for Benzene as well.
TEST(InterferentDialog, AUserDefinedInterferentJoinsTheGridAndTheNames)
{
    GridFixture f;
    CInterferentDialog& dialog = f.Open();
    // The fields now speak for the new chemical; benzene keeps what it had.
    f.Edit(CInterferentDialog::IDC_PRODUCT)->setText("123");
    f.Edit(CInterferentDialog::IDC_STANDARD_DEVIATIONS)->setText("2");
    f.AddAs("Own vapour");
    EXPECT_TRUE(f.box.recorder.BoxTexts().empty());
    ASSERT_EQ(f.Grid()->rowCount(), 4);
    EXPECT_EQ(dialog.GetRowName(3), "Own vapour");
    EXPECT_EQ(f.Grid()->currentRow(), 3);
    EXPECT_EQ(dialog.GetCurrentChemical(), "Own vapour");
    EXPECT_GE(f.Combo(CInterferentDialog::IDC_CHEMICALS)->findText("Own vapour"), 0);
    const CPreliminaryClsSetup& added = f.Active("Own vapour");
    // Nothing was entered for these values in the test; they are what a chemical with a free name
    // starts with.
    EXPECT_EQ(added.GetMValue(), 5);
    EXPECT_EQ(added.GetNValue(), 5);
    EXPECT_EQ(added.GetMolecularMass(), 0.0f);
    EXPECT_EQ(added.GetCasNumber(), "");
    EXPECT_EQ(added.GetReferenceCpl(), 123.0f);
    EXPECT_EQ(added.GetDatabaseStatus(), CMolSetup::kNotInDatabase);
    EXPECT_TRUE(dialog.Control<QRadioButton>(CInterferentDialog::IDC_USER_DEFINED)->isChecked());
    EXPECT_EQ(f.Active("Benzene").GetReferenceCpl(), 250.0f);

    // The new chemical is row 3, below the three opened ones.
    f.SelectBlock(3, 0, 3, 0);
    f.Type("i");
    dialog.accept();
    // Checked again because accept stores fields too, and 123 must not reach Benzene by that way
    // either.
    EXPECT_EQ(f.Active("Benzene").GetReferenceCpl(), 250.0f);
    ASSERT_EQ(f.Active("Own vapour").GetRegions().size(), 1u);
    EXPECT_EQ(f.Active("Own vapour").GetRegions()[0].GetRole(), "I");
}

// Choosing a name only fills the fields. The chemical is not part of the setup until it is added,
// so until then the list has no selection and the status buttons are off.
TEST(InterferentDialog, ADatabaseInterferentTakesItsRow)
{
    GridFixture f;
    CInterferentDialog& dialog = f.Open();
    auto* names = f.Combo(CInterferentDialog::IDC_CHEMICALS);
    names->setCurrentIndex(names->findText("Toluene"));
    // Setting the index from code does not send the combo box's activated signal, so the handler
    // is called directly.
    dialog.OnSelEndOkChemicals();
    EXPECT_EQ(f.Edit(CInterferentDialog::IDC_REFERENCE_FILE)->text().toStdString(), f.root + "RefFile/toluene.dat");
    EXPECT_EQ(f.Edit(CInterferentDialog::IDC_PRODUCT)->text(), "100.00");
    EXPECT_EQ(f.Edit(CInterferentDialog::IDC_STANDARD_DEVIATIONS)->text(), "6.00");
    EXPECT_TRUE(f.List()->selectedItems().isEmpty());
    EXPECT_FALSE(dialog.Control<QRadioButton>(CInterferentDialog::IDC_UNMODIFIED)->isEnabled());
    f.AddAs("Toluene");
    const CPreliminaryClsSetup& toluene = f.Active("Toluene");
    EXPECT_EQ(toluene.GetMolecularMass(), 1.0f);
    EXPECT_EQ(toluene.GetMValue(), 1);
    EXPECT_EQ(toluene.GetDatabaseStatus(), CMolSetup::kSameAsDatabase);
    // An added chemical begins with an empty row: its regions come from the roles typed into the
    // grid, not from the database.
    EXPECT_TRUE(toluene.GetRegions().empty());
}

// Names are compared without regard to case, and the message repeats the spelling typed: "own GAS"
// is refused because of "Own gas". A length of 31 is the first one over the limit.
TEST(InterferentDialog, AddInterferantRefusesNamesBlankTooLongOrListed)
{
    struct Case {
        std::string name;
        std::string message;
    };
    const Case cases[] = {
        {"  ", "No chemicals have been selected to add"},
        {std::string(31, 'x'), "Please enter no more than 30 characters for the chemical name."},
        {"Benzene", "Benzene has already been added."},
        {"own GAS", "own GAS has already been added."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridFixture f;
        CInterferentDialog& dialog = f.Open();
        f.AddAs(QString::fromStdString(c.name));
        EXPECT_EQ(f.box.recorder.BoxTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(FocusedControl(&dialog), 191);
        EXPECT_EQ(f.Grid()->rowCount(), 3);
    }
}

TEST(InterferentDialog, TheSixtyFifthChemicalIsRefused)
{
    GridFixture f;
    // Counting starts at 3 because the fixture already has three chemicals, so the list ends
    // exactly at the limit.
    for (int i = 3; i < CInterferentDialog::kMaxChemicals; ++i) {
        f.chemicals.push_back(f.NitrousOxide({}));
        f.chemicals.back().SetName("Gas " + std::to_string(i));
    }
    f.Open();
    // A name that is not in the list, so the refusal can come only from the count and not from the
    // check for duplicates.
    f.AddAs("Gas 64");
    EXPECT_EQ(f.box.recorder.BoxTexts(),
              std::vector<std::string>{"Unable to add chemical.\n\nThe maximum number of chemicals for setup has been "
                                       "reached."});
    EXPECT_EQ(f.Grid()->rowCount(), CInterferentDialog::kMaxChemicals);
    EXPECT_EQ(f.chemicals.size(), static_cast<std::size_t>(CInterferentDialog::kMaxChemicals));
}

TEST(InterferentDialog, DeletingTheOnlyChemicalLeavesOneEmptyRow)
{
    GridFixture f;
    // Leaves Benzene alone in the list, before the dialog sees it.
    f.chemicals.resize(1);
    CInterferentDialog& dialog = f.Open();
    auto* remove = dialog.Control<QPushButton>(CInterferentDialog::IDC_DELETE_INTERFERANT);
    EXPECT_TRUE(remove->isEnabled());
    dialog.OnDeleteInterferant();
    // The grid keeps one blank row when the last chemical goes. The row has no name, and accept
    // must not turn it into a chemical.
    ASSERT_EQ(f.Grid()->rowCount(), 1);
    EXPECT_EQ(dialog.GetRowName(0), "");
    EXPECT_EQ(f.Row(0), (QStringList{"", "", ""}));
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(f.List()->count(), 0);
    dialog.accept();
    EXPECT_TRUE(f.chemicals.empty());
    // Without chemicals no region has a role, so all three are dropped.
    EXPECT_TRUE(f.regions.empty());
}

TEST(InterferentDialog, ALoadedProductShowsInTheSelectedUnit)
{
    GridFixture f;
    CInterferentDialog& dialog = f.Open();
    auto* units = f.Combo(CInterferentDialog::IDC_PRODUCT_UNITS);
    units->setCurrentIndex(1);
    dialog.OnSelEndOkProductUnits();
    // The second unit shows a thousand times the stored value: 250 becomes 250000, in the notation
    // used after a unit change.
    EXPECT_EQ(f.Edit(CInterferentDialog::IDC_PRODUCT)->text().toStdString(), FormatEngineeringNotation(250e3, 4));
    f.List()->setCurrentRow(1);
    EXPECT_EQ(dialog.GetCurrentChemical(), "Nitrous oxide");
    // A chemical loaded while that unit is selected is scaled as well, 100 to 100000, but shown
    // with two decimals.
    EXPECT_EQ(f.Edit(CInterferentDialog::IDC_PRODUCT)->text(), "100000.00");
    // Switching back and forth and storing leaves the products as they were.
    units->setCurrentIndex(0);
    dialog.OnSelEndOkProductUnits();
    // Going back to the first row stores Nitrous oxide, and accept then stores Benzene, so both
    // products have been through the conversion. They are compared exactly, as a small drift would
    // count as a change.
    f.List()->setCurrentRow(0);
    dialog.accept();
    EXPECT_EQ(f.Active("Benzene").GetReferenceCpl(), 250.0f);
    EXPECT_EQ(f.Active("Nitrous oxide").GetReferenceCpl(), 100.0f);
    EXPECT_TRUE(f.box.recorder.BoxTexts().empty());
}

} // namespace
