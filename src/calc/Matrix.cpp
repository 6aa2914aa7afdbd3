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
#include <cstring>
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
// supernodal, left-looking L D L^T:
//  - the analysis (once per pattern) finds a fill-reducing order (Eigen's minimum degree, then a postorder
//    of the elimination tree, which keeps each subtree's columns together), the column counts of L, and
//    the supernodes: runs of columns along a chain of the tree that share their rows below the run, merged
//    a little further where that adds few explicit zeros. Each supernode's columns are one dense
//    column-major block of L (the rows of its columns, then the rows below), so the numeric work is done
//    on dense blocks that vectorise, with one gather of indices per block instead of one per entry;
//  - the numeric phase takes the supernodes in order. A supernode's block starts as its columns of A;
//    each earlier supernode whose rows reach into its columns (kept on a list per supernode, moved on to
//    the supernode of its next row once used) subtracts its product L D L^T over those rows; the block is
//    then factorised densely, four columns at a time. Every pivot must be a positive finite number;
//  - a solve gathers each supernode's rows into one dense vector, works on it with the block and
//    scatters it back.
// The memory is the blocks twice (L, and L D for the weights of the products) plus work arrays as long
// as the order.

namespace {
// The dense kernel of the factorisation: for up to four target columns j and the rows i >= from of two
// blocks a and w of the same shape (column-major, stride lda, depth columns),
// target_j[row(i)] -= sum over t of a(i, t) w(j, t), where row(i) is i, or at[i] where the rows land
// scattered in the target. Tiles of eight or four rows by four columns are summed in registers; a tile
// reads up to three rows or columns past the last one (the blocks are padded), whose sums are dropped.
// Where the processor has AVX2 the kernels run on four doubles at once; the arithmetic is element by
// element in the same order, so both give the same bits.
#define VISTREL_INLINE __attribute__((always_inline)) inline

typedef double Quad __attribute__((vector_size(32)));
typedef double Pair __attribute__((vector_size(16)));

// Unaligned loads and stores; the vectors pass by reference, which keeps the calling convention the same
// with and without AVX. The four-wide ones are used only where the wide kernels are compiled.
[[maybe_unused]] VISTREL_INLINE void LoadQuad(Quad& v, const double* p) { std::memcpy(&v, p, sizeof v); }

[[maybe_unused]] VISTREL_INLINE void StoreQuad(double* p, const Quad& v) { std::memcpy(p, &v, sizeof v); }

// Four doubles as two pairs, for processors without AVX, where a Quad would live in memory.
struct TwoPairs {
    Pair low, high;
    double operator[](int r) const { return r < 2 ? low[r] : high[r - 2]; }
    TwoPairs& operator+=(const TwoPairs& o) {
        low += o.low;
        high += o.high;
        return *this;
    }
};
VISTREL_INLINE TwoPairs operator*(const TwoPairs& v, double f) { return {v.low * f, v.high * f}; }
VISTREL_INLINE TwoPairs operator*(const TwoPairs& a, const TwoPairs& b) { return {a.low * b.low, a.high * b.high}; }
VISTREL_INLINE TwoPairs operator-(const TwoPairs& a, const TwoPairs& b) { return {a.low - b.low, a.high - b.high}; }
VISTREL_INLINE void LoadQuad(TwoPairs& v, const double* p) {
    std::memcpy(&v.low, p, sizeof v.low);
    std::memcpy(&v.high, p + 2, sizeof v.high);
}
VISTREL_INLINE void StoreQuad(double* p, const TwoPairs& v) {
    std::memcpy(p, &v.low, sizeof v.low);
    std::memcpy(p + 2, &v.high, sizeof v.high);
}

// The numeric phase and the solve are each compiled twice, for four doubles in an AVX2 register and in
// two SSE2 pairs; which one runs is chosen once, by what the processor offers.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define VISTREL_HAS_WIDE 1
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#else
#define VISTREL_HAS_WIDE 0
#endif

// target_j[row(i + r)] -= sums[j][r] for r < rows (at most four).
template <typename Four>
VISTREL_INLINE void SubtractSums(double* const* targets, int columns, const int* at, int i, int rows,
                                 const Four* sums) {
    if (rows < 4) {
        for (int j = 0; j < columns; ++j)
            for (int r = 0; r < rows; ++r) targets[j][at ? at[i + r] : i + r] -= sums[j][r];
    } else if (at == nullptr || at[i + 3] - at[i] == 3) {
        const int row = at ? at[i] : i;
        for (int j = 0; j < columns; ++j) {
            Four v;
            LoadQuad(v, targets[j] + row);
            StoreQuad(targets[j] + row, v - sums[j]);
        }
    } else {
        const int r0 = at[i], r1 = at[i + 1], r2 = at[i + 2], r3 = at[i + 3];
        for (int j = 0; j < columns; ++j) {
            double* target = targets[j];
            target[r0] -= sums[j][0];
            target[r1] -= sums[j][1];
            target[r2] -= sums[j][2];
            target[r3] -= sums[j][3];
        }
    }
}

// Eight rows at a time while there are as many, then four; width columns of weights (1, 2 or 4) are read.
template <typename Four, int Width>
VISTREL_INLINE void SubtractProductsOf(double* const* targets, int columns, const int* at, const double* a, size_t ld,
                                       int depth, const double* w, int from, int count) {
    int i = from;
    for (; i + 8 <= count; i += 8) {
        Four upper[Width], lower[Width];
        for (int j = 0; j < Width; ++j) upper[j] = lower[j] = Four{};
        const double* p = a + i;
        const double* wt = w;
        for (int t = 0; t < depth; ++t, p += ld, wt += ld) {
            Four x, y;
            LoadQuad(x, p);
            LoadQuad(y, p + 4);
            for (int j = 0; j < Width; ++j) {
                upper[j] += x * wt[j];
                lower[j] += y * wt[j];
            }
        }
        SubtractSums(targets, columns, at, i, 4, upper);
        SubtractSums(targets, columns, at, i + 4, 4, lower);
    }
    for (; i < count; i += 4) {
        Four sums[Width];
        for (int j = 0; j < Width; ++j) sums[j] = Four{};
        const double* p = a + i;
        const double* wt = w;
        for (int t = 0; t < depth; ++t, p += ld, wt += ld) {
            Four x;
            LoadQuad(x, p);
            for (int j = 0; j < Width; ++j) sums[j] += x * wt[j];
        }
        SubtractSums(targets, columns, at, i, std::min(4, count - i), sums);
    }
}

template <typename Four>
VISTREL_INLINE void SubtractProducts(double* const* targets, int columns, const int* at, const double* a, int lda,
                                     int depth, const double* w, int from, int count) {
    const size_t ld = static_cast<size_t>(lda);
    if (columns == 1)
        SubtractProductsOf<Four, 1>(targets, columns, at, a, ld, depth, w, from, count);
    else if (columns == 2)
        SubtractProductsOf<Four, 2>(targets, columns, at, a, ld, depth, w, from, count);
    else
        SubtractProductsOf<Four, 4>(targets, columns, at, a, ld, depth, w, from, count);
}

// y[i] -= a[i] * x, i < count.
VISTREL_INLINE void SubtractScaledColumn(double* __restrict y, const double* __restrict a, double x, int count) {
    for (int i = 0; i < count; ++i) y[i] -= a[i] * x;
}

// The last step of a column of L in a group of up to four: y[i] -= sum over t < depth (at most 3) of
// earlier[t][i] w[t], which is L D, kept in kept, and L, y divided by the pivot (i < count).
VISTREL_INLINE void FinishColumn(double* __restrict y, double* __restrict kept, const double* const* earlier,
                                 const double* w, int depth, double pivot, int count) {
    const double* __restrict e0 = earlier[0];
    const double* __restrict e1 = earlier[1];
    const double* __restrict e2 = earlier[2];
    switch (depth) {
    case 0:
        for (int i = 0; i < count; ++i) {
            kept[i] = y[i];
            y[i] /= pivot;
        }
        break;
    case 1:
        for (int i = 0; i < count; ++i) {
            const double v = y[i] - e0[i] * w[0];
            kept[i] = v;
            y[i] = v / pivot;
        }
        break;
    case 2:
        for (int i = 0; i < count; ++i) {
            const double v = y[i] - (e0[i] * w[0] + e1[i] * w[1]);
            kept[i] = v;
            y[i] = v / pivot;
        }
        break;
    default:
        for (int i = 0; i < count; ++i) {
            const double v = y[i] - (e0[i] * w[0] + e1[i] * w[1] + e2[i] * w[2]);
            kept[i] = v;
            y[i] = v / pivot;
        }
        break;
    }
}

// The dot product of a and b over count elements, in four partial sums.
template <typename Four>
VISTREL_INLINE double Dot(const double* a, const double* b, int count) {
    Four s{};
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        Four x, y;
        LoadQuad(x, a + i);
        LoadQuad(y, b + i);
        s += x * y;
    }
    double sum = (s[0] + s[1]) + (s[2] + s[3]);
    for (; i < count; ++i) sum += a[i] * b[i];
    return sum;
}

// Zeroes a block of doubles with vector stores: a plain loop, not turned into a call of memset, whose
// byte-wise string instruction would swamp the instruction counts that profile the factorisation.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-loop-distribute-patterns")))
#endif
void Zero(double* p, size_t count) {
    for (size_t i = 0; i < count; ++i) p[i] = 0;
}

// The elimination tree of a symmetric pattern given as, for each column k, the rows i < k of its upper
// triangle (Liu's algorithm with path compression).
std::vector<int> EliminationTree(int n, const std::vector<int>& upperStart, const std::vector<int>& upperRow) {
    std::vector<int> parent(n, -1), ancestor(n, -1);
    for (int k = 0; k < n; ++k)
        for (int q = upperStart[k]; q < upperStart[k + 1]; ++q)
            for (int i = upperRow[q]; i != -1 && i < k;) {
                const int up = ancestor[i];
                ancestor[i] = k;
                if (up == -1) parent[i] = k;
                i = up;
            }
    return parent;
}

// The nodes of a forest in postorder (every subtree's nodes together, each node after its children).
std::vector<int> Postorder(const std::vector<int>& parent) {
    const int n = static_cast<int>(parent.size());
    std::vector<int> head(n, -1), next(n, -1), order, stack;
    order.reserve(n);
    // Children are pushed in falling order so that they are visited in rising order.
    for (int j = n - 1; j >= 0; --j)
        if (parent[j] >= 0) {
            next[j] = head[parent[j]];
            head[parent[j]] = j;
        }
    for (int root = 0; root < n; ++root) {
        if (parent[root] >= 0) continue;
        stack.push_back(root);
        while (!stack.empty()) {
            const int j = stack.back();
            const int child = head[j];
            if (child < 0) {
                stack.pop_back();
                order.push_back(j);
            } else {
                head[j] = next[child];
                stack.push_back(child);
            }
        }
    }
    return order;
}
}  // namespace

struct TSymmetricMatrix::Impl {
    using Sparse = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
    int n = 0;
    Sparse lower;  // the places with row >= col
    // The order: position[i] is where row and column i of A stand in the factorised matrix, original[k]
    // what stands at k.
    std::vector<int> position, original;
    // Supernode s holds the columns first[s] .. first[s + 1] - 1; its rows (its own columns, then the rows
    // below them, rising) are rows[rowStart[s] .. rowStart[s + 1]); its block of L starts at
    // block[s], column-major with as many rows as it has. The strict upper triangle of the diagonal
    // block is not used.
    int supernodes = 0;
    std::vector<int> first, rowStart, rows, supernodeOf;
    std::vector<size_t> block;
    std::vector<size_t> target;  // the place in factor of each place of lower
    std::vector<double> factor, pivots;
    // Work of the numeric phase: the supernodes waiting to update each supernode (a list through
    // nextWaiting) and where each one's next rows start, the place of each row in the supernode at hand,
    // and the places in it of an earlier supernode's rows.
    std::vector<int> waiting, nextWaiting, cursor, relative;
    std::vector<int> places;
    int tallest = 0;  // the most rows of a supernode
    // Each column of L below the diagonal times its pivot, L D, laid out as factor: the weights of the
    // products, found once per column rather than once per product.
    std::vector<double> scaled;
    bool analysed = false;
    bool factorised = false;

    void analyse();
    bool factorise();
    template <typename Four>
    bool factoriseWith();
    // y = (L D L^T)^-1 y in the factorised order, g a work vector of tallest doubles.
    void solve(double* y, double* g) const;
    template <typename Four>
    void solveWith(double* y, double* g) const;
#if VISTREL_HAS_WIDE
    __attribute__((target("avx2"))) bool factoriseWide();
    __attribute__((target("avx2"))) void solveWide(double* y, double* g) const;
#endif
};

void TSymmetricMatrix::Impl::analyse() {
    // Minimum degree on the whole pattern.
    {
        // Given the symmetric view, the ordering reads the pattern as it is instead of summing A and A^T.
        Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> order;
        Eigen::AMDOrdering<int>()(lower.selfadjointView<Eigen::Lower>(), order);
        original.assign(order.indices().data(), order.indices().data() + n);
    }
    position.assign(n, 0);
    const int* colStart = lower.outerIndexPtr();
    const int* colRow = lower.innerIndexPtr();
    std::vector<int> upperStart, upperRow, parent;
    // The upper triangle of the reordered pattern, column by column, and its elimination tree.
    auto reorder = [&]() {
        for (int k = 0; k < n; ++k) position[original[k]] = k;
        upperStart.assign(static_cast<size_t>(n) + 1, 0);
        for (int c = 0; c < n; ++c)
            for (int q = colStart[c]; q < colStart[c + 1]; ++q)
                if (colRow[q] != c) ++upperStart[std::max(position[c], position[colRow[q]]) + 1];
        for (int k = 0; k < n; ++k) upperStart[k + 1] += upperStart[k];
        upperRow.resize(static_cast<size_t>(upperStart[n]));
        std::vector<int> fill(upperStart.begin(), upperStart.end() - 1);
        for (int c = 0; c < n; ++c)
            for (int q = colStart[c]; q < colStart[c + 1]; ++q)
                if (colRow[q] != c) {
                    const int i = position[c], j = position[colRow[q]];
                    upperRow[fill[std::max(i, j)]++] = std::min(i, j);
                }
        parent = EliminationTree(n, upperStart, upperRow);
    };
    reorder();
    // A postorder of the tree: the same fill, and the columns of each chain side by side.
    const std::vector<int> post = Postorder(parent);
    bool inPostorder = true;
    for (int k = 0; k < n; ++k) inPostorder = inPostorder && post[k] == k;
    if (!inPostorder) {
        std::vector<int> reordered(n);
        for (int k = 0; k < n; ++k) reordered[k] = original[post[k]];
        original.swap(reordered);
        reorder();
    }

    // The column counts of L below the diagonal: row k of L is the union of the tree paths from the
    // columns of row k of A up to k.
    std::vector<int> count(n, 0), mark(n, -1), children(n, 0);
    for (int k = 0; k < n; ++k) {
        mark[k] = k;
        for (int q = upperStart[k]; q < upperStart[k + 1]; ++q)
            for (int i = upperRow[q]; mark[i] != k; i = parent[i]) {
                ++count[i];
                mark[i] = k;
            }
    }
    for (int j = 0; j < n; ++j)
        if (parent[j] >= 0) ++children[parent[j]];

    // Fundamental supernodes: column j + 1 joins j's supernode when it is j's parent, j its only child,
    // and j's rows below j + 1 are j + 1's.
    std::vector<int> superFirst, superCols, superParent;
    std::vector<double> superEntries;  // the true non-zeros of each (merged) supernode, diagonal included
    supernodeOf.assign(n, 0);
    for (int j = 0; j < n; ++j) {
        const bool joins = j > 0 && parent[j - 1] == j && children[j] == 1 && count[j - 1] == count[j] + 1;
        if (!joins) {
            superFirst.push_back(j);
            superCols.push_back(0);
            superEntries.push_back(0);
        }
        supernodeOf[j] = static_cast<int>(superFirst.size()) - 1;
        ++superCols.back();
        superEntries.back() += count[j] + 1;
    }
    const int fundamental = static_cast<int>(superFirst.size());
    superParent.assign(fundamental, -1);
    for (int s = 0; s < fundamental; ++s) {
        const int last = superFirst[s] + superCols[s] - 1;
        if (parent[last] >= 0) superParent[s] = supernodeOf[parent[last]];
    }
    // Relaxed supernodes: a supernode whose columns end just before its parent's is merged into it when
    // the merged block stays small or gains few explicit zeros. The rows below the merged block are the
    // parent's: each column's rows lie in its parent's column and rows.
    std::vector<int> mergedInto(fundamental, -1);
    auto top = [&](int s) {
        while (mergedInto[s] >= 0) s = mergedInto[s];
        return s;
    };
    std::vector<int> below(fundamental);
    for (int s = 0; s < fundamental; ++s) below[s] = count[superFirst[s] + superCols[s] - 1];
    for (int s = fundamental - 2; s >= 0; --s) {
        if (superParent[s] < 0) continue;
        const int p = top(superParent[s]);
        if (superFirst[s] + superCols[s] != superFirst[p]) continue;
        const double cols = superCols[s] + superCols[p];
        const double entries = cols * (cols + 1) / 2 + cols * below[p];
        const double zeros = 1 - (superEntries[s] + superEntries[p]) / entries;
        const bool merge = cols <= 8 || (cols <= 16 && zeros < 0.3) || (cols <= 48 && zeros < 0.1) || zeros < 0.05;
        if (!merge) continue;
        mergedInto[s] = p;
        superFirst[p] = superFirst[s];
        superCols[p] += superCols[s];
        superEntries[p] += superEntries[s];
    }
    // The final supernodes, their rows and their blocks.
    first.clear();
    std::vector<int> superRows;  // the number of rows of each final supernode
    for (int s = 0; s < fundamental; ++s)
        if (mergedInto[s] < 0) {
            first.push_back(superFirst[s]);
            superRows.push_back(superCols[s] + below[s]);
        }
    supernodes = static_cast<int>(first.size());
    first.push_back(n);
    for (int s = 0; s < supernodes; ++s)
        for (int j = first[s]; j < first[s + 1]; ++j) supernodeOf[j] = s;
    rowStart.assign(static_cast<size_t>(supernodes) + 1, 0);
    block.assign(static_cast<size_t>(supernodes) + 1, 0);
    for (int s = 0; s < supernodes; ++s) {
        rowStart[s + 1] = rowStart[s] + superRows[s];
        block[s + 1] = block[s] + static_cast<size_t>(superRows[s]) * (first[s + 1] - first[s]);
    }
    rows.assign(static_cast<size_t>(rowStart[supernodes]), 0);
    // A supernode's rows below its columns are those of its last column, found by the same walk.
    std::vector<int> filled(supernodes, 0);
    for (int s = 0; s < supernodes; ++s) {
        for (int j = first[s]; j < first[s + 1]; ++j) rows[rowStart[s] + j - first[s]] = j;
        filled[s] = first[s + 1] - first[s];
    }
    std::fill(mark.begin(), mark.end(), -1);
    for (int k = 0; k < n; ++k) {
        mark[k] = k;
        for (int q = upperStart[k]; q < upperStart[k + 1]; ++q)
            for (int i = upperRow[q]; mark[i] != k; i = parent[i]) {
                mark[i] = k;
                const int s = supernodeOf[i];
                if (i == first[s + 1] - 1) rows[rowStart[s] + filled[s]++] = k;
            }
    }
    // Where each value of A goes in the blocks.
    target.resize(static_cast<size_t>(lower.nonZeros()));
    for (int c = 0; c < n; ++c)
        for (int q = colStart[c]; q < colStart[c + 1]; ++q) {
            const int i = std::max(position[c], position[colRow[q]]), j = std::min(position[c], position[colRow[q]]);
            const int s = supernodeOf[j];
            const int* r = rows.data() + rowStart[s];
            const int height = rowStart[s + 1] - rowStart[s];
            const int at = static_cast<int>(std::lower_bound(r, r + height, i) - r);
            target[static_cast<size_t>(q)] = block[s] + static_cast<size_t>(j - first[s]) * height + at;
        }
    // Three more than the blocks: the dense kernel reads that far past a block's last row.
    factor.assign(block[supernodes] + 3, 0.0);
    pivots.assign(n, 0.0);
    tallest = 0;
    for (int s = 0; s < supernodes; ++s) tallest = std::max(tallest, rowStart[s + 1] - rowStart[s]);
    places.assign(tallest, 0);
    scaled.assign(factor.size(), 0.0);
    waiting.assign(supernodes, -1);
    nextWaiting.assign(supernodes, -1);
    cursor.assign(supernodes, 0);
    relative.assign(n, 0);
    analysed = true;
}

template <typename Four>
VISTREL_INLINE bool TSymmetricMatrix::Impl::factoriseWith() {
    Zero(factor.data(), factor.size());
    const double* a = lower.valuePtr();
    for (size_t q = 0; q < target.size(); ++q) factor[target[q]] = a[q];
    std::fill(waiting.begin(), waiting.end(), -1);
    double* d = pivots.data();
    int* at = places.data();
    double* targets[4];
    for (int s = 0; s < supernodes; ++s) {
        const int f = first[s], width = first[s + 1] - f;
        const int* r = rows.data() + rowStart[s];
        const int height = rowStart[s + 1] - rowStart[s];
        double* ls = factor.data() + block[s];
        double* ss = scaled.data() + block[s];
        for (int t = 0; t < height; ++t) relative[r[t]] = t;
        // The updates of the supernodes whose rows reach into these columns: for each of their rows j
        // in these columns, column j gets L(rows from j down, e) D(e) L(j, e)^T subtracted.
        for (int e = waiting[s]; e >= 0;) {
            const int next = nextWaiting[e];
            const int* re = rows.data() + rowStart[e];
            const int he = rowStart[e + 1] - rowStart[e], we = first[e + 1] - first[e];
            const int c = cursor[e];
            int inside = c;
            while (inside < he && re[inside] < first[s + 1]) ++inside;
            const int m = he - c;
            for (int i = 0; i < m; ++i) at[i] = relative[re[c + i]];
            const double* le = factor.data() + block[e] + c;
            const double* se = scaled.data() + block[e] + c;
            // Four columns at a time; a product at a row above a column lands in the unused upper
            // triangle of the diagonal block.
            for (int j = 0; j < inside - c; j += 4) {
                const int columns = std::min(4, inside - c - j);
                for (int k = 0; k < columns; ++k) targets[k] = ls + static_cast<size_t>(at[j + k]) * height;
                SubtractProducts<Four>(targets, columns, at, le, he, we, se + j, j, m);
            }
            cursor[e] = inside;
            if (inside < he) {
                const int p = supernodeOf[re[inside]];
                nextWaiting[e] = waiting[p];
                waiting[p] = e;
            }
            e = next;
        }
        // The dense block, four columns at a time: what the earlier columns of the block leave, then
        // within the four, column by column, the pivot and the column of L below it.
        for (int j0 = 0; j0 < width; j0 += 4) {
            const int columns = std::min(4, width - j0);
            if (j0 > 0) {
                for (int k = 0; k < columns; ++k) targets[k] = ls + static_cast<size_t>(j0 + k) * height;
                SubtractProducts<Four>(targets, columns, nullptr, ls, height, j0, ss + j0, j0, height);
            }
            for (int j = j0; j < j0 + columns; ++j) {
                double* column = ls + static_cast<size_t>(j) * height;
                const double* earlier[3] = {column, column, column};
                double w[3] = {0, 0, 0};
                double pivot = column[j];
                for (int t = j0; t < j; ++t) {
                    const size_t at = static_cast<size_t>(t) * height;
                    earlier[t - j0] = ls + at + j + 1;
                    w[t - j0] = ss[at + j];
                    pivot -= ls[at + j] * w[t - j0];
                }
                if (!(pivot > 0) || !std::isfinite(pivot)) return false;
                d[f + j] = pivot;
                column[j] = pivot;
                FinishColumn(column + j + 1, ss + static_cast<size_t>(j) * height + j + 1, earlier, w, j - j0, pivot,
                             height - j - 1);
            }
        }
        cursor[s] = width;
        if (width < height) {
            const int p = supernodeOf[r[width]];
            nextWaiting[s] = waiting[p];
            waiting[p] = s;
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
    // A zero, negative or non-finite pivot means the matrix is not positive definite, which the matrices
    // of monotone laws always are.
    d_->factorised = d_->factorise();
    return d_->factorised;
}

// Each supernode works on its rows gathered into one dense vector, which goes back where it came from.
template <typename Four>
VISTREL_INLINE void TSymmetricMatrix::Impl::solveWith(double* y, double* g) const {
    for (int s = 0; s < supernodes; ++s) {
        const int width = first[s + 1] - first[s];
        const int* r = rows.data() + rowStart[s];
        const int height = rowStart[s + 1] - rowStart[s];
        const double* l = factor.data() + block[s];
        for (int i = 0; i < height; ++i) g[i] = y[r[i]];
        for (int j = 0; j < width; ++j)
            SubtractScaledColumn(g + j + 1, l + static_cast<size_t>(j) * height + j + 1, g[j], height - j - 1);
        for (int i = 0; i < height; ++i) y[r[i]] = g[i];
    }
    for (int k = 0; k < n; ++k) y[k] /= pivots[static_cast<size_t>(k)];
    for (int s = supernodes - 1; s >= 0; --s) {
        const int width = first[s + 1] - first[s];
        const int* r = rows.data() + rowStart[s];
        const int height = rowStart[s + 1] - rowStart[s];
        const double* l = factor.data() + block[s];
        for (int i = 0; i < height; ++i) g[i] = y[r[i]];
        for (int j = width - 1; j >= 0; --j)
            g[j] -= Dot<Four>(l + static_cast<size_t>(j) * height + j + 1, g + j + 1, height - j - 1);
        for (int j = 0; j < width; ++j) y[r[j]] = g[j];
    }
}

bool TSymmetricMatrix::Impl::factorise() {
#if VISTREL_HAS_WIDE
    if (HasAvx2()) return factoriseWide();
#endif
    return factoriseWith<TwoPairs>();
}

#if VISTREL_HAS_WIDE
bool TSymmetricMatrix::Impl::factoriseWide() { return factoriseWith<Quad>(); }

void TSymmetricMatrix::Impl::solveWide(double* y, double* g) const { solveWith<Quad>(y, g); }
#endif

void TSymmetricMatrix::Impl::solve(double* y, double* g) const {
#if VISTREL_HAS_WIDE
    if (HasAvx2()) return solveWide(y, g);
#endif
    solveWith<TwoPairs>(y, g);
}

// A x = b is (P A P^T)(P x) = P b with P A P^T = L D L^T: a forward and a backward pass over the blocks.
bool TSymmetricMatrix::Solve(const std::vector<double>& b, std::vector<double>& x) const {
    x.assign(static_cast<size_t>(d_->n), 0.0);
    if (!d_->factorised || b.size() != static_cast<size_t>(d_->n)) return false;
    const Impl& m = *d_;
    if (m.n == 0) return true;
    std::vector<double> y(static_cast<size_t>(m.n));
    for (int k = 0; k < m.n; ++k) y[k] = b[static_cast<size_t>(m.original[k])];
    std::vector<double> gathered(static_cast<size_t>(m.tallest));
    m.solve(y.data(), gathered.data());
    for (int k = 0; k < m.n; ++k) x[static_cast<size_t>(m.original[k])] = y[k];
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
