// Results whose truth is known without any stored value, and which an earlier version of the code
// missed:
// the inverse of the square matrices of the least-squares fits (non-symmetric, duplicate rows,
// rank-deficient, near-singular, Hilbert, scaled design matrices) and the NEA export of a run
// longer than the window of frame outputs kept in memory (every frame's row must hold its
// values).

#include "core/util/square_matrix.h"
#include "tests/golden/golden_nea_run.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <cstdlib>
#include <sstream>

namespace golden_known_fixed {

// What inverting a square matrix gives: a status (0 usable, 1 singular or inaccurate, 2 out of
// memory) and, when usable, the inverse (row-major).
struct CInverse {
    int status = 0;
    std::vector<double> inverse;
};

// The one place that names the type which inverts the fits' normal equations; the cases below
// hold it to the truth whatever that type is.
CInverse InvertSquare(const std::vector<double>& a, int n)
{
    CSquareMatrix m(n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) m[r][c] = a[static_cast<size_t>(r * n + c)];
    const std::unique_ptr<CSquareMatrix> x = m.Invert();
    CInverse result{m.GetStatus(), {}};
    if (result.status == 0 && x)
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) result.inverse.push_back((*x)[r][c]);
    return result;
}

using Matrix = std::vector<double>;

Matrix Hilbert(int n)
{
    Matrix h(static_cast<size_t>(n * n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) h[static_cast<size_t>(i * n + j)] = 1.0 / (i + j + 1);
    return h;
}

// Q diag(d) Q' with the reflection Q = I - 2 v v' / v'v, v = (1, ..., 1): eigenvalues d.
Matrix WithEigenvalues(const std::vector<double>& d)
{
    const int n = static_cast<int>(d.size());
    Matrix q(static_cast<size_t>(n * n)), a(static_cast<size_t>(n * n), 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) q[static_cast<size_t>(i * n + j)] = (i == j ? 1.0 : 0.0) - 2.0 / n;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                a[static_cast<size_t>(i * n + j)] +=
                    q[static_cast<size_t>(i * n + k)] * d[static_cast<size_t>(k)] * q[static_cast<size_t>(j * n + k)];
    return a;
}

// n x n small whole numbers, row `copy` the sum of rows 0 and 1: rank n - 1.
Matrix RankOneShort(int n)
{
    Matrix a(static_cast<size_t>(n * n));
    unsigned seed = 7;
    for (double& v : a) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<double>(static_cast<int>((seed >> 16) % 11) - 5);
    }
    for (int i = 0; i < n; ++i) a[static_cast<size_t>(i)] += 10.0 * (i == 0);  // a sizeable first pivot
    for (int j = 0; j < n; ++j)
        a[static_cast<size_t>((n - 1) * n + j)] = a[static_cast<size_t>(j)] + a[static_cast<size_t>(n + j)];
    return a;
}

// The normal equations D'D of a design of 120 points: two bands and a constant, scaled.
Matrix ScaledNormalEquations(double scale)
{
    const int points = 120, columns = 3;
    Matrix d(static_cast<size_t>(points * columns));
    for (int p = 0; p < points; ++p) {
        const double x = p / 119.0;
        d[static_cast<size_t>(p * columns + 0)] = scale * std::exp(-std::pow((x - 0.3) / 0.08, 2));
        d[static_cast<size_t>(p * columns + 1)] = scale * std::exp(-std::pow((x - 0.6) / 0.12, 2));
        d[static_cast<size_t>(p * columns + 2)] = scale;
    }
    Matrix a(static_cast<size_t>(columns * columns), 0.0);
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < columns; ++j)
            for (int p = 0; p < points; ++p)
                a[static_cast<size_t>(i * columns + j)] +=
                    d[static_cast<size_t>(p * columns + i)] * d[static_cast<size_t>(p * columns + j)];
    return a;
}

// Singular, with the upper triangle of a positive definite matrix (4 on the diagonal, 1 beside
// it): the lower triangle's first column makes A v = 0 for v = (1, -4, 1, ..., 1). A reading of
// the upper triangle alone sees an invertible matrix.
Matrix SingularUnderPositiveUpper(int n)
{
    std::vector<double> v(static_cast<size_t>(n), 1.0);
    v[1] = -4.0;
    Matrix a(static_cast<size_t>(n * n), 0.0);
    for (int i = 0; i < n; ++i) {
        a[static_cast<size_t>(i * n + i)] = 4.0;
        if (i + 1 < n) a[static_cast<size_t>(i * n + i + 1)] = 1.0;
    }
    for (int i = 1; i < n; ++i)
        a[static_cast<size_t>(i * n)] = -(4.0 * v[static_cast<size_t>(i)] + (i + 1 < n ? v[static_cast<size_t>(i + 1)] : 0.0));
    return a;
}

// Sum of squares of X.A - I.
double CheckSum(const Matrix& x, const Matrix& a, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double e = i == j ? -1.0 : 0.0;
            for (int k = 0; k < n; ++k) e += x[static_cast<size_t>(i * n + k)] * a[static_cast<size_t>(k * n + j)];
            sum += e * e;
        }
    return sum;
}

TEST(GoldenKnownFixed, SquareMatrixInverseStatusesAndValues)
{
    CTestSandbox sandbox;
    struct Case {
        const char* what;
        int n;
        Matrix a;
        int status;          // -1: either verdict, but a usable inverse must pass the check
        Matrix exact;        // when given, the inverse to 1e-9 of its largest element
        double identity;     // a usable inverse: X.A - I to this sum of squares
    };
    const Case cases[] = {
        {"2 x 2", 2, {4, 2, 2, 3}, 0, {0.375, -0.25, -0.25, 0.5}, 1e-28},
        {"2 x 2 singular", 2, {1, 2, 2, 4}, 1, {}, 0},
        {"a negative first pivot fails the pivot test", 2, {-1, 2, 2, 3}, 1, {}, 0},
        {"non-symmetric", 3, {4, 1, 2, 0.5, 3, 1, 1.5, -1, 5}, 0, {}, 1e-28},
        {"duplicate rows", 3, {2, 1, 1, 1, 2, 1, 1, 2, 1}, 1, {}, 0},
        {"rank 3 of 4", 4, RankOneShort(4), 1, {}, 0},
        {"rank 9 of 10", 10, RankOneShort(10), 1, {}, 0},
        {"rank 3 of 4 under a positive definite upper triangle", 4, SingularUnderPositiveUpper(4), 1, {}, 0},
        {"rank 9 of 10 under a positive definite upper triangle", 10, SingularUnderPositiveUpper(10), 1, {}, 0},
        {"near-singular, smallest eigenvalue 1e-16", 4, WithEigenvalues({1, 2, 3, 1e-16}), 1, {}, 0},
        {"Hilbert 4", 4, Hilbert(4), 0,
         {16, -120, 240, -140, -120, 1200, -2700, 1680, 240, -2700, 6480, -4200, -140, 1680, -4200, 2800}, 1e-18},
        {"Hilbert 6", 6, Hilbert(6), 0, {}, 1e-12},
        {"Hilbert 13", 13, Hilbert(13), -1, {}, 1e-6},
        {"normal equations, absorbance scale", 3, ScaledNormalEquations(1e-2), 0, {}, 1e-20},
        {"normal equations below the pivot floor", 3, ScaledNormalEquations(1e-9), 1, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CInverse got = InvertSquare(c.a, c.n);
        if (c.status >= 0) {
            EXPECT_EQ(got.status, c.status);
        }
        if (got.status != 0) continue;
        ASSERT_EQ(got.inverse.size(), static_cast<size_t>(c.n * c.n));
        EXPECT_LE(CheckSum(got.inverse, c.a, c.n), c.identity) << "X.A - I";
        if (!c.exact.empty()) {
            double largest = 0.0;
            for (double v : c.exact) largest = std::max(largest, std::fabs(v));
            for (size_t i = 0; i < c.exact.size(); ++i) EXPECT_NEAR(got.inverse[i], c.exact[i], 1e-9 * largest) << i;
        }
    }
}

// 1,500 frames exported: a row for every frame with its own noise, bias and slope (the export
// writes three significant digits and more), not the frame number alone.
TEST(GoldenKnownFixed, TheNeaExportHoldsEveryFrameOfALongRun)
{
    constexpr int kFrames = 1500;
    static_assert(kFrames > CNeaNoiseResults::kFrameOutputsKept);
    CGoldenNeaRun run;
    std::vector<CNeaNoiseOutput> outputs;
    for (int k = 1; k <= kFrames; ++k) outputs.push_back(run.RunFrame(k));
    ASSERT_NE(run.Results(), nullptr);

    std::vector<std::vector<std::string>> rows;
    std::istringstream in(run.Results()->FormatDelimitedAscii());
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cells;
        std::istringstream cellsIn(line);
        for (std::string cell; std::getline(cellsIn, cell, ',');) cells.push_back(cell);
        if (!cells.empty() && !cells[0].empty() && std::isdigit(static_cast<unsigned char>(cells[0][0])))
            rows.push_back(cells);
    }
    ASSERT_EQ(rows.size(), static_cast<size_t>(kFrames));
    int empty = 0;
    for (int k = 1; k <= kFrames; ++k) {
        const std::vector<std::string>& row = rows[static_cast<size_t>(k - 1)];
        ASSERT_EQ(row[0], std::to_string(k));
        if (row.size() != 1 + 3 * 3u) {
            if (++empty <= 3) ADD_FAILURE() << "frame " << k << " has " << row.size() - 1 << " values, not 9";
            continue;
        }
        const CNeaNoiseOutput& output = outputs[static_cast<size_t>(k - 1)];
        for (int i = 0; i < 3; ++i) {
            const CNeaNoiseRegionOutput& r = *output.GetRegionOutput(i);
            const double expected[] = {r.noise, r.bias, r.slope};
            for (int v = 0; v < 3; ++v) {
                const double shown = std::strtod(row[static_cast<size_t>(1 + 3 * i + v)].c_str(), nullptr);
                EXPECT_NEAR(shown, expected[v], 0.006 * std::fabs(expected[v]) + 0.006)
                    << "frame " << k << " region " << i << " value " << v;
            }
        }
    }
    EXPECT_EQ(empty, 0) << "frames exported without their values";
}

} // namespace golden_known_fixed
