/*
 * Allocates zeroed points, reporting failure through a flag and message.
 */
#include "core/util/short_array.h"

#include "platform/user_report.h"

#include <cstdlib>

CShortArray::CShortArray(int32_t n)
{
    if (n < 0) n = 0;
    // Zero points still request one element, since calloc may return null for size 0.
    m_points = static_cast<int16_t*>(std::calloc(n ? n : 1, sizeof(int16_t)));
    if (!m_points) {
        m_report.Box("Unable to allocate memory for data points.");
        return;
    }
    m_count = n;
    m_valid = true;
}

CShortArray::~CShortArray() { std::free(m_points); }
