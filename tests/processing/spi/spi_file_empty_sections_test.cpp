// Writing a setup whose selected algorithm has nothing set up: a section its own reader would
// refuse (or read back as no setup) is not written, the user is told why, and no file is left
// behind; sections that read back are written and open again as they were.

#include "analysis/emission/emission_rate_algorithm.h"
#include "analysis/library-search/built_in_chemical_sets.h"
#include "analysis/library-search/spectral_library_search_algorithm.h"
#include "analysis/pnn/neural_network_algorithm.h"
#include "core/util/path_utils.h"
#include "processing/background-filter/adaptive_background_filtering_algorithm.h"
#include "processing/spi/signal_processing_information.h"
#include "tests/support/test_support.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// The cast is to a reference, so a slot holding another class throws std::bad_cast and fails the
// test instead of handing out a null pointer. The three helpers below work the same way.
CNeuralNetworkAlgorithm& NeuralNetwork(CSignalProcessingInformation& set)
{
    return dynamic_cast<CNeuralNetworkAlgorithm&>(*set.GetAlgorithm(kNeuralNetworkIndex));
}
CEmissionRateAlgorithm& EmissionRate(CSignalProcessingInformation& set)
{
    return dynamic_cast<CEmissionRateAlgorithm&>(*set.GetAlgorithm(kEmissionRateIndex));
}
CSpectralLibrarySearchAlgorithm& LibrarySearch(CSignalProcessingInformation& set)
{
    return dynamic_cast<CSpectralLibrarySearchAlgorithm&>(*set.GetAlgorithm(kSpectralLibrarySearchIndex));
}
CAdaptiveBackgroundFilteringAlgorithm& BackgroundFiltering(CSignalProcessingInformation& set)
{
    return dynamic_cast<CAdaptiveBackgroundFilteringAlgorithm&>(*set.GetAlgorithm(kAdaptiveBackgroundFilteringIndex));
}
} // namespace

TEST(SpiFileEmptySections, SelectedWithoutASetupIsRefusedWithAMessageAndNothingIsWritten)
{
    struct Case {
        const char* what;
        int index;
        // Runs on a fresh set before the algorithm is selected and brings it into the state under
        // test. An empty body means that a new set is already in that state.
        std::function<void(CSignalProcessingInformation&)> prepare;
        std::string message;
    };
    // Shared by two cases: having no setup object and having one with 0 chemicals must give the
    // user the same message.
    const std::string noNeuralNetwork = "The neural network algorithm is selected but has no chemical setup to write.";
    const Case cases[] = {
        {"neural network without a setup", kNeuralNetworkIndex, [](CSignalProcessingInformation&) {},
         noNeuralNetwork},
        {"neural network with 0 chemicals", kNeuralNetworkIndex,
         [](CSignalProcessingInformation& set) { NeuralNetwork(set).SetSetup(std::make_unique<CNeuralNetworkInfo>()); },
         noNeuralNetwork},
        {"emission rate with 0 chemicals", kEmissionRateIndex,
         [](CSignalProcessingInformation& set) {
             // Tracer name and release rate are filled in so that the empty chemical list is what
             // remains to complain about.
             EmissionRate(set).GetParameters().chemicals.SetTracerName("SF6");
             EmissionRate(set).GetParameters().chemicals.SetReleaseRate(1.0f);
         },
         "The emission rate algorithm is selected but has no chemical selected for emission rate processing to "
         "write."},
        {"emission rate with more chemicals than a file holds", kEmissionRateIndex,
         [](CSignalProcessingInformation& set) {
             // The bound is inclusive on purpose: indexes 0 to kMaxChemicals give kMaxChemicals +
             // 1 names, one more than a file holds.
             for (int i = 0; i <= CEmissionRateAlgorithmParameters::kMaxChemicals; ++i)
                 EmissionRate(set).GetParameters().chemicals.SetChemicalName(i, "Gas " + std::to_string(i));
         },
         "The emission rate algorithm has more chemicals or receptors than a setup file can hold."},
        {"library search without a chemical group", kSpectralLibrarySearchIndex,
         [](CSignalProcessingInformation& set) {
             // Groups have to be switched off one by one to reach a search with nothing to look
             // in.
             for (int g = 0; g < kChemicalGroupCount; ++g) LibrarySearch(set).GetParameters().SetGroupIncluded(g, false);
         },
         "The spectral library search algorithm is selected but has no chemical group to search."},
    };
    // Each case gets its own sandbox and set, so neither boxes nor files from one case can satisfy
    // the checks of the next.
    for (const Case& c : cases) {
        CTestSandbox box;
        const std::string path = box.Path("setup.spi");
        CSignalProcessingInformation set;
        c.prepare(set);
        set.GetAlgorithm(c.index)->SetSelected(true);

        EXPECT_FALSE(set.WriteToFile(path, CShownReport())) << c.what;
        // The whole list is compared, so a second box after the explanation would fail as well as
        // a wrong text.
        EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_FALSE(PathExists(path)) << c.what;
        // The setup is first written under this scratch name beside the target. A refusal has to
        // remove it too, or a half-written file would stay in the user's folder.
        EXPECT_FALSE(PathExists(path + ".writing")) << c.what;

        // A setup saved before stays as it was.
        ASSERT_TRUE(WriteTextFile(path, "the setup saved before\n"));
        // The same refusal is tried over an existing file, because a writer that emptied or
        // replaced the target before checking the sections would lose the earlier setup.
        EXPECT_FALSE(set.WriteToFile(path, CShownReport())) << c.what;
        EXPECT_EQ(ReadTextFile(path), "the setup saved before\n") << c.what;
        EXPECT_FALSE(PathExists(path + ".writing")) << c.what;

        // Not selected, the algorithm writes no section and the setup is saved.
        box.recorder.Clear();
        set.GetAlgorithm(c.index)->Deselect();
        // The algorithm's contents are still unusable here. Only the selection has changed, so the
        // write succeeds because an unselected algorithm is not asked for a complete setup.
        EXPECT_TRUE(set.WriteToFile(path, CShownReport())) << c.what;
        EXPECT_TRUE(box.recorder.BoxTexts().empty()) << c.what;
    }
}

// Counterpart of the refusals above: for these algorithms an empty list is a valid state, so the
// section is written and must come back selected.
TEST(SpiFileEmptySections, SelectedSectionsWithNothingListedReadBackSelected)
{
    struct Case {
        const char* what;
        int index;
        std::function<void(CSignalProcessingInformation&)> prepare;
    };
    const Case cases[] = {
        // The noise regions come from the results header, not from the setup file.
        {"NEA", kNeaNoiseIndex, [](CSignalProcessingInformation&) {}},
        {"adaptive background filtering with 0 chemicals", kAdaptiveBackgroundFilteringIndex,
         [](CSignalProcessingInformation& set) {
             // The list is emptied explicitly, while the limits of 10 and 80 give the section
             // values that have to survive without any chemical.
             BackgroundFiltering(set).GetParameters().chemicalsToSubtract.clear();
             BackgroundFiltering(set).GetParameters().upwindDirectionLowerLimit = 10.0f;
             BackgroundFiltering(set).GetParameters().upwindDirectionUpperLimit = 80.0f;
         }},
    };
    for (const Case& c : cases) {
        CTestSandbox box;
        const std::string path = box.Path("setup.spi");
        CSignalProcessingInformation set;
        c.prepare(set);
        set.GetAlgorithm(c.index)->SetSelected(true);
        ASSERT_TRUE(set.WriteToFile(path, CShownReport())) << c.what;

        // Reading into a second, new set makes sure the selection comes from the file and not from
        // the set that wrote it.
        CSignalProcessingInformation again;
        ASSERT_TRUE(again.ReadFromFile(path, CShownReport())) << c.what;
        // The recorder has not been cleared since the write, so this covers boxes from both the
        // write and the read.
        EXPECT_TRUE(box.recorder.BoxTexts().empty()) << c.what;
        EXPECT_TRUE(again.GetAlgorithm(c.index)->IsSelected()) << c.what;
        const std::string copy = box.Path("again.spi");
        ASSERT_TRUE(again.WriteToFile(copy, CShownReport())) << c.what;
        // Comparing the two files byte for byte also covers values that are not checked one by
        // one, such as the wind limits: a value that is written but not read back shows up as a
        // difference.
        EXPECT_EQ(ReadTextFile(copy), ReadTextFile(path)) << c.what;
    }
}
