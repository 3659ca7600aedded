#include "detection/facior/BlinkModel.h"

#include "FaciorTestData.h"

#include "detection/facior/BlinkModelParameters.h"
#include "detection/facior/BlinkWinkParameters.h"
#include "foundation/numeric/Statistics.h"
#include "input/ChannelTypes.h"
#include "model/ZuvProfile.h"
#include "tools/SyntheticEyes.h"
#include "tools/SyntheticRecording.h"
#include "tools/blink_model/BlinkModelFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace Zuvion;

namespace {

Matrix<double> scores(std::initializer_list<double> row0, double reference = 10.0) {
    Matrix<double> p(3, 4);
    unsigned c = 0;
    for (const double v : row0)
        p(0, c++) = v;
    for (c = 0; c < 4; ++c)
        p(1, c) = reference;
    return p;
}

// The profile's sensitivities as decideEye reads them.
EyeDecisionWeights withSensitivities(double blink, double left, double right) {
    EyeDecisionWeights w;
    w.blink = blink / 1000;
    w.leftWink = left / 1000;
    w.rightWink = right / 1000;
    return w;
}

void expectValues(const Matrix<double>& m, unsigned rows, unsigned cols, const std::vector<double>& values,
                  const char* what) {
    ASSERT_EQ(m.rows(), rows) << what;
    ASSERT_EQ(m.cols(), cols) << what;
    for (unsigned i = 0; i < values.size(); ++i)
        EXPECT_EQ(m[i], values[i]) << what << " element " << i;
}

} // namespace

TEST(BlinkModelParameters, HoldTheBuiltInValues) {
    const BlinkModelParameters p;
    const BlinkModelCoefficients& c = p.coefficients;
    EXPECT_EQ(c.samplingRate, 128);
    EXPECT_EQ(c.scaleValue, 40.0);
    EXPECT_EQ(c.flag, 1);
    EXPECT_EQ(c.singleWeight, 1.0);
    expectValues(c.workA, 3, 5, std::vector<double>(15, 0.0), "work matrix A");
    expectValues(c.workB, 5, 4, std::vector<double>(20, 0.0), "work matrix B");
    expectValues(c.workC, 1, 12, std::vector<double>(12, 0.0), "work matrix C");
    EXPECT_TRUE(c.workD.isEmpty());
    expectValues(c.featureScale, 1, 19,
                 {530.344050679206, 2674.3931254441, 0.463646603970742, 0.417032706374086, 0.48204986938349,
                  0.48204986938349, 287.970643469174, 287.970643469174, 4.75619480203082, 265.172024791014,
                  265.172024791014, 1.51078263467006, 652.866036572623, 652.866036572623, 4.50354791442738,
                  5.86409506269593, 5.86409506269593, 4.96675825496343, 4.96675825496343},
                 "featureScale");
    ASSERT_EQ(c.projection.rows(), 3u);
    ASSERT_EQ(c.projection.cols(), 19u);
    expectValues(c.projection, 3, 19,
                 {-1.57155152150167, 2.18387722041106e-05, -0.53045549044095, -1.15377175248784},
                 "projection");
    expectValues(c.singleMean, 1, 3, {-2.03079472393551, 0.0785374946228147, 0.860944045397928},
                 "singleMean");
    expectValues(c.singleCovariance, 3, 3,
                 {0.0134856118372801, -0.000390180262798543, -0.00632147713947847, -0.000390180262798543,
                  0.00234630077257737, 3.37180943262118e-05, -0.00632147713947847, 3.37180943262118e-05,
                  0.00512210711466562},
                 "singleCovariance");
    const std::vector<double> firstMeans[3] = {{-1.0663403127116, -0.682673684199916, 0.144972975350252},
                                               {0.0281546151811222, 2.0605206961093, -1.25227611895075},
                                               {2.14956071530026, -0.0884920803539566, -0.0012646733909997}};
    const std::vector<double> weights[3] = {{0.479829024477665, 0.52017097452473},
                                            {0.545773108904389, 0.454226890098006},
                                            {0.20686842962023, 0.793131569381109}};
    for (unsigned m = 0; m < 3; ++m) {
        expectValues(c.mixtureMeans[m], 2, 3, firstMeans[m], "mixture means");
        expectValues(c.mixtureWeights[m], 1, 2, weights[m], "mixture weights");
        ASSERT_EQ(c.mixtureCovariances[m].rows(), 6u);
        ASSERT_EQ(c.mixtureCovariances[m].cols(), 3u);
    }
    EXPECT_EQ(BlinkModelParameters::FILTER_B[0], 0.0115615007859192);
    EXPECT_EQ(BlinkModelParameters::FILTER_B[2], -0.00347706824813575);
    EXPECT_EQ(BlinkModelParameters::FILTER_A[3], -0.694490127358385);
    ASSERT_NE(p.filter, nullptr);
    EXPECT_EQ(p.filter->order(), 3);
    // Every class of the set can be scored.
    const BlinkClassSet set = blinkClassSet(c);
    EXPECT_NO_THROW(ClassMixtures(set.weights, set.means, set.covariances));
}

TEST(BlinkModelParameters, ACopyHasNoFilterAndAssignmentKeepsTheFilter) {
    const BlinkModelParameters built;
    const BlinkModelParameters copy(built);
    EXPECT_EQ(copy.filter, nullptr);
    EXPECT_TRUE(copy.coefficients.projection == built.coefficients.projection);
    EXPECT_EQ(copy.coefficients.scaleValue, built.coefficients.scaleValue);

    BlinkModelParameters target;
    const auto filter = target.filter;
    BlinkModelParameters changed(built);
    changed.coefficients.scaleValue = 7.0;
    target = changed;
    EXPECT_EQ(target.coefficients.scaleValue, 7.0);
    EXPECT_EQ(target.filter, filter);
}

TEST(BlinkModelGenerator, GivesTheCommittedModelWithTheGivenValuesInPlace) {
    const BlinkModelFit::FitRun run = BlinkModelFit::fitBlinkModel();
    const BlinkModelCoefficients& fitted = run.coefficients;
    const BlinkModelCoefficients committed = BlinkModelParameters().coefficients;
    const auto near = [](const Matrix<double>& a, const Matrix<double>& b, const char* what) {
        FaciorTest::expectNearlyCommitted(a, b, 1e-8, what);
    };
    near(fitted.projection, committed.projection, "projection");
    for (unsigned m = 0; m < 3; ++m) {
        near(fitted.mixtureMeans[m], committed.mixtureMeans[m], "mixture means");
        near(fitted.mixtureCovariances[m], committed.mixtureCovariances[m], "mixture covariances");
    }
    // The given values come out exactly.
    EXPECT_TRUE(fitted.featureScale == committed.featureScale);
    EXPECT_TRUE(fitted.singleMean == committed.singleMean);
    EXPECT_TRUE(fitted.singleCovariance == committed.singleCovariance);
    for (unsigned j = 0; j < 4; ++j)
        EXPECT_EQ(fitted.projection(0, j), committed.projection(0, j));
    for (unsigned m = 0; m < 3; ++m) {
        EXPECT_TRUE(fitted.mixtureWeights[m] == committed.mixtureWeights[m]);
        for (unsigned j = 0; j < 3; ++j)
            EXPECT_EQ(fitted.mixtureMeans[m](0, j), committed.mixtureMeans[m](0, j));
    }
    // The written source reads back as the same matrices.
    const std::string text = BlinkModelFit::matrixText(fitted.projection);
    EXPECT_TRUE(Matrix<double>(3, 19, text) == fitted.projection);
    EXPECT_NE(BlinkModelFit::blinkModelSource(fitted, 5).find("--seed 5"), std::string::npos);
}

TEST(BlinkModelGenerator, StopsAtACovarianceWithoutACholeskyFactor) {
    BlinkModelCoefficients c = BlinkModelParameters().coefficients;
    EXPECT_NO_THROW(BlinkModelFit::requireScorable(c));
    c.mixtureCovariances[1](4, 1) = -1.0; // the second component's second variance
    try {
        BlinkModelFit::requireScorable(c);
        ADD_FAILURE() << "no FitError";
    } catch (const BlinkModelFit::FitError& e) {
        EXPECT_STREQ(e.what(), "the left wink mixture's component 2 has no Cholesky factor");
    }
}

TEST(BlinkModelGenerator, ProjectedOpenEyesFollowTheSingleGaussian) {
    const BlinkModelCoefficients c = BlinkModelParameters().coefficients;
    const MixtureBlinkClassifier classifier(c);
    const Matrix<double> inverse = Zuvion::inverse(c.singleCovariance);
    std::vector<std::array<double, 3>> ys;
    for (const auto background : {Synthetic::EyeBackground::Facial, Synthetic::EyeBackground::Resting}) {
        const auto recording = Synthetic::generate(Synthetic::eyeBackgroundPlan(40, 9090, background));
        BlinkModelParameters parameters;
        BlinkFeatures features(parameters);
        Matrix<double> row, y;
        for (const auto& epoch : Synthetic::cutEpochs(recording, {AF3, AF4, F7, F8}, 4, 4)) {
            if (!features.compute(epoch.samples, BlinkFeatureSettings(), row))
                continue;
            classifier.project(row, y);
            ys.push_back({y[0], y[1], y[2]});
        }
    }
    ASSERT_GT(ys.size(), 2000u);
    unsigned inside = 0;
    double mean[3] = {};
    for (const auto& y : ys) {
        double q = 0;
        for (unsigned a = 0; a < 3; ++a) {
            mean[a] += y[a] / static_cast<double>(ys.size());
            for (unsigned b = 0; b < 3; ++b)
                q += (y[a] - c.singleMean[a]) * inverse(a, b) * (y[b] - c.singleMean[b]);
        }
        inside += q < 7.815 ? 1 : 0; // the 95 % point of chi-square with 3 degrees
    }
    for (unsigned a = 0; a < 3; ++a)
        EXPECT_NEAR(mean[a], c.singleMean[a], 0.5 * std::sqrt(c.singleCovariance(a, a))) << a;
    EXPECT_GT(static_cast<double>(inside) / static_cast<double>(ys.size()), 0.85);
}

TEST(BlinkFeatures, SettleAfterInitAndSkipEpochsWithoutNumbers) {
    BlinkModelParameters parameters;
    BlinkFeatures features(parameters);
    BlinkFeatureSettings settings;
    Matrix<double> epoch(4, 4), row;
    for (unsigned i = 0; i < 16; ++i)
        epoch[i] = 4200.0 + 10.0 * (i / 4); // a steady level per channel
    for (int e = 0; e < 20; ++e)
        EXPECT_FALSE(features.compute(epoch, settings, row)) << e;
    Matrix<double> broken = epoch;
    broken(2, 1) = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(features.compute(broken, settings, row));
    broken(2, 1) = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(features.compute(broken, settings, row));
    EXPECT_FALSE(features.compute(Matrix<double>(3, 4), settings, row));
    EXPECT_EQ(features.epochsSeen(), 20u);
    ASSERT_TRUE(features.compute(epoch, settings, row));
    ASSERT_EQ(row.cols(), 19u);
    for (unsigned j = 0; j < 19; ++j)
        EXPECT_TRUE(std::isfinite(row[j])) << j;
    // A steady level is no eyelid movement: both eyes fully open.
    EXPECT_NEAR(features.rawFeatures()[4], 1.0, 1e-9);
    EXPECT_NEAR(features.rawFeatures()[5], 1.0, 1e-9);
    EXPECT_NEAR(features.rawFeatures()[6], 0.0, 1e-6);

    settings.settleEpochs = 0;
    BlinkModelParameters other;
    BlinkFeatures immediate(other);
    EXPECT_TRUE(immediate.compute(epoch, settings, row));
}

namespace {

// Epochs of four channels from a function of (channel, seconds), 4 samples each.
template <typename Signal> std::vector<Matrix<double>> epochsOf(double seconds, Signal signal) {
    std::vector<Matrix<double>> epochs;
    for (int first = 0; first + 4 <= static_cast<int>(seconds * 128); first += 4) {
        Matrix<double> e(4, 4);
        for (unsigned ch = 0; ch < 4; ++ch)
            for (unsigned i = 0; i < 4; ++i)
                e(ch, i) = 4200.0 + signal(ch, (first + static_cast<int>(i)) / 128.0);
        epochs.push_back(e);
    }
    return epochs;
}

// The largest value of a raw feature over the epochs that end from the time on.
template <typename Signal> double largest(unsigned feature, double seconds, double from, Signal signal) {
    BlinkModelParameters parameters;
    BlinkFeatures features(parameters);
    Matrix<double> row;
    double most = -1e300, end = 0;
    for (const Matrix<double>& e : epochsOf(seconds, signal)) {
        end += 4 / 128.0;
        if (features.compute(e, BlinkFeatureSettings{}, row) && end >= from)
            most = std::max(most, features.rawFeatures()[feature]);
    }
    return most;
}

double pulse(double t, double at, double length, double height) {
    return t >= at && t < at + length ? height * std::sin(M_PI * (t - at) / length) : 0.0;
}

// A feature row as the feature step gives it, from the raw values that the
// gates read: min(l, r), l, r, dF7, dF8 and each side's power over its
// resting level.
Matrix<double> gateRow(double left, double right, double f7, double f8, double leftMuscle,
                       double rightMuscle) {
    const BlinkModelParameters parameters;
    const Matrix<double>& scale = parameters.coefficients.featureScale;
    Matrix<double> row(1, 19);
    row[0] = std::min(left, right) / scale[0];
    row[6] = left / scale[6];
    row[7] = right / scale[7];
    row[9] = f7 / scale[9];
    row[10] = f8 / scale[10];
    row[15] = std::log1p(leftMuscle) / scale[15];
    row[16] = std::log1p(rightMuscle) / scale[16];
    return row;
}

} // namespace

TEST(BlinkFeatures, SwingsAndMuscleCountAgainstTheRecordingsOwnLevels) {
    // Broadband activity of 12 uV on every channel, as real scalp EEG has:
    // no muscle, so a 200-uV swing of both frontal channels keeps its size.
    uint64_t state = 7;
    const auto noise = [&state]() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5) * 12.0 * std::sqrt(12.0);
    };
    std::vector<double> hiss(128 * 20 * 4);
    for (double& h : hiss)
        h = noise();
    const auto noisy = [&](unsigned ch, double t) {
        return hiss[static_cast<size_t>(t * 128) * 4 + ch] + (ch < 2 ? pulse(t, 15.0, 0.3, 200.0) : 0.0);
    };
    EXPECT_GT(largest(6, 20, 14, noisy), 150.0);
    EXPECT_GT(largest(7, 20, 14, noisy), 150.0);

    // A slow wave climbing back from a trough: far above the baseline, which
    // followed it down, but not above the last second's level.
    const auto trough = [](unsigned, double t) { return -pulse(t, 10.0, 1.0, 200.0); };
    EXPECT_LT(largest(6, 12, 10, trough), 100.0);
    // The same climb as a blink from a steady level shows in full.
    const auto blink = [](unsigned, double t) { return pulse(t, 10.0, 0.3, 200.0); };
    EXPECT_GT(largest(6, 12, 10, blink), 150.0);

    // Swings of the background far above a quiet recording's: every swing is
    // measured in parts of their excursion, so a 200-uV blink counts less.
    const auto swinging = [](unsigned, double t) {
        return 150.0 * std::sin(2 * M_PI * 0.7 * t) + pulse(t, 25.5, 0.3, 200.0);
    };
    BlinkModelParameters parameters;
    BlinkFeatures features(parameters);
    Matrix<double> row;
    for (const Matrix<double>& e : epochsOf(20, swinging))
        features.compute(e, BlinkFeatureSettings{}, row);
    EXPECT_GT(features.excursion(), 60.0);
    BlinkFeatures quiet(parameters);
    for (const Matrix<double>& e : epochsOf(20, blink))
        quiet.compute(e, BlinkFeatureSettings{}, row);
    EXPECT_LT(quiet.excursion(), 45.0); // a quiet recording's swings count at their size
    EXPECT_LT(largest(6, 27, 25, swinging), 0.8 * largest(6, 12, 10, blink));
}

TEST(BlinkFeatures, AOneEpochTransientIsNoMuscleActivityALastingBurstIs) {
    // A blink of 200 uV at AF3 and AF4 from a steady level.
    const auto blink = [](unsigned ch, double t) { return ch < 2 ? pulse(t, 10.0, 0.3, 200.0) : 0.0; };
    // Its sharp start: one sample 300 uV off at AF3 (sample 1280, the first
    // of an epoch), which lifts that epoch's second-difference power alone.
    const auto sharp = [&](unsigned ch, double t) {
        return blink(ch, t) + (ch == 0 && std::lround(t * 128) == 1280 ? -300.0 : 0.0);
    };
    // Under a burst of muscle activity at AF3 (40 uV at the highest
    // frequency) that lasts the blink through.
    const auto burst = [&](unsigned ch, double t) {
        const long i = std::lround(t * 128);
        return blink(ch, t) + (ch == 0 && t >= 9.8 && t < 10.4 ? (i % 2 == 0 ? 40.0 : -40.0) : 0.0);
    };
    const double clean = largest(6, 12, 10, blink);
    EXPECT_GT(clean, 150.0);
    EXPECT_GT(largest(6, 12, 10, sharp), 0.9 * clean);
    EXPECT_LT(largest(6, 12, 10, burst), 0.2 * clean);
    EXPECT_GT(largest(7, 12, 10, burst), 0.9 * clean); // AF4 is free of it
}

TEST(EyelidGates, BothLidsMakeABlinkOneSqueezedLidAWink) {
    const BlinkModelParameters parameters;
    const Matrix<double>& scale = parameters.coefficients.featureScale;
    const EyelidWidths widths; // 50, 50, 80 uV
    // Whether a gate is open (above 0.9), ajar (0.05 to 0.25) or shut (below 0.05).
    enum Gate { SHUT, AJAR, OPEN };
    const auto is = [](double g, Gate want) {
        return want == OPEN ? g > 0.9 : want == AJAR ? g >= 0.05 && g <= 0.25 : g < 0.05;
    };
    struct Case {
        double left, right, f7, f8, leftMuscle, rightMuscle; // uV; power over its resting level
        Gate blink, leftWink, rightWink;
    };
    // F7 and F8 follow AF3 and AF4 by 0.6 unless a look moves them.
    const Case cases[] = {
        {150, 150, 90, 90, 1, 1, OPEN, SHUT, SHUT},    // both lids: a blink
        {300, 110, 180, 66, 1, 1, OPEN, SHUT, SHUT},   // uneven, still both
        {150, 0, 90, 0, 3, 1, SHUT, OPEN, SHUT},       // one lid, squeezed: a wink
        {0, 200, 0, 120, 1, 4, SHUT, SHUT, OPEN},      // the other one
        {150, 0, 90, 0, 1, 1, SHUT, SHUT, SHUT},       // one lid without the squeeze
        {150, -10, 170, -90, 3, 1, SHUT, SHUT, SHUT},  // a look to the left, with a burst
        {-10, 180, -100, 210, 1, 4, SHUT, SHUT, SHUT}, // and to the right
        {150, 60, 90, 36, 3, 1, AJAR, AJAR, SHUT},     // the other lid half way: hardly either
        {60, 55, 36, 33, 1, 1, SHUT, SHUT, SHUT},      // the background's swing
        {-40, -30, -24, -18, 3, 3, SHUT, SHUT, SHUT},  // falling
    };
    for (const Case& c : cases) {
        const EyelidGates g =
            eyelidGates(gateRow(c.left, c.right, c.f7, c.f8, c.leftMuscle, c.rightMuscle), scale, widths);
        EXPECT_TRUE(is(g.blink, c.blink)) << c.left << " " << c.right << ": " << g.blink;
        EXPECT_TRUE(is(g.leftWink, c.leftWink)) << c.left << " " << c.right << ": " << g.leftWink;
        EXPECT_TRUE(is(g.rightWink, c.rightWink)) << c.left << " " << c.right << ": " << g.rightWink;
    }
}

TEST(EyelidGates, AWinkCountsFromItsThirdOneSidedEpoch) {
    // The classification of a left wink's epoch, repeated: its score stays 0
    // until the closure has lasted WINK_EPOCHS epochs.
    const BlinkModelParameters parameters;
    MixtureBlinkClassifier classifier(parameters.coefficients);
    HashTableProfile profile;
    const Synthetic::Plan plan = Synthetic::eyelidPlan(20, 3, Synthetic::EyeBackground::Facial, false, true);
    const Synthetic::Event& wink = plan.events.front();
    ASSERT_EQ(wink.kind, Synthetic::EventKind::WinkLeft);
    BlinkModelParameters mine;
    BlinkFeatures features(mine);
    Matrix<double> row, held, p;
    for (const Synthetic::LabelledEpoch& e :
         Synthetic::cutEpochs(Synthetic::generate(plan), {AF3, AF4, F7, F8}, 4, 4))
        if (features.compute(e.samples, BlinkFeatureSettings{}, row) &&
            e.start <= wink.start + wink.duration / 2)
            held = row;
    ASSERT_EQ(held.cols(), 19u);
    for (unsigned i = 0; i < WINK_EPOCHS; ++i) {
        classifier.classify(held, &profile, p);
        if (i + 1 < WINK_EPOCHS) {
            EXPECT_EQ(p(0, 1), 0.0) << i;
        }
    }
    EXPECT_GT(p(0, 1), p(0, 0));
    EXPECT_EQ(decideEye(p, &profile), EYE_LEFT_WINK);
}

TEST(DecideEye, AtTheDefaultSensitivitiesTheLargestShareDecides) {
    const EyeDecisionWeights even;
    EXPECT_EQ(decideEye(scores({8, 1, 1, 0}), even), EYE_BLINK);
    EXPECT_EQ(decideEye(scores({1, 8, 1, 0}), even), EYE_LEFT_WINK);
    EXPECT_EQ(decideEye(scores({1, 1, 8, 0}), even), EYE_RIGHT_WINK);
    EXPECT_EQ(decideEye(scores({0.1, 0.1, 0.1, 8}), even), EYES_OPEN);
    // Far from every class the reject share wins: open.
    EXPECT_EQ(decideEye(scores({1e-9, 1e-9, 1e-9, 1e-9}), even), EYES_OPEN);
    // No share above 0.55, but the closed ones together above 0.6: a blink.
    EXPECT_EQ(decideEye(scores({5, 4, 0, 1}), even), EYE_BLINK);
    // Open above 0.55 wins over a large blink share.
    EXPECT_EQ(decideEye(scores({3, 0, 0, 4}), even), EYES_OPEN);
    // No rule fires (0.4, 0.4 and a reject share of 0.2): open.
    EXPECT_EQ(decideEye(scores({2, 0, 0, 2}, 100), even), EYES_OPEN);
}

TEST(DecideEye, LowSensitivitiesTakeFromTheirClasses) {
    // A blink at 500 is open with the blink sensitivity at 300: P[0] loses
    // 0.2 and only the stronger wink keeps its share.
    EXPECT_EQ(decideEye(scores({6, 3, 1, 0}), withSensitivities(500, 500, 500)), EYE_BLINK);
    EXPECT_EQ(decideEye(scores({6, 3, 1, 0}), withSensitivities(300, 500, 500)), EYES_OPEN);
    // Without exclusive winks the same scores would stay a blink by the 0.6 rule.
    EXPECT_EQ(decideEye(scores({2, 6, 3, 0}), withSensitivities(500, 500, 500)), EYE_BLINK);
    EXPECT_EQ(decideEye(scores({2, 6, 3, 0}), withSensitivities(300, 500, 500)), EYES_OPEN);
    // A low wink sensitivity turns a clear wink into a blink by the 0.6 rule.
    EXPECT_EQ(decideEye(scores({1, 8, 1, 0}), withSensitivities(500, 200, 500)), EYE_BLINK);
    // A high one needs no adjustment and favours its class.
    EXPECT_EQ(decideEye(scores({4, 0, 3, 0}), withSensitivities(500, 500, 900)), EYE_RIGHT_WINK);
}

TEST(DecideEye, ScoresWithoutAPositiveTotalAreOpen) {
    const EyeDecisionWeights even;
    EXPECT_EQ(decideEye(scores({0, 0, 0, 0}, 0), even), EYES_OPEN);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(decideEye(scores({nan, 1, 1, 1}), even), EYES_OPEN);
    EXPECT_EQ(decideEye(scores({std::numeric_limits<double>::infinity(), 1, 1, 1}), even), EYES_OPEN);
    EXPECT_EQ(decideEye(Matrix<double>(1, 4), even), EYES_OPEN);
    EXPECT_EQ(decideEye(Matrix<double>(3, 3), even), EYES_OPEN);
}

TEST(DecideEye, ReadsTheSensitivitiesFromTheProfile) {
    HashTableProfile profile;
    const BlinkWinkParameters& t = blinkWinkParameters();
    // Missing parameters read as their defaults (and are stored).
    EXPECT_EQ(decideEye(scores({6, 3, 1, 0}), &profile), EYE_BLINK);
    ASSERT_NE(profile.get(t.blinkSensitivity.key()), nullptr);
    profile.set(t.blinkSensitivity.key(), new ZuvVariant(300.0f));
    EXPECT_EQ(decideEye(scores({6, 3, 1, 0}), &profile), EYES_OPEN);
}
