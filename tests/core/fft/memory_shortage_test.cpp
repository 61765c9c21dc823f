// The transforms out of memory: they show nothing, and what they throw carries the
// internal-error boxes that say where the memory ran out, for the catcher that faces the user.

#include "core/fft/fft_double.h"
#include "core/fft/fft_errors.h"
#include "core/fft/fft_float.h"
#include "core/fft/forman_phase_correction.h"
#include "core/fft/mertz.h"
#include "core/util/memory_pool.h"
#include "core/util/out_of_memory.h"
#include "platform/string_table.h"
#include "tests/core/fft/address_space_limit.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr unsigned kTextInsufficientMemory = 59142;

struct SShortageCase {
    const char* name;
    std::size_t headroom;                 // bytes the allocations may still take
    std::size_t needed;                   // a block it needs that cannot be had under the limit
    std::function<void(CMemoryPool&)> make;  // runs out of memory drawing from the pool
    bool thrownAsMisuse;                  // the phase correction's own shortage is misuse
    std::vector<std::string> locations;   // where the boxes it carries say it happened, in order
};


TEST(FftMemoryShortage, ThrowsTheBoxesItUsedToShowAndShowsNothing)
{
    const std::vector<SShortageCase> cases = {
        // Its plan may come from the shared tables; its buffers from the pool cannot.
        {"float engine", 2u << 20, 8u << 20,
         [](CMemoryPool& pool) {
             CFftFloat engine(CFftFloat::kLargestLength, kFftRealInput, &pool);
             engine.EnableComplexOutput(1);
         },
         false, {"FILE: Fourier"}},
        {"double engine", 2u << 20, 32u << 20, [](CMemoryPool& pool) { CFftDouble engine(CFftDouble::kLargestLength, kFftRealInput, nullptr, &pool); }, false,
         {"FILE: Fftdbl"}},
        // Its engine runs out first: the engine's box, then the Mertz one.
        {"Mertz", 2u << 20, 4u << 20, [](CMemoryPool& pool) { CMertz mertz(CMertz::kLargestPointCount, 5, &pool); }, false,
         {"FILE: Fourier", "FILE: Mertz"}},
        // Its work buffers from the pool run out before any engine is made.
        {"Forman", 64u << 10, 128u << 10,
         [](CMemoryPool& pool) { CFormanPhaseCorrection forman(CFormanPhaseCorrection::kLargestPointCount, &pool); }, true,
         {"FILE: Forman"}},
    };
    const std::string shortage = LoadStringResource(kTextInsufficientMemory);
    std::vector<std::string> unheld;
    for (const SShortageCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTestSandbox sandbox;
        // A pool of the case's own, so that no block left free by an earlier case spares the shortage.
        CMemoryPool pool;
        CUserReport carried;
        bool threwShortage = false, threwMisuse = false;
        {
            CAddressSpaceLimit limit(c.headroom);
            if (!limit.Active()) GTEST_SKIP() << "the address space cannot be held in this process";
            if (!CAddressSpaceLimit::Refuses(c.needed)) {
                unheld.push_back(c.name);
                continue;
            }
            try {
                c.make(pool);
            } catch (const CFftMisuseException& misuse) {
                threwMisuse = true;
                AppendCarriedReport(misuse, carried);
            } catch (const std::bad_alloc& error) {
                threwShortage = true;
                AppendCarriedReport(error, carried);
            }
        }
        EXPECT_EQ(threwMisuse, c.thrownAsMisuse);
        EXPECT_EQ(threwShortage, !c.thrownAsMisuse);
        EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << "a computation showed a box itself";
        const std::vector<std::string> boxes = ReportBoxes(carried);
        ASSERT_EQ(boxes.size(), c.locations.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].rfind(shortage, 0), 0u) << boxes[i];
            EXPECT_NE(boxes[i].find(c.locations[i]), std::string::npos) << boxes[i];
        }
    }
    if (!unheld.empty())
        GTEST_SKIP() << unheld.size() << " case(s) found memory freed earlier still mapped: run the test alone";
}

}  // namespace
