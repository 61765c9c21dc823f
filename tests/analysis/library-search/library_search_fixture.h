#pragma once
// A library root in the test's sandbox holding the built-in sets' references, and the
// absorbances the library search is run on.

#include "analysis/library-search/spectral_library_search_parameters.h"
#include "core/spectra/absorbance.h"
#include "core/util/double_vector.h"
#include "data/demo-library/demo_library.h"
#include "data/library-sets/library_sets_model.h"
#include "platform/user_questions.h"
#include "tests/support/reference_library_root.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

class LibrarySearchRoot : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(WriteLibraryReferences(sandbox.Dir() + "/", error)) << error;
        ASSERT_TRUE(SetReferenceLibraryRoot(sandbox.Dir()));
    }

    // An absorbance on the demo axis: a sloping baseline, the given gases (set names and
    // ppm*m), water and noise.
    static CAbsorbance Absorbance(const std::vector<std::pair<std::string, double>>& gases, double water,
                                  unsigned seed = 7)
    {
        const CDemoLibraryAxis axis = DemoLibraryAxis();
        std::vector<double> values(static_cast<std::size_t>(axis.count));
        for (int i = 0; i < axis.count; ++i) values[static_cast<std::size_t>(i)] = 0.05 + 0.02 * (axis.Wavenumber(i) - 700.0) / 2600.0;
        auto add = [&](const CDemoGas& gas, double amount) {
            const auto a = DemoGasAbsorbance(gas, amount, axis);
            for (std::size_t i = 0; i < values.size(); ++i) values[i] += a[i];
        };
        for (const auto& g : gases) add(*FindLibraryGas(g.first), g.second);
        if (water > 0) add(DemoWater(), water);
        std::mt19937 random(seed);
        std::normal_distribution<double> noise(0.0, 3e-4);
        for (double& v : values) v += noise(random);
        CAbsorbance a;
        a.GetSourceParameters().Axis().SetFrequencyAxis(axis.resolution, axis.count, axis.first, 3);
        a.GetSourceParameters().Acquisition().SetDataKind(3);
        a.AllocateData(axis.count);
        for (int i = 0; i < axis.count; ++i) (*a.GetData())[static_cast<uint32_t>(i)] = values[static_cast<std::size_t>(i)];
        a.SetComputed(1);
        return a;
    }

    CTestSandbox sandbox;
};

// Builds the sets as the program does: the questions and what comes between them go to the
// user (the sandbox's recorder) at once.
inline bool BuildAsking(CSpectralLibrarySearchAlgorithmParameters& parameters, const CFrequencyRange* range = nullptr)
{
    CInteractionQuestions asked;
    return parameters.BuildChemicalSets(range, asked, *asked.Between());
}
