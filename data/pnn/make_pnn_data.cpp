// Writes the demo station's neural-network data:
//   make_pnn_data <reference library root> <data-source folder>
#include "data/pnn/pnn_demo_data.h"
#include "platform/user_interaction.h"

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
    // The trainer's boxes are kept and shown only when something failed.
    CRecordingInteraction recorder;
    CScopedUserInteraction install(recorder);
    std::string root = argv[1];
    if (!root.empty() && root.back() != '/') root += '/';
    std::string error;
    if (!WritePnnDemoData(root, kPnnDemoTrainingFiles, error) || !WriteNeuralNetDatabase(argv[2], error) ||
        !WriteIdentificationSetup(root, error)) {
        for (const std::string& text : recorder.BoxTexts()) std::fprintf(stderr, "%s\n", text.c_str());
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
