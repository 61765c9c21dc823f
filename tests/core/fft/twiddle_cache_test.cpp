#include "core/fft/fft_double.h"
#include "core/fft/fft_float.h"
#include "core/fft/fft_kernels.h"
#include "core/fft/fft_twiddle_cache.h"
#include "tests/core/fft/dft_reference.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <thread>
#include <vector>

using namespace fft_detail;

namespace {

template <class T>
bool SameTables(const CComplexTables<T>& a, const CComplexTables<T>& b)
{
    if (a.n != b.n || a.log2 != b.log2 || a.lowBits != b.lowBits || a.entries != b.entries) return false;
    if (a.stages.size() != b.stages.size()) return false;
    for (size_t s = 0; s < a.stages.size(); ++s)
        if (a.stages[s].radix != b.stages[s].radix || a.stages[s].length != b.stages[s].length ||
            a.stages[s].table != b.stages[s].table)
            return false;
    auto bits = [](const auto& x, const auto& y) {
        return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(x[0])) == 0;
    };
    return bits(a.twiddles, b.twiddles) && bits(a.rev, b.rev) && bits(a.revLow, b.revLow) && bits(a.revHigh, b.revHigh);
}

class CRecordingHook : public IFftWorkHook {
public:
    void Work(long units) override { portions.push_back(units); }
    void Stage(int, int) override {}
    std::vector<long> portions;
};

}  // namespace

// Tables handed out by the cache are those a fresh build makes, bit for bit, for each precision
// and table type (a key mixing up float and double, or complex and real tables, shows here).
TEST(TwiddleCache, SharedTablesEqualFreshOnes)
{
    ClearTwiddleCache();
    for (int n : {1, 2, 4, 8, 512, 2048, 16384}) {
        for (int pass = 0; pass < 2; ++pass) {  // the first builds, the second finds
            EXPECT_TRUE(SameTables(*SharedComplexTables<float>(n, nullptr), *BuildComplexTables<float>(n, nullptr))) << n;
            EXPECT_TRUE(SameTables(*SharedComplexTables<double>(n, nullptr), *BuildComplexTables<double>(n, nullptr))) << n;
            const int length = 2 * n;
            const auto rf = SharedRealTwiddles<float>(length), ff = BuildRealTwiddles<float>(length);
            const auto rd = SharedRealTwiddles<double>(length), fd = BuildRealTwiddles<double>(length);
            ASSERT_EQ(rf->wr.size(), ff->wr.size());
            ASSERT_EQ(rd->wr.size(), fd->wr.size());
            EXPECT_EQ(0, std::memcmp(rf->wr.data(), ff->wr.data(), ff->wr.size() * sizeof(float))) << length;
            EXPECT_EQ(0, std::memcmp(rf->wi.data(), ff->wi.data(), ff->wi.size() * sizeof(float))) << length;
            EXPECT_EQ(0, std::memcmp(rd->wr.data(), fd->wr.data(), fd->wr.size() * sizeof(double))) << length;
            EXPECT_EQ(0, std::memcmp(rd->wi.data(), fd->wi.data(), fd->wi.size() * sizeof(double))) << length;
        }
    }
}

// Plans of one length share one copy of the tables; another length or precision has its own.
TEST(TwiddleCache, PlansOfOneLengthShareTheirTables)
{
    ClearTwiddleCache();
    CComplexPlan<float> a(4096), b(4096), other(2048);
    CComplexPlan<double> wide(4096);
    EXPECT_EQ(a.BitReverse(), b.BitReverse());
    EXPECT_EQ(a.ReverseLow(), b.ReverseLow());
    EXPECT_NE(a.BitReverse(), other.BitReverse());
    EXPECT_NE(a.BitReverse(), wide.BitReverse());
    EXPECT_EQ(SharedComplexTables<float>(4096, nullptr).get(), SharedComplexTables<float>(4096, nullptr).get());
    EXPECT_EQ(3u, TwiddleCacheEntries());
}

// A work hook hears of the table entries in the same portions whether the tables are built or
// found: the interface gets its turns during plan building either way.
TEST(TwiddleCache, HookHearsTheSameFromABuildAndAHit)
{
    for (int n : {8, 2048, 8192, 32768}) {
        ClearTwiddleCache();
        CRecordingHook built, found;
        CComplexPlan<double> first(n, &built);
        CComplexPlan<double> second(n, &found);
        EXPECT_EQ(built.portions, found.portions) << n;
        long total = 0;
        for (long p : found.portions) total += p;
        EXPECT_EQ(total, SharedComplexTables<double>(n, nullptr)->entries) << n;
        if (n >= 2048) {
            EXPECT_GE(found.portions.size(), 2u) << n;
        }
    }
}

// The cache stays within its budget, dropping the least recently used lengths, while the plans
// that hold dropped tables keep working with them.
TEST(TwiddleCache, StaysWithinItsBudgetAndDroppedTablesStayValid)
{
    CTestSandbox sandbox;
    ClearTwiddleCache();
    const int L = 4096;
    CFftDouble early(L, kFftRealInput);
    const CComplexPlan<double> earlyPlan(L / 2);
    for (int log2 : {14, 17, 19, 20}) {
        CFftDouble big(1 << log2, kFftComplexInput);
        EXPECT_LE(TwiddleCacheBytes(), kTwiddleCacheBudget) << log2;
    }
    // The recently used large lengths pushed the first ones out.
    const CComplexPlan<double> laterPlan(L / 2);
    EXPECT_NE(earlyPlan.BitReverse(), laterPlan.BitReverse());
    EXPECT_EQ(0, std::memcmp(earlyPlan.BitReverse(), laterPlan.BitReverse(), sizeof(uint32_t) * L / 2));

    const auto x = RandomValues(L, 17);
    early.SetRealInput(x.data(), L);
    early.EnableComplexOutput(1);
    early.Forward();
    std::vector<LComplex> in(x.begin(), x.end());
    const auto* c = early.GetComplexOutput();
    EXPECT_LE(RelativeRms(std::vector<std::complex<double>>(c, c + L), ReferenceDft(in, -1)),
              RoundingTolerance(std::numeric_limits<double>::epsilon(), L));
    ClearTwiddleCache();
    EXPECT_EQ(0u, TwiddleCacheBytes());
}

// Engines made at the same time on several threads get the same results as one made alone.
TEST(TwiddleCache, EnginesOnSeveralThreadsAgree)
{
    CTestSandbox sandbox;
    const std::vector<int> lengths = {1024, 2048, 4096, 8192};
    const auto x = RandomValues(8192, 5);
    auto transform = [&](int L, std::vector<float>& out) {
        CFftFloat fft(L, kFftRealInput);
        out.assign(x.begin(), x.begin() + L);
        fft.ForwardPacked(out.data(), out.data());
    };
    ClearTwiddleCache();
    std::vector<std::vector<float>> alone(lengths.size());
    for (size_t i = 0; i < lengths.size(); ++i) transform(lengths[i], alone[i]);

    for (int round = 0; round < 3; ++round) {
        ClearTwiddleCache();
        std::vector<std::vector<std::vector<float>>> results(8, std::vector<std::vector<float>>(lengths.size()));
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                for (size_t i = 0; i < lengths.size(); ++i) transform(lengths[(i + t) % lengths.size()], results[t][(i + t) % lengths.size()]);
            });
        for (auto& thread : threads) thread.join();
        for (int t = 0; t < 8; ++t)
            for (size_t i = 0; i < lengths.size(); ++i) EXPECT_EQ(alone[i], results[t][i]) << lengths[i];
        EXPECT_EQ(2 * lengths.size(), TwiddleCacheEntries());
    }
}
