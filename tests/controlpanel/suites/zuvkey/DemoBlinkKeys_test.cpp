// A ZuvKey mapping on blink over the demo recording: its states as the local
// engine publishes them go through the mappings as the main window hands
// them on, and the keyboard thread types into the recording stand-in.

#include "controlpanel/suites/zuvkey/KeyboardEventSimulator.h"
#include "controlpanel/suites/zuvkey/MappingEvaluation.h"
#include "platform/RecordingKeyInjector.h"
#include "support/ApiPlay.h"
#include "support/CoreApplication.h"
#include "support/TruthEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

using namespace Zuvion;
using namespace Zuvion::ZuvKey;

namespace {

const std::string DEMO = std::string(ZUV_SOURCE_DIR) + "/Resources/demo_recording.csv";
constexpr auto PLAY_LIMIT = std::chrono::seconds(120);
constexpr auto TYPING_LIMIT = std::chrono::seconds(30);

// Waits until the key has gone down, at most until the deadline.
bool waitForPress(const RecordingKeyInjector& keys, uint16_t scan,
                  std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const std::vector<KeyRecord> records = keys.records();
        if (std::count(records.begin(), records.end(), KeyRecord::press(scan)) > 0)
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !keys.waitForRecords(records.size() + 1, static_cast<int>(left.count())))
            return false;
    }
}

} // namespace

TEST(ZuvKeyOnTheDemo, ABlinkMappingTypesItsKeyOncePerBlink) {
    ZuvTest::CoreApplication app;
    ASSERT_EQ(ZuvTest::truthEvents(DEMO + ".truth", "blink").size(), 9u);
    const ZuvTest::ApiPlay play = ZuvTest::playThroughApi(DEMO, PLAY_LIMIT);
    ASSERT_TRUE(play.connected);
    ASSERT_TRUE(play.ended) << "the demo did not end within the limit";

    RecordingKeyInjector keys;
    KeyboardEventSimulator simulator(keys, keys);
    simulator.start();
    ZuvMappingModel model;
    ZuvMapping blink("blink");
    blink.keys = "b";
    blink.addCondition(ZuvStateCondition(ZuvAction::Blink));
    model.addMapping(blink);
    for (size_t i = 0; i < play.states.size(); ++i)
        processMappings(&model, simulator, play.users[i], &play.states[i]);
    // The keyboard thread types its jobs in order: once a key queued last is
    // down, every blink's key has been typed.
    const uint16_t last = KeyboardEventSimulator::charToScanCode('z').scan;
    ASSERT_TRUE(simulator.queueKeys("z", false, 0, 0));
    const bool typed = waitForPress(keys, last, std::chrono::steady_clock::now() + TYPING_LIMIT);
    simulator.stop();
    simulator.wait();
    ASSERT_TRUE(typed) << "the keyboard thread did not type within the limit";

    const std::vector<KeyRecord> records = keys.records();
    const uint16_t b = KeyboardEventSimulator::charToScanCode('b').scan;
    EXPECT_EQ(std::count(records.begin(), records.end(), KeyRecord::press(b)), 9);
}
