/*
 * Follows the built-in chemical set texts from the generator to the sets built from them. The
 * first tests compare the generator's model with the compiled table and check the order of
 * chemicals in it. Later ones hand an edited copy of the table to the parameters with
 * UseChemicalSetTexts, choose groups, and build with BuildAsking against the references in a
 * sandbox root. The group flags decide which texts are read, so leaving one group in gives exactly
 * one set. Errors and questions are read back from the sandbox's recorder or from a report.
 */
#include "analysis/library-search/built_in_chemical_sets.h"

#include "analysis/library-search/spectral_library_search_algorithm.h"
#include "tests/analysis/library-search/library_search_fixture.h"
#include "tests/support/shown_report.h"

#include <cstdio>
#include <functional>

namespace {

TEST(BuiltInChemicalSets, TheCompiledTextsAreWhatTheGeneratorMakes)
{
    // The checked-in source must equal the generator's output, so a change to the model needs the
    // texts file regenerated, and a hand edit of that file fails here.
    EXPECT_EQ(ReadTextFile(SourceDir() + "/analysis/library-search/built_in_chemical_set_texts.cpp"),
              LibrarySetTextsSource());
    const CChemicalSetTexts& texts = BuiltInChemicalSets();
    ASSERT_EQ(texts.texts.size(), 11u);
    // The groups hold zero-based text indices: 9 is the tenth text and 10 the eleventh. With the
    // nine other chemicals that makes 1 + 1 + 9 = 11, one group entry for each text.
    EXPECT_EQ(texts.groups[kGroupAromatics], std::vector<int>{9});
    EXPECT_EQ(texts.groups[kGroupHydrocarbons], std::vector<int>{10});
    EXPECT_EQ(texts.groups[kGroupOtherChemicals].size(), 9u);
}

TEST(BuiltInChemicalSets, EverySetListsItsAnalytesFirstAndEachAnalyteOnce)
{
    const auto sets = MakeLibrarySets();
    ASSERT_EQ(sets.size(), 11u);
    std::vector<std::string> analytes;
    for (std::size_t s = 0; s < sets.size(); ++s) {
        // Turns true at the first chemical that is not an analyte, so an analyte after that point
        // fails. The analytes list is declared outside the loop, which makes a name unique across
        // all sets and not just within one.
        bool others = false;
        int count = 0;
        for (const auto& c : sets[s].chemicals) {
            ASSERT_NE(c.gas, nullptr) << c.name;
            if (c.analyte) {
                EXPECT_FALSE(others) << "set " << s + 1 << ": " << c.name;
                EXPECT_EQ(std::count(analytes.begin(), analytes.end(), c.name), 0) << c.name;
                analytes.push_back(c.name);
                ++count;
            } else {
                others = true;
            }
        }
        EXPECT_GE(count, 1) << "set " << s + 1;
        EXPECT_EQ(sets[s].chemicals.back().name, "Water");
        EXPECT_EQ(sets[s].folder, s == 8 ? "Morvelref" : "Velmo596");
    }
    EXPECT_EQ(sets[9].group, kGroupAromatics);
    EXPECT_EQ(sets[10].group, kGroupHydrocarbons);
    const std::string nine = LibrarySetText(sets[8]);
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with this
    // text". The rest of the set's text is left unchecked.
    EXPECT_EQ(nine.rfind("Script(Version_2.0)\n[GENERAL_PARAMETERS]\n1\n0\n[WATER_LINE_ALIGNMENT_PARAMETERS]\n1\n"
                         "[CLS_SETUP_PARAMETERS]\n3\n\nHexafluoroethane (freon 116)\n76-16-4\n138.02\n"
                         "<ReferenceLibraryRoot>/reffile/halfwave/Morvelref/hexafluoroethane_freon_116.spc\n",
                         0),
              0u);
}

class HydrocarbonFixture : public LibrarySearchRoot {};

// Only the hydrocarbons, whose text here has 63 regions: one set, weight 4 x 63.
TEST_F(HydrocarbonFixture, TheProgressWeightIsFourPerRegion)
{
    std::string text = "Script(Version_2.0)\n[CLS_SETUP_PARAMETERS]\n1\n\nEthylene\n74-85-1\n28.05\n"
                       "<ReferenceLibraryRoot>/reffile/halfwave/Velmo596/ethylene.spc\n100.00 6.00\n100.00 500.00 1 1\n\n"
                       "63\n\n";
    char line[64];
    for (int k = 0; k < 63; ++k) {
        // Region k runs from 1000 + 20k to 1012 + 20k, so the regions never overlap: the first is
        // 1000 to 1012 and the last, k = 62, is 2240 to 2252.
        std::snprintf(line, sizeof line, "%.2f %.2f\n", 1000.0 + 20.0 * k, 1012.0 + 20.0 * k);
        text += line;
    }
    // Both digit strings have one digit per region, so their length must change together with the
    // region count and the loop above.
    text += "\n" + std::string(63, '1') + "\n\n" + std::string(63, '0') + "\n\n296\n760\n";
    // UseChemicalSetTexts gets the address of this copy, and the later change to it is seen by the
    // next build without another call. The copy must therefore live as long as the parameters use
    // it.
    CChemicalSetTexts fixture = BuiltInChemicalSets();
    fixture.texts[10] = text;
    CSpectralLibrarySearchAlgorithm algorithm;
    ASSERT_TRUE(algorithm.GetParameters().UseChemicalSetTexts(&fixture, CShownReport()));
    algorithm.GetParameters().SetGroupIncluded(kGroupAromatics, false);
    algorithm.GetParameters().SetGroupIncluded(kGroupOtherChemicals, false);
    EXPECT_TRUE(BuildAsking(algorithm.GetParameters()));
    EXPECT_EQ(algorithm.GetParameters().GetChemicalSetCount(), 1);
    EXPECT_EQ(algorithm.GetConcentrationDeterminationWeight(), 252.0f);

    // A text that cannot be read is reported; the other sets are still built.
    fixture = BuiltInChemicalSets();
    // The text announces two chemicals but ends after the name of the first. The build returns
    // false, yet the hydrocarbon set is still there, so callers can't take false to mean that no
    // set exists.
    fixture.texts[9] = "[CLS_SETUP_PARAMETERS]\n2\n\nBenzene\n";
    algorithm.GetParameters().SetGroupIncluded(kGroupAromatics, true);
    algorithm.GetParameters().SetGroupIncluded(kGroupHydrocarbons, true);
    // Drops the boxes of the earlier build, so that the first box below belongs to this one.
    sandbox.recorder.Clear();
    EXPECT_FALSE(BuildAsking(algorithm.GetParameters()));
    EXPECT_EQ(algorithm.GetParameters().GetChemicalSetCount(), 1);
    ASSERT_FALSE(sandbox.recorder.BoxTexts().empty());
    EXPECT_EQ(sandbox.recorder.BoxTexts()[0], "The stream contains invalid spectral library search algorithm parameters.");

    // Back to the built-in texts: every set reads again.
    ASSERT_TRUE(algorithm.GetParameters().UseChemicalSetTexts(nullptr, CShownReport()));
    EXPECT_TRUE(BuildAsking(algorithm.GetParameters()));
}

// Texts handed in are checked against their groups: a text that no group lists, or one listed
// twice, is an internal error; the built-in table passes.
TEST(BuiltInChemicalSets, TextsHandedInAreCheckedAgainstTheirGroups)
{
    const std::string error = "Internal application error, the spectral library search SPI chemical sets have not "
                              "been properly assigned to chemical groups.";
    struct Case {
        const char* what;
        // Works on a fresh copy of the table. Pushing a twelfth text leaves index 11 in no group;
        // adding 0 to the aromatics lists it twice, because the other chemicals already hold it.
        std::function<void(CChemicalSetTexts&)> change;
        bool passes;
    } cases[] = {
        {"built in", [](CChemicalSetTexts&) {}, true},
        {"a text no group lists", [](CChemicalSetTexts& t) { t.texts.push_back(t.texts[0]); }, false},
        {"a text listed twice", [](CChemicalSetTexts& t) { t.groups[kGroupAromatics].push_back(0); }, false},
    };
    for (const Case& c : cases) {
        CChemicalSetTexts texts = BuiltInChemicalSets();
        c.change(texts);
        CSpectralLibrarySearchAlgorithmParameters parameters;
        CUserReport report;
        EXPECT_EQ(parameters.UseChemicalSetTexts(&texts, report), c.passes) << c.what;
        EXPECT_EQ(ReportBoxes(report), c.passes ? std::vector<std::string>{} : std::vector<std::string>{error})
            << c.what;
    }
}

// A missing reference is asked about: OK drops the chemical from its set, Cancel stops the build.
TEST_F(HydrocarbonFixture, AMissingReferenceIsAskedAbout)
{
    // Every set ends with water, so only one group is left in below; otherwise this one missing
    // file would raise a question for more than one set.
    ASSERT_EQ(std::remove(sandbox.Path("reffile/halfwave/Velmo596/water.spc").c_str()), 0);
    CSpectralLibrarySearchAlgorithmParameters parameters;
    parameters.SetGroupIncluded(kGroupAromatics, false);
    parameters.SetGroupIncluded(kGroupOtherChemicals, false);
    // The answer is queued before the build because the question comes up while BuildAsking runs.
    sandbox.recorder.QueueAnswer(MessageAnswer::Ok);
    EXPECT_TRUE(BuildAsking(parameters));
    ASSERT_EQ(parameters.GetChemicalSetCount(), 1);
    EXPECT_EQ(parameters.GetChemicalSet(0)->GetChemicalCount(), 2);  // ethylene and methane
    ASSERT_EQ(sandbox.recorder.BoxTexts().size(), 1u);
    EXPECT_EQ(sandbox.recorder.BoxTexts()[0].rfind("Error opening reference file " + sandbox.Path("reffile/halfwave/Velmo596/water.spc"), 0), 0u);

    sandbox.recorder.QueueAnswer(MessageAnswer::Cancel);
    // The count falls from 1 to 0: a cancelled build does not leave the sets of the build before
    // it in place.
    EXPECT_FALSE(BuildAsking(parameters));
    EXPECT_EQ(parameters.GetChemicalSetCount(), 0);
    EXPECT_EQ(parameters.GetClsParametersCount(), 0);
}

TEST(ChemicalGroups, NamesAndLookup)
{
    EXPECT_EQ(CSpectralLibrarySearchAlgorithmParameters::GetGroupName(0), "Aromatics");
    EXPECT_EQ(CSpectralLibrarySearchAlgorithmParameters::GetGroupName(2), "Other Chemicals");
    // An index past the last group gives a placeholder text with the number in it.
    EXPECT_EQ(CSpectralLibrarySearchAlgorithmParameters::GetGroupName(3), "Unrecognized chemical group (3)");
    int index = -1;
    // The lookup ignores case but wants the whole name, so "Others" below is not found.
    EXPECT_TRUE(CSpectralLibrarySearchAlgorithmParameters::FindGroup("other chemicals", index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(CSpectralLibrarySearchAlgorithmParameters::FindGroup("Others", index));
}

} // namespace
