#pragma once
// A detection manager on a default profile, a manual clock and synthetic
// feature vectors, driven epoch by epoch as the per-epoch pipeline drives its
// training steps.

#include "MentrixTestData.h"
#include "detection/mentrix/MentrixDetectionManagerG2.h"
#include "detection/mentrix/MentrixGaussianDatabase.h"
#include "detection/mentrix/MentrixParameters.h"
#include "detection/mentrix/MentrixStoredForms.h"
#include "model/ZuvProfile.h"
#include "foundation/MillisecondClock.h"
#include "foundation/ParameterKey.h"
#include "input/ChannelTypes.h"
#include "support/CapturedLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ZuvTest {

// The 14-channel list of the default feature set.
inline const std::vector<int>& velcorChannels() {
    using namespace Zuvion;
    static const std::vector<int> channels = {AF3, F7, F3, FC5, T7, P7, O1, O2, P8, T8, FC6, F4, F8, AF4};
    return channels;
}

// How often the text occurs in a log.
inline int occurrences(const std::string& log, const std::string& text) {
    int n = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++n;
    return n;
}

class MentrixManagerTest : public ::testing::Test {
protected:
    MentrixManagerTest() {
        Zuvion::writeMentrixDefaults(profile);
        manager.setChannels(velcorChannels());
    }

    void init() { manager.init(profile, nullptr, 128); }

    std::string key(const std::string& name) const { return Zuvion::parameterKey("mentrix-" + name); }
    void set(const std::string& name, const Zuvion::ZuvVariant& value) {
        profile.set(key(name), new Zuvion::ZuvVariant(value));
    }
    int intAt(const std::string& name) {
        const Zuvion::ZuvVariant* value = profile.get(key(name));
        return value ? value->toInt() : -1;
    }
    bool locked(const std::string& name) const { return profile.isLocked(key(name)); }

    // One trial of synthetic training data per code, stored as the manager stores it.
    void storeTrainingData(const std::vector<int>& codes) {
        ZuvTest::storeTrainingData(profile, generator, codes);
    }
    // The stored bytes of a code's training data ("" when absent).
    std::string storedData(int code) {
        const Zuvion::ZuvVariant* value = profile.get(Zuvion::MentrixGaussianDatabase::entryKey(code));
        return value && value->toString() ? *value->toString() : std::string();
    }
    Zuvion::MentrixGaussianAlgebra storedAlgebra(int code) {
        Zuvion::MentrixGaussianAlgebra algebra;
        Zuvion::algebraFromBytes(storedData(code), algebra);
        return algebra;
    }
    // The classifier the profile holds (reset when none reads).
    Zuvion::MentrixClassifierG2 storedClassifier() {
        Zuvion::MentrixClassifierG2 classifier;
        classifier.loadClassifier(&profile);
        return classifier;
    }

    struct Outcome {
        int code = 0;
        bool reset = false;
    };
    // One epoch: the neutral-sampling and training steps with a vector of
    // class drawn (or, for an invalid epoch, empty features), then the reset
    // the training step asked for. The clock advances by one epoch.
    Outcome epoch(int drawn, bool valid = true) {
        const Zuvion::Matrix<double> features = valid ? generator.draw(drawn, 1) : Zuvion::Matrix<double>();
        Zuvion::Matrix<double> stamp(1, 1);
        stamp[0] = calendarSeconds;
        calendarSeconds += 0.125;
        Outcome out;
        manager.handleNeutralSampling(features, stamp, valid, profile, out.code);
        manager.handleTrainingControl(features, stamp, valid, profile, out.reset, out.code);
        if (out.reset)
            manager.resetTraining(profile);
        clock.advanceMs(125);
        return out;
    }
    // Epochs until the training step reports, which it does on the first
    // epoch; the codes in order.
    std::vector<int> epochs(int drawn, unsigned int n, bool valid = true) {
        std::vector<int> codes;
        for (unsigned int i = 0; i < n; ++i) {
            const Outcome out = epoch(drawn, valid);
            if (out.code != 0)
                codes.push_back(out.code);
        }
        return codes;
    }
    // A whole default training of the action, accepted: the codes seen.
    std::vector<int> train(int action) {
        set("trainingAction", action);
        set("trainingControl", Zuvion::MTX_START);
        std::vector<int> codes = epochs(action, 65);
        set("trainingControl", Zuvion::MTX_ACCEPT);
        const std::vector<int> accepted = epochs(action, 1);
        codes.insert(codes.end(), accepted.begin(), accepted.end());
        return codes;
    }

    Zuvion::ManualClock clock{5000};
    Zuvion::HashTableProfile profile;
    Zuvion::MentrixDetectionManagerG2 manager{Zuvion::hardwareConfig(), clock};
    MentrixFeatureGenerator generator = commandGenerator(11, 6.0);
    double calendarSeconds = 1.7e9;
};

} // namespace ZuvTest
