// rlt-check <results file>: see results_file_check.h.

#include "tools/rlt-check/results_file_check.h"
#include "platform/console_request.h"

#include <iostream>
#include <string>

namespace {
constexpr const char* kUsage =
    "usage: rlt-check <results file>\n"
    "       rlt-check --help | --version\n"
    "Reads a results file (.rlt) record by record and prints what it holds: the records its\n"
    "header counts, the record size, the first and last frames, and any bytes past the counted\n"
    "records.\n"
    "Exit status: 0 every counted record reads, 1 a record does not read, 2 the file or its\n"
    "header cannot be read (or the arguments are wrong).\n";
} // namespace

int main(int argc, char** argv)
{
    const std::string argument = argc == 2 ? argv[1] : "";
    if (argc == 2 && AnswerConsoleRequest(argc, argv, "rlt-check", kUsage, std::cout)) return 0;
    // An option it does not know is not a file name: a file named so is given as ./-x.
    if (argc != 2 || (argument.size() > 1 && argument[0] == '-')) {
        std::cerr << kUsage;
        return kResultsFileUnreadable;
    }
    return CheckResultsFile(argument, std::cout);
}
