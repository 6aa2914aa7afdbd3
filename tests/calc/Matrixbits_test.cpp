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
    for (int trial = 0; trial < 1400; ++trial) {
        const int n = 1 + trial % 41;
        // 0 dense, 1 sparse, 2 two blocks, 3 sparse with zero diagonal, 4 lower and 5 upper triangular, 6 three
        // blocks with their rows shuffled: the last three leave many exact zeros in the inverse.
        // 7 small whole numbers, which cancel exactly.
        const int kind = trial % 8;
        std::vector<double> m(static_cast<size_t>(n) * n, 0.0);
        auto block = [n](int i) { return 3 * i / n; };
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                bool keep = true;
                switch (kind) {
                case 1: case 3: keep = rng() % 3 == 0; break;
                case 2: keep = (r < n / 2) == (c < n / 2); break;
                case 4: keep = c <= r; break;
                case 5: keep = c >= r; break;
                case 6: keep = block(r) == block(c) && rng() % 2 == 0; break;
                default: break;
                }
                if (keep && !(kind == 3 && r == c)) m[static_cast<size_t>(r) * n + c] = value(rng);
                if (kind == 7) m[static_cast<size_t>(r) * n + c] = static_cast<double>(static_cast<int>(rng() % 7) - 3) * (rng() % 2);
            }
        if (kind != 3 && kind != 7)
            for (int i = 0; i < n; ++i) m[static_cast<size_t>(i) * n + i] += 25 * ((rng() % 2) ? 1 : -1);
        if (kind == 6)
            for (int r = n - 1; r > 0; --r) {
                const int o = static_cast<int>(rng() % (r + 1));
                for (int c = 0; c < n; ++c) std::swap(m[static_cast<size_t>(r) * n + c], m[static_cast<size_t>(o) * n + c]);
            }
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
    EXPECT_GT(inverted, 1000);
    EXPECT_GT(zerosWithSign, 0);  // the cases do reach negative zeros
}
