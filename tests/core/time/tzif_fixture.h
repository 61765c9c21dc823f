#pragma once
// Small compiled zone files made in the tests: one local time type, no transitions, and the
// rule text at the end.

#include <cstdint>
#include <string>

inline std::string TzifHeader(char version, std::uint32_t typeCount, std::uint32_t charCount)
{
    std::string h = "TZif";
    h += version;
    h += std::string(15, '\0');
    const std::uint32_t counts[6] = {0, 0, 0, 0, typeCount, charCount};
    for (std::uint32_t c : counts) {
        h += static_cast<char>(c >> 24);
        h += static_cast<char>(c >> 16);
        h += static_cast<char>(c >> 8);
        h += static_cast<char>(c);
    }
    return h;
}

inline std::string MakeTzif(const std::string& rule, char version = '2')
{
    // One type: UTC offset 0, not daylight time, abbreviation index 0; abbreviation "UTC".
    const std::string type("\0\0\0\0\0\0", 6);
    const std::string chars("UTC\0", 4);
    std::string bytes = TzifHeader(version, 1, 4) + type + chars;
    if (version >= '2') bytes += TzifHeader(version, 1, 4) + type + chars + "\n" + rule + "\n";
    return bytes;
}
