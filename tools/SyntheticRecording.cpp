#include "tools/SyntheticRecording.h"

#include "foundation/numeric/RealFFT.h"
#include "input/ChannelTypes.h"
#include "input/RawUsbStream.h"

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <locale>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>

namespace Zuvion::Synthetic {

const std::array<int, ELECTRODE_COUNT> ELECTRODES = {F3, FC5, AF3, F7, T7,  P7,  O1,
                                                     O2, P8,  T8,  F8, AF4, FC6, F4};
const std::array<int, ELECTRODE_COUNT> PACKET_SLOT = {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15};
const double BAND_FREQUENCIES[BAND_COUNT][3] = {
    {1.5, 2, 3}, {5, 6, 7}, {9, 10, 11}, {15, 20, 25}, {32, 38, 44}};
size_t packetSlotOf(int electrode) {
    const auto e = std::find(ELECTRODES.begin(), ELECTRODES.end(), electrode);
    if (e == ELECTRODES.end())
        throw std::invalid_argument("the headset carries no electrode " + std::to_string(electrode));
    return static_cast<size_t>(PACKET_SLOT[static_cast<size_t>(e - ELECTRODES.begin())]);
}

const double MENTRIX_BANDS[MENTRIX_BAND_COUNT][2] = {{4, 7},   {8, 12},  {13, 17}, {18, 22},
                                                     {23, 26}, {27, 30}, {31, 57}};

namespace {

constexpr double PI = 3.14159265358979323846;
// The divisor the contact-quality detection scales each slot's square-wave
// amplitude by, and the older scaling (a - offset) / span.
constexpr int CONTACT_DIVISOR[ELECTRODE_COUNT] = {212, 216, 226, 235, 231, 239, 245,
                                                  179, 167, 162, 206, 204, 194, 179};
constexpr double OLD_SCALING_OFFSET = 35;
constexpr double OLD_SCALING_SPAN = 220;
// Scaled amplitudes in the middle of levels 1-4 under the detection's default
// thresholds (0.2, 0.7, 1.3, 1.7); level 0 sends no square wave at all.
constexpr double LEVEL_SCALED_AMPLITUDE[5] = {0.0, 0.45, 1.0, 1.5, 2.0};
constexpr int GOOD_LEVEL = 4;
// Battery values in the middle of each level's band, levels -1 .. 4.
constexpr int BATTERY_VALUE[6] = {85, 95, 99, 101, 104, 110};

const char* kindName(EventKind kind) {
    switch (kind) {
    case EventKind::Blink:
        return "blink";
    case EventKind::LookLeft:
        return "lookLeft";
    case EventKind::LookRight:
        return "lookRight";
    case EventKind::MuscleBurst:
        return "muscleBurst";
    case EventKind::ContactLoss:
        return "contactLoss";
    case EventKind::LostPackets:
        return "lostPackets";
    case EventKind::GyroMotion:
        return "gyroMotion";
    case EventKind::Expression:
        return "expression";
    case EventKind::WinkLeft:
        return "winkLeft";
    case EventKind::WinkRight:
        return "winkRight";
    }
    return "unknown";
}

double defaultAmplitude(EventKind kind) {
    switch (kind) {
    case EventKind::Blink:
        return 150;
    case EventKind::LookLeft:
    case EventKind::LookRight:
        return 80;
    case EventKind::MuscleBurst:
        return 40;
    case EventKind::ContactLoss:
        return 1500;
    case EventKind::GyroMotion:
        return 120;
    case EventKind::LostPackets:
        return 0;
    case EventKind::WinkLeft:
    case EventKind::WinkRight:
        return 150;
    case EventKind::Expression:
        return 0; // see expressionAmplitude
    }
    return 0;
}

} // namespace

double expressionAmplitude(int expression) {
    // Chosen so that over the facial background each expression's power
    // feature (the detection's temporal or frontal variance ratio) sits near
    // the level the universal signature reports as full power.
    switch (expression) {
    case FACIOR_EYEBROW:
        return 30;
    case FACIOR_FURROW:
        return 52;
    case FACIOR_SMILE:
        return 40;
    case FACIOR_CLENCH:
        return 22;
    case FACIOR_LAUGH:
        return 24;
    case FACIOR_SMIRK_LEFT:
        return 24;
    case FACIOR_SMIRK_RIGHT:
        return 32;
    default:
        return 0;
    }
}

namespace {

double amplitudeOf(const Event& e) {
    if (e.amplitude != 0)
        return e.amplitude;
    return e.kind == EventKind::Expression ? expressionAmplitude(e.expression) : defaultAmplitude(e.kind);
}

// How far F7 and F8 follow the eyelids at AF3 and AF4 unless an event says.
constexpr double DEFAULT_EYELID_SPREAD = 0.6;

bool isLeftSide(int electrode) {
    return electrode == AF3 || electrode == F7 || electrode == F3 || electrode == FC5;
}
bool isRightSide(int electrode) {
    return electrode == AF4 || electrode == F8 || electrode == F4 || electrode == FC6;
}

// How strongly an event reaches an electrode.
double weight(EventKind kind, int electrode) {
    switch (kind) {
    case EventKind::Blink:
        return electrode == AF3 || electrode == AF4   ? 1.0
               : electrode == F7 || electrode == F8   ? DEFAULT_EYELID_SPREAD
               : electrode == F3 || electrode == F4   ? 0.4
               : electrode == FC5 || electrode == FC6 ? 0.15
                                                      : 0.0;
    case EventKind::LookLeft:
    case EventKind::LookRight: {
        // The eyes' dipole: the side looked at turns positive.
        const double side = electrode == F7    ? 1.0
                            : electrode == F8  ? -1.0
                            : electrode == AF3 ? 0.3
                            : electrode == AF4 ? -0.3
                                               : 0.0;
        return kind == EventKind::LookLeft ? side : -side;
    }
    case EventKind::MuscleBurst:
        return electrode == T7 || electrode == T8     ? 1.0
               : electrode == FC5 || electrode == FC6 ? 0.7
               : electrode == F7 || electrode == F8   ? 0.5
                                                      : 0.1;
    default:
        return 0.0;
    }
}

// 0 outside the event, 1 on its plateau, with smooth edges of the given width.
double plateau(double t, double start, double duration, double edge) {
    const double u = t - start;
    if (u < 0 || u >= duration)
        return 0.0;
    const double rise = std::min(u, duration - u);
    return rise >= edge ? 1.0 : 0.5 - 0.5 * std::cos(PI * rise / edge);
}

// Where an expression's muscles reach each electrode.
double expressionWeight(int expression, int electrode) {
    const bool left = electrode == AF3 || electrode == F7 || electrode == F3 || electrode == FC5 ||
                      electrode == T7 || electrode == P7 || electrode == O1;
    switch (expression) {
    case FACIOR_EYEBROW:
        return electrode == AF3 || electrode == AF4                                       ? 1.0
               : electrode == F3 || electrode == F4 || electrode == F7 || electrode == F8 ? 0.3
                                                                                          : 0.05;
    case FACIOR_FURROW:
        return electrode == F3 || electrode == F4     ? 1.0
               : electrode == AF3 || electrode == AF4 ? 0.6
               : electrode == FC5 || electrode == FC6 ? 0.2
                                                      : 0.05;
    case FACIOR_SMILE:
    case FACIOR_LAUGH:
        return electrode == F7 || electrode == F8 || electrode == FC5 || electrode == FC6 ? 0.8
               : electrode == T7 || electrode == T8                                       ? 0.6
                                                                                          : 0.05;
    case FACIOR_CLENCH:
        return electrode == T7 || electrode == T8     ? 1.0
               : electrode == FC5 || electrode == FC6 ? 0.5
               : electrode == F7 || electrode == F8   ? 0.4
                                                      : 0.05;
    case FACIOR_SMIRK_LEFT:
    case FACIOR_SMIRK_RIGHT: {
        if (left != (expression == FACIOR_SMIRK_LEFT))
            return 0.03;
        return electrode == F7 || electrode == F8 || electrode == FC5 || electrode == FC6 ? 0.8
               : electrode == T7 || electrode == T8                                       ? 0.6
               : electrode == AF3 || electrode == AF4                                     ? 0.2
                                                                                          : 0.05;
    }
    default:
        return 0.0;
    }
}

// The eyelid of a wink reaches its own side's frontal electrodes only.
double winkWeight(EventKind kind, int electrode) {
    const bool left = kind == EventKind::WinkLeft;
    if (electrode == (left ? AF3 : AF4))
        return 1.0;
    if (electrode == (left ? F7 : F8))
        return DEFAULT_EYELID_SPREAD;
    if (electrode == (left ? F3 : F4))
        return 0.3;
    return 0.0;
}

// An eyelid event's weight at an electrode (blinkWeight or winkWeight)
// scaled by the event's reach of that side and, at F7 and F8, its spread.
double eyelidWeight(const Event& ev, double base, int electrode) {
    if (base == 0.0)
        return 0.0;
    const bool left = isLeftSide(electrode), right = isRightSide(electrode);
    double w = base * (left ? ev.leftReach : right ? ev.rightReach : 1.0);
    const double spread = left ? ev.leftSpread : right ? ev.rightSpread : 0.0;
    if ((electrode == F7 || electrode == F8) && spread > 0.0)
        w *= spread / DEFAULT_EYELID_SPREAD;
    return w;
}

class Noise {
public:
    explicit Noise(uint64_t seed) : m_engine(seed) {}
    double uniform() { return static_cast<double>(m_engine() >> 11) * (1.0 / 9007199254740992.0); }
    // Box-Muller, so the stream is the same with every standard library.
    double gaussian() {
        if (m_hasSpare) {
            m_hasSpare = false;
            return m_spare;
        }
        double u1 = uniform();
        while (u1 <= 0.0)
            u1 = uniform();
        const double r = std::sqrt(-2.0 * std::log(u1));
        const double a = 2.0 * PI * uniform();
        m_spare = r * std::sin(a);
        m_hasSpare = true;
        return r * std::cos(a);
    }

private:
    std::mt19937_64 m_engine;
    double m_spare = 0;
    bool m_hasSpare = false;
};

// Gaussian noise of unit variance whose spectrum is flat inside [low, high]
// hertz and zero outside. Blocks of random spectra overlap by half and are
// joined by a sine window whose squares add up to one, so the variance stays
// 1 across the joins while the power in any short window varies as that of
// real noise does.
class BandNoise {
public:
    static constexpr int BLOCK = 4096; // 32 s
    static constexpr int HOP = BLOCK / 2;

    BandNoise(double low, double high, uint64_t seed, RealFFT& fft)
        : m_noise(seed), m_fft(fft),
          m_first(std::max(1, static_cast<int>(std::ceil(low * BLOCK / SAMPLE_RATE)))),
          m_last(std::min(BLOCK / 2 - 1, static_cast<int>(std::floor(high * BLOCK / SAMPLE_RATE)))) {
        // Each bin adds a variance of 4 (two unit Gaussians, both halves of
        // the spectrum) to the inverse transform.
        m_gain = 1.0 / (2.0 * std::sqrt(static_cast<double>(m_last - m_first + 1)));
        m_window.resize(BLOCK);
        for (int n = 0; n < BLOCK; ++n)
            m_window[static_cast<size_t>(n)] = std::sin(PI * (n + 0.5) / BLOCK);
        m_previous = block();
        m_current = block();
    }

    double next() {
        if (m_position == HOP) {
            m_previous.swap(m_current);
            m_current = block();
            m_position = 0;
        }
        const auto p = static_cast<size_t>(m_position++);
        return m_window[p + HOP] * m_previous[p + HOP] + m_window[p] * m_current[p];
    }

private:
    std::vector<double> block() {
        // Packed layout: real parts of bins 0 .. N/2, then imaginary parts of 1 .. N/2 - 1.
        std::vector<double> spectrum(BLOCK, 0.0);
        for (int k = m_first; k <= m_last; ++k) {
            spectrum[static_cast<size_t>(k)] = m_noise.gaussian();
            spectrum[static_cast<size_t>(BLOCK / 2 + k)] = m_noise.gaussian();
        }
        m_fft.inverseTransform(spectrum.data(), spectrum.data());
        for (double& v : spectrum)
            v *= m_gain;
        return spectrum;
    }

    Noise m_noise;
    RealFFT& m_fft;
    int m_first, m_last;
    double m_gain = 0;
    std::vector<double> m_window;
    std::vector<double> m_previous, m_current;
    int m_position = 0;
};

// The Mentrix bands of the plan's mental states: per sample, the amplitude
// factor of each band on each electrode, and the band noise.
class MentalStates {
public:
    explicit MentalStates(const Plan& plan) : m_plan(plan), m_fft(BandNoise::BLOCK) {
        for (auto& electrode : m_gain)
            electrode.fill(1.0);
        for (const MentalSegment& segment : plan.mentalSegments) {
            SegmentOffsets table{};
            const auto action = plan.actionOffsets.find(segment.action);
            if (action != plan.actionOffsets.end())
                for (size_t e = 0; e < ELECTRODE_COUNT; ++e) {
                    const auto own = action->second.find(ELECTRODES[e]);
                    if (own != action->second.end())
                        table[e] = own->second;
                }
            m_offsets.push_back(table);
        }
        for (size_t e = 0; e < ELECTRODE_COUNT; ++e)
            for (size_t b = 0; b < MENTRIX_BAND_COUNT; ++b)
                if (plan.bandNoiseMicrovolts[b] != 0) {
                    const uint64_t seed =
                        (plan.seed + 1) * 0x9E3779B97F4A7C15ULL + e * MENTRIX_BAND_COUNT + b;
                    m_noise[e][b] =
                        std::make_unique<BandNoise>(MENTRIX_BANDS[b][0], MENTRIX_BANDS[b][1], seed, m_fft);
                    m_hasNoise = true;
                }
    }

    bool hasNoise() const { return m_hasNoise; }

    // Sets the gains of the sample at t: those of the first segment holding t.
    void advance(double t) {
        for (size_t s = 0; s < m_offsets.size(); ++s) {
            const MentalSegment& segment = m_plan.mentalSegments[s];
            if (t < segment.start || t >= segment.start + segment.duration)
                continue;
            const double reach = plateau(t, segment.start, segment.duration, RAMP_SECONDS);
            for (size_t e = 0; e < ELECTRODE_COUNT; ++e)
                for (size_t b = 0; b < MENTRIX_BAND_COUNT; ++b)
                    m_gain[e][b] = std::pow(10.0, reach * m_offsets[s][e][b] / 20.0);
            return;
        }
        for (auto& electrode : m_gain)
            electrode.fill(1.0);
    }

    using BandFactors = std::array<double, MENTRIX_BAND_COUNT>;

    const BandFactors& gains(size_t electrode) const { return m_gain[electrode]; }

    // The next sample of the electrode's band noise, each band scaled by its gain.
    double noise(size_t electrode) {
        double uv = 0;
        for (size_t b = 0; b < MENTRIX_BAND_COUNT; ++b)
            if (m_noise[electrode][b])
                uv += m_plan.bandNoiseMicrovolts[b] * m_gain[electrode][b] * m_noise[electrode][b]->next();
        return uv;
    }

private:
    static constexpr double RAMP_SECONDS = 0.1;
    using SegmentOffsets = std::array<BandDecibels, ELECTRODE_COUNT>;

    const Plan& m_plan;
    RealFFT m_fft;
    std::vector<SegmentOffsets> m_offsets;             // per segment, decibels per electrode and band
    std::array<BandFactors, ELECTRODE_COUNT> m_gain{}; // amplitude factors of the current sample
    std::unique_ptr<BandNoise> m_noise[ELECTRODE_COUNT][MENTRIX_BAND_COUNT];
    bool m_hasNoise = false;
};

// The Mentrix band each sine of the rhythms falls into, or -1.
int mentrixBandOf(double hz) {
    for (int b = 0; b < MENTRIX_BAND_COUNT; ++b)
        if (hz >= MENTRIX_BANDS[b][0] && hz <= MENTRIX_BANDS[b][1])
            return b;
    return -1;
}

// The square-wave level of a slot at time t: the latest change holding t.
int contactLevelAt(const Plan& plan, int slot, double t) {
    int level = GOOD_LEVEL;
    double since = -1e300;
    for (const ContactLevelChange& c : plan.contactLevels)
        if ((c.electrode < 0 || c.electrode == ELECTRODES[static_cast<size_t>(slot)]) && c.start <= t &&
            c.start >= since) {
            level = std::clamp(c.level, 0, GOOD_LEVEL);
            since = c.start;
        }
    return level;
}

// The frame scale of the square-wave column on a receiver board.
double squareWaveFrameScale(int board) {
    if (board == 3 || board == 5)
        return 1.0;
    return board == 0 ? RECEIVER_EEG_SCALE_BOARD0 : RECEIVER_EEG_SCALE;
}

// The value the headset sends for a slot so that the detection reads level.
int squareWaveValue(const Plan& plan, int slot, int level) {
    if (level <= 0)
        return 0;
    const double s = LEVEL_SCALED_AMPLITUDE[level];
    const double a = plan.squareWaveScaling == SquareWaveScaling::Divisor
                         ? s * CONTACT_DIVISOR[slot]
                         : OLD_SCALING_OFFSET + OLD_SCALING_SPAN * s;
    return static_cast<int>(std::lround(a / squareWaveFrameScale(plan.receiverBoard)));
}

int batteryAt(const Plan& plan, double t) {
    int value = plan.battery;
    double since = -1e300;
    for (const BatteryLevelChange& c : plan.batteryLevels)
        if (c.start <= t && c.start >= since) {
            value = batteryValueOfLevel(c.level);
            since = c.start;
        }
    return value;
}

int clampCount(double value, int top) {
    return static_cast<int>(std::clamp(std::lround(value), 0L, static_cast<long>(top)));
}

const char* electrodeName(int electrode) {
    static const char* const NAMES[] = {"F3", "FC5", "AF3", "F7", "T7",  "P7",  "O1",
                                        "O2", "P8",  "T8",  "F8", "AF4", "FC6", "F4"};
    const auto index = std::find(ELECTRODES.begin(), ELECTRODES.end(), electrode) - ELECTRODES.begin();
    return index < ELECTRODE_COUNT ? NAMES[index] : "?";
}

std::string formatNumber(double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

std::string bandName(size_t band) {
    return formatNumber(MENTRIX_BANDS[band][0]) + "-" + formatNumber(MENTRIX_BANDS[band][1]);
}

// The truth lines of the mental states; nothing for a plan without them.
void writeMentalStates(std::ostream& out, const Plan& plan) {
    const auto& noise = plan.bandNoiseMicrovolts;
    if (std::any_of(noise.begin(), noise.end(), [](double v) { return v != 0; })) {
        out << "bandNoise:";
        for (size_t b = 0; b < MENTRIX_BAND_COUNT; ++b)
            out << (b ? "," : "") << bandName(b) << ':' << formatNumber(noise[b]);
        out << '\n';
    }
    for (const auto& [action, electrodes] : plan.actionOffsets)
        for (const auto& [electrode, decibels] : electrodes)
            for (size_t b = 0; b < MENTRIX_BAND_COUNT; ++b)
                if (decibels[b] != 0)
                    out << "offset:action:" << action << ",electrode:" << electrodeName(electrode)
                        << ",band:" << bandName(b) << ",dB:" << formatNumber(decibels[b]) << '\n';
    for (const MentalSegment& s : plan.mentalSegments)
        out << "segment:start:" << formatNumber(s.start) << ",duration:" << formatNumber(s.duration)
            << ",action:" << s.action << '\n';
}

bool isFacial(EventKind kind) {
    return kind == EventKind::Expression || kind == EventKind::WinkLeft || kind == EventKind::WinkRight;
}

// 31 taps of a Hamming-windowed band-pass from 20 to 60 Hz, scaled so that
// white noise of unit variance comes out with unit variance.
std::vector<double> muscleBandTaps() {
    const int n = 31, middle = n / 2;
    const double low = 20.0 / SAMPLE_RATE, high = 60.0 / SAMPLE_RATE;
    auto sinc = [](double x) { return x == 0 ? 1.0 : std::sin(PI * x) / (PI * x); };
    std::vector<double> taps(n);
    double energy = 0;
    for (int i = 0; i < n; ++i) {
        const int k = i - middle;
        const double window = 0.54 - 0.46 * std::cos(2.0 * PI * i / (n - 1));
        taps[static_cast<size_t>(i)] = (2 * high * sinc(2 * high * k) - 2 * low * sinc(2 * low * k)) * window;
        energy += taps[static_cast<size_t>(i)] * taps[static_cast<size_t>(i)];
    }
    for (double& t : taps)
        t /= std::sqrt(energy);
    return taps;
}

// Facial muscle activity and eyelids. The muscles' noise comes from a random
// stream of its own, drawn only when the plan has facial events, so that
// every other plan gives exactly the samples it always gave.
class FacialActivity {
public:
    FacialActivity(const Plan& plan, size_t count) {
        for (const Event& ev : plan.events)
            if (isFacial(ev.kind))
                m_events.push_back(ev);
        if (m_events.empty())
            return;
        Noise noise(plan.seed ^ 0x6d75736373ULL);
        const std::vector<double> taps = muscleBandTaps();
        m_muscle.assign(ELECTRODE_COUNT, std::vector<double>(count));
        std::vector<double> white(count + taps.size() - 1);
        for (auto& band : m_muscle) {
            for (double& w : white)
                w = noise.gaussian();
            for (size_t i = 0; i < count; ++i) {
                double v = 0;
                for (size_t k = 0; k < taps.size(); ++k)
                    v += taps[k] * white[i + k];
                band[i] = v;
            }
        }
    }

    // Microvolts at electrode number e (ELECTRODES order) and sample i.
    double at(size_t i, int e, double t) const {
        if (m_events.empty())
            return 0.0;
        const int electrode = ELECTRODES[static_cast<size_t>(e)];
        const double muscle = m_muscle[static_cast<size_t>(e)][i];
        double uv = 0;
        for (const Event& ev : m_events) {
            const double a = amplitudeOf(ev), on = plateau(t, ev.start, ev.duration, 0.05);
            if (on == 0.0)
                continue;
            const double u = t - ev.start;
            if (ev.kind != EventKind::Expression) {
                // The eyelid's slow swing, and a little activity of the muscles around the eye.
                uv += eyelidWeight(ev, winkWeight(ev.kind, electrode), electrode) *
                      (a * std::sin(PI * u / ev.duration) + WINK_MUSCLE * on * muscle);
                continue;
            }
            double envelope = on;
            if (ev.expression == FACIOR_LAUGH) {
                // Bursts 4.5 times a second, the jaw's movement showing as a wave of that rate.
                const double wave = std::sin(2.0 * PI * LAUGH_HZ * u);
                envelope *= 0.5 + 0.5 * wave;
                uv += LAUGH_WAVE * a * on * wave * expressionWeight(FACIOR_CLENCH, electrode);
            }
            uv += a * expressionWeight(ev.expression, electrode) * envelope * muscle;
            if (ev.expression == FACIOR_EYEBROW) // the forehead's skin moves the frontal potential slowly
                uv += EYEBROW_RISE * a * expressionWeight(FACIOR_EYEBROW, electrode) *
                      plateau(t, ev.start, ev.duration, 0.3);
        }
        return uv;
    }

private:
    static constexpr double WINK_MUSCLE = 8.0; // microvolts of the wink's muscle burst
    static constexpr double LAUGH_HZ = 4.5;
    static constexpr double LAUGH_WAVE = 1.0;   // the jaw's wave, in parts of the laugh's amplitude
    static constexpr double EYEBROW_RISE = 3.0; // the frontal rise, in parts of the eyebrow's amplitude

    std::vector<Event> m_events;
    std::vector<std::vector<double>> m_muscle; // per electrode, unit variance
};

// The truth lines of the square-wave levels, the battery schedule and the
// versions; nothing for a plan that leaves them at their defaults.
void writeDeviceLines(std::ostream& out, const Plan& plan) {
    if (!plan.contactLevels.empty() || plan.squareWaveScaling != SquareWaveScaling::Divisor ||
        plan.receiverBoard != 3)
        out << "squareWave:scaling:"
            << (plan.squareWaveScaling == SquareWaveScaling::Divisor ? "divisor" : "offset")
            << ",board:" << plan.receiverBoard << '\n';
    for (const ContactLevelChange& c : plan.contactLevels)
        out << "contactLevel:start:" << formatNumber(c.start)
            << ",electrode:" << (c.electrode < 0 ? "all" : electrodeName(c.electrode)) << ",level:" << c.level
            << '\n';
    for (const BatteryLevelChange& c : plan.batteryLevels)
        out << "batteryLevel:start:" << formatNumber(c.start) << ",level:" << c.level
            << ",value:" << batteryValueOfLevel(c.level) << '\n';
    if (plan.headsetVersion != 0 || plan.dongleVersion != 0)
        out << "versions:headset:" << plan.headsetVersion << ",dongle:" << plan.dongleVersion << '\n';
}

} // namespace

Recording generate(const Plan& plan) {
    Recording recording;
    recording.plan = plan;
    const auto count = static_cast<size_t>(std::max(0.0, std::round(plan.seconds * SAMPLE_RATE)));
    recording.samples.resize(count);
    Noise noise(plan.seed);

    double phase[ELECTRODE_COUNT][BAND_COUNT][3];
    for (auto& electrode : phase)
        for (auto& band : electrode)
            for (double& p : band)
                p = 2.0 * PI * noise.uniform();

    MentalStates mental(plan);
    int sineBand[BAND_COUNT][3];
    for (int b = 0; b < BAND_COUNT; ++b)
        for (int c = 0; c < 3; ++c)
            sineBand[b][c] = mentrixBandOf(BAND_FREQUENCIES[b][c]);

    double previousMuscle[ELECTRODE_COUNT] = {};
    const FacialActivity facial(plan, count);
    const MoodraSignals moodra(plan);
    for (size_t i = 0; i < count; ++i) {
        Sample& sample = recording.samples[i];
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        sample.counter = static_cast<int>(i % 129);
        sample.battery = std::clamp(batteryAt(plan, t), 0, 127);
        sample.values[UNUSED_SLOT] = ZERO_MICROVOLT_COUNT;

        double gyroX = GYRO_REST_X + 0.3 * noise.gaussian();
        double gyroY = GYRO_REST_Y + 0.3 * noise.gaussian();
        bool contactLost[ELECTRODE_COUNT] = {};
        mental.advance(t);

        for (int e = 0; e < ELECTRODE_COUNT; ++e) {
            const int electrode = ELECTRODES[static_cast<size_t>(e)];
            const auto own = plan.channelBands.find(electrode);
            const BandAmplitudes& bands = own != plan.channelBands.end() ? own->second : plan.bands;
            const double amplitude[BAND_COUNT] = {bands.delta, bands.theta, bands.alpha, bands.beta,
                                                  bands.gamma};
            const MentalStates::BandFactors& gain = mental.gains(static_cast<size_t>(e));
            double uv = 0.0;
            for (int b = 0; b < BAND_COUNT; ++b)
                for (int c = 0; c < 3; ++c)
                    uv += amplitude[b] / std::sqrt(3.0) *
                          std::sin(2.0 * PI * BAND_FREQUENCIES[b][c] * t + phase[e][b][c]) *
                          (sineBand[b][c] < 0 ? 1.0 : gain[static_cast<size_t>(sineBand[b][c])]);
            if (mental.hasNoise())
                uv += mental.noise(static_cast<size_t>(e));
            uv += plan.noiseMicrovolts * noise.gaussian();
            uv += plan.mainsMicrovolts * std::sin(2.0 * PI * plan.mainsHz * t);
            // A first difference of white noise: muscle activity lives in the high band.
            const double white = noise.gaussian();
            const double muscle = (white - previousMuscle[e]) / std::sqrt(2.0);
            previousMuscle[e] = white;

            for (const Event& ev : plan.events) {
                const double a = amplitudeOf(ev);
                switch (ev.kind) {
                case EventKind::Blink:
                    if (t >= ev.start && t < ev.start + ev.duration)
                        uv += a * eyelidWeight(ev, weight(ev.kind, electrode), electrode) *
                              std::sin(PI * (t - ev.start) / ev.duration);
                    break;
                case EventKind::LookLeft:
                case EventKind::LookRight:
                    uv += a * weight(ev.kind, electrode) * plateau(t, ev.start, ev.duration, 0.06);
                    break;
                case EventKind::MuscleBurst:
                    uv += a * weight(ev.kind, electrode) * plateau(t, ev.start, ev.duration, 0.05) * muscle;
                    break;
                default:
                    break;
                }
            }
            uv += facial.at(i, e, t);
            uv += moodra.bandRise(electrode, t);
            if (const auto offset = plan.offsets.find(electrode); offset != plan.offsets.end())
                uv += offset->second;
            uv = applyQualityEvents(plan, electrode, t, uv);
            // A lifted electrode drifts off and picks up noise instead of the rhythms.
            for (const Event& ev : plan.events) {
                if (ev.kind == EventKind::ContactLoss && (ev.channel < 0 || ev.channel == electrode) &&
                    t >= ev.start && t < ev.start + ev.duration) {
                    contactLost[e] = true;
                    uv = amplitudeOf(ev) * (1.0 - std::exp(-(t - ev.start) / 0.2)) + 30.0 * noise.gaussian();
                    break;
                }
            }
            sample.values[static_cast<size_t>(PACKET_SLOT[static_cast<size_t>(e)])] =
                clampCount(ZERO_MICROVOLT_COUNT + uv / MICROVOLTS_PER_COUNT, 16383);
        }

        for (const Event& ev : plan.events) {
            if (ev.kind == EventKind::GyroMotion && t >= ev.start && t < ev.start + ev.duration) {
                const double u = (t - ev.start) / ev.duration;
                gyroX += amplitudeOf(ev) * std::sin(PI * u);
                gyroY += 0.5 * amplitudeOf(ev) * std::sin(2.0 * PI * u);
            } else if (ev.kind == EventKind::LostPackets) {
                const auto first = static_cast<size_t>(std::llround(ev.start * SAMPLE_RATE));
                const size_t lost =
                    std::max<size_t>(1, static_cast<size_t>(std::llround(ev.duration * SAMPLE_RATE)));
                if (i >= first && i < first + lost)
                    sample.lost = true;
            }
        }
        moodra.applyOverrides(t, sample.values);
        sample.gyroX = clampCount(gyroX, 4095);
        sample.gyroY = clampCount(gyroY, 4095);

        // The square-wave value reports the contact of the electrode the counter addresses.
        const int slot = sample.counter < 128 ? sample.counter % 64 : 64;
        sample.values[SQUARE_WAVE_SLOT] =
            slot < ELECTRODE_COUNT
                ? squareWaveValue(plan, slot, contactLost[slot] ? 0 : contactLevelAt(plan, slot, t))
                : 0;
    }
    return recording;
}

Plan demoPlan(double seconds, uint64_t seed) {
    Plan plan;
    plan.seed = seed;
    plan.seconds = seconds;
    plan.mainsMicrovolts = 3;
    plan.channelBands[O1] = {8, 5, 25, 4, 1.5}; // eyes-closed-like alpha at the back
    plan.channelBands[O2] = {8, 5, 24, 4, 1.5};
    plan.channelBands[P7] = {8, 5, 15, 4, 1.5};
    plan.channelBands[P8] = {8, 5, 15, 4, 1.5};
    const double scale = seconds / 60.0;
    auto at = [scale](double s) { return s * scale; };
    for (double s : {3.0, 8.5, 14.0, 19.2, 27.5, 33.0, 41.0, 52.0, 57.5})
        plan.events.push_back({EventKind::Blink, at(s), 0.3, 0, -1});
    plan.events.push_back({EventKind::LookLeft, at(21.0), 1.2, 0, -1});
    plan.events.push_back({EventKind::LookRight, at(24.0), 1.2, 0, -1});
    plan.events.push_back({EventKind::MuscleBurst, at(35.0), 2.0, 0, -1});
    plan.events.push_back({EventKind::ContactLoss, at(44.0), 3.0, 0, T7});
    plan.events.push_back({EventKind::GyroMotion, at(49.0), 1.5, 0, -1});
    for (double s : {6.0, 17.3, 30.0, 38.4})
        plan.events.push_back({EventKind::LostPackets, at(s), 1.0 / SAMPLE_RATE, 0, -1});
    plan.events.push_back({EventKind::LostPackets, at(46.0), 5.0 / SAMPLE_RATE, 0, -1});
    return plan;
}

Plan demoTourPlan(double seconds, uint64_t seed) {
    Plan plan = demoPlan(seconds, seed);
    plan.events.clear();
    // Seconds into a round. The contact changes come first and are over
    // before the eyes and face begin, so that no poor contact hides them.
    const ContactLevelChange contacts[] = {{4, F3, 3}, {7, FC6, 2}, {10, P7, 1}, {13, T8, 0}, {20, -1, 4}};
    const Event round[] = {
        {EventKind::Blink, 24, 0.3, 0, -1},
        {EventKind::Blink, 27, 0.3, 0, -1},
        {EventKind::Blink, 30, 0.3, 0, -1},
        {EventKind::LookLeft, 34, 1.2, 0, -1},
        {EventKind::LookRight, 38, 1.2, 0, -1},
        {EventKind::Blink, 42, 0.3, 0, -1},
        {EventKind::WinkLeft, 46, 0.4, 0, -1},
        {EventKind::WinkRight, 50, 0.4, 0, -1},
        {EventKind::Expression, 56, 2, 0, -1, FACIOR_SMILE},
        {EventKind::Expression, 62, 2, 0, -1, FACIOR_CLENCH},
        {EventKind::Blink, 68, 0.3, 0, -1},
        {EventKind::GyroMotion, 72, 1.5, 0, -1},
        {EventKind::Blink, 78, 0.3, 0, -1},
        {EventKind::Blink, 84, 0.3, 0, -1},
    };
    constexpr double ROUND_LENGTH = 90;
    for (double at = 0; at + ROUND_LENGTH <= seconds; at += TOUR_SECONDS) {
        for (ContactLevelChange change : contacts) {
            change.start += at;
            plan.contactLevels.push_back(change);
        }
        for (Event event : round) {
            event.start += at;
            plan.events.push_back(event);
        }
    }
    return plan;
}

Plan facialBackgroundPlan(double seconds, uint64_t seed) {
    Plan plan;
    plan.seed = seed;
    plan.seconds = seconds;
    plan.bands = {3, 5.6, 4.5, 4.7, 1};
    plan.noiseMicrovolts = 1.2;
    plan.mainsMicrovolts = 0;
    plan.offsets[AF4] = 173;
    return plan;
}

Plan facialPlan(double seconds, uint64_t seed) {
    Plan plan = facialBackgroundPlan(seconds, seed);
    const Event facial[] = {{EventKind::Expression, 0, 2, 0, -1, FACIOR_SMILE},
                            {EventKind::Expression, 0, 2, 0, -1, FACIOR_CLENCH},
                            {EventKind::Expression, 0, 2, 0, -1, FACIOR_EYEBROW},
                            {EventKind::Expression, 0, 2, 0, -1, FACIOR_FURROW},
                            {EventKind::Expression, 0, 2, 0, -1, FACIOR_SMIRK_LEFT},
                            {EventKind::Expression, 0, 2, 0, -1, FACIOR_SMIRK_RIGHT},
                            {EventKind::Expression, 0, 2, 0, -1, FACIOR_LAUGH},
                            {EventKind::WinkLeft, 0, 0.4, 0, -1},
                            {EventKind::WinkRight, 0, 0.4, 0, -1}};
    double start = 2;
    for (size_t i = 0; start + 2 <= seconds; ++i, start += 4) {
        Event ev = facial[i % std::size(facial)];
        ev.start = start;
        plan.events.push_back(ev);
    }
    return plan;
}

std::vector<LabelledEpoch> cutEpochs(const Recording& recording, const std::vector<int>& channels, int length,
                                     int step) {
    std::vector<size_t> slots;
    for (const int channel : channels)
        slots.push_back(packetSlotOf(channel));
    if (length <= 0 || step <= 0 || channels.empty())
        throw std::invalid_argument("cutEpochs: an epoch needs channels, a length and a step");
    auto codeOf = [](const Event& ev) {
        switch (ev.kind) {
        case EventKind::Blink:
            return static_cast<int>(FACIOR_BLINK);
        case EventKind::WinkLeft:
            return static_cast<int>(FACIOR_WINK_LEFT);
        case EventKind::WinkRight:
            return static_cast<int>(FACIOR_WINK_RIGHT);
        case EventKind::LookLeft:
        case EventKind::LookRight:
            return static_cast<int>(FACIOR_HORIZONTAL_EYE);
        case EventKind::Expression:
            return ev.expression;
        case EventKind::LostPackets:
            return -1; // those epochs are left out
        default:
            return 0;
        }
    };

    std::vector<LabelledEpoch> epochs;
    const auto n = static_cast<size_t>(length);
    for (size_t first = 0; first + n <= recording.samples.size(); first += static_cast<size_t>(step)) {
        bool lost = false;
        for (size_t i = first; i < first + n && !lost; ++i)
            lost = recording.samples[i].lost;
        if (lost)
            continue;
        LabelledEpoch epoch;
        epoch.start = static_cast<double>(first) / SAMPLE_RATE;
        size_t most = 0;
        for (const Event& ev : recording.plan.events) {
            const int code = codeOf(ev);
            if (code < 0)
                continue;
            size_t inside = 0;
            for (size_t i = first; i < first + n; ++i) {
                const double t = static_cast<double>(i) / SAMPLE_RATE;
                inside += t >= ev.start && t < ev.start + ev.duration ? 1 : 0;
            }
            if (inside > most) {
                most = inside;
                epoch.label = code;
                epoch.coverage = static_cast<double>(inside) / static_cast<double>(n);
            }
        }
        epoch.samples = Matrix<double>(static_cast<unsigned>(slots.size()), static_cast<unsigned>(n));
        for (size_t r = 0; r < slots.size(); ++r)
            for (size_t i = 0; i < n; ++i)
                epoch.samples(static_cast<unsigned>(r), static_cast<unsigned>(i)) =
                    recording.samples[first + i].values[slots[r]] * RECEIVER_EEG_SCALE;
        epochs.push_back(std::move(epoch));
    }
    return epochs;
}

std::string dataFileText(const Recording& recording) {
    std::string text = "sampling:128,eegScalingFactor:0.5128205128205129,gyroScalingFactor:1,"
                       "labels:COUNTER INTERPOLATED F3 FC5 AF3 F7 T7 P7 O1 SQWAVE O2 P8 T8 F8 AF4 FC6 F4 "
                       "GYRO1 GYRO2\n";
    text.reserve(text.size() + recording.samples.size() * 96);
    for (const Sample& s : recording.samples) {
        if (s.lost)
            continue;
        text += std::to_string(s.counter);
        text += ",0";
        for (size_t slot = 0; slot < s.values.size(); ++slot) {
            if (slot == UNUSED_SLOT)
                continue;
            text += ',';
            text += std::to_string(s.values[slot]);
        }
        text += ',' + std::to_string(s.gyroX) + ',' + std::to_string(s.gyroY) + '\n';
    }
    return text;
}

std::string truthText(const Recording& recording) {
    const Plan& plan = recording.plan;
    std::ostringstream out;
    out.imbue(std::locale::classic());
    const auto lost = std::count_if(recording.samples.begin(), recording.samples.end(),
                                    [](const Sample& s) { return s.lost; });
    out << "# What the synthetic generator put into the recording beside this file.\n"
        << "# Times in seconds from the first sample, amplitudes in microvolts (gyro units for motion).\n"
        << "seed:" << plan.seed << "\nseconds:" << formatNumber(plan.seconds)
        << "\nsamples:" << recording.samples.size() << "\nlostSamples:" << lost
        << "\nnoise:" << formatNumber(plan.noiseMicrovolts) << "\nmains:" << formatNumber(plan.mainsHz)
        << " Hz," << formatNumber(plan.mainsMicrovolts) << "\nbattery:" << plan.battery << '\n';
    for (const int electrode : ELECTRODES) {
        const auto own = plan.channelBands.find(electrode);
        const BandAmplitudes& b = own != plan.channelBands.end() ? own->second : plan.bands;
        out << "bands:" << electrodeName(electrode) << ",delta:" << formatNumber(b.delta)
            << ",theta:" << formatNumber(b.theta) << ",alpha:" << formatNumber(b.alpha)
            << ",beta:" << formatNumber(b.beta) << ",gamma:" << formatNumber(b.gamma) << '\n';
    }
    for (const auto& [electrode, microvolts] : plan.offsets)
        out << "offset:" << electrodeName(electrode) << ',' << formatNumber(microvolts) << '\n';
    for (const Event& e : plan.events) {
        out << "event:" << kindName(e.kind) << ",start:" << formatNumber(e.start)
            << ",duration:" << formatNumber(e.duration) << ",amplitude:" << formatNumber(amplitudeOf(e));
        if (e.kind == EventKind::ContactLoss)
            out << ",channel:" << e.channel;
        if (e.kind == EventKind::Expression)
            out << ",expression:" << e.expression;
        if (e.leftReach != 1 || e.rightReach != 1 || e.leftSpread != 0 || e.rightSpread != 0)
            out << ",leftReach:" << formatNumber(e.leftReach) << ",rightReach:" << formatNumber(e.rightReach)
                << ",leftSpread:" << formatNumber(e.leftSpread)
                << ",rightSpread:" << formatNumber(e.rightSpread);
        out << '\n';
    }
    writeMentalStates(out, plan);
    writeDeviceLines(out, plan);
    writeQualityLines(out, plan);
    writeMoodraLines(out, plan);
    return out.str();
}

void writeRecording(const Recording& recording, const std::string& path) {
    const std::pair<std::string, std::string> files[] = {{path, dataFileText(recording)},
                                                         {path + ".truth", truthText(recording)}};
    for (const auto& [name, content] : files) {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out << content;
        out.close();
        if (!out)
            throw std::runtime_error("cannot write " + name);
    }
}

Packet encodePacket(const Sample& sample) {
    Packet p{};
    p[0] = sample.counter >= 128 ? static_cast<uint8_t>(BATTERY_PACKET_BIT | (sample.battery & 0x7F))
                                 : static_cast<uint8_t>(sample.counter);
    // 16 values of 14 bits, most significant bit first, from byte 1 on.
    uint64_t accumulator = 0;
    int bits = 0;
    size_t out = 1;
    for (const int value : sample.values) {
        accumulator = accumulator << 14 | static_cast<uint64_t>(value & 0x3FFF);
        bits += 14;
        while (bits >= 8) {
            bits -= 8;
            p[out++] = static_cast<uint8_t>(accumulator >> bits);
        }
    }
    p[29] = static_cast<uint8_t>(sample.gyroX >> 4);
    p[30] = static_cast<uint8_t>(sample.gyroY >> 4);
    p[31] = static_cast<uint8_t>((sample.gyroX & 0x0F) << 4 | (sample.gyroY & 0x0F));
    return p;
}

std::vector<uint8_t> encodePackets(const Recording& recording) {
    std::vector<uint8_t> bytes;
    bytes.reserve(recording.samples.size() * PACKET_SIZE);
    for (const Sample& s : recording.samples) {
        if (s.lost)
            continue;
        const Packet p = encodePacket(s);
        bytes.insert(bytes.end(), p.begin(), p.end());
    }
    return bytes;
}

std::vector<uint8_t> encryptStream(const std::vector<uint8_t>& plain, const StreamKeyLayouts& layouts,
                                   const std::wstring& serial, int keyLayoutFlag) {
    StreamKey key;
    layouts.buildKey(serial, keyLayoutFlag, key);
    CryptoPP::ECB_Mode<CryptoPP::AES>::Encryption cipher(key.data(), STREAM_KEY_SIZE);
    std::vector<uint8_t> out(plain.size() - plain.size() % STREAM_BLOCK_SIZE);
    if (!out.empty())
        cipher.ProcessData(out.data(), plain.data(), out.size());
    return out;
}

int batteryValueOfLevel(int level) {
    return BATTERY_VALUE[std::clamp(level, -1, 4) + 1];
}

SampleBlocks sampleBlocks(const Recording& recording, const std::vector<int>& channels, int samplesPerBlock) {
    if (samplesPerBlock < 1)
        throw std::invalid_argument("a block needs one sample at least");
    const Plan& plan = recording.plan;
    SampleBlocks out;
    std::vector<int> frameTypes;
    if (!receiverChannelList(plan.receiverBoard, 0, 0, frameTypes))
        throw std::invalid_argument("board " + std::to_string(plan.receiverBoard) + " has no channel list");
    frameTypes.push_back(CLOCK);
    out.channels = channels.empty() ? frameTypes : channels;
    out.deviceInfo = "serialNumber:SYNTH-" + std::to_string(plan.seed);
    if (plan.dongleVersion != 0)
        out.deviceInfo += ",dongleVersion:" + std::to_string(plan.dongleVersion);
    if (plan.headsetVersion != 0)
        out.deviceInfo += ",headsetVersion:" + std::to_string(plan.headsetVersion);

    // The frame column of each requested row, or -1 for a row of zeros.
    std::vector<int> column;
    for (const int type : out.channels) {
        const auto found = std::find(frameTypes.begin(), frameTypes.end(), type);
        column.push_back(found == frameTypes.end() ? -1 : static_cast<int>(found - frameTypes.begin()));
    }
    const double eegScale = plan.receiverBoard == 0 ? RECEIVER_EEG_SCALE_BOARD0 : RECEIVER_EEG_SCALE;
    const unsigned int clockColumn = static_cast<unsigned int>(frameTypes.size() - 1);

    const BoardPacketLayout layout(recording);
    std::vector<SampleRecord> records;
    std::vector<double> clock;
    auto flush = [&]() {
        if (records.empty())
            return;
        const std::unique_ptr<Matrix<double>> frame =
            receiverFrame(records, plan.receiverBoard, eegScale, 1.0, 0);
        Matrix<double> block(static_cast<unsigned int>(out.channels.size()),
                             static_cast<unsigned int>(records.size()));
        for (unsigned int r = 0; r < block.rows(); ++r)
            for (unsigned int c = 0; c < block.cols(); ++c) {
                const int k = column[r];
                block(r, c) = k < 0 ? 0.0
                              : static_cast<unsigned int>(k) == clockColumn
                                  ? clock[c]
                                  : (*frame)(c, static_cast<unsigned int>(k));
            }
        out.blocks.push_back(std::move(block));
        records.clear();
        clock.clear();
    };
    for (size_t i = 0; i < recording.samples.size(); ++i) {
        const Sample& s = recording.samples[i];
        if (s.lost)
            continue;
        SampleRecord r;
        r.counter = s.counter;
        r.battery = s.battery;
        layout.values(i, r.value);
        r.gyroX = s.gyroX;
        r.gyroY = s.gyroY;
        r.lastByte = encodePacket(s)[31];
        records.push_back(r);
        clock.push_back(static_cast<double>(i) / SAMPLE_RATE);
        if (records.size() == static_cast<size_t>(samplesPerBlock))
            flush();
    }
    flush();
    return out;
}

std::array<int32_t, 25> rawUsbValues(const Sample& sample) {
    std::array<int32_t, 25> values{};
    for (int k = 0; k < RawUsbRecord::SAMPLE_COUNT; ++k) {
        const int electrode = RAW_USB_CHANNEL_LIST[size_t(RawUsbRecord::FIRST_SAMPLE + k)];
        if (std::find(ELECTRODES.begin(), ELECTRODES.end(), electrode) != ELECTRODES.end())
            values[size_t(k)] = (sample.values[packetSlotOf(electrode)] - ZERO_MICROVOLT_COUNT) *
                                RAW_USB_COUNTS_PER_PACKET_COUNT;
    }
    values[RawUsbRecord::SAMPLE_COUNT] = sample.gyroX;
    values[RawUsbRecord::SAMPLE_COUNT + 1] = sample.gyroY;
    return values;
}

std::vector<RawUsbPacket> encodeRawUsbPackets(const Recording& recording) {
    const auto put24 = [](RawUsbPacket& packet, size_t at, int32_t value) {
        packet[at] = static_cast<uint8_t>(value >> 16);
        packet[at + 1] = static_cast<uint8_t>(value >> 8);
        packet[at + 2] = static_cast<uint8_t>(value);
    };
    std::vector<RawUsbPacket> packets;
    packets.reserve(recording.samples.size() * RAW_USB_GROUP_SIZE);
    for (size_t i = 0; i < recording.samples.size(); ++i) {
        if (recording.samples[i].lost)
            continue;
        const std::array<int32_t, 25> values = rawUsbValues(recording.samples[i]);
        for (int p = 0; p < RAW_USB_GROUP_SIZE; ++p) {
            RawUsbPacket packet{};
            packet[1] = static_cast<uint8_t>((i % 64) << 2 | static_cast<size_t>(p));
            for (int s = 0; s < 4; ++s)
                put24(packet, 2 + 3 * size_t(s), values[size_t(4 * p + s)]);
            // Motion value 3m + p rides in packet p (p < 3), at bytes 14, 17 and 20.
            for (int m = 0; m < 3 && p < 3; ++m)
                put24(packet, 14 + 3 * size_t(m), values[size_t(RawUsbRecord::SAMPLE_COUNT + 3 * m + p)]);
            packets.push_back(packet);
        }
    }
    return packets;
}

std::map<int, BandDecibels> trainingOffsets(int action) {
    int i = 1;
    while (i < 14 && action != 1 << i)
        ++i;
    if (i == 14)
        throw std::invalid_argument("no Mentrix action code: " + std::to_string(action));
    static const int PAIRS[7][2] = {{O1, O2}, {F3, F4}, {FC5, FC6}, {P7, P8}, {T7, T8}, {AF3, AF4}, {F7, F8}};
    // Actions i and i + 7 share a pair; their bands differ by two.
    const int pair = (i - 1) % 7;
    const auto band = static_cast<size_t>((1 + 3 * pair + 2 * ((i - 1) / 7)) % MENTRIX_BAND_COUNT);
    std::map<int, BandDecibels> offsets;
    for (const int electrode : PAIRS[pair])
        offsets[electrode][band] = 6.0;
    return offsets;
}

Plan trainingSessionPlan(const std::vector<int>& actions, int trials, uint64_t seed) {
    if (trials < 1)
        throw std::invalid_argument("a training session needs at least one trial");
    Plan plan = demoPlan(60, seed);
    plan.events.clear();
    plan.bandNoiseMicrovolts = {4, 5, 3, 2.5, 2, 2, 2};
    std::vector<int> classes = {1};
    for (const int action : actions) {
        if (plan.actionOffsets.count(action))
            throw std::invalid_argument("action " + std::to_string(action) + " is named twice");
        plan.actionOffsets[action] = trainingOffsets(action);
        classes.push_back(action);
    }

    double t = 0;
    auto segment = [&plan, &t](int action) {
        plan.mentalSegments.push_back({t, TRIAL_SECONDS, action});
        t += TRIAL_SECONDS;
    };
    for (int trial = 0; trial < trials; ++trial)
        for (const int c : classes)
            segment(c);
    for (auto c = classes.rbegin(); c != classes.rend(); ++c)
        segment(*c);
    plan.seconds = t;
    return plan;
}

} // namespace Zuvion::Synthetic
