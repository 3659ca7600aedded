#include "detection/mentrix/MentrixGaussianDatabase.h"

#include "MentrixTestData.h"
#include "detection/mentrix/MentrixStoredForms.h"
#include "foundation/ParameterKey.h"
#include "support/CapturedLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace Zuvion;
using GaussianData = MentrixGaussianAlgebra::GaussianData;
using ZuvTest::summaryOf;
using ZuvTest::syntheticEpochs;

namespace {

GaussianData trial(int label, unsigned int seed, unsigned int features = 3) {
    return summaryOf(syntheticEpochs(features, 12, seed, 0.1 * seed), label);
}

MentrixGaussianAlgebra algebraOf(int label, std::vector<GaussianData> records) {
    MentrixGaussianAlgebra a(label);
    a.appendRecords(records);
    return a;
}

bool sameSummary(const GaussianData& a, const GaussianData& b) {
    return a.label == b.label && algebraToBytes(algebraOf(0, {a})) == algebraToBytes(algebraOf(0, {b}));
}

std::vector<int> labelsOf(const MentrixGaussianAlgebra& a) {
    std::vector<int> labels;
    for (const GaussianData& g : a.records())
        labels.push_back(g.label);
    return labels;
}

MentrixGaussianAlgebra loadOne(const MentrixGaussianDatabase& db, HashTableProfile& profile, int code) {
    std::vector<MentrixGaussianAlgebra> out;
    db.loadClassesData(profile, {code}, out);
    return out.at(0);
}

} // namespace

TEST(MentrixGaussianDatabase, SavesWithAndWithoutAppend) {
    MentrixGaussianDatabase db;
    HashTableProfile profile;
    const GaussianData t1 = trial(100, 1), t2 = trial(200, 2), t3 = trial(300, 3);
    db.saveClassesData(profile, {4}, {algebraOf(4, {t1})}, false);
    ASSERT_TRUE(profile.get(MentrixGaussianDatabase::entryKey(4))->toString());
    EXPECT_EQ(MentrixGaussianDatabase::entryKey(4), parameterKey("mentrix-gaussianType4"));

    MentrixGaussianAlgebra loaded = loadOne(db, profile, 4);
    EXPECT_EQ(loaded.label(), 4);
    ASSERT_EQ(loaded.records().size(), 1u);
    EXPECT_TRUE(sameSummary(loaded.record(0), t1));

    db.saveClassesData(profile, {4}, {algebraOf(4, {t2, t3})}, true);
    EXPECT_EQ(labelsOf(loadOne(db, profile, 4)), (std::vector<int>{100, 200, 300}))
        << "appended after the stored";
    db.saveClassesData(profile, {4}, {algebraOf(4, {t3})}, false);
    EXPECT_EQ(labelsOf(loadOne(db, profile, 4)), (std::vector<int>{300})) << "replaced";

    // Several actions at once, each under its own key, read in the order asked.
    db.saveClassesData(profile, {2, 8}, {algebraOf(2, {t1}), algebraOf(8, {t2, t3})}, true);
    std::vector<MentrixGaussianAlgebra> out;
    db.loadClassesData(profile, {8, 1, 2}, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].label(), 8);
    EXPECT_EQ(labelsOf(out[0]), (std::vector<int>{200, 300}));
    EXPECT_EQ(out[1].label(), 1);
    EXPECT_TRUE(out[1].records().empty()) << "an action never saved";
    EXPECT_EQ(labelsOf(out[2]), (std::vector<int>{100}));
}

TEST(MentrixGaussianDatabase, RecordLimitPoolsTheOldestTrials) {
    MentrixGaussianDatabase db;
    db.setMaxRecords(2);
    HashTableProfile profile;
    const GaussianData t1 = trial(100, 1), t2 = trial(200, 2), t3 = trial(300, 3);
    db.saveClassesData(profile, {2}, {algebraOf(2, {t1, t2})}, false);
    db.saveClassesData(profile, {2}, {algebraOf(2, {t3})}, true);
    const MentrixGaussianAlgebra stored = loadOne(db, profile, 2);
    ASSERT_EQ(stored.records().size(), 2u);
    GaussianData pooled;
    GaussianData::merge(t1, t2, pooled, false);
    EXPECT_TRUE(sameSummary(stored.record(0), pooled));
    EXPECT_EQ(stored.record(0).label, 150);
    EXPECT_EQ(stored.record(0).count[0], 24.0);
    EXPECT_TRUE(sameSummary(stored.record(1), t3));

    for (int limit : {0, -3}) {
        db.setMaxRecords(limit);
        db.saveClassesData(profile, {2}, {algebraOf(2, {t1, t2, t3})}, false);
        EXPECT_EQ(loadOne(db, profile, 2).records().size(), 3u) << "limit " << limit << " keeps all";
    }
    db.setMaxRecords(1);
    db.resetMaxRecords();
    EXPECT_EQ(db.maxRecords(), 0);
}

TEST(MentrixGaussianDatabase, ClearedActionsReportNoDataThoughTheirKeysRemain) {
    MentrixGaussianDatabase db;
    HashTableProfile profile;
    db.saveClassesData(profile, {1, 4}, {algebraOf(1, {trial(1, 1)}), algebraOf(4, {trial(2, 2)})}, false);
    std::vector<bool> exist;
    db.isClassesDataExist(profile, {1, 4, 8}, exist);
    EXPECT_EQ(exist, (std::vector<bool>{true, true, false}));

    db.clearClassesData(profile, {4, 8});
    EXPECT_TRUE(profile.has(MentrixGaussianDatabase::entryKey(4)));
    EXPECT_TRUE(profile.has(MentrixGaussianDatabase::entryKey(8)));
    db.isClassesDataExist(profile, {1, 4, 8}, exist);
    EXPECT_EQ(exist, (std::vector<bool>{true, false, false}));
    const MentrixGaussianAlgebra cleared = loadOne(db, profile, 4);
    EXPECT_EQ(cleared.label(), 4);
    EXPECT_TRUE(cleared.records().empty());

    // A trial of one epoch per feature is stored, yet counts as no data.
    db.saveClassesData(profile, {8}, {algebraOf(8, {summaryOf(syntheticEpochs(3, 1, 1, 0.0), 5)})}, false);
    db.isClassesDataExist(profile, {8}, exist);
    EXPECT_EQ(exist, (std::vector<bool>{false}));
}

TEST(MentrixGaussianDatabase, RefusedArgumentsChangeNothing) {
    MentrixGaussianDatabase db;
    HashTableProfile profile;
    std::vector<MentrixGaussianAlgebra> out{MentrixGaussianAlgebra(77)};
    std::vector<bool> exist{true};
    const std::string text = ZuvTest::logged([&] {
        db.loadClassesData(profile, {}, out);
        db.saveClassesData(profile, {1, 2}, {algebraOf(1, {trial(1, 1)})}, false);
        db.saveClassesData(profile, {}, {}, false);
        db.isClassesDataExist(profile, {}, exist);
        db.clearClassesData(profile, {});
    });
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].label(), 77);
    std::vector<std::string> keys;
    profile.listKeys(keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(exist, std::vector<bool>{true});
    for (const char* name : {"loadClassesData", "saveClassesData", "clearClassesData", "isClassesDataExist"})
        EXPECT_NE(text.find(std::string("MentrixGaussianDatabase::") + name + "() : error in arguments"),
                  std::string::npos)
            << name;
}

// Damaged entries count as absent for their action alone, are logged, and
// stay in the profile.
TEST(MentrixGaussianDatabase, UnreadableEntriesCountAsAbsent) {
    MentrixGaussianDatabase db;
    HashTableProfile good;
    db.saveClassesData(good, {4}, {algebraOf(4, {trial(1, 1), trial(2, 2)})}, false);
    const std::string bytes = *good.get(MentrixGaussianDatabase::entryKey(4))->toString();
    std::string version1 = bytes;
    version1[41] = 1; // after the archive header and the class's tracking byte

    const auto stored = [](std::function<void(MentrixGaussianAlgebra&)> damage) {
        MentrixGaussianAlgebra a = algebraOf(4, {trial(1, 1), trial(2, 2)});
        damage(a);
        return algebraToBytes(a);
    };
    const std::pair<const char*, std::string> forms[] = {
        {"truncated", bytes.substr(0, bytes.size() - 10)},
        {"class version 1", version1},
        {"records of two feature counts",
         stored([](MentrixGaussianAlgebra& a) { a.records().push_back(trial(3, 3, 4)); })},
        {"a cov of the wrong shape",
         stored([](MentrixGaussianAlgebra& a) { a.record(1).cov = zeros(3, 2); })},
        {"NaN mean", stored([](MentrixGaussianAlgebra& a) {
             a.record(0).mean[1] = std::numeric_limits<double>::quiet_NaN();
         })},
        {"negative count", stored([](MentrixGaussianAlgebra& a) { a.record(1).count[2] = -12.0; })},
    };
    for (const auto& [name, form] : forms) {
        HashTableProfile profile;
        profile.set(MentrixGaussianDatabase::entryKey(4), new ZuvVariant(form));
        db.saveClassesData(profile, {8}, {algebraOf(8, {trial(5, 5)})}, false);
        std::vector<MentrixGaussianAlgebra> out;
        std::vector<bool> exist;
        const std::string text = ZuvTest::logged([&] {
            db.loadClassesData(profile, {4, 8}, out);
            db.isClassesDataExist(profile, {4, 8}, exist);
        });
        ASSERT_EQ(out.size(), 2u) << name;
        EXPECT_EQ(out[0].label(), 4) << name;
        EXPECT_TRUE(out[0].records().empty()) << name;
        EXPECT_EQ(out[1].records().size(), 1u) << name << ": the other action still reads";
        EXPECT_EQ(exist, (std::vector<bool>{false, true})) << name;
        EXPECT_EQ(*profile.get(MentrixGaussianDatabase::entryKey(4))->toString(), form)
            << name << ": left in place";
        EXPECT_NE(text.find("MentrixGaussianDatabase::loadClassesData()"), std::string::npos) << name;
        EXPECT_NE(text.find("MentrixGaussianDatabase::isClassesDataExist"), std::string::npos) << name;

        // Appending to it starts the action afresh with the new trial.
        db.saveClassesData(profile, {4}, {algebraOf(4, {trial(9, 9)})}, true);
        EXPECT_EQ(labelsOf(loadOne(db, profile, 4)), std::vector<int>{9}) << name;
    }

    HashTableProfile profile;
    profile.set(MentrixGaussianDatabase::entryKey(4), new ZuvVariant(3.5));
    EXPECT_TRUE(loadOne(db, profile, 4).records().empty()) << "a value that is not a string";
}

TEST(MentrixGaussianDatabase, StoredLabelsGiveWayToTheKeysCode) {
    MentrixGaussianDatabase db;
    HashTableProfile profile;
    db.saveClassesData(profile, {4}, {algebraOf(99, {trial(1, 1)})}, false);
    EXPECT_EQ(loadOne(db, profile, 4).label(), 4);
    db.saveClassesData(profile, {4}, {algebraOf(99, {trial(2, 2)})}, true);
    EXPECT_EQ(loadOne(db, profile, 4).label(), 4);
    EXPECT_EQ(labelsOf(loadOne(db, profile, 4)), (std::vector<int>{1, 2}));
}

TEST(MentrixGaussianDatabase, AnAlgebraThatCouldNotBeReadBackIsNotStored) {
    MentrixGaussianDatabase db;
    HashTableProfile profile;
    db.saveClassesData(profile, {4}, {algebraOf(4, {trial(1, 1)})}, false);
    const std::string before = *profile.get(MentrixGaussianDatabase::entryKey(4))->toString();
    // A trial of another feature count (the band settings changed).
    const std::string text =
        ZuvTest::logged([&] { db.saveClassesData(profile, {4}, {algebraOf(4, {trial(2, 2, 5)})}, true); });
    EXPECT_EQ(*profile.get(MentrixGaussianDatabase::entryKey(4))->toString(), before);
    EXPECT_NE(text.find("MentrixGaussianDatabase::saveClassesData"), std::string::npos);
    db.saveClassesData(profile, {4}, {algebraOf(4, {trial(2, 2, 5)})}, false);
    EXPECT_EQ(loadOne(db, profile, 4).record(0).count.cols(), 5u) << "replacing is fine";
}
