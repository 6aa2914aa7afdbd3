// The matrices of the loop-flow solver.
//
// TMatrixClass: a square matrix of row-major doubles, inverted in place by Gauss-Jordan elimination with
// partial pivoting.
// TSparseMatrix: a square matrix whose non-zeros lie in a pattern fixed when it is made; it is factorised
// by a sparse LU with partial pivoting (the fill-reducing column order is found once for the pattern) and
// solves linear systems with the factors.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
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

class TSparseMatrix {
public:
    // rowsOfColumn[c]: the rows in which column c may hold a non-zero, ascending and each once. All values
    // start as 0.
    TSparseMatrix(int n, const std::vector<std::vector<int32_t>>& rowsOfColumn);
    ~TSparseMatrix();
    TSparseMatrix(const TSparseMatrix&) = delete;
    TSparseMatrix& operator=(const TSparseMatrix&) = delete;

    int Order() const;
    // The number of places of the pattern.
    size_t PatternSize() const;
    // Sets an element of the pattern; an element outside it must not be set (false, nothing changes).
    bool Set(int row, int col, double value);
    // 0 outside the pattern.
    double Get(int row, int col) const;
    // Factorises the matrix as it now holds its values. False when it is singular or a value is no finite
    // number; Solve may then not be called.
    bool Factorize();
    // x = A^-1 b by the last factorisation; false when an element of x is no finite number.
    bool Solve(const std::vector<double>& b, std::vector<double>& x) const;
    // The inverse, column by column from the last factorisation (for the calculation log).
    TMatrixClass Inverse() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
