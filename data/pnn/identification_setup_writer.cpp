// The demo setup that identifies: the neural network over every trained gas and the spectral
// library search over every chemical group.
#include "data/pnn/pnn_demo_data.h"

#include "analysis/library-search/spectral_library_search_algorithm.h"
#include "analysis/pnn/neural_network_algorithm.h"
#include "platform/user_report.h"
#include "processing/spi/signal_processing_information.h"

// Fills the neural network's setup with the demo gases and their weight files, selects it and the
// library search, and saves the result as demo_identification.spi directly under root. The root
// must end in '/', since names are appended to it as they are; make_pnn_data adds the slash.
bool WriteIdentificationSetup(const std::string& root, std::string& error)
{
    CSignalProcessingInformation spi;
    auto* nn = dynamic_cast<CNeuralNetworkAlgorithm*>(spi.GetAlgorithm(kNeuralNetworkIndex));
    auto* sls = dynamic_cast<CSpectralLibrarySearchAlgorithm*>(spi.GetAlgorithm(kSpectralLibrarySearchIndex));
    if (!nn || !sls) {
        error = "The algorithm set holds no neural network or library search";
        return false;
    }
    auto setup = std::make_unique<CNeuralNetworkInfo>();
    std::vector<std::string> gases;
    // Only neighbours are compared, so the bands of one gas must stand together: A, A, B gives A,
    // B, but A, B, A would list A twice.
    for (const CPnnDemoBand& band : PnnDemoBands())
        if (gases.empty() || gases.back() != band.gas) gases.push_back(band.gas);
    for (const std::string& gas : gases) {
        CNeuralNetworkMolSetup chemical;
        chemical.name = gas;
        // The first character of each name is dropped before it is joined to root.
        for (const std::string& file : PnnDemoWeightFiles(gas)) chemical.weightFiles.push_back(root + file.substr(1));
        setup->chemicals.push_back(chemical);
    }
    nn->SetSetup(std::move(setup));
    nn->SetSelected(true);
    sls->SetSelected(true);
    const std::string path = root + "demo_identification.spi";
    CUserReport report;
    const bool written = spi.WriteToFile(path, report);
    // Shown before the result is tested, so a failed write gets its report too.
    ShowUserReport(report);
    if (!written) {
        error = "Cannot write " + path;
        return false;
    }
    return true;
}
