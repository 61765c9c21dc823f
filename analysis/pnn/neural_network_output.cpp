/*
 * Runs one engine per weight file on the interferogram and combines the values into one
 * probability per chemical. Results are gathered in a fresh list that replaces the old one on
 * success and on failure alike, so values of an earlier frame never mix with new ones.
 */
#include "analysis/pnn/neural_network_output.h"

#include "analysis/pnn/neural_network_info.h"
#include "analysis/pnn/pnn.h"
#include "core/util/array_file_io.h"
#include "core/util/out_of_memory.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_report.h"

#include <algorithm>
#include <exception>
#include <new>

bool CNeuralNetworkMolResults::AddProbability(float value, const std::string& weightFile, CUserReport& report)
{
    try {
        entries.push_back({value, weightFile});
    } catch (const std::bad_alloc&) {
        report.InternalError(LoadStringResource(kTextInsufficientMemory), "Nnmolout", 202);
        return false;
    }
    return true;
}

void CNeuralNetworkMolResults::ComputeProbability()
{
    if (entries.empty()) return;
    float sum = 0.0f;
    // An unusable file, stored as -1, adds nothing to the sum but still counts in the divisor: 80,
    // -1 and 40 give 120 / 3 = 40.
    for (const auto& entry : entries)
        if (entry.probability > 0.0f) sum += entry.probability;
    probability = sum / static_cast<float>(entries.size());
}

int CNeuralNetworkOutput::Run(const CNeuralNetworkInfo* setup, int pointCount, const float* samples, int count,
                              CUserReport& report, CMemoryPool* pool)
{
    // A setup that lost chemicals since the last frame leaves none of their results behind.
    std::vector<CNeuralNetworkMolResults> fresh;
    try {
        if (setup) {
            for (const auto& chemical : setup->chemicals) {
                CNeuralNetworkMolResults molResults(chemical.name);
                for (const auto& path : chemical.weightFiles) {
                    CPNN engine(path, pool);
                    // The smaller count keeps the engine within the buffer and within the frame's
                    // points. A weight file that cannot be read yields -1 and the loop goes on
                    // with the next one.
                    const float value = engine.ReadWeightsFile()
                                            ? engine.Process(samples, std::min(pointCount, count))
                                            : -1.0f;
                    // The engine lives for one pass of the loop, so its messages have to be taken
                    // over before it is destroyed.
                    report.Append(engine.GetReport());
                    if (!molResults.AddProbability(value, path, report)) {
                        // Chemicals finished before the shortage are kept; the one in progress is
                        // dropped together with its entries.
                        results = std::move(fresh);
                        return 2;
                    }
                }
                molResults.ComputeProbability();
                fresh.push_back(std::move(molResults));
            }
        }
    } catch (const std::bad_alloc& shortage) {
        // The transform engine's box (where the memory ran out) first.
        AppendCarriedReport(shortage, report);
        report.InternalError(LoadStringResource(kTextInsufficientMemory), "Nnout", 226);
        results = std::move(fresh);
        return 2;
    } catch (const std::exception&) {
        report.Box("Error occurred processing neural network results");
        results = std::move(fresh);
        return 2;
    }
    results = std::move(fresh);
    return 0;
}
