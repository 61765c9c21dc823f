#pragma once
// The n x n matrix of the CLS normal equations and its inverse.
//
// Status: 0 usable, 1 singular or the inverse is inaccurate, 2 out of memory. Invert first
// takes the determinant from an L.D.L' factoring of the diagonal and upper triangle (an exactly
// zero factor refuses the matrix at once), then inverts the whole matrix through an LU
// decomposition without pivoting and checks X.A - I. A pivot not above 1e-14 (negative ones
// included) counts as singular, so a matrix that is not positive definite may be refused even
// when it has an inverse. The matrix shows nothing itself: a status of 2 is for its caller to
// report.

#include <memory>
#include <vector>

class CSquareMatrix {
public:
    enum Status { kUsable = 0, kSingular = 1, kOutOfMemory = 2 };
    static constexpr double kPivotFloor = 1e-14;

    // Zeroed n x n; when memory runs out the status is 2 and the matrix holds nothing.
    explicit CSquareMatrix(int n);

    int GetSize() const { return m_n; }
    int GetStatus() const { return m_status; }
    void SetStatus(int status) { m_status = status; }
    // The largest accepted 10 log10 of the sum of squares of X.A - I.
    double GetCheckTolerance() const { return m_checkTolerance; }

    // Rows of the matrix: m[r][c].
    double* operator[](int row) { return &m_matrix[static_cast<size_t>(row) * m_n]; }
    const double* operator[](int row) const { return &m_matrix[static_cast<size_t>(row) * m_n]; }
    // The factors of the last LU decomposition (L has a unit diagonal).
    const double* LowerRow(int row) const { return &m_lower[static_cast<size_t>(row) * m_n]; }
    const double* UpperRow(int row) const { return &m_upper[static_cast<size_t>(row) * m_n]; }

    // The inverse, or none. Use the result only when this matrix's status is 0 afterwards: when
    // a pivot of the substitution fails, the (unusable) result is still returned with status 1,
    // and when the result could not be allocated it is returned with its status 2 copied here.
    std::unique_ptr<CSquareMatrix> Invert();
    // Whether Invert succeeds; leaves the status as it was.
    bool IsInvertible();

    // The determinant step of Invert: the product of the pivots of a symmetric L.D.L'
    // factoring (diagonal and upper triangle read), exactly 0 when a pivot is exactly 0.
    // Sets status 2 when scratch memory cannot be had (returns 0).
    double Determinant();

private:
    // Determinant as mantissa x 2^exponent; false when scratch memory ran out.
    bool DeterminantParts(double& mantissa, int& exponent);
    // L and U of A = L.U; false (status 1) when a pivot fails.
    bool Decompose();

    double m_checkTolerance = -60.0;
    int m_n = 0;
    std::vector<double> m_matrix;
    std::vector<double> m_lower;
    std::vector<double> m_upper;
    int m_status = kUsable;
};
