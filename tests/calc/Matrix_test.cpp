// Matrix inversion: pivoting, singular and non-finite matrices.
#include "calc/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {
TMatrixClass Make(int n, const std::vector<double>& v) {
    TMatrixClass m(n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) m.Set(r, c, v[static_cast<size_t>(r) * n + c]);
    return m;
}
void ExpectMatrix(const TMatrixClass& m, const std::vector<double>& v) {
    for (int r = 0; r < m.Order(); ++r)
        for (int c = 0; c < m.Order(); ++c) EXPECT_NEAR(m.Get(r, c), v[static_cast<size_t>(r) * m.Order() + c], 1e-12);
}
}  // namespace

TEST(Matrix, InvertsRegularMatrices) {
    struct Case {
        int n;
        std::vector<double> a, inverse;
    };
    const Case cases[] = {
        {0, {}, {}},
        {1, {4}, {0.25}},
        {2, {1, 0, 0, 1}, {1, 0, 0, 1}},
        {2, {0, 2, 4, 0}, {0, 0.25, 0.5, 0}},          // zero diagonal: needs a row swap
        {2, {2, 1, 1, 1}, {1, -1, -1, 2}},
        {3, {2, 0, 0, 0, 0, 3, 0, 1, 0}, {0.5, 0, 0, 0, 0, 1, 0, 1.0 / 3, 0}},
    };
    for (const auto& c : cases) {
        TMatrixClass m = Make(c.n, c.a);
        ASSERT_TRUE(m.InvertMatrix()) << c.n;
        ExpectMatrix(m, c.inverse);
    }
}

TEST(Matrix, PivotIsTheLargestUpperCandidate) {
    TMatrixClass m = Make(3, {0, 0, 0, -5, 0, 0, 5, 0, 0});
    EXPECT_EQ(m.FindPivot(0), 1);
    EXPECT_EQ(m.FindPivot(1), -1);
}

TEST(Matrix, FailedInversionLeavesTheMatrixUntouched) {
    const std::vector<double> singular = {1, 2, 2, 4};
    const std::vector<double> zeroColumn = {0, 1, 0, 1};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> notFinite = {nan, 1, 1, 1};
    for (const auto& v : {singular, zeroColumn, notFinite}) {
        TMatrixClass m = Make(2, v);
        EXPECT_FALSE(m.InvertMatrix());
        for (int i = 0; i < 4; ++i) {
            const double got = m.Get(i / 2, i % 2), want = v[static_cast<size_t>(i)];
            EXPECT_TRUE(got == want || (std::isnan(got) && std::isnan(want)));
        }
    }
}
