#pragma once
// CClsRegionSolver: the weighted least-squares fit of one spectral region of an absorbance:
// a polynomial baseline of degree P plus the reference absorbances of the K chemicals that
// take part in the region. What depends only on the setup, the region and the processing
// source (the design matrix read from the reference files) is built once; each spectrum then
// costs one call, Fit: one weighted normal matrix and its inversion.
//
// Status codes: 0 usable, 1 the region cannot be solved (for this spectrum or this setup),
// 2 fatal (the run must stop). The solver shows nothing itself: what the user must be told is
// in GetReport(), which its caller reports (cls_solver_report.h).

#include "core/util/square_matrix.h"
#include "platform/user_report.h"

#include <memory>
#include <string>
#include <vector>

class CCallback;

class CClsSetupTerms;
class CProcessingSourceParameters;

// What a solver has to tell the user, for its caller to report.
struct CClsSolverReport {
    enum EKind { kNothing, kBox, kStatusLine, kInternalError, kOutOfMemory, kFileError };
    EKind kind = kNothing;
    std::string text;           // the message; for a file error, the failed operation
    std::string path;           // the file of a file error
    unsigned cause = 0;         // and its cause
    const char* sourceFile = ""; // where an internal error or a lack of memory was found
    int line = 0;
    // What reading the reference files had to say before it, in order.
    CUserReport reading;
};

struct CClsReferenceEntry {
    int chemicalIndex = -1;
    bool analyte = false;
};

// Over 60 members: the fit's read accessors (coefficients, deviations, weights, design values,
// references) that the CLS output and the setup check read.
class CClsRegionSolver {
public:
    enum Status { kUsable = 0, kNotSolvable = 1, kFatal = 2 };
    // Why Fit could not fit a spectrum.
    enum class EFitProblem { kNone, kAbsorbanceMissing, kSingular, kNoDegreesOfFreedom };

    // Finds the region on the source's axis and sizes the fit; leaves the status set (messages
    // for a region whose start is above its end or that leaves the source's range).
    CClsRegionSolver(const CProcessingSourceParameters& source, const CClsSetupTerms& setup, int region, int degree);
    ~CClsRegionSolver();
    CClsRegionSolver(const CClsRegionSolver&) = delete;
    CClsRegionSolver& operator=(const CClsRegionSolver&) = delete;

    // Baseline columns, then one column per reference read from its file (frame 1); the user
    // interface is kept alive between the files through the progress object (when given).
    int BuildDesignMatrix(const CClsSetupTerms& setup, int region, double resolution, CCallback* events = nullptr);
    // For a cached solver before the next spectrum.
    void Reset();
    // Fits one spectrum: y_i = data[start index + i], the weights w_i = 10^(-2 (y_i - min y)),
    // the weighted normal equations, the coefficients and concentrations, the residual variance
    // and the standard deviations. 1 when the spectrum holds fewer points than the region needs
    // or a point that is not a number, when the normal equations are singular, or when no
    // degree of freedom is left (GetFitProblem says which); the values computed before the
    // step that failed stay readable.
    int Fit(const double* data, size_t count);
    EFitProblem GetFitProblem() const { return m_fitProblem; }
    // Whether the unweighted X'X has a usable inverse: the check of a setup.
    bool IsNormalMatrixInvertible() const;
    const CClsSolverReport& GetReport() const { return m_report; }

    int GetStatus() const { return m_status; }
    float GetRegionStart() const { return m_start; }
    float GetRegionEnd() const { return m_end; }
    int GetStartIndex() const { return m_startIndex; }
    int GetEndIndex() const { return m_endIndex; }
    int GetPointCount() const { return m_n; }
    int GetDegree() const { return m_degree; }
    int GetReferenceCount() const { return m_k; }
    int GetColumnCount() const { return m_degree + 1 + m_k; }
    const CClsReferenceEntry& GetReference(int j) const { return m_references[j]; }
    float GetReferenceScale(int j) const { return m_scales[j]; }
    double GetConcentration(int j) const { return m_concentrations[j]; }
    // Standard deviation of concentration j (scaled by its reference's CPL).
    double GetConcentrationStandardDeviation(int j) const { return m_sd[m_degree + 1 + j]; }
    const std::vector<double>& GetCoefficients() const { return m_b; }
    const std::vector<double>& GetStandardDeviations() const { return m_sd; }
    const std::vector<double>& GetWeights() const { return m_w; }
    const std::vector<double>& GetAbsorbance() const { return m_y; }
    double GetResidualVariance() const { return m_variance; }
    bool GetReferenceKindError() const { return m_referenceKindError; }
    int GetUncoveredChemical() const { return m_uncoveredChemical; }
    // True once BuildDesignMatrix has filled every reference column.
    bool IsDesignMatrixComplete() const { return m_designComplete; }
    // The design matrix, row i for point i: columns 0..P the baseline, P + 1 + j reference j.
    double DesignValue(int i, int column) const { return m_x[static_cast<size_t>(i) * GetColumnCount() + column]; }
    // Sets reference column j from N values on the region's points (references that do not
    // come from files).
    void SetReferenceColumn(int j, const double* values);

private:
    int Fail(int status) { m_status = status; return status; }
    int FailFit(EFitProblem problem) { m_fitProblem = problem; return Fail(kNotSolvable); }
    void Report(CClsSolverReport::EKind kind, std::string text) { ReportAt(kind, std::move(text), "", 0); }
    // Sets the message and keeps what reading had to say before it.
    void SetProblem(CClsSolverReport problem);
    void ReportAt(CClsSolverReport::EKind kind, std::string text, const char* sourceFile, int line);
    int LoadAbsorbance(const double* data, size_t count);
    void ComputeWeights();
    // X'WX, W the weights or, without them, the identity (status 2 without memory).
    CSquareMatrix NormalMatrix(bool weighted) const;
    void SolveCoefficients(const CSquareMatrix& inverse);
    int ComputeResidualVariance();
    void ComputeStandardDeviations(const CSquareMatrix& inverse);
    double& X(int i, int column) { return m_x[static_cast<size_t>(i) * GetColumnCount() + column]; }
    int ReadReferenceColumn(const CClsSetupTerms& setup, int j, int chemical, double resolution);
    void FillBaselineColumns();

    float m_start = 0.0f;
    float m_end = 0.0f;
    int m_startIndex = -1;
    int m_endIndex = -1;
    int m_n = 0;
    int m_degree = 1;
    int m_k = 0;
    std::vector<CClsReferenceEntry> m_references;
    std::vector<float> m_scales;
    std::vector<double> m_x;
    std::vector<double> m_y;
    std::vector<double> m_w;
    std::vector<double> m_b;
    std::vector<double> m_concentrations;
    std::vector<double> m_sd;
    double m_variance = 0.0;
    int m_status = kUsable;
    EFitProblem m_fitProblem = EFitProblem::kNone;
    CClsSolverReport m_report;
    bool m_referenceKindError = false;
    int m_uncoveredChemical = -1;
    bool m_designComplete = false;
};

// The solvers of a run by region index; owns them.
class CClsRegionCollection {
public:
    CClsRegionCollection() = default;
    CClsRegionCollection(const CClsRegionCollection&) = delete;
    CClsRegionCollection& operator=(const CClsRegionCollection&) = delete;

    // Null past the end or for an empty entry.
    CClsRegionSolver* GetSolver(int region) const;
    // Stores the solver at its index (the array grows); returns it.
    CClsRegionSolver* SetSolver(int region, std::unique_ptr<CClsRegionSolver> solver);
    // Deletes the solver at that index (a solver that must not be reused).
    void RemoveSolver(int region);
    int GetSize() const { return static_cast<int>(m_solvers.size()); }

private:
    std::vector<std::unique_ptr<CClsRegionSolver>> m_solvers;
};
