// The square matrix of the loop-flow solver: row-major doubles, inverted in place by Gauss-Jordan elimination
// with partial pivoting.
#pragma once
#include <cstddef>
#include <vector>

class TMatrixClass {
public:
    explicit TMatrixClass(int n);
    int Order() const { return n_; }
    double Get(int row, int col) const { return data_[static_cast<size_t>(row) * n_ + col]; }
    void Set(int row, int col, double value) { data_[static_cast<size_t>(row) * n_ + col] = value; }
    void SwapRows(int row1, int row2);
    void ScaleRow(int row, double factor);
    void SubtractRow(int row, int sourceRow, double factor);
    // Among rows col..n-1 with a non-zero element in col, the one of largest magnitude (the upper one on a tie);
    // -1 when all are zero.
    int FindPivot(int col) const;
    // Replaces the matrix by its inverse. A singular matrix, or one whose pivot or result is not finite, gives
    // false and leaves the matrix exactly as it was, so that the caller still holds its last good state.
    bool InvertMatrix();

private:
    int n_;
    std::vector<double> data_;
};
