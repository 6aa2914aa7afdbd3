// Gauss-Jordan inversion on a working copy: the matrix is replaced only when the inversion succeeded.
#include "calc/Matrix.h"

#include <cmath>
#include <utility>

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
    TMatrixClass a = *this;
    TMatrixClass inv(n_);
    for (int i = 0; i < n_; ++i) inv.Set(i, i, 1.0);
    for (int q = 0; q < n_; ++q) {
        const int p = a.FindPivot(q);
        if (p < 0 || !std::isfinite(a.Get(p, q))) return false;
        if (p != q) {
            a.SwapRows(q, p);
            inv.SwapRows(q, p);
        }
        const double f = 1.0 / a.Get(q, q);
        if (!std::isfinite(f)) return false;
        a.ScaleRow(q, f);
        inv.ScaleRow(q, f);
        for (int r = 0; r < n_; ++r) {
            if (r == q) continue;
            const double e = a.Get(r, q);
            if (e == 0.0) continue;
            a.SubtractRow(r, q, e);
            inv.SubtractRow(r, q, e);
        }
    }
    for (double v : inv.data_)
        if (!std::isfinite(v)) return false;
    data_ = std::move(inv.data_);
    return true;
}
