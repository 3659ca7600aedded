#include "detection/facior/FaciorClasses.h"
#include "detection/facior/NTFaciorDatabase.h"
#include "model/ZuvProfile.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zuvion;

namespace {

// n rows whose first feature numbers them from first on, stamped first, first + 1, ...
Matrix<double> rows(unsigned n, double first) {
    Matrix<double> m(n, 232);
    for (unsigned r = 0; r < n; ++r)
        for (unsigned c = 0; c < 232; ++c)
            m(r, c) = c == 0 ? first + r : 0.01 * c;
    return m;
}

Matrix<double> stamps(unsigned n, double first) {
    Matrix<double> m(n, 1);
    for (unsigned r = 0; r < n; ++r)
        m[r] = first + r;
    return m;
}

const Matrix<double>* storedData(HashTableProfile& p, int c) {
    const ZuvVariant* v = p.get(trainingDataKey(c));
    return v ? v->toMatrix() : nullptr;
}

} // namespace

TEST(NTFaciorDatabase, SavesAppendAndKeepTheNewestRows) {
    const NTFaciorDatabase db;
    HashTableProfile profile;
    profile.set(trainingDataKey(2), new ZuvVariant(emptyMatrix())); // as the default parameters leave it
    profile.set(trainingTimestampKey(2), new ZuvVariant(emptyMatrix()));
    db.saveClassesData({2}, profile, {rows(200, 0)}, {stamps(200, 1000)});
    db.saveClassesData({2}, profile, {rows(150, 200)}, {stamps(150, 1200)});
    const Matrix<double>& data = *storedData(profile, 2);
    const Matrix<double>& times = *profile.get(trainingTimestampKey(2))->toMatrix();
    ASSERT_EQ(data.rows(), 320u);
    ASSERT_EQ(times.rows(), 320u);
    // The oldest 30 are gone; rows and stamps stay together, oldest first.
    for (unsigned r = 0; r < 320; ++r) {
        ASSERT_EQ(data(r, 0), 30.0 + r);
        ASSERT_EQ(times[r], 1030.0 + r);
    }

    std::vector<Matrix<double>> loaded, loadedStamps;
    db.loadClassesData(profile, {2}, loaded, loadedStamps);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].rows(), 320u);
    EXPECT_EQ(loadedStamps[0].rows(), 320u);
}

TEST(NTFaciorDatabase, LoadKeepsEveryClassInItsPlace) {
    const NTFaciorDatabase db;
    HashTableProfile profile;
    db.saveClassesData({0, 2, 13}, profile, {rows(25, 0), rows(19, 100), rows(20, 200)},
                       {stamps(25, 0), stamps(19, 0), stamps(20, 0)});
    // Class 1 was never stored, class 2 has 19 rows (untrained).
    std::vector<Matrix<double>> data, times;
    db.loadClassesData(profile, {0, 1, 2, 13}, data, times);
    ASSERT_EQ(data.size(), 4u);
    ASSERT_EQ(times.size(), 4u);
    EXPECT_EQ(data[0].rows(), 25u);
    EXPECT_TRUE(data[1].isEmpty());
    EXPECT_TRUE(data[2].isEmpty());
    EXPECT_TRUE(times[2].isEmpty());
    EXPECT_EQ(data[3].rows(), 20u);
    EXPECT_EQ(data[3](0, 0), 200.0); // eyebrow's rows stay eyebrow's

    data.clear();
    db.loadClassesData(profile, {}, data, times); // an empty list gives nothing
    EXPECT_TRUE(data.empty());
}

TEST(NTFaciorDatabase, MalformedStoredDataCountsAsNoneAndIsReplaced) {
    const NTFaciorDatabase db;
    Matrix<double> withNaN = rows(30, 0);
    withNaN(4, 17) = std::nan("");
    const struct {
        const char* what;
        Matrix<double> data, stamps;
    } cases[] = {{"231 columns", Matrix<double>(30, 231), stamps(30, 0)},
                 {"stamps of another length", rows(30, 0), stamps(29, 0)},
                 {"stamps of two columns", rows(30, 0), Matrix<double>(30, 2)},
                 {"a NaN", withNaN, stamps(30, 0)}};
    for (const auto& c : cases) {
        HashTableProfile profile;
        profile.set(trainingDataKey(5), new ZuvVariant(c.data));
        profile.set(trainingTimestampKey(5), new ZuvVariant(c.stamps));
        std::vector<Matrix<double>> data, times;
        db.loadClassesData(profile, {5}, data, times);
        ASSERT_EQ(data.size(), 1u) << c.what;
        EXPECT_TRUE(data[0].isEmpty()) << c.what;
        EXPECT_TRUE(times[0].isEmpty()) << c.what;

        db.saveClassesData({5}, profile, {rows(21, 500)}, {stamps(21, 0)});
        ASSERT_EQ(storedData(profile, 5)->rows(), 21u) << c.what;
        EXPECT_EQ((*storedData(profile, 5))(0, 0), 500.0) << c.what;
    }
    // A value of another type counts as none as well.
    HashTableProfile profile;
    profile.set(trainingDataKey(5), new ZuvVariant(3));
    db.saveClassesData({5}, profile, {rows(21, 0)}, {stamps(21, 0)});
    EXPECT_EQ(storedData(profile, 5)->rows(), 21u);
}

TEST(NTFaciorDatabase, ArgumentErrorsStoreNothingAndClearEmptiesPresentKeys) {
    const NTFaciorDatabase db;
    HashTableProfile profile;
    db.saveClassesData({}, profile, {}, {});
    db.saveClassesData({0, 1}, profile, {rows(20, 0)}, {stamps(20, 0)});
    db.saveClassesData({0}, profile, {rows(20, 0)}, {stamps(19, 0)});
    db.saveClassesData({0}, profile, {Matrix<double>(20, 10)}, {stamps(20, 0)});
    std::vector<std::string> keys;
    profile.listKeys(keys);
    EXPECT_TRUE(keys.empty());

    db.saveClassesData({0, 13}, profile, {rows(20, 0), rows(20, 0)}, {stamps(20, 0), stamps(20, 0)});
    db.clearClassesData(profile, {0, 1});
    EXPECT_TRUE(storedData(profile, 0)->isEmpty());
    EXPECT_TRUE(profile.get(trainingTimestampKey(0))->toMatrix()->isEmpty());
    EXPECT_FALSE(profile.has(trainingDataKey(1))); // absent stays absent
    EXPECT_EQ(storedData(profile, 13)->rows(), 20u);
}
