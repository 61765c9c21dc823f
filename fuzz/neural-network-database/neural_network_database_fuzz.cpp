// Fuzz target of the neural-network database. The input is the database file
// (neuralnet_database32.sqlite). Its molecules are listed as the neural-network setup lists
// them, then each one's row is read with its weight files under a library root. Whatever the
// file holds, nothing may crash, leak or read out of bounds.

#include "analysis/pnn/ui/neural_network_database.h"
#include "fuzz/replay/data_source_fuzz.h"
#include "fuzz/replay/fuzz_checks.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CRecordingInteraction recorder;
    CScopedUserInteraction install(recorder);
    WriteDataSourceInput(kNeuralNetworkDataSource, data, size);

    CNNAvailMols molecules;
    if (!molecules.Open()) return 0;
    FuzzTrace("  %zu molecules\n", molecules.GetMolecules().size());
    CNNMolSet row;
    if (!row.Open()) return 0;
    const std::string root = "/library/";
    for (size_t i = 0; i < molecules.GetMolecules().size() && i < 64; ++i) {
        const std::string& name = molecules.GetMolecules()[i];
        if (!row.Requery(name)) continue;
        for (const std::string& path : row.GetWeightPaths(root)) FuzzTrace("    %s: %s\n", name.c_str(), path.c_str());
    }
    row.Close();
    molecules.Close();
    return 0;
}
