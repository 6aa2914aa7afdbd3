// Matrix inversion: pivoting, singular and non-finite matrices; the sparse factorisation against it on
// grids, cliques, arrows and forests, and its refusal of what is not positive definite.
#include "calc/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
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

namespace {
// Symmetric test matrices by their lower triangle, dense, with the pattern that the non-zeros make.
struct DenseSymmetric {
    int n = 0;
    std::vector<double> a;  // row-major, both triangles
    double& at(int r, int c) { return a[static_cast<size_t>(r) * n + c]; }
};

// Couples i and j with a random weight in both triangles.
void Couple(DenseSymmetric& m, int i, int j, std::mt19937& rng) {
    if (i == j) return;
    const double v = std::uniform_real_distribution<double>(-1, 1)(rng);
    m.at(i, j) = m.at(j, i) = v;
}

// The diagonal as the row's absolute sum and a little more: positive definite.
void MakeDominant(DenseSymmetric& m, std::mt19937& rng) {
    for (int i = 0; i < m.n; ++i) {
        double sum = 0;
        for (int j = 0; j < m.n; ++j)
            if (j != i) sum += std::fabs(m.at(i, j));
        m.at(i, i) = sum + std::uniform_real_distribution<double>(0.1, 1)(rng);
    }
}

// A grid of floors x columns cells, two unknowns a cell, each coupled to the other one of its cell and to
// both of each neighbouring cell: the shape of a building's loop matrix.
DenseSymmetric Grid(int floors, int columns, std::mt19937& rng) {
    DenseSymmetric m{2 * floors * columns, {}};
    m.a.assign(static_cast<size_t>(m.n) * m.n, 0.0);
    auto cell = [columns](int f, int c) { return 2 * (f * columns + c); };
    for (int f = 0; f < floors; ++f)
        for (int c = 0; c < columns; ++c) {
            const int here = cell(f, c);
            Couple(m, here, here + 1, rng);
            for (const auto& [df, dc] : {std::pair{1, 0}, std::pair{0, 1}}) {
                if (f + df >= floors || c + dc >= columns) continue;
                const int there = cell(f + df, c + dc);
                for (int a = 0; a < 2; ++a)
                    for (int b = 0; b < 2; ++b) Couple(m, here + a, there + b, rng);
            }
        }
    return m;
}

// n unknowns with random sparse couplings (about `perColumn` each), a dense clique of `clique` unknowns
// spread over the order, `dense` last unknowns coupled to all (an arrow) and `isolated` unknowns coupled
// to none.
DenseSymmetric Random(int n, int perColumn, int clique, int dense, int isolated, std::mt19937& rng) {
    DenseSymmetric m{n, {}};
    m.a.assign(static_cast<size_t>(n) * n, 0.0);
    const int coupled = n - isolated;
    for (int j = 0; j < coupled; ++j)
        for (int k = 0; k < perColumn; ++k) Couple(m, j, static_cast<int>(rng() % coupled), rng);
    std::vector<int> members;
    for (int k = 0; k < clique; ++k) members.push_back(static_cast<int>(rng() % coupled));
    for (const int i : members)
        for (const int j : members) Couple(m, i, j, rng);
    for (int i = coupled - dense; i < coupled; ++i)
        for (int j = 0; j < coupled; ++j) Couple(m, i, j, rng);
    return m;
}

std::unique_ptr<TSymmetricMatrix> MakeSymmetric(const DenseSymmetric& m) { return MakeSymmetric(m.n, m.a); }
}  // namespace

TEST(SymmetricMatrix, FactorisesGridsCliquesAndArrowsAsTheDenseEliminationSolves) {
    struct Case {
        const char* name;
        std::function<DenseSymmetric(std::mt19937&)> make;
    };
    const Case cases[] = {
        {"grid 3x5", [](std::mt19937& rng) { return Grid(3, 5, rng); }},
        {"grid 7x11", [](std::mt19937& rng) { return Grid(7, 11, rng); }},
        {"grid 12x4", [](std::mt19937& rng) { return Grid(12, 4, rng); }},
        {"sparse", [](std::mt19937& rng) { return Random(90, 2, 0, 0, 0, rng); }},
        {"sparse with a clique of 5", [](std::mt19937& rng) { return Random(70, 1, 5, 0, 0, rng); }},
        {"sparse with a clique of 13", [](std::mt19937& rng) { return Random(80, 1, 13, 0, 3, rng); }},
        {"sparse with a clique of 30", [](std::mt19937& rng) { return Random(100, 2, 30, 0, 0, rng); }},
        {"arrow of 3 dense rows", [](std::mt19937& rng) { return Random(60, 1, 0, 3, 0, rng); }},
        {"arrow of 9 dense rows and a clique", [](std::mt19937& rng) { return Random(120, 1, 17, 9, 0, rng); }},
        {"dense", [](std::mt19937& rng) { return Random(37, 0, 0, 37, 0, rng); }},
        {"forest and isolated unknowns", [](std::mt19937& rng) { return Random(50, 1, 0, 0, 20, rng); }},
    };
    std::mt19937 rng(11);
    for (const Case& c : cases) {
        DenseSymmetric m = c.make(rng);
        MakeDominant(m, rng);
        const auto sparse = MakeSymmetric(m);
        TMatrixClass inverse = Make(m.n, m.a);
        ASSERT_TRUE(inverse.InvertMatrix()) << c.name;
        // Twice: the second factorisation, with other values on the same pattern, reuses the analysis.
        for (int round = 0; round < 2; ++round) {
            if (round == 1) {
                for (int i = 0; i < m.n; ++i) m.at(i, i) *= 1.5;
                for (int i = 0; i < m.n; ++i) sparse->Set(i, i, m.at(i, i));
                inverse = Make(m.n, m.a);
                ASSERT_TRUE(inverse.InvertMatrix()) << c.name;
            }
            ASSERT_TRUE(sparse->Factorize()) << c.name << " round " << round;
            std::vector<double> b(m.n), x;
            for (int i = 0; i < m.n; ++i) b[i] = std::uniform_real_distribution<double>(-10, 10)(rng);
            ASSERT_TRUE(sparse->Solve(b, x)) << c.name;
            for (int r = 0; r < m.n; ++r) {
                double expected = 0;
                for (int k = 0; k < m.n; ++k) expected += inverse.Get(r, k) * b[k];
                ASSERT_NEAR(x[r], expected, 1e-10 * (1 + std::fabs(expected)))
                    << c.name << " round " << round << " row " << r;
            }
        }
    }
}

TEST(SymmetricMatrix, RefusesAPivotThatIsNotPositiveWhereverItFalls) {
    std::mt19937 rng(5);
    auto ones = [](int n, double diagonal) {
        DenseSymmetric m{n, std::vector<double>(static_cast<size_t>(n) * n, 1.0)};
        for (int i = 0; i < n; ++i) m.at(i, i) = diagonal;
        return m;
    };
    struct Case {
        const char* name;
        std::function<DenseSymmetric()> make;
    };
    const Case cases[] = {
        // The pivots of ones - 0.5 I go negative at the second column of the dense block.
        {"a clique of 12 that is indefinite", [&] { return ones(12, 0.5); }},
        // All ones: the second pivot is exactly 0.
        {"a singular clique of 9", [&] { return ones(9, 1.0); }},
        {"a negative diagonal inside a grid",
         [&] {
             DenseSymmetric m = Grid(6, 7, rng);
             MakeDominant(m, rng);
             m.at(41, 41) = -1;
             return m;
         }},
        // L D L^T of a dense unit lower L with one pivot of -1e-3 among ones: a small negative
        // eigenvalue that only shows after the updates of many columns.
        {"a dense block with one small negative pivot",
         [&] {
             const int n = 21;
             std::vector<double> l(static_cast<size_t>(n) * n, 0.0), d(n, 1.0);
             auto L = [&](int r, int c) -> double& { return l[static_cast<size_t>(r) * n + c]; };
             d[n - 3] = -1e-3;
             for (int r = 0; r < n; ++r) {
                 L(r, r) = 1;
                 for (int c = 0; c < r; ++c) L(r, c) = std::uniform_real_distribution<double>(-0.3, 0.3)(rng);
             }
             DenseSymmetric m{n, std::vector<double>(static_cast<size_t>(n) * n, 0.0)};
             for (int r = 0; r < n; ++r)
                 for (int c = 0; c < n; ++c)
                     for (int k = 0; k < n; ++k) m.at(r, c) += L(r, k) * d[k] * L(c, k);
             return m;
         }},
    };
    for (const Case& c : cases) {
        DenseSymmetric m = c.make();
        const auto sparse = MakeSymmetric(m);
        EXPECT_FALSE(sparse->Factorize()) << c.name;
        std::vector<double> x;
        EXPECT_FALSE(sparse->Solve(std::vector<double>(m.n, 1.0), x)) << c.name;
        // Made positive definite, the same pattern factorises and solves as if it were the first time.
        MakeDominant(m, rng);
        for (int i = 0; i < m.n; ++i) sparse->Set(i, i, m.at(i, i));
        ASSERT_TRUE(sparse->Factorize()) << c.name;
        ASSERT_TRUE(sparse->Solve(std::vector<double>(m.n, 1.0), x)) << c.name;
        for (int r = 0; r < m.n; ++r) {
            double sum = 0;
            for (int k = 0; k < m.n; ++k) sum += m.at(r, k) * x[k];
            EXPECT_NEAR(sum, 1.0, 1e-10) << c.name << " row " << r;
        }
    }
}
