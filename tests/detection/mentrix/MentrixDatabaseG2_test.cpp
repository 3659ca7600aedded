#include "detection/mentrix/MentrixDatabaseG2.h"

#include "MentrixTestData.h"
#include "foundation/ParameterKey.h"
#include "foundation/numeric/MatrixTestUtil.h"
#include "support/CapturedLog.h"

#include <gtest/gtest.h>

using namespace Zuvion;
using ZuvTest::isMatrix;

namespace {

// Epochs e0 .. e0 + n - 1 of d features: feature f of epoch e is 10 e + f.
Matrix<double> epochs(unsigned int d, unsigned int e0, unsigned int n) {
    Matrix<double> m(d, n);
    for (unsigned int f = 0; f < d; ++f)
        for (unsigned int e = 0; e < n; ++e)
            m(f, e) = 10.0 * (e0 + e) + f;
    return m;
}

Matrix<double> stamps(unsigned int e0, unsigned int n) {
    Matrix<double> m(1, n);
    for (unsigned int e = 0; e < n; ++e)
        m[e] = e0 + e;
    return m;
}

} // namespace

TEST(MentrixDatabaseG2, StoresOneRowPerEpochAndAppends) {
    MentrixDatabaseG2 db;
    HashTableProfile profile;
    EXPECT_EQ(MentrixDatabaseG2::featureKey(2), parameterKey("mentrix-type2"));
    EXPECT_EQ(MentrixDatabaseG2::timestampKey(2), parameterKey("mentrix-timestamp2"));
    EXPECT_EQ(db.saveClassesData(profile, {2}, {epochs(2, 0, 2)}, {stamps(0, 2)}), 1);
    EXPECT_TRUE(
        isMatrix(*profile.get(MentrixDatabaseG2::featureKey(2))->toMatrix(), 2, 2, {0.0, 1.0, 10.0, 11.0}));
    EXPECT_EQ(db.saveClassesData(profile, {2, 4}, {epochs(2, 2, 1), Matrix<double>()},
                                 {stamps(2, 1), stamps(0, 1)}),
              2);
    EXPECT_FALSE(profile.has(MentrixDatabaseG2::featureKey(4))) << "a code without epochs is skipped";

    std::vector<Matrix<double>> features, times;
    EXPECT_EQ(db.loadClassesData(profile, {4, 2}, features, times), 2);
    ASSERT_EQ(features.size(), 2u);
    EXPECT_TRUE(features[0].isEmpty());
    EXPECT_TRUE(times[0].isEmpty());
    EXPECT_TRUE(isMatrix(features[1], 2, 3, {0.0, 10.0, 20.0, 1.0, 11.0, 21.0}));
    EXPECT_TRUE(isMatrix(times[1], 1, 3, {0.0, 1.0, 2.0}));

    // The newest epochs are kept.
    db.setMaxEpochs(2);
    db.saveClassesData(profile, {2}, {epochs(2, 3, 1)}, {stamps(3, 1)});
    db.loadClassesData(profile, {2}, features, times);
    EXPECT_TRUE(isMatrix(features[0], 2, 2, {20.0, 30.0, 21.0, 31.0}));
    EXPECT_TRUE(isMatrix(times[0], 1, 2, {2.0, 3.0}));
    db.resetMaxEpochs();
    EXPECT_EQ(db.maxEpochs(), 0);
}

TEST(MentrixDatabaseG2, NewEpochsOfAnotherWidthChangeNeitherEntry) {
    MentrixDatabaseG2 db;
    HashTableProfile profile;
    db.saveClassesData(profile, {2}, {epochs(3, 0, 4)}, {stamps(0, 4)});
    EXPECT_EQ(ZuvTest::matrixError([&] {
                  db.saveClassesData(profile, {2}, {epochs(2, 4, 1)}, {stamps(4, 1)});
              }).kind(),
              MATRIX_SIZE_ERROR);
    EXPECT_EQ(profile.get(MentrixDatabaseG2::featureKey(2))->toMatrix()->rows(), 4u);
    EXPECT_EQ(profile.get(MentrixDatabaseG2::timestampKey(2))->toMatrix()->rows(), 4u);
}

TEST(MentrixDatabaseG2, ClearedOrMistypedEntriesHoldNoData) {
    MentrixDatabaseG2 db;
    HashTableProfile profile;
    db.saveClassesData(profile, {1, 2}, {epochs(2, 0, 3), epochs(2, 0, 3)}, {stamps(0, 3), stamps(0, 3)});
    profile.set(MentrixDatabaseG2::featureKey(8), new ZuvVariant(std::string("not a matrix")));
    std::vector<bool> flags;
    EXPECT_EQ(db.isClassesDataExist(profile, {1, 2, 4, 8}, flags), 4);
    EXPECT_EQ(flags, (std::vector<bool>{true, true, false, false}));

    EXPECT_EQ(db.clearClassesData(profile, {2, 4}), 2);
    EXPECT_TRUE(profile.get(MentrixDatabaseG2::featureKey(2))->toMatrix()->isEmpty());
    EXPECT_TRUE(profile.get(MentrixDatabaseG2::timestampKey(2))->toMatrix()->isEmpty());
    EXPECT_FALSE(profile.has(MentrixDatabaseG2::featureKey(4))) << "absent keys stay absent";
    db.isClassesDataExist(profile, {1, 2}, flags);
    EXPECT_EQ(flags, (std::vector<bool>{true, false}));

    // A mistyped value reads as absent and is replaced on saving.
    std::vector<Matrix<double>> features, times;
    db.loadClassesData(profile, {8}, features, times);
    EXPECT_TRUE(features[0].isEmpty());
    db.saveClassesData(profile, {8, 2}, {epochs(2, 0, 1), epochs(2, 0, 1)}, {stamps(7, 1), stamps(7, 1)});
    db.isClassesDataExist(profile, {8, 2}, flags);
    EXPECT_EQ(flags, (std::vector<bool>{true, true}));
    db.loadClassesData(profile, {2}, features, times);
    EXPECT_EQ(features[0].cols(), 1u) << "a cleared entry starts afresh";
}

TEST(MentrixDatabaseG2, RefusedArgumentsGiveZero) {
    MentrixDatabaseG2 db;
    HashTableProfile profile;
    std::vector<Matrix<double>> features{ones(1, 1)}, times;
    std::vector<bool> flags{true};
    const std::string text = ZuvTest::logged([&] {
        EXPECT_EQ(db.loadClassesData(profile, {}, features, times), 0);
        EXPECT_EQ(db.saveClassesData(profile, {1, 2}, {epochs(1, 0, 1)}, {stamps(0, 1)}), 0);
        EXPECT_EQ(db.saveClassesData(profile, {1}, {epochs(1, 0, 1)}, {}), 0);
        EXPECT_EQ(db.clearClassesData(profile, {}), 0);
        EXPECT_EQ(db.isClassesDataExist(profile, {}, flags), 0);
    });
    EXPECT_EQ(features.size(), 1u);
    EXPECT_EQ(flags, std::vector<bool>{true});
    EXPECT_FALSE(profile.has(MentrixDatabaseG2::featureKey(1)));
    for (const char* name : {"loadClassesData", "saveClassesData", "clearClassesData", "isClassesDataExist"})
        EXPECT_NE(text.find(std::string("MentrixDatabaseG2::") + name + "() : error in arguments"),
                  std::string::npos)
            << name;
}
