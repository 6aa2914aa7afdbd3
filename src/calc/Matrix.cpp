// The dense matrix: Gauss-Jordan inversion on a working copy, the matrix replaced only when the inversion
// succeeded.
//
// The elimination is the classic one on A and a matrix I that starts as the identity: for each column q
// the pivot row is swapped up, scaled by 1 / A(q,q), and subtracted from every row with a non-zero element
// in column q. The work is cut without changing a single bit of the result:
//  - A's columns up to q are never read again after step q (only I becomes the result), so A's row
//    operations run over the columns after q;
//  - a column of I holds nothing but zeros until the step at which its row becomes the pivot row. Its zeros
//    still carry signs that the arithmetic would give them (scaling by a negative factor makes -0, and
//    -0 - (+0) stays -0), and those signs show in the result where an element stays zero. Each row keeps
//    the one sign its untouched zeros share; when the column joins, it is written out with that sign. The
//    joined columns are kept side by side in the order they joined, so I's row operations run over one
//    contiguous block, which the compiler vectorizes (elementwise, so every result is the same).
#include "calc/Matrix.h"

#include <Eigen/SparseCore>
#include <Eigen/OrderingMethods>
#include <Eigen/SparseLU>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace {
#if defined(__GNUC__) && !defined(__clang__)
#define VISTREL_VECTORIZE __attribute__((optimize("tree-vectorize", "vect-cost-model=cheap")))
#else
#define VISTREL_VECTORIZE
#endif

// dst[i] -= src[i] * e
VISTREL_VECTORIZE void SubtractScaled(double* __restrict dst, const double* __restrict src, double e, int count) {
    for (int i = 0; i < count; ++i) dst[i] -= src[i] * e;
}

VISTREL_VECTORIZE void Scale(double* __restrict row, double f, int count) {
    for (int i = 0; i < count; ++i) row[i] *= f;
}

void SwapRanges(double* a, double* b, int count) {
    for (int i = 0; i < count; ++i) std::swap(a[i], b[i]);
}
}  // namespace

TMatrixClass::TMatrixClass(int n) : n_(n < 0 ? 0 : n), data_(static_cast<size_t>(n_) * n_, 0.0) {}

void TMatrixClass::SwapRows(int r1, int r2) {
    for (int c = 0; c < n_; ++c) std::swap(data_[static_cast<size_t>(r1) * n_ + c], data_[static_cast<size_t>(r2) * n_ + c]);
}

void TMatrixClass::ScaleRow(int row, double factor) {
    for (int c = 0; c < n_; ++c) data_[static_cast<size_t>(row) * n_ + c] *= factor;
}

void TMatrixClass::SubtractRow(int row, int sourceRow, double factor) {
    for (int c = 0; c < n_; ++c)
        data_[static_cast<size_t>(row) * n_ + c] -= data_[static_cast<size_t>(sourceRow) * n_ + c] * factor;
}

int TMatrixClass::FindPivot(int col) const {
    int best = -1;
    double bestAbs = 0.0;
    for (int r = col; r < n_; ++r) {
        const double a = std::fabs(Get(r, col));
        if (a != 0.0 && a > bestAbs) {
            best = r;
            bestAbs = a;
        }
    }
    return best;
}

bool TMatrixClass::InvertMatrix() {
    const int n = n_;
    const size_t stride = static_cast<size_t>(n);
    TMatrixClass a = *this;
    std::vector<double> inv(stride * stride, 0.0);  // I, its columns in the order they joined
    std::vector<int> joinedColumn(stride);          // position in inv -> column of the result
    std::vector<int> unitColumn(stride);            // the column of each row's 1 in the starting identity
    std::iota(unitColumn.begin(), unitColumn.end(), 0);
    std::vector<char> zerosNegative(stride, 0);     // the sign of a row's zeros in the columns not joined yet
    auto A = [&](int r) { return &a.data_[static_cast<size_t>(r) * stride]; };
    auto I = [&](int r) { return &inv[static_cast<size_t>(r) * stride]; };

    for (int q = 0; q < n; ++q) {
        const int p = a.FindPivot(q);
        if (p < 0 || !std::isfinite(A(p)[q])) return false;
        if (p != q) {
            SwapRanges(A(q) + q, A(p) + q, n - q);
            SwapRanges(I(q), I(p), q);
            std::swap(unitColumn[q], unitColumn[p]);
            std::swap(zerosNegative[q], zerosNegative[p]);
        }
        // The pivot row's unit column joins at position q.
        joinedColumn[q] = unitColumn[q];
        for (int r = 0; r < n; ++r) I(r)[q] = r == q ? 1.0 : (zerosNegative[r] ? -0.0 : 0.0);

        const double f = 1.0 / A(q)[q];
        if (!std::isfinite(f)) return false;
        Scale(A(q) + q + 1, f, n - q - 1);
        Scale(I(q), f, q + 1);
        if (f < 0) zerosNegative[q] = !zerosNegative[q];

        for (int r = 0; r < n; ++r) {
            if (r == q) continue;
            const double e = A(r)[q];
            if (e == 0.0) continue;
            // A factor that is no finite number leaves the result non-finite: the inversion fails.
            if (!std::isfinite(e)) return false;
            SubtractScaled(A(r) + q + 1, A(q) + q + 1, e, n - q - 1);
            SubtractScaled(I(r), I(q), e, q + 1);
            // (+-0) - (+-0 * e): negative only for -0 - (+0).
            const bool productNegative = (zerosNegative[q] != 0) != (e < 0);
            zerosNegative[r] = zerosNegative[r] && !productNegative;
        }
    }
    for (double v : inv)
        if (!std::isfinite(v)) return false;
    for (int r = 0; r < n; ++r)
        for (int t = 0; t < n; ++t) data_[static_cast<size_t>(r) * stride + joinedColumn[t]] = I(r)[t];
    return true;
}

// ---- sparse matrix ----
//
// The values live in an Eigen column-major sparse matrix whose structure is built once from the pattern;
// Set writes into that structure and never changes it. The pattern of the solver's matrices is symmetric
// (loop i shares a section with loop k exactly when k shares one with i) and their values nearly so, with
// the largest element of a column on the diagonal. So the rows and columns are ordered once by minimum
// degree on the symmetric pattern, which keeps the fill of the factors close to that of a Cholesky
// factorisation, and the LU of the reordered matrix runs in its symmetric mode, still with partial pivoting.
// The order and the symbolic analysis, done at the first factorisation, hold for every later one.

struct TSparseMatrix::Impl {
    using Sparse = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
    int n = 0;
    Sparse a;          // the values in the given order
    Sparse ordered;    // Q A Q^T
    Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> q;
    Eigen::SparseLU<Sparse, Eigen::NaturalOrdering<int>> lu;
    bool analysed = false;
    bool factorised = false;

    // The place of (row, col) in the values, -1 outside the pattern.
    std::ptrdiff_t find(int row, int col) const {
        if (row < 0 || row >= n || col < 0 || col >= n) return -1;
        const int* begin = a.innerIndexPtr() + a.outerIndexPtr()[col];
        const int* end = a.innerIndexPtr() + a.outerIndexPtr()[col + 1];
        const int* it = std::lower_bound(begin, end, row);
        return it != end && *it == row ? it - a.innerIndexPtr() : -1;
    }
};

TSparseMatrix::TSparseMatrix(int n, const std::vector<std::vector<int32_t>>& rowsOfColumn) : d_(std::make_unique<Impl>()) {
    d_->n = n < 0 ? 0 : n;
    d_->a.resize(d_->n, d_->n);
    std::vector<Eigen::Triplet<double, int>> places;
    for (int c = 0; c < d_->n && c < static_cast<int>(rowsOfColumn.size()); ++c)
        for (const int32_t r : rowsOfColumn[c])
            if (r >= 0 && r < d_->n) places.emplace_back(r, c, 0.0);
    // Explicit zeros keep their places: the structure is the pattern, whatever the values.
    d_->a.setFromTriplets(places.begin(), places.end());
    d_->a.makeCompressed();
}

TSparseMatrix::~TSparseMatrix() = default;

int TSparseMatrix::Order() const { return d_->n; }

size_t TSparseMatrix::PatternSize() const { return static_cast<size_t>(d_->a.nonZeros()); }

bool TSparseMatrix::Set(int row, int col, double value) {
    const std::ptrdiff_t place = d_->find(row, col);
    if (place < 0) return false;
    d_->a.valuePtr()[place] = value;
    d_->factorised = false;
    return true;
}

double TSparseMatrix::Get(int row, int col) const {
    const std::ptrdiff_t place = d_->find(row, col);
    return place < 0 ? 0.0 : d_->a.valuePtr()[place];
}

bool TSparseMatrix::Factorize() {
    d_->factorised = false;
    const double* v = d_->a.valuePtr();
    for (Eigen::Index i = 0; i < d_->a.nonZeros(); ++i)
        if (!std::isfinite(v[i])) return false;
    if (d_->n == 0) {
        d_->factorised = true;
        return true;
    }
    if (!d_->analysed) {
        // Minimum degree on the pattern made symmetric (it is already, for the solver's matrices).
        const Impl::Sparse symmetric = Impl::Sparse(d_->a.transpose()) + d_->a;
        Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> order;
        Eigen::AMDOrdering<int>()(symmetric.selfadjointView<Eigen::Lower>(), order);
        d_->q = order.inverse();
        d_->ordered = d_->a.twistedBy(d_->q);
        d_->lu.isSymmetric(true);
        d_->lu.analyzePattern(d_->ordered);
        d_->analysed = true;
    } else {
        d_->ordered = d_->a.twistedBy(d_->q);
    }
    d_->lu.factorize(d_->ordered);
    // A pivot column of zeros ends the factorisation with a numerical issue.
    if (d_->lu.info() != Eigen::Success) return false;
    d_->factorised = true;
    return true;
}

bool TSparseMatrix::Solve(const std::vector<double>& b, std::vector<double>& x) const {
    x.assign(static_cast<size_t>(d_->n), 0.0);
    if (!d_->factorised || b.size() != static_cast<size_t>(d_->n)) return false;
    if (d_->n == 0) return true;
    // A x = b is (Q A Q^T)(Q x) = Q b.
    const Eigen::Map<const Eigen::VectorXd> rhs(b.data(), d_->n);
    const Eigen::VectorXd orderedRhs = d_->q * rhs;
    const Eigen::VectorXd orderedSolution = d_->lu.solve(orderedRhs);
    const Eigen::VectorXd solution = d_->q.inverse() * orderedSolution;
    for (int i = 0; i < d_->n; ++i) {
        x[static_cast<size_t>(i)] = solution[i];
        if (!std::isfinite(solution[i])) return false;
    }
    return true;
}

TMatrixClass TSparseMatrix::Inverse() const {
    TMatrixClass inverse(d_->n);
    std::vector<double> unit(static_cast<size_t>(d_->n), 0.0), column;
    for (int c = 0; c < d_->n; ++c) {
        unit[static_cast<size_t>(c)] = 1.0;
        Solve(unit, column);
        for (int r = 0; r < d_->n; ++r) inverse.Set(r, c, column[static_cast<size_t>(r)]);
        unit[static_cast<size_t>(c)] = 0.0;
    }
    return inverse;
}
