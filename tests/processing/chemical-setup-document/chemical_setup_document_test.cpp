/*
 * Checks that a chemical setup document opens a signal processing set and derives chemical
 * definitions, CLS parameters and processing source parameters from it. Data runs from a written
 * demo.spi, or an edited copy of it, through OnOpenDocument into the document's set and from there
 * into the derived objects; two tests skip the file and hand a set straight to LoadDerivedSetups.
 * The fixture must write the demo library and point the reference library root at it before a test
 * opens the file. Later tests follow a deselected algorithm, an edited set and a save back into
 * the document's state.
 */
#include "processing/chemical-setup-document/chemical_setup_document.h"

#include "core/util/application_constants.h"

#include "core/interferogram/ftir_resolution.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/spectrum.h"
#include "data/demo-library/demo_library.h"
#include "platform/settings_store.h"
#include "processing/background-filter/adaptive_background_filtering_algorithm.h"
#include "processing/background-filter/adaptive_background_filtering_parameters.h"
#include "processing/chemicals/chemical_definitions.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls_setup/cls_algorithm_parameters.h"
#include "tests/support/reference_library_root.h"
#include "tests/support/test_support.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

namespace {

class ChemicalSetupDocument : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps googletest from running the test body, so the tests may
        // rely on the library, the root and the file being there.
        std::string error;
        ASSERT_TRUE(WriteDemoLibrary(sandbox.Dir(), error)) << error;
        ASSERT_TRUE(SetReferenceLibraryRoot(sandbox.Dir()));
        demo = sandbox.Path("demo.spi");
    }

    // demo.spi changed by the edit and written to a file of the test.
    std::string WriteVariant(const std::string& name, const std::function<void(CSignalProcessingInformation&)>& edit)
    {
        // The checks in here are EXPECT because ASSERT returns without a value and would not
        // compile in a function that returns a string. A failed read or write is therefore
        // recorded, and the path still comes back.
        CSignalProcessingInformation set;
        EXPECT_TRUE(set.ReadFromFile(demo, CShownReport()));
        edit(set);
        const std::string path = sandbox.Path(name);
        EXPECT_TRUE(set.WriteToFile(path, CShownReport()));
        return path;
    }

    // Messages that are shown end up in this sandbox's recorder, which is where the tests look for
    // them.
    CTestSandbox sandbox;
    std::string demo;
};

CAdaptiveBackgroundFilteringAlgorithm& Abf(CSignalProcessingInformation& set)
{
    // A cast to a reference throws std::bad_cast on a type mismatch, so a wrong index fails the
    // test instead of yielding a null pointer. The result refers to the algorithm inside the set,
    // so edits through it are part of what WriteVariant saves.
    return dynamic_cast<CAdaptiveBackgroundFilteringAlgorithm&>(*set.GetAlgorithm(kAdaptiveBackgroundFilteringIndex));
}

TEST_F(ChemicalSetupDocument, TheDemoSetupGivesDefinitionsAndClsParametersOfEveryChemical)
{
    CChemicalSetupDocument document;
    ASSERT_TRUE(document.OnOpenDocument(demo));
    // The document gathers its messages in a report. Showing it passes them to the recorder,
    // without which the check for no message boxes at the end would prove nothing.
    ShowUserReport(document.GetReport());
    EXPECT_TRUE(document.IsOpened());
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(document.GetPathName(), demo);
    EXPECT_EQ(document.GetTitle(), "demo.spi");
    ASSERT_NE(document.GetClsAlgorithmParameters(), nullptr);
    ASSERT_NE(document.GetChemicalDefinitions(), nullptr);
    const CClsInput* input = document.GetSet().GetClsAlgorithm()->GetSetup();
    ASSERT_NE(input, nullptr);
    // Without this line the next comparison would also pass for two empty setups.
    EXPECT_GT(document.GetClsAlgorithmParameters()->GetChemicalCount(), 0);
    EXPECT_EQ(document.GetClsAlgorithmParameters()->GetChemicalCount(), input->GetChemicalCount());
    EXPECT_EQ(document.GetChemicalDefinitions()->GetNames(), document.GetClsAlgorithmParameters()->GetNames());
    // Adaptive background filtering is not selected in the demo set, and the getter answers null
    // in that case.
    EXPECT_EQ(document.GetAdaptiveBackgroundFilteringParameters(), nullptr);
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());
}

TEST_F(ChemicalSetupDocument, ASetWithoutClsOrLibrarySearchOpensWithEmptySetups)
{
    // Both algorithms are switched off because definitions are gathered from the CLS setup and
    // from the library search sets; either one left on could still supply chemicals.
    const std::string path = WriteVariant("plain.spi", [](CSignalProcessingInformation& set) {
        set.GetAlgorithm(kClsIndex)->SetSelected(false);
        set.GetAlgorithm(kSpectralLibrarySearchIndex)->SetSelected(false);
    });
    CChemicalSetupDocument document;
    ASSERT_TRUE(document.OnOpenDocument(path));
    ShowUserReport(document.GetReport());
    // Nothing selected gives empty objects, not null ones, unlike the background filtering
    // parameters. A caller can ask for the count without a null check.
    ASSERT_NE(document.GetChemicalDefinitions(), nullptr);
    EXPECT_EQ(document.GetChemicalDefinitions()->GetCount(), 0);
    ASSERT_NE(document.GetClsAlgorithmParameters(), nullptr);
    EXPECT_EQ(document.GetClsAlgorithmParameters()->GetChemicalCount(), 0);
}

TEST_F(ChemicalSetupDocument, ClsWithoutASetupFailsWithItsMessage)
{
    CChemicalSetupDocument document;
    CSignalProcessingInformation set;
    // A newly built set has no CLS setup, so selecting the algorithm creates the contradiction
    // that LoadDerivedSetups must refuse. No file takes part.
    set.GetAlgorithm(kClsIndex)->SetSelected(true);
    EXPECT_FALSE(document.LoadDerivedSetups(set));
    ShowUserReport(document.GetReport());
    // Comparing the whole list also fixes the number of messages at one.
    EXPECT_EQ(sandbox.recorder.BoxTexts(), std::vector<std::string>{"Error loading CLS algorithm parameters."});
}

TEST_F(ChemicalSetupDocument, AFileThatCannotBeReadFailsTheOpen)
{
    CChemicalSetupDocument document;
    EXPECT_FALSE(document.OnOpenDocument(sandbox.Path("missing.spi")));
    ShowUserReport(document.GetReport());
    // A failed open must not adopt the path that was asked for; on a new document it stays empty.
    EXPECT_TRUE(document.GetPathName().empty());
    EXPECT_FALSE(sandbox.recorder.BoxTexts().empty());
}

TEST_F(ChemicalSetupDocument, IsAChemicalSetupDocumentWhoseSourceFollowsTheResolutionIndex)
{
    CChemicalSetupDocument document;
    const double spacing = GetPointSpacing();
    // Before anything is loaded, the source already has a resolution of one point spacing, which
    // is what index 0 gives (2^0 = 1).
    EXPECT_DOUBLE_EQ(document.GetProcessingSourceParameters()->Axis().GetResolution(), spacing);
    EXPECT_EQ(document.GetProcessingSourceParameters()->Acquisition().GetDataKind(), 1);
    // The same document is loaded three times, with the index going down and then up, so each load
    // has to replace the resolution of the one before. For index 4 and a laser at 15031.5 it is 16
    // x 0.458725, about 7.34.
    for (int index : {4, 0, 6}) {
        SCOPED_TRACE(index);
        CSignalProcessingInformation set;
        set.SetResolutionIndex(index);
        ASSERT_TRUE(document.LoadDerivedSetups(set));
        const CProcessingSourceParameters& source = *document.GetProcessingSourceParameters();
        // The way back: the class worked out from the exact resolution must be the index the set
        // was given.
        EXPECT_EQ(CFtirResolution(source.Axis().GetResolution()).GetResolutionClass(), index);
        // The laser wavenumber stays the station's: the exact resolution is 2^index point spacings.
        EXPECT_NEAR(source.Axis().GetResolution(), spacing * (1 << index), 1e-9);
        EXPECT_DOUBLE_EQ(source.Axis().GetFirstWavenumber(), 0.0);
    }
}

TEST_F(ChemicalSetupDocument, ThePointSpacingComesFromTheStationsLaser)
{
    // The one laser wavenumber that Options > Advanced System Configuration writes.
    EXPECT_DOUBLE_EQ(GetPointSpacing(), 0.4587249755859375) << "a fresh store: the laser reads 15031.5";
    // The spacing is read from the stored laser wavenumber at the time of the call, so a change
    // shows at once: 15800 / 32768 is about 0.48218.
    SetApplicationLaserWaveNumber(15800.0);
    EXPECT_DOUBLE_EQ(GetPointSpacing(), 15800.0 / 32768.0);
}

TEST_F(ChemicalSetupDocument, AbfParametersReadNullOnceTheAlgorithmIsDeselected)
{
    const std::string path = WriteVariant("abf.spi", [](CSignalProcessingInformation& set) {
        CAdaptiveBackgroundFilteringAlgorithm& abf = Abf(set);
        // The lower direction limit is above the upper one on purpose. The pair must come through
        // the file as 300 and 60, neither swapped nor rejected.
        abf.GetParameters().chemicalsToSubtract = {"Methane", "Ammonia"};
        abf.GetParameters().upwindDirectionLowerLimit = 300.0f;
        abf.GetParameters().upwindDirectionUpperLimit = 60.0f;
        abf.SetSelected(true);
    });
    CChemicalSetupDocument document;
    ASSERT_TRUE(document.OnOpenDocument(path));
    ShowUserReport(document.GetReport());
    const auto* parameters = document.GetAdaptiveBackgroundFilteringParameters();
    ASSERT_NE(parameters, nullptr);
    EXPECT_EQ(parameters->chemicalsToSubtract, (std::vector<std::string>{"Methane", "Ammonia"}));
    EXPECT_FLOAT_EQ(parameters->upwindDirectionLowerLimit, 300.0f);
    EXPECT_FLOAT_EQ(parameters->upwindDirectionUpperLimit, 60.0f);

    // The algorithm is deselected directly in the document's set, with no reload in between. The
    // getter must therefore look at the selection on each call.
    document.GetSet().GetAlgorithm(kAdaptiveBackgroundFilteringIndex)->Deselect();
    EXPECT_EQ(document.GetAdaptiveBackgroundFilteringParameters(), nullptr);
}

TEST_F(ChemicalSetupDocument, AnEditedSetIsTakenMarkedModifiedAndDerivedAgain)
{
    CChemicalSetupDocument document;
    ASSERT_TRUE(document.OnOpenDocument(demo));
    ShowUserReport(document.GetReport());
    // The edits go to a copy, so the document keeps its old state until
    // ApplySignalProcessingInformation takes the copy over.
    CSignalProcessingInformation edited(document.GetSet());
    edited.GetAlgorithm(kClsIndex)->SetSelected(false);
    edited.SetResolutionIndex(3);
    ASSERT_TRUE(document.ApplySignalProcessingInformation(edited));
    EXPECT_TRUE(document.IsModified());
    EXPECT_FALSE(document.GetSet().GetAlgorithm(kClsIndex)->IsSelected());
    // The demo setup had chemicals before, so a count of 0 shows that the derived parameters were
    // rebuilt from the edited set. The resolution follows likewise: index 3 means 8 point
    // spacings.
    EXPECT_EQ(document.GetClsAlgorithmParameters()->GetChemicalCount(), 0);
    EXPECT_EQ(CFtirResolution(document.GetProcessingSourceParameters()->Axis().GetResolution()).GetResolutionClass(), 3);
}

TEST_F(ChemicalSetupDocument, SaveTakesThePathOnlyOnceTheFileIsWritten)
{
    CChemicalSetupDocument document;
    ASSERT_TRUE(document.OnOpenDocument(demo));
    ShowUserReport(document.GetReport());
    // Opening leaves the document unmodified. The flag is set by hand so that the refused save can
    // be seen to keep it and the successful one to clear it.
    document.SetModifiedFlag();

    // A folder that does not exist: the document keeps its path and stays modified.
    CUserReport refusal;
    EXPECT_FALSE(document.OnSaveDocument(sandbox.Path("no-such-folder/copy.spi"), refusal));
    EXPECT_FALSE(refusal.IsEmpty()) << "the reason goes to the caller";
    EXPECT_EQ(document.GetPathName(), demo);
    EXPECT_TRUE(document.IsModified());

    const std::string copy = sandbox.Path("copy.spi");
    ASSERT_TRUE(document.OnSaveDocument(copy, CShownReport()));
    EXPECT_EQ(document.GetPathName(), copy);
    EXPECT_EQ(document.GetTitle(), "copy.spi");
    EXPECT_FALSE(document.IsModified());
    // A second document reads the copy, so the comparison covers what reached the disk and not
    // just what the first one holds in memory.
    CChemicalSetupDocument reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(copy));
    EXPECT_EQ(reopened.GetClsAlgorithmParameters()->GetNames(), document.GetClsAlgorithmParameters()->GetNames());
}

} // namespace
