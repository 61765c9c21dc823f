// Writes the built-in chemical sets of the spectral library search:
//   make_library_sets --texts <file.cpp>       the compiled-in setup texts
//   make_library_sets --references <root>      their reference spectra under the library root
#include "data/library-sets/library_sets_model.h"
#include "platform/atomic_file.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_library_sets --texts <file.cpp> | --references <root>\n");
        return 2;
    }
    const std::string what = argv[1];
    std::string target = argv[2];
    if (what == "--texts") {
        if (!WriteFileAtomically(target, LibrarySetTextsSource())) {
            std::fprintf(stderr, "Cannot write %s\n", target.c_str());
            return 1;
        }
        return 0;
    }
    if (what == "--references") {
        if (!target.empty() && target.back() != '/') target += '/';
        std::string error;
        if (!WriteLibraryReferences(target, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "unknown option %s\n", what.c_str());
    return 2;
}
