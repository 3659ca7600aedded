#include "detection/mentrix/MentrixClassifierG2.h"

#include "MentrixTestData.h"
#include "detection/mentrix/MentrixStoredForms.h"
#include "foundation/ParameterKey.h"
#include "support/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

using namespace Zuvion;
using ZuvTest::trainedClassifier;

namespace {

const std::string KEY = parameterKey("mentrix-classifier");

std::string storedBytes(HashTableProfile& profile) {
    return *profile.get(KEY)->toString();
}

} // namespace

TEST(MentrixClassifierG2, SaveThenLoadGivesAnEqualClassifierWithUseCountZero) {
    MentrixClassifierG2 saved = trainedClassifier(3, 5, 4);
    saved.setUseCount(7);
    HashTableProfile profile;
    ASSERT_TRUE(saved.saveClassifier(&profile));
    ASSERT_EQ(profile.get(KEY)->type(), ZuvVariant::Type::String);

    MentrixClassifierG2 loaded;
    loaded.setUseCount(4);
    ASSERT_TRUE(loaded.loadClassifier(&profile));
    EXPECT_EQ(loaded.useCount(), 0u);
    EXPECT_EQ(loaded.numClasses(), 3u);
    EXPECT_EQ(loaded.classIds(), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(loaded.featureIndex()[4], 13u);
    EXPECT_EQ(loaded.Coeff()(4, 3), saved.Coeff()(4, 3));
    EXPECT_EQ(loaded.WMVs()[2].variance[0](1, 1), saved.WMVs()[2].variance[0](1, 1));
    EXPECT_EQ(loaded.validFeatures(), 4u);
    // Every stored member, bit for bit.
    EXPECT_EQ(classifierToBytes(loaded), classifierToBytes(saved));
    std::ostringstream a, b;
    a << loaded;
    b << saved;
    EXPECT_EQ(a.str(), b.str());
}

TEST(MentrixClassifierG2, LoadingWithoutAStoredClassifierLeavesItReset) {
    MentrixClassifierG2 c = trainedClassifier(2, 3, 2);
    HashTableProfile profile;
    EXPECT_FALSE(c.loadClassifier(&profile));
    EXPECT_TRUE(c.isEmpty());
    EXPECT_EQ(c.numClasses(), 0u);
    EXPECT_TRUE(c.classIds().empty());
    EXPECT_TRUE(c.Coeff().isEmpty());
    EXPECT_TRUE(c.featureIndex().isEmpty());
    EXPECT_EQ(c.validFeatures(), 0u);

    c = trainedClassifier(2, 3, 2);
    profile.set(KEY, new ZuvVariant(5));
    EXPECT_FALSE(c.loadClassifier(&profile)) << "a value that is not a string";
    EXPECT_TRUE(c.isEmpty());

    c = trainedClassifier(2, 3, 2);
    EXPECT_FALSE(c.loadClassifier(nullptr));
    EXPECT_EQ(c.numClasses(), 2u) << "a null profile changes nothing";
    EXPECT_FALSE(c.saveClassifier(nullptr));
}

TEST(MentrixClassifierG2, AStoredUntrainedClassifierLoadsAsReset) {
    HashTableProfile profile;
    MentrixClassifierG2 untrained = trainedClassifier(2, 3, 2);
    untrained.WMVs().clear(); // what is left of a classifier without mixtures is not used
    ASSERT_TRUE(untrained.saveClassifier(&profile));
    MentrixClassifierG2 c = trainedClassifier(2, 3, 2);
    EXPECT_TRUE(c.loadClassifier(&profile));
    EXPECT_TRUE(c.isEmpty());
    EXPECT_TRUE(c.classIds().empty());
    EXPECT_TRUE(c.Coeff().isEmpty());
}

// Stored forms that must not reach the detection: each loads as false with
// the classifier reset and the failure logged under the load's name.
TEST(MentrixClassifierG2, DamagedStoredFormsLoadAsResetAndAreLogged) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(MentrixClassifierG2&)> damage;
    };
    const Case shapes[] = {
        {"one class",
         [](MentrixClassifierG2& c) {
             c.WMVs().pop_back();
             c.classIds().pop_back();
         }},
        {"fewer class ids than mixtures", [](MentrixClassifierG2& c) { c.classIds().pop_back(); }},
        {"feature index as a row", [](MentrixClassifierG2& c) { c.featureIndex().transpose(); }},
        {"feature index not ascending",
         [](MentrixClassifierG2& c) { std::swap(c.featureIndex()[0], c.featureIndex()[1]); }},
        {"Coeff rows", [](MentrixClassifierG2& c) { c.Coeff() = Matrix<double>(6, 4); }},
        {"PCMeans width", [](MentrixClassifierG2& c) { c.PCMeans() = Matrix<double>(1, 4); }},
        {"eigenvec columns", [](MentrixClassifierG2& c) { c.eigenvec() = Matrix<double>(4, 3); }},
        {"mean_tot width", [](MentrixClassifierG2& c) { c.mean_tot() = Matrix<double>(1, 3); }},
        {"more variances than weights",
         [](MentrixClassifierG2& c) { c.WMVs()[1].variance.push_back(zeros(2, 2)); }},
        {"no variance", [](MentrixClassifierG2& c) { c.WMVs()[0].variance.clear(); }},
        {"mixture mean length", [](MentrixClassifierG2& c) { c.WMVs()[2].mean = zeros(3, 1); }},
        {"variance shape", [](MentrixClassifierG2& c) { c.WMVs()[0].variance[0] = zeros(2, 3); }},
        {"channels in two rows",
         [](MentrixClassifierG2& c) { c.channelInUse() = Matrix<unsigned int>(2, 2); }},
        {"channels repeated", [](MentrixClassifierG2& c) { c.channelInUse()[1] = 2; }},
        {"NaN in Coeff", [nan](MentrixClassifierG2& c) { c.Coeff()(1, 1) = nan; }},
        {"infinite variance", [](MentrixClassifierG2& c) { c.WMVs()[1].variance[0](0, 0) = INFINITY; }},
    };
    for (const Case& k : shapes) {
        HashTableProfile profile;
        MentrixClassifierG2 damaged = trainedClassifier(3, 5, 4);
        k.damage(damaged);
        ASSERT_TRUE(damaged.saveClassifier(&profile)) << k.name;
        MentrixClassifierG2 c = trainedClassifier(2, 3, 2);
        bool loaded = true;
        const std::string text = ZuvTest::logged([&] { loaded = c.loadClassifier(&profile); });
        EXPECT_FALSE(loaded) << k.name;
        EXPECT_TRUE(c.isEmpty()) << k.name;
        EXPECT_TRUE(c.Coeff().isEmpty()) << k.name;
        EXPECT_NE(text.find("MentrixClassifierG2::loadClassifier"), std::string::npos) << k.name;
    }

    HashTableProfile good;
    ASSERT_TRUE(trainedClassifier(3, 5, 4).saveClassifier(&good));
    const std::string bytes = storedBytes(good);
    // After the 40-byte archive header: the class's tracking byte, its
    // version (4 bytes), then the 8-byte count of classIds.
    std::string version1 = bytes, hugeCount = bytes;
    version1[41] = 1;
    for (int i = 45; i < 53; ++i)
        hugeCount[i] = '\x7f';
    struct Form {
        const char* name;
        std::string bytes;
        const char* logged;
    };
    const Form forms[] = {
        {"empty", "", "MentrixClassifierG2::loadClassifier"},
        {"truncated", bytes.substr(0, bytes.size() / 2), "MentrixClassifierG2::loadClassifier"},
        {"cut before the channels", bytes.substr(0, bytes.size() - 5), "MentrixClassifierG2::loadClassifier"},
        {"class version 1", version1, "classifier of class version 1 cannot be read"},
        {"count beyond the input", hugeCount, "exceeds the"},
    };
    for (const Form& form : forms) {
        HashTableProfile profile;
        profile.set(KEY, new ZuvVariant(form.bytes));
        MentrixClassifierG2 c = trainedClassifier(2, 3, 2);
        bool loaded = true;
        const std::string text = ZuvTest::logged([&] { loaded = c.loadClassifier(&profile); });
        EXPECT_FALSE(loaded) << form.name;
        EXPECT_TRUE(c.isEmpty()) << form.name;
        EXPECT_NE(text.find(form.logged), std::string::npos) << form.name << ": " << text;
    }
}

TEST(MentrixClassifierG2, TextDumpListsEveryStoredMember) {
    MentrixClassifierG2 c;
    c.classIds() = {1, 2};
    c.validFeatures() = 2;
    c.featureIndex() = Matrix<unsigned int>(2, 1);
    c.featureIndex()[0] = 3;
    c.featureIndex()[1] = 7;
    c.channelInUse() = Matrix<unsigned int>(1, 2);
    c.channelInUse()[0] = 2;
    c.channelInUse()[1] = 5;
    c.Coeff() = Matrix<double>(2, 1, "0.5 -1.25");
    c.PCMeans() = Matrix<double>(1, 2, "1 2");
    c.eigenvec() = Matrix<double>(1, 1, "0.333333333333333333");
    c.mean_tot() = zeros(1, 1);
    GMM_WMV one;
    one.weight = ones(1, 1);
    one.mean = Matrix<double>(1, 1, "-0.5");
    one.variance = {Matrix<double>(1, 1, "0.25")};
    GMM_WMV two;
    two.weight = Matrix<double>(1, 2, "0.5 0.5");
    two.mean = Matrix<double>(1, 1, "0.5");
    two.variance = {ones(1, 1), Matrix<double>(1, 1, "2")};
    c.WMVs() = {one, two};

    std::ostringstream out;
    out << c;
    EXPECT_EQ(out.str(),
              "Class reference ID:\n1,2 \n\n"
              "Number of valid features:\n2\n\n"
              "Unique feature index:\n3, 7\n\n"
              "Channel in use:\n2, 5\n\n"
              "Coeff:\n0.5\n-1.25\n\n"
              "PCMeans:\n1, 2\n\n"
              "eigenvec:\n0.333333333333333\n\n"
              "mean_tot:\n0\n\n"
              "WMVs:\n"
              "===== class 1 =====\nweight:\n1\nmean:\n-0.5\nvariance:\n0.25\n"
              "===== class 2 =====\nweight:\n0.5, 0.5\nmean:\n0.5\nvariance 1:\n1\nvariance 2:\n2\n");
    EXPECT_EQ(out.precision(), 6) << "the stream's precision is restored";
}
