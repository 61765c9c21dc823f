#pragma once
// The tables a plan of one length needs (twiddles, stage layout, bit reversals) are the same
// for every plan of that length and precision, and computing them in long double costs far
// more than a transform. They are built once, kept immutable and shared by every plan through
// a process-wide cache: lookups and insertions hold a mutex, building does not (a table build
// may let the user interface run, which may make another engine). The cache keeps the most
// recently used tables within a byte budget; plans hold their tables alive on their own.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace fft_detail {

class IFftWorkHook;

struct CFftStage {
    int radix;     // 2 or 4
    int length;    // block length of the stage
    size_t table;  // offset of its twiddles
};

// Everything of a complex plan of n points that does not change.
template <class T>
struct CComplexTables {
    int n = 1;
    int log2 = 0;
    std::vector<CFftStage> stages;
    std::vector<T> twiddles;
    std::vector<uint32_t> rev;
    int lowBits = 0;
    std::vector<uint32_t> revLow;
    std::vector<uint32_t> revHigh;
    long entries = 0;  // twiddle entries reported to a work hook while building

    size_t Bytes() const;
};

// The post-processing twiddles of a real plan of L points: cos(2 pi k / L) and
// -sin(2 pi k / L), k = 0 .. L/4.
template <class T>
struct CRealTwiddles {
    std::vector<T> wr;
    std::vector<T> wi;

    size_t Bytes() const;
};

// The shared tables of a length, built on first use. The hook (may be null) is told of the
// table entries exactly as a build would tell it, whether the tables are built or found.
template <class T>
std::shared_ptr<const CComplexTables<T>> SharedComplexTables(int n, IFftWorkHook* hook);
template <class T>
std::shared_ptr<const CRealTwiddles<T>> SharedRealTwiddles(int length);

// The byte budget of the cache; the most recent tables are kept even when they alone exceed it.
constexpr size_t kTwiddleCacheBudget = 32u << 20;

// What the cache holds now (bytes, entries), and emptying it; for tests and measurements.
size_t TwiddleCacheBytes();
size_t TwiddleCacheEntries();
void ClearTwiddleCache();

// The storage under SharedComplexTables / SharedRealTwiddles. kind tells apart precisions and
// table types. Find returns null when absent and marks a found entry as most recently used;
// Insert returns the entry already present when another thread was quicker.
namespace twiddle_cache {
std::shared_ptr<const void> Find(int kind, int n);
std::shared_ptr<const void> Insert(int kind, int n, std::shared_ptr<const void> tables, size_t bytes);
}  // namespace twiddle_cache

}  // namespace fft_detail
