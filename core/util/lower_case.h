#pragma once
// Text in ASCII lower case: how file extensions, names and keywords are compared without case.

#include <algorithm>
#include <cctype>
#include <string>

inline std::string LowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}
