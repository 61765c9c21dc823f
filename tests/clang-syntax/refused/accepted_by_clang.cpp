// Code both compilers accept: a unit the check reads and passes.
#include <map>
#include <string>

int Accepted(const std::map<std::string, int>& values, const std::string& wanted)
{
    int found = 0;
    for (const auto& [name, value] : values) {
        found += name == wanted && value > 0 ? 1 : 0;
    }
    return found;
}
