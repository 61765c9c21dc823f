#pragma once
// Result codes of the serial layer: S_OK or E_FAIL, as its callers test them.

#include <cstdint>

using SerialResult = std::int32_t;
constexpr SerialResult S_OK = 0;
constexpr SerialResult E_FAIL = static_cast<SerialResult>(0x80004005u);

inline bool Succeeded(SerialResult r) { return r >= 0; }
