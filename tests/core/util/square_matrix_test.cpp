#include "core/util/square_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {
using Rows = std::vector<std::vector<double>>;

CSquareMatrix Make(const Rows& rows)
{
    CSquareMatrix m(static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows.size(); ++c) m[static_cast<int>(r)][c] = rows[r][c];
    return m;
}

Rows Hilbert(int n)
{
    Rows a(n, std::vector<double>(n));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) a[r][c] = 1.0 / (r + c + 1);
    return a;
}

// Sum of squares of X.A - I.
double ProductError(const CSquareMatrix& x, const Rows& a)
{
    const size_t n = a.size();
    double sum = 0.0;
    for (size_t r = 0; r < n; ++r)
        for (size_t c = 0; c < n; ++c) {
            double e = r == c ? -1.0 : 0.0;
            for (size_t k = 0; k < n; ++k) e += x[static_cast<int>(r)][k] * a[k][c];
            sum += e * e;
        }
    return sum;
}

enum class EVerdict {
    kInverse,          // status 0 and the inverse
    kUnusableResult,   // status 1, a result that must not be used (a substitution pivot failed)
    kNothing,          // status 1 and no result
};
} // namespace

// The matrices the CLS fits and their setup check meet, with the verdict of the inversion.
TEST(SquareMatrix, InversionVerdictsAndInverses)
{
    struct Case {
        const char* what;
        Rows a;
        EVerdict verdict;
        Rows inverse;  // checked when given
    };
    const Case cases[] = {
        {"symmetric 2 x 2", {{4, 2}, {2, 3}}, EVerdict::kInverse, {{0.375, -0.25}, {-0.25, 0.5}}},
        {"1 x 1", {{2}}, EVerdict::kInverse, {{0.5}}},
        {"symmetric positive definite 3 x 3",
         {{4, 12, -16}, {12, 37, -43}, {-16, -43, 98}},
         EVerdict::kInverse,
         {{49.361111111111, -13.555555555556, 2.111111111111},
          {-13.555555555556, 3.777777777778, -0.555555555556},
          {2.111111111111, -0.555555555556, 0.111111111111}}},
        // The whole matrix is inverted, not a symmetric one made of its upper triangle.
        {"non-symmetric",
         {{4, 1, 2}, {0.5, 3, 1}, {1.5, -1, 5}},
         EVerdict::kInverse,
         {{16.0 / 53, -7.0 / 53, -5.0 / 53}, {-1.0 / 53, 17.0 / 53, -3.0 / 53}, {-5.0 / 53, 11.0 / 106, 23.0 / 106}}},
        {"lower triangle differs from the upper", {{4, 2}, {-99, 3}}, EVerdict::kInverse,
         {{3.0 / 210, -2.0 / 210}, {99.0 / 210, 4.0 / 210}}},
        // Its upper triangle is regular; the duplicate rows are only seen by the LU.
        {"duplicate rows", {{2, 1, 1}, {1, 2, 1}, {1, 2, 1}}, EVerdict::kUnusableResult, {}},
        {"rank 3 of 4 (B.B' of a 4 x 3 B)", {{5, 2, 2, 3}, {2, 2, 1, 2}, {2, 1, 5, 3}, {3, 2, 3, 3}},
         EVerdict::kUnusableResult, {}},
        {"rank 9 of 10 (B.B' of a 10 x 9 B)",
         {{17, -9, -3, 7, -1, 17, -17, 5, 1, -5},
          {-9, 38, -10, -7, -8, -3, 2, 9, -3, 4},
          {-3, -10, 28, -10, 5, 0, 8, -1, 3, 6},
          {7, -7, -10, 39, -13, 3, -1, -8, -1, -28},
          {-1, -8, 5, -13, 55, -3, 11, -13, 18, 2},
          {17, -3, 0, 3, -3, 37, -12, 3, 1, 8},
          {-17, 2, 8, -1, 11, -12, 28, -19, 11, 1},
          {5, 9, -1, -8, -13, 3, -19, 40, -21, 12},
          {1, -3, 3, -1, 18, 1, 11, -21, 26, -6},
          {-5, 4, 6, -28, 2, 8, 1, 12, -6, 30}},
         EVerdict::kUnusableResult, {}},
        {"near-singular, smallest eigenvalue 1e-16", {{1, 0, 0}, {0, 2, 0}, {0, 0, 1e-16}}, EVerdict::kUnusableResult, {}},
        {"rank one", {{1, 2}, {2, 4}}, EVerdict::kNothing, {}},
        {"all zero", {{0, 0}, {0, 0}}, EVerdict::kNothing, {}},
        {"exactly zero first factor", {{0, 1}, {1, 5}}, EVerdict::kNothing, {}},
        {"negative first pivot though invertible", {{-1, 0}, {0, 1}}, EVerdict::kNothing, {}},
        {"negative second pivot of an indefinite matrix", {{1, 2}, {2, 1}}, EVerdict::kUnusableResult, {}},
        {"last pivot negative", {{1, 0, 0}, {0, 1, 0}, {0, 0, -2}}, EVerdict::kUnusableResult, {}},
        {"empty", {}, EVerdict::kNothing, {}},
        // Every pivot of a Hilbert matrix stays above 1e-14 up to n = 10, but from n = 10 on
        // rounding pushes the sum of squares of X.A - I above 1e-6.
        {"Hilbert 8", Hilbert(8), EVerdict::kInverse, {}},
        {"Hilbert 9", Hilbert(9), EVerdict::kInverse, {}},
        {"Hilbert 10", Hilbert(10), EVerdict::kNothing, {}},
        {"Hilbert 11", Hilbert(11), EVerdict::kNothing, {}},
        {"scaled up by 1e6", {{4e6, 2e6}, {2e6, 3e6}}, EVerdict::kInverse, {{0.375e-6, -0.25e-6}, {-0.25e-6, 0.5e-6}}},
        // The pivot test is absolute: a well-conditioned matrix of tiny values is refused.
        {"scaled down by 1e-15", {{4e-15, 2e-15}, {2e-15, 3e-15}}, EVerdict::kNothing, {}},
    };
    for (const auto& c : cases) {
        CSquareMatrix m = Make(c.a);
        const std::unique_ptr<CSquareMatrix> inverse = m.Invert();
        switch (c.verdict) {
        case EVerdict::kInverse:
            EXPECT_EQ(m.GetStatus(), 0) << c.what;
            ASSERT_NE(inverse, nullptr) << c.what;
            EXPECT_EQ(inverse->GetStatus(), 0) << c.what;
            EXPECT_LE(ProductError(*inverse, c.a), 1e-6) << c.what;
            for (size_t r = 0; r < c.inverse.size(); ++r)
                for (size_t col = 0; col < c.inverse.size(); ++col)
                    EXPECT_NEAR((*inverse)[static_cast<int>(r)][col], c.inverse[r][col], 1e-9 * std::abs(c.inverse[0][0]))
                        << c.what << " " << r << "," << col;
            break;
        case EVerdict::kUnusableResult:
            EXPECT_EQ(m.GetStatus(), 1) << c.what;
            EXPECT_NE(inverse, nullptr) << c.what;
            break;
        case EVerdict::kNothing:
            EXPECT_EQ(m.GetStatus(), 1) << c.what;
            EXPECT_EQ(inverse, nullptr) << c.what;
            break;
        }
        // The setup check asks the same question and leaves the status alone.
        CSquareMatrix again = Make(c.a);
        EXPECT_EQ(again.IsInvertible(), c.verdict == EVerdict::kInverse) << c.what;
        EXPECT_EQ(again.GetStatus(), 0) << c.what;
    }
}

TEST(SquareMatrix, StatusOnceSetStopsInversionAndIsInvertibleRestoresIt)
{
    CSquareMatrix good = Make({{4, 2}, {2, 3}});
    good.SetStatus(1);
    EXPECT_EQ(good.Invert(), nullptr);
    EXPECT_FALSE(good.IsInvertible());
    EXPECT_EQ(good.GetStatus(), 1);

    CSquareMatrix bad = Make({{1, 2}, {2, 4}});
    bad.SetStatus(2);
    EXPECT_FALSE(bad.IsInvertible());
    EXPECT_EQ(bad.GetStatus(), 2);
}

TEST(SquareMatrix, DeterminantReadsTheUpperTriangleAndIsZeroForAZeroFactor)
{
    struct Case { Rows a; double det; };
    const Case cases[] = {
        {{{4, 2}, {2, 3}}, 8.0},
        {{{4, 2}, {-99, 3}}, 8.0},  // the lower triangle is not read
        {{{1, 2}, {2, 4}}, 0.0},
        {{{0, 1}, {1, 5}}, 0.0},  // an exactly zero first factor
        {{{-1, 0}, {0, 3}}, -3.0},
        {{{1e6, 0, 0}, {0, 1e6, 0}, {0, 0, 1e6}}, 1e18},
    };
    for (const auto& c : cases) {
        CSquareMatrix m = Make(c.a);
        EXPECT_DOUBLE_EQ(m.Determinant(), c.det);
    }
}

TEST(SquareMatrix, SmallPivotsOfALargeMatrixAreNotMistakenForSingular)
{
    // 40 pivots of 1e-9: the determinant 1e-360 is below the smallest double.
    const int n = 40;
    CSquareMatrix m(n);
    for (int i = 0; i < n; ++i) m[i][i] = 1e-9;
    const std::unique_ptr<CSquareMatrix> inverse = m.Invert();
    ASSERT_NE(inverse, nullptr);
    EXPECT_EQ(m.GetStatus(), 0);
    EXPECT_NEAR((*inverse)[7][7], 1e9, 1e-3);
}
