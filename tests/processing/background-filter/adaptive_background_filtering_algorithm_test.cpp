/*
 * Tests the algorithm around the filtering engine: its setup dialog, its return codes in the
 * processing slots, cloning, and its section in the setup file. The fixture joins the algorithm to
 * the world's CLS setup and replaces the real dialog with a scripted one, reached through the
 * editors and the questions object. A test fills the script, calls Setup and then compares what
 * was offered with what was taken. Failures collect in the algorithm's report, and
 * ShowAndClearUserReport passes them on to the sandbox's recorder, so it has to run before the
 * recorded texts are checked.
 */
#include "processing/background-filter/adaptive_background_filtering_algorithm.h"

#include "platform/settings_store.h"
#include "processing/background-filter/adaptive_background_filtering_setup.h"
#include "processing/spi/signal_processing_information.h"
#include "tests/processing/background-filter/abf_test_world.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

namespace {

// The user of the dialog: presses OK with each pair of limits in turn until one is accepted,
// as the dialog keeps itself open on a refusal, or cancels.
class CScriptedSetupDialog : public IAdaptiveBackgroundFilteringSetupDialog {
public:
    // Belongs to the fixture and not to the dialog, so what was offered can still be read after
    // the dialog object is gone.
    struct Script {
        std::vector<std::pair<float, float>> limits;
        std::vector<std::string> chosen;
        bool cancel = false;
        CAdaptiveBackgroundFilteringSetupChoice offered;
    };
    explicit CScriptedSetupDialog(Script& script) : m_script(script) {}
    bool Run(CAdaptiveBackgroundFilteringSetupChoice& choice) override
    {
        // Recorded before the cancel test and before the choice is changed, so it holds the
        // proposal even when the user cancels.
        m_script.offered = choice;
        if (m_script.cancel) return false;
        for (const auto& [lower, upper] : m_script.limits) {
            // As the dialog does: the refusal is shown and the dialog stays open.
            CUserReport report;
            const bool confirmed = ConfirmUpwindDirectionLimits(lower, upper, report);
            ShowUserReport(report);
            if (!confirmed) continue;
            // The choice is written only after a pair was accepted; a refused pair leaves it as
            // offered.
            choice.lowerLimit = lower;
            choice.upperLimit = upper;
            choice.chosenNames = m_script.chosen;
            return true;
        }
        // A script whose pairs were all refused, or that has none, ends like a cancel instead of
        // looping.
        return false;
    }

private:
    Script& m_script;
};

class AbfAlgorithm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The analytes offered by the dialog come from this CLS setup; a test can attach another
        // algorithm afterwards.
        abf.SetRelatedAlgorithm(&world.cls);
        editors.Give(&makeDialog);
        abf.AskThrough(&questions);
    }

    CAbfTestWorld world;
    CAdaptiveBackgroundFilteringAlgorithm abf;
    CScriptedSetupDialog::Script script;
    // The dialog is made when the factory is called and refers to the fixture's script, so a test
    // may change the script between two calls of Setup.
    AdaptiveBackgroundFilteringSetupDialogFactory makeDialog = [this] {
        return std::make_unique<CScriptedSetupDialog>(script);
    };
    // The editors hold the address of the factory and the questions the address of the editors, so
    // they are members that live through the whole test.
    CUserEditors editors;
    CUnansweredQuestions questions{&editors};
};

TEST_F(AbfAlgorithm, SetupOffersTheClsAnalytesAndTakesTheConfirmedChoice)
{
    // The upper limit's entry is left out on purpose, to show what a missing one gives.
    ASSERT_TRUE(WriteProfileString(kAbfDialogSection, kAbfLowerLimitEntry, "250.500000"));
    abf.GetParameters().chemicalsToSubtract = {"Methane"};
    // Differs from the profile's 250.5, so the offered value shows which of the two sources was
    // used.
    abf.GetParameters().upwindDirectionLowerLimit = 5.0f;
    // Equal limits keep the dialog open; 300 to 60 (a sector over north) is accepted.
    script.limits = {{90.0f, 90.0f}, {300.0f, 60.0f}};
    script.chosen = {"CO"};
    EXPECT_TRUE(abf.Setup(nullptr, false));
    ShowAndClearUserReport(abf.Report());
    EXPECT_EQ(script.offered.availableNames, (std::vector<std::string>{"CO", "Methane"}));
    EXPECT_EQ(script.offered.chosenNames, std::vector<std::string>{"Methane"});
    // The fields start from the profile, not from the parameters; a missing value gives 0.
    EXPECT_EQ(script.offered.lowerLimit, 250.5f);
    EXPECT_EQ(script.offered.upperLimit, 0.0f);
    // One text for the refused pair 90 to 90; the accepted pair adds none.
    EXPECT_EQ(world.sandbox.recorder.BoxTexts(),
              std::vector<std::string>{"The upwind direction lower and upper limits are the same. An upwind direction "
                                       "sector must be specified."});
    const auto& p = abf.GetParameters();
    EXPECT_TRUE(p.setupConfirmed);
    EXPECT_EQ(p.chemicalsToSubtract, std::vector<std::string>{"CO"});
    EXPECT_EQ(p.upwindDirectionLowerLimit, 300.0f);
    EXPECT_EQ(p.upwindDirectionUpperLimit, 60.0f);
    EXPECT_TRUE(abf.IsSelected());
    // The accepted limits go back to the profile with six decimals, where they are the starting
    // values of the next dialog.
    EXPECT_EQ(GetProfileString(kAbfDialogSection, kAbfLowerLimitEntry), "300.000000");
    EXPECT_EQ(GetProfileString(kAbfDialogSection, kAbfUpperLimitEntry), "60.000000");

    // Cancelled: nothing taken, the confirmed flag cleared.
    script.cancel = true;
    // The first Setup selected the algorithm; without this the check after the cancel would see
    // that old selection.
    abf.Deselect();
    EXPECT_FALSE(abf.Setup(nullptr, false));
    ShowAndClearUserReport(abf.Report());
    EXPECT_FALSE(abf.GetParameters().setupConfirmed);
    EXPECT_EQ(abf.GetParameters().chemicalsToSubtract, std::vector<std::string>{"CO"});
    EXPECT_FALSE(abf.IsSelected());

    // Selecting an algorithm that is valid asks nothing.
    abf.SetValid(true);
    // False does not mean a refusal here: no dialog confirmed anything, yet the algorithm ends up
    // selected.
    EXPECT_FALSE(abf.Setup(nullptr, true));
    ShowAndClearUserReport(abf.Report());
    EXPECT_TRUE(abf.IsSelected());
}

TEST_F(AbfAlgorithm, SetupNeedsTheClsSetupFirst)
{
    // Has no setup and therefore no analytes to offer, so Setup must stop with a message. It
    // replaces the world's algorithm attached in SetUp.
    CCLSAlgorithm bare;
    abf.SetRelatedAlgorithm(&bare);
    EXPECT_FALSE(abf.Setup(nullptr, true));
    ShowAndClearUserReport(abf.Report());
    EXPECT_FALSE(abf.IsSelected());
    EXPECT_EQ(world.sandbox.recorder.BoxTexts(),
              std::vector<std::string>{"Cannot setup the adaptive background filtering algorithm before the "
                                       "concentration determination algorithms."});
}

TEST_F(AbfAlgorithm, RunCodesAndSlots)
{
    EXPECT_EQ(abf.GetName(), "Adaptive Background Filtering");
    EXPECT_TRUE(abf.MustRevalidate());
    EXPECT_EQ(abf.GetResultsModifyingWeight(), 100.0f);
    // Filtering works in the results-modifying slot; the concentration slot reports that it did
    // not run, even with null arguments.
    EXPECT_EQ(abf.RunConcentrationDetermination(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              kRunNotRun);
    ShowAndClearUserReport(abf.Report());

    CSingleBeam background = CAbfTestWorld::Clean();
    // 1.1 times the background, a constant absorbance of about -0.04 with no chemical in it.
    CSingleBeam signal = CAbfTestWorld::Clean(1.1);
    CAbsorbance absorbance = CAbfTestWorld::SomeAbsorbance();
    auto record = world.Quiet();
    // The signal, background and absorbance stay the same between calls, so the code returned
    // depends on the source and the record.
    auto run = [&](CSpectrum* source, CResults* r) {
        const auto returned = abf.RunResultsModifying(source, nullptr, &signal, &background, &absorbance, nullptr, r, nullptr);
        ShowAndClearUserReport(abf.Report());
        return returned;
    };
    // Only interferogram and single-beam sources are filtered.
    EXPECT_EQ(run(&absorbance, record.get()), kRunFatalError);
    EXPECT_EQ(run(nullptr, record.get()), kRunFatalError);
    EXPECT_FALSE(abf.GetOutput().processed);
    // A missing record is a data error, unlike an unusable source, which is fatal.
    EXPECT_EQ(run(&signal, nullptr), kRunDataError);
    EXPECT_EQ(run(&signal, record.get()), kRunSuccess);
    EXPECT_TRUE(abf.GetOutput().processed);
    // The record has no detection, and the first uncertainty to enter the average is accepted, so
    // this frame goes into the background.
    EXPECT_TRUE(abf.GetOutput().backgroundUpdated);
    EXPECT_TRUE(abf.StoreResults(*record));

    // A clone has the parameters and output but an engine of its own, without U.
    abf.GetParameters().chemicalsToSubtract = {"CO"};
    // Makes sure the original has an upwind background, as the null check on the clone would prove
    // nothing otherwise.
    ASSERT_NE(abf.GetEngine().GetUpwindBackground(), nullptr);
    auto clone = abf.Clone();
    auto* copy = dynamic_cast<CAdaptiveBackgroundFilteringAlgorithm*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetParameters().chemicalsToSubtract, std::vector<std::string>{"CO"});
    EXPECT_TRUE(copy->GetOutput().backgroundUpdated);
    // The clone points to the same CLS algorithm as the original and does not copy it.
    EXPECT_EQ(copy->GetRelatedAlgorithm(), &world.cls);
    EXPECT_EQ(copy->GetEngine().GetUpwindBackground(), nullptr);
}

TEST_F(AbfAlgorithm, SectionInTheSetupFile)
{
    const std::string path = world.sandbox.Path("abf.spi");
    ASSERT_TRUE(WriteTextFile(path, "Script(Version_2.1)\n"));
    abf.GetParameters().upwindDirectionLowerLimit = 100.0f;
    abf.GetParameters().upwindDirectionUpperLimit = 101.0f;
    ASSERT_TRUE(abf.WriteParameters(path));
    ShowAndClearUserReport(abf.Report());
    // The section is added after the existing text and a blank line: lower limit, upper limit,
    // number of chemicals, then one name to a line. With no chemicals it ends at the 0.
    EXPECT_EQ(ReadTextFile(path), "Script(Version_2.1)\n\n[ADAPTIVE_BACKGROUND_FILTERING_PARAMETERS]\n100\n101\n0\n");

    CAdaptiveBackgroundFilteringAlgorithm read;
    // Carriage returns, a foreign line before the heading and a repeated name are accepted; the
    // count of 2 gives two entries of CO.
    ASSERT_TRUE(WriteTextFile(path, "x\n[ADAPTIVE_BACKGROUND_FILTERING_PARAMETERS]\r\n350.5\r\n10\r\n2\r\nCO\r\nCO\r\n"));
    EXPECT_TRUE(read.ReadParameters(path, nullptr));
    ShowAndClearUserReport(read.Report());
    EXPECT_TRUE(read.IsSelected());
    EXPECT_EQ(read.GetParameters().upwindDirectionLowerLimit, 350.5f);
    EXPECT_EQ(read.GetParameters().chemicalsToSubtract, (std::vector<std::string>{"CO", "CO"}));

    // A missing section deselects without a failure; a damaged one is reported.
    ASSERT_TRUE(WriteTextFile(path, "Script(Version_2.1)\n"));
    // True although the section is absent: a setup file without it means that the algorithm is not
    // in use.
    EXPECT_TRUE(read.ReadParameters(path, nullptr));
    ShowAndClearUserReport(read.Report());
    EXPECT_FALSE(read.IsSelected());
    EXPECT_TRUE(world.sandbox.recorder.BoxTexts().empty());
    // One above the inclusive limit of 64. No names follow, so the message shows that the count
    // itself was refused.
    ASSERT_TRUE(WriteTextFile(path, "[ADAPTIVE_BACKGROUND_FILTERING_PARAMETERS]\n1\n2\n65\n"));
    // Selected again because the read before cleared it; otherwise the deselection by the damaged
    // section could not be seen.
    read.SetSelected(true);
    EXPECT_FALSE(read.ReadParameters(path, nullptr));
    ShowAndClearUserReport(read.Report());
    EXPECT_FALSE(read.IsSelected());
    EXPECT_EQ(world.sandbox.recorder.BoxTexts(),
              (std::vector<std::string>{"Read 65 as the number of chemicals selected for adaptive background filtering. "
                                        "The number of chemicals must be between 0 and 64, inclusive.",
                                        "File " + path +
                                            " contains invalid adaptive background filtering algorithm parameters."}));
    // The names from the last good read survive the failed one.
    EXPECT_EQ(read.GetParameters().chemicalsToSubtract, (std::vector<std::string>{"CO", "CO"}));
    // An absent file is a failure, while an absent section is not.
    EXPECT_FALSE(read.ReadParameters(world.sandbox.Path("absent.spi"), nullptr));
    ShowAndClearUserReport(read.Report());
}

TEST_F(AbfAlgorithm, ANameThatIsASectionHeadingRefusesTheSection)
{
    // Kept as a name, the heading would be written back inside this section and hide the real
    // section of that name from the next read.
    const std::string path = world.sandbox.Path("abf.spi");
    // The second heading has blanks around it, so the comparison has to ignore them.
    for (const char* heading : {"[GENERAL_PARAMETERS]", "  [EMISSION_RATE_PARAMETERS] "}) {
        // The count of 2 takes in CO and the heading. CO is valid but is not kept either, since a
        // refused section leaves the list empty.
        ASSERT_TRUE(WriteTextFile(path, std::string("[ADAPTIVE_BACKGROUND_FILTERING_PARAMETERS]\n1\n2\n2\nCO\n") +
                                            heading + "\n"));
        // The sandbox is shared by both passes, and the texts of the first would otherwise be
        // compared in the second.
        world.sandbox.recorder.Clear();
        CAdaptiveBackgroundFilteringAlgorithm read;
        // Set by hand so that the deselection by the failed read is visible.
        read.SetSelected(true);
        EXPECT_FALSE(read.ReadParameters(path, nullptr)) << heading;
        ShowAndClearUserReport(read.Report());
        EXPECT_FALSE(read.IsSelected());
        EXPECT_TRUE(read.GetParameters().chemicalsToSubtract.empty());
        EXPECT_EQ(world.sandbox.recorder.BoxTexts(),
                  (std::vector<std::string>{"File " + path +
                                            " contains invalid adaptive background filtering algorithm parameters."}));
    }
}

// The set holds the algorithm at index 6 and writes its section when it is selected.
TEST_F(AbfAlgorithm, TheSetHoldsItAndItsSectionTravelsThroughTheSetupFile)
{
    CSignalProcessingInformation set;
    // The cast gives null if another kind of algorithm sits at this index, so a changed order of
    // the set is caught by the next line.
    auto* held = dynamic_cast<CAdaptiveBackgroundFilteringAlgorithm*>(set.GetAlgorithm(kAdaptiveBackgroundFilteringIndex));
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(held->IsSelected());
    // The set joins the two itself, to its own CLS algorithm; a caller does not have to.
    EXPECT_EQ(held->GetRelatedAlgorithm(), set.GetClsAlgorithm());
    held->GetParameters().chemicalsToSubtract = {"Methane"};
    held->GetParameters().upwindDirectionLowerLimit = 300.0f;
    held->GetParameters().upwindDirectionUpperLimit = 60.0f;
    // Selects directly and without a dialog. An unselected algorithm would leave no section for
    // the second set to read.
    held->SetSelected(true);
    const std::string path = world.sandbox.Path("set.spi");
    ASSERT_TRUE(set.WriteToFile(path, CShownReport()));
    // A new set, so the values checked below can only have come from the file.
    CSignalProcessingInformation again;
    ASSERT_TRUE(again.ReadFromFile(path, CShownReport()));
    const auto* read =
        dynamic_cast<const CAdaptiveBackgroundFilteringAlgorithm*>(again.GetAlgorithm(kAdaptiveBackgroundFilteringIndex));
    ASSERT_NE(read, nullptr);
    // The section holds no selected flag; finding a valid section is what selects the algorithm.
    EXPECT_TRUE(read->IsSelected());
    EXPECT_EQ(read->GetParameters().chemicalsToSubtract, std::vector<std::string>{"Methane"});
    EXPECT_EQ(read->GetParameters().upwindDirectionLowerLimit, 300.0f);
    EXPECT_EQ(read->GetParameters().upwindDirectionUpperLimit, 60.0f);
}

} // namespace
