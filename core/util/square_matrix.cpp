#include "core/util/square_matrix.h"

#include "core/util/array_file_io.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
// Registered here too so that the text is linked in wherever this file is.
const CStringTableRegistration kMatrixTexts{{kTextInsufficientMemory, "Insufficient memory to run application."}};
// A pivot not above this (negative values included) fails.
bool PivotFails(double value) { return !(value > 1e-14); }
} // namespace

CSquareMatrix::CSquareMatrix(int n) : m_n(n < 0 ? 0 : n)
{
    if (!Allocate(m_matrix) || !Allocate(m_lower) || !Allocate(m_upper)) {
        m_status = kOutOfMemory;
        ShowErrorWithLocation(kTextInsufficientMemory, __FILE__, __LINE__);
    }
}

bool CSquareMatrix::Allocate(double**& rows)
{
    rows = static_cast<double**>(std::calloc(m_n ? m_n : 1, sizeof(double*)));
    if (!rows) return false;
    for (int r = 0; r < m_n; ++r) {
        rows[r] = static_cast<double*>(std::calloc(m_n, sizeof(double)));
        if (!rows[r]) return false;
    }
    return true;
}

void CSquareMatrix::FreeStorage()
{
    for (double*** rows : {&m_matrix, &m_lower, &m_upper}) {
        if (!*rows) continue;
        for (int r = 0; r < m_n; ++r) std::free((*rows)[r]);
        std::free(*rows);
        *rows = nullptr;
    }
}

bool CSquareMatrix::DeterminantParts(double& mantissa, int& exponent)
{
    mantissa = 1.0;
    exponent = 0;
    const int n = m_n;
    std::vector<double> u, lower, diag;
    try {
        u.assign(size_t(n) * n, 0.0);
        lower.assign(size_t(n) * n, 0.0);
        diag.assign(n, 0.0);
    } catch (const std::bad_alloc&) {
        m_status = kOutOfMemory;
        ShowErrorWithLocation(kTextInsufficientMemory, __FILE__, __LINE__);
        return false;
    }
    const double* const* a = m_matrix;
    bool zeroFactor = false;
    for (int d = 0; d < n; ++d) {
        double* ud = &u[size_t(d) * n];
        double* ld = &lower[size_t(d) * n];
        for (int l = 0; l < d; ++l) {
            double sum = a[l][d];
            const double* ll = &lower[size_t(l) * n];
            for (int k = 0; k < l; ++k) sum -= ll[k] * ud[k];
            ud[l] = sum;
            // A zero pivot leaves its column out instead of dividing by it.
            ld[l] = diag[l] != 0.0 ? sum / diag[l] : 0.0;
        }
        double dd = a[d][d];
        for (int k = 0; k < d; ++k) dd -= ud[k] * ld[k];
        diag[d] = dd;
        if (dd == 0.0) zeroFactor = true;
        mantissa *= dd;
        if (PivotFails(dd) || !std::isfinite(mantissa) || mantissa == 0.0) continue;
        while (std::fabs(mantissa) >= 1.0) {
            mantissa /= 16.0;
            exponent += 4;
        }
        while (std::fabs(mantissa) < 1.0 / 16.0) {
            mantissa *= 16.0;
            exponent -= 4;
        }
    }
    if (zeroFactor) mantissa = 0.0;
    return true;
}

double CSquareMatrix::Determinant()
{
    double mantissa;
    int exponent;
    if (!DeterminantParts(mantissa, exponent)) return 0.0;
    return std::ldexp(mantissa, exponent);
}

CSquareMatrix* CSquareMatrix::Invert()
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
    if (m_status != kUsable) return nullptr;
    if (n == 0) {
        m_status = kSingular;
        return nullptr;
    }

    const double* const* a = m_matrix;
    double** L = m_lower;
    double** U = m_upper;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            L[r][c] = r == c ? 1.0 : 0.0;
            U[r][c] = 0.0;
        }
    if (PivotFails(a[0][0])) {
        m_status = kSingular;
        return nullptr;
    }
    for (int j = 0; j < n; ++j) U[0][j] = a[0][j];
    for (int i = 1; i < n; ++i) L[i][0] = a[i][0] / U[0][0];
    for (int c = 1; c < n; ++c) {
        for (int r = 1; r <= c; ++r) {
            double sum = a[r][c];
            for (int k = 0; k < r; ++k) sum -= L[r][k] * U[k][c];
            U[r][c] = sum;
        }
        if (c + 1 < n && PivotFails(U[c][c])) {
            m_status = kSingular;
            return nullptr;
        }
        for (int r = c + 1; r < n; ++r) {
            double sum = a[r][c];
            for (int k = 0; k < c; ++k) sum -= L[r][k] * U[k][c];
            L[r][c] = sum / U[c][c];
        }
    }

    auto* result = new (std::nothrow) CSquareMatrix(n);
    if (!result) {
        m_status = kSingular;
        return nullptr;
    }
    if (result->m_status != kUsable) {
        m_status = result->m_status;
        return result;
    }

    double** X = result->m_matrix;
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < n; ++k) {
            double sum = k == i ? 1.0 : 0.0;
            for (int m = 0; m < k; ++m) sum -= L[k][m] * X[m][i];
            if (PivotFails(L[k][k])) {
                m_status = kSingular;
                return result;
            }
            X[k][i] = sum / L[k][k];
        }
        for (int j = n - 1; j >= 0; --j) {
            double sum = X[j][i];
            for (int m = j + 1; m < n; ++m) sum -= U[j][m] * X[m][i];
            if (PivotFails(U[j][j])) {
                m_status = kSingular;
                return result;
            }
            X[j][i] = sum / U[j][j];
        }
    }

    double sumSquares = 0.0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            double e = r == c ? -1.0 : 0.0;
            for (int k = 0; k < n; ++k) e += X[r][k] * a[k][c];
            sumSquares += e * e;
        }
    double check = 10.0 * std::log10(sumSquares);
    // Written so that a NaN check (overflow in the inverse) is refused too.
    if (!(check <= m_checkTolerance)) {
        m_status = kSingular;
        delete result;
        return nullptr;
    }
    return result;
}

bool CSquareMatrix::IsInvertible()
{
    int before = m_status;
    CSquareMatrix* result = Invert();
    bool ok = result != nullptr && m_status == kUsable;
    delete result;
    m_status = before;
    return ok;
}
