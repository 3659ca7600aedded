#pragma once
// The common interface of the signal-processing and feature steps: one
// matrix in, a new matrix out. The input is never modified; the empty matrix
// (1 x 1 holding 0) means "no result".

#include "foundation/numeric/Matrix.h"

namespace Zuvion {

template <typename T> class Transform {
public:
    virtual ~Transform() = default;
    virtual Matrix<T> apply(const Matrix<T>& in) = 0;
};

} // namespace Zuvion
