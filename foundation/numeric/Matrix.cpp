#include "foundation/numeric/Matrix.h"

#include <cmath>
#include <set>
#include <sstream>

namespace Zuvion {

// ---------------------------------------------------------------- MatrixError

MatrixError::MatrixError(int kind, const std::string& message)
    : m_kind(kind), m_message(message), m_text(std::string(kindText(kind)) + " : " + message) {}

const char* MatrixError::kindText(int kind) {
    switch (kind) {
    case MATRIX_SIZE_ERROR:
        return "Matrix Size Error";
    case MATRIX_MEMORY_ERROR:
        return "Matrix Memory Error";
    case MATRIX_BOUND_ERROR:
        return "Matrix Bound Error";
    case MATRIX_PARAMETERS_ERROR:
        return "Matrix Parameters Error";
    default:
        return "Matrix Unknown Error";
    }
}

void detail::throwElementCount(unsigned int rows, unsigned int cols) {
    if (rows == 0 || cols == 0)
        throw MatrixError(MATRIX_SIZE_ERROR, "zero size matrix");
    throw MatrixError(MATRIX_MEMORY_ERROR, "out of memory");
}

// ---------------------------------------------------------------- construction

template <typename T>
Matrix<T>::Matrix(unsigned int rows, unsigned int cols, const std::string& text)
    : m_rows(rows), m_cols(cols) {
    allocate();
    std::istringstream in(text);
    const unsigned int n = size();
    for (unsigned int i = 0; i < n; ++i) {
        T value;
        if (!(in >> value))
            break;
        m_elements[i] = value;
    }
}

// ---------------------------------------------------------------- helpers

namespace {
std::string shapeError(const char* operation, unsigned int ar, unsigned int ac, unsigned int br,
                       unsigned int bc) {
    return std::string(operation) + "(" + std::to_string(ar) + "," + std::to_string(ac) + ") # (" +
           std::to_string(br) + "," + std::to_string(bc) + ")";
}

template <typename T> void requireSameShape(const Matrix<T>& a, const Matrix<T>& b, const char* operation) {
    if (a.rows() != b.rows() || a.cols() != b.cols())
        throw MatrixError(MATRIX_SIZE_ERROR, shapeError(operation, a.rows(), a.cols(), b.rows(), b.cols()));
}

// A dimension made of two others; one beyond 32 bits could never be allocated.
unsigned int dimensionSum(std::uint64_t a, std::uint64_t b) {
    if (a + b > std::numeric_limits<unsigned int>::max())
        throw MatrixError(MATRIX_MEMORY_ERROR, "out of memory");
    return static_cast<unsigned int>(a + b);
}

bool isVector(unsigned int rows, unsigned int cols) {
    return rows == 1 || cols == 1;
}

// Sums over the whole vector, down the columns (d == 1) or along the rows
// (d == 2), added in row-major order from 0.
template <typename T> Matrix<T> sums(const Matrix<T>& a, int d, const char* dimensionError) {
    const unsigned int rows = a.rows(), cols = a.cols();
    if (isVector(rows, cols)) {
        T total = 0;
        for (unsigned int i = 0; i < a.size(); ++i)
            total += a[i];
        return Matrix<T>(1, 1, &total, 1);
    }
    if (d != 1 && d != 2)
        throw MatrixError(MATRIX_PARAMETERS_ERROR, dimensionError);
    Matrix<T> result = d == 1 ? Matrix<T>(1, cols) : Matrix<T>(rows, 1);
    for (unsigned int r = 0; r < rows; ++r)
        for (unsigned int c = 0; c < cols; ++c)
            result[d == 1 ? c : r] += a(r, c);
    return result;
}

// Element i becomes element i (op) element i - 1 along the vector, down the
// columns (d == 1) or along the rows (d == 2).
template <typename T, typename Op> void runningOp(Matrix<T>& a, int d, const char* dimensionError, Op op) {
    const unsigned int rows = a.rows(), cols = a.cols();
    if (isVector(rows, cols)) {
        for (unsigned int i = 1; i < a.size(); ++i)
            a[i] = op(a[i], a[i - 1]);
    } else if (d == 1) {
        for (unsigned int r = 1; r < rows; ++r)
            for (unsigned int c = 0; c < cols; ++c)
                a(r, c) = op(a(r, c), a(r - 1, c));
    } else if (d == 2) {
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned int c = 1; c < cols; ++c)
                a(r, c) = op(a(r, c), a(r, c - 1));
    } else {
        throw MatrixError(MATRIX_PARAMETERS_ERROR, dimensionError);
    }
}

// Rows of a product c = a * b, with a holding p columns and b n columns. Each
// element sums its products in increasing j from 0, exactly as the plain
// triple loop does; blocks of 2 x 4 elements are kept in registers so that
// every element of b that is loaded serves eight of them.
template <typename T> void productTwoRows(const T* a, const T* b, T* c, unsigned int p, unsigned int n) {
    const T* a2 = a + p;
    T* c2 = c + n;
    unsigned int k = 0;
    for (; k + 4 <= n; k += 4) {
        T s0 = 0, s1 = 0, s2 = 0, s3 = 0, t0 = 0, t1 = 0, t2 = 0, t3 = 0;
        const T* bj = b + k;
        for (unsigned int j = 0; j < p; ++j, bj += n) {
            const T x = a[j], y = a2[j];
            s0 += x * bj[0];
            s1 += x * bj[1];
            s2 += x * bj[2];
            s3 += x * bj[3];
            t0 += y * bj[0];
            t1 += y * bj[1];
            t2 += y * bj[2];
            t3 += y * bj[3];
        }
        c[k] = s0, c[k + 1] = s1, c[k + 2] = s2, c[k + 3] = s3;
        c2[k] = t0, c2[k + 1] = t1, c2[k + 2] = t2, c2[k + 3] = t3;
    }
    for (; k < n; ++k) {
        T s = 0, t = 0;
        for (unsigned int j = 0; j < p; ++j) {
            s += a[j] * b[std::size_t(j) * n + k];
            t += a2[j] * b[std::size_t(j) * n + k];
        }
        c[k] = s, c2[k] = t;
    }
}

template <typename T> void productOneRow(const T* a, const T* b, T* c, unsigned int p, unsigned int n) {
    for (unsigned int k = 0; k < n; ++k) {
        T s = 0;
        for (unsigned int j = 0; j < p; ++j)
            s += a[j] * b[std::size_t(j) * n + k];
        c[k] = s;
    }
}

unsigned int listLength(std::size_t length) {
    if (length > std::numeric_limits<unsigned int>::max())
        throw MatrixError(MATRIX_MEMORY_ERROR, "out of memory");
    return static_cast<unsigned int>(length);
}

// Orders NaN after every number so that the ordered set stays well-defined.
struct NanLastLess {
    bool operator()(double a, double b) const { return a < b || (!std::isnan(a) && std::isnan(b)); }
};
} // namespace

// ---------------------------------------------------------------- element-wise

template <typename T> Matrix<T>& Matrix<T>::operator+=(const Matrix& b) {
    requireSameShape(*this, b, "size different in (+) operation ");
    for (unsigned int i = 0; i < size(); ++i)
        m_elements[i] += b.m_elements[i];
    return *this;
}

template <typename T> Matrix<T>& Matrix<T>::operator-=(const Matrix& b) {
    requireSameShape(*this, b, "size different in (-) operation ");
    for (unsigned int i = 0; i < size(); ++i)
        m_elements[i] -= b.m_elements[i];
    return *this;
}

template <typename T> Matrix<T>& Matrix<T>::operator%=(const Matrix& b) {
    requireSameShape(*this, b, "size different in (%) operation ");
    for (unsigned int i = 0; i < size(); ++i)
        m_elements[i] *= b.m_elements[i];
    return *this;
}

template <typename T> Matrix<T>& Matrix<T>::operator/=(const Matrix& b) {
    requireSameShape(*this, b, "size different in (/) operation ");
    for (unsigned int i = 0; i < size(); ++i)
        if (m_elements[i] != 0)
            m_elements[i] /= b.m_elements[i];
    return *this;
}

template <typename T> Matrix<T>& Matrix<T>::max(const Matrix& b) {
    requireSameShape(*this, b, "size different in max() operation ");
    for (unsigned int i = 0; i < size(); ++i)
        if (b.m_elements[i] > m_elements[i])
            m_elements[i] = b.m_elements[i];
    return *this;
}

template <typename T> Matrix<T>& Matrix<T>::min(const Matrix& b) {
    requireSameShape(*this, b, "size different in min() operation ");
    for (unsigned int i = 0; i < size(); ++i)
        if (m_elements[i] > b.m_elements[i])
            m_elements[i] = b.m_elements[i];
    return *this;
}

template <typename T> Matrix<T>& Matrix<T>::operator*=(const Matrix& b) {
    if (m_cols != b.m_rows)
        throw MatrixError(MATRIX_SIZE_ERROR,
                          shapeError("size different in (*) operation ", m_rows, m_cols, b.m_rows, b.m_cols));
    Matrix result = uninitialised(m_rows, b.m_cols);
    const unsigned int rows = m_rows;
    unsigned int i = 0;
    for (; i + 2 <= rows; i += 2)
        productTwoRows(&(*this)(i, 0), b.m_elements, &result(i, 0), m_cols, b.m_cols);
    if (i < rows)
        productOneRow(&(*this)(i, 0), b.m_elements, &result(i, 0), m_cols, b.m_cols);
    swap(result);
    return *this;
}

template <typename T> bool Matrix<T>::operator==(const Matrix& b) const {
    requireSameShape(*this, b, "size different in (==) operation ");
    return std::memcmp(m_elements, b.m_elements, sizeof(T) * size()) == 0;
}

// ---------------------------------------------------------------- scalar

template <typename T> Matrix<T>& Matrix<T>::operator+=(double x) {
    for (unsigned int i = 0; i < size(); ++i)
        m_elements[i] += x;
    return *this;
}

template <typename T> Matrix<T>& Matrix<T>::operator-=(double x) {
    for (unsigned int i = 0; i < size(); ++i)
        m_elements[i] -= x;
    return *this;
}

template <typename T> Matrix<T>& Matrix<T>::operator*=(double x) {
    for (unsigned int i = 0; i < size(); ++i)
        m_elements[i] = x * m_elements[i];
    return *this;
}

template <typename T> Matrix<T>& Matrix<T>::operator/=(double x) {
    for (unsigned int i = 0; i < size(); ++i)
        if (m_elements[i] != 0)
            m_elements[i] /= x;
    return *this;
}

template <typename T> Matrix<T>& Matrix<T>::min(double x) {
    for (unsigned int i = 0; i < size(); ++i)
        if (x < m_elements[i])
            m_elements[i] = x;
    return *this;
}

template <typename T> Matrix<T>& Matrix<T>::pow(unsigned int n) {
    if (n == 0)
        throw MatrixError(MATRIX_PARAMETERS_ERROR, "Power must be equal to or greater than 1");
    for (unsigned int i = 0; i < size(); ++i) {
        const T x = m_elements[i];
        T power = x;
        for (unsigned int k = 1; k < n; ++k)
            power *= x;
        m_elements[i] = power;
    }
    return *this;
}

template <typename T> Matrix<T>& Matrix<T>::abs() {
    for (unsigned int i = 0; i < size(); ++i)
        m_elements[i] = std::abs(m_elements[i]);
    return *this;
}

template <typename T> Matrix<T>& Matrix<T>::sqrt() {
    for (unsigned int i = 0; i < size(); ++i)
        m_elements[i] = std::sqrt(m_elements[i]);
    return *this;
}

template <typename T> Matrix<T>& Matrix<T>::log() {
    for (unsigned int i = 0; i < size(); ++i)
        m_elements[i] = std::log(m_elements[i]);
    return *this;
}

template <typename T> Matrix<T>& Matrix<T>::exp() {
    for (unsigned int i = 0; i < size(); ++i)
        m_elements[i] = std::exp(m_elements[i]);
    return *this;
}

// ---------------------------------------------------------------- reductions

template <typename T> Matrix<T>& Matrix<T>::mean(int d) {
    Matrix result = sums(*this, d, "mean() - mean of matrix dimension > 2 is not supported");
    const unsigned int count = isVector(m_rows, m_cols) ? size() : d == 1 ? m_rows : m_cols;
    result /= double(count);
    swap(result);
    return *this;
}

template <typename T> Matrix<T>& Matrix<T>::sum(int d) {
    Matrix result = sums(*this, d, "sum() - sum of matrix dimension > 2 is not supported");
    swap(result);
    return *this;
}

template <typename T> Matrix<T>& Matrix<T>::cumSum(int d) {
    runningOp(*this, d, "cumSum() - cumulative sum of matrix dimension > 2 is not supported",
              [](T a, T b) { return a + b; });
    return *this;
}

template <typename T> Matrix<T>& Matrix<T>::cumProd(int d) {
    runningOp(*this, d, "cumProd() - cumulative product of matrix dimension > 2 is not supported",
              [](T a, T b) { return a * b; });
    return *this;
}

template <typename T> Matrix<T>& Matrix<T>::maxPerRow() {
    if (m_cols == 1)
        return *this;
    Matrix result(m_rows, 1);
    for (unsigned int r = 0; r < m_rows; ++r) {
        T best = (*this)(r, 0);
        for (unsigned int c = 1; c < m_cols; ++c)
            if ((*this)(r, c) > best)
                best = (*this)(r, c);
        result[r] = best;
    }
    swap(result);
    return *this;
}

template <typename T> Matrix<T>& Matrix<T>::minPerRow(std::vector<int>* index) {
    if (m_cols == 1)
        return *this;
    Matrix result(m_rows, 1);
    std::vector<int> where(m_rows, 0);
    for (unsigned int r = 0; r < m_rows; ++r) {
        T best = (*this)(r, 0);
        for (unsigned int c = 1; c < m_cols; ++c)
            if ((*this)(r, c) < best) {
                best = (*this)(r, c);
                where[r] = int(c);
            }
        result[r] = best;
    }
    swap(result);
    if (index != nullptr)
        index->swap(where);
    return *this;
}

template <typename T> Matrix<T>& Matrix<T>::minPerColumn(std::vector<int>* index) {
    if (m_rows == 1)
        return *this;
    Matrix result(1, m_cols);
    std::vector<int> where(m_cols, 0);
    for (unsigned int c = 0; c < m_cols; ++c) {
        T best = (*this)(0, c);
        for (unsigned int r = 1; r < m_rows; ++r)
            if ((*this)(r, c) < best) {
                best = (*this)(r, c);
                where[c] = int(r);
            }
        result[c] = best;
    }
    swap(result);
    if (index != nullptr)
        index->swap(where);
    return *this;
}

template <typename T> double Matrix<T>::minElement() const {
    T best = m_elements[0];
    for (unsigned int i = 1; i < size(); ++i)
        if (m_elements[i] < best)
            best = m_elements[i];
    return best;
}

template <typename T> double Matrix<T>::dot(const Matrix& b) const {
    if (m_cols != 1 || b.m_rows != 1 || b.m_cols != m_rows)
        throw MatrixError(MATRIX_SIZE_ERROR, "dot product must be between row vector and column vector");
    double total = 0.0;
    for (unsigned int i = 0; i < m_rows; ++i)
        total += m_elements[i] * b.m_elements[i];
    return total;
}

// ---------------------------------------------------------------- reshaping

template <typename T> Matrix<T>& Matrix<T>::transpose() {
    if (isVector(m_rows, m_cols)) {
        std::swap(m_rows, m_cols);
    } else if (m_rows == m_cols) {
        for (unsigned int i = 0; i < m_rows; ++i)
            for (unsigned int j = i + 1; j < m_cols; ++j)
                std::swap((*this)(i, j), (*this)(j, i));
    } else {
        Matrix result = uninitialised(m_cols, m_rows);
        for (unsigned int i = 0; i < m_rows; ++i)
            for (unsigned int j = 0; j < m_cols; ++j)
                result(j, i) = (*this)(i, j);
        swap(result);
    }
    return *this;
}

template <typename T>
Matrix<T> Matrix<T>::block(unsigned int r0, unsigned int r1, unsigned int c0, unsigned int c1) const {
    if (r1 < r0)
        throw MatrixError(MATRIX_BOUND_ERROR, "Starting row index must be smaller or equal to end row index");
    if (c1 < c0)
        throw MatrixError(MATRIX_BOUND_ERROR,
                          "Starting column index must be smaller or equal to end column index");
    assert(r1 < m_rows && c1 < m_cols);
    const unsigned int rows = r1 - r0 + 1, cols = c1 - c0 + 1;
    Matrix result = uninitialised(rows, cols);
    for (unsigned int r = 0; r < rows; ++r)
        std::memcpy(&result(r, 0), &(*this)(r0 + r, c0), sizeof(T) * cols);
    return result;
}

template <typename T>
Matrix<T>& Matrix<T>::subMatrix(unsigned int r0, unsigned int r1, unsigned int c0, unsigned int c1) {
    // The whole matrix stays as it is (the checks still apply).
    if (r0 == 0 && c0 == 0 && r1 + 1 == m_rows && c1 + 1 == m_cols)
        return *this;
    Matrix result = block(r0, r1, c0, c1);
    swap(result);
    return *this;
}

template <typename T> Matrix<T>& Matrix<T>::keepRows(unsigned int first, unsigned int last) {
    return subMatrix(first, last, 0, m_cols - 1);
}

template <typename T> Matrix<T>& Matrix<T>::keepColumns(unsigned int first, unsigned int last) {
    return subMatrix(0, m_rows - 1, first, last);
}

template <typename T> Matrix<T>& Matrix<T>::concatByColumns(const Matrix& b, int method) {
    if (isEmpty())
        return *this = b;
    if (m_rows != b.m_rows)
        throw MatrixError(MATRIX_SIZE_ERROR, "Number of rows must be equal in concatenating by columns");
    if (method != 1 && method != 2)
        throw MatrixError(MATRIX_PARAMETERS_ERROR, "Unknown concatenating method");
    const Matrix& left = method == 1 ? b : *this;
    const Matrix& right = method == 1 ? *this : b;
    Matrix result = uninitialised(m_rows, dimensionSum(m_cols, b.m_cols));
    for (unsigned int r = 0; r < m_rows; ++r) {
        std::memcpy(&result(r, 0), &left(r, 0), sizeof(T) * left.m_cols);
        std::memcpy(&result(r, left.m_cols), &right(r, 0), sizeof(T) * right.m_cols);
    }
    swap(result);
    return *this;
}

template <typename T> Matrix<T>& Matrix<T>::concatByColumns(const Matrix& b) {
    return concatByColumns(b, 2);
}

template <typename T> Matrix<T>& Matrix<T>::concatByRows(const Matrix& b, int method) {
    if (isEmpty())
        return *this = b;
    if (m_cols != b.m_cols)
        throw MatrixError(MATRIX_SIZE_ERROR, "Number of columns must be equal in concatenating by rows");
    if (method != 1 && method != 2)
        throw MatrixError(MATRIX_PARAMETERS_ERROR, "Unknown concatenating method");
    const Matrix& top = method == 1 ? b : *this;
    const Matrix& bottom = method == 1 ? *this : b;
    Matrix result = uninitialised(dimensionSum(m_rows, b.m_rows), m_cols);
    std::memcpy(result.m_elements, top.m_elements, sizeof(T) * top.size());
    std::memcpy(result.m_elements + top.size(), bottom.m_elements, sizeof(T) * bottom.size());
    swap(result);
    return *this;
}

template <typename T>
Matrix<T>& Matrix<T>::select(const std::vector<unsigned int>& rowList,
                             const std::vector<unsigned int>& colList) {
    // Index lists often come from stored models; one past the matrix must not read beyond it.
    for (const unsigned int r : rowList)
        if (r >= m_rows)
            throw MatrixError(MATRIX_BOUND_ERROR, "select(): row " + std::to_string(r) + " outside " +
                                                      std::to_string(m_rows) + " rows");
    for (const unsigned int c : colList)
        if (c >= m_cols)
            throw MatrixError(MATRIX_BOUND_ERROR, "select(): column " + std::to_string(c) + " outside " +
                                                      std::to_string(m_cols) + " columns");
    const unsigned int rows = rowList.empty() ? m_rows : listLength(rowList.size());
    const unsigned int cols = colList.empty() ? m_cols : listLength(colList.size());
    Matrix result = uninitialised(rows, cols);
    for (unsigned int i = 0; i < rows; ++i) {
        const unsigned int from = rowList.empty() ? i : rowList[i];
        for (unsigned int j = 0; j < cols; ++j)
            result(i, j) = (*this)(from, colList.empty() ? j : colList[j]);
    }
    swap(result);
    return *this;
}

template <typename T>
Matrix<T>& Matrix<T>::pick(unsigned int nRows, unsigned int nCols, const int* rowIdx, const int* colIdx) {
    const unsigned int rows = nRows == 0 ? m_rows : nRows;
    const unsigned int cols = nCols == 0 ? m_cols : nCols;
    Matrix result = uninitialised(rows, cols);
    for (unsigned int i = 0; i < rows; ++i) {
        const unsigned int from = rowIdx == nullptr ? i : static_cast<unsigned int>(rowIdx[i]);
        for (unsigned int j = 0; j < cols; ++j)
            result(i, j) = (*this)(from, colIdx == nullptr ? j : static_cast<unsigned int>(colIdx[j]));
    }
    swap(result);
    return *this;
}

template <typename T>
Matrix<T>& Matrix<T>::replace(const std::vector<unsigned int>& rowList,
                              const std::vector<unsigned int>& colList, const Matrix& src) {
    if ((!rowList.empty() && rowList.size() != src.m_rows) ||
        (!colList.empty() && colList.size() != src.m_cols))
        throw MatrixError(MATRIX_SIZE_ERROR, "matrix dimension mismatch for replace operation");
    // Writing a matrix into itself must read the old values.
    const Matrix copy = &src == this ? src : Matrix();
    const Matrix& from = &src == this ? copy : src;
    for (unsigned int i = 0; i < from.m_rows; ++i) {
        const unsigned int r = rowList.empty() ? i : rowList[i];
        for (unsigned int j = 0; j < from.m_cols; ++j)
            (*this)(r, colList.empty() ? j : colList[j]) = from(i, j);
    }
    return *this;
}

template <typename T>
Matrix<T>& Matrix<T>::replace(const std::vector<unsigned int>& list, const Matrix& src) {
    if (!list.empty() && list.size() != src.size())
        throw MatrixError(MATRIX_SIZE_ERROR, "matrix dimension mismatch for replace operation");
    const Matrix copy = &src == this ? src : Matrix();
    const Matrix& from = &src == this ? copy : src;
    for (unsigned int i = 0; i < from.size(); ++i)
        (*this)[list.empty() ? i : list[i]] = from[i];
    return *this;
}

template <typename T> Matrix<T>& Matrix<T>::unique() {
    const std::set<T, NanLastLess> values(m_elements, m_elements + size());
    const unsigned int count = listLength(values.size());
    Matrix result = m_rows == 1 ? Matrix(1, count) : Matrix(count, 1);
    unsigned int i = 0;
    for (const T value : values)
        result[i++] = value;
    swap(result);
    return *this;
}

template <typename T> Matrix<T>& Matrix<T>::flipud() {
    if (m_rows == 1)
        return *this;
    std::vector<unsigned int> reversed(m_rows);
    for (unsigned int r = 0; r < m_rows; ++r)
        reversed[r] = m_rows - 1 - r;
    return select(reversed, {});
}

// Every member defined above, compiled once for Matrix<double>.
template class Matrix<double>;

// ---------------------------------------------------------------- Matrix<unsigned int>

template <typename T> void Matrix<T>::toVector(std::vector<unsigned int>& out) const {
    out.clear();
    out.reserve(size());
    out.insert(out.end(), m_elements, m_elements + size());
}

template Matrix<unsigned int>& Matrix<unsigned int>::operator+=(const Matrix&);
template Matrix<unsigned int>& Matrix<unsigned int>::select(const std::vector<unsigned int>&,
                                                            const std::vector<unsigned int>&);
template Matrix<unsigned int>& Matrix<unsigned int>::transpose();
template Matrix<unsigned int>& Matrix<unsigned int>::concatByColumns(const Matrix&);
template Matrix<unsigned int>& Matrix<unsigned int>::concatByColumns(const Matrix&, int);
template void Matrix<unsigned int>::toVector(std::vector<unsigned int>&) const;

// ---------------------------------------------------------------- PlainIntMatrix

PlainIntMatrix::PlainIntMatrix(unsigned int rows, unsigned int cols) : m_rows(rows), m_cols(cols) {
    const std::uint32_t n = detail::checkedElementCount(rows, cols, sizeof(int));
    try {
        m_elements = new int[n]();
    } catch (const std::bad_alloc&) {
        throw MatrixError(MATRIX_MEMORY_ERROR, "out of memory");
    }
}

PlainIntMatrix::PlainIntMatrix(const PlainIntMatrix& other) : PlainIntMatrix(other.m_rows, other.m_cols) {
    std::memcpy(m_elements, other.m_elements, sizeof(int) * std::size_t(m_rows) * m_cols);
}

PlainIntMatrix& PlainIntMatrix::operator=(const PlainIntMatrix& other) {
    if (this != &other) {
        PlainIntMatrix copy(other);
        std::swap(m_elements, copy.m_elements);
        std::swap(m_rows, copy.m_rows);
        std::swap(m_cols, copy.m_cols);
    }
    return *this;
}

PlainIntMatrix::~PlainIntMatrix() {
    delete[] m_elements;
}

} // namespace Zuvion
