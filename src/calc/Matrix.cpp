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
// The factorisation's inner loops run many times per update: they are compiled fully optimised and
// unrolled (some 12 per cent fewer instructions per factorisation).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3", "unroll-loops")
#endif
#include "calc/Matrix.h"

#include <Eigen/SparseCore>
#include <Eigen/OrderingMethods>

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

// ---- symmetric sparse matrix ----
//
// The lower triangle lives in an Eigen column-major sparse matrix whose structure is built once from the
// pattern; the values are written into that structure and never change it. The factorisation is a
// simplicial L D L^T. Its fill-reducing order (Eigen's minimum degree) and its symbolic analysis (the
// elimination tree, the structure of L and, for each row of L, its columns in the order they are needed
// with the places their entries take) are found at the first factorisation and hold for every later one,
// so each later one copies the values into the reordered matrix and is numeric only.

struct TSymmetricMatrix::Impl {
    using Sparse = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
    using Permutation = Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int>;
    int n = 0;
    Sparse lower;  // the places with row >= col
    // The matrix in the fill-reducing order, P A P^T, as its upper triangle, and the place in lower of
    // each of its values: the factorisation reads it as it stands, without a reordered copy each time.
    Permutation p;
    Sparse ordered;
    std::vector<int> from;
    // The factors: L with a unit diagonal, its columns below the diagonal (start, rows, values), and D.
    // For each row k of L, in the order the factorisation needs them: the columns i with L(k, i) != 0
    // and the place of L(k, i) in its column, found once from the pattern.
    std::vector<int> start, rows, rowStart, rowColumn, rowPlace;
    std::vector<double> values, pivots, work;
    bool analysed = false;
    bool factorised = false;

    void analyse();
    bool factorise();
};

void TSymmetricMatrix::Impl::analyse() {
    // Minimum degree on the whole pattern.
    const Sparse full = lower.selfadjointView<Eigen::Lower>();
    Permutation inverse;
    Eigen::AMDOrdering<int>()(full, inverse);
    p = inverse.inverse();
    // Each place of the reordered matrix learns its place in lower by carrying that number through.
    Sparse numbers = lower;
    for (Eigen::Index i = 0; i < numbers.nonZeros(); ++i) numbers.valuePtr()[i] = static_cast<double>(i);
    ordered.resize(n, n);
    ordered.selfadjointView<Eigen::Upper>() = numbers.selfadjointView<Eigen::Lower>().twistedBy(p);
    ordered.makeCompressed();
    from.resize(static_cast<size_t>(ordered.nonZeros()));
    for (Eigen::Index i = 0; i < ordered.nonZeros(); ++i) from[static_cast<size_t>(i)] = static_cast<int>(ordered.valuePtr()[i]);

    // The elimination tree and the column counts of L.
    const int* colStart = ordered.outerIndexPtr();
    const int* colRow = ordered.innerIndexPtr();
    std::vector<int> parent(n, -1), flag(n, -1), count(n, 0);
    for (int k = 0; k < n; ++k) {
        flag[k] = k;
        for (int q = colStart[k]; q < colStart[k + 1]; ++q)
            for (int i = colRow[q]; i < k && flag[i] != k; i = parent[i]) {
                if (parent[i] < 0) parent[i] = k;
                ++count[i];
                flag[i] = k;
            }
    }
    start.assign(static_cast<size_t>(n) + 1, 0);
    for (int i = 0; i < n; ++i) start[i + 1] = start[i] + count[i];
    rows.assign(static_cast<size_t>(start[n]), 0);
    values.assign(static_cast<size_t>(start[n]), 0.0);
    // The pattern of each row of L in topological order: from each non-zero of the row up the tree to a
    // column already met, each path reversed onto a stack.
    std::fill(flag.begin(), flag.end(), -1);
    std::vector<int> filled(n, 0), path(n), stack(n);
    rowStart.assign(static_cast<size_t>(n) + 1, 0);
    rowColumn.clear();
    rowPlace.clear();
    rowColumn.reserve(static_cast<size_t>(start[n]));
    rowPlace.reserve(static_cast<size_t>(start[n]));
    for (int k = 0; k < n; ++k) {
        int top = n;
        flag[k] = k;
        for (int q = colStart[k]; q < colStart[k + 1]; ++q) {
            int len = 0;
            for (int i = colRow[q]; flag[i] != k; i = parent[i]) {
                path[len++] = i;
                flag[i] = k;
            }
            while (len > 0) stack[--top] = path[--len];
        }
        for (; top < n; ++top) {
            const int i = stack[top];
            const int place = start[i] + filled[i]++;
            rows[static_cast<size_t>(place)] = k;
            rowColumn.push_back(i);
            rowPlace.push_back(place);
        }
        rowStart[k + 1] = static_cast<int>(rowColumn.size());
    }
    pivots.assign(n, 0.0);
    work.assign(n, 0.0);
    analysed = true;
}

// Row by row (up-looking): row k of L solves L(0:k, 0:k) D y = A(0:k, k) over the columns of its pattern,
// each column updating the later entries of y; D(k) is what is left of A(k, k). False at the first pivot
// that is not a positive finite number.
bool TSymmetricMatrix::Impl::factorise() {
    const int* colStart = ordered.outerIndexPtr();
    const int* colRow = ordered.innerIndexPtr();
    const double* a = ordered.valuePtr();
    double* y = work.data();
    for (int k = 0; k < n; ++k) {
        for (int q = colStart[k]; q < colStart[k + 1]; ++q) y[colRow[q]] += a[q];
        double d = y[k];
        y[k] = 0;
        for (int t = rowStart[k]; t < rowStart[k + 1]; ++t) {
            const int i = rowColumn[t];
            const double yi = y[i];
            y[i] = 0;
            const double l = yi / pivots[i];
            const int end = rowPlace[t];
            for (int q = start[i]; q < end; ++q) y[rows[q]] -= values[q] * yi;
            d -= l * yi;
            values[end] = l;
        }
        pivots[k] = d;
        if (!(d > 0) || !std::isfinite(d)) {
            std::fill(work.begin(), work.end(), 0.0);
            return false;
        }
    }
    return true;
}

TSymmetricMatrix::TSymmetricMatrix(int n, const std::vector<std::vector<int32_t>>& rowsOfColumn)
    : d_(std::make_unique<Impl>()) {
    d_->n = n < 0 ? 0 : n;
    d_->lower.resize(d_->n, d_->n);
    std::vector<Eigen::Triplet<double, int>> places;
    for (int c = 0; c < d_->n; ++c) {
        places.emplace_back(c, c, 0.0);
        if (c < static_cast<int>(rowsOfColumn.size()))
            for (const int32_t r : rowsOfColumn[c]) {
                if (r < 0 || r >= d_->n || r == c) continue;
                // A place above the diagonal stands for its mirror below it.
                if (r > c)
                    places.emplace_back(r, c, 0.0);
                else
                    places.emplace_back(c, r, 0.0);
            }
    }
    // Places named twice are summed into one; explicit zeros keep their places: the structure is the
    // pattern, whatever the values.
    d_->lower.setFromTriplets(places.begin(), places.end());
    d_->lower.makeCompressed();
}

TSymmetricMatrix::~TSymmetricMatrix() = default;

int TSymmetricMatrix::Order() const { return d_->n; }

size_t TSymmetricMatrix::PatternSize() const { return static_cast<size_t>(d_->lower.nonZeros()); }

std::ptrdiff_t TSymmetricMatrix::Place(int row, int col) const {
    if (row < col) std::swap(row, col);
    if (col < 0 || row >= d_->n) return -1;
    const Impl::Sparse& a = d_->lower;
    const int* begin = a.innerIndexPtr() + a.outerIndexPtr()[col];
    const int* end = a.innerIndexPtr() + a.outerIndexPtr()[col + 1];
    const int* it = std::lower_bound(begin, end, row);
    return it != end && *it == row ? it - a.innerIndexPtr() : -1;
}

double* TSymmetricMatrix::Values() {
    d_->factorised = false;
    return d_->lower.valuePtr();
}

void TSymmetricMatrix::SetZero() {
    std::fill_n(Values(), d_->lower.nonZeros(), 0.0);
}

bool TSymmetricMatrix::Set(int row, int col, double value) {
    const std::ptrdiff_t place = Place(row, col);
    if (place < 0) return false;
    Values()[place] = value;
    return true;
}

double TSymmetricMatrix::Get(int row, int col) const {
    const std::ptrdiff_t place = Place(row, col);
    return place < 0 ? 0.0 : d_->lower.valuePtr()[place];
}

bool TSymmetricMatrix::Factorize() {
    d_->factorised = false;
    const double* v = d_->lower.valuePtr();
    for (Eigen::Index i = 0; i < d_->lower.nonZeros(); ++i)
        if (!std::isfinite(v[i])) return false;
    if (d_->n == 0) {
        d_->factorised = true;
        return true;
    }
    if (!d_->analysed) d_->analyse();
    double* ordered = d_->ordered.valuePtr();
    for (size_t i = 0; i < d_->from.size(); ++i) ordered[i] = v[d_->from[i]];
    // A zero, negative or non-finite pivot means the matrix is not positive definite, which the matrices
    // of monotone laws always are.
    d_->factorised = d_->factorise();
    return d_->factorised;
}

bool TSymmetricMatrix::Solve(const std::vector<double>& b, std::vector<double>& x) const {
    x.assign(static_cast<size_t>(d_->n), 0.0);
    if (!d_->factorised || b.size() != static_cast<size_t>(d_->n)) return false;
    if (d_->n == 0) return true;
    // A x = b is (P A P^T)(P x) = P b, and P A P^T = L D L^T.
    const Eigen::Map<const Eigen::VectorXd> rhs(b.data(), d_->n);
    Eigen::VectorXd y = d_->p * rhs;
    const int* start = d_->start.data();
    const int* row = d_->rows.data();
    const double* value = d_->values.data();
    for (int j = 0; j < d_->n; ++j) {
        const double yj = y[j];
        for (int k = start[j]; k < start[j + 1]; ++k) y[row[k]] -= value[k] * yj;
    }
    for (int j = 0; j < d_->n; ++j) y[j] /= d_->pivots[static_cast<size_t>(j)];
    for (int j = d_->n - 1; j >= 0; --j) {
        double sum = y[j];
        for (int k = start[j]; k < start[j + 1]; ++k) sum -= value[k] * y[row[k]];
        y[j] = sum;
    }
    Eigen::Map<Eigen::VectorXd>(x.data(), d_->n) = d_->p.transpose() * y;
    for (const double v : x)
        if (!std::isfinite(v)) return false;
    return true;
}

TMatrixClass TSymmetricMatrix::Inverse() const {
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
