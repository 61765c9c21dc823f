/*
 * Checks the neural-network algorithm from its section in the setup file to the results in a
 * record. Reading a section selects the algorithm and gives it a setup of chemicals with weight
 * files, while a missing or damaged section leaves it deselected without one. Validation then
 * wants interferograms and existing files. A run yields one probability per file and combines them
 * per chemical, and StoreResults copies the outcome of that run into a record. The run tests share
 * a fixture that first trains a small weight file of its own.
 */
#include "analysis/pnn/neural_network_algorithm.h"
#include "tests/support/no_progress.h"

#include "analysis/pnn/pnn.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/spectrum.h"
#include "core/util/float_array.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

CNeuralNetworkMolSetup Chemical(const std::string& name, std::vector<std::string> files)
{
    CNeuralNetworkMolSetup c;
    c.name = name;
    c.weightFiles = std::move(files);
    return c;
}

// A negative result marks a file that gave none. It adds nothing to the sum but still counts in
// the divisor: (80 + 40) / 3 = 40, not 60. With no files at all the probability is 0 and nothing
// is divided.
TEST(NeuralNetworkMolResults, ProbabilityAveragesThePositiveResultsOverEveryFile)
{
    CNeuralNetworkMolResults r("X");
    r.ComputeProbability();
    EXPECT_EQ(r.probability, 0.0f);
    CUserReport report;
    for (float p : {80.0f, -1.0f, 40.0f}) ASSERT_TRUE(r.AddProbability(p, "f", report));
    EXPECT_TRUE(report.IsEmpty());
    r.ComputeProbability();
    EXPECT_FLOAT_EQ(r.probability, 40.0f);
}

class NeuralNetworkSetupFile : public ::testing::Test {
protected:
    CTestSandbox sandbox;
};

// The exact text is compared because it is the stored format: the heading, the number of
// chemicals, then for each chemical its name, its number of files and the paths, one to a line.
// The section is appended and the existing script line stays untouched.
TEST_F(NeuralNetworkSetupFile, TheSectionRoundTrips)
{
    const std::string spi = sandbox.Path("a.spi");
    ASSERT_TRUE(WriteTextFile(spi, "Script(Version_2.1)\n"));
    CNeuralNetworkInfo info;
    info.chemicals = {Chemical("Methane", {"/lib/pnn/m1.pnn", "/lib/pnn/m2.pnn"}), Chemical("Carbon monoxide", {"/c.pnn"})};
    CUserReport report;
    ASSERT_TRUE(info.Write(spi, report));
    EXPECT_EQ(ReadTextFile(spi), "Script(Version_2.1)\n\n\n[NN_SETUP_PARAMETERS]\n2\n\nMethane\n2\n/lib/pnn/m1.pnn\n"
                                 "/lib/pnn/m2.pnn\n\nCarbon monoxide\n1\n/c.pnn\n\n");
    CNeuralNetworkAlgorithm algorithm;
    // Reading a valid section also selects the algorithm, with no separate call for it.
    EXPECT_TRUE(algorithm.ReadParameters(spi, nullptr));
    ShowAndClearUserReport(algorithm.Report());
    ASSERT_TRUE(algorithm.IsSelected());
    const auto& read = algorithm.GetSetup()->chemicals;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, "Methane");
    EXPECT_EQ(read[0].weightFiles, info.chemicals[0].weightFiles);
    EXPECT_EQ(read[1].weightFiles, info.chemicals[1].weightFiles);
}

TEST_F(NeuralNetworkSetupFile, NoChemicalsWritesNoSectionAndNoSectionDeselects)
{
    const std::string spi = sandbox.Path("a.spi");
    ASSERT_TRUE(WriteTextFile(spi, "Script(Version_2.1)\n"));
    CNeuralNetworkInfo empty;
    CUserReport report;
    // False here means that nothing was written, and the file must be unchanged.
    EXPECT_FALSE(empty.Write(spi, report));
    EXPECT_EQ(ReadTextFile(spi), "Script(Version_2.1)\n");
    CNeuralNetworkAlgorithm algorithm;
    // Selected beforehand, so the check further down shows that reading really switched it off.
    algorithm.SetSelected(true);
    // A file without the section is not an error: the call succeeds and no box appears.
    EXPECT_TRUE(algorithm.ReadParameters(spi, nullptr));
    ShowAndClearUserReport(algorithm.Report());
    EXPECT_FALSE(algorithm.IsSelected());
    EXPECT_EQ(algorithm.GetSetup(), nullptr);
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());
}

// The counts in the section must be positive numbers that match the entries which follow, so a
// letter, -1, 0, or more entries announced than present are all damage. Damage must never leave a
// partly read setup behind: the algorithm ends up deselected, without a setup, and with one
// message naming the file.
TEST_F(NeuralNetworkSetupFile, ADamagedSectionIsReportedWithTheFile)
{
    // One character over the limit of 30 for a name. The path below is 1 + 259 = 260 characters,
    // one over its limit of 259.
    const std::string name31(31, 'n');
    const std::string path260 = "/" + std::string(259, 'p');
    const char* cases[] = {
        "[NN_SETUP_PARAMETERS]\nx\n\nA\n1\n/a.pnn\n\n",
        "[NN_SETUP_PARAMETERS]\n-1\n\n",
        "[NN_SETUP_PARAMETERS]\n0\n\n",
        "[NN_SETUP_PARAMETERS]\n1\n\nA\n-2\n\n",
        "[NN_SETUP_PARAMETERS]\n1\n\nA\ntwo\n/a.pnn\n\n",
        "[NN_SETUP_PARAMETERS]\n2\n\nA\n1\n/a.pnn\n\n",
        "[NN_SETUP_PARAMETERS]\n1\n\nA\n3\n/a.pnn\n/b.pnn\n",
        // A later section's heading taken as a name or a weight file would be written back
        // inside this section, where it hides that section.
        "[NN_SETUP_PARAMETERS]\n1\n\n[ADAPTIVE_BACKGROUND_FILTERING_PARAMETERS]\n1\n/a.pnn\n\n",
        "[NN_SETUP_PARAMETERS]\n1\n\nA\n1\n [CLS_SETUP_PARAMETERS]\t\n\n",
    };
    std::vector<std::string> texts(std::begin(cases), std::end(cases));
    texts.push_back("[NN_SETUP_PARAMETERS]\n1\n\n" + name31 + "\n1\n/a.pnn\n\n");
    texts.push_back("[NN_SETUP_PARAMETERS]\n1\n\nA\n1\n" + path260 + "\n\n");
    for (const std::string& text : texts) {
        const std::string spi = sandbox.Path("bad.spi");
        ASSERT_TRUE(WriteTextFile(spi, text));
        sandbox.recorder.Clear();
        CNeuralNetworkAlgorithm algorithm;
        // Starts selected, so a read that failed without changing the selection would be noticed.
        algorithm.SetSelected(true);
        EXPECT_FALSE(algorithm.ReadParameters(spi, nullptr)) << text;
        ShowAndClearUserReport(algorithm.Report());
        EXPECT_FALSE(algorithm.IsSelected()) << text;
        EXPECT_EQ(algorithm.GetSetup(), nullptr);
        ASSERT_EQ(sandbox.recorder.BoxTexts().size(), 1u) << text;
        EXPECT_EQ(sandbox.recorder.BoxTexts()[0], "File " + spi + " contains invalid neural network setup parameters.");
    }
    // The longest name and path still read.
    const std::string spi = sandbox.Path("edge.spi");
    // Also ends without the blank line that the writer puts after a chemical, which the reader
    // accepts.
    ASSERT_TRUE(WriteTextFile(spi, "[NN_SETUP_PARAMETERS]\n1\n\n" + std::string(30, 'n') + "\n1\n" +
                                       std::string(259, 'p') + "\n"));
    CNeuralNetworkAlgorithm algorithm;
    EXPECT_TRUE(algorithm.ReadParameters(spi, nullptr));
    ShowAndClearUserReport(algorithm.Report());
    EXPECT_TRUE(algorithm.IsSelected());
}

// Trains a weight file on a sine wave and keeps the samples. The runs present those same samples
// again, so the file w.pnn is expected to answer 100.
class NeuralNetworkRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteTextFile(sandbox.Path("f.fir"), "1\n"));
        CPNN engine(sandbox.Path("w.pnn"), sandbox.Path("f.fir"), 1000.0f, 1500.0f, 0, 2048, 2048);
        samples = std::make_unique<CFloatArray>(4096, true);
        // 160 full periods over the 2048 points that are used for training, out of the 4096 the
        // array holds.
        for (int i = 0; i < 2048; ++i) (*samples)[static_cast<uint32_t>(i)] = static_cast<float>(std::sin(2.0 * M_PI * 160.0 * i / 2048));
        ASSERT_TRUE(engine.Train(samples->GetData(), 2048));
        ASSERT_TRUE(engine.WriteWeightsFile());
        // Kind 1 is accepted as an interferogram by the validation, while kind 3 is refused
        // further down.
        source.GetSourceParameters().Acquisition().SetDataKind(1);
        source.GetSourceParameters().Axis().SetFrequencyAxis(1.0, 2048, 0.0, 1);
    }
    CTestSandbox sandbox;
    std::unique_ptr<CFloatArray> samples;
    CSpectrum source;
};

// A missing weight file does not fail the run. Its entry is -1 and it still counts in the average,
// so A comes to (100 + 0) / 2 = 50. B has no files and comes to 0, but keeps its place in the
// output.
TEST_F(NeuralNetworkRun, EachChemicalCombinesItsFilesAndTheOutputFollowsTheSetup)
{
    CNeuralNetworkAlgorithm algorithm;
    auto setup = std::make_unique<CNeuralNetworkInfo>();
    setup->chemicals = {Chemical("A", {sandbox.Path("w.pnn"), sandbox.Path("missing.pnn")}), Chemical("B", {}),
                        Chemical("C", {sandbox.Path("w.pnn")})};
    // The setup is moved into the algorithm, so later changes go through GetSetup().
    algorithm.SetSetup(std::move(setup));
    ASSERT_EQ(algorithm.RunConcentrationDetermination(&source, samples.get(), nullptr, nullptr, nullptr, nullptr, nullptr),
              kRunSuccess);
    const auto& results = algorithm.GetOutput().results;
    ASSERT_EQ(results.size(), 3u);
    EXPECT_FLOAT_EQ(results[0].entries[0].probability, 100.0f);
    EXPECT_EQ(results[0].entries[1].probability, -1.0f);
    EXPECT_FLOAT_EQ(results[0].probability, 50.0f);
    EXPECT_EQ(results[1].probability, 0.0f);
    EXPECT_FLOAT_EQ(results[2].probability, 100.0f);

    // A setup that lost chemicals leaves none of their results.
    algorithm.GetSetup()->chemicals.resize(1);
    ASSERT_EQ(algorithm.RunConcentrationDetermination(&source, samples.get(), nullptr, nullptr, nullptr, nullptr, nullptr),
              kRunSuccess);
    ASSERT_EQ(algorithm.GetOutput().results.size(), 1u);
    EXPECT_EQ(algorithm.GetOutput().results[0].name, "A");
}

TEST_F(NeuralNetworkRun, ValidationNeedsAnInterferogramAndEveryFile)
{
    CNeuralNetworkAlgorithm algorithm;
    auto setup = std::make_unique<CNeuralNetworkInfo>();
    setup->chemicals = {Chemical("A", {sandbox.Path("w.pnn"), sandbox.Path("x.pnn")}), Chemical("B", {sandbox.Path("y.pnn")})};
    algorithm.SetSetup(std::move(setup));
    CSpectrum absorbance;
    absorbance.GetSourceParameters().Acquisition().SetDataKind(3);
    // The kind of source is checked first. Two weight files are missing as well, yet the single
    // message is about the source.
    EXPECT_FALSE(algorithm.Validate(&absorbance, nullptr, NoProgress()));
    ASSERT_EQ(ReportBoxes(algorithm.Report()).size(), 1u);
    EXPECT_EQ(ReportBoxes(algorithm.Report())[0],
              "Cannot do neural network processing when the kind of processing source data is not interferograms. ");
    // The report collects messages, so it is emptied before the next validation for the count of
    // one to hold.
    algorithm.Report().Clear();
    EXPECT_FALSE(algorithm.Validate(&source, nullptr, NoProgress()));
    // The missing files of both chemicals are gathered in one message, in the order of the setup,
    // and the existing w.pnn is not among them.
    ASSERT_EQ(ReportBoxes(algorithm.Report()).size(), 1u);
    EXPECT_EQ(ReportBoxes(algorithm.Report())[0],
              "Validation of Advanced Signal Processing setup parameters failed.The following files either do not exist "
              "or are not in their expected directories:\n" +
                  sandbox.Path("x.pnn") + "\n" + sandbox.Path("y.pnn"));
    algorithm.GetSetup()->chemicals = {Chemical("A", {sandbox.Path("w.pnn")})};
    EXPECT_TRUE(algorithm.Validate(&source, nullptr, NoProgress()));
    EXPECT_TRUE(algorithm.IsValid());
}

// StoreResults takes what the last run left in the algorithm, so the run has to come first. The
// file that gave no result is stored too, with its name and its -1, which lets a reader of the
// record see why the value is 50.
TEST_F(NeuralNetworkRun, StoredResultsCarryEveryChemicalAndFile)
{
    CNeuralNetworkAlgorithm algorithm;
    auto setup = std::make_unique<CNeuralNetworkInfo>();
    setup->chemicals = {Chemical("A", {sandbox.Path("w.pnn"), sandbox.Path("missing.pnn")})};
    algorithm.SetSetup(std::move(setup));
    ASSERT_EQ(algorithm.RunConcentrationDetermination(&source, samples.get(), nullptr, nullptr, nullptr, nullptr, nullptr),
              kRunSuccess);
    CResultHdr header;
    CResults record(&header, 0, 0, 0);
    EXPECT_TRUE(algorithm.StoreResults(record));
    ASSERT_EQ(record.GetNeuralNetworkResults().size(), 1u);
    const CNeuralNetworkResult& stored = *record.GetNeuralNetworkResults()[0];
    EXPECT_EQ(stored.GetName(), "A");
    EXPECT_FLOAT_EQ(stored.GetValue(), 50.0f);
    // Fatal, since index 1 is read next. A larger number of region results would also pass.
    ASSERT_GE(stored.GetRegionResults().size(), 2u);
    EXPECT_EQ(stored.GetRegionResults()[1].GetWeightFileName(), sandbox.Path("missing.pnn"));
    EXPECT_EQ(stored.GetRegionResults()[1].GetValue(), -1.0f);
}

TEST(NeuralNetworkAlgorithm, SetupRunsTheEditorOnACopy)
{
    CTestSandbox sandbox;
    // Captured by reference, so the same editor first declines and later confirms.
    bool confirm = false;
    CNeuralNetworkInfo::Editor editor = [&confirm](std::vector<CNeuralNetworkMolSetup>& list) {
        // The list is changed before the answer is given. Had the editor worked on the algorithm's
        // own setup, a declined edit would still have left X behind.
        list.push_back(Chemical("X", {"/x.pnn"}));
        return confirm;
    };
    CUserEditors editors;
    editors.Give(&editor);
    CUnansweredQuestions questions(&editors);
    CNeuralNetworkAlgorithm algorithm;
    algorithm.AskThrough(&questions);
    EXPECT_FALSE(algorithm.Setup(nullptr, false));
    EXPECT_FALSE(algorithm.IsSelected());
    EXPECT_EQ(algorithm.GetSetup(), nullptr);
    confirm = true;
    EXPECT_TRUE(algorithm.Setup(nullptr, false));
    EXPECT_TRUE(algorithm.IsSelected());
    // One chemical and not two: the entry from the declined edit did not carry over into the
    // second one.
    ASSERT_EQ(algorithm.GetSetup()->chemicals.size(), 1u);
    const auto copy = algorithm.Clone();
    EXPECT_EQ(dynamic_cast<CNeuralNetworkAlgorithm&>(*copy).GetSetup()->chemicals[0].name, "X");
}

} // namespace
