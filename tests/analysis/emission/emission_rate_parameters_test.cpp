/*
 * Checks how emission rate parameters are converted between units, written to and read from a
 * script section, validated against a CLS setup and edited through setup pages. The file tests
 * write a small script inside a CTestSandbox and let a CEmissionRateAlgorithm read it. Messages
 * gather in the algorithm's report first, so ShowAndClearUserReport has to run before box.recorder
 * is compared; the validation and setup tests take the report directly through ReportBoxes.
 * Reading a section also changes whether the algorithm is selected, which is why that is checked
 * beside the return value.
 */
#include "analysis/emission/emission_rate_algorithm.h"
#include "tests/support/no_progress.h"
#include "analysis/emission/emission_rate_parameters.h"

#include "emission_test_support.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The newline right after the bracket counts: AFileWithoutTheSectionDeselects puts a blank between
// them and expects the section not to be found.
const char kSection[] = "[EMISSION_RATE_PARAMETERS]\n";

// Gives the lines below the heading in reading order: tracer name, release rate, unit code,
// chemical count and names, receptor count with four lines per receptor, then seven plume lines.
// As many entries follow as the count says, even beyond the limit, so Body(65, 1) is refused for
// its count and not for ending early.
std::string Body(int chemicals, int receptors, bool withPlume = true)
{
    std::ostringstream s;
    s << "Sulfur hexafluoride\n0.5\n1\n" << chemicals << "\n";
    for (int i = 0; i < chemicals; ++i) s << "Gas " << i << "\n";
    s << receptors << "\n";
    for (int j = 0; j < receptors; ++j) s << "R" << j << "\n" << 100 + j << "\n0\n45\n";
    if (withPlume) s << "400\n240\n1\n350\n300\n0\n1\n";
    return s.str();
}

} // namespace

// Code 0 keeps the rate, 1 means thousandths and 2 millionths of the stored unit: 500 in code 1 is
// stored as 0.5, and 0.5 shows as 500000 in code 2. The codes 5 and -1 name no unit and yield 0
// instead of passing the number through.
TEST(EmissionRateParameters, ReleaseRateUnits)
{
    EXPECT_FLOAT_EQ(ConvertReleaseRateFromDisplayUnits(500.0f, 1), 0.5f);
    EXPECT_FLOAT_EQ(ConvertReleaseRateFromDisplayUnits(2.0e6f, 2), 2.0f);
    EXPECT_FLOAT_EQ(ConvertReleaseRateFromDisplayUnits(3.0f, 0), 3.0f);
    EXPECT_EQ(ConvertReleaseRateFromDisplayUnits(3.0f, 5), 0.0f);
    EXPECT_FLOAT_EQ(ConvertReleaseRateToDisplayUnits(0.5f, 1), 500.0f);
    EXPECT_FLOAT_EQ(ConvertReleaseRateToDisplayUnits(0.5f, 2), 500000.0f);
    EXPECT_EQ(ConvertReleaseRateToDisplayUnits(0.5f, -1), 0.0f);
}

TEST(EmissionRateParameters, SectionRoundTrip)
{
    CTestSandbox box;
    CEmissionRateAlgorithmParameters p = EmissionSetup({{"School", 1500.0f, 1, 75.5f}, {"Farm", 300.0f, 0, 200.0f}});
    // The rate is stored converted, with the unit code kept beside it, so the section holds 0.5
    // and code 1, not 500.
    p.chemicals.SetReleaseRate(ConvertReleaseRateFromDisplayUnits(500.0f, 1));
    p.chemicals.SetReleaseRateUnits(1);
    std::ostringstream out;
    p.WriteSection(out);
    // The plume lines do not follow the constructor's order: EmissionSetup passes 60 and 120 as
    // fifth and sixth arguments, and they come out as the second and fifth plume lines.
    EXPECT_EQ(out.str(), "Sulfur hexafluoride\n0.5\n1\n2\nMethane\nAmmonia\n2\nSchool\n1500\n1\n75.5\nFarm\n300\n0\n200\n"
                         "400\n60\n0\n400\n120\n0\n0\n");

    CEmissionRateAlgorithm written;
    written.GetParameters() = p;
    const std::string path = box.Path("er.spi");
    ASSERT_TRUE(WriteTextFile(path, "Script(Version_2.1)\n"));
    ASSERT_TRUE(written.WriteParameters(path));
    ShowAndClearUserReport(written.Report());
    CEmissionRateAlgorithm read;
    ASSERT_TRUE(read.ReadParameters(path, nullptr));
    ShowAndClearUserReport(read.Report());
    EXPECT_TRUE(read.IsSelected());
    const CEmissionRateAlgorithmParameters& q = read.GetParameters();
    EXPECT_EQ(q.chemicals.GetTracerName(), "Sulfur hexafluoride");
    EXPECT_EQ(q.chemicals.GetReleaseRate(), 0.5f);
    EXPECT_EQ(q.chemicals.GetReleaseRateUnits(), 1);
    EXPECT_EQ(q.chemicals.GetChemicalNames(), p.chemicals.GetChemicalNames());
    ASSERT_EQ(q.receptors.GetCount(), 2);
    EXPECT_EQ(*q.receptors.GetReceptor(0), *p.receptors.GetReceptor(0));
    EXPECT_EQ(*q.receptors.GetReceptor(1), *p.receptors.GetReceptor(1));
    EXPECT_EQ(q.plume, p.plume);
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
}

TEST(EmissionRateParameters, DamagedSectionsAreRefused)
{
    const struct {
        const char* what;
        std::string body;
        std::string box;  // empty: read
    } cases[] = {
        {"64 chemicals", Body(64, 1), ""},
        {"no receptor", Body(2, 0), ""},
        {"256 receptors", Body(1, 256), ""},
        {"65 chemicals", Body(65, 1),
         "Read 65 as the number of chemicals selected for emission rate processing. The number of chemicals must be at "
         "least 1 and no more than 64."},
        {"no chemical", Body(0, 1),
         "Read 0 as the number of chemicals selected for emission rate processing. The number of chemicals must be at "
         "least 1 and no more than 64."},
        {"257 receptors", Body(1, 257),
         "Read 257 as the number of receptors specified for emission rate processing. The number of receptors must be "
         "greater than 0 and no larger than 256."},
        {"end after the receptors", Body(2, 2, false),
         "Unexpectedly reached end of file while reading the emission rate algorithm parameters."},
        {"end among the chemicals", "Sulfur hexafluoride\n0.5\n0\n3\nMethane\n",
         "Unexpectedly reached end of file while reading the emission rate algorithm parameters."},
    };
    for (const auto& c : cases) {
        CTestSandbox box;
        const std::string path = box.Path("er.spi");
        ASSERT_TRUE(WriteTextFile(path, std::string("Script(Version_2.1)\n") + kSection + c.body));
        CEmissionRateAlgorithm algorithm;
        // Starts from the opposite of the expected state, deselected for readable sections and
        // selected for refused ones, so the check after the read shows that ReadParameters itself
        // changed it.
        algorithm.SetSelected(c.box.empty() ? false : true);
        EXPECT_EQ(algorithm.ReadParameters(path, nullptr), c.box.empty()) << c.what;
        ShowAndClearUserReport(algorithm.Report());
        EXPECT_EQ(algorithm.IsSelected(), c.box.empty()) << c.what;
        if (c.box.empty()) {
            EXPECT_TRUE(box.recorder.BoxTexts().empty()) << c.what;
            continue;
        }
        // A refusal puts up two boxes in this order: the particular reason, then the general
        // message with the path.
        const std::vector<std::string> expected = {c.box,
                                                   "File " + path + " contains invalid emission rate algorithm parameters."};
        EXPECT_EQ(box.recorder.BoxTexts(), expected) << c.what;
    }
}

// A heading kept as a name would be written back inside this section and hide the real section
// of that name from the next read.
TEST(EmissionRateParameters, ANameThatIsASectionHeadingRefusesTheSection)
{
    // The text in `from` must occur in Body(2, 2); otherwise find returns npos and replace throws
    // std::out_of_range.
    auto replaced = [](const std::string& from, const std::string& to) {
        std::string body = Body(2, 2);
        body.replace(body.find(from), from.size(), to);
        return body;
    };
    // The names differ in form as well as place: a bare heading, one with blanks around it and one
    // ending in a carriage return. None of these forms hides a heading.
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"tracer", replaced("Sulfur hexafluoride\n", "[ADAPTIVE_BACKGROUND_FILTERING_PARAMETERS]\n")},
        {"chemical", replaced("Gas 1\n", " [NN_SETUP_PARAMETERS] \n")},
        {"receptor", replaced("R1\n", "[GENERAL_PARAMETERS]\r\n")},
    };
    for (const auto& c : cases) {
        CTestSandbox box;
        const std::string path = box.Path("er.spi");
        ASSERT_TRUE(WriteTextFile(path, std::string("Script(Version_2.1)\n") + kSection + c.body));
        CEmissionRateAlgorithm algorithm;
        algorithm.SetSelected(true);
        EXPECT_FALSE(algorithm.ReadParameters(path, nullptr)) << c.what;
        ShowAndClearUserReport(algorithm.Report());
        EXPECT_FALSE(algorithm.IsSelected()) << c.what;
        EXPECT_EQ(box.recorder.BoxTexts(),
                  (std::vector<std::string>{"File " + path + " contains invalid emission rate algorithm parameters."}))
            << c.what;
    }
}

TEST(EmissionRateParameters, AFileWithoutTheSectionDeselects)
{
    CTestSandbox box;
    const std::string path = box.Path("er.spi");
    ASSERT_TRUE(WriteTextFile(path, "Script(Version_2.1)\n[EMISSION_RATE_PARAMETERS] \n"));
    CEmissionRateAlgorithm algorithm;
    algorithm.SetSelected(true);
    EXPECT_TRUE(algorithm.ReadParameters(path, nullptr));
    ShowAndClearUserReport(algorithm.Report());
    EXPECT_FALSE(algorithm.IsSelected());
    EXPECT_FALSE(algorithm.ReadParameters(box.Path("absent.spi"), nullptr));
    ShowAndClearUserReport(algorithm.Report());
    // rfind at position 0 tests for a prefix. That the message is box 0 also shows that the
    // successful read before it put up none.
    EXPECT_EQ(box.recorder.BoxTexts().at(0).rfind("Error occurred opening file ", 0), 0u);
}

TEST(EmissionRateParameters, Validation)
{
    const auto cls = ClsWithAnalytes();
    ASSERT_NE(cls, nullptr);
    const std::string tail =
        " is selected for emission rate determination but is not selected for concentration computation.";
    struct Case {
        const char* what;
        std::function<void(CEmissionRateAlgorithmParameters&)> change;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"complete", [](CEmissionRateAlgorithmParameters&) {}, {}},
        {"no tracer", [](auto& p) { p.chemicals.SetTracerName(""); },
         {"A tracer gas must be selected for emission rate processing"}},
        {"no release rate", [](auto& p) { p.chemicals.SetReleaseRate(0.0f); },
         {"The emission rate processing tracer gas must have a release rate greater than 0.0"}},
        {"interferent tracer, unknown chemical",
         [](auto& p) {
             // Water is in the CLS setup but just as an interferent, and Ozone is not in it at
             // all; both get the same message. Index 2 puts Ozone behind Methane and Ammonia.
             // Checking goes on after the tracer is reported, so both messages come from one run.
             p.chemicals.SetTracerName("Water");
             p.chemicals.SetChemicalName(2, "Ozone");
         },
         {"Water" + tail, "Ozone" + tail}},
    };
    for (const Case& c : cases) {
        CTestSandbox box;
        CEmissionRateAlgorithmParameters p = EmissionSetup();
        c.change(p);
        CUserReport report;
        CToolBarProgressMeterCallback progress;
        EXPECT_EQ(p.Validate(cls.get(), &progress, report), c.boxes.empty()) << c.what;
        EXPECT_EQ(ReportBoxes(report), c.boxes) << c.what;
    }

    CTestSandbox box;
    CEmissionRateAlgorithm algorithm;
    algorithm.GetParameters() = EmissionSetup();
    EXPECT_FALSE(algorithm.Validate(nullptr, nullptr, NoProgress()));
    EXPECT_EQ(ReportBoxes(algorithm.Report()).at(0), "Cannot run the emission rate algorithm without the CLS algorithm.");
    algorithm.SetRelatedAlgorithm(cls.get());
    EXPECT_TRUE(algorithm.Validate(nullptr, nullptr, NoProgress()));
    EXPECT_TRUE(algorithm.IsValid());
}

namespace {
// Plays the user in the setup pages. Run edits the parameters it was handed even when it then
// cancels, so an algorithm that passed its own parameters instead of a copy would keep the name
// "changed and cancelled".
class CFakeSetupPages : public IEmissionRateSetupPages {
public:
    bool Run(CEmissionRateAlgorithmParameters& parameters) override
    {
        offered = parameters.chemicals.GetAvailableChemicals();
        if (!confirm) {
            parameters.chemicals.SetTracerName("changed and cancelled");
            return false;
        }
        parameters.chemicals.SetTracerName("Methane");
        parameters.receptors.SetReceptor(0, {"Gate", 250.0f, 0, 10.0f});
        parameters.plume.environment = 1;
        return true;
    }
    bool confirm = true;
    std::vector<std::string> offered;
};
} // namespace

TEST(EmissionRateParameters, SetupPagesEditACopy)
{
    CTestSandbox box;
    CFakeSetupPages pages;
    CUserEditors editors;
    editors.Give<IEmissionRateSetupPages>(&pages);
    CUnansweredQuestions questions(&editors);
    const auto cls = ClsWithAnalytes();
    CEmissionRateAlgorithm algorithm;
    algorithm.SetRelatedAlgorithm(cls.get());
    algorithm.AskThrough(&questions);
    algorithm.GetParameters() = EmissionSetup();

    pages.confirm = false;
    EXPECT_FALSE(algorithm.Setup(nullptr, false));
    EXPECT_FALSE(algorithm.IsSelected());
    EXPECT_EQ(algorithm.GetParameters().chemicals.GetTracerName(), "Sulfur hexafluoride");
    EXPECT_EQ(pages.offered, (std::vector<std::string>{"Sulfur hexafluoride", "Methane", "Ammonia"}));

    pages.confirm = true;
    EXPECT_TRUE(algorithm.Setup(nullptr, false));
    EXPECT_TRUE(algorithm.IsSelected());
    // Confirming takes over the edited values, sets `confirmed` and selects the algorithm. The
    // receptor count goes from 0 to 1, as EmissionSetup without arguments adds none.
    EXPECT_TRUE(algorithm.GetParameters().confirmed);
    EXPECT_EQ(algorithm.GetParameters().chemicals.GetTracerName(), "Methane");
    EXPECT_EQ(algorithm.GetParameters().receptors.GetCount(), 1);
    EXPECT_EQ(algorithm.GetParameters().plume.environment, 1);

    // Selecting a valid algorithm asks nothing.
    algorithm.SetValid(true);
    // Still holds the names from the confirmed run; uncleared, it could not show whether Run was
    // called again.
    pages.offered.clear();
    // With true the call asks for selection rather than editing. It returns false here although
    // nothing failed, because the pages were not opened.
    EXPECT_FALSE(algorithm.Setup(nullptr, true));
    EXPECT_TRUE(pages.offered.empty());

    CEmissionRateAlgorithm alone;
    alone.AskThrough(&questions);
    EXPECT_FALSE(alone.Setup(nullptr, false));
    EXPECT_EQ(ReportBoxes(alone.Report()).back(),
              "Cannot setup the Emission Rate algorithm before the concentration determination algorithms.");
}
