// Arbitrary bytes as the stored Mentrix models of a profile: the classifier
// and one action's training summaries. Whatever loads must save and load
// again unchanged; whatever the store writes must read back.
#include "detection/mentrix/MentrixClassifierG2.h"
#include "detection/mentrix/MentrixGaussianDatabase.h"
#include "detection/mentrix/MentrixStoredForms.h"
#include "foundation/Log.h"
#include "foundation/ParameterKey.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace Zuvion;

const int CODE = 4;

void require(bool condition) {
    if (!condition)
        __builtin_trap();
}

void classifierRoundTrip(HashTableProfile& profile) {
    MentrixClassifierG2 classifier;
    if (!classifier.loadClassifier(&profile)) {
        require(classifier.isEmpty());
        return;
    }
    HashTableProfile again;
    require(classifier.saveClassifier(&again));
    MentrixClassifierG2 reloaded;
    require(reloaded.loadClassifier(&again));
    require(classifierToBytes(reloaded) == classifierToBytes(classifier));
}

// A trial of d features that pools with anything finite of the same width.
MentrixGaussianAlgebra::GaussianData trial(unsigned int d) {
    MentrixGaussianAlgebra::GaussianData g;
    g.label = 7;
    g.count = ones(1, d) * 12.0;
    g.mean = zeros(1, d);
    g.cov = zeros(d, d);
    for (unsigned int i = 0; i < d; ++i)
        g.cov(i, i) = 1.0;
    return g;
}

void storeRoundTrip(HashTableProfile& profile) {
    MentrixGaussianDatabase db;
    db.setMaxRecords(2);
    std::vector<MentrixGaussianAlgebra> loaded;
    db.loadClassesData(profile, {CODE}, loaded);
    require(loaded.size() == 1 && loaded[0].label() == CODE);
    std::vector<bool> exist;
    db.isClassesDataExist(profile, {CODE}, exist);
    require(exist.size() == 1 && exist[0] == !loaded[0].isEmpty());

    HashTableProfile again;
    db.resetMaxRecords();
    db.saveClassesData(again, {CODE}, loaded, false);
    std::vector<MentrixGaussianAlgebra> reloaded;
    db.loadClassesData(again, {CODE}, reloaded);
    require(algebraToBytes(reloaded[0]) == algebraToBytes(loaded[0]));

    const auto& records = loaded[0].records();
    MentrixGaussianAlgebra next(CODE);
    next.records().push_back(trial(records.empty() ? 3 : records.front().count.cols()));
    db.setMaxRecords(2);
    db.saveClassesData(profile, {CODE}, {next}, true);
    try {
        MentrixGaussianAlgebra stored;
        algebraFromBytes(*profile.get(MentrixGaussianDatabase::entryKey(CODE))->toString(), stored);
    } catch (...) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int quiet = logSetLevel(LOG_NONE);
    (void)quiet;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    HashTableProfile profile;
    profile.set(parameterKey(MentrixClassifierG2::PROFILE_NAME), new ZuvVariant(bytes));
    profile.set(MentrixGaussianDatabase::entryKey(CODE), new ZuvVariant(bytes));
    classifierRoundTrip(profile);
    storeRoundTrip(profile);
    return 0;
}
