// The inversion against the plain Gauss-Jordan elimination on full rows: every bit of the result, the signs
// of its zeros included, on dense, sparse and block matrices with row swaps and negative pivots.
#include "calc/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {
// The elimination as it reads: full rows of A and I in every step.
bool PlainInvert(int n, std::vector<double>& m) {
    std::vector<double> a = m, inv(static_cast<size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i) inv[static_cast<size_t>(i) * n + i] = 1.0;
    auto at = [n](std::vector<double>& v, int r, int c) -> double& { return v[static_cast<size_t>(r) * n + c]; };
    for (int q = 0; q < n; ++q) {
        int p = -1;
        double best = 0;
        for (int r = q; r < n; ++r) {
            const double v = std::fabs(at(a, r, q));
            if (v != 0.0 && v > best) {
                p = r;
                best = v;
            }
        }
        if (p < 0 || !std::isfinite(at(a, p, q))) return false;
        if (p != q)
            for (int c = 0; c < n; ++c) {
                std::swap(at(a, q, c), at(a, p, c));
                std::swap(at(inv, q, c), at(inv, p, c));
            }
        const double f = 1.0 / at(a, q, q);
        if (!std::isfinite(f)) return false;
        for (int c = 0; c < n; ++c) {
            at(a, q, c) *= f;
            at(inv, q, c) *= f;
        }
        for (int r = 0; r < n; ++r) {
            if (r == q) continue;
            const double e = at(a, r, q);
            if (e == 0.0) continue;
            for (int c = 0; c < n; ++c) {
                at(a, r, c) -= at(a, q, c) * e;
                at(inv, r, c) -= at(inv, q, c) * e;
            }
        }
    }
    for (double v : inv)
        if (!std::isfinite(v)) return false;
    m = inv;
    return true;
}

uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
}  // namespace

TEST(MatrixBits, InversionGivesTheBitsOfThePlainElimination) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> value(-10, 10);
    int inverted = 0, zerosWithSign = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const int n = 1 + trial % 23;
        const int kind = trial % 4;  // 0 dense, 1 sparse, 2 two blocks, 3 sparse with zero diagonal
        std::vector<double> m(static_cast<size_t>(n) * n, 0.0);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                const bool blockOff = kind == 2 && ((r < n / 2) != (c < n / 2));
                const bool keep = kind == 0 || (!blockOff && (kind == 2 || rng() % 3 == 0));
                if (keep && !(kind == 3 && r == c)) m[static_cast<size_t>(r) * n + c] = value(rng);
            }
        if (kind != 3)
            for (int i = 0; i < n; ++i) m[static_cast<size_t>(i) * n + i] += 25 * ((rng() % 2) ? 1 : -1);
        std::vector<double> expected = m;
        TMatrixClass mat(n);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) mat.Set(r, c, m[static_cast<size_t>(r) * n + c]);
        const bool ok = PlainInvert(n, expected);
        ASSERT_EQ(mat.InvertMatrix(), ok) << "trial " << trial;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                const double want = ok ? expected[static_cast<size_t>(r) * n + c] : m[static_cast<size_t>(r) * n + c];
                ASSERT_EQ(Bits(mat.Get(r, c)), Bits(want)) << "trial " << trial << " at " << r << "," << c;
                zerosWithSign += ok && want == 0.0 && std::signbit(want);
            }
        inverted += ok;
    }
    EXPECT_GT(inverted, 200);
    EXPECT_GT(zerosWithSign, 0);  // the cases do reach negative zeros
}
