#pragma once
// The data document of the analysis view tests: the report document (results header, a frame
// record, processing-source spectrum) with the document's processing setup and library search
// history under the test's control, and helpers that give the record NEA noise frames.

#include "tests/views/report_document.h"

#include "analysis/nea/nea_noise_parameters.h"
#include "analysis/nea/nea_noise_results.h"
#include "processing/execution/algorithms_execution.h"
#include "core/results/concentration_history.h"

#include <functional>
#include <memory>

class CAnalysisViewDocument : public CReportDocument {
public:
    CAnalysisViewDocument() { SetReport(ReportChemicals(), 1); }

    // --- NEA noise ----------------------------------------------------------------------------
    // Three regions of the default setup in the header.
    void SetNeaRegions(const CNeaNoiseAlgorithmParameters& regions = CNeaNoiseAlgorithmParameters())
    {
        SetNeaNoiseParameters(*GetResultHdr(), regions);
    }
    // Frames 1 .. n with an output each (noise 10 k + region, bias k / 10, slope -k), the
    // statistics updated after the last; frames for which skip says so get no output.
    void AddNeaFrames(int n, const std::function<bool(int)>& skip = {})
    {
        CNeaNoiseResults* results = GetNeaNoiseResults(Record());
        const int regions = results->GetRegions().GetRegionCount();
        for (int k = 1; k <= n; ++k) {
            if (skip && skip(k)) continue;
            CNeaNoiseOutput output;
            output.SetScanCount(32);
            for (int r = 0; r < regions; ++r) output.SetRegionOutput(r, NeaOutput(k, r));
            results->SetFrameOutput(k, output, k == n);
        }
        Record().SetBlockFlag(EResultsRecordBlock::NeaNoise, 1);
    }
    static CNeaNoiseRegionOutput NeaOutput(int k, int region) { return {10.0 * k + region, k / 10.0, -1.0 * k}; }

    // --- processing setup and library search history -------------------------------------------
    CAlgorithmsExecution& Execution() { return m_execution; }
    CAlgorithmsExecution* GetAlgorithmsExecution() const override { return const_cast<CAlgorithmsExecution*>(&m_execution); }
    CConcentrationHistory& LibraryHistory() { return m_libraryHistory; }
    CConcentrationHistory* GetLibrarySearchHistory() const override
    {
        return hasLibraryHistory ? const_cast<CConcentrationHistory*>(&m_libraryHistory) : nullptr;
    }
    // What bringing the history up to date does; counts the calls.
    std::function<bool(bool& changed)> loadLibrarySearchHistory;
    int libraryHistoryLoads = 0;
    bool LoadLibrarySearchHistory(bool& changed) override
    {
        ++libraryHistoryLoads;
        changed = false;
        return loadLibrarySearchHistory ? loadLibrarySearchHistory(changed) : false;
    }
    bool hasLibraryHistory = true;

private:
    CAlgorithmsExecution m_execution;
    CConcentrationHistory m_libraryHistory;
};
