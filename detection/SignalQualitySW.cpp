#include "detection/SignalQualitySW.h"

#include "detection/DeviceInfo.h"
#include "detection/SuiteActivity.h"
#include "engine/session/UserSession.h"
#include "model/state/ZuvState.h"
#include "foundation/Log.h"
#include "input/ChannelTypes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zuvion {

namespace {

constexpr int FIRST_ELECTRODE_ENTRY = 2;
constexpr int ELECTRODE_ENTRIES = SignalQualitySW::ENTRY_COUNT - FIRST_ELECTRODE_ENTRY;
constexpr int BATTERY_COUNTER = 128;
constexpr int SLOTS_PER_LAP = 64;
// Frame columns before the first EEG value, and the square-wave column with
// the unused column behind it, which the slots do not count.
constexpr int COLUMNS_BEFORE_EEG = 3;
constexpr int COLUMNS_SKIPPED_AT_SQWAVE = 2;

// The electrodes of entries 2-17 and their divisors.
constexpr int ENTRY_ELECTRODES[ELECTRODE_ENTRIES] = {AF3, AF3, F7, F3,  FC5, T7, P7,  O1,
                                                     O2,  P8,  T8, FC6, F4,  F8, AF4, AF4};
constexpr double ENTRY_DIVISORS[ELECTRODE_ENTRIES] = {226, 226, 235, 212, 216, 231, 239, 245,
                                                      179, 167, 162, 194, 179, 206, 204, 204};
// The older scaling: (a - OFFSET) / SPAN.
constexpr double OLD_OFFSET = 35;
constexpr double OLD_SPAN = 220;

struct Parameters {
    DetectionParameter version{"signalQualitySW-version", 2, -1e9, 1e9};
    // Scaled amplitudes lie within about -0.2 .. 100.
    DetectionParameter thresholds[4] = {{"signalQualitySW-level1Threshold", 0.2, -1e6, 1e6},
                                        {"signalQualitySW-level2Threshold", 0.7, -1e6, 1e6},
                                        {"signalQualitySW-level3Threshold", 1.3, -1e6, 1e6},
                                        {"signalQualitySW-level4Threshold", 1.7, -1e6, 1e6}};

    std::vector<const DetectionParameter*> all() const {
        return {&version, &thresholds[0], &thresholds[1], &thresholds[2], &thresholds[3]};
    }
};

const Parameters& parameters() {
    static const Parameters p;
    return p;
}

bool servesBoard(int board) {
    return board == 3 || board == 5 || board == 6;
}

// The counter of a column as a slot 0..63, or -1 for a column that fills no
// slot (the battery packet, and counters no receiver sends).
int slotOfCounter(double counter) {
    if (!std::isfinite(counter) || counter < 0 || counter > std::numeric_limits<int>::max())
        return -1;
    const int c = static_cast<int>(counter);
    return c == BATTERY_COUNTER ? -1 : c % SLOTS_PER_LAP;
}

} // namespace

SignalQualitySW::SignalQualitySW(const HardwareConfig& hardware)
    : BufferedDetection(0.5f, 0.5f), m_hardware(hardware) {
    setChannels({COUNTER, SQWAVE});
    enable();
}

Detection* SignalQualitySW::clone() const {
    return new SignalQualitySW(m_hardware);
}

void SignalQualitySW::setDefaultParameters(ZuvProfile* profile) {
    writeDefaultParameters(profile, parameters().all());
}

int SignalQualitySW::init() {
    const int buffered = BufferedDetection::init();
    if (buffered != 0)
        return buffered;
    if (!parameters().version.heldAtDefault(profile()))
        setDefaultParameters(profile());
    m_versionsRead = false;
    m_headsetVersion = 0;
    m_receiverVersion = 0;
    m_amplitudes.fill(0.0);
    m_dataSeen = false;

    m_slotMap.clear();
    std::vector<int> frame;
    if (!servesBoard(m_hardware.board) || !receiverChannelList(m_hardware.board, 0, 0, frame)) {
        const char* tag = "SignalQualitySW::init() ";
        logMessage(LOG_ERROR, "%s: Square wave channel mapping doesn't exist for current board.", tag);
        logMessage(LOG_ERROR, "%s: Unable to initialize square wave channel mapping.", tag);
        return 1;
    }
    const int squareWave = static_cast<int>(std::find(frame.begin(), frame.end(), SQWAVE) - frame.begin());
    for (const int electrode : ENTRY_ELECTRODES) {
        const int p = static_cast<int>(std::find(frame.begin(), frame.end(), electrode) - frame.begin());
        m_slotMap.push_back(p < squareWave ? p - COLUMNS_BEFORE_EEG
                                           : p - COLUMNS_BEFORE_EEG - COLUMNS_SKIPPED_AT_SQWAVE);
    }
    return 0;
}

int SignalQualitySW::stop() {
    return 0;
}

int SignalQualitySW::detect(Matrix<double>& segment, int index) {
    for (size_t i = 0; i < m_thresholds.size(); ++i)
        m_thresholds[i] = readFloatParameter(parameters().thresholds[i]);
    if (index >= 0) {
        m_dataSeen = true;
        if (!m_versionsRead)
            readVersions();
        readSegment(segment);
    }
    writeState();
    return 0;
}

void SignalQualitySW::readVersions() {
    const UserSession* s = session();
    if (!s)
        return;
    const std::string info = s->deviceInfo();
    const unsigned long top = std::numeric_limits<unsigned int>::max();
    m_headsetVersion = static_cast<unsigned int>(deviceInfoNumber(info, HEADSET_VERSION_KEY, top));
    m_receiverVersion = static_cast<unsigned int>(deviceInfoNumber(info, DONGLE_VERSION_KEY, top));
    m_versionsRead = m_headsetVersion != 0 && m_receiverVersion != 0;
}

void SignalQualitySW::readSegment(const Matrix<double>& segment) {
    if (segment.rows() < 2)
        return;
    for (unsigned int c = 0; c < segment.cols(); ++c) {
        const int slot = slotOfCounter(segment(0, c));
        const double amplitude = segment(1, c);
        if (slot >= 0 && slot < SLOT_COUNT && std::isfinite(amplitude))
            m_amplitudes[static_cast<size_t>(slot)] = amplitude;
    }
}

int SignalQualitySW::levelOf(int entry) const {
    const int e = entry - FIRST_ELECTRODE_ENTRY;
    const double a = m_amplitudes[static_cast<size_t>(m_slotMap[static_cast<size_t>(e)])];
    const int board = m_hardware.board;
    const bool byDivisor =
        board == 5 || board == 6 ||
        (board == 3 && m_headsetVersion >= NEW_SCALING_HEADSET && m_receiverVersion >= NEW_SCALING_RECEIVER);
    // Compared as floats, like the thresholds, so that a scaled amplitude
    // equal to a threshold takes the higher level.
    const float s = static_cast<float>(byDivisor ? a / ENTRY_DIVISORS[e] : (a - OLD_OFFSET) / OLD_SPAN);
    int level = 0;
    while (level < 4 && !(s < m_thresholds[static_cast<size_t>(level)]))
        ++level;
    return level;
}

void SignalQualitySW::writeState() {
    ZuvState* st = state();
    if (!st)
        return;
    st->headsetOn = 1;
    clearChannelSignalFlags(*st);
    st->signalQualityLen = ENTRY_COUNT;

    const bool mapped = m_slotMap.size() == static_cast<size_t>(ELECTRODE_ENTRIES);
    bool allNoSignal = true;
    for (int i = FIRST_ELECTRODE_ENTRY; i < ENTRY_COUNT; ++i) {
        // Without a slot map (an unknown board) nothing is known of any entry.
        const int level = !mapped ? 0 : !m_dataSeen ? 4 : levelOf(i);
        st->signalQualityData[i] = level;
        allNoSignal = allNoSignal && level == 0;
        if (mapped && m_dataSeen && level <= 2)
            st->channelSignalFlags[i - FIRST_ELECTRODE_ENTRY] = 1;
    }
    const int reference = !mapped ? 0 : m_dataSeen && allNoSignal ? 1 : 4;
    st->signalQualityData[0] = reference;
    st->signalQualityData[1] = reference;

    if (m_hardware.sqMode == 1)
        clearChannelSignalFlags(*st);
    markSuiteDetectionsActive(*st);
}

} // namespace Zuvion
