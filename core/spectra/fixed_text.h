#pragma once
// The texts of the data-file header's fixed-width fields: kept at most as long as the field
// stores them.

#include <cstddef>
#include <string>

inline std::string CutToFieldWidth(const std::string& s, size_t n)
{
    return s.size() > n ? s.substr(0, n) : s;
}
