#include "detection/facior/EogMeasures.h"

#include <cmath>

namespace Zuvion {

double levelEndingAt(const double* x, int last, int span) {
    double sum = 0;
    for (int k = last - span + 1; k <= last; ++k)
        sum += x[k];
    return sum / span;
}

double upsampledNoise(const double* x, int last, int span) {
    static const double SCALE = 2.0 / std::sqrt(3.0);
    double sum = 0;
    for (int k = last - span + 2; k <= last; ++k) {
        const double curve = x[k] - 2 * x[k - 1] + x[k - 2];
        sum += curve * curve;
    }
    return std::sqrt(sum / (span - 1)) * SCALE;
}

double changeAgreement(const double* a, const double* b, int first, int last, int lag) {
    double saa = 0, sbb = 0, sab = 0;
    for (int k = first + lag; k <= last; ++k) {
        const double da = a[k] - a[k - lag], db = b[k] - b[k - lag];
        saa += da * da;
        sbb += db * db;
        sab += da * db;
    }
    const double power = saa + sbb;
    return power > 0 ? 2 * sab / power : 0.0;
}

} // namespace Zuvion
