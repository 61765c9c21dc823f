/*
 * Holds finished tables in one process-wide list guarded by a mutex, most recently used in front.
 * A caller looks its key up first, builds the tables without the lock if there are none, then
 * inserts them, and should go on with the pointer it gets back, since another thread's tables may
 * have got in first.
 */
#include "core/fft/fft_twiddle_cache.h"

#include <list>
#include <mutex>

namespace fft_detail {
namespace {

struct CEntry {
    int kind;
    int n;
    // Type-erased, so kind alone tells which type to cast back to.
    std::shared_ptr<const void> tables;
    size_t bytes;
};

// Most recently used first. A handful of lengths are in use at any time, so a list is searched.
struct CCache {
    std::mutex mutex;
    std::list<CEntry> entries;
    size_t bytes = 0;
};

CCache& Cache()
{
    static CCache* cache = new CCache;  // never destroyed: plans may outlive static destruction
    return *cache;
}

}  // namespace

namespace twiddle_cache {

std::shared_ptr<const void> Find(int kind, int n)
{
    CCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it) {
        if (it->kind == kind && it->n == n) {
            cache.entries.splice(cache.entries.begin(), cache.entries, it);
            return it->tables;
        }
    }
    return nullptr;
}

std::shared_ptr<const void> Insert(int kind, int n, std::shared_ptr<const void> tables, size_t bytes)
{
    CCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    // Searched again because the lock was free between the caller's lookup and this call; a second
    // entry for one key would count its bytes twice.
    for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it) {
        if (it->kind == kind && it->n == n) {
            cache.entries.splice(cache.entries.begin(), cache.entries, it);
            return it->tables;
        }
    }
    cache.entries.push_front({kind, n, tables, bytes});
    cache.bytes += bytes;
    // With 20 MiB held, a 30 MiB arrival makes 50, over the 32 MiB budget, so the old entry goes
    // and 30 stays. Dropping an entry releases only the cache's own reference.
    while (cache.bytes > kTwiddleCacheBudget && cache.entries.size() > 1) {
        cache.bytes -= cache.entries.back().bytes;
        cache.entries.pop_back();
    }
    return tables;
}

}  // namespace twiddle_cache

size_t TwiddleCacheBytes()
{
    CCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.bytes;
}

size_t TwiddleCacheEntries()
{
    CCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.entries.size();
}

void ClearTwiddleCache()
{
    CCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.entries.clear();
    cache.bytes = 0;
}

}  // namespace fft_detail
