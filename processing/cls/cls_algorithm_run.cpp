// The CLS algorithm's checks of a setup against a processing source, its per-frame run and the
// storing of its results.

#include "processing/cls/cls_algorithm.h"

#include "core/results/results.h"
#include "core/spectra/absorbance.h"
#include "core/util/array_file_io.h"
#include "core/util/double_vector.h"
#include "core/util/frequency_range.h"
#include "core/util/toolbar_progress_meter_callback.h"
#include "platform/string_table.h"
#include "processing/cls/cls_results_records.h"
#include "processing/cls/cls_solver_report.h"
#include "processing/cls/cls_setup_terms.h"

#include <cstdio>
#include <new>

namespace {
const CStringTableRegistration kTexts{{kTextInsufficientMemory, "Insufficient memory to run application."}};

constexpr ProgressColor kValidationBarColor = 0x00FF0000;

std::string RegionText(const CSpectralRegion& region, const char* pattern = "%5.2f to %5.2f")
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, pattern, region.GetStart(), region.GetEnd());
    return buffer;
}

// Checks one region; false with its message in the report.
bool ValidateRegion(const CClsSetupTerms& terms, int r, const CSpectrum& source, int degree, CCallback* callback,
                    CUserReport& report)
{
    const CSpectralRegion& region = terms.regions[r];
    std::unique_ptr<CClsRegionSolver> solver;
    try {
        // Built only for this check and dropped at its end; Run builds and caches its own solvers.
        solver = std::make_unique<CClsRegionSolver>(source.GetSourceParameters(), terms, r, degree);
    } catch (const std::bad_alloc&) {
        report.InternalError(LoadStringResource(kTextInsufficientMemory), __FILE__, __LINE__);
        return false;
    }
    AppendClsSolverProblem(solver->GetReport(), report);
    if (solver->GetStatus() == CClsRegionSolver::kNotSolvable) {
        report.Box("Illegal CLS setup detected.\nThe region from " + RegionText(region) +
                    " is out of range for the following interferogram file: " +
                    source.GetSourceParameters().Acquisition().GetFilePath());
        return false;
    }
    // Any other unusable status ends the check with no box of its own; what the solver reported
    // has been passed on above.
    if (solver->GetStatus() != CClsRegionSolver::kUsable) return false;

    const int built =
        solver->BuildDesignMatrix(terms, r, source.GetSourceParameters().Axis().GetResolution(), callback);
    AppendClsSolverProblem(solver->GetReport(), report);
    if (built == CClsRegionSolver::kNotSolvable) {
        // The specific causes are asked for first. The resolution message is what remains when
        // neither the reference kind nor the coverage explains the failure, so a new cause needs
        // its own branch before it.
        if (solver->GetReferenceKindError()) {
            report.Box("Illegal CLS setup detected.\nReference files must be of type absorbance.");
        } else if (solver->GetUncoveredChemical() >= 0) {
            report.Box("Illegal CLS setup detected. The region " + RegionText(region, "%5.2f - %5.2f") +
                        " is out of range for the reference file associated with chemical " +
                        terms.chemicals[solver->GetUncoveredChemical()].name);
        } else {
            report.Box("Illegal CLS setup detected. The resolution of the reference files must match the resolution "
                        "of processing source file.");
        }
        return false;
    }
    if (built != CClsRegionSolver::kUsable) return false;

    // At least six points more than the references and the baseline need.
    if (solver->GetPointCount() - solver->GetReferenceCount() - 2 <= 5) {
        // With 3 references, 10 points leave 10 - 3 - 2 = 5 and are refused, while 11 leave 6 and
        // pass.
        report.Box("Illegal CLS setup detected.\nNot enough points selected for analysis.\nTry broadening the region of " +
                    RegionText(region) + ".");
        return false;
    }
    // Needs the finished design matrix, so it comes last. Two identical references give two equal
    // columns, the normal matrix becomes singular, and the fit could not divide the absorbance
    // between the two chemicals.
    if (!solver->IsNormalMatrixInvertible()) {
        report.Box("Illegal CLS setup detected.\nTwo identical reference files may have been used by chemicals "
                    "processed in the region: " +
                    RegionText(region) + " \n");
        return false;
    }
    return true;
}
} // namespace

bool ValidateClsSetup(const CClsInput& setup, const CSpectrum& source, int degree, CCallback* callback,
                      CUserReport& report)
{
    // Tested before the loop, since a setup without regions would run through it and count as
    // valid.
    if (setup.GetQuantifiedCount() == 0) {
        report.Box("No chemical setup for concentration in CLS Setup.");
        return false;
    }
    const CClsSetupTerms terms = MakeClsSetupTerms(setup);
    for (int r = 0; r < terms.GetRegionCount(); ++r) {
        if (callback) callback->Progress(static_cast<uint32_t>(r), static_cast<uint32_t>(terms.GetRegionCount()));
        // The first failing region ends the check, so the user is told of one region at a time.
        if (!ValidateRegion(terms, r, source, degree, callback, report)) return false;
    }
    return true;
}

bool CCLSAlgorithm::Validate(CSpectrum* source, const CFrequencyRange* range, CToolBarProgressMeterCallback& progress)
{
    progress.BeginProgress("Validating CLS:", kValidationBarColor);
    // Set before anything can fail, so that each way out except a successful ValidateClsSetup
    // leaves the algorithm invalid.
    SetValid(false);
    // Solvers belong to the setup they were built for, which validation may shrink.
    m_solvers = std::make_unique<CClsRegionCollection>();
    if (!m_setup) {
        Report().Box("No chemical setup for concentration in CLS Setup.");
    } else if (m_setup->LoadReferenceFiles(&Questions(), Report())) {
        // Must come after the reference files are loaded and before the region checks, which then
        // see only what the processing range left in the setup.
        if (range) m_setup->CheckFrequencyRange(range->GetStart(), range->GetEnd(), true, Report());
        if (!source) {
            Report().InternalError("Internal application error.", __FILE__, __LINE__);
        } else {
            SetValid(ValidateClsSetup(*m_setup, *source, m_polynomialDegree, &progress, Report()));
        }
    }
    progress.EndProgress();
    return IsValid();
}

int CCLSAlgorithm::RunConcentrationDetermination(CSpectrum* source, CFloatArray*, CSpectrum*, CSpectrum*,
                                                 CSpectrum* absorbance, CSpectrum*, CCallback* callback)
{
    // Dropped before the first test, so that an early return cannot leave the previous frame's
    // output to be stored as this frame's.
    m_output.reset();
    if (!m_setup) return kRunNotRun;
    if (!source || !absorbance || !absorbance->GetData()) {
        Report().InternalError("Internal application error.", __FILE__, __LINE__);
        return kRunFatalError;
    }
    try {
        m_output = std::make_unique<CClsOutput>(m_setup->GetChemicalCount(), m_setup->GetRegionCount(), false);
    } catch (const std::bad_alloc&) {
        Report().InternalError(LoadStringResource(kTextInsufficientMemory), __FILE__, __LINE__);
        return kRunFatalError;
    }
    if (!m_output->IsAllocationOk()) {
        m_output.reset();
        Report().InternalError(LoadStringResource(kTextInsufficientMemory), __FILE__, __LINE__);
        return kRunFatalError;
    }
    // The output's memory error, if any, is this run's to report.
    Report().Append(m_output->Report());
    // Cleared after it was passed on, because the same report is appended again after the run and
    // its lines would otherwise appear twice.
    m_output->Report().Clear();
    // The constructor leaves status 2 when its working tables could not be allocated, although the
    // result tables were.
    if (m_output->GetStatus() != 0) {
        const int status = m_output->GetStatus();
        m_output.reset();
        return status == 1 ? kRunDataError : kRunFatalError;
    }

    const CAbsorbance* a = dynamic_cast<const CAbsorbance*>(absorbance);
    std::unique_ptr<CAbsorbance> copy;
    if (!a) {
        // The copy is owned outside this block because the pointer to it is used until the run has
        // ended.
        copy = std::make_unique<CAbsorbance>(*absorbance);
        a = copy.get();
    }
    // The solvers index the absorbance's own points, so its axis is the one they are placed on.
    const int status = m_output->Run(*m_setup, a->GetSourceParameters(), *a, *m_solvers, m_polynomialDegree, callback);
    Report().Append(m_output->Report());
    m_output->Report().Clear();

    const CDoubleVector& data = *absorbance->GetData();
    // Checked after the run, so that the roles found by the fit are known: clearing replaces each
    // average and region result but carries its role over.
    if (absorbance->IsConstant() && data[0] != 0.0) {
        // A flat absorbance holds nothing to quantify.
        for (int i = 0; i < m_output->GetChemicalCount(); ++i) {
            auto clear = [](CClsResult& r) { r = CClsResult(0.0, 0.0, 0.0, 1, r.m_role, 1, 0); };
            clear(m_output->GetAverage(i));
            for (int j = 0; j < m_output->GetRegionCount(); ++j) clear(m_output->GetResult(i, j));
        }
        // Only a success is turned into a data error here. Status 1 ends as one anyway, and status
        // 2 must still reach the fatal branch below, which deletes the output.
        if (status == 0) return kRunDataError;
    }
    if (status == 2) {
        m_output.reset();
        return kRunFatalError;
    }
    return status == 1 ? kRunDataError : kRunSuccess;
}

bool CCLSAlgorithm::StoreResults(CResults& record)
{
    // Having nothing to store, as after a fatal run, is not a failure of storing.
    if (!m_output || !m_setup) return true;
    std::vector<CClsResultRecord> averages;
    CClsRegionTable table;
    // The table has one row for each chemical and in it one entry for each region, in the output's
    // order, and the averages follow the same chemical order.
    for (int i = 0; i < m_output->GetChemicalCount(); ++i) {
        averages.push_back(ToResultRecord(m_output->GetAverage(i)));
        std::vector<CClsResultRecord> row;
        for (int j = 0; j < m_output->GetRegionCount(); ++j) row.push_back(ToResultRecord(m_output->GetResult(i, j)));
        table.push_back(std::move(row));
    }
    record.SetClsResults(&averages, &table);
    return true;
}
