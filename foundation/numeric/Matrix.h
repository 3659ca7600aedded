#pragma once
// Dense row-major matrices that own their elements: the one numeric container
// of the system. Sample blocks, features, models and index tables are all
// Matrix<double>, Matrix<int> or Matrix<unsigned int>. The empty matrix is the
// 1 x 1 matrix holding 0 and stands for "nothing" or "no result".
//
// Element access is unchecked (asserted in debug builds) because it sits in
// every inner loop. Shape-changing operations build the new array first and
// exchange it in, so an operation that throws leaves its matrix unchanged.
//
// The core (construction, copy, access) is defined here for all three element
// types; the arithmetic, reshaping and byte-stream operations are compiled
// once in the library for the element types that have them.

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iosfwd>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace Zuvion {

enum MatrixErrorKind : int {
    MATRIX_SIZE_ERROR = 1,       // shapes that do not fit, a zero dimension
    MATRIX_MEMORY_ERROR = 2,     // allocation failed
    MATRIX_BOUND_ERROR = 3,      // index ranges in the wrong order
    MATRIX_PARAMETERS_ERROR = 4, // invalid arguments, a bad byte stream, an unknown method
};

class MatrixError : public std::exception {
public:
    MatrixError(int kind, const std::string& message);

    // The kind text, " : " and the message.
    const char* what() const noexcept override { return m_text.c_str(); }
    int kind() const { return m_kind; }
    const std::string& message() const { return m_message; }

    // "Matrix Size Error" ... "Matrix Unknown Error".
    static const char* kindText(int kind);

private:
    int m_kind;
    std::string m_message;
    std::string m_text;
};

namespace detail {
// Throws kind 1 for a zero dimension, else kind 2.
[[noreturn]] void throwElementCount(unsigned int rows, unsigned int cols);
// Element count of a rows x cols array of elementSize-byte elements; throws
// kind 1 for a zero dimension and kind 2 when the byte size exceeds 32 bits.
inline std::uint32_t checkedElementCount(unsigned int rows, unsigned int cols, std::size_t elementSize) {
    // Both factors are below 2^32 and elementSize is small, so the product
    // cannot wrap before it is compared.
    const std::uint64_t count = std::uint64_t(rows) * cols;
    if (rows == 0 || cols == 0 || count > std::numeric_limits<std::uint32_t>::max() / elementSize)
        throwElementCount(rows, cols);
    return std::uint32_t(count);
}
} // namespace detail

template <typename T> class Matrix {
public:
    // The empty matrix: 1 x 1 holding 0.
    Matrix() : m_rows(1), m_cols(1) { allocate(); }

    // rows x cols zero-filled; the first count elements (row-major) come from
    // source when count > 0 and source is not null.
    Matrix(unsigned int rows, unsigned int cols, const T* source = nullptr, unsigned int count = 0);

    // Matrix<double> only: rows * cols numbers read from white-space separated
    // text; elements after the last readable number stay 0.
    Matrix(unsigned int rows, unsigned int cols, const std::string& text);

    // Matrix<double> and Matrix<unsigned int> only: reads one byte stream that
    // begins at *offset (0 when offset is null) and, on success, stores in
    // *offset where the next one begins. Every failure is kind 4.
    explicit Matrix(const std::vector<char>& bytes, int* offset = nullptr);

    // rows x cols whose elements are left for the caller to write, every one
    // of them, before anything reads them: for results that are filled whole.
    static Matrix uninitialised(unsigned int rows, unsigned int cols) { return Matrix(rows, cols, Raw()); }

    Matrix(const Matrix& other) : m_rows(other.m_rows), m_cols(other.m_cols) {
        allocateRaw();
        std::memcpy(m_elements, other.m_elements, sizeof(T) * size());
    }

    // Takes the other's elements; the other becomes the empty matrix.
    Matrix(Matrix&& other) noexcept : m_rows(1), m_cols(1) {
        m_elements = &m_single;
        swap(other);
    }

    virtual ~Matrix() {
        if (m_elements != &m_single)
            delete[] m_elements;
    }

    // Copies first, then exchanges, so a failed copy leaves this unchanged.
    Matrix& operator=(const Matrix& other) {
        if (this != &other) {
            Matrix copy(other);
            swap(copy);
        }
        return *this;
    }
    // Exchanges: the other is left holding what this held.
    Matrix& operator=(Matrix&& other) noexcept {
        swap(other);
        return *this;
    }

    void swap(Matrix& other) noexcept {
        // A 1 x 1 matrix keeps its element in itself: the element moves, the
        // pointer stays at home.
        const bool mine = m_elements == &m_single, theirs = other.m_elements == &other.m_single;
        std::swap(m_single, other.m_single);
        std::swap(m_elements, other.m_elements);
        if (mine)
            other.m_elements = &other.m_single;
        if (theirs)
            m_elements = &m_single;
        std::swap(m_rows, other.m_rows);
        std::swap(m_cols, other.m_cols);
    }

    // Gets an array for the current shape when none is held, then zero-fills it.
    void allocate() {
        allocateRaw();
        std::fill(m_elements, m_elements + size(), T(0));
    }

    T& operator()(unsigned int row, unsigned int col) {
        assert(row < m_rows && col < m_cols);
        return m_elements[std::size_t(row) * m_cols + col];
    }
    const T& operator()(unsigned int row, unsigned int col) const {
        assert(row < m_rows && col < m_cols);
        return m_elements[std::size_t(row) * m_cols + col];
    }
    T& operator[](unsigned int index) {
        assert(index < size());
        return m_elements[index];
    }
    const T& operator[](unsigned int index) const {
        assert(index < size());
        return m_elements[index];
    }

    unsigned int rows() const { return m_rows; }
    unsigned int cols() const { return m_cols; }
    // Always fits: allocation refuses byte sizes beyond 32 bits.
    unsigned int size() const { return m_rows * m_cols; }
    bool isEmpty() const { return m_rows == 1 && m_cols == 1 && m_elements[0] == T(0); }

    // Matrix<double> and Matrix<unsigned int> only: appends the byte stream.
    void toByteStream(std::vector<char>& bytes) const;

    // ---- Matrix<double> arithmetic and reductions (+= for Matrix<unsigned int>
    //      too, modulo 2^32) ----
    Matrix& operator+=(const Matrix& b);
    Matrix& operator-=(const Matrix& b);
    Matrix& operator%=(const Matrix& b); // element-wise product
    Matrix& operator/=(const Matrix& b); // zeros of this stay 0
    Matrix& max(const Matrix& b);
    Matrix& min(const Matrix& b);
    Matrix& operator*=(const Matrix& b); // matrix product
    Matrix& operator+=(double x);
    Matrix& operator-=(double x);
    Matrix& operator*=(double x);
    Matrix& operator/=(double x); // zeros stay 0, also for x == 0
    // Equal shapes and bytewise equal elements (so -0.0 differs from 0.0 and
    // a NaN equals the same NaN); different shapes are MatrixError kind 1.
    bool operator==(const Matrix& b) const;
    Matrix& min(double x);
    Matrix& pow(unsigned int n);
    Matrix& abs();
    Matrix& sqrt();
    Matrix& log();
    Matrix& exp();

    // d == 1 works down the columns, d == 2 along the rows; a row or column
    // vector is reduced as a whole whatever d is.
    Matrix& mean(int d);
    Matrix& sum(int d);
    Matrix& cumSum(int d);
    Matrix& cumProd(int d);

    Matrix& maxPerRow();
    Matrix& minPerRow(std::vector<int>* index = nullptr);
    Matrix& minPerColumn(std::vector<int>* index = nullptr);
    double minElement() const;
    double dot(const Matrix& b) const;

    // ---- Reshaping and index operations (Matrix<double>; transpose, select
    //      and both concatByColumns for Matrix<unsigned int> too) ----
    Matrix& transpose();
    Matrix& subMatrix(unsigned int r0, unsigned int r1, unsigned int c0, unsigned int c1);
    // Rows r0 .. r1 and columns c0 .. c1 as a new matrix; the errors of subMatrix.
    Matrix block(unsigned int r0, unsigned int r1, unsigned int c0, unsigned int c1) const;
    Matrix& keepRows(unsigned int first, unsigned int last);
    Matrix& keepColumns(unsigned int first, unsigned int last);
    // method 1 puts b first, method 2 this first; an empty this becomes b.
    Matrix& concatByColumns(const Matrix& b, int method);
    Matrix& concatByColumns(const Matrix& b); // method 2
    Matrix& concatByRows(const Matrix& b, int method);
    // Rows and columns in list order, repeats allowed; an empty list means all.
    // An index outside the matrix is kind 3.
    Matrix& select(const std::vector<unsigned int>& rowList, const std::vector<unsigned int>& colList);
    Matrix& pick(unsigned int nRows, unsigned int nCols, const int* rowIdx, const int* colIdx);
    Matrix& replace(const std::vector<unsigned int>& rowList, const std::vector<unsigned int>& colList,
                    const Matrix& src);
    Matrix& replace(const std::vector<unsigned int>& list, const Matrix& src);
    Matrix& unique();
    Matrix& flipud();

    // Matrix<unsigned int> only.
    void toVector(std::vector<unsigned int>& out) const;

    // ---- Matrix<double>: the statistics' members ----
    // Gauss-Jordan inverse in place; kind 1 for a non-square matrix, kind 4
    // when an exact zero pivot leaves no inverse.
    Matrix& inverse();
    Matrix& swapRows(unsigned int a, unsigned int b);
    // The largest element; the first of equal maxima.
    double maxElement() const;
    // Becomes the min(rows, cols) x 1 column of its diagonal.
    Matrix& diag();

private:
    struct Raw {};
    Matrix(unsigned int rows, unsigned int cols, Raw) : m_rows(rows), m_cols(cols) { allocateRaw(); }

    // Gets an array for the current shape when none is held; its elements
    // are not initialised. A 1 x 1 matrix (the empty matrix above all, which
    // every "no result" is) uses its own element and allocates nothing.
    void allocateRaw() {
        const std::uint32_t count = detail::checkedElementCount(m_rows, m_cols, sizeof(T));
        if (m_elements == nullptr) {
            if (count == 1) {
                m_elements = &m_single;
                return;
            }
            try {
                m_elements = new T[count];
            } catch (const std::bad_alloc&) {
                throw MatrixError(MATRIX_MEMORY_ERROR, "out of memory");
            }
        }
    }

    T* m_elements = nullptr; // &m_single, or an array of its own
    T m_single = T(0);
    unsigned int m_rows;
    unsigned int m_cols;
};

template <typename T>
Matrix<T>::Matrix(unsigned int rows, unsigned int cols, const T* source, unsigned int count)
    : m_rows(rows), m_cols(cols) {
    const std::uint32_t n = detail::checkedElementCount(rows, cols, sizeof(T));
    if (count > n)
        throw MatrixError(MATRIX_PARAMETERS_ERROR, "more source elements than the matrix holds");
    if (count == 0 || source == nullptr) {
        allocate();
        return;
    }
    allocateRaw();
    std::memcpy(m_elements, source, sizeof(T) * count);
    std::fill(m_elements + count, m_elements + n, T(0));
}

template <typename T> void swap(Matrix<T>& a, Matrix<T>& b) noexcept {
    a.swap(b);
}

// The same layout and allocation rules for 4-byte elements, without any
// operation besides construction, copying and destruction.
class PlainIntMatrix {
public:
    PlainIntMatrix(unsigned int rows = 1, unsigned int cols = 1);
    PlainIntMatrix(const PlainIntMatrix& other);
    PlainIntMatrix& operator=(const PlainIntMatrix& other);
    virtual ~PlainIntMatrix();

private:
    int* m_elements = nullptr;
    unsigned int m_rows;
    unsigned int m_cols;
};

// ---- Free functions of Matrix<double>: construction ----
Matrix<double> emptyMatrix();
Matrix<double> zeros(unsigned int rows, unsigned int cols);
Matrix<double> ones(unsigned int rows, unsigned int cols);

// ---- Arithmetic: each copies its first argument and applies the member ----
Matrix<double> operator+(const Matrix<double>& a, const Matrix<double>& b);
Matrix<double> operator-(const Matrix<double>& a, const Matrix<double>& b);
Matrix<double> operator%(const Matrix<double>& a, const Matrix<double>& b);
Matrix<double> operator/(const Matrix<double>& a, const Matrix<double>& b);
Matrix<double> operator*(const Matrix<double>& a, const Matrix<double>& b);
Matrix<double> max(const Matrix<double>& a, const Matrix<double>& b);
Matrix<double> min(const Matrix<double>& a, const Matrix<double>& b);
Matrix<double> operator+(const Matrix<double>& a, double x);
Matrix<double> operator-(const Matrix<double>& a, double x);
Matrix<double> operator*(const Matrix<double>& a, double x);
Matrix<double> operator*(double x, const Matrix<double>& a);
Matrix<double> operator/(const Matrix<double>& a, double x);
Matrix<double> operator-(double x, const Matrix<double>& a);
Matrix<double> operator/(double x, const Matrix<double>& a); // x / a, zeros of a included
Matrix<double> min(const Matrix<double>& a, double x);
Matrix<double> pow(const Matrix<double>& a, unsigned int n);
Matrix<double> abs(const Matrix<double>& a);
Matrix<double> sqrt(const Matrix<double>& a);
Matrix<double> exp(const Matrix<double>& a);
Matrix<double> mean(const Matrix<double>& a, int d);
Matrix<double> sum(const Matrix<double>& a, int d);
Matrix<double> cumSum(const Matrix<double>& a, int d);
Matrix<double> cumProd(const Matrix<double>& a, int d);
Matrix<double> maxPerRow(const Matrix<double>& a);
Matrix<double> minPerRow(const Matrix<double>& a, std::vector<int>* index = nullptr);
Matrix<double> minPerColumn(const Matrix<double>& a, std::vector<int>* index = nullptr);

// Whole-matrix comparisons: false for different shapes.
bool operator>(const Matrix<double>& a, const Matrix<double>& b);
bool operator<(const Matrix<double>& a, const Matrix<double>& b);
bool allLessOrEqual(const Matrix<double>& a, double x);

// Plain arrays of n >= 1 doubles.
double arrayMean(const double* values, unsigned int n);
double arrayVariance(const double* values, unsigned int n); // divides by n - 1
double arrayStd(const double* values, unsigned int n);
double arrayMedian(const double* values, unsigned int n);
// The same median of values the caller no longer needs in their order: they
// are reordered, nothing is copied.
double medianInPlace(double* values, unsigned int n);
// The median of each column of rows x cols values (row-major) into out[c]:
// what medianInPlace gives for a copy of each column.
void columnMedians(const double* values, unsigned int rows, unsigned int cols, double* out);
// The value at position k (0-based, k < n) of the values sorted ascending by
// their bits' total order (-0 before +0), for values without NaN. A radix
// selection: it neither reorders the values nor depends on their order.
double arrayOrderStatistic(const double* values, unsigned int n, unsigned int k);

// The smallest power of two >= n; 0 for n <= 0. Throws kind 4 when that power
// does not fit in an int.
int nextPow2(int n);
inline bool inRange(int v, int lo, int hi) {
    return lo <= v && v <= hi;
}

// Each row's values separated by ", ", every row ended by std::endl.
std::ostream& operator<<(std::ostream& out, const Matrix<double>& a);

// ---- Reshaping and index operations ----
Matrix<double> transpose(const Matrix<double>& a);
Matrix<double> subMatrix(const Matrix<double>& a, unsigned int r0, unsigned int r1, unsigned int c0,
                         unsigned int c1);
Matrix<double> concatByColumns(const Matrix<double>& a, const Matrix<double>& b);
Matrix<double> select(const Matrix<double>& a, const std::vector<unsigned int>& rowList,
                      const std::vector<unsigned int>& colList);
Matrix<double> replace(const Matrix<double>& a, const std::vector<unsigned int>& rowList,
                       const std::vector<unsigned int>& colList, const Matrix<double>& src);
Matrix<double> replace(const Matrix<double>& a, const std::vector<unsigned int>& list,
                       const Matrix<double>& src);
Matrix<double> flipud(const Matrix<double>& a);
Matrix<double> repmat(const Matrix<double>& a, unsigned int m, unsigned int n);
// method 'c' puts the matrices side by side, 'r' one below the other.
Matrix<double> combineMatrix(const std::vector<Matrix<double>>& list, char method);
// out keeps the rows of src named by the first rowIndex.rows() elements of rowIndex.
void pickRows(const Matrix<double>& src, Matrix<double>& out, const Matrix<int>& rowIndex);
// Rows (i, j) of every cell of an a x b grid, or rows (m, n, q, r) of every
// rectangle of two or more cells.
void enumerateCellPairs(unsigned int a, unsigned int b, Matrix<int>& out, bool cellsOnly);

// ---- Matrix<unsigned int> ----
Matrix<unsigned int> operator*(const Matrix<unsigned int>& a, unsigned int k); // modulo 2^32
Matrix<unsigned int> onesUInt(unsigned int n);
Matrix<unsigned int> eyeUInt(unsigned int n);
Matrix<unsigned int> eyeUInt(unsigned int rows, unsigned int cols);
// Truncates toward zero through a 64-bit integer and keeps the low 32 bits
// (-1 gives 4294967295); NaN gives 0 and values beyond 64 bits saturate first.
void toUIntMatrix(Matrix<unsigned int>& out, const Matrix<double>& in);

} // namespace Zuvion
