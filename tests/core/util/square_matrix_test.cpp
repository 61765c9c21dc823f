#include "core/util/square_matrix.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
using Rows = std::vector<std::vector<double>>;

std::unique_ptr<CSquareMatrix> Make(const Rows& rows)
{
    auto m = std::make_unique<CSquareMatrix>(static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows.size(); ++c) (*m)[r][c] = rows[r][c];
    return m;
}
} // namespace

TEST(SquareMatrix, InvertsPositiveDefiniteMatrices)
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
        CTestSandbox box;
        auto m = Make(c.a);
        std::unique_ptr<CSquareMatrix> inv(m->Invert());
        ASSERT_NE(inv, nullptr);
        EXPECT_EQ(m->GetStatus(), 0);
        for (size_t r = 0; r < c.a.size(); ++r)
            for (size_t col = 0; col < c.a.size(); ++col)
                EXPECT_NEAR((*inv)[r][col], c.inverse[r][col], 1e-9) << r << "," << col;
        EXPECT_TRUE(box.recorder.events.empty());
    }
}

TEST(SquareMatrix, RefusesSingularAndFailedPivotMatrices)
{
    struct Case { const char* what; Rows a; };
    const Case cases[] = {
        {"rank one", {{1, 2}, {2, 4}}},
        {"all zero", {{0, 0}, {0, 0}}},
        {"negative first pivot though invertible", {{-1, 0}, {0, 1}}},
        {"tiny first pivot", {{1e-15, 0}, {0, 1}}},
        {"negative second pivot of an indefinite matrix", {{1, 2}, {2, 1}}},
        {"last pivot negative", {{1, 0, 0}, {0, 1, 0}, {0, 0, -2}}},
    };
    for (const auto& c : cases) {
        CTestSandbox box;
        auto m = Make(c.a);
        std::unique_ptr<CSquareMatrix> inv(m->Invert());
        // A result may come back when a substitution pivot fails; it must not be used.
        EXPECT_EQ(m->GetStatus(), 1) << c.what;
        EXPECT_FALSE(inv && m->GetStatus() == 0) << c.what;
        EXPECT_TRUE(box.recorder.events.empty()) << c.what;
    }
}

TEST(SquareMatrix, InaccurateInverseFailsTheCheck)
{
    // Hilbert matrices: every pivot stays above 1e-14 up to n = 10, but from n = 10 on the
    // rounding errors push the sum of squares of X.A - I above 1e-6.
    struct Case { int n; bool accepted; };
    const Case cases[] = {{8, true}, {9, true}, {10, false}, {11, false}};
    for (const auto& c : cases) {
        CSquareMatrix m(c.n);
        for (int r = 0; r < c.n; ++r)
            for (int col = 0; col < c.n; ++col) m[r][col] = 1.0 / (r + col + 1);
        std::unique_ptr<CSquareMatrix> inv(m.Invert());
        EXPECT_GT(m.UpperRow(c.n - 1)[c.n - 1], 1e-14) << c.n;
        EXPECT_EQ(inv != nullptr, c.accepted) << c.n;
        EXPECT_EQ(m.GetStatus(), c.accepted ? 0 : 1) << c.n;
    }
}

TEST(SquareMatrix, StatusOnceSetStopsInversionAndIsInvertibleRestoresIt)
{
    auto good = Make({{4, 2}, {2, 3}});
    EXPECT_TRUE(good->IsInvertible());
    EXPECT_EQ(good->GetStatus(), 0);

    auto bad = Make({{1, 2}, {2, 4}});
    EXPECT_FALSE(bad->IsInvertible());
    EXPECT_EQ(bad->GetStatus(), 0);

    good->SetStatus(1);
    EXPECT_EQ(std::unique_ptr<CSquareMatrix>(good->Invert()), nullptr);
    EXPECT_FALSE(good->IsInvertible());
    EXPECT_EQ(good->GetStatus(), 1);
}

TEST(SquareMatrix, DeterminantIsProductOfPivotsAndZeroForZeroPivot)
{
    struct Case { Rows a; double det; };
    const Case cases[] = {
        {{{4, 2}, {2, 3}}, 8.0},
        {{{1, 2}, {2, 4}}, 0.0},
        {{{0, 1}, {1, 5}}, 0.0},  // an exactly zero first factor
        {{{-1, 0}, {0, 3}}, -3.0},
        {{{1e6, 0, 0}, {0, 1e6, 0}, {0, 0, 1e6}}, 1e18},
    };
    for (const auto& c : cases) {
        auto m = Make(c.a);
        EXPECT_DOUBLE_EQ(m->Determinant(), c.det);
    }
}

TEST(SquareMatrix, SmallPivotsOfALargeMatrixAreNotMistakenForSingular)
{
    // 40 pivots of 1e-9: the determinant 1e-360 is below the smallest double.
    const int n = 40;
    CSquareMatrix m(n);
    for (int i = 0; i < n; ++i) m[i][i] = 1e-9;
    std::unique_ptr<CSquareMatrix> inv(m.Invert());
    ASSERT_NE(inv, nullptr);
    EXPECT_EQ(m.GetStatus(), 0);
    EXPECT_NEAR((*inv)[7][7], 1e9, 1e-3);
}
