#pragma once
// Reading and writing fixed-width fields at byte offsets, in little- or big-endian order,
// whatever the host's order, so no layout depends on the compiler's struct packing or the host.
// Records declare their fields as tables over these (core/util/record_layout.h); arrays of
// values and the generic accessors of a few raw blocks use them directly.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace byte_order {

// The field's bytes in the given order, copied into a value of the host's order.
template <typename T, std::endian order>
inline T Get(const uint8_t* p)
{
    static_assert(std::is_trivially_copyable_v<T>);
    uint8_t tmp[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) tmp[i] = order == std::endian::native ? p[i] : p[sizeof(T) - 1 - i];
    T v;
    std::memcpy(&v, tmp, sizeof(T));
    return v;
}

template <typename T, std::endian order>
inline void Put(uint8_t* p, T v)
{
    static_assert(std::is_trivially_copyable_v<T>);
    uint8_t tmp[sizeof(T)];
    std::memcpy(tmp, &v, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i) p[i] = order == std::endian::native ? tmp[i] : tmp[sizeof(T) - 1 - i];
}

template <typename T>
inline T GetLE(const uint8_t* p)
{
    return Get<T, std::endian::little>(p);
}

template <typename T>
inline void PutLE(uint8_t* p, T v)
{
    Put<T, std::endian::little>(p, v);
}

template <typename T>
inline T GetBE(const uint8_t* p)
{
    return Get<T, std::endian::big>(p);
}

template <typename T>
inline void PutBE(uint8_t* p, T v)
{
    Put<T, std::endian::big>(p, v);
}

// Reverses the bytes of an n-byte field in place.
inline void Swap(uint8_t* p, size_t n)
{
    for (size_t i = 0; i < n / 2; ++i) {
        uint8_t t = p[i];
        p[i] = p[n - 1 - i];
        p[n - 1 - i] = t;
    }
}

// A NUL-terminated text of at most width - 1 characters from a fixed field (stops at the
// field's end even when the field holds no NUL).
inline std::string GetText(const uint8_t* p, size_t width)
{
    size_t n = 0;
    while (n < width && p[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// Writes at most maxChars characters and NUL-pads the rest of the field.
inline void PutText(uint8_t* p, size_t width, const std::string& text, size_t maxChars)
{
    std::memset(p, 0, width);
    size_t n = text.size();
    if (n > maxChars) n = maxChars;
    if (n > width) n = width;
    std::memcpy(p, text.data(), n);
}

} // namespace byte_order
