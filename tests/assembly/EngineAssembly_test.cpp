#include "assembly/EngineAssembly.h"

#include "detection/facior/FaciorClasses.h"
#include "engine/ZuvEngine.h"
#include "foundation/ParameterKey.h"
#include "input/ChannelTypes.h"
#include "model/ProfileManager.h"
#include "support/EngineOutput.h"
#include "support/TempDir.h"
#include "support/TruthEvents.h"
#include "tools/SyntheticRecording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Zuvion;

namespace {

constexpr auto PLAY_LIMIT = std::chrono::seconds(120);
const std::string DEMO = std::string(ZUV_SOURCE_DIR) + "/Resources/demo_recording.csv";
// The contact-quality entry of T7 in the state record.
constexpr int T7_ENTRY = 7;
// A state is computed from whole 0.5-s segments.
constexpr double SEGMENT_SECONDS = 0.5;

class EngineAssemblyTest : public ::testing::Test {
protected:
    // Assembles the engine from the zdk.cfg text, plays it until its user
    // goes and answers every output event.
    std::vector<ZuvEngineEvent> play(const std::string& configText) {
        ZuvTest::writeFile(ENGINE_CONFIG_FILE, configText);
        std::unique_ptr<ZuvEngine> engine = assembleEngine();
        engine->start();
        std::vector<ZuvEngineEvent> events = ZuvTest::outputUntil(*engine, ZE_USER_REMOVED, PLAY_LIMIT);
        engine->stop();
        return events;
    }
    void writeProfile(const std::string& name, const std::string& key, float value) {
        HashTableProfile profile;
        profile.set(parameterKey(key), new ZuvVariant(value));
        std::string bytes;
        ASSERT_EQ(manager.profileToStr(&profile, bytes), 0);
        ZuvTest::writeFile(name, bytes);
    }
    // The profile that the user-removed event carries.
    std::unique_ptr<HashTableProfile> leftProfile(const std::vector<ZuvEngineEvent>& events) {
        if (events.empty() || events.back().getType() != ZE_USER_REMOVED || !events.back().getText())
            return nullptr;
        HashTableProfile* profile = nullptr;
        if (manager.createProfileFromStr(*events.back().getText(), &profile) != 0)
            return nullptr;
        return std::unique_ptr<HashTableProfile>(profile);
    }

    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd{dir.path()};
    BoostProfileManager manager;
};

TEST_F(EngineAssemblyTest, TheDemoRecordingPlaysThroughTheWholeEngine) {
    std::filesystem::copy_file(DEMO, dir.file("demo_recording.csv"));
    writeProfile("alice.zvu", "test-preloaded", 42.0f);
    const std::vector<ZuvEngineEvent> events = play("isofflinestreamon = 1\n"
                                                    "isrealtime = 0\n"
                                                    "datafile = demo_recording.csv, alice.zvu\n");
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[0].getType(), ZE_PRELOADED_PROFILE);
    EXPECT_EQ(events[1].getType(), ZE_USER_ADDED);
    ASSERT_EQ(events.back().getType(), ZE_USER_REMOVED) << "the recording did not end in time";
    for (const ZuvEngineEvent& event : events)
        EXPECT_EQ(event.getUserId(), 0u);

    // The profile that leaves is the preloaded one, with what the detections
    // wrote into it.
    std::unique_ptr<HashTableProfile> profile = leftProfile(events);
    ASSERT_NE(profile, nullptr);
    ASSERT_NE(profile->get(parameterKey("test-preloaded")), nullptr);
    EXPECT_FLOAT_EQ(profile->get(parameterKey("test-preloaded"))->toFloat(), 42.0f);
    EXPECT_NE(profile->get(parameterKey("parameterMarker-version")), nullptr);

    const std::vector<ZuvTest::TruthEvent> losses = ZuvTest::truthEvents(DEMO + ".truth", "contactLoss");
    ASSERT_EQ(losses.size(), 1u);
    ASSERT_EQ(losses[0].channel, T7);
    const double lossStart = losses[0].start, lossEnd = losses[0].end;
    // The Facior detections: eyelids closed at each blink, a look each way,
    // and no upper- or lower-face expression but at the muscle burst and the
    // contact loss (and in the 0.5-s epochs that still hold them). The quality detection keeps every Facior
    // activity flag on. The Mentrix detection has no training, so it reports neutral throughout.
    const std::vector<ZuvTest::TruthEvent> blinks = ZuvTest::truthEvents(DEMO + ".truth", "blink");
    const std::vector<ZuvTest::TruthEvent> lookLeft = ZuvTest::truthEvents(DEMO + ".truth", "lookLeft");
    const std::vector<ZuvTest::TruthEvent> lookRight = ZuvTest::truthEvents(DEMO + ".truth", "lookRight");
    std::vector<ZuvTest::TruthEvent> muscles = ZuvTest::truthEvents(DEMO + ".truth", "muscleBurst");
    muscles.insert(muscles.end(), losses.begin(), losses.end());
    ASSERT_EQ(blinks.size(), 9u);
    ASSERT_EQ(lookLeft.size(), 1u);
    ASSERT_EQ(lookRight.size(), 1u);
    auto within = [](const std::vector<ZuvTest::TruthEvent>& events, double t, double after) {
        for (const ZuvTest::TruthEvent& e : events)
            if (t >= e.start && t <= e.end + after)
                return true;
        return false;
    };
    // The blink onsets (a state closing both eyes after one that did not) within each blink.
    std::vector<int> blinkOnsets(blinks.size());
    bool blinkBefore = false;
    // The stretches of states that show a look, [first, first after).
    struct Stretch {
        double from = 0, to = -1;
    };
    std::vector<Stretch> leftShown, rightShown;
    const auto follow = [](std::vector<Stretch>& stretches, bool shown, double t) {
        const bool open = !stretches.empty() && stretches.back().to < 0;
        if (shown && !open)
            stretches.push_back({t, -1});
        else if (!shown && open)
            stretches.back().to = t;
    };
    // The Moodra scores: each published at some point, always within 0..1.
    using MoodraScore = float (*)(const ZuvState*);
    const MoodraScore scores[] = {ZS_MoodraGetExcitementShortTermScore, ZS_MoodraGetExcitementLongTermScore,
                                  ZS_MoodraGetMeditationScore, ZS_MoodraGetFrustrationScore,
                                  ZS_MoodraGetEngagementBoredomScore};
    bool published[std::size(scores)] = {};
    int during = 0, lastT7 = -1;
    float lastTime = -1;
    for (size_t i = 2; i + 1 < events.size(); ++i) {
        ASSERT_EQ(events[i].getType(), ZE_STATE_UPDATED) << "event " << i;
        const ZuvState& state = *events[i].getZuvState();
        const float t = state.timeFromStart;
        EXPECT_GE(t, lastTime);
        lastTime = t;
        EXPECT_EQ(state.batteryLevel, -1) << t; // a recorded file has no battery channel
        EXPECT_EQ(ZS_GetWirelessSignalStatus(&state), ZE_SIGNAL_GOOD) << t;
        if (t == 0 && state.signalQualityLen == 0)
            continue; // the signal level came before the first block
        EXPECT_TRUE(state.isEyeLidActive && state.isEyeMovementActive && state.isUpperFaceActive &&
                    state.isLowerFaceActive)
            << t;
        EXPECT_FALSE(ZS_FaciorIsLeftWink(&state) || ZS_FaciorIsRightWink(&state)) << t;
        const bool blink = ZS_FaciorIsBlink(&state) != 0;
        for (size_t b = 0; b < blinks.size(); ++b)
            if (blink && !blinkBefore && t >= blinks[b].start && t <= blinks[b].end + 0.25)
                ++blinkOnsets[b];
        blinkBefore = blink;
        EXPECT_TRUE(!ZS_FaciorIsBlink(&state) || within(blinks, t, 0.25)) << "eyes closed at " << t;
        follow(leftShown, ZS_FaciorIsLookingLeft(&state), t);
        follow(rightShown, ZS_FaciorIsLookingRight(&state), t);
        // Neutral (1) from the trained detection's first 0.5-s epoch on.
        const int neutral = t < 0.5 ? 0 : 1;
        EXPECT_EQ(state.upperFaceType, neutral) << t;
        if (!within(muscles, t, 0.75)) {
            EXPECT_EQ(state.lowerFaceType, neutral) << t;
            EXPECT_EQ(state.lowerFacePower, 0.0f) << t;
        }
        for (size_t k = 0; k < std::size(scores); ++k) {
            const float score = scores[k](&state);
            EXPECT_TRUE(score >= 0 && score <= 1) << "score " << k << " reads " << score << " at " << t;
            published[k] = published[k] || score > 0;
        }
        EXPECT_EQ(state.actionLabel, 1) << t;
        EXPECT_EQ(ZS_MentrixGetCurrentActionPower(&state), 0.0f) << t;
        EXPECT_EQ(state.headsetOn, 1) << t;
        ASSERT_EQ(state.signalQualityLen, 18) << t;
        for (int entry = 0; entry < 18; ++entry) {
            if (entry != T7_ENTRY) {
                EXPECT_EQ(state.signalQualityData[entry], 4) << "entry " << entry << " at " << t;
            }
        }
        // T7 reads lower from one segment into the loss to one segment after.
        lastT7 = state.signalQualityData[T7_ENTRY];
        if (t >= lossStart + SEGMENT_SECONDS && t <= lossEnd) {
            EXPECT_LT(lastT7, 4) << t;
            ++during;
        } else if (t < lossStart || t > lossEnd + SEGMENT_SECONDS) {
            EXPECT_EQ(lastT7, 4) << t;
        }
    }
    // Each blink closes the eyes once: an application counting blinks counts each one.
    for (size_t b = 0; b < blinks.size(); ++b)
        EXPECT_EQ(blinkOnsets[b], 1) << "the blink at " << blinks[b].start;
    // Each look shows from its start to its end, in every state between.
    ASSERT_EQ(leftShown.size(), 1u);
    EXPECT_NEAR(leftShown[0].from, lookLeft[0].start, 0.25);
    EXPECT_NEAR(leftShown[0].to, lookLeft[0].end, 0.25);
    ASSERT_EQ(rightShown.size(), 1u);
    EXPECT_NEAR(rightShown[0].from, lookRight[0].start, 0.25);
    EXPECT_NEAR(rightShown[0].to, lookRight[0].end, 0.25);
    EXPECT_GT(during, 0);
    EXPECT_EQ(lastT7, 4); // and back once the contact is
    for (size_t k = 0; k < std::size(scores); ++k)
        EXPECT_TRUE(published[k]) << "score " << k << " never published";
    EXPECT_GT(lastTime, lossEnd);
}

// The demo that scripts/run plays shows everything within its first round:
// four electrodes' contact at levels 3 to 0 and good again, blinks, a look
// each way, a wink each side, a smile and a clench, each while the recording
// has it (or in the epochs just after) and never otherwise.
TEST_F(EngineAssemblyTest, TheDemoTourShowsEachDetectionInItsFirstRound) {
    const Synthetic::Plan plan = Synthetic::demoTourPlan(90);
    Synthetic::writeRecording(Synthetic::generate(plan), dir.file("tour.csv"));
    const std::vector<ZuvEngineEvent> events = play("isofflinestreamon = 1\n"
                                                    "isrealtime = 0\n"
                                                    "datafile = tour.csv\n");
    ASSERT_EQ(events.back().getType(), ZE_USER_REMOVED) << "the recording did not end in time";

    using Shows = bool (*)(const ZuvState&);
    struct Kind {
        const char* name;
        Synthetic::EventKind kind;
        int expression;
        Shows shows;
    };
    const Kind kinds[] = {
        {"blink", Synthetic::EventKind::Blink, 0,
         [](const ZuvState& s) { return ZS_FaciorIsBlink(&s) != 0; }},
        {"look left", Synthetic::EventKind::LookLeft, 0,
         [](const ZuvState& s) { return ZS_FaciorIsLookingLeft(&s) != 0; }},
        {"look right", Synthetic::EventKind::LookRight, 0,
         [](const ZuvState& s) { return ZS_FaciorIsLookingRight(&s) != 0; }},
        {"left wink", Synthetic::EventKind::WinkLeft, 0,
         [](const ZuvState& s) { return ZS_FaciorIsLeftWink(&s) != 0; }},
        {"right wink", Synthetic::EventKind::WinkRight, 0,
         [](const ZuvState& s) { return ZS_FaciorIsRightWink(&s) != 0; }},
        {"smile", Synthetic::EventKind::Expression, FACIOR_SMILE,
         [](const ZuvState& s) {
             return ZS_FaciorGetLowerFaceAction(&s) == FACIOR_SMILE &&
                    ZS_FaciorGetLowerFaceActionPower(&s) > 0;
         }},
        {"clench", Synthetic::EventKind::Expression, FACIOR_CLENCH,
         [](const ZuvState& s) {
             return ZS_FaciorGetLowerFaceAction(&s) == FACIOR_CLENCH &&
                    ZS_FaciorGetLowerFaceActionPower(&s) > 0;
         }},
    };
    // A detection may show in the epochs that still hold the end of its event.
    constexpr double AFTER = 0.75;
    // The lowest level of each changed electrode's entry (CMS and DRL come
    // first, then the electrodes in channel order).
    const std::map<int, int> expectedLowest = {{F3, 3}, {FC6, 2}, {P7, 1}, {T8, 0}};
    std::map<int, int> lowest;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::vector<const Synthetic::Event*> planned;
        for (const Synthetic::Event& e : plan.events)
            if (e.kind == kind.kind && e.expression == kind.expression)
                planned.push_back(&e);
        ASSERT_FALSE(planned.empty());
        std::vector<bool> seen(planned.size());
        for (const ZuvEngineEvent& event : events) {
            const ZuvState* state = event.getZuvState();
            if (event.getType() != ZE_STATE_UPDATED || !state || !kind.shows(*state))
                continue;
            const double t = state->timeFromStart;
            bool during = false;
            for (size_t i = 0; i < planned.size(); ++i)
                if (t >= planned[i]->start && t <= planned[i]->start + planned[i]->duration + AFTER)
                    during = seen[i] = true;
            EXPECT_TRUE(during) << "shown at " << t;
        }
        for (size_t i = 0; i < planned.size(); ++i)
            EXPECT_TRUE(seen[i]) << "not shown at " << planned[i]->start;
    }
    for (const ZuvEngineEvent& event : events) {
        const ZuvState* state = event.getZuvState();
        if (event.getType() != ZE_STATE_UPDATED || !state || state->signalQualityLen != 18)
            continue;
        for (const auto& [electrode, level] : expectedLowest) {
            const int read = state->signalQualityData[electrode + 2];
            lowest[electrode] = lowest.count(electrode) ? std::min(lowest[electrode], read) : read;
            if (state->timeFromStart > 21) {
                EXPECT_EQ(read, 4) << "electrode " << electrode << " at " << state->timeFromStart;
            }
        }
    }
    EXPECT_EQ(lowest, expectedLowest);
}

// A generated recording with a MARKER column whose samples carry the values.
void writeMarkedRecording(const std::string& path, const std::map<int, int>& markers) {
    const std::string text = Synthetic::dataFileText(Synthetic::generate(Synthetic::demoPlan(6)));
    std::istringstream lines(text);
    std::ostringstream out;
    std::string line;
    std::getline(lines, line);
    out << line << " MARKER\n";
    for (int sample = 0; std::getline(lines, line); ++sample) {
        const auto found = markers.find(sample);
        out << line << ',' << (found == markers.end() ? 0 : found->second) << '\n';
    }
    ZuvTest::writeFile(path, out.str());
}

TEST_F(EngineAssemblyTest, MarkersInTheRecordingPutTheirSettingsIntoTheUsersProfile) {
    writeMarkedRecording(dir.file("marked.csv"), {{200, 5}, {201, 5}, {400, 6}});
    const std::string common = "isofflinestreamon = 1\n"
                               "datafile = marked.csv\n"
                               "marker = 5, @mentrix-activationLevel, 0.4, @moodra-testSetting, 2\n"
                               "marker = 6, mentrix-setactions, push, lift\n";
    std::unique_ptr<HashTableProfile> on = leftProfile(play(common + "ismarkerchannelon = 1\n"));
    ASSERT_NE(on, nullptr);
    ASSERT_NE(on->get(parameterKey("mentrix-activationLevel")), nullptr);
    EXPECT_FLOAT_EQ(on->get(parameterKey("mentrix-activationLevel"))->toFloat(), 0.4f);
    ASSERT_NE(on->get(parameterKey("moodra-testSetting")), nullptr);
    EXPECT_FLOAT_EQ(on->get(parameterKey("moodra-testSetting"))->toFloat(), 2.0f);
    ASSERT_NE(on->get(parameterKey("mentrix-activeActions")), nullptr);
    EXPECT_EQ(on->get(parameterKey("mentrix-activeActions"))->toInt(), 10);

    std::unique_ptr<HashTableProfile> off = leftProfile(play(common + "ismarkerchannelon = 0\n"));
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->get(parameterKey("mentrix-activationLevel")), nullptr);
    // The Mentrix detection's own default, not the marker's mask.
    ASSERT_NE(off->get(parameterKey("mentrix-activeActions")), nullptr);
    EXPECT_EQ(off->get(parameterKey("mentrix-activeActions"))->toInt(), 2);
}

TEST_F(EngineAssemblyTest, AnUnknownBoardRunsAnEngineWithoutInput) {
    HardwareConfig record = hardwareConfig();
    record.board = 12;
    std::unique_ptr<ZuvEngine> engine = assembleEngine(ENGINE_CONFIG_FILE, record);
    engine->start();
    EXPECT_EQ(engine->userCount(), 0);
    engine->stop();
}

} // namespace
