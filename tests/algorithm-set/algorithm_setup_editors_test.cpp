// The editors an algorithm's Setup opens come with the questions its set was handed: a set the
// registry made without arguments, given one editors object, opens in each algorithm's Setup
// the editor of that algorithm and no other, and so does a copy (the signal processing dialog
// edits a copy). Nothing is installed for the process.

#include "algorithm-set/algorithm_set.h"
#include "analysis/emission/emission_rate_parameters.h"
#include "analysis/library-search/spectral_library_search_parameters.h"
#include "analysis/pnn/neural_network_info.h"
#include "platform/user_editors.h"
#include "platform/user_questions.h"
#include "processing/background-filter/adaptive_background_filtering_setup.h"
#include "processing/cls_setup/cls_setup_editor.h"
#include "processing/framework/algorithm.h"
#include "processing/spi/signal_processing_information.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {
// Which editor was opened, by name; each editor answers Cancel except the CLS editor, which
// confirms one analyte so that the algorithms that need the CLS setup get as far as their own.
struct SOpened {
    std::map<std::string, int> count;
};

class CCountingClsEditor : public IClsSetupEditor {
public:
    explicit CCountingClsEditor(SOpened& opened) : m_opened(opened) {}
    bool Edit(CClsSetupDialogData& data, const CProcessingSourceParameters*) override
    {
        ++m_opened.count["cls"];
        CMolSetup chemical;
        chemical.SetName("Methane");
        chemical.GetRegions().push_back(CRegionInfo(1000.0f, 1100.0f, 0, "C"));
        data.chemicals = {chemical};
        data.regions = {{1000.0f, 1100.0f}};
        return true;
    }

private:
    SOpened& m_opened;
};

class CCountingEmissionPages : public IEmissionRateSetupPages {
public:
    explicit CCountingEmissionPages(SOpened& opened) : m_opened(opened) {}
    bool Run(CEmissionRateAlgorithmParameters&) override
    {
        ++m_opened.count["emission"];
        return false;
    }

private:
    SOpened& m_opened;
};

class CCancelledFilterDialog : public IAdaptiveBackgroundFilteringSetupDialog {
public:
    bool Run(CAdaptiveBackgroundFilteringSetupChoice&) override { return false; }
};

// One editors object with a counting editor of each kind, handed to the set as its document does.
struct CEditorsFixture {
    CEditorsFixture()
    {
        editors.Give<IClsSetupEditor>(&cls);
        editors.Give<IEmissionRateSetupPages>(&emission);
        editors.Give(&filterDialog);
        editors.Give(&neuralNetwork);
        editors.Give(&groups);
    }
    SOpened opened;
    CCountingClsEditor cls{opened};
    CCountingEmissionPages emission{opened};
    AdaptiveBackgroundFilteringSetupDialogFactory filterDialog = [this] {
        ++opened.count["filter"];
        return std::make_unique<CCancelledFilterDialog>();
    };
    CNeuralNetworkInfo::Editor neuralNetwork = [this](std::vector<CNeuralNetworkMolSetup>&) {
        ++opened.count["neural network"];
        return false;
    };
    CSpectralLibrarySearchAlgorithmParameters::GroupEditor groups = [this](std::vector<bool>&) {
        ++opened.count["groups"];
        return false;
    };
    CUserEditors editors;
    CUnansweredQuestions questions{&editors};
};
} // namespace

TEST(AlgorithmSetupEditors, EachSetupOpensTheEditorItsSetWasGiven)
{
    CTestSandbox box;
    RegisterDefaultAlgorithms();
    CEditorsFixture f;
    CSignalProcessingInformation set;
    set.AskThrough(&f.questions);
    // The CLS setup first: two of the others need its analytes.
    ASSERT_TRUE(set.GetAlgorithm(kClsIndex)->Setup(nullptr, false));
    EXPECT_EQ(f.opened.count, (std::map<std::string, int>{{"cls", 1}}));

    // The signal processing dialog sets up a copy of the document's set.
    CSignalProcessingInformation copy(set);
    struct Case {
        int index;
        const char* editor;
    } cases[] = {
        {kClsIndex, "cls"},
        {kNeuralNetworkIndex, "neural network"},
        {kSpectralLibrarySearchIndex, "groups"},
        {kEmissionRateIndex, "emission"},
        {kAdaptiveBackgroundFilteringIndex, "filter"},
    };
    for (CSignalProcessingInformation* target : {&set, &copy})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.editor);
            CAlgorithm* algorithm = target->GetAlgorithm(c.index);
            ASSERT_NE(algorithm, nullptr);
            f.opened.count.clear();
            algorithm->Deselect();
            algorithm->SetValid(false);
            algorithm->Setup(nullptr, false);
            EXPECT_EQ(f.opened.count, (std::map<std::string, int>{{c.editor, 1}}));
        }
}

TEST(AlgorithmSetupEditors, WithoutEditorsNoSetupOpensOneAndNoneIsSelected)
{
    CTestSandbox box;
    RegisterDefaultAlgorithms();
    CEditorsFixture given;
    CSignalProcessingInformation withEditors;
    withEditors.AskThrough(&given.questions);
    ASSERT_TRUE(withEditors.GetAlgorithm(kClsIndex)->Setup(nullptr, false));

    // Another set, made the same way but handed questions without editors (a document without
    // windows), opens nothing although an editors object exists elsewhere in the process.
    CUnansweredQuestions nobody;
    CSignalProcessingInformation bare(withEditors);
    bare.AskThrough(&nobody);
    given.opened.count.clear();
    for (int index : {kClsIndex, kNeuralNetworkIndex, kSpectralLibrarySearchIndex, kEmissionRateIndex,
                      kAdaptiveBackgroundFilteringIndex}) {
        CAlgorithm* algorithm = bare.GetAlgorithm(index);
        algorithm->Deselect();
        algorithm->SetValid(false);
        EXPECT_FALSE(algorithm->Setup(nullptr, false)) << algorithm->GetName();
        EXPECT_FALSE(algorithm->IsSelected()) << algorithm->GetName();
    }
    EXPECT_TRUE(given.opened.count.empty());
}
