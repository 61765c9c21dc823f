#pragma once
// Double FFT engines kept between frames. Building an engine's tables costs far more than one
// transform, and the alignment (and the simulated FTIR's scans) need the same few sizes on
// every frame. An engine is taken out
// while in use (so an alignment started from a nested message pump builds its own) and given
// back without its work buffers, which return to the memory pool; the next user's pool gives
// them again.

#include "core/fft/fft_double.h"

#include <memory>

class CCachedDoubleFft {
public:
    // An engine of n points and kind whose buffers come from pool, pumping events through the
    // progress object while in use (none: nothing); std::bad_alloc or CFftMisuseException as
    // the engine's constructor raises them.
    CCachedDoubleFft(int n, int kind, CMemoryPool& pool, CCallback* events = nullptr);
    ~CCachedDoubleFft();
    CCachedDoubleFft(const CCachedDoubleFft&) = delete;
    CCachedDoubleFft& operator=(const CCachedDoubleFft&) = delete;

    CFftDouble& operator*() { return *m_engine; }
    CFftDouble* operator->() { return m_engine.get(); }

private:
    int m_kind;
    std::unique_ptr<CFftDouble> m_engine;
};

// Deletes the kept engines of this thread (tests that count pool blocks).
void ClearDoubleFftCache();
