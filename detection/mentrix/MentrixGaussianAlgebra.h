#pragma once
// Compact Gaussian summaries of Mentrix training: one summary per accepted
// training trial (epoch counts, mean and covariance of the d features), and
// the summaries of one action. The pooled update of two summaries lives here
// because both the training-data store and signature training use it.
//
// A summary with d features: count 1 x d (epochs behind each feature),
// mean 1 x d, cov d x d (sample covariance, divisor n - 1). A fresh or reset
// summary holds three empty matrices.

#include "foundation/numeric/Matrix.h"

#include <vector>

namespace Zuvion {

class MentrixGaussianAlgebra {
public:
    struct GaussianData {
        int label = 0; // a trial's first time stamp; merged summaries: see merge
        Matrix<double> count;
        Matrix<double> cov;
        Matrix<double> mean;

        void reset() { *this = GaussianData(); }
        // True when count is the empty matrix or no feature has two epochs.
        bool isEmpty() const;
        // The number of features d. MatrixError kind 1 when count, mean and
        // cov are not 1 x d, 1 x d and d x d.
        unsigned int featureCount() const;

        // Pools a and b into r over the features both have seen at least
        // twice; the other features keep the values of the summary r starts
        // from (the one with the larger smallest count; a on a tie). An empty
        // summary gives way to the other one whole. r's label is a's with
        // keepLabel, else the midpoint of both labels as 32-bit unsigned
        // values. r may be a or b. MatrixError kind 1 when a and b are both
        // non-empty and their shapes differ or are not those of a summary.
        static void merge(const GaussianData& a, const GaussianData& b, GaussianData& r, bool keepLabel);
    };

    MentrixGaussianAlgebra() = default;
    explicit MentrixGaussianAlgebra(int label) : m_label(label) {}

    int label() const { return m_label; }
    void setLabel(int label) { m_label = label; }

    std::vector<GaussianData>& records() { return m_records; }
    const std::vector<GaussianData>& records() const { return m_records; }
    // Unchecked, like vector indexing.
    GaussianData& record(unsigned int i) { return m_records[i]; }
    const GaussianData& record(unsigned int i) const { return m_records[i]; }
    void appendRecords(const std::vector<GaussianData>& more);
    // An index past the end is ignored.
    void eraseRecord(unsigned int i);

    // True when there is no record or the first record is empty.
    bool isEmpty() const { return m_records.empty() || m_records.front().isEmpty(); }

private:
    int m_label = -1;                    // the action code
    std::vector<GaussianData> m_records; // one per stored trial, oldest first
};

} // namespace Zuvion
