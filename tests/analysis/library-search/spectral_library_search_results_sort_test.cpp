#include "analysis/library-search/spectral_library_search_results_sort.h"

#include "analysis/library-search/spectral_library_search_parameters.h"
#include "analysis/library-search/spectral_library_search_results.h"
#include "core/results/result_hdr.h"
#include "core/spectra/processing_source_parameters.h"
#include "processing/chemicals/chemical_definitions_sub_header.h"
#include "processing/cls_setup/cls_input.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Entry {
    const char* name;
    double concentration, gof;
    int16_t below;
};

class Ranking : public ::testing::Test {
protected:
    // One set whose analytes are the entries, in this order.
    void Fill(const std::vector<Entry>& entries)
    {
        CClsAlgorithmParameters summary;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            CClsChemicalAlgorithmParameters c;
            c.roles = {kRoleAnalyte};
            c.UpdateAnalyteFlag();
            summary.SetChemicalParameters(entries[i].name, c);
        }
        summary.SetRegionParameters(0, CClsRegionAlgorithmParameters(1000.0f, 1100.0f));
        parameters.SetClsParameters(0, summary);
        // The name index is built once per results object, as a frame record's is.
        results = std::make_unique<CSpectralLibrarySearchResults>(&parameters);
        std::vector<CClsResult> row;
        for (const Entry& e : entries) row.emplace_back(e.concentration, e.gof, 0.0, e.below, CClsResult::kAnalyte, 0, 0);
        results->GetRows() = {row};
        CClsResultMatrix matrix;
        matrix.Resize(static_cast<int>(entries.size()), 1);
        results->GetMatrices() = {matrix};
    }
    std::string Order(CSpectralLibrarySearchResultsSort& sort) const
    {
        std::string out;
        for (const auto& row : sort.GetRows()) out += (out.empty() ? "" : " ") + results->GetCellText(row.first, row.second);
        return out;
    }
    CSpectralLibrarySearchAlgorithmParameters parameters;
    std::unique_ptr<CSpectralLibrarySearchResults> results;
};

TEST_F(Ranking, EachColumnAndDirection)
{
    // Alpha: GOF 0, concentration 2 (above every ratio); beta: both 0 (below every ratio);
    // gamma ratio 1, delta ratio 5, Epsilon ratio 0.25 and below the detection limit.
    Fill({{"beta", 0.0, 0.0, 0}, {"Alpha", 2.0, 0.0, 0}, {"gamma", -3.0, 3.0, 0}, {"delta", 10.0, 2.0, 0},
          {"Epsilon", 1.0, -4.0, 1}});
    const struct {
        int column, direction;
        const char* order;
    } cases[] = {
        {0, 0, "Alpha beta delta Epsilon gamma"}, {0, 1, "gamma Epsilon delta beta Alpha"},
        {1, 0, "Epsilon Alpha beta delta gamma"}, {1, 2, "Alpha beta delta gamma Epsilon"},
        {2, 0, "beta Epsilon gamma delta Alpha"}, {2, 1, "Alpha delta gamma Epsilon beta"},
        {3, 0, "beta Epsilon Alpha gamma delta"}, {3, 1, "delta gamma Alpha Epsilon beta"},
        {4, 0, "Epsilon gamma delta Alpha beta"}, {4, 1, "Alpha beta delta gamma Epsilon"},
    };
    for (const auto& c : cases) {
        CSpectralLibrarySearchResultsSort sort;
        sort.Sort(c.column, c.direction, *results, nullptr, nullptr, 0);
        EXPECT_EQ(Order(sort), c.order) << c.column << " " << c.direction;
    }
    // A column or direction out of range leaves the order as it was.
    CSpectralLibrarySearchResultsSort sort;
    sort.Sort(0, 0, *results, nullptr, nullptr, 0);
    sort.Sort(5, 0, *results, nullptr, nullptr, 0);
    sort.Sort(2, 3, *results, nullptr, nullptr, 0);
    EXPECT_EQ(Order(sort), "Alpha beta delta Epsilon gamma");
    EXPECT_EQ(sort.GetCurrentColumn(), 0);
}

// Column 2 is a total order: any input order gives the same ranking.
TEST_F(Ranking, ConcentrationOverGofDoesNotDependOnTheInputOrder)
{
    const std::vector<Entry> entries{{"a", 0.0, 0.0, 0}, {"b", 2.0, 0.0, 0}, {"c", 1.0, 1.0, 0},
                                     {"d", 0.0, 0.0, 0}, {"e", 5.0, 0.0, 0}, {"f", NAN, 1.0, 0}};
    std::vector<Entry> order = entries;
    std::string first;
    do {
        Fill(order);
        CSpectralLibrarySearchResultsSort sort;
        sort.Sort(2, 0, *results, nullptr, nullptr, 0);
        const std::string ranked = Order(sort);
        if (first.empty()) first = ranked;
        EXPECT_EQ(ranked, first);
    } while (std::next_permutation(order.begin(), order.end(),
                                   [](const Entry& x, const Entry& y) { return std::string(x.name) < y.name; }));
    EXPECT_EQ(first, "f a d c b e");
}

// Concentrations compare in the display units, with each chemical's molecular mass from the
// header's chemical definitions.
TEST_F(Ranking, ValuesCompareInDisplayUnits)
{
    Fill({{"light", 10.0, 1.0, 0}, {"heavy", 5.0, 1.0, 0}});
    std::vector<CMolSetup> chemicals(2);
    chemicals[0].SetName("light");
    chemicals[0].SetMolecularMass(2.0f);
    chemicals[1].SetName("heavy");
    chemicals[1].SetMolecularMass(100.0f);
    CClsInput input;
    ASSERT_TRUE(input.SetSetup(chemicals, {CSpectralRegion(1000.0f, 1100.0f)}, {"1", "1"}, {"0", "0"}));
    CResultHdr header;
    ASSERT_TRUE(SetChemicalDefinitions(header, &input, nullptr));
    const CProcessingSourceParameters source;
    CSpectralLibrarySearchResultsSort raw, display;
    raw.Sort(3, 0, *results, &header, nullptr, 6);
    EXPECT_EQ(Order(raw), "heavy light");
    display.Sort(3, 0, *results, &header, &source, 6);  // ppm*m x 41.171 x mass
    EXPECT_EQ(Order(display), "light heavy");
}

TEST_F(Ranking, DetectionNeedsAValidResultAGofAndTheMagnitude)
{
    Fill({{"five", 10.0, 2.0, 0}, {"under", 9.98, 2.0, 0}, {"negative", -12.0, 2.0, 0}, {"nogof", 4.0, 0.0, 0},
          {"invalid", 100.0, 1.0, 0}});
    results->GetRows()[0][4].m_invalid = 1;
    std::vector<std::string> names{"stale"};
    GetDetectedLibraryChemicals(*results, false, 5.0, false, names);
    EXPECT_EQ(names, (std::vector<std::string>{"five", "negative"}));
    GetDetectedLibraryChemicals(*results, true, 5.0, false, names);
    EXPECT_TRUE(names.empty());
    GetDetectedLibraryChemicals(*results, true, 5.0, true, names);
    EXPECT_EQ(names.size(), 2u);
}

} // namespace
