#pragma once
// The n x n matrix of the CLS normal equations and its inverse.
//
// Status: 0 usable, 1 singular or the inverse is inaccurate, 2 out of memory. Inversion is an
// LU decomposition without pivoting; a pivot not above 1e-14 (negative ones included) counts as
// singular, so a matrix that is not positive definite may be refused even when it has an
// inverse.

class CSquareMatrix {
public:
    enum Status { kUsable = 0, kSingular = 1, kOutOfMemory = 2 };

    // Zeroed n x n; when memory runs out the status is 2 and the internal-error box says so.
    explicit CSquareMatrix(int n);
    ~CSquareMatrix() { FreeStorage(); }
    CSquareMatrix(const CSquareMatrix&) = delete;
    CSquareMatrix& operator=(const CSquareMatrix&) = delete;

    int GetSize() const { return m_n; }
    int GetStatus() const { return m_status; }
    void SetStatus(int status) { m_status = status; }
    double GetCheckTolerance() const { return m_checkTolerance; }

    // Rows of the matrix: m[r][c].
    double* operator[](int row) { return m_matrix[row]; }
    const double* operator[](int row) const { return m_matrix[row]; }
    // The factors of the last decomposition (L has a unit diagonal).
    const double* LowerRow(int row) const { return m_lower[row]; }
    const double* UpperRow(int row) const { return m_upper[row]; }

    // A new matrix holding the inverse, owned by the caller, or null. Use the result only when
    // this matrix's status is 0 afterwards: when a pivot of the substitution fails, the
    // (unusable) result is still returned with status 1, and when the result cannot be
    // allocated it is returned with status 2.
    CSquareMatrix* Invert();
    // Whether Invert succeeds; leaves the status as it was.
    bool IsInvertible();

    // The determinant step of Invert: the product of the pivots of a symmetric L.D.L'
    // factoring (diagonal and upper triangle read), exactly 0 when a pivot is exactly 0.
    // Sets status 2 when scratch memory cannot be had (returns 0).
    double Determinant();

private:
    // Determinant as mantissa x 2^exponent; false when scratch memory ran out.
    bool DeterminantParts(double& mantissa, int& exponent);
    void FreeStorage();
    bool Allocate(double**& rows);

    double m_checkTolerance = -60.0;
    int m_n = 0;
    double** m_matrix = nullptr;
    double** m_lower = nullptr;
    double** m_upper = nullptr;
    int m_status = kUsable;
};
