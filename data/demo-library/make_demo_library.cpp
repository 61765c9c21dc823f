// make_demo_library <folder>: writes the demo reference library and the demo setup there.

#include "data/demo-library/demo_library.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_library <folder>\n");
        return 2;
    }
    std::string error;
    if (!WriteDemoLibrary(argv[1], error)) {
        std::fprintf(stderr, "make_demo_library: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
