// Writes the demo station's neural-network data:
//   make_pnn_data <reference library root> <data-source folder>
#include "data/pnn/pnn_demo_data.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_pnn_data <reference library root> <data-source folder>\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    std::string root = argv[1];
    if (!root.empty() && root.back() != '/') root += '/';
    std::string error;
    if (!WritePnnDemoData(root, kPnnDemoTrainingFiles, error) || !WriteNeuralNetDatabase(argv[2], error) ||
        !WriteIdentificationSetup(root, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
