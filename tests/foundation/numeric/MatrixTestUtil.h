#pragma once
// Small builders and readers shared by the matrix tests.

#include "foundation/numeric/Matrix.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace ZuvTest {

template <typename T = double>
Zuvion::Matrix<T> mat(unsigned int rows, unsigned int cols, std::initializer_list<T> values) {
    const std::vector<T> v(values);
    return Zuvion::Matrix<T>(rows, cols, v.data(), static_cast<unsigned int>(v.size()));
}

template <typename T> std::vector<T> elements(const Zuvion::Matrix<T>& m) {
    std::vector<T> v;
    for (unsigned int i = 0; i < m.size(); ++i)
        v.push_back(m[i]);
    return v;
}

// The error a call throws; a failure of the test when it throws none.
template <typename F> Zuvion::MatrixError matrixError(F&& f) {
    try {
        f();
    } catch (const Zuvion::MatrixError& e) {
        return e;
    }
    ADD_FAILURE() << "no MatrixError";
    return Zuvion::MatrixError(0, "none");
}

// EXPECT_TRUE(isMatrix(m, rows, cols, {elements in row-major order})).
template <typename T>
::testing::AssertionResult isMatrix(const Zuvion::Matrix<T>& m, unsigned int rows, unsigned int cols,
                                    const std::vector<T>& values) {
    if (m.rows() == rows && m.cols() == cols && elements(m) == values)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << "matrix is " << m.rows() << " x " << m.cols() << " {";
    for (const T& v : elements(m))
        failure << " " << v;
    failure << " }, expected " << rows << " x " << cols << " {";
    for (const T& v : values)
        failure << " " << v;
    return failure << " }";
}

} // namespace ZuvTest
