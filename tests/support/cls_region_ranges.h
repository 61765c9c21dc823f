#pragma once
// What a document answers the spectrum plots' zoom: the CLS setup's regions as ranges, in the
// setup's order. Both document kinds answer it from their own setup.
#include "core/util/frequency_range.h"
#include "processing/cls_setup/cls_algorithm_parameters.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

inline void ExpectTheSetupsRegions(const std::optional<std::vector<CFrequencyRange>>& ranges,
                                   const CClsAlgorithmParameters& cls)
{
    ASSERT_TRUE(ranges.has_value());
    ASSERT_GT(cls.GetRegionCount(), 0);
    ASSERT_EQ(ranges->size(), static_cast<std::size_t>(cls.GetRegionCount()));
    for (int i = 0; i < cls.GetRegionCount(); ++i) {
        EXPECT_EQ((*ranges)[static_cast<std::size_t>(i)].GetStart(), cls.GetRegionParameters(i)->start) << i;
        EXPECT_EQ((*ranges)[static_cast<std::size_t>(i)].GetEnd(), cls.GetRegionParameters(i)->end) << i;
    }
}
