// Writes the demo station's chemical reference database:
//   make_chemical_database <data-source folder>
#include "data/data-sources/demo_chemical_database.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>

// Runs WriteDemoChemicalDatabase on the given folder and exits with 0 when it is written, 1 with
// the reason on stderr, or 2 for a wrong argument count.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_chemical_database <data-source folder>\n");
        return 2;
    }
    // Qt needs an application object before it loads its SQL driver plugins.
    QCoreApplication application(argc, argv);
    std::string error;
    if (!WriteDemoChemicalDatabase(argv[1], error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
