/*
 * Collects labelled paths in a fixed order: the setup file, the CLS references, then the network's
 * weight files. The list is built afresh from the execution's current settings on each call, so a
 * changed selection shows up only in the next call's list.
 */
#include "app/document/analysis_input_files.h"

#include "analysis/pnn/neural_network_algorithm.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/execution/algorithms_execution.h"

std::vector<SNamedFile> AnalysisInputFiles(const CAlgorithmsExecution& execution)
{
    std::vector<SNamedFile> files;
    if (!execution.GetSpiPath().empty())
        files.push_back({"setup file", execution.GetSpiPath()});
    const CSignalProcessingInformation& set = execution.GetSignalProcessingInformation();
    // The cast gives null when the slot is empty or holds another type, and the algorithm then
    // adds nothing.
    const auto* cls = dynamic_cast<const CCLSAlgorithm*>(set.GetAlgorithm(kClsIndex));
    if (cls && cls->IsSelected() && cls->GetSetup()) {
        const CClsInput& setup = *cls->GetSetup();
        // A null chemical or an empty reference path is skipped.
        for (int c = 0; c < setup.GetChemicalCount(); ++c)
            if (const CMolSetup* chemical = setup.GetChemical(c); chemical && !chemical->GetReferenceFile().empty())
                files.push_back({chemical->GetName() + " reference spectrum", chemical->GetReferenceFile()});
    }
    const auto* network = dynamic_cast<const CNeuralNetworkAlgorithm*>(set.GetAlgorithm(kNeuralNetworkIndex));
    if (network && network->IsSelected() && network->GetSetup())
        for (const CNeuralNetworkMolSetup& chemical : network->GetSetup()->chemicals)
            for (const std::string& weights : chemical.weightFiles)
                files.push_back({chemical.name + " neural network weight file", weights});
    return files;
}
