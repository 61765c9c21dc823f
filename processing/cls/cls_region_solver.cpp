/*
 * Fits one spectral region by weighted least squares: the measured absorbance is modelled as a
 * polynomial baseline plus one scaled reference spectrum per chemical that takes part. The
 * constructor turns the region into an index range and sizes the arrays, BuildDesignMatrix reads
 * the reference columns from file, and Fit then works on absorbance data using that matrix.
 * Columns hold the baseline powers first, then the references in setup order, and matrix, scales,
 * coefficients and deviations all depend on that layout. A status other than kUsable stops later
 * steps until Reset. The collection at the end owns the solvers by region index.
 */
#include "processing/cls/cls_region_solver.h"

#include "core/spectra/data_kind.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/spectrum.h"
#include "core/util/array_file_io.h"
#include "core/util/callback.h"
#include "core/util/double_vector.h"
#include "core/util/file.h"
#include "core/util/string_printf.h"
#include "platform/user_report.h"
#include "processing/cls/cls_setup_terms.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <utility>

namespace {
// FrequencyToIndex results are compared with this value, and a match is treated as a frequency
// that has no index on the axis.
constexpr unsigned kNoRegionIndex = static_cast<unsigned>(-1);

// "For a region of chemical X, the " or "The ".
std::string RegionMessagePrefix(const CClsSetupTerms& setup, int region)
{
    const int chemical = setup.FindChemicalWithRegion(setup.regions[region]);
    if (chemical < 0) return "The ";
    return "For a region of chemical " + setup.chemicals[chemical].name + ", the ";
}

// Base-2 class of a resolution, rounded; resolutions that are not positive have none.
bool ResolutionClass(double resolution, double& cls)
{
    // The negated comparison also rejects NaN, which would pass a plain "resolution <= 0" test.
    // Rounding the logarithm lets nearly equal resolutions match: 3.9 gives log2 of about 1.96 and
    // 4.0 gives 2, so both fall in class 2, while 2.0 falls in class 1.
    if (!(resolution > 0.0) || !std::isfinite(resolution)) return false;
    cls = std::floor(std::log2(resolution) + 0.5);
    return true;
}
} // namespace

// Construction does not throw for a bad region but leaves the reason in m_status, so callers must
// look at the status before using the solver. The early exits happen before the arrays are sized.
// A negative degree becomes 0, which keeps at least the constant baseline column.
CClsRegionSolver::CClsRegionSolver(const CProcessingSourceParameters& source, const CClsSetupTerms& setup,
                                   int region, int degree)
    : m_degree(degree < 0 ? 0 : degree)
{
    if (region < 0 || region >= setup.GetRegionCount()) {
        ReportAt(CClsSolverReport::kInternalError, "Internal application error.", __FILE__, __LINE__);
        m_status = kFatal;
        return;
    }
    m_start = setup.regions[region].GetStart();
    m_end = setup.regions[region].GetEnd();
    const double first = source.Axis().GetFirstWavenumber();
    const double last = source.Axis().GetLastWavenumber();
    if (m_start > m_end) {
        Report(CClsSolverReport::kBox,
               RegionMessagePrefix(setup, region) +
                   StringPrintf("region start frequency (%.2f) is greater than the region end frequency (%.2f).", m_start,
                                m_end));
        m_status = kFatal;
        return;
    }
    // Written as a negation so that a NaN limit, which slips past the start/end comparison above,
    // ends here as well.
    if (!(m_start >= first && m_end <= last)) {
        Report(CClsSolverReport::kBox,
               RegionMessagePrefix(setup, region) +
                    StringPrintf("region frequency range (%.2f - %.2f cm-1) is partially or completely outside the processing "
                           "source data frequency range (%.2f - %.2f cm-1).\n\nProcessing of such regions is not "
                           "supported. The frequency range of either the region or the processing source data must be "
                           "changed.",
                           m_start, m_end, first, last));
        m_status = kFatal;
        return;
    }
    const unsigned i1 = source.Axis().FrequencyToIndex(m_start);
    const unsigned i2 = source.Axis().FrequencyToIndex(m_end);
    // The order matters: i2 < i1 is ruled out before the unsigned subtraction, which would
    // otherwise wrap. The last test keeps the point count i2 - i1 + 1 within an int.
    if (i1 == kNoRegionIndex || i2 == kNoRegionIndex || i2 < i1 || i2 - i1 >= 0x7fffffffu) {
        m_status = kNotSolvable;
        return;
    }
    m_startIndex = static_cast<int>(i1);
    m_endIndex = static_cast<int>(i2);
    m_n = m_endIndex - m_startIndex + 1;
    // The number of references has to be known before the arrays are sized, since each chemical
    // that takes part adds a column.
    for (int i = 0; i < setup.GetChemicalCount(); ++i)
        if (setup.TakesPart(i, region)) ++m_k;
    try {
        const int columns = GetColumnCount();
        m_x.assign(static_cast<size_t>(m_n) * columns, 0.0);
        m_scales.assign(m_k, 0.0f);
        m_references.assign(m_k, CClsReferenceEntry{});
        m_y.assign(m_n, 0.0);
        m_w.assign(m_n, 0.0);
        m_b.assign(columns, 0.0);
        m_sd.assign(columns, 0.0);
        m_concentrations.assign(m_k, 0.0);
    } catch (const std::bad_alloc&) {
        ReportAt(CClsSolverReport::kOutOfMemory, {}, __FILE__, __LINE__);
        m_status = kFatal;
        return;
    }
    // The entries are known from the setup already; BuildDesignMatrix fills them again.
    for (int i = 0, j = 0; i < setup.GetChemicalCount(); ++i)
        if (setup.TakesPart(i, region)) {
            // Entry j is the j-th chemical that takes part, counted in setup order.
            // BuildDesignMatrix numbers them the same way, so scales, references and columns stay
            // aligned.
            m_references[j] = {i, setup.IsAnalyte(i, region)};
            m_scales[j] = setup.chemicals[i].referenceCpl;
            ++j;
        }
    FillBaselineColumns();
}

CClsRegionSolver::~CClsRegionSolver() = default;

void CClsRegionSolver::ReportAt(CClsSolverReport::EKind kind, std::string text, const char* sourceFile, int line)
{
    CClsSolverReport problem;
    problem.kind = kind;
    problem.text = std::move(text);
    problem.sourceFile = sourceFile;
    problem.line = line;
    SetProblem(std::move(problem));
}

// Replaces the current problem but carries over the notes collected while reading files, so a
// later failure message does not erase them. Anything in the reading member of the problem passed
// in is dropped.
void CClsRegionSolver::SetProblem(CClsSolverReport problem)
{
    problem.reading = std::move(m_report.reading);
    m_report = std::move(problem);
}

void CClsRegionSolver::FillBaselineColumns()
{
    for (int i = 0; i < m_n; ++i) {
        X(i, 0) = 1.0;
        if (m_degree == 0) continue;
        // Position scaled to -1 .. 1 over the region (0 for a region of one point).
        const double x = m_n > 1 ? 2.0 * i / (m_n - 1) - 1.0 : 0.0;
        // Five points give x = -1, -0.5, 0, 0.5, 1. Keeping x in this range keeps its powers there
        // too, so high baseline degrees do not swamp the other columns of the normal matrix.
        X(i, 1) = x;
        for (int c = 2; c <= m_degree; ++c) X(i, c) = X(i, c - 1) * x;
    }
}

// Reads the reference columns one by one and stops at the first that fails. The design is marked
// complete only after the last one, so a partly filled matrix is never taken for a finished one.
// The bound on j protects the arrays sized in the constructor if more chemicals take part now than
// did then.
int CClsRegionSolver::BuildDesignMatrix(const CClsSetupTerms& setup, int region, double resolution,
                                        CCallback* events)
{
    if (m_status != kUsable) return m_status;
    m_report = {};
    m_designComplete = false;
    FillBaselineColumns();
    int j = 0;
    for (int i = 0; i < setup.GetChemicalCount() && j < m_k; ++i) {
        if (!setup.TakesPart(i, region)) continue;
        m_references[j] = {i, setup.IsAnalyte(i, region)};
        m_scales[j] = setup.chemicals[i].referenceCpl;
        const int result = ReadReferenceColumn(setup, j, i, resolution);
        if (result != kUsable) return Fail(result);
        // Keep the user interface alive between reference files.
        if (events) events->PumpEvents();
        ++j;
    }
    m_designComplete = true;
    return kUsable;
}

// Fills column j from the chemical's reference file. The header is read and checked for data kind
// and resolution before the data frame is loaded. A file that cannot be opened is fatal, while one
// with unsuitable content makes only this region unsolvable.
int CClsRegionSolver::ReadReferenceColumn(const CClsSetupTerms& setup, int j, int chemical, double resolution)
{
    const std::string& path = setup.chemicals[chemical].referenceFile;
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary, &error)) {
        CClsSolverReport problem;
        problem.kind = CClsSolverReport::kFileError;
        problem.text = "Error occurred opening file ";
        problem.path = path;
        problem.cause = error.m_cause;
        SetProblem(std::move(problem));
        return kFatal;
    }
    CSpectrum reference;
    try {
        if (!reference.GetSourceParameters().ReadFromFile(file, path, m_report.reading)) {
            Report(CClsSolverReport::kStatusLine, "Error occurred in reading reference absorbance.");
            return kNotSolvable;
        }
        const CProcessingSourceParameters& p = reference.GetSourceParameters();
        if (p.Acquisition().GetDataKind() != kKindAbsorbance) {
            // This case is passed on through the flag alone; no problem text is set here.
            m_referenceKindError = true;
            return kNotSolvable;
        }
        double referenceClass = 0.0, sourceClass = 0.0;
        if (!ResolutionClass(p.Axis().GetResolution(), referenceClass) || !ResolutionClass(resolution, sourceClass) ||
            referenceClass != sourceClass) {
            Report(CClsSolverReport::kStatusLine, "Cls: Files are not of the same resolution!\n");
            return kNotSolvable;
        }
        if (!reference.ReadFrame(file, path, 1)) {
            m_report.reading.Append(reference.GetReport());
            return kNotSolvable;
        }
    } catch (const CFileException&) {
        Report(CClsSolverReport::kStatusLine, "Error occurred in reading reference absorbance.");
        return kNotSolvable;
    }
    file.Abort();

    const CProcessingSourceParameters& p = reference.GetSourceParameters();
    const CDoubleVector* data = reference.GetData();
    const unsigned r1 = p.Axis().FrequencyToIndex(m_start);
    const unsigned r2 = p.Axis().FrequencyToIndex(m_end);
    // Every point of the region must lie in the reference's data, whatever its header says.
    const uint64_t count = data ? data->GetCount() : 0;
    // The sum is taken in 64 bits so it cannot wrap. With r1 = 100 and 50 points the reference
    // must hold at least 150 values; missing data counts as 0 and fails.
    if (r1 == kNoRegionIndex || r2 == kNoRegionIndex || static_cast<uint64_t>(r1) + static_cast<uint64_t>(m_n) > count) {
        m_uncoveredChemical = chemical;
        Report(CClsSolverReport::kStatusLine,
               "The reference file " + path + " of chemical " + setup.chemicals[chemical].name +
                   StringPrintf(" does not cover the region %.2f - %.2f cm-1.", m_start, m_end));
        return kNotSolvable;
    }
    const int column = m_degree + 1 + j;
    // Points are copied one for one from the reference's own start index, which may differ from
    // that of the source. The values stay unscaled; the reference amount enters later through
    // m_scales.
    for (int i = 0; i < m_n; ++i) X(i, column) = (*data)[r1 + static_cast<unsigned>(i)];
    return kUsable;
}

// Supplies a column from memory instead of a file. The array must hold one value for each point of
// the region. One call marks the design complete, so a caller with several references must set
// them all before fitting.
void CClsRegionSolver::SetReferenceColumn(int j, const double* values)
{
    if (j < 0 || j >= m_k || m_status != kUsable) return;
    const int column = m_degree + 1 + j;
    for (int i = 0; i < m_n; ++i) X(i, column) = values[i];
    m_designComplete = true;
}

// Clears the status and the problem records only. The design matrix and its completeness flag
// survive, so the references need not be read again.
void CClsRegionSolver::Reset()
{
    m_status = kUsable;
    m_fitProblem = EFitProblem::kNone;
    m_report = {};
    m_uncoveredChemical = -1;
    m_referenceKindError = false;
}

// Each step uses what the one before it stored: weights need the loaded absorbance, the normal
// matrix needs the weights, the coefficients need its inverse, the variance needs the
// coefficients, and the deviations need both inverse and variance.
int CClsRegionSolver::Fit(const double* data, size_t count)
{
    if (m_status != kUsable) return m_status;
    m_fitProblem = EFitProblem::kNone;
    m_report = {};
    try {
        if (LoadAbsorbance(data, count) != kUsable) return m_status;
        ComputeWeights();
        CSquareMatrix normal = NormalMatrix(true);
        std::unique_ptr<CSquareMatrix> inverse;
        if (normal.GetStatus() == CSquareMatrix::kUsable) inverse = normal.Invert();
        // The status is read after the inversion, so running out of memory, whether in building or
        // inverting, is told apart from a singular matrix. The first is fatal, the second a fit
        // problem.
        if (normal.GetStatus() == CSquareMatrix::kOutOfMemory) {
            ReportAt(CClsSolverReport::kOutOfMemory, {}, __FILE__, __LINE__);
            return Fail(kFatal);
        }
        if (normal.GetStatus() != CSquareMatrix::kUsable || !inverse) return FailFit(EFitProblem::kSingular);
        SolveCoefficients(*inverse);
        if (ComputeResidualVariance() != kUsable) return m_status;
        ComputeStandardDeviations(*inverse);
    } catch (const std::bad_alloc&) {
        ReportAt(CClsSolverReport::kOutOfMemory, {}, __FILE__, __LINE__);
        return Fail(kFatal);
    }
    return kUsable;
}

int CClsRegionSolver::LoadAbsorbance(const double* data, size_t count)
{
    if (m_status != kUsable) return m_status;
    // The data is the whole spectrum, indexed from the start of the source axis, not just the
    // region's slice.
    if (!data || m_startIndex < 0 || static_cast<size_t>(m_startIndex) + static_cast<size_t>(m_n) > count)
        return FailFit(EFitProblem::kAbsorbanceMissing);
    for (int i = 0; i < m_n; ++i) {
        m_y[i] = data[m_startIndex + i];
        // A point that is not a number cannot be fitted.
        if (!std::isfinite(m_y[i])) return FailFit(EFitProblem::kAbsorbanceMissing);
    }
    return kUsable;
}

void CClsRegionSolver::ComputeWeights()
{
    double minimum = 9.9e30;
    for (double y : m_y)
        if (y < minimum) minimum = y;
    // 10^(-2 d) as e^(-2 ln 10 d): the same weight, at a fraction of pow's cost.
    const double scale = -2.0 * 2.302585092994045684;
    for (int i = 0; i < m_n; ++i) m_w[i] = std::exp(scale * (m_y[i] - minimum));
}

// Sums the products of every column pair over the points, filling only the upper triangle in the
// main loop because the matrix is symmetric.
CSquareMatrix CClsRegionSolver::NormalMatrix(bool weighted) const
{
    const int n = GetColumnCount();
    CSquareMatrix normal(n);
    if (normal.GetStatus() != CSquareMatrix::kUsable) return normal;
    for (int i = 0; i < m_n; ++i) {
        const double* row = &m_x[static_cast<size_t>(i) * n];
        const double w = weighted ? m_w[i] : 1.0;
        for (int a = 0; a < n; ++a) {
            const double wa = w * row[a];
            double* out = normal[a];
            for (int b = a; b < n; ++b) out[b] += wa * row[b];
        }
    }
    // The inversion reads the whole matrix: the lower triangle mirrors the upper one exactly.
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < a; ++b) normal[a][b] = normal[b][a];
    return normal;
}

bool CClsRegionSolver::IsNormalMatrixInvertible() const
{
    if (m_status != kUsable) return false;
    // Unweighted, because the weights are zero until a fit has computed them. This checks the
    // columns alone, for example for two references that are proportional to each other.
    CSquareMatrix normal = NormalMatrix(false);
    return normal.GetStatus() == CSquareMatrix::kUsable && normal.IsInvertible();
}

void CClsRegionSolver::SolveCoefficients(const CSquareMatrix& inverse)
{
    const int n = GetColumnCount();
    std::vector<double> v(n, 0.0);
    for (int i = 0; i < m_n; ++i) {
        const double wy = m_w[i] * m_y[i];
        const double* row = &m_x[static_cast<size_t>(i) * n];
        for (int a = 0; a < n; ++a) v[a] += wy * row[a];
    }
    for (int a = 0; a < n; ++a) {
        double sum = 0.0;
        for (int c = 0; c < n; ++c) sum += inverse[a][c] * v[c];
        m_b[a] = sum;
    }
    // The raw coefficient is a multiple of the reference spectrum; multiplying by the reference
    // amount gives the concentration. A coefficient of 0.25 with a scale of 100 gives 25. m_b
    // itself stays unscaled.
    for (int j = 0; j < m_k; ++j) m_concentrations[j] = m_scales[j] * m_b[m_degree + 1 + j];
}

int CClsRegionSolver::ComputeResidualVariance()
{
    const int n = GetColumnCount();
    double syy = 0.0, syf = 0.0, direct = 0.0;
    for (int i = 0; i < m_n; ++i) {
        const double* row = &m_x[static_cast<size_t>(i) * n];
        double fitted = 0.0;
        for (int a = 0; a < n; ++a) fitted += m_b[a] * row[a];
        syy += m_w[i] * m_y[i] * m_y[i];
        syf += m_w[i] * m_y[i] * fitted;
        direct += m_w[i] * (m_y[i] - fitted) * (m_y[i] - fitted);
    }
    // At the least-squares solution the weighted residuals are orthogonal to the fitted values, so
    // this difference equals the weighted residual sum. Rounding can push it below zero: -4e-12 is
    // simply flipped in sign, while -3e-8 is replaced by the direct sum.
    double s = syy - syf;
    if (s > -1e-10 && s < 0.0) s = -s;
    // A sum of squares cannot be negative: a larger negative value is rounding of large
    // absorbances, so the residuals are summed directly instead.
    if (s < 0.0) s = direct;
    // Points minus fitted parameters, which are degree + 1 baseline terms and one per reference.
    // With 20 points, degree 1 and 3 references, 15 remain. At zero or below the variance has no
    // meaning, and m_variance holds the undivided sum.
    const int d = m_n - m_degree - m_k - 1;
    if (d <= 0) {
        m_variance = s;
        return FailFit(EFitProblem::kNoDegreesOfFreedom);
    }
    m_variance = s / d;
    return kUsable;
}

void CClsRegionSolver::ComputeStandardDeviations(const CSquareMatrix& inverse)
{
    for (int a = 0; a < GetColumnCount(); ++a) {
        const double product = inverse[a][a] * m_variance;
        // A negative diagonal can only be rounding of a nearly singular fit.
        double sd = product > 0.0 ? std::sqrt(product) : 0.0;
        // Reference deviations take the same scale as the concentrations, so the two can be
        // compared directly; baseline deviations stay in coefficient units. For degree 1, column 2
        // is the first reference and uses scale 0.
        if (a > m_degree) sd *= m_scales[a - m_degree - 1];
        m_sd[a] = sd;
    }
}

// --- collection --------------------------------------------------------------------------------

CClsRegionSolver* CClsRegionCollection::GetSolver(int region) const
{
    // Returns null for an index outside the list as well as for a slot without a solver, so
    // callers need a single check. The collection keeps ownership.
    if (region < 0 || region >= static_cast<int>(m_solvers.size())) return nullptr;
    return m_solvers[region].get();
}

CClsRegionSolver* CClsRegionCollection::SetSolver(int region, std::unique_ptr<CClsRegionSolver> solver)
{
    if (region < 0) return nullptr;
    // Storing region 3 in a list of one grows it to four and leaves slots 1 and 2 empty.
    if (region >= static_cast<int>(m_solvers.size())) m_solvers.resize(region + 1);
    // Any solver already in the slot is destroyed here, so pointers obtained for this region
    // earlier must not be used afterwards.
    m_solvers[region] = std::move(solver);
    return m_solvers[region].get();
}

void CClsRegionCollection::RemoveSolver(int region)
{
    // Only the slot is emptied; the list keeps its length so that the other solvers keep their
    // region indices.
    if (region >= 0 && region < static_cast<int>(m_solvers.size())) m_solvers[region].reset();
}
