#pragma once
// CClsOutput: the CLS quantification of one absorbance spectrum. Solves every region of the
// setup with the cached region solvers, keeps each chemical's result per region, combines the
// regions into one result per chemical by inverse-variance weighting (with the correction for
// overlapping regions), checks that each detection is confirmed by every region in which the
// chemical is determined, declares saturation and applies TO-16 detection limits.
//
// Status: 0 success, 1 some region or some average could not be evaluated, 2 fatal.

#include "platform/user_report.h"
#include "processing/cls/cls_result.h"

#include <cstddef>
#include <vector>

class CAbsorbance;
class CCallback;
class CClsRegionCollection;
class CClsInput;
class CClsRegionSolver;
class CClsSetupTerms;
class CProcessingSourceParameters;

class CClsOutput {
public:
    // Results and averages 0 / not below / not fitted / valid / not saturated; no overlaps.
    CClsOutput(int chemicalCount, int regionCount, bool absoluteDetectionTest);
    // Copies shape, detection test, results, averages, overlaps, excluded and exact regions; the
    // copy starts with status 0 and no saturated region.
    CClsOutput(const CClsOutput& other);
    CClsOutput& operator=(const CClsOutput& other);
    ~CClsOutput();

    int Run(const CClsSetupTerms& setup, const CProcessingSourceParameters& source, const CAbsorbance& absorbance,
            CClsRegionCollection& solvers, int degree, CCallback* callback);
    // The same for a setup as it stands.
    int Run(const CClsInput& setup, const CProcessingSourceParameters& source, const CAbsorbance& absorbance,
            CClsRegionCollection& solvers, int degree, CCallback* callback);

    // Every chemical's result in the region: values and flags 0, the role kept.
    void ClearRegion(int region);

    // The steps of Run, in their order.
    void StoreRegionResults(const CClsRegionSolver& solver, int region, const CClsSetupTerms& setup, bool saturated);
    void BuildOverlapTable(const CClsSetupTerms& setup);
    int AverageOverRegions(const CClsSetupTerms& setup);
    void ConfirmDetections(const CClsSetupTerms& setup);
    void ApplyTo16DetectionLimits(const CClsSetupTerms& setup);

    int GetChemicalCount() const { return m_chemicals; }
    int GetRegionCount() const { return m_regions; }
    int GetStatus() const { return m_status; }
    void SetStatus(int status) { m_status = status; }
    bool IsAllocationOk() const { return m_allocationOk; }
    bool GetAbsoluteDetectionTest() const { return m_absoluteDetectionTest; }
    CClsResult& GetResult(int chemical, int region) { return m_results[Index(chemical, region)]; }
    const CClsResult& GetResult(int chemical, int region) const { return m_results[Index(chemical, region)]; }
    // Chemical-major rows of region results (chemical count x region count).
    const CClsResult* GetResultRow(int chemical) const { return &m_results[Index(chemical, 0)]; }
    CClsResult& GetAverage(int chemical) { return m_averages[chemical]; }
    const CClsResult& GetAverage(int chemical) const { return m_averages[chemical]; }
    int GetOverlap(int a, int b) const { return m_overlap[static_cast<size_t>(a) * m_regions + b]; }
    bool IsRegionExcluded(int region) const { return m_excluded[region] != 0; }
    void SetRegionExcluded(int region, bool excluded) { m_excluded[region] = excluded ? 1 : 0; }
    // The region's fit left no residual at all (variance exactly 0): its uncertainties are 0
    // because it is exact, not because it failed, and it decides its chemicals' averages.
    bool IsRegionExactFit(int region) const { return m_exactFit[region] != 0; }
    void SetRegionExactFit(int region, bool exact) { m_exactFit[region] = exact ? 1 : 0; }
    bool IsRegionSaturated(int region) const
    {
        return region >= 0 && region < static_cast<int>(m_saturated.size()) && m_saturated[region];
    }
    // What the construction, Run and its steps had to tell the user (the solvers' problems, the
    // memory errors, the saturation and detection log lines), in order; whoever called them
    // shows it or passes it on, and clears it. Copies start without it.
    CUserReport& Report() { return m_report; }

private:
    size_t Index(int chemical, int region) const { return static_cast<size_t>(chemical) * m_regions + region; }
    void Allocate();
    // Analyte entry of a region that takes part in the averages.
    bool IsWeighedEntry(int chemical, int region, const std::vector<char>& excluded) const;
    double CorrectOverlappingUncertainty(int chemical, std::vector<int>& list, const std::vector<char>& excluded);

    int m_chemicals = 0;
    int m_regions = 0;
    bool m_absoluteDetectionTest = false;
    std::vector<CClsResult> m_results;
    std::vector<CClsResult> m_averages;
    std::vector<int> m_overlap;
    std::vector<char> m_excluded;
    std::vector<char> m_exactFit;
    std::vector<bool> m_saturated;
    int m_status = 0;
    bool m_allocationOk = true;
    CUserReport m_report;
};
