#include "detection/mentrix/MentrixFeatureUtils.h"

#include "foundation/numeric/BandTransforms.h"

#include <set>
#include <string>

namespace Zuvion {

void updateChannelInUse(const Matrix<unsigned int>& index, const Matrix<int>& table,
                        Matrix<unsigned int>& channels) {
    if (index.isEmpty()) {
        channels = emptyUIntMatrix();
        return;
    }
    const unsigned int pairs = table.cols() / 2;
    std::set<unsigned int> ids;
    for (unsigned int i = 0; i < index.size(); ++i) {
        const unsigned int f = index[i];
        if (f >= table.rows())
            throw MatrixError(MATRIX_BOUND_ERROR, "feature " + std::to_string(f) + " outside a table of " +
                                                      std::to_string(table.rows()) + " features");
        for (unsigned int p = 0; p < pairs; ++p) {
            const int id = table(f, 2 * p);
            if (id < 0)
                throw MatrixError(MATRIX_PARAMETERS_ERROR,
                                  "feature " + std::to_string(f) + " names channel " + std::to_string(id));
            ids.insert(static_cast<unsigned int>(id));
        }
    }
    if (ids.empty()) {
        channels = emptyUIntMatrix();
        return;
    }
    Matrix<unsigned int> row(1, static_cast<unsigned int>(ids.size()));
    unsigned int k = 0;
    for (const unsigned int id : ids)
        row[k++] = id;
    channels.swap(row);
}

void bandPowerFeatures(const Matrix<double>& values, Matrix<double>& out, int samplingRate,
                       const Matrix<int>& table) {
    out =
        table.isEmpty() ? Matrix<double>() : BandRatioTxf<double>(table, 1, samplingRate).bandPowerDb(values);
}

void bandRatioFeatures(const Matrix<double>& values, Matrix<double>& out, int samplingRate,
                       const Matrix<int>& table) {
    out = table.isEmpty() ? Matrix<double>() : BandRatioTxf<double>(table, 1, samplingRate).apply(values);
}

void projectFeatures(const Matrix<double>& x, Matrix<double>& out, const Matrix<double>& V,
                     const Matrix<double>& mu) {
    if (x.isEmpty() || V.isEmpty() || mu.isEmpty()) {
        out = Matrix<double>();
        return;
    }
    out = (x - mu) * V;
}

void projectFeaturesTruncated(const Matrix<double>& x, Matrix<double>& out, const Matrix<double>& V,
                              const Matrix<double>& mu, int classCount) {
    if (classCount < 2) {
        projectFeatures(x, out, V, mu);
        return;
    }
    const unsigned int kept = static_cast<unsigned int>(classCount - 1);
    if (kept > V.cols())
        throw MatrixError(MATRIX_BOUND_ERROR, std::to_string(classCount) + " classes need " +
                                                  std::to_string(kept) + " columns of a basis with " +
                                                  std::to_string(V.cols()));
    projectFeatures(x, out, subMatrix(V, 0, V.rows() - 1, 0, kept - 1), mu);
}

Matrix<double>& copyBlock(Matrix<double>& destination, unsigned int row, unsigned int col,
                          const Matrix<double>& source, unsigned int r0, unsigned int r1, unsigned int c0,
                          unsigned int c1) {
    if (r1 < r0)
        throw MatrixError(MATRIX_BOUND_ERROR,
                          "Starting row index must be smaller or equal to ending row index");
    if (c1 < c0)
        throw MatrixError(MATRIX_BOUND_ERROR,
                          "Starting column index must be smaller or equal to ending column index");
    const unsigned long long rows = r1 - r0, cols = c1 - c0;
    if (r1 >= source.rows() || c1 >= source.cols())
        throw MatrixError(MATRIX_BOUND_ERROR, "block outside the source matrix");
    if (row + rows >= destination.rows() || col + cols >= destination.cols())
        throw MatrixError(MATRIX_BOUND_ERROR, "block outside the destination matrix");
    // A block copied within one matrix reads the values from before the copy.
    const Matrix<double> block = subMatrix(source, r0, r1, c0, c1);
    for (unsigned int r = 0; r <= rows; ++r)
        for (unsigned int c = 0; c <= cols; ++c)
            destination(row + r, col + c) = block(r, c);
    return destination;
}

} // namespace Zuvion
