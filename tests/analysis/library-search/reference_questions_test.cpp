// A reference file that cannot be opened during validation is asked about through the questions
// the algorithm's owner handed it; the algorithm shows nothing itself.

#include "analysis/library-search/spectral_library_search_algorithm.h"
#include "tests/support/no_progress.h"
#include "core/util/frequency_range.h"
#include "platform/user_questions.h"
#include "processing/cls/cls_algorithm.h"
#include "tests/analysis/library-search/library_search_fixture.h"

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Answers from the test and keeps what it was asked.
class CScriptedQuestions : public IUserQuestions {
public:
    explicit CScriptedQuestions(MessageAnswer answer) : m_answer(answer) {}
    // Text and buttons are pushed together, so asked[i] and offered[i] describe the same question.
    // Every question gets the one answer given to the constructor.
    MessageAnswer Ask(const std::string& text, MessageButtons buttons, MessageIcon) override
    {
        asked.push_back(text);
        offered.push_back(buttons);
        return m_answer;
    }
    std::vector<std::string> asked;
    std::vector<MessageButtons> offered;

private:
    MessageAnswer m_answer;
};

// Builds the hydrocarbon set while all references exist and only then deletes the water file. The
// tests thus start with a setup of three chemicals, one of which names a file that is gone.
class ReferenceQuestions : public LibrarySearchRoot {
protected:
    void SetUp() override
    {
        LibrarySearchRoot::SetUp();
        reference = Absorbance({}, 40.0);
        const CDemoLibraryAxis axis = DemoLibraryAxis();
        range = CFrequencyRange(axis.first, axis.Wavenumber(axis.count - 1));
        // The hydrocarbon set (ethylene, methane, water) while every reference is there.
        CSpectralLibrarySearchAlgorithmParameters parameters;
        parameters.SetGroupIncluded(kGroupAromatics, false);
        parameters.SetGroupIncluded(kGroupOtherChemicals, false);
        ASSERT_TRUE(BuildAsking(parameters));
        ASSERT_EQ(parameters.GetChemicalSetCount(), 1);
        // Copied out because the parameters that own the set end with this function.
        hydrocarbons = *parameters.GetChemicalSet(0);
        ASSERT_EQ(hydrocarbons.GetChemicalCount(), 3);
        missing = sandbox.Path("reffile/halfwave/Velmo596/water.spc");
        ASSERT_EQ(std::remove(missing.c_str()), 0);
        // The tests expect an empty recorder, so anything recorded during the setup has to go.
        sandbox.recorder.Clear();
    }

    CAbsorbance reference;
    CFrequencyRange range;
    CClsInput hydrocarbons;
    std::string missing;
};

TEST_F(ReferenceQuestions, ValidationAsksThroughTheQuestionsItIsHanded)
{
    using MakeAlgorithm = std::function<std::unique_ptr<CAlgorithm>(const CClsInput&)>;
    // Each case gets its own copy of the setup, so a chemical dropped after OK does not carry over
    // into the next case.
    const MakeAlgorithm cls = [](const CClsInput& setup) {
        auto algorithm = std::make_unique<CCLSAlgorithm>();
        algorithm->SetSetup(std::make_unique<CClsInput>(setup));
        return algorithm;
    };
    // The setup passed in is ignored: the search builds its sets from its own groups during
    // validation. Leaving only the hydrocarbons in gives one set with water, and so one question,
    // as in the CLS cases.
    const MakeAlgorithm search = [](const CClsInput&) {
        auto algorithm = std::make_unique<CSpectralLibrarySearchAlgorithm>();
        algorithm->GetParameters().SetGroupIncluded(kGroupAromatics, false);
        algorithm->GetParameters().SetGroupIncluded(kGroupOtherChemicals, false);
        return algorithm;
    };
    struct Case {
        const char* what;
        MakeAlgorithm make;
        MessageAnswer answer;
        bool valid;
    } cases[] = {
        {"CLS, OK drops the chemical", cls, MessageAnswer::Ok, true},
        {"CLS, Cancel stops", cls, MessageAnswer::Cancel, false},
        {"library search, OK drops the chemical", search, MessageAnswer::Ok, true},
        {"library search, Cancel stops", search, MessageAnswer::Cancel, false},
    };
    for (const Case& c : cases) {
        sandbox.recorder.Clear();
        std::unique_ptr<CAlgorithm> algorithm = c.make(hydrocarbons);
        CScriptedQuestions questions(c.answer);
        // The questions are handed over before Validate, which asks while it runs. The recorder
        // must stay empty afterwards, which shows that the algorithm did not fall back to boxes of
        // its own.
        algorithm->AskThrough(&questions);
        EXPECT_EQ(algorithm->Validate(&reference, &range, NoProgress()), c.valid) << c.what;
        ASSERT_EQ(questions.asked.size(), 1u) << c.what;
        // Only the start of the message is compared; the text after the error number is left open.
        EXPECT_EQ(questions.asked[0].rfind("Error opening reference file " + missing + " due to I/O error 2", 0), 0u)
            << c.what << ": " << questions.asked[0];
        EXPECT_EQ(questions.offered[0], MessageButtons::OkCancel) << c.what;
        // Nothing reached the user but through the questions: no box, no status line.
        EXPECT_TRUE(sandbox.recorder.events.empty()) << c.what;
    }
}

// Without questions nobody is asked: a missing reference stops the validation, as the cautious
// answer (Cancel) would.
TEST_F(ReferenceQuestions, WithoutQuestionsNobodyIsAskedAndValidationStops)
{
    // AskThrough is deliberately not called here, unlike in the test above.
    CCLSAlgorithm cls;
    cls.SetSetup(std::make_unique<CClsInput>(hydrocarbons));
    EXPECT_FALSE(cls.Validate(&reference, &range, NoProgress()));
    // The refused validation leaves the setup as it was: water is still its third chemical and has
    // not been dropped as OK would do.
    EXPECT_EQ(cls.GetSetup()->GetChemicalCount(), 3);
    EXPECT_TRUE(sandbox.recorder.events.empty());
}

} // namespace
