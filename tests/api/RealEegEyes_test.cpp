// Blinks, winks and looks on real EEG, as an application sees them: each run
// of tests/data/real-eeg played through the local engine that
// ZE_EngineConnect assembles from zdk.cfg (offline stream, not paced), every
// state event read with ZE_EngineGetNextEvent. The subject blinked often and
// never winked; the runs list their large frontal deflections.
//
// The list is a simple threshold finder's, not an expert's (its README). The
// figures on the list as it is are printed; the checks amend it by two rules
// that follow from what a blink is, computed from the recording and printed:
// - a blink lifts AF3 and AF4 together, so a large listed deflection in which
//   AF3 rises and AF4 by less than a tenth of that (it falls, in a sideways
//   look) is no blink to find;
// - where AF3 and AF4 both rise by more than 200 uV within 0.3 s the eyes
//   blinked, listed or not, so a blink reported there is not a stray one.

#include "support/ApiPlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Zuvion;

namespace {

const std::string REAL_EEG = std::string(ZUV_TEST_DATA_DIR) + "/real-eeg/";
constexpr int RATE = 128;
// Limit on the wall time of one play (it takes about a second).
constexpr auto PLAY_LIMIT = std::chrono::seconds(240);

// A blink reported within this of a deflection belongs to it.
constexpr double NEAR = 0.5; // seconds
// A look's return shows within this after the step that started it.
constexpr double RETURN_WITHIN = 1.0; // seconds
// A deflection of 200 uV or more is a clear blink (the list's README).
constexpr double LARGE_PEAK = 200.0;
// Blink states less than this apart count as one reported blink, however
// the record opened between them.
constexpr double SAME_BLINK = 0.25;
// A blink onset this soon after the one before tells the same blink again.
constexpr double REPEAT_WITHIN = 0.3; // seconds
// The largest share of such onsets.
constexpr double MOST_REPEATED = 0.05;
// The amendments' rules.
constexpr double LEAST_AF4_SHARE = 0.1;
constexpr double CLEAR_RISE = 200.0; // microvolts, at AF3 and at AF4
constexpr double RISE_WITHIN = 0.3;  // seconds
constexpr int SMOOTHING = 5;         // samples of the moving mean the rules use

struct Deflection {
    double start = 0, end = 0, peak = 0;
};

std::vector<Deflection> listedDeflections(const std::string& run) {
    std::ifstream in(REAL_EEG + run + ".blinks.csv");
    std::string line;
    std::getline(in, line); // header
    std::vector<Deflection> list;
    while (std::getline(in, line)) {
        Deflection d;
        char comma1 = 0, comma2 = 0;
        std::istringstream fields(line);
        if (fields >> d.start >> comma1 >> d.end >> comma2 >> d.peak)
            list.push_back(d);
    }
    return list;
}

// AF3 and AF4 of the run in microvolts, each a moving mean of SMOOTHING samples.
struct Frontal {
    std::vector<double> af3, af4;
};

Frontal frontalChannels(const std::string& run) {
    std::ifstream in(REAL_EEG + run + ".csv");
    std::string header;
    std::getline(in, header);
    const double scale = std::stod(header.substr(header.find("eegScalingFactor:") + 17));
    std::istringstream labels(header.substr(header.find("labels:") + 7));
    int af3 = -1, af4 = -1;
    std::string label;
    for (int column = 0; labels >> label; ++column) {
        af3 = label == "AF3" ? column : af3;
        af4 = label == "AF4" ? column : af4;
    }
    Frontal raw;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<double> values;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ','))
            values.push_back(std::stod(field));
        if (af3 < 0 || af4 < 0 || values.size() <= static_cast<size_t>(std::max(af3, af4)))
            break;
        raw.af3.push_back(values[static_cast<size_t>(af3)] * scale);
        raw.af4.push_back(values[static_cast<size_t>(af4)] * scale);
    }
    const auto smooth = [](const std::vector<double>& x) {
        std::vector<double> y(x.size());
        for (size_t i = 0; i < x.size(); ++i) {
            const size_t from = i >= SMOOTHING / 2 ? i - SMOOTHING / 2 : 0;
            const size_t to = std::min(x.size(), i + SMOOTHING / 2 + 1);
            double sum = 0;
            for (size_t k = from; k < to; ++k)
                sum += x[k];
            y[i] = sum / static_cast<double>(to - from);
        }
        return y;
    };
    return {smooth(raw.af3), smooth(raw.af4)};
}

// The blinks to find and the places where a blink is no stray one.
struct Reference {
    std::vector<Deflection> large;     // listed, of LARGE_PEAK or more
    std::vector<Deflection> toFind;    // the large ones in which AF4 rises with AF3
    std::vector<Deflection> sideways;  // the large ones in which it does not
    std::vector<Deflection> blinks;    // the listed ones and the clear unlisted blinks
    std::vector<double> clearUnlisted; // times of the latter
};

bool near(const Deflection& d, double t) {
    return t >= d.start - NEAR && t <= d.end + NEAR;
}

Reference reference(const std::vector<Deflection>& list, const Frontal& f) {
    Reference r;
    r.blinks = list;
    const auto sample = [&](double t) {
        return std::min(f.af3.size() - 1, static_cast<size_t>(std::max(0.0, t * RATE)));
    };
    for (const Deflection& d : list) {
        if (d.peak < LARGE_PEAK)
            continue;
        r.large.push_back(d);
        // Rises from the level a quarter second before the deflection, at
        // AF3's peak.
        const size_t before = sample(d.start - 0.25), from = sample(d.start - 0.1), to = sample(d.end + 0.1);
        size_t top = from;
        for (size_t i = from; i <= to; ++i)
            top = f.af3[i] > f.af3[top] ? i : top;
        const double rise3 = f.af3[top] - f.af3[before], rise4 = f.af4[top] - f.af4[before];
        if (rise3 > 0 && rise4 < LEAST_AF4_SHARE * rise3)
            r.sideways.push_back(d);
        else
            r.toFind.push_back(d);
    }
    const size_t span = static_cast<size_t>(RISE_WITHIN * RATE);
    double last = -1e9;
    for (size_t i = span; i < f.af3.size(); ++i) {
        const double low3 = *std::min_element(f.af3.begin() + static_cast<long>(i - span),
                                              f.af3.begin() + static_cast<long>(i));
        const double low4 = *std::min_element(f.af4.begin() + static_cast<long>(i - span),
                                              f.af4.begin() + static_cast<long>(i));
        const double t = static_cast<double>(i) / RATE;
        if (f.af3[i] - low3 <= CLEAR_RISE || f.af4[i] - low4 <= CLEAR_RISE || t - last < 2 * NEAR)
            continue;
        last = t;
        if (std::none_of(list.begin(), list.end(), [&](const Deflection& d) { return near(d, t); })) {
            r.clearUnlisted.push_back(t);
            r.blinks.push_back({t, t, 0});
        }
    }
    return r;
}

// Every state the engine published for the run's user, in order.
std::vector<ZuvState> play(const std::string& run) {
    const ZuvTest::ApiPlay played = ZuvTest::playThroughApi(REAL_EEG + run + ".csv", PLAY_LIMIT);
    EXPECT_TRUE(played.connected) << "no engine";
    EXPECT_TRUE(played.disconnected);
    EXPECT_TRUE(played.ended) << run << " did not end within the limit";
    return played.states;
}

struct EyeFigures {
    std::vector<double> blinkShown; // times of the states showing a blink
    std::vector<double> reported;   // starts of the reported blinks
    std::vector<double> onsets;     // states showing a blink after one that did not
    int winkOnsets = 0;
    int left = 0, right = 0; // states with the eye position to that side
    std::vector<double> leftOnsets, rightOnsets;
};

EyeFigures eyeFigures(const std::vector<ZuvState>& states) {
    EyeFigures f;
    bool winkBefore = false, blinkBefore = false;
    float eyeBefore = 0;
    for (const ZuvState& s : states) {
        const double t = s.timeFromStart;
        const bool wink = ZS_FaciorIsLeftWink(&s) || ZS_FaciorIsRightWink(&s);
        if (ZS_FaciorIsBlink(&s)) {
            if (!blinkBefore)
                f.onsets.push_back(t);
            if (f.blinkShown.empty() || t - f.blinkShown.back() >= SAME_BLINK)
                f.reported.push_back(t);
            f.blinkShown.push_back(t);
        }
        f.winkOnsets += wink && !winkBefore ? 1 : 0;
        f.left += s.eyeLocX < 0.0f ? 1 : 0;
        f.right += s.eyeLocX > 0.0f ? 1 : 0;
        if (s.eyeLocX != eyeBefore && s.eyeLocX != 0.0f)
            (s.eyeLocX < 0.0f ? f.leftOnsets : f.rightOnsets).push_back(t);
        eyeBefore = s.eyeLocX;
        winkBefore = wink;
        blinkBefore = ZS_FaciorIsBlink(&s) != 0;
    }
    return f;
}

// Starts of the deflections without a blink shown near them.
std::vector<double> missed(const std::vector<Deflection>& deflections, const EyeFigures& f) {
    std::vector<double> starts;
    for (const Deflection& d : deflections)
        if (std::none_of(f.blinkShown.begin(), f.blinkShown.end(), [&](double t) { return near(d, t); }))
            starts.push_back(d.start);
    return starts;
}

// Reported blinks near none of the deflections.
std::vector<double> strays(const std::vector<Deflection>& deflections, const EyeFigures& f) {
    std::vector<double> times;
    for (const double t : f.reported)
        if (std::none_of(deflections.begin(), deflections.end(),
                         [&](const Deflection& d) { return near(d, t); }))
            times.push_back(t);
    return times;
}

// Blink onsets that follow the one before within REPEAT_WITHIN: one blink told twice.
std::vector<double> repeated(const EyeFigures& f) {
    std::vector<double> t;
    for (size_t i = 1; i < f.onsets.size(); ++i)
        if (f.onsets[i] - f.onsets[i - 1] < REPEAT_WITHIN)
            t.push_back(f.onsets[i]);
    return t;
}

std::string times(const std::vector<double>& seconds) {
    std::string text;
    char one[16];
    for (const double t : seconds) {
        std::snprintf(one, sizeof one, " %.2f", t);
        text += one;
    }
    return text.empty() ? " none" : text;
}

std::vector<double> starts(const std::vector<Deflection>& deflections) {
    std::vector<double> t;
    for (const Deflection& d : deflections)
        t.push_back(d.start);
    return t;
}

// Looks to the right that start within RETURN_WITHIN of the end of a
// sideways deflection: a step to the left (its return, or the look itself)
// shown as a look the other way.
std::vector<double> rightAfterSideways(const std::vector<Deflection>& sideways, const EyeFigures& f) {
    std::vector<double> t;
    for (const double onset : f.rightOnsets)
        if (std::any_of(sideways.begin(), sideways.end(), [&](const Deflection& d) {
                return onset >= d.start && onset <= d.end + RETURN_WITHIN;
            }))
            t.push_back(onset);
    return t;
}

class RealEegEyes : public ::testing::TestWithParam<const char*> {};

TEST_P(RealEegEyes, BlinksShowAsBlinksNoWinkAppearsAndLooksGoBothWays) {
    const std::string run = GetParam();
    const std::vector<Deflection> list = listedDeflections(run);
    ASSERT_GT(list.size(), 20u);
    const Frontal frontal = frontalChannels(run);
    ASSERT_GT(frontal.af3.size(), 100u * RATE);
    const double minutes = static_cast<double>(frontal.af3.size()) / RATE / 60.0;
    const Reference ref = reference(list, frontal);
    ASSERT_GT(ref.toFind.size(), 20u);
    const std::vector<ZuvState> states = play(run);
    ASSERT_GT(states.size(), 100u);
    const EyeFigures f = eyeFigures(states);

    const auto found = [&](const std::vector<Deflection>& d) { return d.size() - missed(d, f).size(); };
    std::printf("%s as listed: deflections %zu (%zu >= %.0f uV), with a blink within %.1f s %zu (%zu of the "
                "large, missed at%s s); reported blinks %zu, farther than %.1f s from every deflection %zu "
                "(at%s s); wink onsets %d; states %zu, eye left %d, right %d\n",
                run.c_str(), list.size(), ref.large.size(), LARGE_PEAK, NEAR, found(list), found(ref.large),
                times(missed(ref.large, f)).c_str(), f.reported.size(), NEAR, strays(list, f).size(),
                times(strays(list, f)).c_str(), f.winkOnsets, states.size(), f.left, f.right);
    std::printf("%s amended: large sideways deflections at%s s; clear unlisted blinks at%s s; blinks to find "
                "with a blink %zu of %zu; stray reported blinks %zu\n",
                run.c_str(), times(starts(ref.sideways)).c_str(), times(ref.clearUnlisted).c_str(),
                found(ref.toFind), ref.toFind.size(), strays(ref.blinks, f).size());
    std::printf("%s blink onsets %zu, within %.1f s of the one before %zu (at%s s)\n", run.c_str(),
                f.onsets.size(), REPEAT_WITHIN, repeated(f).size(), times(repeated(f)).c_str());
    std::printf("%s looks left at%s s; right at%s s; right within %.1f s of a sideways deflection at%s s\n",
                run.c_str(), times(f.leftOnsets).c_str(), times(f.rightOnsets).c_str(), RETURN_WITHIN,
                times(rightAfterSideways(ref.sideways, f)).c_str());

    // The large listed deflections show as blinks (on the list as it is and
    // without its sideways looks), the subject's eyes never as a wink, and
    // hardly a blink shows where the eyes did not move.
    EXPECT_GE(found(ref.large), 0.8 * static_cast<double>(ref.large.size()));
    EXPECT_GE(found(ref.toFind), 0.8 * static_cast<double>(ref.toFind.size()));
    EXPECT_LE(f.winkOnsets, 1);
    EXPECT_LE(strays(ref.blinks, f).size(), minutes);
    // A blink is told once: hardly an onset follows the one before within
    // a blink's length.
    EXPECT_LE(static_cast<double>(repeated(f).size()), MOST_REPEATED * static_cast<double>(f.onsets.size()));
    // The subject followed targets to both sides: looks to the left show,
    // and a sideways deflection (AF3 and F7 up, AF4 and F8 not) is never
    // followed by a look to the right.
    EXPECT_GE(f.leftOnsets.size(), 1u);
    EXPECT_TRUE(rightAfterSideways(ref.sideways, f).empty());
}

INSTANTIATE_TEST_SUITE_P(Runs, RealEegEyes, ::testing::Values("S001R03", "S001R04"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
