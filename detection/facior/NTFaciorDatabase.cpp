#include "detection/facior/NTFaciorDatabase.h"

#include "detection/DetectionParameters.h"
#include "detection/facior/FaciorClasses.h"
#include "detection/facior/FaciorFeatures.h"
#include "model/ZuvProfile.h"
#include "foundation/Log.h"

namespace Zuvion {

namespace {

// Rows that can be trained on and appended to: 232 finite columns with a
// one-column time stamp per row.
bool isDataPair(const Matrix<double>& data, const Matrix<double>* stamps) {
    return data.cols() == FACIOR_FEATURE_COUNT && stamps && stamps->cols() == 1 &&
           stamps->rows() == data.rows() && allFinite(data);
}

} // namespace

std::string trainingDataKey(int classIndex) {
    return faciorParameterKey("trainingData_", classIndex);
}

std::string trainingTimestampKey(int classIndex) {
    return faciorParameterKey("trainingTimestamp_", classIndex);
}

void NTFaciorDatabase::loadClassesData(ZuvProfile& profile, const std::vector<int>& classes,
                                       std::vector<Matrix<double>>& data,
                                       std::vector<Matrix<double>>& timestamps) const {
    if (classes.empty()) {
        if (logThreshold <= LOG_ERROR)
            logMessage(LOG_ERROR, "NTFaciorDatabase::loadClassesData() : error in arguments");
        return;
    }
    for (const int c : classes) {
        const Matrix<double>* stored = storedMatrix(profile, trainingDataKey(c));
        const Matrix<double>* stamps = storedMatrix(profile, trainingTimestampKey(c));
        // An absent class keeps its place in the lists, so that every later
        // class's rows stay with their own class.
        data.push_back(emptyMatrix());
        timestamps.push_back(emptyMatrix());
        if (!stored || stored->isEmpty())
            continue;
        if (!isDataPair(*stored, stamps)) {
            if (logThreshold <= LOG_WARNING)
                logMessage(LOG_WARNING,
                           "NTFaciorDatabase::loadClassesData() : stored data of class %d is malformed and "
                           "counts as none",
                           c);
            continue;
        }
        if (stored->rows() < FACIOR_MIN_TRAINED_ROWS)
            continue;
        data.back() = *stored;
        timestamps.back() = *stamps;
    }
}

void NTFaciorDatabase::saveClassesData(const std::vector<int>& classes, ZuvProfile& profile,
                                       const std::vector<Matrix<double>>& data,
                                       const std::vector<Matrix<double>>& timestamps) const {
    bool valid = !classes.empty() && data.size() == classes.size() && timestamps.size() == classes.size();
    for (std::size_t i = 0; valid && i < data.size(); ++i)
        valid = data[i].isEmpty() || isDataPair(data[i], &timestamps[i]);
    if (!valid) {
        if (logThreshold <= LOG_ERROR)
            logMessage(LOG_ERROR, "NTFaciorDatabase::saveClassesData() : error in arguments");
        return;
    }
    for (std::size_t i = 0; i < classes.size(); ++i) {
        if (data[i].isEmpty())
            continue;
        const std::string dataKey = trainingDataKey(classes[i]), stampKey = trainingTimestampKey(classes[i]);
        const Matrix<double>* stored = storedMatrix(profile, dataKey);
        const Matrix<double>* stamps = storedMatrix(profile, stampKey);
        Matrix<double> rows = data[i], times = timestamps[i];
        if (stored && !stored->isEmpty() && isDataPair(*stored, stamps)) {
            rows.concatByRows(*stored, 1);
            times.concatByRows(*stamps, 1);
        }
        if (rows.rows() > maxEpochs) {
            const unsigned first = rows.rows() - maxEpochs;
            rows.keepRows(first, rows.rows() - 1);
            times.keepRows(first, times.rows() - 1);
        }
        profile.set(dataKey, new ZuvVariant(rows));
        profile.set(stampKey, new ZuvVariant(times));
    }
}

void NTFaciorDatabase::clearClassesData(ZuvProfile& profile, const std::vector<int>& classes) const {
    for (const int c : classes)
        for (const std::string& key : {trainingDataKey(c), trainingTimestampKey(c)})
            if (profile.has(key))
                profile.set(key, new ZuvVariant(emptyMatrix()));
}

} // namespace Zuvion
