#pragma once
// State-record writes that only the simulator makes: the record library has
// no setter for them because the engine's detections never write these
// fields this way. Plain field writes without checks; a null record is a
// caller error. Not exported: the exported ZS_ functions are the record
// library's own.

#include "model/state/ZuvState.h"

namespace Zuvion::Composer {

// The contact-quality levels of channels 0 .. count-1 and the channel count.
// Callers pass 18 levels.
void setContactQualityChannels(ZuvStateHandle state, int count, const int* levels);
// The channel count alone, the levels left as they are.
void setContactQualityChannelCount(ZuvStateHandle state, int count);
// Both eyes open.
void clearEyelidState(ZuvStateHandle state);
// The two frustration floats; the second is the score that readers see.
void setFrustrationPair(ZuvStateHandle state, float first, float second);
// The first excitement block, and the word that follows the Moodra block
// (reserved in the record) as the float of `trailing`.
void setExcitementBlockA(ZuvStateHandle state, const float (&block)[6], int trailing);
// The second excitement block; its second float is read back as the
// short-term score and its fourth as the long-term score.
void setExcitementBlockB(ZuvStateHandle state, const float (&block)[6]);
// Both excitement blocks as (short, short, long, long, 0.3, 0.7), and 0 after
// the Moodra block: what scripts and interactive states write.
void setExcitementScores(ZuvStateHandle state, float shortTerm, float longTerm);

void setBatteryLevel(ZuvStateHandle state, int level);
void setExcitementActive(ZuvStateHandle state, int active);
void setEngagementBoredomActive(ZuvStateHandle state, int active);
void setLeftEyelid(ZuvStateHandle state, float value);
void setRightEyelid(ZuvStateHandle state, float value);
// +1 up, -1 down, 0 centre.
void setVerticalEyePosition(ZuvStateHandle state, float position);
void setUpperFaceAction(ZuvStateHandle state, int action);
void setUpperFaceActionPower(ZuvStateHandle state, float power);
void setEngagementBoredomScore(ZuvStateHandle state, float score);
void setMeditationScore(ZuvStateHandle state, float score);

} // namespace Zuvion::Composer
