// The matrices of the loop-flow solver.
//
// TMatrixClass: a square matrix of row-major doubles, inverted in place by Gauss-Jordan elimination with
// partial pivoting.
// TSymmetricMatrix: a symmetric matrix whose non-zeros lie in a pattern fixed when it is made; it is
// factorised as L D L^T (the fill-reducing order and the symbolic analysis are found once for the pattern),
// refuses what is not positive definite, and solves linear systems with the factors.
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

class TSymmetricMatrix {
public:
    // rowsOfColumn[c]: rows r in which column c may hold a non-zero; (r, c) and (c, r) are one place, and
    // the diagonal is always part of the pattern. All values start as 0.
    TSymmetricMatrix(int n, const std::vector<std::vector<int32_t>>& rowsOfColumn);
    ~TSymmetricMatrix();
    TSymmetricMatrix(const TSymmetricMatrix&) = delete;
    TSymmetricMatrix& operator=(const TSymmetricMatrix&) = delete;

    int Order() const;
    // The number of places of the pattern (on and below the diagonal).
    size_t PatternSize() const;
    // The index in Values of (row, col), the same as of (col, row); -1 outside the pattern.
    std::ptrdiff_t Place(int row, int col) const;
    // The values of the places, to be written; writing them ends the last factorisation.
    double* Values();
    void SetZero();
    // Sets an element of the pattern and its mirror; an element outside it must not be set (false,
    // nothing changes).
    bool Set(int row, int col, double value);
    // 0 outside the pattern.
    double Get(int row, int col) const;
    // Factorises the matrix as L D L^T as it now holds its values. False when it is singular, not positive
    // definite or a value is no finite number; Solve may then not be called.
    bool Factorize();
    // x = A^-1 b by the last factorisation; false when an element of x is no finite number.
    bool Solve(const std::vector<double>& b, std::vector<double>& x) const;
    // The inverse, column by column from the last factorisation (for the calculation log).
    TMatrixClass Inverse() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
