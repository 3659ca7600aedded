#include "foundation/numeric/Projections.h"

#include "foundation/numeric/LinearAlgebra.h"
#include "foundation/numeric/ReshapingTransforms.h"
#include "foundation/numeric/Statistics.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Zuvion {

namespace {

Matrix<double> columnMeans(const Matrix<double>& X) {
    return AggregateTxf<double>(7, 0).apply(X);
}

// X with the row m subtracted from every row, without a repeated copy of m.
Matrix<double> centred(const Matrix<double>& X, const Matrix<double>& m) {
    Matrix<double> out(X);
    for (unsigned r = 0; r < out.rows(); ++r)
        for (unsigned c = 0; c < out.cols(); ++c)
            out(r, c) -= m[c];
    return out;
}

Matrix<double> product(const Matrix<double>& A, const Matrix<double>& B) {
    Matrix<double> C;
    matMul(A, B, C, true);
    return C;
}

// The rows of V whose label is exactly value, centred on their own means.
Matrix<double> centredGroup(const Matrix<double>& V, const Matrix<double>& y, double value) {
    std::vector<unsigned int> rows;
    for (unsigned i = 0; i < y.rows(); ++i)
        if (y(i, 0) == value)
            rows.push_back(i);
    const Matrix<double> Z = select(V, rows, {});
    return centred(Z, columnMeans(Z));
}

} // namespace

void pca(const Matrix<double>& X, Matrix<double>& scores, Matrix<double>& scoreMeans,
         Matrix<double>& components, Matrix<double>& mean, int* count, double fraction, bool useLapack,
         bool economy) {
    const auto giveNothing = [&] {
        scores = emptyMatrix();
        scoreMeans = emptyMatrix();
        components = emptyMatrix();
        mean = emptyMatrix();
    };
    if (X.isEmpty()) {
        giveNothing();
        return;
    }
    const unsigned n = X.rows(), d = X.cols();
    Matrix<double> columnMean = columnMeans(X);
    Matrix<double> U, S, V;
    // Centred as it enters the library, so that no centred copy of X is held.
    if (useLapack)
        svdCentred(X, columnMean, U, S, V, economy);
    else
        svd(X, U, S, V, false, economy); // raises: only the library decomposes
    if (U.isEmpty() && S.isEmpty() && V.isEmpty()) {
        giveNothing();
        return;
    }
    const unsigned rank = S.rows();
    Matrix<double> sc(n, d);
    for (unsigned i = 0; i < n; ++i)
        for (unsigned p = 0; p < rank; ++p)
            sc(i, p) = U(i, p) * S[p];
    Matrix<double> sd = S / std::sqrt(static_cast<double>(n) - 1.0);
    // Centring takes one degree of freedom: components from n - 1 on carry nothing.
    if (d >= n) {
        for (unsigned q = n - 1; q < d; ++q) {
            for (unsigned i = 0; i < n; ++i)
                sc(i, q) = 0.0;
            if (q < rank)
                sd[q] = 0.0;
        }
    }
    int kept = static_cast<int>(rank);
    if (fraction < 1.0) {
        Matrix<double> share = pow(sd, 2);
        double total = 0.0;
        for (unsigned p = 0; p < rank; ++p)
            total += share[p];
        share /= total;
        double running = 0.0;
        kept = 0;
        for (unsigned p = 0; p < rank; ++p) {
            running += share[p];
            if (running > fraction)
                break;
            ++kept;
        }
    }
    if (count)
        *count = kept;
    scoreMeans = columnMeans(sc);
    scores.swap(sc);
    components.swap(V);
    mean.swap(columnMean);
}

void lda(const Matrix<double>& X, const Matrix<double>& y, Matrix<double>& projected,
         Matrix<double>& directions, bool useLapack) {
    if (X.isEmpty() || y.isEmpty() || X.rows() != y.rows()) {
        projected = emptyMatrix();
        directions = emptyMatrix();
        return;
    }
    const unsigned n = X.rows(), d = X.cols();
    std::vector<double> labels;
    for (unsigned i = 0; i < n; ++i)
        labels.push_back(y(i, 0));
    std::sort(labels.begin(), labels.end());
    labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
    const unsigned g = static_cast<unsigned>(labels.size());
    if (n == g)
        throw MatrixError(MATRIX_PARAMETERS_ERROR, "lda() - needs more observations than groups");

    const Matrix<double> V = centred(X, columnMeans(X));
    const Matrix<double> Vt = transpose(V);
    const Matrix<double> T = product(Vt, V);
    Matrix<double> W(d, d);
    for (double value : labels) {
        const Matrix<double> Z = centredGroup(V, y, value);
        W += product(transpose(Z), Z);
    }
    const Matrix<double> B = T - W;

    // Whiten the within-group scatter, then diagonalise the between-group one.
    Matrix<double> R;
    chol(W, R, useLapack);
    const Matrix<double> Rinv = inverse(R);
    const Matrix<double> Q = inverse(transpose(R));
    Matrix<double> M = product(product(Q, B), transpose(Q));
    M = (M + transpose(M)) * 0.5;
    Matrix<double> values, vectors;
    eig(M, values, vectors, useLapack);
    if (vectors.isEmpty())
        throw MatrixError(MATRIX_PARAMETERS_ERROR, "lda() - eigen-decomposition failed");
    const Matrix<double> unsorted = product(Rinv, vectors);

    // Strongest direction first: sort [values; 0 .. d-1] by its first row.
    Matrix<double> keyed(2, d);
    for (unsigned j = 0; j < d; ++j) {
        keyed(0, j) = values[j];
        keyed(1, j) = j;
    }
    keyed = SortingTxf<double>(0, 1, 1).apply(keyed);
    std::vector<unsigned int> order(d);
    for (unsigned j = 0; j < d; ++j)
        order[j] = static_cast<unsigned int>(keyed(1, j));
    Matrix<double> A = select(unsorted, {}, order);

    const Matrix<double> spread = product(product(transpose(A), W), A);
    for (unsigned j = 0; j < d; ++j) {
        double s = spread(j, j) / (static_cast<double>(n) - g);
        if (s <= 0.0)
            s = 1.0;
        const double scale = std::sqrt(s);
        double columnSum = 0.0;
        for (unsigned i = 0; i < d; ++i) {
            A(i, j) /= scale;
            columnSum += A(i, j);
        }
        if (columnSum < 0.0)
            for (unsigned i = 0; i < d; ++i)
                A(i, j) = -A(i, j);
    }
    projected = product(V, A);
    directions.swap(A);
}

} // namespace Zuvion
