// Writes the desktop files an installed station ships, from the same code that registers a
// station per user (app/shell/shell_registration.h), so both always agree:
//   make_desktop_files <folder> <installed program path>
// gives <folder>/sorvane.desktop (Exec by the program's name: it is on PATH when installed),
// <folder>/sorvane.xml (the file types) and <folder>/Sorvane.Document.service (the session bus
// starts the installed program when a client calls it).
#include "app/shell/shell_registration.h"
#include "platform/atomic_file.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_desktop_files <folder> <installed program path>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::string program = argv[2];
    const struct {
        const char* name;
        std::string content;
    } files[] = {
        {"sorvane.desktop", BuildDesktopEntry("sorvane")},
        {"sorvane.xml", BuildMimePackage()},
        {"Sorvane.Document.service", BuildBusService(program)},
    };
    for (const auto& file : files) {
        const std::string path = folder + "/" + file.name;
        if (!WriteFileAtomically(path, file.content)) {
            std::fprintf(stderr, "make_desktop_files: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
