#include "plotting/text/chemical_sort.h"
#include "plotting/text/chemical_sort_font_scroll_view.h"

#include "tests/support-qt/fake_data_document.h"
#include "tests/support/test_support.h"
#include "tests/support-qt/qt_test_environment.h"

#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {
using Names = std::vector<std::string>;

// The fixture's chemicals in source order (the order of the history and the CLS setup).
//   name        conc  unc   bdl  warning trigger mass
std::vector<CFakeChemical> FixtureChemicals()
{
    return {
        {"toluene", 4.0, 1.0, 0, 2.0f, 8.0f, 92.1f},    // above warning, half its trigger
        {"Ammonia", 30.0, 3.0, 0, 10.0f, 20.0f, 17.0f}, // above trigger
        {"benzene", 4.0, 2.0, 0, 5.0f, 10.0f, 78.1f},   // detected, below warning; ties toluene
        {"Methane", 0.5, 0.5, 1, 0.8f, 1.0f, 16.0f},    // below detection limit, below its warning
        {"Ozone", 2.0, 0.0, 0, 0.0f, 0.0f, 48.0f},      // detected, no trigger, no uncertainty
        {"CO", 0.0, 0.0, 0, 0.0f, 0.0f, 28.0f},         // nothing
    };
}

class CSortView : public CChemicalSortFontScrollView {
public:
    CSortView(CFakeDataDocument& document, bool withList = true) : m_document(document), m_withList(withList)
    {
        SetViewTitle("Concentrations");
        SetDocument(&document);
    }
    std::vector<std::string>* GetDisplayedChemicals() override
    {
        return m_withList ? &m_document.GetDisplayedChemicals(kConcentrationsDisplay) : nullptr;
    }

private:
    CFakeDataDocument& m_document;
    bool m_withList;
};

struct SortFixture : ::testing::Test {
    SortFixture()
    {
        CConcentrationUnitsFontScrollView::ResetGlobalViewOptions();
        document.SetChemicals(FixtureChemicals());
        document.SourceParameters().Acquisition().Site().SetRoundTripPathLength(100);
    }
    Names Shown() { return document.GetDisplayedChemicals(kConcentrationsDisplay); }
    CTestSandbox box;
    CFakeDataDocument document;
};

struct KindCase {
    int id;
    int kind;
    Names expected;
};
} // namespace

TEST_F(SortFixture, EverySortKindOnOneList)
{
    const KindCase cases[] = {
        {32934, 0, {"Ammonia", "benzene", "CO", "Methane", "Ozone", "toluene"}},
        {32935, 1, {"toluene", "Ammonia", "benzene", "Methane", "Ozone", "CO"}},
        // Highest first; toluene and benzene tie and keep the source order.
        {32808, 3, {"Ammonia", "toluene", "benzene", "Ozone", "Methane", "CO"}},
        // A detected chemical without a trigger counts as at its trigger, with the highest
        // ratio; then above the trigger, above the warning, detected, below the detection
        // limit; nothing measured comes last.
        {32809, 4, {"Ozone", "Ammonia", "toluene", "benzene", "Methane", "CO"}},
        // By concentration / trigger (toluene and Methane tie at one half); the detected
        // chemical without a trigger ahead of those with one.
        {32777, 5, {"Ozone", "Ammonia", "toluene", "Methane", "benzene", "CO"}},
        // By concentration / uncertainty: Ozone has no uncertainty (an infinite ratio); CO has
        // neither and sorts below every ratio.
        {32981, 6, {"Ozone", "Ammonia", "toluene", "benzene", "Methane", "CO"}},
    };
    CSortView view(document);
    view.OnInitialUpdate();
    for (const KindCase& c : cases) {
        EXPECT_TRUE(view.HandleCommand(c.id));
        EXPECT_EQ(view.GetSortKind(), c.kind);
        EXPECT_EQ(Shown(), c.expected) << "kind " << c.kind;
        EXPECT_EQ(GetProfileInt("Concentrations", "SortKind", -1), c.kind);
        CCommandUi ui;
        ASSERT_TRUE(view.UpdateCommandUi(c.id, ui));
        EXPECT_TRUE(ui.enabled);
        EXPECT_TRUE(ui.checked);
    }
    EXPECT_EQ(CChemicalSortFontScrollView::GetSortKindTitles().size(), 8);
    EXPECT_EQ(CChemicalSortFontScrollView::GetSortKindTitles()[6], "Concentration/GOF");
}

TEST_F(SortFixture, SelectedKindWithNothingChosenShowsEveryChemicalAndTheEditorChooses)
{
    CSortView view(document);
    view.OnInitialUpdate(); // kind 2 by default
    EXPECT_EQ(view.GetSortKind(), 2);
    EXPECT_EQ(Shown(), (Names{"toluene", "Ammonia", "benzene", "Methane", "Ozone", "CO"}));

    Names offered;
    CViewServices services;
    services.selectionEditor = [&](const Names& available, Names& chosen) {
        offered = available;
        chosen = {"Ozone", "toluene"};
        return true;
    };
    view.SetServices(&services);
    view.HandleCommand(32808);
    EXPECT_TRUE(view.HandleCommand(32817));
    EXPECT_EQ(offered, (Names{"toluene", "Ammonia", "benzene", "Methane", "Ozone", "CO"}));
    EXPECT_EQ(Shown(), (Names{"Ozone", "toluene"}));
    EXPECT_EQ(view.GetSortKind(), 2);
    EXPECT_EQ(GetProfileInt("Concentrations", "SortKind", -1), 2);
    EXPECT_TRUE(view.IsSelectionChanged());

    // Cancel leaves the list; a later view of the kind starts with the selection kind.
    services.selectionEditor = [](const Names&, Names& chosen) {
        chosen = {"CO"};
        return false;
    };
    view.HandleCommand(32817);
    EXPECT_EQ(Shown(), (Names{"Ozone", "toluene"}));
    EXPECT_FALSE(view.IsSelectionChanged());
    CSortView later(document);
    later.OnInitialUpdate();
    EXPECT_EQ(later.GetSortKind(), 2);
    EXPECT_EQ(Shown(), (Names{"Ozone", "toluene"}));
}

TEST_F(SortFixture, AViewWithoutAListIgnoresTheSortCommands)
{
    CSortView view(document, false);
    view.OnInitialUpdate();
    for (int id : {32934, 32935, 32817, 32808, 32809, 32777, 32981}) {
        EXPECT_TRUE(view.HandleCommand(id));
        CCommandUi ui;
        ASSERT_TRUE(view.UpdateCommandUi(id, ui));
        EXPECT_FALSE(ui.enabled) << id;
        EXPECT_FALSE(ui.checked) << id;
    }
    EXPECT_EQ(view.GetSortKind(), 2);
    EXPECT_FALSE(UserValueExists("Concentrations", "SortKind"));

    CSortView offered(document);
    offered.EnableSortKind(4, false);
    offered.OnInitialUpdate();
    CCommandUi ui;
    offered.UpdateCommandUi(32809, ui);
    EXPECT_FALSE(ui.enabled);
    offered.UpdateCommandUi(32808, ui);
    EXPECT_TRUE(ui.enabled);
}

TEST_F(SortFixture, HiddenLowConfidenceDataReadsAsNothing)
{
    document.SetChemicals(FixtureChemicals(), true);
    CSortView view(document);
    view.OnInitialUpdate();
    EXPECT_DOUBLE_EQ(view.GetChemicalConcentration("Ammonia"), 30.0); // shown by default
    view.HandleCommand(32912);                                      // hide low-confidence data
    EXPECT_EQ(view.GetChemicalConcentration("Ammonia"), 0.0);
    EXPECT_EQ(view.GetChemicalUncertainty("Ammonia"), 0.0);
    EXPECT_EQ(view.GetChemicalBelowDetectionLimit("Ammonia"), 1);
    view.HandleCommand(32808);
    EXPECT_EQ(Shown(), (Names{"toluene", "Ammonia", "benzene", "Methane", "Ozone", "CO"}));
    // Thresholds come from the definitions, whatever the frame.
    EXPECT_DOUBLE_EQ(view.GetTriggerThreshold("Ammonia"), 20.0);
    EXPECT_EQ(view.GetTriggerThreshold("Unknown"), 0.0);
}

TEST_F(SortFixture, InvalidOrMissingResultsReadAsBelowTheDetectionLimit)
{
    auto chemicals = FixtureChemicals();
    chemicals[1].invalid = 1;
    document.SetChemicals(chemicals);
    CSortView view(document);
    EXPECT_EQ(view.GetChemicalConcentration("Ammonia"), 0.0);
    EXPECT_EQ(view.GetChemicalBelowDetectionLimit("Ammonia"), 1);
    EXPECT_EQ(view.GetChemicalBelowDetectionLimit("toluene"), 0);
    document.DropResults();
    EXPECT_EQ(view.GetChemicalConcentration("toluene"), 0.0);
    EXPECT_EQ(view.ConvertConcentration(5.0, 3, "toluene"), 5.0); // no results: unchanged
}

TEST_F(SortFixture, ConcentrationOrderFollowsTheViewsUnits)
{
    // In mass units the molecular mass counts: 4 ppm*m of toluene outweighs 10 of ammonia.
    auto chemicals = FixtureChemicals();
    chemicals[1].concentration = 10.0;
    document.SetChemicals(chemicals);
    CSortView view(document);
    view.OnInitialUpdate();
    view.HandleCommand(32808);
    EXPECT_EQ(Shown()[0], "Ammonia");
    EXPECT_DOUBLE_EQ(view.ConvertConcentration(4.0, 3, "toluene"), 40.0); // ppb over 100 m
    view.HandleCommand(32828); // ug/m3
    view.HandleCommand(32808);
    EXPECT_EQ(Shown()[0], "toluene");
}

TEST_F(SortFixture, EqualRatiosEndInReverseAlphabeticalOrder)
{
    std::vector<CChemicalSortValues> values;
    for (const char* name : {"beta", "Alpha", "gamma", "Delta"}) {
        CChemicalSortValues v;
        v.name = name;
        v.convertedConcentration = 6.0;
        v.convertedUncertainty = 2.0;
        values.push_back(v);
    }
    SortWithRule(values, ConcentrationGofRule);
    Names names;
    for (const auto& v : values) names.push_back(v.name);
    EXPECT_EQ(names, (Names{"gamma", "Delta", "beta", "Alpha"}));
}

TEST(ChemicalSortRules, TheAlarmClassSortEndsWithOneResultForOneList)
{
    // A chemical below its detection limit at its trigger of 0 and a detected one below its
    // trigger each come before the other by the rule.
    CChemicalSortValues low;
    low.name = "low";
    low.concentration = 1.0;
    low.belowDetectionLimit = 1;
    CChemicalSortValues detected;
    detected.name = "detected";
    detected.concentration = 2.0;
    detected.belowDetectionLimit = 0;
    detected.trigger = 5.0;
    ASSERT_TRUE(AlarmClassRule(low, detected));
    ASSERT_TRUE(AlarmClassRule(detected, low));
    std::vector<CChemicalSortValues> pair{low, detected};
    SortWithRule(pair, AlarmClassRule);
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair[0].name, "detected");
    EXPECT_EQ(pair[1].name, "low");
    std::vector<CChemicalSortValues> again{low, detected};
    SortWithRule(again, AlarmClassRule);
    EXPECT_EQ(again[0].name, pair[0].name);

    // Random lists under every rule: each sort ends with the same names, and twice gives the
    // same order.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-1.0, 10.0);
    std::uniform_int_distribution<int> flag(0, 1);
    const ChemicalSortRule rules[] = {ConcentrationRule, AlarmClassRule, PercentOfTriggerRule, ConcentrationGofRule};
    for (int round = 0; round < 200; ++round) {
        std::vector<CChemicalSortValues> list;
        for (int i = 0; i < 12; ++i) {
            CChemicalSortValues v;
            v.name = "c" + std::to_string(i);
            v.concentration = value(random);
            v.convertedConcentration = v.concentration;
            v.convertedUncertainty = flag(random) ? value(random) : 0.0;
            v.belowDetectionLimit = flag(random);
            v.warning = flag(random) ? value(random) : 0.0;
            v.trigger = flag(random) ? value(random) : 0.0;
            list.push_back(v);
        }
        for (const auto& rule : rules) {
            auto first = list, second = list;
            SortWithRule(first, rule);
            SortWithRule(second, rule);
            ASSERT_EQ(first.size(), list.size());
            Names a, b, original;
            for (size_t k = 0; k < list.size(); ++k) {
                a.push_back(first[k].name);
                b.push_back(second[k].name);
                original.push_back(list[k].name);
            }
            EXPECT_EQ(a, b);
            std::sort(a.begin(), a.end());
            std::sort(original.begin(), original.end());
            EXPECT_EQ(a, original);
        }
    }
}

TEST(ChemicalSortRules, ConsistentRulesGiveAStableOrder)
{
    // Concentrations 3, 1, 3, 2: the two 3s keep their order.
    std::vector<CChemicalSortValues> values;
    const double concentrations[] = {3, 1, 3, 2};
    for (int i = 0; i < 4; ++i) {
        CChemicalSortValues v;
        v.name = "n" + std::to_string(i);
        v.convertedConcentration = concentrations[i];
        values.push_back(v);
    }
    SortWithRule(values, ConcentrationRule);
    Names names;
    for (const auto& v : values) names.push_back(v.name);
    EXPECT_EQ(names, (Names{"n0", "n2", "n3", "n1"}));
}
