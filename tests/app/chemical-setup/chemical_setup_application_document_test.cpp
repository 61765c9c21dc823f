/*
 * Exercises chemical setup documents as the program uses them, from opening a setup file to saving
 * it under another name. Each test writes a demo library into its own sandbox, opens demo.spi
 * through the factory in CUiServices and drives the document by command numbers. Editors and frame
 * placers are replaced by small functions, and the sandbox's recorder answers and records message
 * boxes. Windows close through the event loop, so tests wait for the view count to drop.
 */
#include "app/chemical-setup/chemical_setup_application_document.h"

#include "app/shell/ui_services.h"
#include "app/windows/chemical_setup_documents.h"
#include "core/spectra/processing_source_parameters.h"
#include "data/demo-library/demo_library.h"
#include "platform/user_questions.h"
#include "plotting/frame/kav_frame.h"
#include "processing/background-filter/adaptive_background_filtering_setup.h"
#include "processing/cls_setup/cls_algorithm_parameters.h"
#include "processing/spi/signal_processing_information.h"
#include "processing/ui/chemical_setup_commands.h"
#include "setup/chemical-setup-views/molecule_setup_view.h"
#include "setup/region-map/molecule_graphical_setup_view.h"
#include "tests/support-qt/qt_test_environment.h"
#include "tests/support/cls_region_ranges.h"
#include "tests/support/reference_library_root.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

// Holds what a document needs before it can open: the application, a demo library on disk and the
// reference library root that points to it.
class ChemicalSetupWindows : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        std::string error;
        // The library has to be written before the root is set to its folder and before any test
        // opens the setup file.
        ASSERT_TRUE(WriteDemoLibrary(sandbox.Dir(), error)) << error;
        ASSERT_TRUE(SetReferenceLibraryRoot(sandbox.Dir()));
        demo = sandbox.Path("demo.spi");
    }
    void TearDown() override
    {
        // The factory test's placer and editor refer to local variables of the test body, which
        // are gone by now, so the factory must not keep them.
        ui.ChemicalSetupDocuments().SetFramePlacer({});
        ui.ChemicalSetupDocuments().SetSourceParametersEditor({});
    }

    // Opens the file by the program's own route and hands ownership to the caller. The result is
    // null when the open fails or gives another kind of document, so check it before use.
    std::unique_ptr<CChemicalSetupApplicationDocument> OpenDemo()
    {
        std::unique_ptr<CKavApplicationDocument> opened = ui.ChemicalSetupDocuments().OpenChemicalSetupDocument(demo);
        EXPECT_NE(opened, nullptr);
        return std::unique_ptr<CChemicalSetupApplicationDocument>(
            dynamic_cast<CChemicalSetupApplicationDocument*>(opened.release()));
    }

    // Declared before ui, so the sandbox is still there while ui is destroyed.
    CTestSandbox sandbox;
    // What the program installs at its start: the document factory and the setup dialogs.
    CUiServices ui;
    std::string demo;
};

TEST_F(ChemicalSetupWindows, TheProgramHasTheSetupDialogsAndTheDocumentFromItsStart)
{
    auto document = OpenDemo();
    ASSERT_NE(document, nullptr);
    // The document's set carries the program's setup dialogs, read from the file or not.
    const IUserQuestions* questions = document->GetSetup().GetSet().GetQuestions();
    ASSERT_NE(questions, nullptr);
    // Compares addresses: the set must share the program's own table of editors, not hold one that
    // merely looks alike.
    ASSERT_EQ(questions->Editors(), &ui.AlgorithmEditors());
    // Its validation's transforms draw from the program's pool.
    EXPECT_EQ(document->GetSetup().GetSet().GetMemoryPool(), ui.MemoryPool());
    // Dialog factories are looked up by their type. Calling the one found shows that it really
    // makes a dialog and is not an empty entry.
    const auto* makeDialog = questions->Editors()->Find<AdaptiveBackgroundFilteringSetupDialogFactory>();
    ASSERT_NE(makeDialog, nullptr);
    EXPECT_NE((*makeDialog)(), nullptr);
}

TEST_F(ChemicalSetupWindows, OpensASetupFileAsADocumentOfKind4)
{
    auto document = OpenDemo();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetDocumentType(), 4);
    EXPECT_EQ(document->GetTitle(), "demo.spi");
    ASSERT_NE(document->GetClsAlgorithmParameters(), nullptr);
    EXPECT_GT(document->GetClsAlgorithmParameters()->GetChemicalCount(), 0);
    // The spectrum plots' zoom offers these regions, read as ranges in the setup's order.
    ExpectTheSetupsRegions(document->GetClsRegionRanges(), *document->GetClsAlgorithmParameters());
    // Null here because the demo setup does not have the library search selected; the next test
    // selects it.
    EXPECT_EQ(document->GetSpectralLibrarySearchParameters(), nullptr);

    // A missing file gives no document, and the user is told in a box.
    EXPECT_EQ(ui.ChemicalSetupDocuments().OpenChemicalSetupDocument(sandbox.Path("missing.spi")), nullptr);
    EXPECT_FALSE(sandbox.recorder.BoxTexts().empty());
}

// A set whose library search is selected: the document copies the search's parameters out and
// answers them to its windows.
TEST_F(ChemicalSetupWindows, ASetWithTheLibrarySearchGivesItsParameters)
{
    auto document = OpenDemo();
    ASSERT_NE(document, nullptr);
    CSignalProcessingInformation& set = document->GetSetup().GetSet();
    // This changes the set in memory only; LoadDerivedSetups then has to bring the document's
    // derived parameters into line with it.
    set.GetAlgorithm(kSpectralLibrarySearchIndex)->SetSelected(true);
    ASSERT_TRUE(document->GetSetup().LoadDerivedSetups(set));
    EXPECT_NE(document->GetSpectralLibrarySearchParameters(), nullptr);
}

TEST_F(ChemicalSetupWindows, ADisplayCommandRaisesItsWindowOrMakesOne)
{
    auto document = OpenDemo();
    struct Case {
        int id;
        const char* windowName;
    };
    // Ties each command number to the window it shows. The name is also how FindWindow finds the
    // frame and the second half of its title.
    const Case cases[] = {{32830, "Chemical Setup"},
                          {32854, "Chemical Region Info"},
                          {32910, "Adaptive Background Filtering Setup"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowName);
        ASSERT_TRUE(document->HandlesCommand(c.id));
        EXPECT_TRUE(document->IsCommandEnabled(c.id));
        // Windows from earlier cases stay open, so the count is compared with a fresh reading
        // rather than with 1.
        const int before = document->GetViewCount();
        ASSERT_TRUE(document->OnCommand(c.id));
        CKavFrame* frame = document->FindWindow(c.windowName);
        ASSERT_NE(frame, nullptr);
        EXPECT_NE(qobject_cast<CChemicalSetupFrame*>(frame), nullptr);
        EXPECT_EQ(frame->windowTitle().toStdString(), std::string("demo.spi : ") + c.windowName);
        EXPECT_EQ(document->GetViewCount(), before + 1);
        // Again: the same window comes forward.
        EXPECT_EQ(document->ShowWindow(c.id), frame);
        EXPECT_EQ(document->GetViewCount(), before + 1);
    }
    auto* map = qobject_cast<CMoleculeGraphicalSetupView*>(document->FindWindow("Chemical Region Info")->GetKavView());
    ASSERT_NE(map, nullptr);
    // The region map draws one row for each chemical of the setup.
    EXPECT_EQ(map->GetLayout().GetRows().size(),
              static_cast<std::size_t>(document->GetClsAlgorithmParameters()->GetChemicalCount()));
    // A number the document does not know is answered false, which leaves it for someone else to
    // handle.
    EXPECT_FALSE(document->OnCommand(32788));
}

TEST_F(ChemicalSetupWindows, SignalProcessingChangesMarkTheDocumentAndClosingTheLastWindowAsks)
{
    auto document = OpenDemo();
    CKavFrame* frame = document->ShowWindow(32830);
    ASSERT_NE(frame, nullptr);
    // Takes the place of the dialog: it edits the copy it is given, and returning true accepts the
    // change. Only then may the document take over the copy and count as modified.
    document->SetSignalProcessingEditor(
        [](CSpectrum*, CSignalProcessingInformation& copy, const CFrequencyRange&, bool changeable) {
            EXPECT_TRUE(changeable);
            copy.GetAlgorithm(kClsIndex)->SetSelected(false);
            return true;
        });
    ASSERT_TRUE(document->OnCommand(32884));
    EXPECT_TRUE(document->GetSetup().IsModified());
    // With CLS no longer selected, the derived parameters remain as an object but hold no
    // chemicals, so the edit has reached them too.
    EXPECT_EQ(document->GetClsAlgorithmParameters()->GetChemicalCount(), 0);

    // Cancel keeps the window; No lets it close unsaved.
    sandbox.recorder.QueueAnswer(MessageAnswer::Cancel);
    frame->close();
    // The answer is queued before close() because the question is asked during that call. Exactly
    // one box may have appeared.
    EXPECT_EQ(sandbox.recorder.BoxTexts(), Texts{"Save changes to demo.spi?"});
    EXPECT_EQ(document->GetViewCount(), 1);
    sandbox.recorder.QueueAnswer(MessageAnswer::No);
    frame->close();
    // The view may go only after close() has returned, so the count is waited for.
    ASSERT_TRUE(WaitUntil([&] { return document->GetViewCount() == 0; }));
    // The edit had switched CLS off; after the answer No, the file on disk should still have its
    // CLS text.
    EXPECT_NE(ReadTextFile(demo).find("CLS"), std::string::npos);
}

TEST_F(ChemicalSetupWindows, WithTwoWindowsClosingOneDoesNotAsk)
{
    auto document = OpenDemo();
    // Marked as modified first, since an unchanged document would give no reason to ask and the
    // test would prove nothing.
    document->GetSetup().SetModifiedFlag();
    CKavFrame* text = document->ShowWindow(32830);
    document->ShowWindow(32854);
    text->close();
    ASSERT_TRUE(WaitUntil([&] { return document->GetViewCount() == 1; }));
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());
}

TEST_F(ChemicalSetupWindows, ProcessingSourceParametersNeverMarkTheDocument)
{
    auto document = OpenDemo();
    // Set on the document itself, not on the factory. Returning true accepts the new path length
    // of 250, which must be kept without marking the setup as modified.
    document->SetSourceParametersEditor([](CProcessingSourceParameters& parameters) {
        parameters.Acquisition().Site().SetRoundTripPathLength(250);
        return true;
    });
    ASSERT_TRUE(document->OnCommand(32861));
    EXPECT_EQ(document->GetProcessingSourceParameters()->Acquisition().Site().GetRoundTripPathLength(), 250);
    EXPECT_FALSE(document->GetSetup().IsModified());
}

// The documents the factory opens place their frames and edit their source through what the
// factory holds when it opens them; one opened before stays with its own.
TEST_F(ChemicalSetupWindows, TheFactoryGivesItsDocumentsItsPlacerAndEditor)
{
    // Opened before the factory is given its placer and editor, to compare with the one opened
    // after.
    auto before = OpenDemo();
    std::vector<QString> placed;
    int edits = 0;
    // A placer takes over showing the frame as well, hence its own call to show().
    ui.ChemicalSetupDocuments().SetFramePlacer([&](CKavFrame& frame) {
        placed.push_back(frame.GetViewName());
        frame.show();
    });
    ui.ChemicalSetupDocuments().SetSourceParametersEditor([&](CProcessingSourceParameters&) {
        ++edits;
        // False stands for a cancelled edit. The command still counts as carried out, so OnCommand
        // answers true below.
        return false;
    });
    auto document = OpenDemo();
    ASSERT_NE(document->ShowWindow(32830), nullptr);
    EXPECT_EQ(placed, std::vector<QString>{"Chemical Setup"});
    ASSERT_TRUE(document->OnCommand(32861));
    EXPECT_EQ(edits, 1);

    CKavFrame* alone = before->ShowWindow(32830);
    ASSERT_NE(alone, nullptr);
    // With no placer the document shows its frame by itself.
    EXPECT_TRUE(alone->isVisible());
    EXPECT_EQ(placed.size(), 1u) << "a document keeps what it was opened with";
}

TEST_F(ChemicalSetupWindows, SaveAsRenamesOnlyOnceWritten)
{
    auto document = OpenDemo();
    CKavFrame* frame = document->ShowWindow(32830);
    // The folder does not exist, so the write fails, and the document must keep both its old path
    // and its old title.
    EXPECT_FALSE(document->OnSaveDocument(sandbox.Path("no-such-folder/copy.spi")));
    EXPECT_EQ(document->GetPathName(), demo);
    EXPECT_EQ(frame->windowTitle(), "demo.spi : Chemical Setup");

    // Once the file is written, the path changes and the title of the window already open follows
    // it.
    ASSERT_TRUE(document->OnSaveDocument(sandbox.Path("copy.spi")));
    EXPECT_EQ(document->GetPathName(), sandbox.Path("copy.spi"));
    EXPECT_EQ(frame->windowTitle(), "copy.spi : Chemical Setup");
}

} // namespace
