// make_demo_run <folder> [--frames N] [--scenes K]: writes the demo run (demo-run.dat, N frames,
// 24 unless told) and its background (demo-run.bgd) there. With --scenes the samples repeat every
// K frames (1 to 120) instead of 120: a long run made quickly, for tests that need its length.

#include "data/demo-run/demo_run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
constexpr const char* kUsage = "usage: make_demo_run <folder> [--frames N] [--scenes K]\n";

int Usage()
{
    std::fprintf(stderr, "%s", kUsage);
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("%s", kUsage);
        return 0;
    }
    if (argc < 2 || argc % 2 != 0) return Usage();
    // An option is never a folder: "--version" or a mistyped flag would otherwise become one.
    if (argv[1][0] == '-') return Usage();
    int frames = kDemoRunFrames;
    int scenes = kDemoRunCycle;
    for (int i = 2; i + 1 < argc; i += 2) {
        const bool isFrames = std::strcmp(argv[i], "--frames") == 0;
        if (!isFrames && std::strcmp(argv[i], "--scenes") != 0) return Usage();
        const long most = isFrames ? kDemoRunMaximumFrames : kDemoRunCycle;
        char* end = nullptr;
        const long n = std::strtol(argv[i + 1], &end, 10);
        if (end == argv[i + 1] || *end != '\0' || n < 1 || n > most) {
            std::fprintf(stderr, "make_demo_run: %s takes 1 to %ld\n", argv[i], most);
            return 2;
        }
        (isFrames ? frames : scenes) = static_cast<int>(n);
    }
    std::string error;
    if (!WriteDemoRun(argv[1], frames, error, scenes)) {
        std::fprintf(stderr, "make_demo_run: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
