#include "core/util/raw_data.h"

#include <algorithm>

void CRawData::FindCentreBurst(int polarity)
{
    if (m_count <= 0) return;
    int32_t index;
    switch (polarity) {
    case 0: index = IndexOfMin(0, 0); break;
    case 1: index = IndexOfMax(0, 0); break;
    case 2: index = IndexOfMaxAbs(0, 0); break;
    default: return;
    }
    m_centreBurstIndex = index;
    int32_t lo = std::max(index - 20, 0);
    int32_t hi = std::min(index + 20, m_count - 1);
    // An end of 0 means the last sample, so a window ending at sample 0 holds that one sample.
    int32_t maxAt = hi == 0 ? 0 : IndexOfMax(lo, hi);
    int32_t minAt = hi == 0 ? 0 : IndexOfMin(lo, hi);
    m_zpdPeakToPeak = static_cast<float>(int64_t{m_samples[maxAt]} - m_samples[minAt]);
}
