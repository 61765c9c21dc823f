/*
 * Inverts a square matrix held row by row in a flat array, with its triangular factors in two more
 * arrays of the same size. Invert drives the rest: a scaled determinant screens out exact
 * singularity, Decompose fills the shared factors, two substitutions per column build the result,
 * and a residual check accepts or refuses it. The status member carries failure between these
 * steps, and a matrix whose status is already non-zero is not inverted until that status is reset.
 */
#include "core/util/square_matrix.h"

#include <cmath>
#include <new>

namespace {
// A pivot not above the floor (negative values and NaN included) fails.
bool PivotFails(double value) { return !(value > CSquareMatrix::kPivotFloor); }
} // namespace

// A negative n gives an empty matrix. If any of the three arrays cannot be allocated, all are
// dropped and the size becomes 0, so size and storage still agree.
CSquareMatrix::CSquareMatrix(int n) : m_n(n < 0 ? 0 : n)
{
    const size_t size = static_cast<size_t>(m_n) * static_cast<size_t>(m_n);
    try {
        m_matrix.assign(size, 0.0);
        m_lower.assign(size, 0.0);
        m_upper.assign(size, 0.0);
    } catch (const std::bad_alloc&) {
        m_matrix = {};
        m_lower = {};
        m_upper = {};
        m_n = 0;
        m_status = kOutOfMemory;
    }
}

bool CSquareMatrix::DeterminantParts(double& mantissa, int& exponent)
{
    mantissa = 1.0;
    exponent = 0;
    const int n = m_n;
    std::vector<double> u, lower, diag;
    try {
        u.assign(static_cast<size_t>(n) * n, 0.0);
        lower.assign(static_cast<size_t>(n) * n, 0.0);
        diag.assign(n, 0.0);
    } catch (const std::bad_alloc&) {
        m_status = kOutOfMemory;
        return false;
    }
    const CSquareMatrix& a = *this;
    bool zeroFactor = false;
    for (int d = 0; d < n; ++d) {
        double* ud = &u[static_cast<size_t>(d) * n];
        double* ld = &lower[static_cast<size_t>(d) * n];
        // Row d is built left to right because ud[l] needs the earlier ud[k]. ud holds the factor
        // still multiplied by its pivot and ld the divided one, so their product gives the pivot
        // term without a separate multiplication by diag.
        for (int l = 0; l < d; ++l) {
            // Only the upper triangle is read: A(l, d) for l < d.
            double sum = a[l][d];
            const double* ll = &lower[static_cast<size_t>(l) * n];
            for (int k = 0; k < l; ++k) sum -= ll[k] * ud[k];
            ud[l] = sum;
            // A zero pivot leaves its column out instead of dividing by it (the determinant is
            // 0 then in any case).
            ld[l] = diag[l] != 0.0 ? sum / diag[l] : 0.0;
        }
        double dd = a[d][d];
        for (int k = 0; k < d; ++k) dd -= ud[k] * ld[k];
        diag[d] = dd;
        if (dd == 0.0) zeroFactor = true;
        mantissa *= dd;
        // Zero and infinity do not change when scaled by 16, so either would keep one of the loops
        // below running for ever.
        if (PivotFails(dd) || !std::isfinite(mantissa) || mantissa == 0.0) continue;
        // Steps of 16 move only the binary exponent, so no digits are lost. A product of 40
        // becomes 2.5, then 0.15625 with exponent 8, and 0.15625 x 256 is 40 again.
        while (std::fabs(mantissa) >= 1.0) {
            mantissa /= 16.0;
            exponent += 4;
        }
        while (std::fabs(mantissa) < 1.0 / 16.0) {
            mantissa *= 16.0;
            exponent -= 4;
        }
    }
    // A later infinite or NaN pivot turns a zero product into NaN; Invert compares with exactly 0,
    // so the zero is put back.
    if (zeroFactor) mantissa = 0.0;
    return true;
}

double CSquareMatrix::Determinant()
{
    double mantissa;
    int exponent;
    if (!DeterminantParts(mantissa, exponent)) return 0.0;
    // This can still underflow to 0 or overflow to infinity, which is why Invert looks at the
    // mantissa instead. An empty matrix gives 1.
    return std::ldexp(mantissa, exponent);
}

// Needs n of at least 1, since a[0][0] is read unconditionally, and leaves the status to Invert.
// For rows (4, 2) and (2, 3), U starts with 4 and 2, L(1,0) is 0.5 and U(1,1) is 3 - 0.5 x 2 = 2.
bool CSquareMatrix::Decompose()
{
    const int n = m_n;
    const CSquareMatrix& a = *this;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            m_lower[static_cast<size_t>(r) * n + c] = r == c ? 1.0 : 0.0;
            m_upper[static_cast<size_t>(r) * n + c] = 0.0;
        }
    auto L = [&](int r, int c) -> double& { return m_lower[static_cast<size_t>(r) * n + c]; };
    auto U = [&](int r, int c) -> double& { return m_upper[static_cast<size_t>(r) * n + c]; };
    if (PivotFails(a[0][0])) return false;
    for (int j = 0; j < n; ++j) U(0, j) = a[0][j];
    for (int i = 1; i < n; ++i) L(i, 0) = a[i][0] / U(0, 0);
    for (int c = 1; c < n; ++c) {
        // Column c of U comes before column c of L, whose entries are divided by the new U(c, c).
        for (int r = 1; r <= c; ++r) {
            double sum = a[r][c];
            for (int k = 0; k < r; ++k) sum -= L(r, k) * U(k, c);
            U(r, c) = sum;
        }
        // The last column divides by no pivot: the back substitution tests it.
        if (c + 1 < n && PivotFails(U(c, c))) return false;
        for (int r = c + 1; r < n; ++r) {
            double sum = a[r][c];
            for (int k = 0; k < c; ++k) sum -= L(r, k) * U(k, c);
            L(r, c) = sum / U(c, c);
        }
    }
    return true;
}

std::unique_ptr<CSquareMatrix> CSquareMatrix::Invert()
{
    const int n = m_n;
    if (m_status == kUsable) {
        double mantissa;
        int exponent;
        // The mantissa, not mantissa x 2^exponent, is tested: a large matrix of small pivots
        // may have a determinant below the smallest double without being singular.
        if (DeterminantParts(mantissa, exponent) && mantissa == 0.0) {
            m_status = kSingular;
            return nullptr;
        }
    }
    // Tested again because the determinant step may just have run out of memory.
    if (m_status != kUsable) return nullptr;
    if (n == 0 || !Decompose()) {
        m_status = kSingular;
        return nullptr;
    }

    std::unique_ptr<CSquareMatrix> result;
    try {
        result = std::make_unique<CSquareMatrix>(n);
    } catch (const std::bad_alloc&) {
        m_status = kSingular;
        return nullptr;
    }
    // The constructor catches its own allocation failure, so that case shows up here as a status
    // and not as an exception.
    if (result->m_status != kUsable) {
        m_status = result->m_status;
        return result;
    }

    CSquareMatrix& x = *result;
    const CSquareMatrix& a = *this;
    for (int i = 0; i < n; ++i) {
        // L y = e_i, then U x = y, column i of the inverse.
        for (int k = 0; k < n; ++k) {
            double sum = k == i ? 1.0 : 0.0;
            const double* lk = LowerRow(k);
            for (int m = 0; m < k; ++m) sum -= lk[m] * x[m][i];
            if (PivotFails(lk[k])) {
                m_status = kSingular;
                return result;
            }
            x[k][i] = sum / lk[k];
        }
        // Runs from the bottom up in place: x[j][i] still holds y, while the rows below already
        // hold the solution.
        for (int j = n - 1; j >= 0; --j) {
            double sum = x[j][i];
            const double* uj = UpperRow(j);
            for (int m = j + 1; m < n; ++m) sum -= uj[m] * x[m][i];
            if (PivotFails(uj[j])) {
                m_status = kSingular;
                return result;
            }
            x[j][i] = sum / uj[j];
        }
    }

    double sumSquares = 0.0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            double e = r == c ? -1.0 : 0.0;
            for (int k = 0; k < n; ++k) e += x[r][k] * a[k][c];
            sumSquares += e * e;
        }
    // The default limit of -60 allows a sum of squares up to 1e-6. Four errors of 1e-4 sum to
    // 4e-8, about -74, and pass; an exact inverse gives minus infinity and passes too.
    const double check = 10.0 * std::log10(sumSquares);
    // Written so that a NaN check (overflow in the inverse) is refused too.
    if (!(check <= m_checkTolerance)) {
        m_status = kSingular;
        return nullptr;
    }
    return result;
}

bool CSquareMatrix::IsInvertible()
{
    // Only the status is restored; the stored L and U are those of this trial inversion.
    const int before = m_status;
    const std::unique_ptr<CSquareMatrix> result = Invert();
    const bool ok = result != nullptr && m_status == kUsable;
    m_status = before;
    return ok;
}
