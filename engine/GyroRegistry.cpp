#include "engine/GyroRegistry.h"

#include "foundation/SaturatingCast.h"
#include "input/ChannelTypes.h"

#include <cmath>

namespace Zuvion {

namespace {

// A moving average of the last four samples.
constexpr int SMOOTHER_ORDER = 3;
constexpr double SMOOTHER_B[SMOOTHER_ORDER + 1] = {0.25, 0.25, 0.25, 0.25};
constexpr double SMOOTHER_A[SMOOTHER_ORDER + 1] = {1.0, 0.0, 0.0, 0.0};

constexpr float START_THRESHOLD = 3.0f;
constexpr float START_GAIN = 1.0f;
// Candidates closer than this to a remembered one agree with it.
constexpr float REST_AGREEMENT = 1.0f;
// The share of remembered candidates that must agree before a new one is taken.
constexpr double REST_MAJORITY = 0.5;

float deadZone(float d) {
    if (d > GyroProcessor::DEAD_ZONE)
        return d - GyroProcessor::DEAD_ZONE;
    if (d < -GyroProcessor::DEAD_ZONE)
        return d + GyroProcessor::DEAD_ZONE;
    return 0.0f;
}

} // namespace

GyroProcessor::Axis::Axis()
    : threshold(START_THRESHOLD), gain(START_GAIN), restLevel(0.0f),
      smoother(SMOOTHER_ORDER, SMOOTHER_B, SMOOTHER_A) {}

void GyroProcessor::Axis::reset() {
    threshold = START_THRESHOLD;
    window.clear();
    restHistory.clear();
    gain = START_GAIN;
    restLevel = 0.0f;
    // A fresh filter starts its histories at its next input again.
    smoother = IIRFilter(SMOOTHER_ORDER, SMOOTHER_B, SMOOTHER_A);
}

float GyroProcessor::Axis::step(int value) {
    const double in = static_cast<float>(value);
    double out = 0.0;
    smoother.filter(1, &in, &out);
    const float f = static_cast<float>(out);

    if (window.empty()) {
        window.assign(2, f);
    } else {
        if (f > window.back())
            window.push_back(f);
        else if (f < window.front())
            window.push_front(f);
        else
            window.insert(window.begin() + 1, f);
        const float max = window.back();
        const float min = window.front();
        // A move wider than the still band, or a full window already used,
        // starts the next window at this sample.
        if (max - min > 2.0f * threshold || window.size() > static_cast<std::size_t>(WINDOW_SAMPLES))
            window.assign(2, f);
        else if (window.size() == static_cast<std::size_t>(WINDOW_SAMPLES))
            learnRest((max + min) * 0.5f);
    }

    if (restLevel == 0.0f)
        return 0.0f;
    return deadZone(f - restLevel) * gain;
}

void GyroProcessor::Axis::learnRest(float candidate) {
    // A candidate replaces the rest level only when most of the recent ones
    // agree with it, so one slow drift does not move the level at once.
    if (restHistory.empty()) {
        restLevel = candidate;
    } else {
        int agreeing = 0;
        for (float entry : restHistory)
            if (std::fabs(entry - candidate) < REST_AGREEMENT)
                ++agreeing;
        if (static_cast<double>(agreeing) / static_cast<double>(restHistory.size()) >= REST_MAJORITY)
            restLevel = candidate;
    }
    restHistory.push_back(candidate);
    if (restHistory.size() > static_cast<std::size_t>(REST_HISTORY))
        restHistory.pop_front();
}

GyroProcessor::GyroProcessor() = default;

void GyroProcessor::addSample(int x, int y) {
    m_noSignal = false;
    const float outX = m_x.step(x);
    const float outY = m_y.step(y);
    if (m_x.restLevel == 0.0f || m_y.restLevel == 0.0f) {
        m_deltaX = 0;
        m_deltaY = 0;
        return;
    }
    // The pointer moves against the head's turn.
    m_deltaX = saturatingCast<int>(-outX);
    m_deltaY = saturatingCast<int>(-outY);
    m_hasDelta = true;
}

void GyroProcessor::takeDelta(int& dx, int& dy) {
    dx = m_deltaX;
    dy = m_deltaY;
    m_deltaX = 0;
    m_deltaY = 0;
}

void GyroProcessor::setDelta(int dx, int dy) {
    m_deltaX = dx;
    m_deltaY = dy;
}

void GyroProcessor::reset() {
    m_x.reset();
    m_y.reset();
    m_deltaX = 0;
    m_deltaY = 0;
    m_hasDelta = false;
    m_noSignal = true;
}

GyroRegistry::Entry* GyroRegistry::find(int userId) {
    auto found = m_users.find(userId);
    return found == m_users.end() ? nullptr : &found->second;
}

bool GyroRegistry::hasUser(int userId) {
    ZuvMutexLocker lock(&m_mutex);
    return find(userId) != nullptr;
}

int GyroRegistry::addUser(int userId, const std::vector<int>& channels) {
    ZuvMutexLocker lock(&m_mutex);
    if (find(userId))
        return USER_EXISTS;
    Entry entry;
    for (std::size_t column = 0; column < channels.size(); ++column) {
        if (channels[column] == GYRO1)
            entry.xColumn = static_cast<int>(column);
        else if (channels[column] == GYRO2)
            entry.yColumn = static_cast<int>(column);
    }
    m_users.emplace(userId, entry);
    return DONE;
}

int GyroRegistry::removeUser(int userId) {
    ZuvMutexLocker lock(&m_mutex);
    return m_users.erase(userId) > 0 ? DONE : UNKNOWN_USER;
}

int GyroRegistry::processSamples(int userId, const Matrix<double>& frame) {
    ZuvMutexLocker lock(&m_mutex);
    Entry* entry = find(userId);
    if (!entry)
        return UNKNOWN_USER;
    if (entry->xColumn < 0 || entry->yColumn < 0)
        return NOT_READY;
    const unsigned int xColumn = static_cast<unsigned int>(entry->xColumn);
    const unsigned int yColumn = static_cast<unsigned int>(entry->yColumn);
    // The columns come from the device's channel list; a frame that does not
    // follow it is not read past its end.
    if (xColumn >= frame.cols() || yColumn >= frame.cols())
        return NOT_READY;
    for (unsigned int row = 0; row < frame.rows(); ++row)
        entry->processor.addSample(saturatingCast<int>(frame(row, xColumn)),
                                   saturatingCast<int>(frame(row, yColumn)));
    return DONE;
}

int GyroRegistry::getDelta(int userId, int* dx, int* dy) {
    ZuvMutexLocker lock(&m_mutex);
    Entry* entry = find(userId);
    if (!entry)
        return UNKNOWN_USER;
    if (entry->processor.noSignal())
        return NOT_READY;
    if (!entry->processor.hasDelta())
        return NO_REST_LEVEL;
    int x = 0, y = 0;
    entry->processor.takeDelta(x, y);
    if (dx)
        *dx = x;
    if (dy)
        *dy = y;
    return DONE;
}

int GyroRegistry::reZero(int userId, int dx, int dy) {
    ZuvMutexLocker lock(&m_mutex);
    Entry* entry = find(userId);
    if (!entry)
        return UNKNOWN_USER;
    entry->processor.setDelta(dx, dy);
    return DONE;
}

int GyroRegistry::setNoSignal(int userId, bool flag) {
    // Locked: API threads read the flag in getDelta at the same time.
    ZuvMutexLocker lock(&m_mutex);
    Entry* entry = find(userId);
    if (!entry)
        return UNKNOWN_USER;
    entry->processor.setNoSignal(flag);
    return DONE;
}

} // namespace Zuvion
