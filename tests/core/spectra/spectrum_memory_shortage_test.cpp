// A spectrum copied without the memory for its points shows nothing: the exception carries the
// internal-error box for the catcher that faces the user.

#include "core/spectra/absorbance.h"
#include "core/util/out_of_memory.h"
#include "tests/core/fft/address_space_limit.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(SpectrumMemoryShortage, CopyThrowsTheBoxAndShowsNothing)
{
    CTestSandbox sandbox;
    const CAbsorbance templ;
    const CAbsorbance large(8 << 20, templ);  // 64 MB of points
    ASSERT_EQ(large.GetPointCount(), 8 << 20);
    CUserReport carried;
    bool threw = false;
    {
        CAddressSpaceLimit limit(8u << 20);
        if (!limit.Active()) GTEST_SKIP() << "the address space cannot be held in this process";
        if (!CAddressSpaceLimit::Refuses(64u << 20)) GTEST_SKIP() << "memory freed earlier is still mapped";
        try {
            CAbsorbance copy(large);
        } catch (const std::bad_alloc& error) {
            threw = true;
            AppendCarriedReport(error, carried);
        }
    }
    EXPECT_TRUE(threw);
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << "the copy showed a box itself";
    ASSERT_EQ(ReportBoxes(carried).size(), 1u);
    const std::string box = ReportBoxes(carried).front();
    EXPECT_EQ(box.rfind("Insufficient memory to run application.", 0), 0u) << box;
    EXPECT_NE(box.find("FILE: Spectrum"), std::string::npos) << box;
}
