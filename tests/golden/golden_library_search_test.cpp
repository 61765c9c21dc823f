// The spectral library search with the built-in chemical sets over the library's references:
// a spectrum of one gas, a mixture and clean air, each searched through all eleven sets; every
// entry's result is compared with its stored values.
//
// Tolerance: the sets are CLS fits in double precision; as for the CLS cases, 1e-8 of each
// value plus 1e-8 ppm*m covers a change of the factorisation's rounding, while a wrong set,
// region or reference moves the results by whole percents. Flags compare exactly. The
// references are measured through the single-precision transforms: a file for each kernel set.

#include "analysis/library-search/spectral_library_search_algorithm.h"
#include "tests/support/no_progress.h"
#include "analysis/library-search/spectral_library_search_results.h"
#include "analysis/library-search/spectral_library_search_results_file_header.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/util/frequency_range.h"
#include "tests/analysis/library-search/library_search_fixture.h"
#include "tests/golden/golden_fixtures.h"
#include "tests/golden/golden_values.h"

namespace golden_library_search {

constexpr CGoldenTolerance kFit{1e-8, 1e-8};

// A sloped baseline, the gases (set names, ppm*m), water and noise of 3e-4 on the library axis.
CAbsorbance Spectrum(const std::vector<std::pair<std::string, double>>& gases, double water, uint64_t seed)
{
    const CDemoLibraryAxis axis = DemoLibraryAxis();
    std::vector<double> values(static_cast<size_t>(axis.count));
    for (int i = 0; i < axis.count; ++i)
        values[static_cast<size_t>(i)] = 0.05 + 0.02 * (axis.Wavenumber(i) - 700.0) / 2600.0;
    auto add = [&](const CDemoGas& gas, double amount) {
        const std::vector<double> a = DemoGasAbsorbance(gas, amount, axis);
        for (size_t i = 0; i < values.size(); ++i) values[i] += a[i];
    };
    for (const auto& [name, amount] : gases) add(*FindLibraryGas(name), amount);
    if (water > 0) add(DemoWater(), water);
    CGoldenSequence noise(seed);
    for (double& v : values) v += 3e-4 * noise.NextNormal();
    CAbsorbance a;
    a.GetSourceParameters().Axis().SetFrequencyAxis(axis.resolution, axis.count, axis.first, 3);
    a.GetSourceParameters().Acquisition().SetDataKind(3);
    a.AllocateData(axis.count);
    for (int i = 0; i < axis.count; ++i) (*a.GetData())[static_cast<uint32_t>(i)] = values[static_cast<size_t>(i)];
    a.SetComputed(1);
    return a;
}

class GoldenLibrarySearch : public LibrarySearchRoot {};

TEST_F(GoldenLibrarySearch, EverySetOnThreeSpectra)
{
    CGoldenCase golden("library_search", EGoldenKernels::kEachTheirOwn);
    CSpectralLibrarySearchAlgorithm algorithm;
    CAbsorbance reference = Spectrum({}, 40.0, 1);
    const CDemoLibraryAxis axis = DemoLibraryAxis();
    const CFrequencyRange range(axis.first, axis.Wavenumber(axis.count - 1));
    ASSERT_TRUE(algorithm.Validate(&reference, &range, NoProgress()));
    CResultHdr header;
    SetSpectralLibrarySearchParameters(header, algorithm.GetParameters());
    CResults record(&header, 0, 0, 0);
    auto* results = record.GetBlockAs<CSpectralLibrarySearchResults>(EResultsRecordBlock::SpectralLibrarySearch);
    ASSERT_NE(results, nullptr);

    const struct {
        const char* name;
        std::vector<std::pair<std::string, double>> gases;
        double water;
    } spectra[] = {{"benzene", {{"Benzene", 400.0}}, 60.0},
                   {"mixture", {{"Ammonia", 150.0}, {"Carbon Monoxide", 220.0}, {"Sulfur Dioxide", 90.0}}, 35.0},
                   {"clean air", {}, 80.0}};
    for (size_t k = 0; k < std::size(spectra); ++k) {
        CAbsorbance a = Spectrum(spectra[k].gases, spectra[k].water, 20 + k);
        golden.Whole(std::string(spectra[k].name) + " run",
                     algorithm.RunConcentrationDetermination(&a, nullptr, nullptr, nullptr, &a, nullptr, nullptr));
        ASSERT_TRUE(algorithm.StoreResults(record));
        for (int s = 0; s < results->GetSetCount(); ++s)
            for (int j = 0; j < results->GetEntryCount(s); ++j) {
                const CClsResult& r = *results->GetResult(s, j);
                const std::string key = std::string(spectra[k].name) + " set " + std::to_string(s) + " entry " +
                                        std::to_string(j) + " " +
                                        results->GetCellText(s, j);
                golden.Number(key + " concentration", r.m_concentration, kFit);
                golden.Number(key + " uncertainty", r.m_uncertainty, kFit);
                golden.Number(key + " detection limit", r.m_detectionLimit, kFit);
                golden.Whole(key + " below detection limit", r.m_belowDetectionLimit);
                golden.Whole(key + " role", r.m_role);
                golden.Whole(key + " invalid", r.m_invalid);
            }
    }
    golden.Check();
}

} // namespace golden_library_search
