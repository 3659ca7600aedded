// Profile bytes as the trained facial-expression detection meets them (a .zvu
// file, a profile sent over the network): the stored classifier is either
// refused or classifies every epoch, and the stored training rows either build
// a model that classifies or leave the previous model in place.
#include "detection/facior/FaciorClasses.h"
#include "detection/facior/FaciorFeatures.h"
#include "detection/facior/FaciorTraining.h"
#include "detection/facior/NTFaciorClassifier.h"
#include "model/Archives.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

using namespace Zuvion;

namespace {

void require(bool condition) {
    if (!condition)
        __builtin_trap();
}

// A few epochs through the classifier: decisions in range, the history finite,
// and the model survives its stored form.
void classifiesEveryEpoch(const NTFaciorClassifier& c) {
    FaciorDecisionState state;
    Matrix<double> rows[3] = {c.featureMean, zeros(1, FACIOR_FEATURE_COUNT),
                              ones(1, FACIOR_FEATURE_COUNT) * 3.0};
    for (const Matrix<double>& features : rows) {
        if (!allFinite(features))
            continue;
        const FaciorDecision d = c.classify(state, features);
        require(d.upperClass >= 0 && d.upperClass < FACIOR_CLASS_COUNT);
        require(d.lowerClass >= 0 && d.lowerClass < FACIOR_CLASS_COUNT);
        require(d.upperPower >= 0.0 && d.upperPower <= 1.0 && d.lowerPower >= 0.0 && d.lowerPower <= 1.0);
        require(allFinite(state.history));
    }
    HashTableProfile copy;
    require(c.save(copy));
    NTFaciorClassifier again;
    require(again.load(copy));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<HashTableProfile> profile;
    try {
        profile = profileFromBytes(reinterpret_cast<const char*>(data), size);
    } catch (const ArchiveFormatError&) {
        return 0;
    }

    NTFaciorClassifier stored;
    if (stored.load(*profile))
        classifiesEveryEpoch(stored);
    else
        require(stored.classCount == 0 && stored.classCovariance.empty());

    // The rebuild at set-up: from the stored rows alone.
    const NTFaciorDatabase database;
    NTFaciorClassifier trained;
    trained.buildUniversal();
    try {
        if (buildClassifier(*profile, database, false, {}, {}, trained))
            classifiesEveryEpoch(trained);
        else
            require(trained.classCount == 8);
    } catch (const MatrixError&) {
        // Degenerate rows the numeric routines cannot factor: reported to the
        // engine thread's handler, with the previous model kept.
        require(trained.classCount == 8);
    }
    return 0;
}
