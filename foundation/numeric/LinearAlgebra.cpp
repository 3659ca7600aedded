#include "foundation/numeric/LinearAlgebra.h"

#include "foundation/numeric/CpuFeatures.h"

#include <algorithm>
#include <cstdint>
#include <immintrin.h>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

// Fortran entry points of the installed LAPACK/BLAS; the trailing size_t
// arguments are the hidden lengths of the character arguments.
extern "C" {
void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a, const int* lda,
             double* s, double* u, const int* ldu, double* vt, const int* ldvt, double* work,
             const int* lwork, int* info, std::size_t jobuLength, std::size_t jobvtLength);
void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
            double* work, const int* lwork, int* info, std::size_t jobzLength, std::size_t uploLength);
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t uploLength);
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
            const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
            const double* beta, double* c, const int* ldc, std::size_t transaLength,
            std::size_t transbLength);
}

namespace Zuvion {

double* AlignedBuffer::allocate(std::size_t count) {
    release();
    if (count > (std::numeric_limits<std::size_t>::max() - 16) / sizeof(double))
        throw MatrixError(2, "out of memory");
    char* block = new (std::nothrow) char[count * sizeof(double) + 16];
    if (!block)
        throw MatrixError(2, "out of memory");
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    m_block = block;
    m_aligned = reinterpret_cast<double*>(block + ((16 - address % 16) % 16));
    m_count = count;
    return m_aligned;
}

void AlignedBuffer::release() {
    delete[] m_block;
    m_block = nullptr;
    m_aligned = nullptr;
    m_count = 0;
}

namespace {

// The routines take 32-bit dimensions; a matrix's dimensions always fit.
int dim(unsigned value) {
    return static_cast<int>(value);
}

// The matrix in column-major order with leading dimension = its row count;
// with a row less, that row subtracted from every row on the way.
void copyColumnMajor(const Matrix<double>& A, double* out, const Matrix<double>* less = nullptr) {
    const unsigned rows = A.rows(), cols = A.cols();
    if (less) {
        for (unsigned r = 0; r < rows; ++r)
            for (unsigned c = 0; c < cols; ++c)
                out[static_cast<std::size_t>(c) * rows + r] = A(r, c) - (*less)[c];
        return;
    }
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned c = 0; c < cols; ++c)
            out[static_cast<std::size_t>(c) * rows + r] = A(r, c);
}

// A centring row must hold one value per column of the matrix it centres.
void checkCentringRow(const Matrix<double>& A, const Matrix<double>& m) {
    if (m.rows() != 1 || m.cols() != A.cols())
        throw MatrixError(MATRIX_SIZE_ERROR, "centring row of " + std::to_string(m.rows()) + " x " +
                                                 std::to_string(m.cols()) + " for a matrix of " +
                                                 std::to_string(A.cols()) + " columns");
}

double* toColumnMajor(const Matrix<double>& A, AlignedBuffer& buffer) {
    double* out = buffer.allocate(static_cast<std::size_t>(A.rows()) * A.cols());
    copyColumnMajor(A, out);
    return out;
}

// Counts rounded up to keep the parts of one buffer on 16-byte boundaries.
std::size_t evenCount(std::size_t count) {
    return count + count % 2;
}

// The decompositions' and products' column-major copies and workspaces, kept
// by each thread and only grown, up to a limit: training decomposes and
// projects matrices of the same size at every run, and buffers freed each
// time were handed back to the system and faulted in again. Larger ones use
// own. One user at a time: no caller holds it across another's call.
double* keptBuffer(std::size_t count, AlignedBuffer& own) {
    constexpr std::size_t KEPT_DOUBLES = std::size_t(1) << 18; // 2 MiB
    if (count > KEPT_DOUBLES)
        return own.allocate(count);
    thread_local AlignedBuffer kept;
    if (kept.size() < count)
        kept.allocate(count);
    return kept.data();
}

// A column-major rows x cols block with leading dimension ld, as row-major.
Matrix<double> fromColumnMajor(const double* data, unsigned rows, unsigned cols, unsigned ld) {
    Matrix<double> out(rows, cols);
    for (unsigned c = 0; c < cols; ++c)
        for (unsigned r = 0; r < rows; ++r)
            out(r, c) = data[static_cast<std::size_t>(c) * ld + r];
    return out;
}

// The optimal work size that a workspace query left in its one double.
int workSize(double query) {
    if (!(query >= 1.0))
        return 1;
    if (query >= static_cast<double>(std::numeric_limits<int>::max()))
        throw MatrixError(2, "out of memory");
    return static_cast<int>(query);
}

} // namespace

void svd(const Matrix<double>& A, Matrix<double>& U, Matrix<double>& S, Matrix<double>& V, bool useLapack,
         bool economy) {
    if (!useLapack)
        throw std::runtime_error("svd_newmat has not been implemented.");
    svdLapack(A, U, S, V, economy);
}

void eig(const Matrix<double>& A, Matrix<double>& values, Matrix<double>& vectors, bool useLapack) {
    if (!useLapack)
        throw std::runtime_error("eig_newmat has not been implemented.");
    eigLapack(A, values, vectors);
}

void chol(const Matrix<double>& A, Matrix<double>& R, bool useLapack) {
    if (!useLapack)
        throw std::runtime_error("chol_newmat has not been implemented.");
    cholLapack(A, R);
}

void matMul(const Matrix<double>& A, const Matrix<double>& B, Matrix<double>& C, bool useLapack) {
    if (useLapack)
        matMulLapack(A, B, C);
    else
        matMulPlain(A, B, C);
}

namespace {

// The decomposition of A, or of A less the row less when one is given.
void decompose(const Matrix<double>& A, const Matrix<double>* less, Matrix<double>& U, Matrix<double>& S,
               Matrix<double>& V, bool economy) {
    if (A.isEmpty()) {
        U = emptyMatrix();
        S = emptyMatrix();
        V = emptyMatrix();
        return;
    }
    const char job = economy ? 'S' : 'A';
    const unsigned m = A.rows(), n = A.cols(), k = std::min(m, n);
    const int M = dim(m), N = dim(n), lda = std::max(1, M), ldu = M;
    const int ldvt = economy ? dim(k) : N;

    // The economy form fills only k columns of U and k rows of VT.
    const unsigned uCols = economy ? k : m;
    int info = 0, lwork = -1;
    double query = 0.0;
    // A workspace query reads no array.
    dgesvd_(&job, &job, &M, &N, nullptr, &lda, nullptr, nullptr, &ldu, nullptr, &ldvt, &query, &lwork, &info,
            1, 1);
    if (info == 0) {
        lwork = workSize(query);
        const std::size_t aCount = evenCount(std::size_t(m) * n), sCount = evenCount(k),
                          uCount = evenCount(std::size_t(m) * uCols),
                          vtCount = evenCount(std::size_t(ldvt) * n);
        AlignedBuffer own;
        double* const a = keptBuffer(aCount + sCount + uCount + vtCount + std::size_t(lwork), own);
        double *const s = a + aCount, *const u = s + sCount, *const vt = u + uCount,
                      *const work = vt + vtCount;
        copyColumnMajor(A, a, less);
        dgesvd_(&job, &job, &M, &N, a, &lda, s, u, &ldu, vt, &ldvt, work, &lwork, &info, 1, 1);
        if (info == 0) {
            const unsigned vCols = economy ? k : n;
            U = fromColumnMajor(u, m, uCols, m);
            S = Matrix<double>(k, 1, s, k);
            // VT's column-major rows are V's columns: V(j, i) = VT(i, j).
            Matrix<double> v(n, vCols);
            for (unsigned j = 0; j < n; ++j)
                for (unsigned i = 0; i < vCols; ++i)
                    v(j, i) = vt[static_cast<std::size_t>(j) * static_cast<std::size_t>(ldvt) + i];
            V.swap(v);
            return;
        }
    }
    U = emptyMatrix();
    S = emptyMatrix();
    V = emptyMatrix();
}

} // namespace

void svdLapack(const Matrix<double>& A, Matrix<double>& U, Matrix<double>& S, Matrix<double>& V,
               bool economy) {
    decompose(A, nullptr, U, S, V, economy);
}

void svdCentred(const Matrix<double>& A, const Matrix<double>& m, Matrix<double>& U, Matrix<double>& S,
                Matrix<double>& V, bool economy) {
    checkCentringRow(A, m);
    decompose(A, &m, U, S, V, economy);
}

void eigLapack(const Matrix<double>& A, Matrix<double>& values, Matrix<double>& vectors) {
    if (A.isEmpty() || A.rows() != A.cols()) {
        values = emptyMatrix();
        vectors = emptyMatrix();
        return;
    }
    const unsigned n = A.rows();
    const int N = dim(n), lda = N;
    const char jobz = 'V', uplo = 'U';
    AlignedBuffer a, w(n), work;
    toColumnMajor(A, a);
    std::fill(w.data(), w.data() + n, 0.0);
    int info = 0, lwork = -1;
    double query = 0.0;
    dsyev_(&jobz, &uplo, &N, a.data(), &lda, w.data(), &query, &lwork, &info, 1, 1);
    if (info == 0) {
        lwork = workSize(query);
        work.allocate(static_cast<std::size_t>(lwork));
        dsyev_(&jobz, &uplo, &N, a.data(), &lda, w.data(), work.data(), &lwork, &info, 1, 1);
    }
    // Unlike the routine's bare status, a failed decomposition yields no result.
    if (info != 0) {
        values = emptyMatrix();
        vectors = emptyMatrix();
        return;
    }
    values = Matrix<double>(n, 1, w.data(), n);
    vectors = fromColumnMajor(a.data(), n, n, n);
}

void cholLapack(const Matrix<double>& A, Matrix<double>& R) {
    if (A.isEmpty() || A.rows() != A.cols()) {
        R = emptyMatrix();
        return;
    }
    const unsigned n = A.rows();
    const int N = dim(n), lda = N;
    const char uplo = 'U';
    AlignedBuffer a;
    toColumnMajor(A, a);
    int info = 0;
    dpotrf_(&uplo, &N, a.data(), &lda, &info, 1);
    if (info != 0) {
        R = emptyMatrix();
        return;
    }
    Matrix<double> r = fromColumnMajor(a.data(), n, n, n);
    for (unsigned i = 1; i < n; ++i)
        for (unsigned j = 0; j < i; ++j)
            r(i, j) = 0.0;
    R.swap(r);
}

namespace {

// c = a B for a row a of k values and B k x n, row-major: every c[j] is
// fma(a[k-1], B(k-1, j), ... fma(a[0], B(0, j), 0)), four columns a step.
__attribute__((target("avx2,fma"))) void rowProductFma(const double* a, unsigned k, const double* b,
                                                       unsigned n, double* c) {
    unsigned j = 0;
    for (; j + 4 <= n; j += 4) {
        __m256d sum = _mm256_setzero_pd();
        for (unsigned i = 0; i < k; ++i)
            sum = _mm256_fmadd_pd(_mm256_set1_pd(a[i]), _mm256_loadu_pd(b + std::size_t(i) * n + j), sum);
        _mm256_storeu_pd(c + j, sum);
    }
    for (; j < n; ++j) {
        double sum = 0.0;
        for (unsigned i = 0; i < k; ++i)
            sum = __builtin_fma(a[i], b[std::size_t(i) * n + j], sum);
        c[j] = sum;
    }
}

} // namespace

namespace {

// C = A B with B column-major (leading dimension A.cols()), n columns; with
// a row less, C = (A less that row in every row) B.
void libraryProduct(const Matrix<double>& A, const double* b, unsigned n, Matrix<double>& C,
                    const Matrix<double>* less = nullptr) {
    const unsigned m = A.rows(), k = A.cols();
    const int M = dim(m), N = dim(n), K = dim(k), lda = M, ldb = K, ldc = M;
    const char trans = 'n';
    const double alpha = 1.0, beta = 0.0;
    const std::size_t aCount = evenCount(std::size_t(m) * k), cCount = std::size_t(m) * n;
    AlignedBuffer own;
    double* const a = keptBuffer(aCount + cCount, own);
    double* const c = a + aCount;
    copyColumnMajor(A, a, less);
    std::fill(c, c + cCount, 0.0);
    dgemm_(&trans, &trans, &M, &N, &K, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1);
    C = fromColumnMajor(c, m, n, m);
}

} // namespace

ProductFactor::ProductFactor(const Matrix<double>& B) : m_rows(B.rows()), m_cols(B.cols()), m_rowMajor(B) {
    toColumnMajor(B, m_b);
}

void ProductFactor::multiply(const Matrix<double>& A, Matrix<double>& C) const {
    if (A.cols() != m_rows) {
        // Raises the plain product's shape error.
        C = A * Matrix<double>(m_rows, m_cols);
        return;
    }
    if (A.rows() == 1 && cpuHasAvx2Fma()) {
        Matrix<double> product = Matrix<double>::uninitialised(1, m_cols);
        rowProductFma(&A(0, 0), m_rows, &m_rowMajor(0, 0), m_cols, &product(0, 0));
        C = std::move(product);
        return;
    }
    libraryProduct(A, m_b.data(), m_cols, C);
}

void matMulLapack(const Matrix<double>& A, const Matrix<double>& B, Matrix<double>& C) {
    if (A.cols() != B.rows()) {
        matMulPlain(A, B, C); // raises the plain product's shape error
        return;
    }
    AlignedBuffer b;
    toColumnMajor(B, b);
    libraryProduct(A, b.data(), B.cols(), C);
}

void matMulCentred(const Matrix<double>& A, const Matrix<double>& m, const Matrix<double>& B,
                   Matrix<double>& C) {
    if (A.cols() != B.rows()) {
        matMulPlain(A, B, C); // raises the plain product's shape error
        return;
    }
    checkCentringRow(A, m);
    AlignedBuffer b;
    toColumnMajor(B, b);
    libraryProduct(A, b.data(), B.cols(), C, &m);
}

void matMulPlain(const Matrix<double>& A, const Matrix<double>& B, Matrix<double>& C) {
    C = A * B;
}

} // namespace Zuvion
