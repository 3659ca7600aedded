#include "detection/mentrix/MentrixDatabaseG2.h"

#include "detection/DetectionParameters.h"
#include "foundation/Log.h"
#include "foundation/ParameterKey.h"

#include <memory>

namespace Zuvion {

namespace {

int count(const std::vector<int>& codes) {
    return static_cast<int>(codes.size());
}

// The stored rows followed by the new epochs (given one per column), cut to
// the newest maxEpochs rows.
Matrix<double> appended(const Matrix<double>* stored, const Matrix<double>& epochs, int maxEpochs) {
    Matrix<double> rows = transpose(epochs);
    if (stored)
        rows = Matrix<double>(*stored).concatByRows(rows, 2);
    if (maxEpochs > 0 && rows.rows() > static_cast<unsigned int>(maxEpochs))
        rows.keepRows(rows.rows() - static_cast<unsigned int>(maxEpochs), rows.rows() - 1);
    return rows;
}

} // namespace

std::string MentrixDatabaseG2::featureKey(int code) {
    return parameterKey("mentrix-type" + std::to_string(code));
}

std::string MentrixDatabaseG2::timestampKey(int code) {
    return parameterKey("mentrix-timestamp" + std::to_string(code));
}

int MentrixDatabaseG2::loadClassesData(ZuvProfile& profile, const std::vector<int>& codes,
                                       std::vector<Matrix<double>>& features,
                                       std::vector<Matrix<double>>& timestamps) const {
    if (codes.empty()) {
        logMessage(LOG_DEBUG, "MentrixDatabaseG2::loadClassesData() : error in arguments");
        return 0;
    }
    features.clear();
    timestamps.clear();
    for (const int code : codes) {
        const Matrix<double>* f = storedMatrix(profile, featureKey(code));
        const Matrix<double>* t = storedMatrix(profile, timestampKey(code));
        features.push_back(f ? transpose(*f) : Matrix<double>());
        timestamps.push_back(t ? transpose(*t) : Matrix<double>());
    }
    return count(codes);
}

int MentrixDatabaseG2::saveClassesData(ZuvProfile& profile, const std::vector<int>& codes,
                                       const std::vector<Matrix<double>>& features,
                                       const std::vector<Matrix<double>>& timestamps) const {
    if (codes.empty() || codes.size() != features.size() || codes.size() != timestamps.size()) {
        logMessage(LOG_DEBUG, "MentrixDatabaseG2::saveClassesData() : error in arguments");
        return 0;
    }
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (features[i].isEmpty() || timestamps[i].isEmpty())
            continue;
        const std::string fKey = featureKey(codes[i]), tKey = timestampKey(codes[i]);
        // Both are built before either is stored, so a refusal changes nothing.
        auto f =
            std::make_unique<ZuvVariant>(appended(storedMatrix(profile, fKey), features[i], m_maxEpochs));
        auto t =
            std::make_unique<ZuvVariant>(appended(storedMatrix(profile, tKey), timestamps[i], m_maxEpochs));
        profile.set(fKey, f.release());
        profile.set(tKey, t.release());
    }
    return count(codes);
}

int MentrixDatabaseG2::clearClassesData(ZuvProfile& profile, const std::vector<int>& codes) const {
    if (codes.empty()) {
        logMessage(LOG_ERROR, "MentrixDatabaseG2::clearClassesData() : error in arguments");
        return 0;
    }
    for (const int code : codes)
        for (const std::string& key : {featureKey(code), timestampKey(code)})
            if (profile.has(key))
                profile.set(key, new ZuvVariant(Matrix<double>()));
    return count(codes);
}

int MentrixDatabaseG2::isClassesDataExist(ZuvProfile& profile, const std::vector<int>& codes,
                                          std::vector<bool>& flags) const {
    if (codes.empty()) {
        logMessage(LOG_ERROR, "MentrixDatabaseG2::isClassesDataExist() : error in arguments");
        return 0;
    }
    flags.assign(codes.size(), false);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const Matrix<double>* f = storedMatrix(profile, featureKey(codes[i]));
        flags[i] = f && !f->isEmpty();
    }
    return count(codes);
}

} // namespace Zuvion
