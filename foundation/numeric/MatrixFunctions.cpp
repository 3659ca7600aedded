// Free functions over matrices and plain arrays: the copying forms of the
// member operations, comparisons, stacking, index tables and printing.
#include "foundation/numeric/Matrix.h"

#include <ostream>

namespace Zuvion {

std::ostream& operator<<(std::ostream& out, const Matrix<double>& a) {
    for (unsigned int r = 0; r < a.rows(); ++r) {
        for (unsigned int c = 0; c < a.cols(); ++c) {
            if (c > 0)
                out << ", ";
            out << a(r, c);
        }
        out << std::endl;
    }
    return out;
}

} // namespace Zuvion
