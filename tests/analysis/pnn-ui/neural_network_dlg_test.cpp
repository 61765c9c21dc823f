// The neural-network setup dialog over the demo station's neural-network database: database
// states, adding and deleting chemicals and weight files with their refusals, the commit of the
// chemical on display, and the dialog as the setup's editor.
#include "analysis/pnn/ui/neural_network_dlg.h"

#include "core/util/data_sources.h"
#include "platform/settings_store.h"
#include "processing/cls_setup/reference_library_path.h"

#include "tests/plotting/text/text_test_support.h"
#include "tests/support-qt/modal_dialogs.h"
#include "tests/support/reference_library_root.h"
#include "tests/support/test_support.h"

#include <QComboBox>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {
// Copies the row texts in display order, so comparisons against it check the sorting as well as
// the content.
QStringList ListItems(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

// The sandbox is a member, so it exists before SetUp changes the library root, and its recorder
// collects the message boxes the tests read through Boxes().
class NeuralNetworkDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a station without the
        // database fails here with a reason and not in the middle of a dialog test.
        ASSERT_TRUE(QFileInfo(QString::fromStdString(GetDataSourcePath(kNeuralNetworkDataSource))).isFile())
            << "the demo neural-network database is made by the build";
        ASSERT_TRUE(SetReferenceLibraryRoot(SORVANE_DEMO_LIBRARY_DIR));
        root = GetReferenceLibraryRoot();
        // The names are appended without a separator, so the root must already end in one.
        methane1 = root + "pnn/methane_1306.pnn";
        methane2 = root + "pnn/methane_3017.pnn";
    }
    // The chemicals are assigned before show(), because the tests look at the filled lists as soon
    // as Open returns. show() does not block, so the test can then call the handlers directly.
    std::unique_ptr<CNeuralNetworkDlg> Open(const std::vector<CNeuralNetworkMolSetup>& chemicals)
    {
        auto dialog = std::make_unique<CNeuralNetworkDlg>();
        dialog->chemicals = chemicals;
        dialog->show();
        return dialog;
    }
    static CNeuralNetworkMolSetup Chemical(const std::string& name, std::vector<std::string> files)
    {
        CNeuralNetworkMolSetup c;
        c.name = name;
        c.weightFiles = std::move(files);
        return c;
    }
    // Boxes accumulate over a test. A step that expects an exact list has to clear the recorder
    // first if earlier steps may have raised one.
    std::vector<std::string> Boxes() const { return box.recorder.BoxTexts(); }

    CTestSandbox box;
    std::string root, methane1, methane2;
};
} // namespace

// The cases fix what the comparison with the database looks at. The order of the files does not
// matter, but their number, repeats and letter case do. A chemical name that is not matched
// exactly counts as user defined, whatever its files are.
TEST_F(NeuralNetworkDlgTest, DatabaseStatesOfAChemicalsWeightFiles)
{
    CNeuralNetworkDlg dialog;
    std::string upper = methane1;
    // The 12 is the length of methane_1306, so the folder and the extension keep their case and
    // the file name alone differs.
    upper.replace(upper.find("methane_1306"), 12, "METHANE_1306");
    struct Case {
        const char* what;
        CNeuralNetworkMolSetup chemical;
        int state;
    } cases[] = {
        {"both files", Chemical("Methane", {methane1, methane2}), CNeuralNetworkMolSetup::kUnmodifiedDatabase},
        {"both, other order", Chemical("Methane", {methane2, methane1}), CNeuralNetworkMolSetup::kUnmodifiedDatabase},
        {"one replaced", Chemical("Methane", {methane1, root + "pnn/other.pnn"}), CNeuralNetworkMolSetup::kModifiedDatabase},
        {"one added", Chemical("Methane", {methane1, methane2, root + "pnn/nitric_oxide_1876.pnn"}),
         CNeuralNetworkMolSetup::kModifiedDatabase},
        {"one twice", Chemical("Methane", {methane1, methane1}), CNeuralNetworkMolSetup::kModifiedDatabase},
        {"name in another case", Chemical("Methane", {upper, methane2}), CNeuralNetworkMolSetup::kModifiedDatabase},
        {"no files", Chemical("Methane", {}), CNeuralNetworkMolSetup::kModifiedDatabase},
        {"single file", Chemical("Nitric oxide", {root + "pnn/nitric_oxide_1876.pnn"}),
         CNeuralNetworkMolSetup::kUnmodifiedDatabase},
        {"unknown", Chemical("Freon 12", {methane1}), CNeuralNetworkMolSetup::kUserDefined},
        {"name case differs", Chemical("methane", {methane1, methane2}), CNeuralNetworkMolSetup::kUserDefined},
    };
    for (Case& c : cases) {
        // Starting from -1 shows whether the call wrote the state, and keeps a value left from
        // construction from passing.
        c.chemical.databaseState = -1;
        // The return value is not the verdict: it is true for modified and unknown chemicals too,
        // and the state is read from the field.
        EXPECT_TRUE(dialog.DetermineDatabaseState(c.chemical)) << c.what;
        EXPECT_EQ(c.chemical.databaseState, c.state) << c.what;
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(NeuralNetworkDlgTest, OpeningListsTheMoleculesAndShowsTheFirstChemical)
{
    // Both the chemicals and Methane's files are given out of alphabetical order, so the later
    // checks show that the dialog sorts them for display.
    auto dialog = Open({Chemical("Methane", {methane2, methane1}), Chemical("Freon 12", {root + "f12.pnn"})});
    QComboBox* combo = dialog->MoleculeCombo();
    QStringList molecules;
    for (int i = 0; i < combo->count(); ++i) molecules << combo->itemText(i);
    // The database's molecules come first. Freon 12, known from the setup alone, follows them
    // although it would sort between Carbon monoxide and Hydrogen chloride.
    EXPECT_EQ(molecules, (QStringList{"Carbon monoxide", "Hydrogen chloride", "Methane", "Nitric oxide",
                                      "Nitrous oxide", "Freon 12"}));
    EXPECT_EQ(ListItems(dialog->ChemicalList()), (QStringList{"Freon 12", "Methane"}));
    // The first chemical of the (sorted) list is on display.
    EXPECT_EQ(dialog->GetCurrentChemical(), "Freon 12");
    EXPECT_EQ(dialog->GetCheckedStateRadio(), CNeuralNetworkDlg::kUserDefined);
    // The argument is a row of the sorted list, not an index into the setup: Methane is row 1 here
    // but was passed in as element 0.
    dialog->OnSelectChemical(1);
    EXPECT_EQ(dialog->GetCurrentChemical(), "Methane");
    EXPECT_EQ(dialog->GetCheckedStateRadio(), CNeuralNetworkDlg::kUnmodifiedDatabase);
    EXPECT_EQ(ListItems(dialog->WeightList()), (QStringList{QString::fromStdString(methane1), QString::fromStdString(methane2)}));
    EXPECT_TRUE(Boxes().empty());
    ASSERT_TRUE(SaveArtifact(dialog->grab().toImage(), "neural_network_dialog.png"));
}

TEST_F(NeuralNetworkDlgTest, ADatabaseMoleculeProposesItsFilesUntilAdded)
{
    auto dialog = Open({});
    EXPECT_FALSE(dialog->Controls().Get<QPushButton>(CNeuralNetworkDlg::kDelete)->isEnabled());
    QComboBox* combo = dialog->MoleculeCombo();
    // Choosing a molecule fills the weight list as a proposal. The setup stays empty and no state
    // radio is checked (0) until OnAdd commits it.
    dialog->OnSelectMolecule(combo->findText("Methane"));
    EXPECT_EQ(ListItems(dialog->WeightList()), (QStringList{QString::fromStdString(methane1), QString::fromStdString(methane2)}));
    EXPECT_TRUE(dialog->chemicals.empty());
    EXPECT_EQ(dialog->GetCheckedStateRadio(), 0);
    dialog->OnAdd();
    ASSERT_EQ(dialog->chemicals.size(), 1u);
    EXPECT_EQ(dialog->chemicals[0].databaseState, CNeuralNetworkMolSetup::kUnmodifiedDatabase);
    EXPECT_EQ(dialog->GetCheckedStateRadio(), CNeuralNetworkDlg::kUnmodifiedDatabase);
    EXPECT_TRUE(dialog->Controls().Get<QPushButton>(CNeuralNetworkDlg::kDelete)->isEnabled());

    // A third file makes it modified once it is committed.
    dialog->SetWeightFileChooser([&] { return std::vector<std::string>{root + "pnn/extra.pnn"}; });
    // The chooser stands in for the file dialog. The new file is added to the two on display, and
    // accept() then writes the three back and works out the state again.
    dialog->OnAddWeightFiles();
    dialog->accept();
    EXPECT_EQ(dialog->chemicals[0].weightFiles.size(), 3u);
    EXPECT_EQ(dialog->chemicals[0].databaseState, CNeuralNetworkMolSetup::kModifiedDatabase);
}

// Covers the limits on names and paths from both sides: 31 characters are refused and 30 accepted,
// and a path of 260 bytes is refused. A refusal must leave the list of chemicals as it was.
TEST_F(NeuralNetworkDlgTest, AddRefusesEmptyLongAndDuplicateNames)
{
    auto dialog = Open({Chemical("Methane", {methane1, methane2})});
    struct Case {
        QString text;
        std::string message;
    } cases[] = {
        {"", "No chemicals have been selected to add"},
        {"   ", "No chemicals have been selected to add"},
        {QString(31, 'a'), "Chemical name is too long.\nPlease limit to 30 characters."},
        {"Methane", "Methane has already been added."},
    };
    for (const Case& c : cases) {
        // Cleared per case so that the comparison below means exactly one message for this
        // attempt. The blank text gives the same message as the empty one.
        box.recorder.Clear();
        dialog->MoleculeCombo()->setEditText(c.text);
        dialog->OnAdd();
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.message}) << c.message;
        EXPECT_EQ(dialog->chemicals.size(), 1u);
    }
    // A weight-file path the setup file cannot keep (over 259 bytes) is refused.
    box.recorder.Clear();
    dialog->OnNewChemical();
    // Padded to exactly 260 bytes, one over the limit. The subtraction is unsigned, so the root
    // has to be shorter than 260 bytes.
    const std::string longPath = root + std::string(260 - root.size(), 'p');
    // The long path comes first in the selection, which shows that refusing it does not drop the
    // files after it.
    dialog->SetWeightFileChooser([&] { return std::vector<std::string>{longPath, root + "ok.pnn"}; });
    dialog->OnAddWeightFiles();
    EXPECT_EQ(ListItems(dialog->WeightList()), QStringList{QString::fromStdString(root + "ok.pnn")});
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("Paths are limited to 259 characters."), std::string::npos);
    // Thirty characters are accepted as a user-defined chemical with the files on display.
    box.recorder.Clear();
    dialog->OnNewChemical();
    // A new chemical counts as user defined even before it has a name or files.
    EXPECT_EQ(dialog->GetCheckedStateRadio(), CNeuralNetworkDlg::kUserDefined);
    dialog->SetWeightFileChooser([&] { return std::vector<std::string>{root + "u.pnn"}; });
    dialog->OnAddWeightFiles();
    dialog->MoleculeCombo()->setEditText(QString(30, 'b'));
    dialog->OnAdd();
    EXPECT_TRUE(Boxes().empty());
    // The addition goes to the end of the setup, behind Methane at index 0.
    ASSERT_EQ(dialog->chemicals.size(), 2u);
    EXPECT_EQ(dialog->chemicals[1].databaseState, CNeuralNetworkMolSetup::kUserDefined);
}

// Removing the last weight file is allowed. The refusal comes when the chemical would be
// committed, by selecting another one or by accepting the dialog.
TEST_F(NeuralNetworkDlgTest, AChemicalWithoutWeightFilesCannotBeLeft)
{
    auto dialog = Open({Chemical("Methane", {methane1, methane2}), Chemical("Nitric oxide", {root + "pnn/nitric_oxide_1876.pnn"})});
    // Row 0 is Methane because it sorts before Nitric oxide.
    dialog->OnSelectChemical(0);
    ASSERT_EQ(dialog->GetCurrentChemical(), "Methane");
    // Deleting weight files needs a selection.
    dialog->WeightList()->clearSelection();
    dialog->OnDeleteWeightFiles();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"No weight files have been selected to delete."});
    dialog->WeightList()->selectAll();
    dialog->OnDeleteWeightFiles();
    // Drops the message about the missing selection, so that the next check sees just the one
    // raised by leaving the chemical.
    box.recorder.Clear();
    dialog->OnSelectChemical(1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "No weight files were selected for the chemical Methane.\nPlease select at least one weight "
                           "file and try again."});
    // The refused change has to be undone in three places: the chemical on display, the current
    // row of the list and the combo text. If one were missed, the controls would name different
    // chemicals.
    EXPECT_EQ(dialog->GetCurrentChemical(), "Methane");
    EXPECT_EQ(dialog->ChemicalList()->currentItem()->text(), "Methane");
    EXPECT_EQ(dialog->MoleculeCombo()->currentText(), "Methane");
    // OK is refused the same way.
    dialog->accept();
    // A successful accept() would have hidden the dialog, so being visible shows that it was
    // refused.
    EXPECT_TRUE(dialog->isVisible());
}

// The order of the setup is the order in dialog->chemicals, not that of the sorted list.
// Committing an untouched chemical keeps its place, while a changed one is taken out and put at
// the end, so the same three chemicals are opened twice to compare.
TEST_F(NeuralNetworkDlgTest, AChangedChemicalMovesLastAndAnUnchangedOneStays)
{
    const std::string no = root + "pnn/nitric_oxide_1876.pnn", co = root + "pnn/carbon_monoxide_2143.pnn";
    auto unchanged = Open({Chemical("Methane", {methane1, methane2}), Chemical("Nitric oxide", {no}),
                           Chemical("Carbon monoxide", {co})});
    // Methane, the first of the setup (the list is sorted).
    const auto rowOf = [](CNeuralNetworkDlg& d, const char* name) {
        return d.ChemicalList()->row(d.ChemicalList()->findItems(name, Qt::MatchExactly).value(0));
    };
    unchanged->OnSelectChemical(rowOf(*unchanged, "Methane"));
    unchanged->accept();
    std::vector<std::string> names;
    for (const auto& c : unchanged->chemicals) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Methane", "Nitric oxide", "Carbon monoxide"}));

    auto changed = Open({Chemical("Methane", {methane1, methane2}), Chemical("Nitric oxide", {no}),
                         Chemical("Carbon monoxide", {co})});
    changed->OnSelectChemical(rowOf(*changed, "Methane"));
    changed->WeightList()->clearSelection();
    // Item 1 is methane_3017, as the files are listed in sorted order. The selection is cleared
    // first so that no other file is deleted with it.
    changed->WeightList()->item(1)->setSelected(true);
    changed->OnDeleteWeightFiles();
    changed->accept();
    names.clear();
    for (const auto& c : changed->chemicals) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Nitric oxide", "Carbon monoxide", "Methane"}));
    EXPECT_EQ(changed->chemicals[2].weightFiles, std::vector<std::string>{methane1});
    // One of the database's two files is left, which makes the chemical modified and not user
    // defined.
    EXPECT_EQ(changed->chemicals[2].databaseState, CNeuralNetworkMolSetup::kModifiedDatabase);
}

// The combo keeps the database's molecules whatever is deleted, but a user-defined name is there
// just because the setup has it, so it goes with its chemical.
TEST_F(NeuralNetworkDlgTest, DeletingAUserDefinedChemicalDropsItFromTheCombo)
{
    auto dialog = Open({Chemical("Freon 12", {root + "f12.pnn"}), Chemical("Methane", {methane1, methane2})});
    EXPECT_GE(dialog->MoleculeCombo()->findText("Freon 12"), 0);
    dialog->OnSelectChemical(0);
    dialog->OnDelete();
    EXPECT_LT(dialog->MoleculeCombo()->findText("Freon 12"), 0);
    EXPECT_EQ(ListItems(dialog->ChemicalList()), QStringList{"Methane"});
    // The one now at that position is on display.
    EXPECT_EQ(dialog->GetCurrentChemical(), "Methane");
    // No selection is made in between: Delete acts on the chemical that moved into the freed
    // position.
    dialog->OnDelete();
    // A database chemical stays in the combo; with none left Delete is disabled.
    EXPECT_GE(dialog->MoleculeCombo()->findText("Methane"), 0);
    EXPECT_TRUE(dialog->chemicals.empty());
    EXPECT_FALSE(dialog->Controls().Get<QPushButton>(CNeuralNetworkDlg::kDelete)->isEnabled());
    // With no current row Delete has nothing to work on and says so. The handler is called
    // directly, since the disabled button could not be clicked. The exact list below also shows
    // that the two deletions before raised no box.
    dialog->ChemicalList()->setCurrentRow(-1);
    dialog->OnDelete();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"No chemicals have been selected to delete."});
}

TEST_F(NeuralNetworkDlgTest, WithoutTheDatabaseTheDialogSaysSoAndKeepsTheChemicals)
{
    // Points the data-source folder at the sandbox, where no database file exists. This must come
    // before the dialog opens, since the failure is expected as soon as Open returns.
    WriteMachineProfileString(kDataSourcesSection, kDataSourcesFolderEntry, box.Dir());
    auto dialog = Open({Chemical("Methane", {methane1, methane2})});
    // Fatal, because front() on an empty list would be undefined behaviour.
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().front(), "Unable to open the Neural Network database file.\nMake sure no other application has the "
                               "file open and the proper drivers are installed.");
    EXPECT_EQ(ListItems(dialog->ChemicalList()), QStringList{"Methane"});
    // Nothing was created in its place.
    EXPECT_FALSE(QFileInfo(QString::fromStdString(box.Path("neuralnet_database32.sqlite"))).exists());
}

// Runs the dialog the way the setup does, modally and through an editor function. Accepting
// returns true and replaces the chemicals, while closing the window returns false and leaves them
// alone.
TEST_F(NeuralNetworkDlgTest, TheDialogIsTheSetupsEditor)
{
    const CNeuralNetworkInfo::Editor editor = &CNeuralNetworkDlg::EditChemicals;
    CNeuralNetworkInfo info;
    info.chemicals = {Chemical("Methane", {methane1, methane2})};
    // The action is registered before Edit is called, because Edit does not return until the modal
    // dialog has closed.
    WhenModalOpens([](QWidget* modal) {
        auto* dialog = qobject_cast<CNeuralNetworkDlg*>(modal);
        // A fatal assertion here leaves just this lambda and not the test.
        ASSERT_NE(dialog, nullptr);
        // Deletes Methane, the chemical on display, without selecting it. Accepting an empty list
        // is allowed, although a chemical without weight files is not.
        dialog->OnDelete();
        dialog->accept();
    });
    EXPECT_TRUE(info.Edit(&editor));
    EXPECT_TRUE(info.chemicals.empty());
    WhenModalOpens([](QWidget* modal) { modal->close(); });
    info.chemicals = {Chemical("Methane", {methane1, methane2})};
    EXPECT_FALSE(info.Edit(&editor));
    EXPECT_EQ(info.chemicals.size(), 1u);
}
