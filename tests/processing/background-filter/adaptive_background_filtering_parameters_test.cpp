/*
 * Checks the text form of the filter parameters and the validation that precedes a run. The
 * section is read and written line by line: lower limit, upper limit, number of names, then one
 * name per line. Body captures what Write produces, and ReadShowing feeds Read from a stream and
 * shows its report, so that the sandbox's recorder holds the resulting message boxes. The
 * AbfValidation tests pair the filter with a CLS algorithm and repeat one order of calls:
 * Validate, show and clear the report, then look at the recorder.
 */
#include "processing/background-filter/adaptive_background_filtering_parameters.h"
#include "tests/support/no_progress.h"

#include "processing/background-filter/adaptive_background_filtering_algorithm.h"
#include "processing/cls/cls_algorithm.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A failed Write is only a non-fatal expectation here, so the caller still gets whatever text
// reached the stream.
std::string Body(float lower, float upper, const std::vector<std::string>& names)
{
    CAdaptiveBackgroundFilteringAlgorithmParameters p;
    p.upwindDirectionLowerLimit = lower;
    p.upwindDirectionUpperLimit = upper;
    p.chemicalsToSubtract = names;
    std::ostringstream out;
    EXPECT_TRUE(p.Write(out));
    return out.str();
}

namespace {
// Reads the section and shows what the read reported, as the algorithm's caller does.
bool ReadShowing(CAdaptiveBackgroundFilteringAlgorithmParameters& p, std::istream& in)
{
    CUserReport report;
    // The result is held back until the report has been shown, so refused reads show their
    // messages too.
    const bool read = p.Read(in, report);
    ShowUserReport(report);
    return read;
}
} // namespace

TEST(AbfParametersSection, FloatsAreWrittenInTheStreamsDefaultForm)
{
    // An empty list still writes its count, a 0 line after the two limits.
    EXPECT_EQ(Body(100.0f, 101.0f, {}), "100\n101\n0\n");
    EXPECT_EQ(Body(22.5f, 359.75f, {"Methane", "Ammonia"}), "22.5\n359.75\n2\nMethane\nAmmonia\n");
    // Six significant digits.
    EXPECT_EQ(Body(123.4567f, 0.1f, {}), "123.457\n0.1\n0\n");
}

TEST(AbfParametersSection, ReadsWhatWasWrittenAndKeepsRepeatedNames)
{
    CTestSandbox sandbox;
    CAdaptiveBackgroundFilteringAlgorithmParameters p;
    // The name already in the list must be gone after the read: reading replaces the list rather
    // than adding to it.
    p.chemicalsToSubtract = {"old"};
    // Text after the number on a limit line is ignored, and the carriage returns must not end up
    // in the names. A lower limit above the upper one is accepted, since 300 to 60 is a sector
    // through north.
    std::istringstream in("300 degrees\r\n60\r\n3\r\nMethane\r\nMethane\r\nAmmonia\r\n");
    ASSERT_TRUE(ReadShowing(p, in));
    EXPECT_EQ(p.upwindDirectionLowerLimit, 300.0f);
    EXPECT_EQ(p.upwindDirectionUpperLimit, 60.0f);
    EXPECT_EQ(p.chemicalsToSubtract, (std::vector<std::string>{"Methane", "Methane", "Ammonia"}));
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());
}

TEST(AbfParametersSection, CountsAndEndsThatCannotBeReadAreRefused)
{
    auto names = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += "gas" + std::to_string(i) + "\n";
        return text;
    };
    const std::string countMessage =
        "Read %d as the number of chemicals selected for adaptive background filtering. The number of chemicals must "
        "be between 0 and 64, inclusive.";
    // Puts the number in place of the two characters of the placeholder, so countText(65) begins
    // "Read 65 as the number".
    auto countText = [&](int n) {
        std::string text = countMessage;
        text.replace(text.find("%d"), 2, std::to_string(n));
        return text;
    };
    const std::string endMessage =
        "Unexpectedly reached end of file while reading the adaptive background filtering algorithm parameters.";
    // The names field is the length of the list after the read, for refused reads as well.
    struct Case {
        const char* what;
        std::string body;
        bool read;
        std::string box;  // empty: none
        size_t names;
    } cases[] = {
        {"64 names", "1\n2\n64\n" + names(64), true, "", 64},
        {"65 names", "1\n2\n65\n" + names(65), false, countText(65), 0},
        {"a negative count", "1\n2\n-1\n", false, countText(-1), 0},
        {"fewer names than counted", "1\n2\n3\nMethane\nAmmonia\n", false, endMessage, 2},
        {"ends before the count", "1\n2\n", false, endMessage, 0},
        {"a limit that is not a number", "north\n2\n0\n", false, "", 0},
        {"a name longer than 259 characters", "1\n2\n1\n" + std::string(260, 'x') + "\n", false, "", 0},
        {"a name of 259 characters", "1\n2\n1\n" + std::string(259, 'x') + "\n", true, "", 1},
    };
    for (const Case& c : cases) {
        // A fresh sandbox for each case keeps the boxes of earlier cases out of the comparison.
        CTestSandbox sandbox;
        CAdaptiveBackgroundFilteringAlgorithmParameters p;
        std::istringstream in(c.body);
        EXPECT_EQ(ReadShowing(p, in), c.read) << c.what;
        // A refused read does not imply a box: a limit that is not a number and a name of 260
        // characters both return false without one.
        if (c.box.empty())
            EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << c.what;
        else
            EXPECT_EQ(sandbox.recorder.BoxTexts(), std::vector<std::string>{c.box}) << c.what;
        // A read that fails part way leaves the names it had already taken: three counted but two
        // present gives false and a list of two. The list is therefore usable only when Read
        // returns true.
        EXPECT_EQ(p.chemicalsToSubtract.size(), c.names) << c.what;
    }
}

// The comparison is case-sensitive and the order of first addition is kept, so four calls leave
// three names. Reading a section, by contrast, keeps repeats.
TEST(AbfParameters, AddChemicalSkipsExactRepeatsOnly)
{
    CAdaptiveBackgroundFilteringAlgorithmParameters p;
    for (const char* name : {"Methane", "methane", "Methane", "Ammonia"}) p.AddChemical(name);
    EXPECT_EQ(p.chemicalsToSubtract, (std::vector<std::string>{"Methane", "methane", "Ammonia"}));
}

// Links the filter to a CLS algorithm through a plain address. Because cls is declared before abf,
// it is destroyed after it, and the address stays good for the whole life of the filter.
class AbfValidation : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto setup = std::make_unique<CClsInput>();
        CMolSetup co, water;
        co.SetName("CO");
        water.SetName("Water");
        // CO an analyte, water only an interferent.
        ASSERT_TRUE(setup->SetSetup({co, water}, {{2000.0f, 2200.0f}}, {"1", "0"}, {"0", "1"}));
        cls.SetSetup(std::move(setup));
        abf.SetRelatedAlgorithm(&cls);
    }
    CTestSandbox sandbox;
    CCLSAlgorithm cls;
    CAdaptiveBackgroundFilteringAlgorithm abf;
};

// The name must match exactly, must have the analyte role and needs a CLS algorithm to be looked
// up in; an interferent or a null pointer gives false.
TEST_F(AbfValidation, ChemicalsToSubtractMustBeClsAnalytes)
{
    EXPECT_TRUE(IsClsAnalyteChemical("CO", &cls));
    EXPECT_FALSE(IsClsAnalyteChemical("co", &cls));
    EXPECT_FALSE(IsClsAnalyteChemical("Water", &cls));
    EXPECT_FALSE(IsClsAnalyteChemical("CO", nullptr));

    // This is a reference into the algorithm, so the later changes to p are what the next Validate
    // call sees.
    auto& p = abf.GetParameters();
    p.upwindDirectionLowerLimit = 300.0f;
    p.upwindDirectionUpperLimit = 60.0f;
    p.chemicalsToSubtract = {"Water", "CO", "Ozone"};
    // Without this, Validate would stop at the missing CLS algorithm, as the next test shows, and
    // never report the names.
    cls.SetSelected(true);
    EXPECT_FALSE(abf.Validate(nullptr, nullptr, NoProgress()));
    ShowAndClearUserReport(abf.Report());
    EXPECT_FALSE(abf.IsValid());
    // Every failing name is reported, not only the first.
    EXPECT_EQ(sandbox.recorder.BoxTexts(),
              (std::vector<std::string>{
                  "Water is selected for adaptive background filtering but is not selected for concentration calculation.",
                  "Ozone is selected for adaptive background filtering but is not selected for concentration calculation."}));

    // Showing and clearing empties the algorithm's report, but the recorder keeps its boxes until
    // it is cleared separately.
    sandbox.recorder.Clear();
    p.chemicalsToSubtract = {"CO"};
    EXPECT_TRUE(abf.Validate(nullptr, nullptr, NoProgress()));
    ShowAndClearUserReport(abf.Report());
    EXPECT_TRUE(abf.IsValid());
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());

    // The upper limit now equals the lower one, 300, which leaves no sector; the chemical list is
    // still the accepted one, so this is the only message.
    p.upwindDirectionUpperLimit = 300.0f;
    EXPECT_FALSE(abf.Validate(nullptr, nullptr, NoProgress()));
    ShowAndClearUserReport(abf.Report());
    EXPECT_EQ(sandbox.recorder.BoxTexts(),
              std::vector<std::string>{"The upwind direction lower and upper limits are the same. An upwind direction "
                                       "sector must be specified."});
}

// Covers a CLS algorithm that is linked but not selected, then none linked at all. Validate
// returns false in both cases but leaves the flag alone, true the first time and false the second,
// so a caller must go by the return value and not by IsValid.
TEST_F(AbfValidation, WithoutASelectedClsTheValidFlagStaysAsItWas)
{
    abf.GetParameters().upwindDirectionUpperLimit = 90.0f;
    abf.SetValid(true);
    EXPECT_FALSE(abf.Validate(nullptr, nullptr, NoProgress()));
    ShowAndClearUserReport(abf.Report());
    EXPECT_TRUE(abf.IsValid());
    abf.SetRelatedAlgorithm(nullptr);
    abf.SetValid(false);
    EXPECT_FALSE(abf.Validate(nullptr, nullptr, NoProgress()));
    ShowAndClearUserReport(abf.Report());
    EXPECT_FALSE(abf.IsValid());
    const std::string message = "Cannot run the adaptive background filtering algorithm without the CLS algorithm.";
    // The recorder is not cleared between the two halves, hence the same message twice.
    EXPECT_EQ(sandbox.recorder.BoxTexts(), (std::vector<std::string>{message, message}));
}

} // namespace
