// SORVANE_GOLDEN_PLAIN_KERNELS=1 runs every golden case with the plain (not vectorised) loops
// of the transforms and the other kernels, as on a machine without AVX2: the stated tolerances
// must hold for both.

#include "core/fft/fft_kernels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace golden_plain_kernels {

class CPlainKernels : public ::testing::Environment {
public:
    void SetUp() override
    {
        const char* plain = std::getenv("SORVANE_GOLDEN_PLAIN_KERNELS");
        if (plain && std::string(plain) == "1") fft_detail::AllowAvx2(false);
    }
};

const ::testing::Environment* const kInstalled = ::testing::AddGlobalTestEnvironment(new CPlainKernels);

} // namespace golden_plain_kernels
