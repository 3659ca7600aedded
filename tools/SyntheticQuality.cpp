#include "tools/SyntheticQuality.h"

#include "input/ChannelTypes.h"
#include "tools/SyntheticRecording.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <stdexcept>

namespace Zuvion::Synthetic {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double DEFAULT_DRIFT_HZ = 0.5;
// The companion recording's seed is the plan's, moved by this much.
constexpr uint64_t COMPANION_SEED_OFFSET = 0x9E3779B97F4A7C15ull;
constexpr int FROM_COMPANION_AF3 = -1;
constexpr int FROM_COMPANION_AF4 = -2;
constexpr int AT_ZERO = -3;
constexpr int FIRST_VALUE_COLUMN = 3; // of the receiver frame

// The shared signal: eight sines across the EEG bands with fixed phases, each
// of amplitude 1/2, so that the sum has unit standard deviation.
constexpr double SHARED_HZ[8] = {1.3, 2.9, 4.7, 6.1, 8.3, 10.7, 13.9, 19.1};
constexpr double SHARED_PHASE[8] = {0.4, 2.1, 5.0, 1.2, 3.3, 0.9, 4.4, 2.7};

double sharedSignal(double t) {
    double sum = 0.0;
    for (size_t k = 0; k < 8; ++k)
        sum += 0.5 * std::sin(2.0 * PI * SHARED_HZ[k] * t + SHARED_PHASE[k]);
    return sum;
}

// The square-wave headset's electrode whose signal an electrode of boards 0
// and 1 carries: OZ and PO4 take O1's and O2's.
int sourceElectrode(int electrode) {
    return electrode == OZ ? O1 : electrode == PO4 ? O2 : electrode;
}

bool covers(const QualityEvent& e, int electrode, double t) {
    return (e.electrode < 0 || sourceElectrode(e.electrode) == electrode) && t >= e.start &&
           t < e.start + e.duration;
}

const char* kindName(QualityKind kind) {
    switch (kind) {
    case QualityKind::Flat:
        return "flat";
    case QualityKind::Hum:
        return "hum";
    case QualityKind::Shared:
        return "shared";
    case QualityKind::Drift:
        return "drift";
    case QualityKind::Step:
        return "step";
    }
    return "?";
}

const char* boardElectrodeName(int electrode) {
    static const char* const NAMES[16] = {"FP1", "AF3", "F7", "F3",  "FC5", "T7", "P7",  "OZ",
                                          "PO4", "P8",  "T8", "FC6", "F4",  "F8", "AF4", "FP2"};
    if (electrode >= 0 && electrode < 16)
        return NAMES[electrode];
    return electrode == O1 ? "O1" : electrode == O2 ? "O2" : "?";
}

bool isBoardWithOwnLayout(int board) {
    return board == 0 || board == 1;
}

// What names FP1 or FP2 in the plan goes to the companion's AF3 or AF4; what
// names AF3 or AF4 there stays with the recording itself.
int companionElectrode(int electrode) {
    switch (electrode) {
    case FP1:
        return AF3;
    case FP2:
        return AF4;
    case AF3:
    case AF4:
        return UNUSED;
    default:
        return electrode;
    }
}

Plan companionPlan(const Plan& plan) {
    Plan companion = plan;
    companion.seed = plan.seed + COMPANION_SEED_OFFSET;
    companion.receiverBoard = 3;
    for (Event& e : companion.events)
        if (e.channel >= 0)
            e.channel = companionElectrode(e.channel);
    for (QualityEvent& e : companion.qualityEvents)
        if (e.electrode >= 0)
            e.electrode = companionElectrode(e.electrode);
    companion.channelBands.clear();
    for (const auto& [electrode, bands] : plan.channelBands)
        companion.channelBands[companionElectrode(electrode)] = bands;
    companion.offsets.clear();
    for (const auto& [electrode, microvolts] : plan.offsets)
        companion.offsets[companionElectrode(electrode)] = microvolts;
    return companion;
}

} // namespace

double applyQualityEvents(const Plan& plan, int electrode, double t, double uv) {
    for (const QualityEvent& e : plan.qualityEvents)
        if (e.kind == QualityKind::Shared && covers(e, electrode, t))
            uv = e.microvolts * sharedSignal(t);
    bool flat = false;
    for (const QualityEvent& e : plan.qualityEvents) {
        if (!covers(e, electrode, t))
            continue;
        switch (e.kind) {
        case QualityKind::Flat:
            flat = true;
            break;
        case QualityKind::Hum:
            uv += e.microvolts * std::sin(2.0 * PI * (e.hertz > 0 ? e.hertz : plan.mainsHz) * t);
            break;
        case QualityKind::Drift:
            uv += 0.5 * e.microvolts *
                  std::sin(2.0 * PI * (e.hertz > 0 ? e.hertz : DEFAULT_DRIFT_HZ) * (t - e.start));
            break;
        case QualityKind::Step:
            uv += e.microvolts;
            break;
        case QualityKind::Shared:
            break;
        }
    }
    return flat ? 0.0 : uv;
}

void writeQualityLines(std::ostream& out, const Plan& plan) {
    for (const QualityEvent& e : plan.qualityEvents) {
        out << "quality:" << kindName(e.kind) << ",start:" << e.start << ",duration:" << e.duration
            << ",electrode:" << (e.electrode < 0 ? "all" : boardElectrodeName(e.electrode));
        if (e.kind != QualityKind::Flat)
            out << ",microvolts:" << e.microvolts;
        if (e.kind == QualityKind::Hum || e.kind == QualityKind::Drift)
            out << ",hertz:"
                << (e.hertz > 0                  ? e.hertz
                    : e.kind == QualityKind::Hum ? plan.mainsHz
                                                 : DEFAULT_DRIFT_HZ);
        out << '\n';
    }
    if (isBoardWithOwnLayout(plan.receiverBoard)) {
        out << "frames:board:" << plan.receiverBoard << ",OZ:O1,PO4:O2";
        if (plan.receiverBoard == 0)
            out << ",FP1:AF3 of seed " << plan.seed + COMPANION_SEED_OFFSET << ",FP2:AF4 of that seed";
        out << '\n';
    }
}

BoardPacketLayout::BoardPacketLayout(const Recording& recording) : m_recording(recording) {
    const int board = recording.plan.receiverBoard;
    if (!isBoardWithOwnLayout(board))
        return;
    std::vector<int> list;
    if (!receiverChannelList(board, 0, 0, list))
        throw std::invalid_argument("board " + std::to_string(board) + " has no channel list");
    for (int k = 0; k < SAMPLE_VALUE_COUNT; ++k) {
        const int type = list[static_cast<size_t>(FIRST_VALUE_COLUMN + k)];
        if (type == FP1 || type == FP2) {
            m_source.push_back(type == FP1 ? FROM_COMPANION_AF3 : FROM_COMPANION_AF4);
        } else if (type == UNUSED) {
            m_source.push_back(AT_ZERO);
        } else {
            m_source.push_back(static_cast<int>(packetSlotOf(sourceElectrode(type))));
        }
    }
    if (std::find(m_source.begin(), m_source.end(), FROM_COMPANION_AF3) != m_source.end())
        m_companion = std::make_unique<Recording>(generate(companionPlan(recording.plan)));
}

BoardPacketLayout::~BoardPacketLayout() = default;

void BoardPacketLayout::values(size_t i, int32_t* out) const {
    const Sample& sample = m_recording.samples[i];
    if (m_source.empty()) {
        std::copy(sample.values.begin(), sample.values.end(), out);
        return;
    }
    for (size_t k = 0; k < m_source.size(); ++k) {
        const int source = m_source[k];
        if (source >= 0)
            out[k] = sample.values[static_cast<size_t>(source)];
        else if (source == AT_ZERO)
            out[k] = ZERO_MICROVOLT_COUNT;
        else
            out[k] = m_companion->samples[i].values[packetSlotOf(source == FROM_COMPANION_AF3 ? AF3 : AF4)];
    }
}

} // namespace Zuvion::Synthetic
