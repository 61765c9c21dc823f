/*
 * Holds 32-bit samples and computes extremes, mean and deviation over an inclusive index range.
 * The three searches share Search, which clamps a too large end, while the two statistics share
 * ResolveBounds, which refuses it. An empty array, also the result of a failed allocation, is
 * caught by both before a sample is read.
 */
#include "core/util/long_array.h"

#include "platform/user_report.h"

#include <cmath>
#include <cstdlib>

CLongArray::CLongArray(int32_t n)
{
    if (n < 0) n = 0;
    m_samples = static_cast<int32_t*>(std::calloc(n ? n : 1, sizeof(int32_t)));
    // m_count is still 0 here, so the array stays empty and owns nothing.
    if (!m_samples) {
        m_report.Box("Unable to allocate memory for data points.");
        return;
    }
    m_count = n;
    m_ownsMemory = true;
}

// A null pointer or a count below 1 gives an empty array. m_ownsMemory stays false, so the
// destructor leaves the samples alone.
CLongArray::CLongArray(int32_t n, int32_t* samples) : m_count(samples && n > 0 ? n : 0), m_samples(samples) {}

CLongArray::~CLongArray()
{
    if (m_ownsMemory) std::free(m_samples);
}

template <class Better>
int32_t CLongArray::Search(int32_t start, int32_t end, Better better) const
{
    if (m_count == 0 || start < 0) return start;
    if (end <= 0 || end >= m_count) end = m_count - 1;
    if (end < start) return start;
    int32_t best = start;
    // Only a strictly better value replaces the best: the maximum of 5, 9, 9 is index 1.
    for (int32_t i = start + 1; i <= end; ++i)
        if (better(m_samples[i], m_samples[best])) best = i;
    return best;
}

int32_t CLongArray::IndexOfMax(int32_t start, int32_t end) const
{
    return Search(start, end, [](int32_t a, int32_t b) { return a > b; });
}

int32_t CLongArray::IndexOfMin(int32_t start, int32_t end) const
{
    return Search(start, end, [](int32_t a, int32_t b) { return a < b; });
}

int32_t CLongArray::IndexOfMaxAbs(int32_t start, int32_t end) const
{
    // The 64-bit magnitude is needed for -2147483648, whose positive counterpart does not fit in
    // 32 bits.
    return Search(start, end, [](int32_t a, int32_t b) { return std::llabs(a) > std::llabs(b); });
}

bool CLongArray::ResolveBounds(int32_t& start, int32_t& end) const
{
    if (end == 0) end = m_count - 1;
    return m_count > 0 && start >= 0 && start < m_count && end >= start && end < m_count;
}

int32_t CLongArray::GetMean(int32_t start, int32_t end) const
{
    if (!ResolveBounds(start, end)) return 0;
    // Two samples of 2000000000 would already overflow a 32-bit sum.
    int64_t sum = 0;
    for (int32_t i = start; i <= end; ++i) sum += m_samples[i];
    return static_cast<int32_t>(sum / (int64_t{end} - start + 1));
}

void CLongArray::GetMeanAndStdDev(int32_t start, int32_t end, float& mean, float& stdDev) const
{
    mean = 0.0f;
    stdDev = 0.0f;
    if (!ResolveBounds(start, end)) return;
    float n = static_cast<float>(end - start + 1);
    float sum = 0.0f, sumSquares = 0.0f;
    for (int32_t i = start; i <= end; ++i) {
        float x = static_cast<float>(m_samples[i]);
        sum += x;
        sumSquares += x * x;
    }
    mean = sum / n;
    // A single sample would make n - 1 zero in the division below.
    if (end == start) return;
    // Samples 1, 2, 3 give (3 * 14 - 6 * 6) / (3 * 2) = 1.
    float variance = (n * sumSquares - sum * sum) / (n * (n - 1.0f));
    // Float rounding can leave a tiny negative variance, whose root would not be a number.
    stdDev = std::sqrt(std::max(0.0f, variance));
}
