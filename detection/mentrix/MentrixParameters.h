#pragma once
// The Mentrix parameters as a user's profile holds them: one description per
// number of the detection's default table (full name, default, accepted
// range, stored type) and the names and defaults of its three matrices. The
// detection writes them as its defaults; the detection manager reads every
// number through a ParameterReader, so that a value outside its range, of the
// wrong type or not finite counts as the default.
//
// Ranges are those the readers can live with: limits that keep memory
// bounded (a training keeps at most MAX_BUFFERED_EPOCHS vectors), and the
// levels the user interface offers. Bounds that depend on the sampling rate
// or on another parameter (the feature window and step, the band edges, the
// feature count) are checked by the manager when it reads them.

#include "detection/DetectionParameters.h"
#include "foundation/numeric/Matrix.h"

#include <string>
#include <vector>

namespace Zuvion {

class ZuvProfile;

struct MentrixParameters {
    // One hour of feature vectors at 8 a second: the most any training or
    // neutral sampling holds.
    static constexpr int MAX_BUFFERED_EPOCHS = 28800;

    MentrixParameters();

    DetectionParameter version;
    DetectionParameter featureWindowInSec;
    DetectionParameter featureStepInSec;
    DetectionParameter cellFeatures;
    DetectionParameter activeActions;
    DetectionParameter maxActiveActions;
    DetectionParameter activationThreshold;
    DetectionParameter actionThreshold[4]; // action1Threshold .. action4Threshold
    DetectionParameter qualityWeight;
    DetectionParameter detectorParameter;
    DetectionParameter maxErrorSetChannels;
    DetectionParameter enableErrorSetClassifiers;
    DetectionParameter maxErrorSetClassifiers;
    DetectionParameter enableCachedClassifiers;
    DetectionParameter maxCachedClassifiers;
    DetectionParameter rebuildSignature;
    DetectionParameter minTrainingEpochs;
    DetectionParameter maxTrainingEpochs;
    DetectionParameter maxTrainingRecords;
    DetectionParameter trainingAction;
    DetectionParameter trainingControl;
    DetectionParameter trainingStartInSec;
    DetectionParameter trainingTimeInSec;
    DetectionParameter autoSamplingNeutral;
    DetectionParameter trainedActions;
    DetectionParameter overallSkillRating;
    // actionRating followed by the bit, for the bits 1, 2, 4 ... 8192.
    std::vector<DetectionParameter> actionRatings;

    // Every number of the table, in table order.
    std::vector<const DetectionParameter*> all() const;
};

// Built once; immutable afterwards, so any thread may read it.
const MentrixParameters& mentrixParameters();

// The matrices of the table, by full name.
inline constexpr const char* MENTRIX_BAND_EDGES = "mentrix-bandEdges";
inline constexpr const char* MENTRIX_SKILL_HISTORY = "mentrix-skillHistory";
inline constexpr const char* MENTRIX_SKILL_COUNTERS = "mentrix-skillCounters";
// 1 x 14: the bands 4-7, 8-12, 13-17, 18-22, 23-26, 27-30 and 31-57 Hz.
Matrix<double> defaultBandEdges();
// 3 x 14 and 1 x 14 zeros.
Matrix<double> defaultSkillHistory();
Matrix<double> defaultSkillCounters();

// Stores every entry of the table, numbers and matrices, replacing what the
// profile held. Training data and the classifier are not touched.
void writeMentrixDefaults(ZuvProfile& profile);

} // namespace Zuvion
