#include "core/util/symmetric_factorisation.h"

#include <cmath>

namespace {
// A pivot not above the floor (negative values and NaN included) fails.
bool PivotFails(double value) { return !(value > CSymmetricFactorisation::kPivotFloor); }
} // namespace

CSymmetricFactorisation::CSymmetricFactorisation(const std::vector<double>& a, int n) : m_n(n < 0 ? 0 : n)
{
    const size_t size = static_cast<size_t>(m_n) * m_n;
    if (m_n == 0 || a.size() < size) {
        m_singular = true;
        return;
    }
    m_l.assign(size, 0.0);
    m_d.assign(m_n, 0.0);
    if (!Factor(a)) {
        m_singular = true;
        return;
    }
    Invert();
    if (!InverseIsAccurate(a)) {
        m_singular = true;
        m_inverse.clear();
    }
}

bool CSymmetricFactorisation::Factor(const std::vector<double>& a)
{
    const int n = m_n;
    bool usable = true;
    std::vector<double> ld(n); // L[j][k] * D[k] of the row being made
    for (int j = 0; j < n; ++j) {
        double* lj = &m_l[static_cast<size_t>(j) * n];
        lj[j] = 1.0;
        for (int k = 0; k < j; ++k) {
            // The upper triangle is read: A[k][j] for k < j.
            double sum = a[static_cast<size_t>(k) * n + j];
            const double* lk = &m_l[static_cast<size_t>(k) * n];
            for (int m = 0; m < k; ++m) sum -= lk[m] * ld[m];
            ld[k] = sum;
            // A zero pivot leaves its column out instead of dividing by it (the determinant
            // is 0 then, and the matrix refused).
            lj[k] = m_d[k] != 0.0 ? sum / m_d[k] : 0.0;
        }
        double dj = a[static_cast<size_t>(j) * n + j];
        for (int k = 0; k < j; ++k) dj -= lj[k] * ld[k];
        m_d[j] = dj;
        if (PivotFails(dj)) usable = false;
    }
    return usable;
}

void CSymmetricFactorisation::Invert()
{
    const int n = m_n;
    m_inverse.assign(static_cast<size_t>(n) * n, 0.0);
    std::vector<double> x(n);
    for (int column = 0; column < n; ++column) {
        // L z = e, then D L' x = z.
        for (int k = 0; k < n; ++k) {
            double sum = k == column ? 1.0 : 0.0;
            const double* lk = &m_l[static_cast<size_t>(k) * n];
            for (int m = 0; m < k; ++m) sum -= lk[m] * x[m];
            x[k] = sum;
        }
        for (int k = 0; k < n; ++k) x[k] /= m_d[k];
        for (int k = n - 1; k >= 0; --k) {
            double sum = x[k];
            for (int m = k + 1; m < n; ++m) sum -= m_l[static_cast<size_t>(m) * n + k] * x[m];
            x[k] = sum;
        }
        for (int k = 0; k < n; ++k) m_inverse[static_cast<size_t>(k) * n + column] = x[k];
    }
}

bool CSymmetricFactorisation::InverseIsAccurate(const std::vector<double>& a) const
{
    const int n = m_n;
    double sumSquares = 0.0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            double e = r == c ? -1.0 : 0.0;
            for (int k = 0; k < n; ++k) {
                // A is symmetric; its upper triangle holds it.
                const double akc = k <= c ? a[static_cast<size_t>(k) * n + c] : a[static_cast<size_t>(c) * n + k];
                e += m_inverse[static_cast<size_t>(r) * n + k] * akc;
            }
            sumSquares += e * e;
        }
    // Written so that a NaN (overflow in the inverse) is refused too.
    return sumSquares <= kCheckTolerance;
}

double CSymmetricFactorisation::Determinant() const
{
    double product = 1.0;
    for (double d : m_d) {
        if (d == 0.0) return 0.0;
        product *= d;
    }
    return m_d.empty() ? 0.0 : product;
}
