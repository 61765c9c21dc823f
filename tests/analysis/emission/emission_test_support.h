#pragma once
// What the emission-rate tests share: a CLS algorithm whose setup quantifies a tracer and two
// gases (water only as an interferent), a setup of the emission rates over them, and frame
// results holding arbitrated results.

#include "analysis/emission/emission_rate_parameters.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "processing/cls/cls_algorithm.h"

#include <memory>
#include <string>
#include <vector>

inline std::unique_ptr<CCLSAlgorithm> ClsWithAnalytes()
{
    auto cls = std::make_unique<CCLSAlgorithm>();
    std::vector<CMolSetup> chemicals;
    for (const char* name : {"Sulfur hexafluoride", "Methane", "Ammonia", "Water"}) {
        CMolSetup c;
        c.SetName(name);
        c.SetReferenceCpl(100.0f);
        chemicals.push_back(c);
    }
    auto input = std::make_unique<CClsInput>();
    if (!input->SetSetup(chemicals, {CSpectralRegion(900.0f, 1400.0f)}, {"1", "1", "1", "0"}, {"0", "0", "0", "1"}))
        return nullptr;
    cls->SetSetup(std::move(input));
    cls->SetSelected(true);
    return cls;
}

// Tracer SF6 at 0.5 g/s; methane and ammonia; receptors as given; a path across the wind.
inline CEmissionRateAlgorithmParameters EmissionSetup(std::vector<CReceptorData> receptors = {})
{
    CEmissionRateAlgorithmParameters p;
    p.chemicals.SetTracerName("Sulfur hexafluoride");
    p.chemicals.SetReleaseRate(0.5f);
    p.chemicals.SetChemicalName(0, "Methane");
    p.chemicals.SetChemicalName(1, "Ammonia");
    for (size_t j = 0; j < receptors.size(); ++j) p.receptors.SetReceptor(static_cast<int>(j), receptors[j]);
    p.plume = CPlumeCaptureData(400.0f, 400.0f, 0, 0, 60.0f, 120.0f, 0);
    return p;
}

struct CArbitrated {
    std::string name;
    double concentration;
    int16_t belowDetectionLimit = 0;
    int16_t invalid = 0;
};

// Valid frame results holding the given arbitrated results.
inline std::unique_ptr<CResults> FrameResults(CResultHdr& header, const std::vector<CArbitrated>& results)
{
    auto record = std::make_unique<CResults>(&header, static_cast<int>(results.size()), 0, 0);
    for (size_t i = 0; i < results.size(); ++i) {
        CArbitratedResult& r = record->GetArbitratedResults()[i];
        r.SetName(results[i].name);
        r.concentration = results[i].concentration;
        r.uncertainty = 0.1 * results[i].concentration;
        r.belowDetectionLimit = results[i].belowDetectionLimit;
        r.invalid = results[i].invalid;
    }
    record->SetValid(1);
    return record;
}
