/*
 * Runs the library search from validation to stored results on synthetic absorbances. Validate
 * builds the chemical sets from the included groups, RunConcentrationDetermination solves each set
 * on a spectrum, and StoreResults copies the outcome into a record, where it is ranked and checked
 * for detected chemicals. The fixture's algorithm holds the sets, solvers and outputs between
 * these steps, so a change of groups needs a new Validate before the next run. Further tests cover
 * bad spectra, the setup file section and a frequency range that fits no analyte.
 */
#include "analysis/library-search/spectral_library_search_algorithm.h"
#include "tests/support/no_progress.h"

#include "analysis/library-search/spectral_library_search_results.h"
#include "analysis/library-search/spectral_library_search_results_file_header.h"
#include "analysis/library-search/spectral_library_search_results_sort.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/util/frequency_range.h"
#include "tests/analysis/library-search/library_search_fixture.h"

#include <cmath>
#include <cstdio>

namespace {

// SetUp leaves the algorithm validated against a spectrum of water and noise that spans the whole
// demo axis, so a test can call Run at once with all eleven sets in place.
class LibrarySearchRun : public LibrarySearchRoot {
protected:
    void SetUp() override
    {
        LibrarySearchRoot::SetUp();
        reference = Absorbance({}, 40.0);
        const CDemoLibraryAxis axis = DemoLibraryAxis();
        range = CFrequencyRange(axis.first, axis.Wavenumber(axis.count - 1));
        // If validation fails, the first recorded box is printed as the likely cause; the empty
        // check keeps the message from indexing an empty list.
        ASSERT_TRUE(algorithm.Validate(&reference, &range, NoProgress())) << (sandbox.recorder.BoxTexts().empty() ? "" : sandbox.recorder.BoxTexts()[0]);
    }
    int Run(CAbsorbance& a)
    {
        return algorithm.RunConcentrationDetermination(&a, nullptr, nullptr, nullptr, &a, nullptr, nullptr);
    }
    CAbsorbance reference;
    CFrequencyRange range;
    CSpectralLibrarySearchAlgorithm algorithm;
};

// The true gas of each spectrum ranks first by concentration / GOF and is detected at 5; a
// spectrum of clean air detects nothing.
TEST_F(LibrarySearchRun, EachAnalyteRanksFirstAndCleanAirDetectsNothing)
{
    const CSpectralLibrarySearchAlgorithmParameters& parameters = algorithm.GetParameters();
    ASSERT_EQ(parameters.GetChemicalSetCount(), 11);
    // Build order: text 10 (aromatics), text 11 (hydrocarbons), then texts 1 to 9.
    const char* firstAnalytes[] = {"Benzene", "Ethylene", "Ammonia", "Carbon Monoxide", "Dichloromethane",
                                   "Formaldehyde", "Hydrogen Chloride", "Nitric Oxide", "Sulfur Dioxide",
                                   "Sulfur Hexafluoride", "Hexafluoroethane (freon 116)"};
    // Sets list their analytes first, so chemical 0 is enough to recognise each set.
    for (int s = 0; s < 11; ++s) EXPECT_EQ(parameters.GetChemicalSet(s)->GetChemical(0)->GetName(), firstAnalytes[s]);
    EXPECT_EQ(algorithm.GetConcentrationDeterminationWeight(), 4.0f * parameters.GetTotalRegionCount());
    CResultHdr header;
    // The header has to describe the sets before the record is made from it. A record made from a
    // bare header gets no search results, as the next test shows.
    SetSpectralLibrarySearchParameters(header, parameters);
    CResults record(&header, 0, 0, 0);
    // Fetched once, and it points into the record. Each later StoreResults on the same record is
    // read through this pointer, so the record must outlive it.
    auto* results = record.GetBlockAs<CSpectralLibrarySearchResults>(EResultsRecordBlock::SpectralLibrarySearch);
    ASSERT_NE(results, nullptr);

    std::vector<std::string> analytes;
    for (int s = 0; s < parameters.GetChemicalSetCount(); ++s) {
        const CClsInput& set = *parameters.GetChemicalSet(s);
        for (int c = 0; c < set.GetChemicalCount(); ++c)
            if (set.GetChemical(c)->IsAnalyte()) analytes.push_back(set.GetChemical(c)->GetName());
    }
    // Eleven sets hold thirteen analytes, so at least one set has more than one; the loop below
    // tries each analyte and not just the first of its set.
    ASSERT_EQ(analytes.size(), 13u);
    for (std::size_t g = 0; g < analytes.size(); ++g) {
        // The seeds run from 100 to 112, which gives each analyte its own noise that is still the
        // same in every test run.
        CAbsorbance a = Absorbance({{analytes[g], 400.0}}, 40.0, 100 + static_cast<unsigned>(g));
        ASSERT_EQ(Run(a), kRunSuccess) << analytes[g];
        ASSERT_TRUE(algorithm.StoreResults(record));
        CSpectralLibrarySearchResultsSort sort;
        sort.Sort(2, 1, record, nullptr, 0);
        // Each row is a pair of set index and entry index, best rank first, and the pair is what
        // GetCellText and GetResult take.
        const auto& rows = sort.GetRows();
        ASSERT_FALSE(rows.empty());
        const std::string first = results->GetCellText(rows[0].first, rows[0].second);
        const std::string second = results->GetCellText(rows[1].first, rows[1].second);
        const CClsResult& top = *results->GetResult(rows[0].first, rows[0].second);
        const CClsResult& next = *results->GetResult(rows[1].first, rows[1].second);
        // The two ratios are printed but not checked, so the log shows how far the true gas leads
        // the runner-up.
        std::printf("%-30s first %-30s c/GOF %8.1f   next %-30s c/GOF %6.2f\n", analytes[g].c_str(), first.c_str(),
                    top.m_concentration / top.m_uncertainty, second.c_str(), next.m_concentration / next.m_uncertainty);
        EXPECT_EQ(first, analytes[g]);
        std::vector<std::string> detected;
        GetDetectedLibraryChemicals(record, 5.0, false, detected);
        // Only the presence of the true gas is required; other chemicals may be detected beside
        // it.
        EXPECT_NE(std::find(detected.begin(), detected.end(), analytes[g]), detected.end()) << analytes[g];
    }
    for (unsigned seed : {1u, 2u, 3u}) {
        // Seeds 1, 2 and 3 give 50, 80 and 110 ppm*m of water, all more than the 40 of the
        // reference spectrum, so changing humidity alone must not lead to a detection.
        CAbsorbance air = Absorbance({}, 20.0 + 30.0 * seed, seed);
        ASSERT_EQ(Run(air), kRunSuccess);
        ASSERT_TRUE(algorithm.StoreResults(record));
        std::vector<std::string> detected;
        GetDetectedLibraryChemicals(record, 5.0, false, detected);
        // The message is evaluated only when the check fails, and then the list has a first
        // element.
        EXPECT_TRUE(detected.empty()) << detected.front();
        double largest = 0.0;
        for (int s = 0; s < results->GetSetCount(); ++s)
            for (int j = 0; j < results->GetEntryCount(s); ++j) {
                const CClsResult& r = *results->GetResult(s, j);
                // Entries with zero uncertainty are skipped to avoid dividing by zero. The
                // absolute value is taken so that a strongly negative concentration counts too.
                if (r.m_uncertainty != 0.0) largest = std::max(largest, std::fabs(r.m_concentration / r.m_uncertainty));
            }
        std::printf("clean air %u: largest |c/GOF| %.2f\n", seed, largest);
    }
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());
}

TEST_F(LibrarySearchRun, ResultsAreStoredOnlyInFilesThatDescribeTheSets)
{
    CAbsorbance a = Absorbance({{"Carbon Monoxide", 300.0}}, 40.0);
    ASSERT_EQ(Run(a), kRunSuccess);
    // A header that was never given the search's parameters. Storing into its record still returns
    // true but leaves the block unflagged, so a caller must look at the flag to know whether
    // results were written.
    CResultHdr bare;
    CResults record(&bare, 0, 0, 0);
    EXPECT_TRUE(algorithm.StoreResults(record));
    EXPECT_FALSE(record.IsBlockFlagged(EResultsRecordBlock::SpectralLibrarySearch));
    CResultHdr header;
    SetSpectralLibrarySearchParameters(header, algorithm.GetParameters());
    CResults described(&header, 0, 0, 0);
    EXPECT_TRUE(algorithm.StoreResults(described));
    EXPECT_TRUE(described.IsBlockFlagged(EResultsRecordBlock::SpectralLibrarySearch));
}

TEST_F(LibrarySearchRun, AFlatNonZeroAbsorbanceResetsEverySet)
{
    CAbsorbance flat = Absorbance({}, 0.0);
    // Overwrites baseline, water and noise with one value, so the spectrum has no structure left
    // to fit.
    for (uint32_t i = 0; i < flat.GetData()->GetCount(); ++i) (*flat.GetData())[i] = 0.5;
    EXPECT_EQ(Run(flat), kRunDataError);
    const CSpectralLibrarySearchOutput& output = algorithm.GetOutput();
    ASSERT_EQ(output.GetSetCount(), 11);
    // The reset must reach every set, chemical and region, not just the first set that fails:
    // concentration 0, flagged as invalid and below the detection limit, and each region's
    // saturation word set to 1.
    for (int s = 0; s < output.GetSetCount(); ++s) {
        const CClsOutput& o = *output.GetSetOutput(s);
        for (int c = 0; c < o.GetChemicalCount(); ++c) {
            EXPECT_EQ(o.GetAverage(c).m_concentration, 0.0);
            EXPECT_EQ(o.GetAverage(c).m_belowDetectionLimit, 1);
            EXPECT_EQ(o.GetAverage(c).m_invalid, 1);
            for (int r = 0; r < o.GetRegionCount(); ++r) EXPECT_EQ(o.GetResult(c, r).m_saturated, 1);
        }
    }
    // An absorbance of zeros is as flat as the one above but is not reset. The status of this run
    // is not checked; only the missing mark in the first region tells the two cases apart.
    CAbsorbance zero = Absorbance({}, 0.0);
    for (uint32_t i = 0; i < zero.GetData()->GetCount(); ++i) (*zero.GetData())[i] = 0.0;
    Run(zero);
    // Not reset: no region result carries the reset's saturation word.
    EXPECT_NE(algorithm.GetOutput().GetSetOutput(0)->GetResult(0, 0).m_saturated, 1);
}

TEST_F(LibrarySearchRun, RebuildingTheSetsDropsTheirSolversAndOutputs)
{
    // The first run is needed so that eleven solvers and outputs exist to be dropped.
    CAbsorbance a = Absorbance({{"Carbon Monoxide", 300.0}}, 40.0);
    ASSERT_EQ(Run(a), kRunSuccess);
    EXPECT_EQ(algorithm.GetRegionCollectionCount(), 11);
    EXPECT_EQ(algorithm.GetOutput().GetSetCount(), 11);
    // Only the hydrocarbons: one set, and nothing of the eleven is kept.
    algorithm.GetParameters().SetGroupIncluded(kGroupAromatics, false);
    algorithm.GetParameters().SetGroupIncluded(kGroupOtherChemicals, false);
    ASSERT_TRUE(algorithm.Validate(&reference, &range, NoProgress()));
    // Validate rebuilds the sets and discards what belonged to the old ones, and the new solvers
    // appear only with the next run. The count therefore goes 11, 0, 1.
    EXPECT_EQ(algorithm.GetRegionCollectionCount(), 0);
    EXPECT_EQ(algorithm.GetOutput().GetSetCount(), 0);
    CAbsorbance e = Absorbance({{"Ethylene", 300.0}}, 40.0);
    ASSERT_EQ(Run(e), kRunSuccess);
    EXPECT_EQ(algorithm.GetRegionCollectionCount(), 1);
    ASSERT_EQ(algorithm.GetOutput().GetSetCount(), 1);
    const CClsResult& ethylene = algorithm.GetOutput().GetSetOutput(0)->GetAverage(0);
    // The tolerance is the result's own uncertainty, so the check tightens as the fit gets better.
    EXPECT_NEAR(ethylene.m_concentration, 300.0, ethylene.m_uncertainty);
}

TEST_F(LibrarySearchRun, TheRunResultIsTheWorstSetsResult)
{
    // The first set (aromatics) cannot be solved on an absorbance that ends before its region;
    // the later sets can. The run reports the data error although the last set succeeded.
    CAbsorbance a = Absorbance({}, 40.0);
    const CDemoLibraryAxis axis = DemoLibraryAxis();
    // Index of the axis point at about 3190, rounded down by the cast. From there to the end the
    // data become NaN, which takes away the aromatics' region and leaves the lower part usable.
    const int keep = static_cast<int>((3190.0 - axis.first) / axis.Spacing());
    for (int i = keep; i < axis.count; ++i) (*a.GetData())[static_cast<uint32_t>(i)] = NAN;
    const int status = Run(a);
    EXPECT_EQ(algorithm.GetParameters().GetChemicalSet(0)->GetChemical(0)->GetName(), "Benzene");
    // Set 0 loses its analyte to the exclusion while set 10, the last one solved, keeps it. The
    // status checked below must therefore come from the worst set and not from the last.
    EXPECT_EQ(algorithm.GetOutput().GetSetOutput(0)->GetAverage(0).m_role, CClsResult::kAnalyteOnlyExcluded);
    EXPECT_EQ(algorithm.GetOutput().GetSetOutput(10)->GetAverage(0).m_role, CClsResult::kAnalyte);
    EXPECT_EQ(status, kRunDataError);
}

TEST_F(LibrarySearchRun, TheSetupFileSectionRoundTripsAndIsCheckedWhenRead)
{
    const std::string spi = sandbox.Path("a.spi");
    // The file already has a line, so the comparison below also shows that WriteParameters appends
    // its section after a blank line and keeps what was there.
    ASSERT_TRUE(WriteTextFile(spi, "Script(Version_2.1)\n"));
    algorithm.GetParameters().SetGroupIncluded(kGroupHydrocarbons, false);
    ASSERT_TRUE(algorithm.WriteParameters(spi));
    // The algorithm collects its messages in a report. Passing them on here brings them to the
    // sandbox's recorder, where BoxTexts can see them.
    ShowAndClearUserReport(algorithm.Report());
    EXPECT_EQ(ReadTextFile(spi), "Script(Version_2.1)\n\n[SPECTRAL_LIBRARY_SEARCH_PARAMETERS]\n3\nAromatics=1\n"
                                 "Hydrocarbons=0\nOther Chemicals=1\n");
    CSpectralLibrarySearchAlgorithm read;
    EXPECT_TRUE(read.ReadParameters(spi, nullptr));
    ShowAndClearUserReport(read.Report());
    EXPECT_TRUE(read.IsSelected());
    EXPECT_FALSE(read.GetParameters().IsGroupIncluded(kGroupHydrocarbons));
    // Reading also builds the sets: eleven less the one hydrocarbon set leaves ten, with no call
    // to Validate.
    EXPECT_EQ(read.GetParameters().GetChemicalSetCount(), 10);
    // The sets in build order: aromatics' text 10, then texts 1 to 9.
    EXPECT_EQ(read.GetParameters().GetChemicalSet(0)->GetChemical(0)->GetName(), "Benzene");
    EXPECT_EQ(read.GetParameters().GetChemicalSet(1)->GetChemical(0)->GetName(), "Ammonia");
    EXPECT_EQ(read.GetParameters().GetChemicalSet(9)->GetChemical(0)->GetName(), "Hexafluoroethane (freon 116)");

    // Result and selection are separate: with all groups at 0 the section reads well, but the
    // search is not selected and a box says so. "Aromatics=no" counts as included, since the
    // search stays selected with the other two at 0. The unknown group "Solvents" is passed over
    // without a message, and "hydrocarbons" matches in lower case.
    const struct {
        const char* section;
        bool result, selected;
        const char* box;
    } cases[] = {
        {"3\nAromatics\nHydrocarbons=1\nOther Chemicals=1\n", false, false,
         "Error parsing spectral library search chemical group inclusion specification: Aromatics"},
        {"3\n=1\nHydrocarbons=1\nOther Chemicals=1\n", false, false,
         "Error parsing spectral library search chemical group inclusion specification: =1"},
        // A later section's heading is no group line: the section is refused, never kept.
        {"3\nAromatics=1\n[NEA_NOISE_PARAMETERS]\nOther Chemicals=1\n", false, false,
         "Error parsing spectral library search chemical group inclusion specification: [NEA_NOISE_PARAMETERS]"},
        {"3\nAromatics=no\nHydrocarbons=0\nOther Chemicals=0\n", true, true, nullptr},
        {"3\nAromatics=0\nHydrocarbons=0\nOther Chemicals=0\n", true, false,
         "No spectral library search algorithm parameters were set up."},
        {"2\nSolvents=0\nhydrocarbons=1\n", true, true, nullptr},
        {"x\n", false, false, nullptr},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteTextFile(spi, std::string("[SPECTRAL_LIBRARY_SEARCH_PARAMETERS]\n") + c.section));
        sandbox.recorder.Clear();
        // A new object for each case, so no groups or selection carry over from the section read
        // before.
        CSpectralLibrarySearchAlgorithm algorithm2;
        EXPECT_EQ(algorithm2.ReadParameters(spi, nullptr), c.result) << c.section;
        ShowAndClearUserReport(algorithm2.Report());
        EXPECT_EQ(algorithm2.IsSelected(), c.selected) << c.section;
        const auto boxes = sandbox.recorder.BoxTexts();
        if (c.box) {
            ASSERT_FALSE(boxes.empty()) << c.section;
            EXPECT_EQ(boxes[0], c.box);
        }
        // Every refused section ends with the box that names the file, whether or not a more exact
        // message came first. For "x" no exact message is expected.
        if (!c.result) {
            EXPECT_EQ(boxes.back(), "File " + spi + " contains invalid spectral library search algorithm parameters.");
        }
        // An accepted section without an expected box must show nothing at all.
        if (c.result && !c.box) {
            EXPECT_TRUE(boxes.empty()) << c.section;
        }
    }
}

TEST_F(LibrarySearchRun, ARangeThatHoldsNoAnalyteNamesItself)
{
    // No analyte can be processed within 2000 to 2100, so the build must fail and name these
    // limits in its message.
    const CFrequencyRange narrow(2000.0, 2100.0);
    sandbox.recorder.Clear();
    EXPECT_FALSE(BuildAsking(algorithm.GetParameters(), &narrow));
    ASSERT_FALSE(sandbox.recorder.BoxTexts().empty());
    // The last box is compared because others may come before it.
    EXPECT_EQ(sandbox.recorder.BoxTexts().back(),
              "None of the chemicals to be processed for concentration can be processed due to the frequency range of "
              "the absorbance (2000.00 - 2100.00).");
    // The eleven sets built in SetUp are gone after the failed build, so the algorithm can't go on
    // with sets that do not fit the range.
    EXPECT_EQ(algorithm.GetParameters().GetChemicalSetCount(), 0);
    // Without sets the weight is not 4 x 0 = 0 but a fixed 2560, so progress still gets a share
    // above zero.
    EXPECT_EQ(algorithm.GetConcentrationDeterminationWeight(), 2560.0f);
}

} // namespace
