#pragma once
// Builders of Mentrix models and training data for the tests: a trained
// classifier of consistent shapes, synthetic epochs with known statistics,
// and the Gaussian summary computed directly from raw epochs.

#include "detection/mentrix/MentrixClassifierG2.h"
#include "detection/mentrix/MentrixGaussianAlgebra.h"
#include "detection/mentrix/MentrixGaussianDatabase.h"
#include "detection/mentrix/MentrixGaussianTraining.h"
#include "foundation/numeric/Statistics.h"
#include "support/MentrixFeatureGenerator.h"

#include <random>
#include <vector>

namespace ZuvTest {

// A classifier as signature training leaves it: C classes over m selected
// features (every third feature number) and p components, filled with
// distinct values.
inline Zuvion::MentrixClassifierG2 trainedClassifier(unsigned int classes, unsigned int features,
                                                     unsigned int components) {
    using Zuvion::Matrix;
    Zuvion::MentrixClassifierG2 c;
    double next = 0.25;
    const auto filled = [&next](unsigned int rows, unsigned int cols) {
        Matrix<double> m(rows, cols);
        for (unsigned int i = 0; i < m.size(); ++i)
            m[i] = (next += 0.37) * (i % 2 ? -1.0 : 1.0);
        return m;
    };
    for (unsigned int k = 0; k < classes; ++k)
        c.classIds().push_back(1 << k);
    c.featureIndex() = Matrix<unsigned int>(features, 1);
    for (unsigned int i = 0; i < features; ++i)
        c.featureIndex()[i] = 3 * i + 1;
    c.Coeff() = filled(features, components);
    c.PCMeans() = filled(1, features);
    c.eigenvec() = filled(components, classes - 1);
    c.mean_tot() = Matrix<double>(1, components);
    for (unsigned int k = 0; k < classes; ++k) {
        Zuvion::GMM_WMV w;
        w.weight = Zuvion::ones(1, 1);
        w.mean = filled(classes - 1, 1);
        w.variance.push_back(filled(classes - 1, classes - 1));
        c.WMVs().push_back(w);
    }
    c.validFeatures() = std::max(classes, components);
    c.channelInUse() = Matrix<unsigned int>(1, 3);
    c.channelInUse()[0] = 2;
    c.channelInUse()[1] = 5;
    c.channelInUse()[2] = 9;
    return c;
}

// d features x n epochs: feature f is offset + f plus a shared component and
// noise of its own, so the features are correlated.
inline Zuvion::Matrix<double> syntheticEpochs(unsigned int d, unsigned int n, unsigned int seed,
                                              double offset) {
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    Zuvion::Matrix<double> epochs(d, n);
    for (unsigned int e = 0; e < n; ++e) {
        const double shared = normal(random);
        for (unsigned int f = 0; f < d; ++f)
            epochs(f, e) = offset + f + (0.5 + 0.2 * f) * shared + normal(random);
    }
    return epochs;
}

// The summary of a trial, computed directly from its epochs (d x n).
inline Zuvion::MentrixGaussianAlgebra::GaussianData summaryOf(const Zuvion::Matrix<double>& epochs,
                                                              int label) {
    Zuvion::MentrixGaussianAlgebra::GaussianData g;
    g.label = label;
    g.count = Zuvion::Matrix<double>(1, epochs.rows());
    g.mean = Zuvion::Matrix<double>(1, epochs.rows());
    for (unsigned int f = 0; f < epochs.rows(); ++f) {
        g.count[f] = epochs.cols();
        double total = 0.0;
        for (unsigned int e = 0; e < epochs.cols(); ++e)
            total += epochs(f, e);
        g.mean[f] = total / epochs.cols();
    }
    Zuvion::cov(Zuvion::transpose(epochs), false, g.cov);
    return g;
}

// The synthetic commands: push raises O1 and O2 at 8-12 Hz, pull F3 and F4
// at 18-22 Hz; neutral is the baseline.
constexpr int NEUTRAL = 1, PUSH = 2, PULL = 4;

inline std::vector<unsigned int> pushCells() {
    return {MentrixFeatureGenerator::feature("O1", 10), MentrixFeatureGenerator::feature("O2", 10)};
}

inline std::vector<unsigned int> pullCells() {
    return {MentrixFeatureGenerator::feature("F3", 20), MentrixFeatureGenerator::feature("F4", 20)};
}

inline MentrixFeatureGenerator commandGenerator(unsigned int seed, double offsetDb) {
    MentrixFeatureGenerator generator(seed);
    generator.setOffset(PUSH, pushCells(), offsetDb);
    generator.setOffset(PULL, pullCells(), offsetDb);
    return generator;
}

// Training data as the manager gathers it: `trials` trials of `epochs`
// vectors per class, each summarised by the trainer, in class order.
inline std::vector<Zuvion::MentrixGaussianAlgebra> trainingData(MentrixFeatureGenerator& generator,
                                                                const std::vector<int>& codes,
                                                                unsigned int epochs = 56,
                                                                unsigned int trials = 1) {
    Zuvion::MentrixGaussianTraining trainer;
    std::vector<Zuvion::MentrixGaussianAlgebra> classes;
    double time = 1.7e9;
    for (const int code : codes)
        for (unsigned int t = 0; t < trials; ++t, time += 60.0) {
            Zuvion::Matrix<double> stamps(1, epochs);
            for (unsigned int e = 0; e < epochs; ++e)
                stamps[e] = time + 0.125 * e;
            trainer.addTrialData(code, generator.draw(code, epochs), stamps, classes);
        }
    return classes;
}

// One trial of synthetic training data per code, stored as the manager stores it.
inline void storeTrainingData(Zuvion::ZuvProfile& profile, MentrixFeatureGenerator& generator,
                              const std::vector<int>& codes) {
    Zuvion::MentrixGaussianDatabase().saveClassesData(profile, codes, trainingData(generator, codes), false);
}

} // namespace ZuvTest
