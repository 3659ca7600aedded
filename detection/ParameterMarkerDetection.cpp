#include "detection/ParameterMarkerDetection.h"

#include "engine/session/UserSession.h"
#include "engine/session/ZuvEngineInterface.h"
#include "model/state/ZuvState.h"
#include "foundation/ParameterKey.h"
#include "foundation/SaturatingCast.h"
#include "input/ChannelTypes.h"

#include <limits>

namespace Zuvion {

namespace {

constexpr int WATCHED_COUNT = 4;
// The session time is stretched by this ratio to the headset's true rate.
constexpr float TIME_SCALE_NUMERATOR = 128.0f;
constexpr float TIME_SCALE_DENOMINATOR = 127.89f;

struct Parameters {
    static constexpr double INT_LOW = std::numeric_limits<int>::min();
    static constexpr double INT_HIGH = std::numeric_limits<int>::max();
    DetectionParameter version{"parameterMarker-version", 1, -1e9, 1e9};
    DetectionParameter enabled{"parameterMarker-enabled", 0, INT_LOW, INT_HIGH};
    DetectionParameter markerValue{"parameterMarker-markerValue", 0, INT_LOW, INT_HIGH};
    DetectionParameter label{"parameterMarker-label", 0, INT_LOW, INT_HIGH};

    std::vector<const DetectionParameter*> all() const { return {&version, &enabled, &markerValue, &label}; }
};

const Parameters& parameters() {
    static const Parameters p;
    return p;
}

int truncated(const ZuvVariant& value) {
    return saturatingCast<int>(value.toDouble());
}

} // namespace

ParameterMarkerDetection::ParameterMarkerDetection() : BufferedDetection(0.03125f, 0.03125f) {
    setChannels({COUNTER, INTERPOLATED, SQWAVE, AF3, F7, F3, FC5, T7,    P7,    O1,
                 O2,      P8,           T8,     FC6, F4, F8, AF4, GYRO1, GYRO2, CLOCK});
    for (int i = 1; i <= WATCHED_COUNT; ++i)
        m_watched[parameterKey("parameterMarker-watchedParameter" + std::to_string(i))] = i;
}

Detection* ParameterMarkerDetection::clone() const {
    return new ParameterMarkerDetection();
}

void ParameterMarkerDetection::setDefaultParameters(ZuvProfile* profile) {
    writeDefaultParameters(profile, parameters().all());
}

int ParameterMarkerDetection::init() {
    const int buffered = BufferedDetection::init();
    if (buffered != 0)
        return buffered;
    if (!parameters().version.heldAtDefault(profile()))
        setDefaultParameters(profile());
    return 0;
}

int ParameterMarkerDetection::stop() {
    return BufferedDetection::stop();
}

int ParameterMarkerDetection::parameterSanityCheck(const std::string& key, const ZuvVariant& value) {
    const Parameters& p = parameters();
    if (key == p.enabled.key())
        m_recording = truncated(value) == 1;
    else if (key == p.markerValue.key())
        m_markerValue = truncated(value);
    else if (key == p.label.key())
        m_labelValue = truncated(value);
    return CHECK_ACCEPTED;
}

void ParameterMarkerDetection::parameterChanged(const std::string& key, const ZuvVariant& value) {
    const auto watched = m_watched.find(key);
    if (watched != m_watched.end())
        m_changes.emplace_back(watched->second, value.toFloat());
}

int ParameterMarkerDetection::detect(Matrix<double>& segment, int index) {
    if (index >= 0 && m_recording)
        record(segment);
    return 0;
}

void ParameterMarkerDetection::record(const Matrix<double>& segment) {
    UserSession* s = session();
    ZuvEngineInterface* e = engine();
    if (!s || !e)
        return;
    const unsigned int cols = segment.cols();
    Matrix<double> markers(MARKER_ROWS, cols);
    const float t = s->state()->timeFromStart * TIME_SCALE_NUMERATOR / TIME_SCALE_DENOMINATOR;
    int changeIndex = 0;
    float changeValue = 0.0f;
    for (unsigned int c = 0; c < cols; ++c) {
        if (!m_changes.empty()) {
            changeIndex = m_changes.front().first;
            changeValue = m_changes.front().second;
            m_changes.pop_front();
        }
        markers(0, c) = t;
        markers(1, c) = changeIndex;
        markers(2, c) = changeValue;
        markers(3, c) = m_markerValue;
        markers(4, c) = m_labelValue;
        m_markerValue = 0;
    }
    Matrix<double> block(segment);
    block.concatByRows(markers, 2);
    e->appendUserSamples(s->userId(), &block);
}

} // namespace Zuvion
