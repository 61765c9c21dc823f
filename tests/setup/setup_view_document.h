#pragma once
// A setup document for the view tests: CLS regions and chemicals with their roles, chemical
// definitions, processing-source parameters and adaptive background filtering parameters made
// in the test, answered through the accessors the setup views read.

#include "view-document/kav_application_document.h"
#include "core/spectra/processing_source_parameters.h"
#include "processing/background-filter/adaptive_background_filtering_parameters.h"
#include "processing/chemicals/chemical_definitions.h"
#include "processing/cls_setup/cls_algorithm_parameters.h"

#include <memory>
#include <string>
#include <vector>

class CSetupViewDocument : public CKavApplicationDocument {
public:
    CSetupViewDocument() { source.Axis().SetResolution(0.5); }

    // A region per (start, end); its index is its order.
    int AddRegion(float start, float end)
    {
        const int index = cls.GetRegionCount();
        cls.SetRegionParameters(index, CClsRegionAlgorithmParameters(start, end));
        return index;
    }
    // A chemical with its role in each region (by region index); defined: also a definition.
    void AddChemical(const std::string& name, const std::vector<unsigned>& roles, bool defined = true)
    {
        CClsChemicalAlgorithmParameters parameters;
        parameters.referenceFile = "<ReferenceLibraryRoot>/RefFile/" + name + ".dat";
        parameters.referenceCpl = 100.0f;
        parameters.detectionLimitFactor = 3.0f;
        parameters.to16DetectionLimit = 2.5f;
        parameters.roles = roles;
        parameters.UpdateAnalyteFlag();
        cls.SetChemicalParameters(name, parameters);
        if (defined)
            definitions.Add(name, CChemicalDefinition(name, "630-08-0", 28.01f, 50.0f, 200.0f, 2, 3, true, 2.5f));
    }

    const CChemicalDefinitions* GetChemicalDefinitions() const override { return &definitions; }
    const CClsAlgorithmParameters* GetClsAlgorithmParameters() const override { return withCls ? &cls : nullptr; }
    std::optional<std::vector<CFrequencyRange>> GetClsRegionRanges() const override
    {
        return withCls ? std::optional(cls.GetRegionRanges()) : std::nullopt;
    }
    std::vector<std::string> GetClsChemicalNames() const override
    {
        return withCls ? cls.GetNames() : std::vector<std::string>{};
    }
    const CProcessingSourceParameters* GetProcessingSourceParameters() const override { return &source; }
    const CAdaptiveBackgroundFilteringAlgorithmParameters* GetAdaptiveBackgroundFilteringParameters() const override
    {
        return abf.get();
    }
    int GetDocumentType() const override { return kChemicalSetupDocument; }
    std::string GetTitle() const override { return "test.spi"; }
    std::string GetPathName() const override { return "/tmp/test.spi"; }
    int GetViewCount() const override { return GetObserverCount(); }

    CClsAlgorithmParameters cls;
    CChemicalDefinitions definitions;
    CProcessingSourceParameters source;
    std::unique_ptr<CAdaptiveBackgroundFilteringAlgorithmParameters> abf;
    bool withCls = true;
};
