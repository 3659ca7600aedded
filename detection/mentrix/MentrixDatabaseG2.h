#pragma once
// A store of raw Mentrix training epochs in the user's profile: per action
// code c a feature matrix under the parameter key of "mentrix-type" followed
// by c, and a time-stamp matrix under that of "mentrix-timestamp" followed by
// c, both as matrix values with one row per epoch. Callers hand and receive
// them with one column per epoch. No path of the detection drives it.
//
// A stored value that is not a matrix counts as absent. Every operation
// answers the number of codes it was given, or 0 (and a log line) for
// arguments it refuses. Engine main thread only.

#include "model/ZuvProfile.h"
#include "foundation/numeric/Matrix.h"

#include <string>
#include <vector>

namespace Zuvion {

class MentrixDatabaseG2 {
public:
    static std::string featureKey(int code);
    static std::string timestampKey(int code);

    // The most epochs kept per action, the newest; 0 (also for a negative value) keeps all.
    void resetMaxEpochs() { m_maxEpochs = 0; }
    void setMaxEpochs(int maxEpochs) { m_maxEpochs = maxEpochs; }
    int maxEpochs() const { return m_maxEpochs; }

    // One matrix per code in each list: the stored one transposed, or the
    // empty matrix when absent.
    int loadClassesData(ZuvProfile& profile, const std::vector<int>& codes,
                        std::vector<Matrix<double>>& features, std::vector<Matrix<double>>& timestamps) const;
    // Appends each code's epochs (when both of its matrices are non-empty)
    // after the stored ones, then keeps the newest maxEpochs rows of each.
    // A code whose new rows do not fit the stored width raises MatrixError
    // kind 1 and changes neither of its entries.
    int saveClassesData(ZuvProfile& profile, const std::vector<int>& codes,
                        const std::vector<Matrix<double>>& features,
                        const std::vector<Matrix<double>>& timestamps) const;
    // Every present key of the codes gets the empty matrix.
    int clearClassesData(ZuvProfile& profile, const std::vector<int>& codes) const;
    // One flag per code: its feature matrix is present and not empty.
    int isClassesDataExist(ZuvProfile& profile, const std::vector<int>& codes,
                           std::vector<bool>& flags) const;

private:
    int m_maxEpochs = 0;
};

} // namespace Zuvion
