/*
 * Searches an absorbance spectrum for several CLS chemical sets, solving each set on its own and
 * gathering the outputs in m_output, from which StoreResults fills a results record. Setup and
 * ReadParameters settle which groups are searched, Validate builds the sets and checks them
 * against a source spectrum, and RunConcentrationDetermination works on the sets as built. The
 * region collections run parallel to the sets, so editing, reading or building the parameters
 * drops them together with the output.
 */
#include "analysis/library-search/spectral_library_search_algorithm.h"

#include "analysis/library-search/spectral_library_search_results.h"
#include "analysis/library-search/spectral_library_search_results_file_header.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/absorbance.h"
#include "core/util/array_file_io.h"
#include "core/util/callback.h"
#include "core/util/double_vector.h"
#include "core/util/frequency_range.h"
#include "core/util/toolbar_progress_meter_callback.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_report.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/framework/spi_text.h"

#include <fstream>
#include <new>

namespace {
constexpr ProgressColor kValidationBarColor = 0x00FF0000;
}

CSpectralLibrarySearchAlgorithm::CSpectralLibrarySearchAlgorithm() = default;

// The region collections are left out: a clone starts without them and makes its own on its first
// run.
CSpectralLibrarySearchAlgorithm::CSpectralLibrarySearchAlgorithm(const CSpectralLibrarySearchAlgorithm& other)
    : CAlgorithm(other), m_sectionName(other.m_sectionName), m_parameters(other.m_parameters),
      m_output(other.m_output), m_solverOption(other.m_solverOption)
{
}

std::unique_ptr<CAlgorithm> CSpectralLibrarySearchAlgorithm::Clone() const
{
    return std::make_unique<CSpectralLibrarySearchAlgorithm>(*this);
}

// With the collections gone, the next run makes new ones even when the number of sets has stayed
// the same.
void CSpectralLibrarySearchAlgorithm::DropSetState()
{
    m_regionCollections.clear();
    m_output.Clear();
}

bool CSpectralLibrarySearchAlgorithm::StoreResults(CResults& record)
{
    auto* block = record.GetBlockAs<CSpectralLibrarySearchResults>(EResultsRecordBlock::SpectralLibrarySearch);
    // A record without the block is not a failure; there is just nowhere to store the results.
    if (!block) return true;
    // Records have room for the block only in files whose header carries the sets' summaries.
    if (!record.GetHeader() || !record.GetHeader()->IsSubHeaderFlagged(EResultsSubHeader::SpectralLibrarySearch)) {
        Report().StatusLine("The results file holds no spectral library search parameters; the frame's library search "
                          "results are not stored.",
                          true);
        return true;
    }
    block->SetFromOutput(m_output);
    // Flagged only on the path that has filled the block.
    record.SetBlockFlag(EResultsRecordBlock::SpectralLibrarySearch, 1);
    return true;
}

bool CSpectralLibrarySearchAlgorithm::WriteParameters(const std::string& spiPath)
{
    // A section without an included group reads back as no setup and deselects the search.
    bool anyGroup = false;
    for (int g = 0; g < kChemicalGroupCount; ++g) anyGroup = anyGroup || m_parameters.IsGroupIncluded(g);
    if (!anyGroup) {
        Report().Box("The spectral library search algorithm is selected but has no chemical group to search.");
        return false;
    }
    CSpiAppendStream out;
    if (!OpenSpiFileForAppending(spiPath, out, Report())) return false;
    // ReadParameters finds the section again by this same name.
    out << "\n" << m_sectionName << "\n";
    if (!m_parameters.Write(out)) return false;
    // Flushing first lets an error in writing the buffered text show in the stream state returned
    // below.
    out.flush();
    return static_cast<bool>(out);
}

int CSpectralLibrarySearchAlgorithm::RunConcentrationDetermination(CSpectrum* source, CFloatArray*, CSpectrum*,
                                                                   CSpectrum*, CSpectrum* absorbance, CSpectrum*,
                                                                   CCallback* callback)
{
    const int sets = m_parameters.GetChemicalSetCount();
    if (sets == 0) return kRunSuccess;
    if (!source || !absorbance || !absorbance->GetData()) {
        Report().InternalError("Internal application error.", __FILE__, __LINE__);
        return kRunFatalError;
    }
    // Kept from run to run while the count matches, one collection per set at the set's index.
    if (static_cast<int>(m_regionCollections.size()) != sets) {
        m_regionCollections.clear();
        for (int i = 0; i < sets; ++i) m_regionCollections.push_back(std::make_unique<CClsRegionCollection>());
    }
    // The solver gets a CAbsorbance; any other spectrum is converted once, and the copy must live
    // until the last set is done.
    const CAbsorbance* a = dynamic_cast<const CAbsorbance*>(absorbance);
    std::unique_ptr<CAbsorbance> copy;
    if (!a) {
        copy = std::make_unique<CAbsorbance>(*absorbance);
        a = copy.get();
    }
    const CDoubleVector& data = *absorbance->GetData();
    // Constant and not zero; the count is tested before the first value is read.
    const bool flat = absorbance->IsConstant() && data.GetCount() > 0 && data[0] != 0.0;

    int worst = kRunSuccess;
    m_output.Truncate(sets);
    for (int i = 0; i < sets; ++i) {
        const CClsInput& set = *m_parameters.GetChemicalSet(i);
        std::unique_ptr<CClsOutput> output;
        try {
            output = std::make_unique<CClsOutput>(set.GetChemicalCount(), set.GetRegionCount(), true);
        } catch (const std::bad_alloc&) {
            Report().InternalError(LoadStringResource(kTextInsufficientMemory), "SpectralLibrarySearchAlgorithm", 463);
            return kRunFatalError;
        }
        if (!output->IsAllocationOk()) {
            Report().InternalError(LoadStringResource(kTextInsufficientMemory), "SpectralLibrarySearchAlgorithm", 471);
            return kRunFatalError;
        }
        // Sets share the progress equally: four sets get 25 each, whatever their region counts.
        if (callback) callback->BeginPhase(100.0f / static_cast<float>(sets));
        int status = output->Run(set, a->GetSourceParameters(), *a, *m_regionCollections[static_cast<std::size_t>(i)],
                                 GetSolverDegree(), callback);
        Report().Append(output->Report());
        output->Report().Clear();
        if (callback) {
            callback->Progress(100, 100);
            callback->EndPhase();
        }
        // Done after the solver has run, so its values are overwritten; only each result's role is
        // carried over.
        if (flat) {
            // A flat absorbance holds nothing to find.
            for (int c = 0; c < output->GetChemicalCount(); ++c) {
                CClsResult& average = output->GetAverage(c);
                average = CClsResult(0.0, 0.0, 0.0, 1, average.m_role, 1, 0);
                for (int r = 0; r < output->GetRegionCount(); ++r) {
                    CClsResult& result = output->GetResult(c, r);
                    result = CClsResult(0.0, 0.0, 0.0, 1, result.m_role, 1, 1);
                }
            }
            // A solver success becomes a data error, while a status of 1 or 2 stays as it is.
            if (status == 0) status = 1;
        }
        const int code = status == 2 ? kRunFatalError : status == 1 ? kRunDataError : kRunSuccess;
        // Fatal replaces anything, a data error only success: data error, fatal, data error ends
        // as fatal. The loop goes on after either, so later sets still get their output.
        if (code == kRunFatalError || (code == kRunDataError && worst == kRunSuccess)) worst = code;
        if (!m_output.SetSetOutput(i, *output)) Report().StatusLine("An unexpected chemical set was requested.", true);
    }
    return worst;
}

bool CSpectralLibrarySearchAlgorithm::Setup(CSpectrum*, bool selecting)
{
    // Selecting an already valid search asks no questions, and false tells that nothing was
    // edited.
    if (selecting && IsValid()) {
        SetSelected(true);
        return false;
    }
    const bool edited = m_parameters.EditGroups(Questions(), BetweenQuestions());
    // An edit that is not completed leaves the selection, the collections and the last output
    // alone.
    if (edited) {
        DropSetState();
        SetSelected(true);
    }
    return edited;
}

bool CSpectralLibrarySearchAlgorithm::Validate(CSpectrum* source, const CFrequencyRange* range, CToolBarProgressMeterCallback& progress)
{
    progress.BeginProgress("Validating SLS:", kValidationBarColor);
    const bool built = m_parameters.BuildChemicalSets(range, Questions(), BetweenQuestions());
    // Dropped even when building failed, so nothing from the former sets is left beside the new
    // state.
    DropSetState();
    bool valid = built && source;
    if (built && !source) Report().InternalError("Internal application error.", __FILE__, __LINE__);
    if (valid) {
        const int total = m_parameters.GetTotalRegionCount();
        for (int i = 0; i < m_parameters.GetChemicalSetCount(); ++i) {
            const CClsInput& set = *m_parameters.GetChemicalSet(i);
            // Weighted by regions: a set with 3 of 14 regions gets 3 * 100 / 14, about 21.4. After
            // a first failure the remaining sets are not checked, but their phases still begin and
            // end.
            progress.BeginPhase(total > 0 ? static_cast<float>(set.GetRegionCount()) * 100.0f / total : 0.0f);
            if (valid) valid = ValidateClsSetup(set, *source, GetSolverDegree(), &progress, Report());
            progress.EndPhase();
        }
    }
    // Reached on failure too, so that it pairs with BeginProgress on each path.
    progress.EndProgress();
    SetValid(valid);
    return IsValid();
}

float CSpectralLibrarySearchAlgorithm::GetConcentrationDeterminationWeight() const
{
    // Before any sets are built a fixed weight stands in, equal to that of 640 regions; 14 regions
    // would give 56.
    if (m_parameters.GetChemicalSetCount() == 0) return 2560.0f;
    return 4.0f * static_cast<float>(m_parameters.GetTotalRegionCount());
}

bool CSpectralLibrarySearchAlgorithm::ReadParameters(const std::string& spiPath, const CSpiDataSourceDescription*)
{
    // No file counts as success with the search deselected; the parameters are not touched.
    if (spiPath.empty()) {
        Deselect();
        return true;
    }
    std::ifstream in;
    if (!OpenSpiFileForReading(spiPath, in, Report())) {
        Deselect();
        return false;
    }
    bool selected = false;
    bool result = true;
    // A missing section is no error: the search ends up deselected and the result stays true.
    if (FindSpiSection(in, m_sectionName)) {
        bool malformed = false;
        selected = m_parameters.Read(in, Questions(), BetweenQuestions(), &malformed);
        DropSetState();
        // Read can also return false without setting malformed, which only deselects the search.
        if (malformed) {
            Report().Box("File " + spiPath + " contains invalid spectral library search algorithm parameters.");
            result = false;
        }
    }
    if (SpiStreamFailed(in)) result = false;
    SetSelected(selected);
    return result;
}
