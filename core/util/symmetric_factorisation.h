#pragma once
// The L.D.L' factorisation of a symmetric matrix and the inverse it gives: the normal equations
// of the least-squares fits. A matrix is refused (IsSingular) when a pivot is not above 1e-14,
// negative ones included, or when the inverse fails its check (the sum of squares of X.A - I
// above 1e-6): such a fit would give numbers that mean nothing. A matrix that is not positive
// definite is therefore refused even when it has an inverse.

#include <cstddef>
#include <vector>

class CSymmetricFactorisation {
public:
    static constexpr double kPivotFloor = 1e-14;
    static constexpr double kCheckTolerance = 1e-6;

    // `a` is n x n, row-major; its upper triangle is read.
    CSymmetricFactorisation(const std::vector<double>& a, int n);

    int GetSize() const { return m_n; }
    bool IsSingular() const { return m_singular; }
    // Pivot k of D.
    double Pivot(int k) const { return m_d[k]; }
    // The product of the pivots: exactly 0 when a pivot is exactly 0.
    double Determinant() const;
    // The inverse, row-major (empty when singular).
    const std::vector<double>& Inverse() const { return m_inverse; }
    double InverseAt(int row, int column) const { return m_inverse[static_cast<size_t>(row) * m_n + column]; }

private:
    bool Factor(const std::vector<double>& a);
    void Invert();
    bool InverseIsAccurate(const std::vector<double>& a) const;

    int m_n = 0;
    std::vector<double> m_l; // unit lower triangle, row-major
    std::vector<double> m_d;
    std::vector<double> m_inverse;
    bool m_singular = false;
};
