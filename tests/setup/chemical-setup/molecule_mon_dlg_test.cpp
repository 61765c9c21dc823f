// The "Chemical Setup" dialog with its form and grid, and a CLS setup edited through all of
// them, written to a setup file and read back.
#include "setup/chemical-setup/molecule_mon_dlg.h"

#include "plotting/widgets/grid_edit.h"
#include "platform/user_questions.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls_setup/chemical_record_set.h"
#include "processing/cls_setup/cls_input.h"
#include "tests/support/cls_setup_editing.h"
#include "processing/spi/signal_processing_information.h"
#include "setup/chemical-setup/cls_setup_dialogs.h"
#include "setup/chemical-setup/interferent_dialog.h"
#include "setup/chemical-setup/mol_form.h"
#include "tests/setup/chemical-setup/setup_dialog_fixture.h"
#include "tests/support/shown_report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Each test keeps this fixture in scope longer than the dialog it opens, so the parameters and
// database handed to the dialog outlive it. Tests fill data before calling Open, which loads it
// once.
struct SetupFixture : SetupDialogFixture {
    CClsSetupDialogData data;

    std::unique_ptr<CMoleculeMonDlg> Open()
    {
        auto dialog = std::make_unique<CMoleculeMonDlg>(parameters, database);
        // The setup is loaded before OnInitDialog, so the controls are initialised with the
        // chemicals and regions already in place.
        dialog->LoadFromClsInput(data);
        dialog->OnInitDialog();
        // show() returns at once, unlike exec(), so the test can call the dialog's methods
        // directly and look at it after accept().
        dialog->show();
        return dialog;
    }
    void AddNitrousOxide()
    {
        CMolSetup chemical;
        // The third value of each entry is a position in data.regions, so the two lists must be
        // kept in step: 2190-2260 is region 0 with role C, 1000-1050 is region 1 with role I. The
        // regions are deliberately not in order of start, which lets a test see them being sorted.
        chemical.Assign(NitrousOxide({{2190, 2260, 0, "C"}, {1000, 1050, 1, "I"}}));
        data.chemicals.push_back(chemical);
        data.regions = {{2190, 2260}, {1000, 1050}};
    }
};

std::vector<std::string> Names(const CPreliminaryClsSetupList& chemicals)
{
    std::vector<std::string> names;
    // A superseded entry gets a star after its name, so comparing with plain names also proves
    // that no entry is still marked as deleted.
    for (const CPreliminaryClsSetup& c : chemicals) names.push_back(c.GetName() + (c.IsSuperseded() ? "*" : ""));
    return names;
}

TEST(MoleculeMonDlg, OkNeedsAChemicalAndAnalysisRegionsNeedChemicals)
{
    SetupFixture f;
    auto dialog = f.Open();
    EXPECT_FALSE(dialog->IsSetupComplete());
    EXPECT_FALSE(dialog->Control<QPushButton>(CMoleculeMonDlg::IDC_ANALYSIS_REGIONS)->isEnabled());
    // With no chemical loaded, accept() is refused: it reports the reason in a message box, which
    // the fixture records, and leaves the dialog open.
    dialog->accept();
    EXPECT_EQ(f.box.recorder.BoxTexts(),
              std::vector<std::string>{"Chemical setup is NOT complete.\nAt least one chemical must be selected for "
                                       "concentration."});
    EXPECT_TRUE(dialog->isVisible());

    SetupFixture g;
    g.AddNitrousOxide();
    auto loaded = g.Open();
    EXPECT_TRUE(loaded->IsSetupComplete());
    EXPECT_TRUE(loaded->Control<QPushButton>(CMoleculeMonDlg::IDC_ANALYSIS_REGIONS)->isEnabled());
    // Clearing must empty both lists and also refresh the button and the completeness state, which
    // were both on just before.
    loaded->OnClearSetup();
    EXPECT_TRUE(loaded->GetChemicals().empty());
    EXPECT_TRUE(loaded->GetRegions().empty());
    EXPECT_FALSE(loaded->Control<QPushButton>(CMoleculeMonDlg::IDC_ANALYSIS_REGIONS)->isEnabled());
    EXPECT_FALSE(loaded->IsSetupComplete());
}

TEST(MoleculeMonDlg, ATo16ChoiceChangedMarksTheSetupModified)
{
    // The pass without a click is the control: accepting an untouched setup must not mark it
    // modified, so the mark in the other pass comes from the check box alone.
    for (bool change : {false, true}) {
        SetupFixture f;
        f.AddNitrousOxide();
        auto dialog = f.Open();
        if (change) dialog->Control<QCheckBox>(CMoleculeMonDlg::IDC_USE_TO16)->click();
        dialog->accept();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(dialog->IsModified(), change);
        CClsSetupDialogData out;
        dialog->StoreInto(out);
        EXPECT_EQ(out.to16, change);
    }
}

TEST(MoleculeMonDlg, CancellingTheFormBringsDeletedChemicalsBackAndDropsAddedOnes)
{
    SetupFixture f;
    f.AddNitrousOxide();
    auto dialog = f.Open();
    ModalGuard guard;
    // The handler has to be registered before OnChemicals, because that call opens the form and
    // comes back only once the form is closed.
    OnNextModal<CMolForm>([](CMolForm& form) {
        form.OnDelete();
        form.Control<QComboBox>(CMolForm::IDC_DATABASE_CHEMICALS)->setEditText("Benzene");
        form.OnAdd();
        form.reject();
    });
    dialog->OnChemicals();
    // The plain name shows two things at once: the deletion mark on nitrous oxide is gone, and the
    // benzene entry added afterwards was dropped.
    EXPECT_EQ(Names(dialog->GetChemicals()), std::vector<std::string>{"Nitrous oxide"});
    ASSERT_EQ(dialog->GetRegions().size(), 2u);
    EXPECT_TRUE(f.box.recorder.BoxTexts().empty());
}

TEST(MoleculeMonDlg, TheFormConfirmedDropsSupersededEntriesAndRebuildsTheRegions)
{
    for (bool deleteUnprocessed : {true, false}) {
        SCOPED_TRACE(deleteUnprocessed);
        SetupFixture f;
        // The setting is written in both passes, as 0 too, so that no pass depends on a value left
        // by the one before, and before Open so that it is in force for the whole life of the
        // dialog.
        WriteProfileInt("ClsSetup", "DeleteRegionsNotProcessedForConcentration", deleteUnprocessed ? 1 : 0);
        f.AddNitrousOxide();
        auto dialog = f.Open();
        ModalGuard guard;
        OnNextModal<CMolForm>([](CMolForm& form) {
            // setEditText changes only the text of the combo box and picks no list entry, so the
            // other fields keep the values of nitrous oxide and benzene is added with those.
            form.Control<QComboBox>(CMolForm::IDC_DATABASE_CHEMICALS)->setEditText("Benzene");
            form.OnAdd();
            form.accept();
        });
        dialog->OnChemicals();
        EXPECT_TRUE(f.box.recorder.BoxTexts().empty());
        EXPECT_EQ(Names(dialog->GetChemicals()), (std::vector<std::string>{"Nitrous oxide", "Benzene"}));
        EXPECT_TRUE(dialog->IsModified());
        // The region 1000-1050, where both are only interferents (benzene was added with the
        // fields and regions shown for nitrous oxide), is kept only without deletion.
        std::vector<float> starts;
        for (const CSpectralRegion& r : dialog->GetRegions()) starts.push_back(r.GetStart());
        EXPECT_EQ(starts, (deleteUnprocessed ? std::vector<float>{2190} : std::vector<float>{1000, 2190}));
        const auto& entries = dialog->GetChemicals()[0].GetRegions();
        ASSERT_EQ(entries.size(), deleteUnprocessed ? 1u : 2u);
        // The entry for 2190-2260 started as region 0. If 1000-1050 is kept, it sorts in front and
        // the index must move to 1; if it is deleted, 2190-2260 is the sole region and stays 0.
        EXPECT_EQ(entries[0].GetRegionIndex(), deleteUnprocessed ? 0 : 1);
        EXPECT_TRUE(dialog->Control<QPushButton>(CMoleculeMonDlg::IDC_ANALYSIS_REGIONS)->isEnabled());
    }
}

// A CLS setup of nitrous oxide, edited through the dialogs given as the setup's editor.
struct EditFixture : SetupDialogFixture {
    CClsInput input;
    CClsSetupDialogs editor{database};
    // The database a set that reads the edited setup back compares with, as a document's does.
    CUserEditors editors;
    // Members are initialised in the order of declaration, so editors has to stand above
    // questions, which takes its address.
    CUnansweredQuestions questions{&editors};
    ModalGuard guard;

    EditFixture()
    {
        CMolSetup n2o;
        n2o.Assign(NitrousOxide());
        // The two strings are the analyte and interferent rows of the chemical, with one character
        // for each region: nitrous oxide is an analyte in the single region 2190-2260. EXPECT is
        // used because the fatal ASSERT macros contain a return that a constructor does not allow.
        EXPECT_TRUE(input.SetSetup({n2o}, {{2190, 2260}}, {"1"}, {"0"}));
        editors.Give<IChemicalRecordSet>(&database);
    }
};

// A setup of nitrous oxide edited through the three dialogs: benzene added in the form, its
// second default region made an interferent region of nitrous oxide in the grid; each dialog's
// picture is kept. The edited setup is written to a setup file and read back.
TEST(ClsSetupDialogs, EditSetupThroughTheDialogsWritesASetupThatReadsBack)
{
    EditFixture f;
    CClsInput& input = f.input;

    // The handlers are nested in the order the dialogs open. Each inner one is registered just
    // before the click that opens its dialog, and that click returns only after the handler has
    // closed it, so the grid is opened on the chemicals the form has already confirmed.
    OnNextModal<CMoleculeMonDlg>([](CMoleculeMonDlg& setup) {
        setup.grab().save(QString::fromStdString(ArtifactPath("chemical-setup.png")));
        OnNextModal<CMolForm>([](CMolForm& form) {
            auto* names = form.Control<QComboBox>(CMolForm::IDC_DATABASE_CHEMICALS);
            names->setCurrentIndex(names->findText("Benzene"));
            // QComboBox does not emit activated() when the index is set from code, so the form's
            // selection handler is called by hand. Adding benzene then uses its own database
            // values, unlike the tests that merely type the name.
            form.OnSelEndOkDatabaseChemical();
            form.OnAdd();
            form.grab().save(QString::fromStdString(ArtifactPath("chemical-setup-form.png")));
            form.accept();
        });
        QTest::mouseClick(setup.Control<QPushButton>(CMoleculeMonDlg::IDC_CHEMICALS), Qt::LeftButton);
        OnNextModal<CInterferentDialog>([](CInterferentDialog& grid) {
            // Regions sorted by start: 1000-1050, 2000-2050, 2190-2260; rows nitrous oxide, benzene.
            grid.Grid()->clearSelection();
            // The range is given as top, left, bottom, right, so this selects the single cell in
            // row 0, column 1: nitrous oxide at 2000-2050. The old selection is cleared first to
            // keep the key from reaching other cells.
            grid.Grid()->setRangeSelected(QTableWidgetSelectionRange(0, 1, 0, 1), true);
            // The key is typed in lower case; the interferent row "010" checked below shows that
            // it is taken as the role I.
            QTest::keyClicks(grid.GridEdit(), "i");
            grid.grab().save(QString::fromStdString(ArtifactPath("spectral-region-analysis.png")));
            grid.accept();
        });
        QTest::mouseClick(setup.Control<QPushButton>(CMoleculeMonDlg::IDC_ANALYSIS_REGIONS), Qt::LeftButton);
        setup.Control<QCheckBox>(CMoleculeMonDlg::IDC_USE_TO16)->click();
        setup.accept();
    });
    ASSERT_TRUE(EditShowing(input, &f.editor, &f.parameters));
    EXPECT_TRUE(f.box.recorder.BoxTexts().empty());

    // The same checks run on the edited setup and on the one read back. An ASSERT that fails in
    // here leaves only the lambda, not the test.
    auto check = [](const CClsInput& setup) {
        ASSERT_EQ(setup.GetChemicalCount(), 2);
        ASSERT_EQ(setup.GetRegionCount(), 3);
        // A chemical stored again goes to the end of the list: nitrous oxide, left last in the grid.
        EXPECT_EQ(setup.GetChemical(0)->GetName(), "Benzene");
        EXPECT_EQ(setup.GetChemical(1)->GetName(), "Nitrous oxide");
        EXPECT_EQ(setup.GetRegion(1)->GetStart(), 2000.0f);
        // Each character stands for one region in order of start: 1000, 2000, 2190. Benzene is an
        // analyte in the first two, "110"; nitrous oxide is an analyte in the third, "001", and an
        // interferent in the second, "010".
        EXPECT_EQ(setup.GetAnalyteRow(0), "110");
        EXPECT_EQ(setup.GetInterferentRow(0), "000");
        EXPECT_EQ(setup.GetAnalyteRow(1), "001");
        EXPECT_EQ(setup.GetInterferentRow(1), "010");
        EXPECT_EQ(setup.GetQuantifiedCount(), 2);
        EXPECT_EQ(setup.GetStoredValue1(), 296);
        EXPECT_EQ(setup.GetStoredValue2(), 760);
        EXPECT_TRUE(setup.GetTo16());
        EXPECT_EQ(setup.GetChemical(0)->GetReferenceCpl(), 250.0f);
        // The setup file keeps two decimals.
        EXPECT_NEAR(setup.GetChemical(0)->GetMolecularMass(), 78.114f, 0.005);
    };
    check(input);
    EXPECT_EQ(input.GetChemical(0)->GetDatabaseStatus(), CMolSetup::kSameAsDatabase);
    EXPECT_EQ(input.GetChemical(1)->GetDatabaseStatus(), CMolSetup::kSameAsDatabase);

    CSignalProcessingInformation written;
    // The algorithm takes ownership of what it is given, so it gets a copy and the fixture keeps
    // its input.
    written.GetClsAlgorithm()->SetSetup(std::make_unique<CClsInput>(input));
    written.GetClsAlgorithm()->SetSelected(true);
    const std::string path = f.box.Path("edited.spi");
    ASSERT_TRUE(written.WriteToFile(path, CShownReport()));
    CSignalProcessingInformation read;
    // The questions object is set before reading, so that it is already in place for anything the
    // reading has to ask.
    read.AskThrough(&f.questions);
    ASSERT_TRUE(read.ReadFromFile(path, CShownReport()));
    ASSERT_NE(read.GetClsAlgorithm()->GetSetup(), nullptr);
    check(*read.GetClsAlgorithm()->GetSetup());
    // The handlers ignore the result of save(), so the pictures are looked for here.
    for (const char* picture : {"chemical-setup.png", "chemical-setup-form.png", "spectral-region-analysis.png"})
        EXPECT_TRUE(std::filesystem::exists(ArtifactPath(picture))) << picture;
}

TEST(ClsSetupDialogs, ACancelledEditLeavesTheSetup)
{
    EditFixture f;
    CClsInput& input = f.input;
    OnNextModal<CMoleculeMonDlg>([](CMoleculeMonDlg& setup) {
        // Clearing empties only the dialog's own lists; since the dialog is then rejected, the
        // input must still hold its one chemical and one region.
        setup.OnClearSetup();
        setup.reject();
    });
    EXPECT_FALSE(EditShowing(input, &f.editor, nullptr));
    EXPECT_EQ(input.GetChemicalCount(), 1);
    EXPECT_EQ(input.GetRegionCount(), 1);
}

} // namespace
