#include "core/util/symmetric_factorisation.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using Rows = std::vector<std::vector<double>>;

CSymmetricFactorisation Factor(const Rows& rows)
{
    const int n = static_cast<int>(rows.size());
    std::vector<double> a;
    for (const auto& row : rows) a.insert(a.end(), row.begin(), row.end());
    return CSymmetricFactorisation(a, n);
}
} // namespace

TEST(SymmetricFactorisation, InvertsPositiveDefiniteMatrices)
{
    struct Case { Rows a, inverse; };
    const Case cases[] = {
        {{{4, 2}, {2, 3}}, {{0.375, -0.25}, {-0.25, 0.5}}},
        {{{2}}, {{0.5}}},
        {{{4, 12, -16}, {12, 37, -43}, {-16, -43, 98}},
         {{49.361111111111, -13.555555555556, 2.111111111111},
          {-13.555555555556, 3.777777777778, -0.555555555556},
          {2.111111111111, -0.555555555556, 0.111111111111}}},
    };
    for (const auto& c : cases) {
        const CSymmetricFactorisation f = Factor(c.a);
        ASSERT_FALSE(f.IsSingular());
        for (size_t r = 0; r < c.a.size(); ++r)
            for (size_t col = 0; col < c.a.size(); ++col)
                EXPECT_NEAR(f.InverseAt(static_cast<int>(r), static_cast<int>(col)), c.inverse[r][col], 1e-9)
                    << r << "," << col;
    }
}

TEST(SymmetricFactorisation, RefusesSingularAndFailedPivotMatrices)
{
    struct Case { const char* what; Rows a; };
    const Case cases[] = {
        {"rank one", {{1, 2}, {2, 4}}},
        {"all zero", {{0, 0}, {0, 0}}},
        {"negative first pivot though invertible", {{-1, 0}, {0, 1}}},
        {"tiny first pivot", {{1e-15, 0}, {0, 1}}},
        {"negative second pivot of an indefinite matrix", {{1, 2}, {2, 1}}},
        {"last pivot negative", {{1, 0, 0}, {0, 1, 0}, {0, 0, -2}}},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        const CSymmetricFactorisation f = Factor(c.a);
        EXPECT_TRUE(f.IsSingular()) << c.what;
        EXPECT_TRUE(f.Inverse().empty()) << c.what << ": no inverse to use by mistake";
    }
}

TEST(SymmetricFactorisation, InaccurateInverseFailsTheCheck)
{
    // Hilbert matrices: every pivot stays above 1e-14 up to n = 10, but from n = 10 on the
    // rounding errors push the sum of squares of X.A - I above 1e-6.
    struct Case { int n; bool accepted; };
    const Case cases[] = {{8, true}, {9, true}, {10, false}, {11, false}};
    for (const auto& c : cases) {
        std::vector<double> a(static_cast<size_t>(c.n) * c.n);
        for (int r = 0; r < c.n; ++r)
            for (int col = 0; col < c.n; ++col) a[static_cast<size_t>(r) * c.n + col] = 1.0 / (r + col + 1);
        const CSymmetricFactorisation f(a, c.n);
        EXPECT_GT(f.Pivot(c.n - 1), 1e-14) << c.n;
        EXPECT_EQ(!f.IsSingular(), c.accepted) << c.n;
    }
}

TEST(SymmetricFactorisation, ReadsOnlyTheUpperTriangle)
{
    // The fits fill the upper triangle of their normal equations; whatever is below is ignored.
    const CSymmetricFactorisation f = Factor({{4, 2}, {-99, 3}});
    ASSERT_FALSE(f.IsSingular());
    EXPECT_NEAR(f.InverseAt(1, 0), -0.25, 1e-12);
    EXPECT_NEAR(f.InverseAt(0, 1), -0.25, 1e-12);
}

TEST(SymmetricFactorisation, DeterminantIsProductOfPivotsAndZeroForZeroPivot)
{
    struct Case { Rows a; double det; };
    const Case cases[] = {
        {{{4, 2}, {2, 3}}, 8.0},
        {{{1, 2}, {2, 4}}, 0.0},
        {{{0, 1}, {1, 5}}, 0.0},  // an exactly zero first factor
        {{{-1, 0}, {0, 3}}, -3.0},
        {{{1e6, 0, 0}, {0, 1e6, 0}, {0, 0, 1e6}}, 1e18},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Factor(c.a).Determinant(), c.det);
}

TEST(SymmetricFactorisation, SmallPivotsOfALargeMatrixAreNotMistakenForSingular)
{
    // 40 pivots of 1e-9: the determinant 1e-360 is below the smallest double.
    const int n = 40;
    std::vector<double> a(static_cast<size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i) a[static_cast<size_t>(i) * n + i] = 1e-9;
    const CSymmetricFactorisation f(a, n);
    ASSERT_FALSE(f.IsSingular());
    EXPECT_NEAR(f.InverseAt(7, 7), 1e9, 1e-3);
}
