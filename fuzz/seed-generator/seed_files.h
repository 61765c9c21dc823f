#pragma once
// What both seed writers share: where a target's generated seeds go, and the end of a run that
// cannot write one.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace seed_files {

[[noreturn]] inline void Fail(const std::string& what)
{
    std::fprintf(stderr, "cannot write %s\n", what.c_str());
    std::exit(1);
}

inline std::string GeneratedSeedPath(const std::string& root, const std::string& target, const std::string& name)
{
    return root + "/fuzz/" + target + "/seeds/generated-" + name;
}

} // namespace seed_files
