// Code gcc accepts and Debian 12's clang (14) refuses: the check must say so, with clang's message.
#include <map>
#include <string>

int Refused(const std::map<std::string, int>& values, const std::string& wanted)
{
    int found = 0;
    for (const auto& [name, value] : values) {
        // A lambda that captures a structured binding.
        const auto same = [&](const std::string& other) { return other == name && value > 0; };
        found += same(wanted) ? 1 : 0;
    }
    return found;
}
