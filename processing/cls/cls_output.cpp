/*
 * Quantifies one absorbance region by region and combines the region results into one average for
 * each chemical. Run takes a cached solver or builds one, fits it and stores concentrations,
 * uncertainties and roles. AverageOverRegions then weighs the regions by their uncertainties,
 * ConfirmDetections withdraws averages that single regions contradict, and
 * ApplyTo16DetectionLimits may replace the limits. These steps must keep this order, since each
 * reads what the one before it stored. Status 0 is success, 1 means that some data could not be
 * used, and 2 ends the run.
 */
#include "processing/cls/cls_output.h"

#include "core/spectra/absorbance.h"
#include "core/util/array_file_io.h"
#include "core/util/callback.h"
#include "core/util/double_vector.h"
#include "platform/user_report.h"
#include "platform/string_table.h"
#include "processing/cls/cls_region_solver.h"
#include "processing/cls/cls_solver_report.h"
#include "processing/cls/cls_setup_terms.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

namespace {
const CStringTableRegistration kOutputTexts{{kTextInsufficientMemory, "Insufficient memory to run application."}};

// The largest unsigned value, compared below with the result of FrequencyToIndex to recognise a
// frequency that has no index.
constexpr unsigned kNoIndex = static_cast<unsigned>(-1);
// Squared uncertainties below this cannot be weighed.
constexpr double kSmallestWeighableVariance = 1e-30;
// The largest reference coefficient of an exact fit that is rounding, not a gas.
constexpr double kExactFitRounding = 1e-9;

void LogRegionLine(CUserReport& report, const char* pattern, const std::string& name, int region, float start,
                   float end)
{
    char buffer[512];
    // The pattern must match the name: with a name it starts with a %s, without one it takes only
    // the region number and the two limits. A mismatch would make snprintf read the wrong
    // arguments.
    if (name.empty())
        std::snprintf(buffer, sizeof buffer, pattern, region, start, end);
    else
        std::snprintf(buffer, sizeof buffer, pattern, name.c_str(), region, start, end);
    report.LogLine(buffer);
}

// The fraction of the region's points above 1.5 absorbance is above 30 % (held as a float).
bool IsRegionAboveSaturation(const CAbsorbance& absorbance, float start, float end)
{
    const CDoubleVector* data = absorbance.GetData();
    if (!data || data->GetCount() == 0) return false;
    const CProcessingSourceParameters& p = absorbance.GetSourceParameters();
    const unsigned i1 = p.Axis().FrequencyToIndex(start);
    unsigned i2 = p.Axis().FrequencyToIndex(end);
    if (i1 == kNoIndex || i2 == kNoIndex || i2 < i1) return false;
    // The count never reads past the data, whatever the header says.
    if (i2 >= data->GetCount()) i2 = data->GetCount() - 1;
    // Cutting the end back to the data can put it before the start. Such a region has no points,
    // and going on would divide zero by zero.
    if (i1 > i2) return false;
    uint64_t all = 0, above = 0;
    for (unsigned i = i1; i <= i2; ++i) {
        ++all;
        if ((*data)[i] > 1.5) ++above;
    }
    // The float 0.3 is slightly above the double 0.3, so 30 points of 100 are not enough and 31
    // are.
    return static_cast<double>(above) / static_cast<double>(all) > static_cast<double>(0.3f);
}
} // namespace

// Negative counts become 0, which gives empty tables instead of a huge size after conversion to
// size_t.
CClsOutput::CClsOutput(int chemicalCount, int regionCount, bool absoluteDetectionTest)
    : m_chemicals(chemicalCount < 0 ? 0 : chemicalCount), m_regions(regionCount < 0 ? 0 : regionCount),
      m_absoluteDetectionTest(absoluteDetectionTest)
{
    Allocate();
    if (!m_allocationOk || m_status != 0) return;
    const CClsResult fresh(0.0, 0.0, 0.0, 0, CClsResult::kNotFitted, 0, 0);
    std::fill(m_results.begin(), m_results.end(), fresh);
    std::fill(m_averages.begin(), m_averages.end(), fresh);
}

void CClsOutput::Allocate()
{
    // The two allocation steps fail differently: without the result tables the object has nothing
    // to hold and m_allocationOk turns false, without the working tables the status becomes 2. Run
    // refuses to work in both cases.
    try {
        m_results.resize(static_cast<size_t>(m_chemicals) * m_regions);
        m_averages.resize(m_chemicals);
    } catch (const std::bad_alloc&) {
        m_allocationOk = false;
        return;
    }
    try {
        // A square table, row a and column b, where -1 stands for no overlap; BuildOverlapTable
        // fills it.
        m_overlap.assign(static_cast<size_t>(m_regions) * m_regions, -1);
        m_excluded.assign(m_regions, 0);
        m_exactFit.assign(m_regions, 0);
    } catch (const std::bad_alloc&) {
        m_status = 2;
        m_report.InternalError(LoadStringResource(kTextInsufficientMemory), __FILE__, __LINE__);
    }
}

// Results and tables are copied, but not the status, the saturation list or the report, which
// belong to the run of the other object.
CClsOutput::CClsOutput(const CClsOutput& other)
    : m_chemicals(other.m_chemicals), m_regions(other.m_regions),
      m_absoluteDetectionTest(other.m_absoluteDetectionTest), m_results(other.m_results),
      m_averages(other.m_averages), m_overlap(other.m_overlap), m_excluded(other.m_excluded), m_exactFit(other.m_exactFit),
      m_allocationOk(other.m_allocationOk)
{
}

CClsOutput& CClsOutput::operator=(const CClsOutput& other)
{
    if (this == &other) return *this;
    m_chemicals = other.m_chemicals;
    m_regions = other.m_regions;
    m_absoluteDetectionTest = other.m_absoluteDetectionTest;
    m_results = other.m_results;
    m_averages = other.m_averages;
    m_overlap = other.m_overlap;
    m_excluded = other.m_excluded;
    m_exactFit = other.m_exactFit;
    m_allocationOk = other.m_allocationOk;
    // Belongs to the run whose results were just overwritten, as does the status below.
    m_saturated.clear();
    m_status = 0;
    return *this;
}

CClsOutput::~CClsOutput() = default;

// The roles are kept, because the average still needs to know that a chemical was an analyte in a
// region that failed. The invalid flag is reset too, so callers must set it after this call, not
// before.
void CClsOutput::ClearRegion(int region)
{
    if (region < 0 || region >= m_regions) return;
    for (int i = 0; i < m_chemicals; ++i) {
        CClsResult& r = GetResult(i, region);
        r.m_concentration = r.m_uncertainty = r.m_detectionLimit = 0.0;
        r.m_belowDetectionLimit = r.m_invalid = r.m_saturated = 0;
    }
}

// Expects an output that has not been run before: the excluded and below-detection flags are set
// during a run but not taken back at its start. CCLSAlgorithm makes a new output for each frame.
int CClsOutput::Run(const CClsSetupTerms& setup, const CProcessingSourceParameters& source,
                    const CAbsorbance& absorbance, CClsRegionCollection& solvers, int degree, CCallback* callback)
{
    if (!m_allocationOk || m_status == 2) return m_status = 2;
    // The output and the setup may differ in their number of regions, and the loop indexes both.
    const int regions = std::min(m_regions, setup.GetRegionCount());
    m_saturated.assign(m_regions, false);

    bool recogniseSaturation = true;
    const CDoubleVector* data = absorbance.GetData();
    // Whether saturation is recognised matters beyond the log: a region marked as saturated cannot
    // refute a detection in ConfirmDetections.
    if (absorbance.IsConstant() && (*data)[0] != 0.0) {
        m_report.LogLine("Saturation not allowed due to non zero flat absorbance.");
        recogniseSaturation = false;
    } else if (absorbance.IsMostlyOpaque()) {
        m_report.LogLine("Saturation not allowed due to uniformly saturated (low signal) absorbance.");
        recogniseSaturation = false;
    }

    for (int r = 0; r < regions; ++r) {
        const CSpectralRegion& region = setup.regions[r];
        m_saturated[r] = recogniseSaturation && IsRegionAboveSaturation(absorbance, region.GetStart(), region.GetEnd());

        // 0 lets the region go on, 1 excludes this region only, 2 stops the whole run.
        int result = 0;
        bool fresh = false;
        CClsRegionSolver* solver = solvers.GetSolver(r);
        if (solver) {
            // A cached solver keeps its design matrix and goes straight to the fit, which saves
            // building the matrix again for each frame.
            solver->Reset();
        } else {
            std::unique_ptr<CClsRegionSolver> made;
            try {
                made = std::make_unique<CClsRegionSolver>(source, setup, r, degree);
            } catch (const std::bad_alloc&) {
                m_report.InternalError(LoadStringResource(kTextInsufficientMemory), __FILE__, __LINE__);
                return m_status = 2;
            }
            // A solver that could not be made is not kept; its status is the region's result.
            AppendClsSolverProblem(made->GetReport(), m_report);
            if (made->GetStatus() != 0) {
                result = made->GetStatus();
            } else {
                // The collection owns the solver from here on, before its matrix is built; a
                // solver that turns out incomplete is therefore removed from it again below.
                solver = solvers.SetSolver(r, std::move(made));
                fresh = true;
                result = solver->BuildDesignMatrix(setup, r, source.Axis().GetResolution(), callback);
                AppendClsSolverProblem(solver->GetReport(), m_report);
            }
        }
        if (result == 0) {
            result = solver->Fit(data ? data->GetValues() : nullptr, data ? data->GetCount() : 0);
            AppendClsSolverProblem(solver->GetReport(), m_report);
        }
        // Set before the results are stored, since StoreRegionResults reads this flag to decide
        // whether to take over any numbers.
        if (result == 1) m_excluded[r] = 1;
        // An excluded region is stored as well, for its roles: they let the average report an
        // analyte that was only in excluded regions.
        if (result != 2 && solver) StoreRegionResults(*solver, r, setup, m_saturated[r]);
        // A solver whose reference columns were not all read must not be reused.
        if (fresh && solver && !solver->IsDesignMatrixComplete()) solvers.RemoveSolver(r);
        if (result == 2) return m_status = 2;
        if (result != 0) {
            m_status = 1;
            ClearRegion(r);
            // Nothing in an excluded region was evaluated.
            for (int i = 0; i < m_chemicals; ++i) GetResult(i, r).m_invalid = 1;
        }
        if (callback) callback->Progress(static_cast<uint32_t>(r + 1), static_cast<uint32_t>(regions));
    }

    // Needed before averaging, where overlapping regions must not count twice in the uncertainty.
    BuildOverlapTable(setup);
    // Averaging only raises the status it finds, so a 1 set in the loop above survives this
    // assignment.
    m_status = AverageOverRegions(setup);
    ConfirmDetections(setup);
    ApplyTo16DetectionLimits(setup);
    return m_status;
}

int CClsOutput::Run(const CClsInput& setup, const CProcessingSourceParameters& source, const CAbsorbance& absorbance,
                    CClsRegionCollection& solvers, int degree, CCallback* callback)
{
    return Run(MakeClsSetupTerms(setup), source, absorbance, solvers, degree, callback);
}

void CClsOutput::StoreRegionResults(const CClsRegionSolver& solver, int region, const CClsSetupTerms& setup,
                                    bool saturated)
{
    if (region < 0 || region >= m_regions) return;
    const bool excluded = m_excluded[region] != 0;
    // Exactly zero is meant, not merely small: this flag lets a region with zero uncertainty
    // decide the average instead of being thrown out.
    m_exactFit[region] = !excluded && solver.GetResidualVariance() == 0.0;
    for (int j = 0; j < solver.GetReferenceCount(); ++j) {
        const CClsReferenceEntry& entry = solver.GetReference(j);
        if (entry.chemicalIndex < 0 || entry.chemicalIndex >= m_chemicals) continue;
        CClsResult& r = GetResult(entry.chemicalIndex, region);
        if (!excluded) {
            const double sd = solver.GetConcentrationStandardDeviation(j);
            r.m_concentration = solver.GetConcentration(j);
            // Three standard deviations. With a deviation of 0.5 and a factor of 4 the uncertainty
            // is 1.5 and the limit 2, so a concentration of 1.8 is below detection and 2.1 is not.
            r.m_uncertainty = 3.0 * sd;
            r.m_detectionLimit = setup.chemicals[entry.chemicalIndex].detectionLimitFactor * sd;
            const double c = r.m_concentration, dl = r.m_detectionLimit;
            // With a limit of 1, a concentration of -5 is a detection in the absolute test and
            // below the limit in the plain one, which accepts positive values only.
            const bool below = m_absoluteDetectionTest ? (std::fabs(c) < dl || (c == 0.0 && dl == 0.0))
                                                       : (c < dl || c <= 0.0);
            // An exact fit has no uncertainty to test against: a reference whose coefficient is
            // no more than rounding is not there.
            const double scale = std::fabs(static_cast<double>(solver.GetReferenceScale(j)));
            // The threshold grows with the scale of the reference: a scale of 100 lets
            // coefficients up to 1e-7 pass as rounding. A scale of 0 is replaced by 1, so the
            // threshold never becomes zero.
            const bool rounding = m_exactFit[region] && std::fabs(c) <= kExactFitRounding * (scale > 0.0 ? scale : 1.0);
            if (below || rounding) r.m_belowDetectionLimit = 1;
        }
        r.m_role = entry.analyte ? CClsResult::kAnalyte : CClsResult::kInterferent;
        r.m_invalid = excluded ? 1 : 0;
        r.m_saturated = saturated ? 1 : 0;
    }
    if (saturated)
        LogRegionLine(m_report, "Saturation detected in region %d (%.2f - %.2f).", {}, region,
                      setup.regions[region].GetStart(), setup.regions[region].GetEnd());
}

void CClsOutput::BuildOverlapTable(const CClsSetupTerms& setup)
{
    const int regions = std::min(m_regions, setup.GetRegionCount());
    for (int a = 0; a < regions; ++a)
        for (int b = 0; b < regions; ++b) {
            const CSpectralRegion& ra = setup.regions[a];
            const CSpectralRegion& rb = setup.regions[b];
            // Strict comparisons: 900 to 1000 and 1000 to 1100 only touch and do not overlap. A
            // region whose start lies below its end overlaps itself, so it is a member of its own
            // group.
            const bool overlap = rb.GetStart() < ra.GetEnd() && ra.GetStart() < rb.GetEnd();
            m_overlap[static_cast<size_t>(a) * m_regions + b] = overlap ? b : -1;
        }
}

// One test for the mean, for the list of regions and for the search in overlapping regions, so
// that all three agree on what counts. The smallest uncertainty it accepts is 1e-15.
bool CClsOutput::IsWeighedEntry(int chemical, int region, const std::vector<char>& excluded) const
{
    const CClsResult& r = GetResult(chemical, region);
    return !excluded[region] && r.m_role == CClsResult::kAnalyte && !r.m_belowDetectionLimit &&
           r.m_uncertainty * r.m_uncertainty >= kSmallestWeighableVariance;
}

// Returns the sum of 1/u² with one entry for each overlap group and uses up the list by setting
// entries to -1. Let regions 0 and 1 overlap with uncertainties 3 and 2, and region 2 stand alone
// with 4. Region 0 finds region 1 as best, adds 1/4 and strikes it out; region 2 adds 1/16. The
// sum is 0.3125, an uncertainty of about 1.79.
double CClsOutput::CorrectOverlappingUncertainty(int chemical, std::vector<int>& list,
                                                 const std::vector<char>& excluded)
{
    double sum = 0.0;
    for (size_t n = 0; n < list.size(); ++n) {
        const int a = list[n];
        if (a < 0) continue;
        // The overlapping region of smallest uncertainty stands for the group (first on ties).
        int best = a;
        for (int o = 0; o < m_regions; ++o) {
            if (GetOverlap(a, o) == -1 || !IsWeighedEntry(chemical, o, excluded)) continue;
            if (GetResult(chemical, best).m_uncertainty > GetResult(chemical, o).m_uncertainty) best = o;
        }
        bool marked = false;
        for (int& entry : list)
            if (entry == best) {
                entry = -1;
                marked = true;
            }
        // The best region was struck out earlier, so its group is already in the sum and must not
        // be added again.
        if (!marked) continue;
        const double s = GetResult(chemical, best).m_uncertainty * GetResult(chemical, best).m_uncertainty;
        if (s == 0.0)
            m_status = 1;
        else
            sum += 1.0 / s;
    }
    return sum;
}

int CClsOutput::AverageOverRegions(const CClsSetupTerms& setup)
{
    const int chemicals = std::min(m_chemicals, setup.GetChemicalCount());
    const int regions = std::min(m_regions, setup.GetRegionCount());
    // Regions where an analyte's uncertainty is exactly 0 cannot be weighed: they are cleared
    // and left out for every chemical alike, before any chemical is averaged. A fit that left
    // no residual at all is exact, not broken: its region stays and decides the average.
    std::vector<char> excluded(m_excluded);
    for (int j = 0; j < regions; ++j) {
        // Exactly fitted regions are spared here, although their uncertainty is zero as well.
        if (excluded[j] || m_exactFit[j]) continue;
        bool zero = false;
        for (int i = 0; i < chemicals && !zero; ++i) {
            const CClsResult& r = GetResult(i, j);
            zero = r.m_role == CClsResult::kAnalyte && !r.m_belowDetectionLimit && r.m_uncertainty == 0.0;
        }
        if (!zero) continue;
        m_status = 1;
        ClearRegion(j);
        // The local list of excluded regions ends with this method; the invalid flag is what tells
        // ConfirmDetections to pass over the region.
        for (int i = 0; i < m_chemicals; ++i) GetResult(i, j).m_invalid = 1;
        excluded[j] = 1;
    }

    for (int i = 0; i < chemicals; ++i) {
        CClsResult& v = GetAverage(i);
        const CClsChemicalTerms& chemical = setup.chemicals[i];

        v.m_saturated = 0;
        for (int j = 0; j < regions; ++j) {
            const CClsResult& r = GetResult(i, j);
            if (r.m_role == CClsResult::kAnalyte && r.m_saturated) {
                LogRegionLine(m_report, "Saturation declared for %s due to region %d (%.2f - %.2f).", chemical.name,
                              j, setup.regions[j].GetStart(), setup.regions[j].GetEnd());
                v.m_saturated = 1;
                // One saturated region is enough for the chemical, so only the first is logged.
                break;
            }
        }

        int error = 0;
        double weights = 0.0;
        // Detections in exactly fitted regions: their weight is unbounded, so they alone give
        // the average (their mean, with no uncertainty).
        int exactCount = 0;
        double exactSum = 0.0;
        // The role rises through the loop whatever the order of the regions: not fitted,
        // interferent, analyte only in excluded regions, analyte. A later interferent entry
        // therefore never hides an analyte.
        v.m_role = CClsResult::kNotFitted;
        for (int j = 0; j < regions; ++j) {
            const CClsResult& r = GetResult(i, j);
            if (excluded[j]) {
                if (r.m_role == CClsResult::kAnalyte && v.m_role != CClsResult::kAnalyte)
                    v.m_role = CClsResult::kAnalyteOnlyExcluded;
            } else if (r.m_role == CClsResult::kAnalyte && !r.m_belowDetectionLimit && m_exactFit[j] &&
                       r.m_uncertainty == 0.0) {
                ++exactCount;
                exactSum += r.m_concentration;
                v.m_role = CClsResult::kAnalyte;
            } else if (r.m_role == CClsResult::kAnalyte && !r.m_belowDetectionLimit) {
                const double s = r.m_uncertainty * r.m_uncertainty;
                // Too small to weigh: left out of the weights and of the mean alike.
                if (s >= kSmallestWeighableVariance)
                    weights += 1.0 / s;
                else
                    error = 1;
                v.m_role = CClsResult::kAnalyte;
            } else if (r.m_role == CClsResult::kInterferent) {
                if (v.m_role != CClsResult::kAnalyte && v.m_role != CClsResult::kAnalyteOnlyExcluded)
                    v.m_role = CClsResult::kInterferent;
            } else if (r.m_role == CClsResult::kAnalyte) {
                v.m_role = CClsResult::kAnalyte;
            }
        }
        // Exact detections of 2 and 4 give 3; regions with ordinary uncertainty do not enter this
        // mean. The weighing below is skipped, since it would divide by zero.
        if (exactCount > 0) {
            v.m_concentration = exactSum / exactCount;
            v.m_uncertainty = 0.0;
            v.m_detectionLimit = 0.0;
            if (error != 0) m_status = error;
            continue;
        }
        // Stays 0 when nothing could be weighed, which makes the mean below exactly 0 and leads
        // into the branch for chemicals that were not detected.
        double h = weights;
        if (v.m_role == CClsResult::kAnalyte && weights != 0.0) {
            h = 1.0 / weights;
            v.m_uncertainty = std::sqrt(h);
        }

        // Inverse variance weighting: 10 with uncertainty 1 and 13 with uncertainty 2 have weights
        // 1 and 0.25. The weighted sum is 13.25, the divisor 1.25 and the mean 10.6.
        double weighted = 0.0;
        for (int j = 0; j < regions; ++j)
            if (IsWeighedEntry(i, j, excluded)) {
                const CClsResult& r = GetResult(i, j);
                weighted += r.m_concentration / (r.m_uncertainty * r.m_uncertainty);
            }
        v.m_concentration = h * weighted;

        if (v.m_concentration == 0.0 && v.m_role == CClsResult::kAnalyte) {
            v.m_belowDetectionLimit = 1;
            // Only a start value: the role analyte means that at least one region passes the test
            // in the loop, and the first one replaces it.
            double smallest = 9999999.0;
            bool found = false;
            for (int j = 0; j < regions; ++j) {
                const CClsResult& r = GetResult(i, j);
                if (excluded[j] || r.m_role != CClsResult::kAnalyte) continue;
                if (!found || r.m_uncertainty < smallest) smallest = r.m_uncertainty;
                found = true;
            }
            v.m_uncertainty = smallest;
        }

        // Overlapping regions share their points: each group of overlapping regions counts once,
        // with the uncertainty of its best region.
        std::vector<int> list;
        for (int j = 0; j < regions; ++j)
            if (IsWeighedEntry(i, j, excluded)) list.push_back(j);
        if (!list.empty()) {
            // Only the uncertainty is corrected; the mean keeps all weighed regions. Two
            // overlapping regions of uncertainty 2 would give 1.41 as independent ones, but give 2
            // here.
            const double sum = CorrectOverlappingUncertainty(i, list, excluded);
            if (sum != 0.0) {
                v.m_uncertainty = std::sqrt(1.0 / sum);
                error = std::max(error, m_status);
            } else {
                m_status = 1;
                error = 1;
            }
        }

        // The uncertainty is three standard deviations, so dividing by 3 gives back the deviation
        // to which the factor applies, as in StoreRegionResults.
        v.m_detectionLimit = chemical.detectionLimitFactor * v.m_uncertainty / 3.0;
        if (error != 0) m_status = error;
    }
    return m_status;
}

// Compares each averaged detection with the single regions and withdraws it at the first region
// that contradicts it. Chemicals that are not analytes or are already below detection have nothing
// to withdraw.
void CClsOutput::ConfirmDetections(const CClsSetupTerms& setup)
{
    const int chemicals = std::min(m_chemicals, setup.GetChemicalCount());
    const int regions = std::min(m_regions, setup.GetRegionCount());
    for (int i = 0; i < chemicals; ++i) {
        CClsResult& v = GetAverage(i);
        if (v.m_role != CClsResult::kAnalyte || v.m_belowDetectionLimit) continue;
        // Kept aside because the average is overwritten before these values are needed for the
        // last time.
        const double c = v.m_concentration;
        const double u = v.m_uncertainty;
        for (int k = 0; k < regions; ++k) {
            const CClsResult& r = GetResult(i, k);
            // A region that was not evaluated neither confirms nor refutes.
            if (r.m_role != CClsResult::kAnalyte || m_excluded[k] || r.m_invalid) continue;
            // With an average of 10, a region that saw nothing is suspect if its limit is below
            // 7.5, for it should have seen the gas. A region value may differ by half the average
            // times the ratio of uncertainties: for 2 against 1 that is 10, so 25 is suspect and
            // 18 is not.
            const bool suspect =
                (r.m_belowDetectionLimit && r.m_detectionLimit < 0.75 * std::fabs(c)) ||
                (u > 0.0 &&
                 std::fabs(std::fabs(c) - std::fabs(r.m_concentration)) > std::fabs(r.m_uncertainty / u * 0.5 * c));
            if (!suspect) continue;
            // Infinity stands for a value without uncertainty, which then counts as a firm
            // detection and not as a refutation.
            const double ratio = r.m_uncertainty > 0.0 ? std::fabs(r.m_concentration) / r.m_uncertainty
                                 : r.m_concentration != 0.0 ? std::numeric_limits<double>::infinity()
                                                            : 0.0;
            // A suspect value still needs to be weak to refute: 25 with uncertainty 2 gives 12.5
            // and refutes, 40 gives 20 and does not.
            const bool refutes = (r.m_belowDetectionLimit || ratio <= 15.0) && !r.m_saturated;
            if (!refutes) continue;

            v.m_belowDetectionLimit = 1;
            v.m_concentration = 0.0;
            // A start value for the minima below, larger than any limit expected there.
            v.m_uncertainty = v.m_detectionLimit = 9.9e29;
            bool any = false;
            for (int l = 0; l < regions; ++l) {
                const CClsResult& b = GetResult(i, l);
                if (b.m_role != CClsResult::kAnalyte || !b.m_belowDetectionLimit || m_excluded[l] || b.m_invalid)
                    continue;
                // The two minima are taken separately and may come from different regions.
                v.m_uncertainty = std::min(v.m_uncertainty, b.m_uncertainty);
                v.m_detectionLimit = std::min(v.m_detectionLimit, b.m_detectionLimit);
                any = true;
            }
            if (!any) {
                // No region offers a limit of its own, so the withdrawn concentration serves as
                // the limit and the average keeps its uncertainty.
                v.m_detectionLimit = c;
                v.m_uncertainty = u;
            }
            LogRegionLine(m_report, "%s detection not confirmed in region %d (%.2f - %.2f).",
                          setup.chemicals[i].name, k, setup.regions[k].GetStart(), setup.regions[k].GetEnd());
            // The average is now withdrawn, and comparing further regions with the old values
            // would only repeat the message.
            break;
        }
    }
}

void CClsOutput::ApplyTo16DetectionLimits(const CClsSetupTerms& setup)
{
    if (!setup.to16) return;
    const int chemicals = std::min(m_chemicals, setup.GetChemicalCount());
    for (int i = 0; i < chemicals; ++i) {
        const float limit = setup.chemicals[i].to16DetectionLimit;
        // Written as a negation so that a NaN is skipped along with zero and negative limits; the
        // computed limit then stays.
        if (!(limit > 0.0f)) continue;
        CClsResult& v = GetAverage(i);
        v.m_detectionLimit = limit;
        // Decided anew against the new limit, so the flag can change in both directions: with a
        // limit of 0.5, 0.4 is below and 0.5 is not. A withdrawn detection has concentration 0 and
        // stays below.
        v.m_belowDetectionLimit = (v.m_concentration == 0.0 || v.m_concentration < limit) ? 1 : 0;
    }
}
