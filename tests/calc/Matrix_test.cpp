// Matrix inversion: pivoting, singular and non-finite matrices; the sparse factorisation against it.
#include "calc/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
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

namespace {
// A symmetric matrix of the dense values (read from the lower triangle), its pattern the non-zeros.
std::unique_ptr<TSymmetricMatrix> MakeSymmetric(int n, const std::vector<double>& v) {
    std::vector<std::vector<int32_t>> pattern(n);
    for (int c = 0; c < n; ++c)
        for (int r = c + 1; r < n; ++r)
            if (v[static_cast<size_t>(r) * n + c] != 0) pattern[c].push_back(r);
    auto m = std::make_unique<TSymmetricMatrix>(n, pattern);
    for (int c = 0; c < n; ++c) {
        EXPECT_TRUE(m->Set(c, c, v[static_cast<size_t>(c) * n + c]));
        for (const int32_t r : pattern[c]) EXPECT_TRUE(m->Set(r, c, v[static_cast<size_t>(r) * n + c]));
    }
    return m;
}
}  // namespace

TEST(SymmetricMatrix, SolvesAndInvertsAsTheDenseEliminationDoes) {
    struct Case {
        int n;
        std::vector<double> a;
    };
    const Case cases[] = {
        {1, {4}},
        {2, {2, -1, -1, 3}},
        // A loop matrix: each loop shares a section with its neighbours only.
        {4, {4, -1, 0, -2, -1, 5, -1, 0, 0, -1, 6, -3, -2, 0, -3, 7}},
    };
    for (const Case& c : cases) {
        const auto sparse = MakeSymmetric(c.n, c.a);
        ASSERT_TRUE(sparse->Factorize()) << c.n;
        TMatrixClass dense = Make(c.n, c.a);
        ASSERT_TRUE(dense.InvertMatrix());
        std::vector<double> b(c.n), x;
        for (int i = 0; i < c.n; ++i) b[i] = 1.0 + i;
        ASSERT_TRUE(sparse->Solve(b, x));
        for (int r = 0; r < c.n; ++r) {
            double expected = 0;
            for (int k = 0; k < c.n; ++k) expected += dense.Get(r, k) * b[k];
            EXPECT_NEAR(x[r], expected, 1e-12) << c.n << " row " << r;
        }
        const TMatrixClass fromFactors = sparse->Inverse();
        for (int r = 0; r < c.n; ++r)
            for (int k = 0; k < c.n; ++k) EXPECT_NEAR(fromFactors.Get(r, k), dense.Get(r, k), 1e-12);
        // A second factorisation with new values reuses the analysis and gives the new solution.
        for (int i = 0; i < c.n; ++i) sparse->Set(i, i, 2 * sparse->Get(i, i));
        ASSERT_TRUE(sparse->Factorize());
        std::vector<double> y;
        ASSERT_TRUE(sparse->Solve(b, y));
        for (int r = 0; r < c.n; ++r) {
            double sum = 0;
            for (int k = 0; k < c.n; ++k) sum += sparse->Get(r, k) * y[k];
            EXPECT_NEAR(sum, b[r], 1e-12) << c.n << " row " << r;
        }
    }
}

TEST(SymmetricMatrix, HoldsOnePlaceForAnElementAndItsMirror) {
    // Column 0 names row 2, column 2 names row 0 again: one place, the diagonal always in the pattern.
    TSymmetricMatrix m(3, {{2}, {}, {0}});
    EXPECT_EQ(m.PatternSize(), 4u);
    EXPECT_EQ(m.Place(0, 2), m.Place(2, 0));
    EXPECT_GE(m.Place(1, 1), 0);
    EXPECT_TRUE(m.Set(0, 2, 5));
    EXPECT_EQ(m.Get(2, 0), 5);
    EXPECT_FALSE(m.Set(1, 0, 3));
    EXPECT_EQ(m.Get(0, 1), 0);
    EXPECT_EQ(m.Place(3, 0), -1);
    m.Values()[m.Place(1, 1)] = 2;
    EXPECT_EQ(m.Get(1, 1), 2);
    m.SetZero();
    EXPECT_EQ(m.Get(0, 2), 0);
    TSymmetricMatrix empty(0, {});
    EXPECT_TRUE(empty.Factorize());
}

TEST(SymmetricMatrix, RefusesSingularIndefiniteAndNonFiniteMatrices) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> refused[] = {
        {1, 2, 2, 4},     // singular
        {0, 0, 0, 1},     // a zero pivot
        {1, 2, 2, 1},     // indefinite: a negative pivot
        {-1, 0, 0, -2},   // negative definite
        {nan, 1, 1, 1},
    };
    for (const std::vector<double>& v : refused) {
        const auto m = MakeSymmetric(2, v);
        EXPECT_FALSE(m->Factorize()) << v[0] << " " << v[1] << " " << v[3];
        std::vector<double> x;
        EXPECT_FALSE(m->Solve({1, 1}, x));
        // A refused factorisation leaves nothing behind: new values factorise and solve as if first.
        m->Set(0, 0, 2);
        m->Set(1, 1, 4);
        if (v[1] != 0) m->Set(1, 0, 1);
        ASSERT_TRUE(m->Factorize());
        ASSERT_TRUE(m->Solve({1, 1}, x));
        const double off = v[1] != 0 ? 1 : 0;
        EXPECT_NEAR(2 * x[0] + off * x[1], 1, 1e-12);
        EXPECT_NEAR(off * x[0] + 4 * x[1], 1, 1e-12);
    }
}
