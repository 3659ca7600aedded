#pragma once
// The stored training epochs of the trained facial-expression detection, per
// class index i in the user's profile: "ntfacior-trainingData_<i>" holds one
// 232-value feature row per epoch (oldest first) and
// "ntfacior-trainingTimestamp_<i>" one row with the epoch's calendar time in
// seconds, in the same order. At most the newest maxEpochs rows stay; a class
// with fewer than 20 rows counts as untrained.
//
// Profiles arrive as files and over the network, so a stored pair that is not
// a data matrix of 232 finite columns with a one-column time-stamp matrix of
// as many rows counts as no data (logged at level 2) and a save replaces it.
//
// Used on the engine main thread only.

#include "foundation/numeric/Matrix.h"

#include <vector>

namespace Zuvion {

class ZuvProfile;

class NTFaciorDatabase {
public:
    unsigned maxEpochs = 320;

    // One data and one time-stamp matrix per listed class, in list order; the
    // empty matrix for a class that has no stored data, fewer than 20 rows or
    // malformed data. An empty list logs an error and gives nothing.
    void loadClassesData(ZuvProfile& profile, const std::vector<int>& classes,
                         std::vector<Matrix<double>>& data, std::vector<Matrix<double>>& timestamps) const;

    // Appends the rows of each listed class below its stored rows (an absent,
    // empty or malformed entry is replaced) and keeps the newest maxEpochs.
    // The lists must match the class list and each data matrix its time
    // stamps (232 and one column, as many rows); otherwise an error is logged
    // and nothing is stored. An empty data matrix adds nothing.
    void saveClassesData(const std::vector<int>& classes, ZuvProfile& profile,
                         const std::vector<Matrix<double>>& data,
                         const std::vector<Matrix<double>>& timestamps) const;

    // Stores the empty matrix under every present data and time-stamp key of
    // the listed classes.
    void clearClassesData(ZuvProfile& profile, const std::vector<int>& classes) const;
};

// The profile keys of a class's stored rows and time stamps.
std::string trainingDataKey(int classIndex);
std::string trainingTimestampKey(int classIndex);

} // namespace Zuvion
