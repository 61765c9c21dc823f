/*
 * Checks how training files are collected and how a training runs from a set of chosen values.
 * AddPnnTrainingFile vets one file at a time and fills the list and the common point count in
 * CPnnTrainingValues; TrainPnn then checks all the values, trains an engine on the files and
 * writes the weight file. Both return false on refusal and put the reason in the caller's report,
 * which the tests read back as box texts. The last test holds the address space down to make the
 * engine run out of memory.
 */
#include "analysis/pnn/pnn_training.h"

#include "analysis/pnn/pnn.h"
#include "core/spectra/spc_writer.h"
#include "core/util/double_vector.h"
#include "data/pnn/pnn_demo_data.h"
#include "tests/core/fft/address_space_limit.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <fstream>

namespace {

std::vector<float> Sine(int points, double bin)
{
    std::vector<float> s(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i) s[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(2.0 * M_PI * bin * i / points));
    return s;
}

// The threshold set below is 64 << 10 = 65536 bytes, exactly the size of 16384 floats, so buffers
// of one training frame or larger are mapped on their own and given back to the system when freed.
class PnnTraining : public ::testing::Test {
protected:
    // Large blocks are mapped and unmapped one by one: the buffers an earlier training freed
    // (each engine's pool goes with it) do not stay mapped to serve the shortage test under its
    // limit.
    PnnTraining() { mallopt(M_MMAP_THRESHOLD, 64 << 10); }
    // The default bin suits files of 16384 points, where the 1000 to 1500 region covers roughly
    // bins 1040 to 1555; 1200 and the 1300 used later both give a signal there. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value.
    std::string Interferogram(const std::string& name, int points, double bin = 1200.0)
    {
        const std::string path = sandbox.Path(name);
        EXPECT_TRUE(WritePnnInterferogram(path, Sine(points, bin)));
        return path;
    }
    CTestSandbox sandbox;
    CUserReport report;
};

TEST_F(PnnTraining, AddingFilesChecksTypeAndPointCount)
{
    CPnnTrainingValues values;
    const std::string first = Interferogram("a.spc", 32768);
    // The upper-case extension is deliberate: the file is refused first for its point count only,
    // and accepted at the end, so the type check ignores case.
    const std::string other = Interferogram("b.SPC", 16384);
    EXPECT_TRUE(AddPnnTrainingFile(values, first, report));
    EXPECT_EQ(values.trainingPointCount, 32768);
    EXPECT_FALSE(AddPnnTrainingFile(values, other, report));
    EXPECT_EQ(ReportBoxes(report).back(),
              "Invalid Selection! The file " + other +
                  "(16384) has a different number of interferogram points than the previous selections(32768)");
    ASSERT_TRUE(WriteTextFile(sandbox.Path("c.dat"), "x"));
    EXPECT_FALSE(AddPnnTrainingFile(values, sandbox.Path("c.dat"), report));
    EXPECT_EQ(ReportBoxes(report).back(),
              sandbox.Path("c.dat") + " is an unsupported file type. Select '.spc'  files only");
    // Neither refused file was added to the list.
    EXPECT_EQ(values.trainingFiles.size(), 1u);

    // With the list emptied the count is taken again from the next file.
    values.trainingFiles.clear();
    // Clearing the list leaves trainingPointCount at 32768. An empty list, not a zero count, is
    // what makes the next file set it anew.
    EXPECT_TRUE(AddPnnTrainingFile(values, other, report));
    EXPECT_EQ(values.trainingPointCount, 16384);
}

TEST_F(PnnTraining, AnAbsorbanceIsNotATrainingFile)
{
    CDoubleVector data(600);
    for (uint32_t i = 0; i < 600; ++i) data[i] = 0.01 * i;
    const std::string path = sandbox.Path("abs.spc");
    // A valid spectrum file with the right extension, so the refusal must come from what it
    // contains.
    ASSERT_TRUE(CSpcWriter::WriteSingleArray(data, path, 700.0, 1000.0, 0, 1, "", 2, CSpcWriter::kLittleEndian));
    CPnnTrainingValues values;
    EXPECT_FALSE(AddPnnTrainingFile(values, path, report));
    EXPECT_EQ(ReportBoxes(report).back(), "Invalid Selection! The file " + path + " is not an interferogram");
}

TEST_F(PnnTraining, TrainRefusesWhatCannotBeTrained)
{
    ASSERT_TRUE(WriteTextFile(sandbox.Path("f.fir"), "1\n"));
    CPnnTrainingValues base;
    base.firPath = sandbox.Path("f.fir");
    base.weightsPath = sandbox.Path("w.pnn");
    base.regionStart = 1000.0f;
    base.regionEnd = 1500.0f;
    // Each change spoils one value of a set that would otherwise train, so the message must belong
    // to that value. The lambdas capture nothing, which lets them be stored as plain function
    // pointers.
    const struct {
        const char* what;
        void (*change)(CPnnTrainingValues&);
        const char* message;
    } cases[] = {
        {"no files", [](CPnnTrainingValues& v) { v.trainingFiles.clear(); },
         "Training files must be selected prior to training PNN"},
        {"initial sampling end", [](CPnnTrainingValues& v) { v.samplingEnd = 28671; },
         "Lower the ending sample index of the sampling filter. The files selected only have 16384 samples"},
        {"start after end", [](CPnnTrainingValues& v) { v.samplingStart = 9000; v.samplingEnd = 8000; },
         "The sampling filter starting point must be less than the ending point"},
        {"region backwards", [](CPnnTrainingValues& v) { v.regionStart = 1600.0f; },
         "The processing region must be incremental"},
        {"21 files", [](CPnnTrainingValues& v) { v.trainingFiles.resize(21, v.trainingFiles[0]); },
         "21 training files are selected; a PNN weight file holds at most 20."},
        {"no weight file chosen", [](CPnnTrainingValues& v) { v.weightsPath = CPnnTrainingValues::kNoWeightsFile; },
         "Select the weight file to create before training the PNN."},
        {"no FIR file chosen", [](CPnnTrainingValues& v) { v.firPath = CPnnTrainingValues::kNoFirFile; },
         "Select a FIR filter file before training the PNN."},
    };
    base.samplingStart = 0;
    // Equal to the number of points in the files, the largest end that is accepted; 28671 in the
    // table is beyond it.
    base.samplingEnd = 16384;
    ASSERT_TRUE(AddPnnTrainingFile(base, Interferogram("t1.spc", 16384), report));
    for (const auto& c : cases) {
        // A fresh copy for each case, so that changes do not add up.
        CPnnTrainingValues values = base;
        c.change(values);
        report.Clear();
        EXPECT_FALSE(TrainPnn(values, report)) << c.what;
        ASSERT_FALSE(ReportBoxes(report).empty()) << c.what;
        EXPECT_EQ(ReportBoxes(report)[0], c.message) << c.what;
        // The checks come before any writing: a refused training must not leave a weight file.
        EXPECT_FALSE(static_cast<bool>(std::ifstream(values.weightsPath))) << c.what;
    }
    // Equal bounds are allowed, and the weight file is then written.
    CPnnTrainingValues values = base;
    values.samplingStart = 0;
    values.samplingEnd = 16384;
    ASSERT_TRUE(AddPnnTrainingFile(values, Interferogram("t2.spc", 16384, 1300.0), report));
    report.Clear();
    EXPECT_TRUE(TrainPnn(values, report));
    // Success is reported as well, with this one box and nothing else.
    EXPECT_EQ(ReportBoxes(report), std::vector<std::string>{"Current Processing Complete"});
    CPNN engine(values.weightsPath);
    ASSERT_TRUE(engine.ReadWeightsFile());
    EXPECT_EQ(engine.GetHeader().trainingSetCount, 2);
    EXPECT_EQ(engine.GetHeader().pointCount, 16384);
}

// An engine that cannot get its memory ends the training with its boxes; nothing leaves the
// dialog as an exception and nothing is shown before the caller shows the report.
TEST_F(PnnTraining, AnEngineOutOfMemoryEndsTheTrainingWithItsBoxes)
{
    ASSERT_TRUE(WriteTextFile(sandbox.Path("f.fir"), "1\n"));
    CPnnTrainingValues values;
    values.firPath = sandbox.Path("f.fir");
    values.weightsPath = sandbox.Path("w.pnn");
    values.regionStart = 1000.0f;
    values.regionEnd = 1500.0f;
    values.samplingStart = 0;
    values.samplingEnd = 16384;
    ASSERT_TRUE(AddPnnTrainingFile(values, Interferogram("t1.spc", 16384), report));
    report.Clear();
    // Starts as true, so the check below passes only if TrainPnn really returned false; an
    // exception would leave it true.
    bool trained = true;
    {
        // The limit covers only this block. It must be lifted before the checks below, which need
        // memory themselves for their strings and vectors.
        CAddressSpaceLimit limit(96u << 10);
        if (!limit.Active()) GTEST_SKIP() << "the address space cannot be held in this process";
        // If a request of 1 MiB still succeeds, the shortage is not real and the training might
        // simply work, so the test is skipped instead of failing.
        if (!CAddressSpaceLimit::Refuses(1u << 20)) GTEST_SKIP() << "memory freed earlier is still mapped";
        EXPECT_NO_THROW(trained = TrainPnn(values, report));
    }
    EXPECT_FALSE(trained);
    // Nothing was shown on the way: the boxes wait in the report until the caller shows them.
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());
    const std::vector<std::string> boxes = ReportBoxes(report);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("Memory allocation error"), std::string::npos) << boxes.back();
    // The transform engine's own box, when it was the engine that ran out, comes first, once.
    for (std::size_t i = 0; i + 1 < boxes.size(); ++i)
        EXPECT_NE(boxes[i].find("FILE: "), std::string::npos) << boxes[i];
    // Running out of memory must not leave a weight file behind either.
    EXPECT_FALSE(static_cast<bool>(std::ifstream(values.weightsPath)));
}

} // namespace
