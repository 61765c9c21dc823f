// rlt-check <results file>: see results_file_check.h.

#include "tools/rlt-check/results_file_check.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: rlt-check <results file>\n";
        return kResultsFileUnreadable;
    }
    return CheckResultsFile(argv[1], std::cout);
}
