// make_demo_run <folder> [--frames N]: writes the demo run (demo-run.dat, N frames, 24 unless
// told) and its background (demo-run.bgd) there.

#include "data/demo-run/demo_run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
constexpr const char* kUsage = "usage: make_demo_run <folder> [--frames N]\n";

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
    if (argc != 2 && argc != 4) return Usage();
    // An option is never a folder: "--version" or a mistyped flag would otherwise become one.
    if (argv[1][0] == '-') return Usage();
    int frames = kDemoRunFrames;
    if (argc == 4) {
        if (std::strcmp(argv[2], "--frames") != 0) return Usage();
        char* end = nullptr;
        const long n = std::strtol(argv[3], &end, 10);
        if (end == argv[3] || *end != '\0' || n < 1 || n > kDemoRunMaximumFrames) {
            std::fprintf(stderr, "make_demo_run: --frames takes 1 to %d\n", kDemoRunMaximumFrames);
            return 2;
        }
        frames = static_cast<int>(n);
    }
    std::string error;
    if (!WriteDemoRun(argv[1], frames, error)) {
        std::fprintf(stderr, "make_demo_run: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
