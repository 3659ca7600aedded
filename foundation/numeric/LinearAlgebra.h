#pragma once
// Dense factorisations and products through the installed LAPACK/BLAS library.
// Matrices are row-major here and column-major there: every wrapper copies its
// inputs into aligned column-major buffers and its results back once.

#include "foundation/numeric/Matrix.h"

#include <cstddef>

namespace Zuvion {

// A raw block with a pointer to its first 16-byte boundary, for the
// vectorised library routines. Contents are not initialised.
class AlignedBuffer {
public:
    AlignedBuffer() = default;
    explicit AlignedBuffer(std::size_t count) { allocate(count); }
    ~AlignedBuffer() { release(); }
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;

    // Replaces the block with one of count doubles; MatrixError kind 2 when
    // it cannot be obtained.
    double* allocate(std::size_t count);
    void release();
    double* data() const { return m_aligned; }
    std::size_t size() const { return m_count; }

private:
    char* m_block = nullptr;
    double* m_aligned = nullptr;
    std::size_t m_count = 0;
};

// A = U diag(S) V^T. Full: U m x m, S min(m,n) x 1 (largest first), V n x n.
// Economy: U m x min(m,n), V n x min(m,n). A failed decomposition (or an
// empty A) leaves all three empty.
void svd(const Matrix<double>& A, Matrix<double>& U, Matrix<double>& S, Matrix<double>& V, bool useLapack,
         bool economy);
// svd's economy or full decomposition, through the library, of A with the
// row m (1 x A's columns) subtracted from every row: the bits of that
// decomposition of the centred copy, without holding the copy.
void svdCentred(const Matrix<double>& A, const Matrix<double>& m, Matrix<double>& U, Matrix<double>& S,
                Matrix<double>& V, bool economy);
// Symmetric A: A vectors = vectors diag(values), values ascending, one
// eigenvector per column. Empty outputs for an empty, non-square or failed A.
void eig(const Matrix<double>& A, Matrix<double>& values, Matrix<double>& vectors, bool useLapack);
// Upper triangular R with R^T R = A; the empty matrix when A is not square or
// not positive definite.
void chol(const Matrix<double>& A, Matrix<double>& R, bool useLapack);
// C = A B. Mismatched shapes raise the plain product's MatrixError kind 1.
void matMul(const Matrix<double>& A, const Matrix<double>& B, Matrix<double>& C, bool useLapack);
// C = (A with the row m subtracted from every row) B through the library,
// centring A as it is copied into the library's layout: the bits of
// matMulLapack on the centred copy, without holding the copy. Mismatched
// shapes raise MatrixError kind 1.
void matMulCentred(const Matrix<double>& A, const Matrix<double>& m, const Matrix<double>& B,
                   Matrix<double>& C);

// B copied once into the library's layout, for many products A B with the
// same B (a model's fixed projections): multiply gives the bits matMulLapack
// gives, without converting B again. A one-row A on a processor with fused
// multiply-add is multiplied here instead: each element one fused chain over
// k in order, which is how the library's kernel sums such short products, at
// a fraction of its cost of packing B for every call.
class ProductFactor {
public:
    explicit ProductFactor(const Matrix<double>& B);
    ProductFactor(const ProductFactor&) = delete;
    ProductFactor& operator=(const ProductFactor&) = delete;

    unsigned rows() const { return m_rows; }
    unsigned cols() const { return m_cols; }
    // C = A B. Mismatched shapes raise the plain product's MatrixError kind 1.
    void multiply(const Matrix<double>& A, Matrix<double>& C) const;

private:
    unsigned m_rows;
    unsigned m_cols;
    AlignedBuffer m_b;         // column-major, leading dimension m_rows
    Matrix<double> m_rowMajor; // B as given, for one-row products
};

void svdLapack(const Matrix<double>& A, Matrix<double>& U, Matrix<double>& S, Matrix<double>& V,
               bool economy);
void eigLapack(const Matrix<double>& A, Matrix<double>& values, Matrix<double>& vectors);
void cholLapack(const Matrix<double>& A, Matrix<double>& R);
void matMulLapack(const Matrix<double>& A, const Matrix<double>& B, Matrix<double>& C);
void matMulPlain(const Matrix<double>& A, const Matrix<double>& B, Matrix<double>& C);

} // namespace Zuvion
