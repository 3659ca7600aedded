#pragma once
// What the four Moodra detections (excitement, meditation, frustration,
// engagement/boredom) share in how the engine drives them: the reset key,
// the parameter check and the optimization bit. Each publishes its scores
// every 0.5 s segment.
//
// Parameter check: the detection's own key list is its reset key,
// parameterKey(suite word + "-resetDetection"). For that key a detection
// that optimization has disabled answers CHECK_DISABLED_BY_OPTIMIZATION and
// logs "<class>:  parameterSanityCheck failed. Detection has been disabled
// due to optimization settings."; an enabled one resets itself (stop, its
// defaults into the profile, init) and answers CHECK_HANDLED, or
// CHECK_RESET_FAILED when the reset fails. Every other key is accepted
// unseen: the values are read from the profile when they are needed.
//
// Optimization: the detection follows its own bit of the setting's Moodra
// mask (excitement 1, meditation 2, frustration 4, engagement/boredom 8);
// the setting's enabled flag is not looked at. clearOptimization enables it.
//
// Threads: engine main thread only.

#include "detection/BufferedDetection.h"

#include <cstdint>
#include <set>
#include <string>

namespace Zuvion {

// The bits of the Moodra vital mask.
enum MoodraVitalBit : std::uint32_t {
    MOODRA_EXCITEMENT_BIT = 1,
    MOODRA_MEDITATION_BIT = 2,
    MOODRA_FRUSTRATION_BIT = 4,
    MOODRA_ENGAGEMENT_BIT = 8,
};

// Who a Moodra detection is, for its messages, its reset key and its bit.
struct MoodraIdentity {
    const char* className; // in the messages, e.g. "MeditationDetectionG2"
    const char* suiteWord; // of the reset key, e.g. "Meditation"
    MoodraVitalBit vitalBit;
};

// The entry of signalQualityData that holds a channel's contact-quality
// level: its type + 2, with O1 and O2 at entries 9 and 10 (after P7).
int contactQualityEntry(int channel);

class MoodraDetection : public BufferedDetection {
public:
    static constexpr float SEGMENT_SECONDS = 0.5f;

    explicit MoodraDetection(const MoodraIdentity& identity);

    int parameterSanityCheck(const std::string& key, const ZuvVariant& value) override;
    void applyOptimization(OptimizationParam_s param) override;
    void clearOptimization() override;

    const MoodraIdentity& identity() const { return m_identity; }
    // parameterKey of the suite word, a hyphen and "resetDetection".
    const std::string& resetKey() const { return m_resetKey; }

protected:
    // The start every Moodra init shares: BufferedDetection::init (its
    // non-zero answer is returned), the once-warnings forgotten, and the
    // defaults written unless the profile holds the version (compared as
    // floats when asFloat is set).
    int initBase(const DetectionParameter& version, bool asFloat = false);
    // A duration in seconds that must cover one sample at the session's rate
    // and lie within the parameter's range; otherwise its default, with one
    // warning per key until init.
    double readSecondsParameter(const DetectionParameter& parameter);
    // Logs a warning once between two inits (key: any text naming the case).
    void warnOnce(const std::string& key, const std::string& message);

private:
    MoodraIdentity m_identity;
    std::string m_resetKey;
    std::set<std::string> m_warnedOnce;
};

} // namespace Zuvion
