#include "tools/SyntheticMoodra.h"

#include "input/ChannelTypes.h"
#include "tools/SyntheticRecording.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>

namespace Zuvion::Synthetic {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int SINES = 5;
constexpr double FADE_SECONDS = 0.25;
constexpr int TOP_COUNT = 16383;

// The electrodes in the order of the typical levels, and the levels.
constexpr int TYPICAL_ORDER[ELECTRODE_COUNT] = {AF3, F7, F3, FC5, T7, P7, O1, O2, P8, T8, FC6, F4, F8, AF4};
constexpr double TYPICAL_LEVEL[ELECTRODE_COUNT] = {3581.5, 3785.1, 3401.0, 3433.3, 3581.5, 3741.5, 4079.0,
                                                   3971.8, 3967.7, 3814.4, 3581.0, 3841.5, 3396.9, 3372.3};

bool holds(double t, double start, double duration) {
    return t >= start && t < start + duration;
}

double fade(double t, double start, double duration) {
    const double inside = std::min(t - start, start + duration - t);
    return std::clamp(inside / FADE_SECONDS, 0.0, 1.0);
}

bool names(const std::vector<int>& electrodes, int electrode) {
    return electrodes.empty() ||
           std::find(electrodes.begin(), electrodes.end(), electrode) != electrodes.end();
}

const char* faultName(ChannelFault fault) {
    switch (fault) {
    case ChannelFault::Flat:
        return "flat";
    case ChannelFault::RailedHigh:
        return "railedHigh";
    case ChannelFault::RailedLow:
        return "railedLow";
    case ChannelFault::Copy:
        return "copy";
    }
    return "?";
}

} // namespace

MoodraSignals::MoodraSignals(const Plan& plan) : m_plan(plan) {
    // Phases from a stream of their own, so that the plan's other content
    // stays as it was.
    std::mt19937_64 random(plan.seed ^ 0x4d6f6f647261ULL);
    std::uniform_real_distribution<double> phase(0.0, 2.0 * PI);
    for (size_t r = 0; r < plan.bandRises.size(); ++r) {
        std::array<double, SINES> p{};
        for (double& v : p)
            v = phase(random);
        m_phases.push_back(p);
    }
}

double MoodraSignals::bandRise(int electrode, double t) const {
    double uv = 0;
    for (size_t r = 0; r < m_plan.bandRises.size(); ++r) {
        const BandRise& rise = m_plan.bandRises[r];
        if (!holds(t, rise.start, rise.duration) || !names(rise.electrodes, electrode))
            continue;
        const double amplitude =
            rise.microvolts / std::sqrt(static_cast<double>(SINES)) * fade(t, rise.start, rise.duration);
        for (int s = 0; s < SINES; ++s) {
            const double hz = rise.lowHz + (s + 0.5) * (rise.highHz - rise.lowHz) / SINES;
            uv += amplitude * std::sin(2.0 * PI * hz * t + m_phases[r][static_cast<size_t>(s)]);
        }
    }
    return uv;
}

void MoodraSignals::applyOverrides(double t, std::array<int, 16>& values) const {
    for (const ChannelOverride& o : m_plan.channelOverrides) {
        if (!holds(t, o.start, o.duration))
            continue;
        for (const int electrode : ELECTRODES) {
            if (o.electrode >= 0 && o.electrode != electrode)
                continue;
            int& value = values[packetSlotOf(electrode)];
            switch (o.fault) {
            case ChannelFault::Flat:
                value = static_cast<int>(
                    std::clamp(std::lround(ZERO_MICROVOLT_COUNT + o.microvolts / MICROVOLTS_PER_COUNT), 0L,
                               long{TOP_COUNT}));
                break;
            case ChannelFault::RailedHigh:
                value = TOP_COUNT;
                break;
            case ChannelFault::RailedLow:
                value = 0;
                break;
            case ChannelFault::Copy:
                value = values[packetSlotOf(o.source)];
                break;
            }
        }
    }
}

void atTypicalLevels(Plan& plan) {
    for (int i = 0; i < ELECTRODE_COUNT; ++i)
        plan.offsets[TYPICAL_ORDER[i]] = TYPICAL_LEVEL[i] / RECEIVER_EEG_SCALE * MICROVOLTS_PER_COUNT -
                                         ZERO_MICROVOLT_COUNT * MICROVOLTS_PER_COUNT;
}

void writeMoodraLines(std::ostream& out, const Plan& plan) {
    for (const BandRise& r : plan.bandRises) {
        out << "bandRise:start:" << r.start << ",duration:" << r.duration << ",band:" << r.lowHz << "-"
            << r.highHz << ",amplitude:" << r.microvolts << ",electrodes:";
        if (r.electrodes.empty())
            out << "all";
        for (size_t i = 0; i < r.electrodes.size(); ++i)
            out << (i ? " " : "") << r.electrodes[i];
        out << '\n';
    }
    for (const ChannelOverride& o : plan.channelOverrides) {
        out << "channelFault:start:" << o.start << ",duration:" << o.duration << ",electrode:" << o.electrode
            << ",fault:" << faultName(o.fault);
        if (o.fault == ChannelFault::Copy)
            out << ",source:" << o.source;
        if (o.fault == ChannelFault::Flat)
            out << ",level:" << o.microvolts;
        out << '\n';
    }
}

} // namespace Zuvion::Synthetic
