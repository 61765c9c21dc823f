/*
 * Trains CPNN engines on synthetic sine interferograms, writes their weight files, and checks what
 * a second engine makes of those files. The path is the same in most tests: an engine built with a
 * filter, region and sampling window takes Train calls and then WriteWeightsFile, and an engine
 * built from the path alone must call ReadWeightsFile before Process. The two share nothing but
 * the file on disk. Process returns a score from 0 to 100, or -1 when it refuses, and refusals are
 * read from the engine's own report. Other tests damage the file, scale the input or call
 * operations in the wrong mode.
 */
#include "analysis/pnn/pnn.h"

#include "platform/atomic_file.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kPoints = 2048;
// Both end bins count, so the region holds 194 - 129 + 1 = 66 bins; the file size and dump checks
// below rest on that number.
constexpr float kRegionStart = 1000.0f, kRegionEnd = 1500.0f;  // bins 129 .. 194 of 2048

// A whole number for bin gives whole cycles over the buffer, so the line falls on one bin of the
// spectrum instead of spreading. Bins from 129 to 194 put it inside the processing region.
std::vector<float> Sine(double bin, double amplitude = 1.0, int points = kPoints)
{
    std::vector<float> s(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * bin * i / points));
    return s;
}

// Binary mode keeps every byte as stored, which the byte-for-byte comparison needs. A file that
// cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path)
{
    return static_cast<bool>(std::ifstream(path));
}

// Gives each test its own sandbox with a filter of a single coefficient 1.0, which passes the
// samples unchanged, and a path where the weight file will be written.
class PnnEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        fir = sandbox.Path("pass.fir");
        ASSERT_TRUE(WriteTextFile(fir, "1.0\n"));
        weights = sandbox.Path("w.pnn");
    }
    // Trains on the given interferograms and writes the weight file; sampling 0 .. 2048, the
    // whole interferogram, so the window ends at the buffer's end.
    void Train(const std::vector<std::vector<float>>& frames, int start = 0, int end = kPoints)
    {
        // The engine lives only inside this helper, so later checks can learn about the training
        // only through the weight file. A failed ASSERT here leaves the helper, not the calling
        // test.
        CPNN engine(weights, fir, kRegionStart, kRegionEnd, start, end, kPoints);
        ASSERT_TRUE(engine.IsReady());
        for (const auto& f : frames) ASSERT_TRUE(engine.Train(f.data(), static_cast<int>(f.size())));
        ASSERT_TRUE(engine.WriteWeightsFile());
        // Writing the file ends the training: the engine is no longer ready afterwards.
        EXPECT_FALSE(engine.IsReady());
    }
    CTestSandbox sandbox;
    std::string fir, weights;
};

TEST(PnnKernel, TwoVectorsComputedByHand)
{
    // f = (1, 0.5); t1 = f gives d = 0, e = 1; t2 = (0, 0.5) gives d = 1,
    // e = float(exp(-1 / 1.619999885559082)) = 0.53940749; p = 100 x 1.53940749 / 2.
    const float f[] = {1.0f, 0.5f};
    const std::vector<std::vector<float>> vectors{{1.0f, 0.5f}, {0.0f, 0.5f}};
    EXPECT_FLOAT_EQ(CPNN::Probability(f, vectors, 2), 76.97037506f);
    // The sum is divided by the number of vectors, so a single vector equal to the input gives the
    // full 100.
    EXPECT_FLOAT_EQ(CPNN::Probability(f, {{1.0f, 0.5f}}, 2), 100.0f);
    // This pins d as the squared distance. The nearer vector is (0, 0.5): 100 + 90.25 = 190.25,
    // and exp(-190.25 / 1.62) is about 1e-51. The plain distance, 13.8, would leave a score near
    // 0.02 and fail.
    const float far[] = {-10.0f, 10.0f};
    EXPECT_LT(CPNN::Probability(far, vectors, 2), 1e-20f);
}

TEST_F(PnnEngine, AFrameEqualToItsTrainingVectorScores100AndSilenceScores0)
{
    // Two lines in different bins and of different heights, so the second vector adds something to
    // the score of the first without matching it.
    const auto a = Sine(160.0), b = Sine(140.0, 0.5);
    Train({a, b});
    CPNN engine(weights);
    ASSERT_TRUE(engine.ReadWeightsFile());
    EXPECT_EQ(engine.GetHeader().startBin, 129);
    EXPECT_EQ(engine.GetHeader().endBin, 194);
    // d = 0 for a, and b is away from a: (100 + e) / 2 with 0 < e < 100.
    const float p = engine.Process(a.data(), kPoints);
    EXPECT_GT(p, 50.0f);
    EXPECT_LT(p, 100.0f);
    EXPECT_EQ(engine.GetLastProbability(), p);
    // No signal in the band: nothing matches (never NaN).
    const std::vector<float> silence(kPoints, 0.0f);
    // 0 is a real score, distinct from the -1 of a refusal, and so the report must stay empty as
    // well.
    EXPECT_EQ(engine.Process(silence.data(), kPoints), 0.0f);
    EXPECT_TRUE(engine.GetReport().IsEmpty());
}

// The identification does not depend on the interferogram's scale, far beyond where the squares
// of its spectrum leave float's range (about 1e19 and 1e-19 in the band): trained at one scale
// and asked at another, or trained and asked at the same, each frame scores as at 1. A power of
// two is exact through the filter and the transform, so there the scores are the same to the bit.
TEST_F(PnnEngine, TheIdentificationIsTheSameAtEveryScale)
{
    // Takes the samples by value, so the caller's frame stays at scale 1 for the next factor.
    const auto Scaled = [](std::vector<float> s, double factor) {
        for (float& v : s) v = static_cast<float>(v * factor);
        return s;
    };
    const std::vector<std::vector<float>> training{Sine(160.0), Sine(140.0, 0.5)};
    std::vector<float> mixed = Sine(150.0, 0.8);
    const auto other = Sine(165.0, 0.3);
    for (std::size_t i = 0; i < mixed.size(); ++i) mixed[i] += other[i];
    // One frame equals a training vector, one lies between the two training lines, and one mixes
    // two lines, so both full and partial matches are compared.
    const std::vector<std::vector<float>> frames{Sine(160.0), Sine(155.0), mixed};

    Train(training);
    std::vector<float> atOne;
    {
        CPNN engine(weights);
        ASSERT_TRUE(engine.ReadWeightsFile());
        for (const auto& f : frames) atOne.push_back(engine.Process(f.data(), kPoints));
    }
    // Checks that the reference scores are worth comparing. If they were all 0 or all the same, an
    // engine that lost the signal at an extreme scale could still agree with them.
    ASSERT_GT(atOne[0], 50.0f);
    ASSERT_GT(atOne[1], 0.01f);
    ASSERT_LT(atOne[1], atOne[0]);

    // At 1e30 the square of a sample, 1e60, is far above float's largest value of about 3.4e38,
    // and at 1e-30 the square, 1e-60, rounds to zero in float. Squares taken in float without
    // scaling first would therefore lose the frame.
    const struct {
        double factor;
        bool exact;  // a power of two
    } scales[] = {{1e-30, false}, {1e-12, false}, {1e17, false}, {1e30, false}, {0x1p-100, true}, {0x1p57, true}};
    for (const auto& scale : scales) {
        // Asked at this scale, trained at 1.
        {
            CPNN engine(weights);
            ASSERT_TRUE(engine.ReadWeightsFile());
            for (std::size_t i = 0; i < frames.size(); ++i) {
                const auto frame = Scaled(frames[i], scale.factor);
                const float p = engine.Process(frame.data(), kPoints);
                // Other factors round each sample when it goes back to float, so the scores may
                // differ slightly; the tolerance is 0.001 on a scale of 0 to 100.
                if (scale.exact) {
                    EXPECT_EQ(p, atOne[i]) << scale.factor << " frame " << i;
                } else {
                    EXPECT_NEAR(p, atOne[i], 1e-3f) << scale.factor << " frame " << i;
                }
            }
        }
        // Trained and asked at this scale.
        const std::string scaledWeights = sandbox.Path("scaled.pnn");
        {
            // The same path is written again for each factor. The block ends this engine before
            // the reading one is built.
            CPNN engine(scaledWeights, fir, kRegionStart, kRegionEnd, 0, kPoints, kPoints);
            for (const auto& f : training) {
                const auto frame = Scaled(f, scale.factor);
                ASSERT_TRUE(engine.Train(frame.data(), kPoints)) << scale.factor;
            }
            ASSERT_TRUE(engine.WriteWeightsFile());
        }
        CPNN engine(scaledWeights);
        ASSERT_TRUE(engine.ReadWeightsFile());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const auto frame = Scaled(frames[i], scale.factor);
            EXPECT_NEAR(engine.Process(frame.data(), kPoints), atOne[i], 1e-3f) << scale.factor << " frame " << i;
        }
        EXPECT_TRUE(engine.GetReport().IsEmpty());
    }
}

TEST_F(PnnEngine, ACountEqualToTheSamplingEndProceedsOneLessIsRefused)
{
    // The sampling window ends at 2000, below the 2048 points of the training frame, so the
    // minimum count for processing comes from the window and not from the length of the frame.
    Train({Sine(160.0)}, 100, 2000);
    CPNN engine(weights);
    ASSERT_TRUE(engine.ReadWeightsFile());
    const auto a = Sine(160.0);
    // The end index is exclusive: an end of 2000 needs samples up to 1999, which a count of 2000
    // supplies. The only training vector came from the same samples, hence 100.
    EXPECT_FLOAT_EQ(engine.Process(a.data(), 2000), 100.0f);
    EXPECT_EQ(engine.Process(a.data(), 1999), -1.0f);
    ASSERT_EQ(ReportBoxes(engine.GetReport()).size(), 1u);
    EXPECT_EQ(ReportBoxes(engine.GetReport())[0],
              "PNN Processing Problem. The interferogram does not have enough points(1999). A minimum (2000)points is "
              "required for weight file " +
                  weights);
}

TEST_F(PnnEngine, AWeightFileReadAndReencodedIsTheSameByteForByte)
{
    Train({Sine(160.0), Sine(150.0, 0.7), Sine(170.0, 0.2)});
    const std::vector<uint8_t> written = ReadBytes(weights);
    // A fixed part of 76 bytes, one filter coefficient of 4 bytes, then three vectors of 66
    // floats: 76 + 4 + 792 = 872 bytes.
    ASSERT_EQ(written.size(), 76u + 4u * 1u + 3u * 66u * 4u);
    CPNN engine(weights);
    ASSERT_TRUE(engine.ReadWeightsFile());
    // Encoding starts from what was read, so a header field or float that did not survive the
    // reading would show up as a differing byte.
    EXPECT_EQ(engine.EncodeWeightFile(), written);
    EXPECT_EQ(engine.GetTrainingVectors().size(), 3u);
}

TEST_F(PnnEngine, AFileCutShortOrDescribingTooMuchIsRefusedWithoutDumps)
{
    Train({Sine(160.0), Sine(150.0)});
    const std::vector<uint8_t> whole = ReadBytes(weights);
    const std::string cut = sandbox.Path("cut.pnn");
    // Every length below 90 is tried, which covers the 76-byte fixed part, the coefficient and the
    // start of the first vector. Beyond that, steps of 37, not a multiple of 4, also cut inside
    // floats.
    for (std::size_t length = 0; length < whole.size(); length += (length < 90 ? 1 : 37)) {
        WriteBytes(cut, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(length)));
        {
            CPNN engine(cut);
            EXPECT_FALSE(engine.ReadWeightsFile()) << length;
        }
        // The engine is already destroyed here, so a dump written as late as its destructor would
        // be found too.
        EXPECT_FALSE(Exists(sandbox.Path("cut.ex1"))) << length;
    }
    // Each entry overwrites a few bytes of a good file, low byte first, and the limits are missed
    // by one: 65 bins where the region has 66, 32769 points, a sampling end of 2049 for 2048
    // points. Offset 76 is the single coefficient and offset 80, right after it, the first vector
    // value.
    const struct {
        const char* what;
        std::size_t offset;
        std::vector<uint8_t> value;
    } damage[] = {
        {"no training set", 72, {0, 0}},
        {"21 training sets", 72, {21, 0}},
        {"bin count", 70, {65, 0}},
        {"points beyond 32768", 74, {0x01, 0x80}},
        {"sampling end past the points", 56, {0x01, 0x08}},
        {"a coefficient not a number", 76, {0x00, 0x00, 0xC0, 0x7F}},
        {"a vector value infinite", 80, {0x00, 0x00, 0x80, 0x7F}},
    };
    for (const auto& d : damage) {
        // Starts from the good bytes again, so each refusal is due to one damage alone.
        std::vector<uint8_t> bytes = whole;
        std::copy(d.value.begin(), d.value.end(), bytes.begin() + static_cast<long>(d.offset));
        WriteBytes(cut, bytes);
        CPNN engine(cut);
        EXPECT_FALSE(engine.ReadWeightsFile()) << d.what;
    }
    CPNN missing(sandbox.Path("none.pnn"));
    EXPECT_FALSE(missing.ReadWeightsFile());
    // A missing file is reported by the return value only; no box is added for it.
    EXPECT_TRUE(missing.GetReport().IsEmpty());
}

TEST_F(PnnEngine, EveryEngineWithAUsableHeaderWritesItsDumps)
{
    Train({Sine(160.0)});
    // Clears away any dump left by the training engine, so the one read below must come from the
    // engine that reads. A failed removal does not matter.
    std::remove(sandbox.Path("w.ex1").c_str());
    {
        CPNN engine(weights);
        ASSERT_TRUE(engine.ReadWeightsFile());
    }
    const std::string ex1 = ReadTextFile(sandbox.Path("w.ex1"));
    for (const char* line : {"Weights File = ", "pass.fir\nFilter Taps = 1\n", "Filter Taps = 1\n",
                             "Sampling Filter start index = 0\n", "Sampling Filter end index = 2048\n",
                             "Processing Region start = 1000 cm-1\n", "Processing Region end   = 1500 cm-1\n",
                             "Processing Region start bin index = 129\n", "Processing Region end bin index = 194\n",
                             "Total bins processed = 66\n", "Number of training sets = 1\n",
                             "Weights file revision number = 1\n"})
        EXPECT_NE(ex1.find(line), std::string::npos) << line;
    // One line for each filter coefficient; the only one is 1.0.
    EXPECT_EQ(ReadTextFile(sandbox.Path("w.ex2")), "1\n");
    const std::string ex3 = ReadTextFile(sandbox.Path("w.ex3"));
    // One line for each of the 66 bins, here with a single training vector.
    EXPECT_EQ(std::count(ex3.begin(), ex3.end(), '\n'), 66);
}

TEST_F(PnnEngine, TrainingRefusesWhatTheEngineCannotHold)
{
    // 52 letters and ".fir" make 56 characters, over the limit of 49 even without the folder.
    const std::string longName = std::string(52, 'f') + ".fir";
    ASSERT_TRUE(WriteTextFile(sandbox.Path(longName), "1\n"));
    ASSERT_TRUE(WriteTextFile(sandbox.Path("word.fir"), "0.5\n0.25 abc\n"));
    ASSERT_TRUE(WriteTextFile(sandbox.Path("empty.fir"), " \n\n"));
    std::string many;
    // One coefficient more than the 65535 allowed.
    for (int i = 0; i < 65536; ++i) many += "0.001\n";
    ASSERT_TRUE(WriteTextFile(sandbox.Path("many.fir"), many));
    const struct {
        std::string fir;
        int start, end, points;
        float from, to;
        const char* message;
    } cases[] = {
        {sandbox.Path("missing.fir"), 0, 2048, kPoints, kRegionStart, kRegionEnd, "could not be opened"},
        {sandbox.Path("word.fir"), 0, 2048, kPoints, kRegionStart, kRegionEnd, "holds \"abc\""},
        {sandbox.Path("empty.fir"), 0, 2048, kPoints, kRegionStart, kRegionEnd, "holds no filter coefficients"},
        {sandbox.Path("many.fir"), 0, 2048, kPoints, kRegionStart, kRegionEnd, "more than 65535"},
        {sandbox.Path(longName), 0, 2048, kPoints, kRegionStart, kRegionEnd, "at most 49 characters"},
        {fir, 0, 2048, 40000, kRegionStart, kRegionEnd, "1 to 32768 points"},
        {fir, 10, 5, kPoints, kRegionStart, kRegionEnd, "sampling filter"},
        {fir, 0, 2049, kPoints, kRegionStart, kRegionEnd, "sampling filter"},
        {fir, 0, 2048, kPoints, 7000.0f, 7900.0f, "does not lie within"},
    };
    // The constructor does not throw on bad settings: it adds exactly one box and leaves the
    // engine not ready, and Train must then refuse even a good frame.
    for (const auto& c : cases) {
        // Each engine keeps its own report.
        CPNN engine(weights, c.fir, c.from, c.to, c.start, c.end, c.points);
        EXPECT_FALSE(engine.IsReady()) << c.message;
        ASSERT_EQ(ReportBoxes(engine.GetReport()).size(), 1u) << c.message;
        EXPECT_NE(ReportBoxes(engine.GetReport())[0].find(c.message), std::string::npos) << ReportBoxes(engine.GetReport())[0];
        const auto s = Sine(160.0);
        EXPECT_FALSE(engine.Train(s.data(), kPoints));
    }
    // A long folder with a short file name keeps the file name.
    const std::string folder = sandbox.Path(std::string(60, 'd'));
    ASSERT_TRUE(MakeDirectories(folder));
    ASSERT_TRUE(WriteTextFile(folder + "/x.fir", "1\n"));
    CPNN named(weights, folder + "/x.fir", kRegionStart, kRegionEnd, 0, 2048, kPoints);
    EXPECT_TRUE(named.IsReady());
    // The folder name alone has 60 characters, so the full path cannot fit in 49; the header falls
    // back to the bare file name and the engine stays usable.
    EXPECT_EQ(named.GetHeader().firPath, "x.fir");
}

TEST_F(PnnEngine, TrainingTakesTwentyVectorsWithSignalAndNeedsOne)
{
    CPNN engine(weights, fir, kRegionStart, kRegionEnd, 0, 2048, kPoints);
    const std::vector<float> silence(kPoints, 0.0f);
    // A refused frame takes no place: twenty good ones still fit after it.
    EXPECT_FALSE(engine.Train(silence.data(), kPoints));
    EXPECT_NE(ReportBoxes(engine.GetReport()).back().find("no signal"), std::string::npos);
    // Bins 140 to 159, all inside the region, so no frame is refused for lack of signal.
    for (int i = 0; i < 20; ++i) {
        const auto s = Sine(140.0 + i);
        ASSERT_TRUE(engine.Train(s.data(), kPoints)) << i;
    }
    const auto s = Sine(165.0);
    EXPECT_FALSE(engine.Train(s.data(), kPoints));
    EXPECT_EQ(ReportBoxes(engine.GetReport()).back(), "A PNN weight file holds at most 20 training interferograms.");
    // The refused twenty-first frame leaves the count as it was.
    EXPECT_EQ(engine.GetHeader().trainingSetCount, 20);

    // With no vector trained, writing is refused before a file is created.
    CPNN empty(sandbox.Path("e.pnn"), fir, kRegionStart, kRegionEnd, 0, 2048, kPoints);
    EXPECT_FALSE(empty.WriteWeightsFile());
    EXPECT_FALSE(Exists(sandbox.Path("e.pnn")));
}

TEST_F(PnnEngine, EachOperationRefusesTheWrongMode)
{
    // A good weight file exists, so the refusal of Process below comes from the missing
    // ReadWeightsFile call and not from the file.
    Train({Sine(160.0)});
    const auto s = Sine(160.0);
    CPNN processing(weights);
    EXPECT_EQ(processing.Process(s.data(), kPoints), -1.0f);
    // The report collects one refusal after another, so the newest message is the last box.
    EXPECT_NE(ReportBoxes(processing.GetReport()).back().find("'ReadWeightsFile()' has either not been called"),
              std::string::npos);
    EXPECT_FALSE(processing.Train(s.data(), kPoints));
    EXPECT_NE(ReportBoxes(processing.GetReport()).back().find("'Train' can only be called"), std::string::npos);
    EXPECT_FALSE(processing.WriteWeightsFile());
    // The constructor used fixes the mode: the path alone means processing, the path with filter,
    // region and window means training.
    CPNN training(sandbox.Path("t.pnn"), fir, kRegionStart, kRegionEnd, 0, 2048, kPoints);
    EXPECT_FALSE(training.ReadWeightsFile());
    EXPECT_NE(ReportBoxes(training.GetReport()).back().find("can only be read when PNN is set up in processing mode"),
              std::string::npos);
    EXPECT_EQ(training.Process(s.data(), kPoints), -1.0f);
    EXPECT_NE(ReportBoxes(training.GetReport()).back().find("'Process' can only be called when PNN is set up in processing"),
              std::string::npos);
}

} // namespace
