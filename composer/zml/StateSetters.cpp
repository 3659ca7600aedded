#include "composer/zml/StateSetters.h"

#include <cstring>

namespace Zuvion::Composer {

void setContactQualityChannels(ZuvStateHandle state, int count, const int* levels) {
    ZS_SetContactQuality(state, count, levels);
}

void setContactQualityChannelCount(ZuvStateHandle state, int count) {
    state->signalQualityLen = count;
}

void clearEyelidState(ZuvStateHandle state) {
    ZS_FaciorSetBothEyelids(state, 0.0f);
}

void setFrustrationPair(ZuvStateHandle state, float first, float second) {
    state->frustrationScore1 = first;
    state->frustrationScore2 = second;
}

void setExcitementBlockA(ZuvStateHandle state, const float (&block)[6], int trailing) {
    state->instGrad = block[0];
    state->instScaledGrad = block[1];
    state->longTermGrad = block[2];
    state->longTermScaledGrad = block[3];
    state->band1Grad = block[4];
    state->band2Grad = block[5];
    // The word after the block is reserved in the record; it holds the float.
    const float word = static_cast<float>(trailing);
    std::memcpy(&state->moodraReserved[0], &word, sizeof word);
}

void setExcitementBlockB(ZuvStateHandle state, const float (&block)[6]) {
    state->instSwp = block[0];
    state->instScaledSwp = block[1];
    state->longTermSwp = block[2];
    state->longTermScaledSwp = block[3];
    state->band1Swp = block[4];
    state->band2Swp = block[5];
}

void setExcitementScores(ZuvStateHandle state, float shortTerm, float longTerm) {
    const float block[6] = {shortTerm, shortTerm, longTerm, longTerm, 0.3f, 0.7f};
    setExcitementBlockA(state, block, 0);
    setExcitementBlockB(state, block);
}

void setBatteryLevel(ZuvStateHandle state, int level) {
    state->batteryLevel = level;
}
void setExcitementActive(ZuvStateHandle state, int active) {
    state->isExcitementActive = active;
}
void setEngagementBoredomActive(ZuvStateHandle state, int active) {
    state->isEngagementBoredomActive = active;
}
void setLeftEyelid(ZuvStateHandle state, float value) {
    state->leftEyelid = value;
}
void setRightEyelid(ZuvStateHandle state, float value) {
    state->rightEyelid = value;
}
void setVerticalEyePosition(ZuvStateHandle state, float position) {
    state->eyeLocY = position;
}
void setUpperFaceAction(ZuvStateHandle state, int action) {
    state->upperFaceType = action;
}
void setUpperFaceActionPower(ZuvStateHandle state, float power) {
    state->upperFacePower = power;
}
void setEngagementBoredomScore(ZuvStateHandle state, float score) {
    state->engagementBoredomScore = score;
}
void setMeditationScore(ZuvStateHandle state, float score) {
    state->meditationScore = score;
}

} // namespace Zuvion::Composer
