#include "foundation/numeric/Matrix.h"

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

std::uint32_t detail::checkedElementCount(unsigned int rows, unsigned int cols, std::size_t elementSize) {
    if (rows == 0 || cols == 0)
        throw MatrixError(MATRIX_SIZE_ERROR, "zero size matrix");
    const std::uint64_t count = std::uint64_t(rows) * cols;
    // Both factors are below 2^32 and elementSize is small, so the product
    // cannot wrap before it is compared.
    if (count > std::numeric_limits<std::uint32_t>::max() / elementSize)
        throw MatrixError(MATRIX_MEMORY_ERROR, "out of memory");
    return std::uint32_t(count);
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

Matrix<double> emptyMatrix() {
    return Matrix<double>();
}

Matrix<double> zeros(unsigned int rows, unsigned int cols) {
    return Matrix<double>(rows, cols);
}

Matrix<double> ones(unsigned int rows, unsigned int cols) {
    Matrix<double> m(rows, cols);
    for (unsigned int i = 0; i < m.size(); ++i)
        m[i] = 1.0;
    return m;
}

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

// Every member defined in this file, compiled once for the element type that has it.
template class Matrix<double>;

} // namespace Zuvion
