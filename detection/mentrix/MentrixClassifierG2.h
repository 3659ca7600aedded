#pragma once
// The trained mental-command signature of one user: the selected features,
// the principal-component basis, the canonical (MANOVA) basis and one
// Gaussian mixture per trained action. Signature training fills it; the
// detection manager keeps one per user and stores it in the user's profile.
//
// Shapes of a trained classifier with C classes, m selected features and p
// kept components (checked whenever one is read from a profile):
//   classIds     C action codes, in class order
//   featureIndex m x 1 feature numbers, strictly ascending
//   Coeff        m x p        PCMeans 1 x m
//   eigenvec     p x (C - 1)  mean_tot 1 x p
//   WMVs         C mixtures: k weights, a (C - 1) x 1 mean, k (C - 1) x (C - 1) variances
//   channelInUse 1 x c channel ids, strictly ascending
// An untrained classifier has no WMVs and every matrix empty.
//
// Used on the engine main thread only, inside one user's session.

#include "foundation/numeric/Matrix.h"
#include "model/ZuvProfile.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace Zuvion {

// One class's Gaussian mixture in canonical space.
struct GMM_WMV {
    Matrix<double> weight;                // mixture weights; training stores 1 x 1 holding 1.0
    Matrix<double> mean;                  // the class mean, a column of (classes - 1) values
    std::vector<Matrix<double>> variance; // one covariance per component
};

class MentrixClassifierG2 {
public:
    // The readable name whose parameter key holds the stored classifier.
    static constexpr const char* PROFILE_NAME = "mentrix-classifier";

    MentrixClassifierG2() { reset(); }

    // Back to untrained: no classes, every matrix empty, both counters 0.
    void reset();
    bool isEmpty() const { return m_WMVs.empty(); }
    unsigned int numClasses() const { return static_cast<unsigned int>(m_WMVs.size()); }

    // How often the detection has used this classifier; never stored.
    unsigned int useCount() const { return m_useCount; }
    void setUseCount(unsigned int count) { m_useCount = count; }

    // Reads the classifier stored in the profile. A null profile gives false
    // and changes nothing. Otherwise the classifier is reset first, and the
    // result is false, with the classifier left reset, for an absent key, a
    // value that is not a string, or a stored form that does not read or
    // fails the shape checks (logged with the context
    // "MentrixClassifierG2::loadClassifier"). A stored untrained classifier
    // loads as reset and gives true. useCount is 0 after a load.
    bool loadClassifier(ZuvProfile* profile);
    // Whether the profile holds a stored classifier (trained or not).
    static bool isStoredIn(const ZuvProfile& profile);
    // Stores the classifier as a string value under its key; false for a null
    // profile or when it cannot be written (logged with the context
    // "MentrixClassifierG2::saveClassifier").
    bool saveClassifier(ZuvProfile* profile) const;

    std::vector<int>& classIds() { return m_classIds; }
    const std::vector<int>& classIds() const { return m_classIds; }
    Matrix<unsigned int>& featureIndex() { return m_featureIndex; }
    const Matrix<unsigned int>& featureIndex() const { return m_featureIndex; }
    Matrix<double>& Coeff() { return m_Coeff; }
    const Matrix<double>& Coeff() const { return m_Coeff; }
    Matrix<double>& PCMeans() { return m_PCMeans; }
    const Matrix<double>& PCMeans() const { return m_PCMeans; }
    Matrix<double>& eigenvec() { return m_eigenvec; }
    const Matrix<double>& eigenvec() const { return m_eigenvec; }
    Matrix<double>& mean_tot() { return m_mean_tot; }
    const Matrix<double>& mean_tot() const { return m_mean_tot; }
    std::vector<GMM_WMV>& WMVs() { return m_WMVs; }
    const std::vector<GMM_WMV>& WMVs() const { return m_WMVs; }
    unsigned int& validFeatures() { return m_validFeatures; }
    unsigned int validFeatures() const { return m_validFeatures; }
    Matrix<unsigned int>& channelInUse() { return m_channelInUse; }
    const Matrix<unsigned int>& channelInUse() const { return m_channelInUse; }

private:
    std::vector<int> m_classIds;
    Matrix<unsigned int> m_featureIndex;
    Matrix<double> m_Coeff;
    Matrix<double> m_PCMeans;
    Matrix<double> m_eigenvec;
    Matrix<double> m_mean_tot;
    std::vector<GMM_WMV> m_WMVs;
    unsigned int m_validFeatures = 0;
    Matrix<unsigned int> m_channelInUse;
    unsigned int m_useCount = 0;
};

// Diagnostic text of every stored member (nothing in the engine calls it).
std::ostream& operator<<(std::ostream& out, const MentrixClassifierG2& classifier);

} // namespace Zuvion
