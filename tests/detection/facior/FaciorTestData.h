#pragma once
// Feature rows of synthetic epochs whose truth is known, and a small model
// whose decisions can be worked out by hand.

#include "detection/facior/FaciorClasses.h"
#include "detection/facior/FaciorFeatures.h"
#include "detection/facior/NTFaciorClassifier.h"
#include "tools/SyntheticRecording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace FaciorTest {

using Zuvion::Matrix;

inline std::vector<int> channels() {
    return {Zuvion::FACIOR_CHANNELS.begin(), Zuvion::FACIOR_CHANNELS.end()};
}

// The feature rows of every epoch wholly inside an event of the expression
// (three bursts of 3 s at its default amplitude times scale) over the facial
// background, or of the background alone for neutral (code 1).
inline Matrix<double> featureRows(int code, uint64_t seed, double scale = 1.0) {
    using namespace Zuvion::Synthetic;
    Plan plan = facialBackgroundPlan(13, seed);
    if (code != Zuvion::FACIOR_NEUTRAL)
        for (const double start : {0.5, 4.5, 8.5})
            plan.events.push_back(
                {EventKind::Expression, start, 3, expressionAmplitude(code) * scale, -1, code});
    std::vector<Matrix<double>> rows;
    for (const LabelledEpoch& e : cutEpochs(generate(plan), channels()))
        if (e.label == code && e.coverage == 1.0)
            rows.push_back(Zuvion::extractFeatures(e.samples));
    return Zuvion::combineMatrix(rows, 'r');
}

inline Matrix<double> rowOf(const Matrix<double>& m, unsigned r) {
    return Matrix<double>(1, m.cols(), &m(r, 0), m.cols());
}

// Neutral (class 0) and eyebrow (class 13) told apart by feature 226 alone:
// z = feature 226; neutral ~ N(0, 1), eyebrow ~ N(10, 1). Eyebrow's power
// runs from 2 (0) to 12 (1), neutral's from 0 to 1.
inline Zuvion::NTFaciorClassifier twoClassModel() {
    using namespace Zuvion;
    NTFaciorClassifier c;
    c.classCount = 2;
    c.classes = {0, 13};
    c.powerMin = zeros(1, 19);
    c.powerMean = ones(1, 19);
    c.powerMin[13] = 2;
    c.powerMean[13] = 12;
    c.pcaCoeff = zeros(232, 1);
    c.pcaCoeff(226, 0) = 1;
    c.featureMean = zeros(1, 232);
    c.pcaMean = zeros(1, 1);
    c.ldaProjection = ones(1, 1);
    c.classWeight = zeros(1, 19);
    c.classWeight[0] = c.classWeight[13] = 1;
    c.classMean = zeros(1, 19);
    c.classMean[13] = 10;
    c.classCovariance.assign(19, emptyMatrix());
    c.classCovariance[0] = ones(1, 1);
    c.classCovariance[13] = ones(1, 1);
    c.refreshPeaks();
    return c;
}

// A regenerated matrix against the committed one: the same shape, and every
// element within tolerance times the committed matrix's largest magnitude.
inline void expectNearlyCommitted(const Matrix<double>& generated, const Matrix<double>& committed,
                                  double tolerance, const char* what) {
    ASSERT_EQ(generated.rows(), committed.rows()) << what;
    ASSERT_EQ(generated.cols(), committed.cols()) << what;
    double scale = 0;
    for (unsigned i = 0; i < committed.size(); ++i)
        scale = std::max(scale, std::fabs(committed[i]));
    for (unsigned i = 0; i < generated.size(); ++i)
        ASSERT_NEAR(generated[i], committed[i], tolerance * scale) << what << " element " << i;
}

// A feature row with the upper- and lower-face power features set.
inline Matrix<double> powerRow(double upper, double lower = 0.5) {
    Matrix<double> f(1, 232);
    f[Zuvion::FACIOR_UPPER_POWER_FEATURE] = upper;
    f[Zuvion::FACIOR_LOWER_POWER_FEATURE] = lower;
    return f;
}

} // namespace FaciorTest
