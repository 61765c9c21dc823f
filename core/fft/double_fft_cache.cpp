#include "core/fft/double_fft_cache.h"

#include <vector>

namespace {
// A handful at most: the alignment uses sizes 8, 512, 2048 and 4096, a simulated scan one more.
constexpr std::size_t kMostKept = 8;

struct CKeptEngine {
    int kind;  // as asked for (the engine may have changed it to fit its method)
    std::unique_ptr<CFftDouble> engine;
};

std::vector<CKeptEngine>& Kept()
{
    thread_local std::vector<CKeptEngine> kept;
    return kept;
}
}  // namespace

CCachedDoubleFft::CCachedDoubleFft(int n, int kind, CMemoryPool& pool, CCallback* events) : m_kind(kind)
{
    auto& kept = Kept();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->engine->GetRequestedLength() == n && it->kind == kind) {
            m_engine = std::move(it->engine);
            kept.erase(it);
            m_engine->DrawBuffersFrom(pool);
            m_engine->PumpEventsThrough(events);
            return;
        }
    }
    m_engine = std::make_unique<CFftDouble>(n, kind, events, &pool);
}

CCachedDoubleFft::~CCachedDoubleFft()
{
    if (!m_engine || m_engine->IsBusy()) return;
    // Kept without buffers, so that no pool block outlives the pool, and without the progress
    // object, which does not outlive its work.
    m_engine->FreeBuffers();
    m_engine->PumpEventsThrough(nullptr);
    auto& kept = Kept();
    if (kept.size() >= kMostKept) kept.erase(kept.begin());
    kept.push_back({m_kind, std::move(m_engine)});
}

void ClearDoubleFftCache() { Kept().clear(); }
