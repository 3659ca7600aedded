#include "tools/SyntheticEyes.h"

#include "input/ChannelTypes.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

namespace Zuvion::Synthetic {

namespace {

constexpr double PI = 3.14159265358979323846;

// Uniform numbers from the standard engine's raw output, the same with every
// standard library.
class Draw {
public:
    explicit Draw(uint64_t seed) : m_engine(seed) {}
    double between(double low, double high) {
        const double u = static_cast<double>(m_engine() >> 11) * (1.0 / 9007199254740992.0);
        return low + (high - low) * u;
    }
    size_t below(size_t n) { return static_cast<size_t>(between(0.0, static_cast<double>(n))) % n; }
    // A standard normal number (Box-Muller).
    double normal() {
        const double u = 1.0 - between(0.0, 1.0); // in (0, 1]
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * PI * between(0.0, 1.0));
    }

private:
    std::mt19937_64 m_engine;
};

constexpr double FIRST_EVENT = 1.5;
constexpr double SHORTEST_GAP = 1.2;
constexpr double LONGEST_GAP = 2.2;

// Real blinks reach AF3 and AF4 unequally: the stronger side's amplitude is
// e^|z| times the weaker one's, z normal with this spread, so that the ratio
// has a median of 1.35 and 10 and 90 % points of 1.06 and 2.08; at most
// LARGEST_BLINK_RATIO. F7 and F8 follow AF3 and AF4 by SPREAD_LOW to
// SPREAD_HIGH of their amplitude, each side on its own.
constexpr double BLINK_RATIO_SPREAD = 0.445;
constexpr double LARGEST_BLINK_RATIO = 3.0;
constexpr double STRONGEST_BLINK = 450; // microvolts at the stronger side
constexpr double SPREAD_LOW = 0.35, SPREAD_HIGH = 0.85;

// Calls add(start) for each event slot and moves on by the event's length
// (what add answers) and a gap.
template <typename Add> void schedule(double seconds, Draw& draw, Add add) {
    for (double at = FIRST_EVENT; at + 1.0 < seconds;)
        at += add(at) + draw.between(SHORTEST_GAP, LONGEST_GAP);
}

} // namespace

Plan eyeBackgroundPlan(double seconds, uint64_t seed, EyeBackground background) {
    if (background == EyeBackground::Facial)
        return facialBackgroundPlan(seconds, seed);
    Plan plan;
    plan.seed = seed;
    plan.seconds = seconds;
    plan.mainsMicrovolts = 3;
    plan.channelBands[O1] = {8, 5, 25, 4, 1.5};
    plan.channelBands[O2] = {8, 5, 24, 4, 1.5};
    return plan;
}

Plan eyelidPlan(double seconds, uint64_t seed, EyeBackground background, bool blinks, bool winks) {
    Plan plan = eyeBackgroundPlan(seconds, seed, background);
    Draw draw(seed ^ 0x65796c6964ULL);
    std::vector<EventKind> kinds;
    if (blinks)
        kinds.push_back(EventKind::Blink);
    if (winks)
        kinds.push_back(EventKind::WinkLeft);
    if (blinks && winks)
        kinds.push_back(EventKind::Blink);
    if (winks)
        kinds.push_back(EventKind::WinkRight);
    if (kinds.empty())
        return plan;
    size_t turn = 0;
    schedule(seconds, draw, [&](double at) {
        Event ev{kinds[turn++ % kinds.size()], at, 0, 0, -1};
        const bool blink = ev.kind == EventKind::Blink;
        ev.duration = blink ? draw.between(0.22, 0.42) : draw.between(0.3, 0.5);
        if (blink) {
            // One side, either one, reaches further than the other; the
            // weaker side's amplitude is drawn below both limits.
            const double ratio =
                std::min(std::exp(BLINK_RATIO_SPREAD * std::fabs(draw.normal())), LARGEST_BLINK_RATIO);
            ev.amplitude = draw.between(110, std::min(250.0, STRONGEST_BLINK / ratio));
            (draw.between(0, 1) < 0.5 ? ev.leftReach : ev.rightReach) = ratio;
        } else {
            ev.amplitude = draw.between(110, 300);
        }
        ev.leftSpread = draw.between(SPREAD_LOW, SPREAD_HIGH);
        ev.rightSpread = draw.between(SPREAD_LOW, SPREAD_HIGH);
        plan.events.push_back(ev);
        return ev.duration;
    });
    return plan;
}

Plan eyeDistractorPlan(double seconds, uint64_t seed, EyeBackground background) {
    Plan plan = eyeBackgroundPlan(seconds, seed, background);
    Draw draw(seed ^ 0x646973747261ULL);
    static const int EXPRESSIONS[] = {FACIOR_EYEBROW, FACIOR_FURROW,     FACIOR_SMILE,      FACIOR_CLENCH,
                                      FACIOR_LAUGH,   FACIOR_SMIRK_LEFT, FACIOR_SMIRK_RIGHT};
    size_t turn = 0;
    schedule(seconds, draw, [&](double at) {
        Event ev{EventKind::LookLeft, at, 0, 0, -1};
        switch (turn++ % 4) {
        case 0:
            ev.kind = draw.between(0, 1) < 0.5 ? EventKind::LookLeft : EventKind::LookRight;
            ev.duration = draw.between(0.5, 1.5);
            ev.amplitude = draw.between(50, 110);
            break;
        case 1:
        case 2:
            ev.kind = EventKind::Expression;
            ev.expression = EXPRESSIONS[draw.below(std::size(EXPRESSIONS))];
            ev.duration = draw.between(1.0, 2.5);
            ev.amplitude = expressionAmplitude(ev.expression) * draw.between(0.7, 1.3);
            break;
        default:
            ev.kind = EventKind::MuscleBurst;
            ev.duration = draw.between(0.5, 1.5);
            ev.amplitude = draw.between(28, 52);
            break;
        }
        plan.events.push_back(ev);
        return ev.duration;
    });
    return plan;
}

namespace {

constexpr double CYCLE_SECONDS = 10;
constexpr double BLINK_SECONDS = 0.3;
constexpr double LONGEST_LOOK = 3;

// The demo's rhythms and mains hum without its events.
Plan eyeBackground(double seconds, uint64_t seed) {
    Plan plan = demoPlan(seconds, seed);
    plan.events.clear();
    return plan;
}

} // namespace

Plan eyeMovementPlan(double seconds, uint64_t seed, double lookSeconds) {
    if (!(lookSeconds > 0 && lookSeconds <= LONGEST_LOOK))
        throw std::invalid_argument("a look lasts more than 0 and at most 3 seconds");
    Plan plan = eyeBackground(seconds, seed);
    for (double cycle = 0; cycle + CYCLE_SECONDS <= seconds; cycle += CYCLE_SECONDS) {
        plan.events.push_back({EventKind::LookLeft, cycle + 1.0, lookSeconds, 0, -1});
        plan.events.push_back({EventKind::Blink, cycle + 4.0, BLINK_SECONDS, 0, -1});
        plan.events.push_back({EventKind::LookRight, cycle + 5.5, lookSeconds, 0, -1});
        plan.events.push_back({EventKind::Blink, cycle + 8.5, BLINK_SECONDS, 0, -1});
    }
    return plan;
}

FaciorSession faciorSessionPlan(uint64_t seed) {
    constexpr double GAP = 2.5;
    FaciorSession session;
    session.plan = facialBackgroundPlan(90, seed);
    std::vector<Event>& events = session.plan.events;
    session.neutralStart = 1.0;
    session.smileStart = 13.0;
    events.push_back(
        {EventKind::Expression, session.smileStart, FaciorSession::TRAINING_STRETCH, 0, -1, FACIOR_SMILE});
    events.push_back({EventKind::Expression, 27.0, 3.0, 0, -1, FACIOR_SMILE});
    double at = 33.0;
    for (int i = 0; i < 3; ++i, at += GAP)
        events.push_back({EventKind::Blink, at, BLINK_SECONDS, 0, -1});
    for (int i = 0; i < 4; ++i, at += GAP)
        events.push_back({i % 2 == 0 ? EventKind::WinkLeft : EventKind::WinkRight, at, 0.4, 0, -1});
    for (const EventKind look : {EventKind::LookLeft, EventKind::LookRight}) {
        events.push_back({look, at, 1.2, 0, -1});
        at += 1.2 + GAP;
    }
    for (const int expression : {FACIOR_SMILE, FACIOR_CLENCH, FACIOR_EYEBROW}) {
        events.push_back({EventKind::Expression, at, 3.0, 0, -1, expression});
        at += 3.0 + 2.0;
    }
    session.cleanStart = at;
    return session;
}

Plan blinkOnlyPlan(double seconds, uint64_t seed) {
    Plan plan = eyeBackground(seconds, seed);
    for (double t = 1.0; t + BLINK_SECONDS <= seconds; t += 2.5)
        plan.events.push_back({EventKind::Blink, t, BLINK_SECONDS, 0, -1});
    return plan;
}

} // namespace Zuvion::Synthetic
