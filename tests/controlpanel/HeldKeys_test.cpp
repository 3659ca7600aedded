// No key of ZuvKey stays down on the desktop: a "hold key" mapping lets go
// of its key when its headset leaves, when the engine goes, when the
// mappings are cleared, and when the program is asked to end by SIGTERM,
// SIGINT or SIGHUP, which close the window as the user would.

#include "PanelFixture.h"

#include "controlpanel/QuitOnSignals.h"
#include "controlpanel/suites/zuvkey/KeyboardEventSimulator.h"
#include "controlpanel/suites/zuvkey/ZuvAction.h"
#include "controlpanel/suites/zuvkey/ZuvMapping.h"
#include "controlpanel/suites/zuvkey/ZuvMappingModel.h"
#include "platform/Sleeper.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <optional>

using namespace Zuvion;
using R = KeyRecord;
using Records = std::vector<KeyRecord>;

namespace {

// The scan codes of 'a', 's' and 'd' on a US keyboard.
constexpr unsigned KEY_A = 0x1E;
constexpr unsigned KEY_S = 0x1F;
constexpr unsigned KEY_D = 0x20;

class HeldKeysTest : public ZuvTest::PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        window->show();
        addHoldingMapping();
    }
    void addHoldingMapping() {
        // User 0 holds 'a' down while it smiles.
        ZuvKey::ZuvMapping holding("hold a");
        holding.keys = "a";
        holding.holdKey = true;
        holding.holdTime = 0;
        holding.triggerDelayTime = 0;
        ZuvKey::ZuvStateCondition smile(ZuvKey::ZuvAction::Smile);
        smile.rule.setRule(ZuvKey::ZuvActionRule::GreaterThan);
        smile.threshold = 0.5;
        holding.addCondition(smile);
        window->zuvKeyModel()->addMapping(holding);
    }

    // Headset 0 arrives and smiles: the key goes down and stays down.
    void holdTheKey() {
        userDialogs.forget();
        api.pushUserAdded(0);
        pump();
        // The headset's arrival is handled to its end: its prompt answered,
        // and the panels' first evaluations, which let go of 'a' as it does
        // not fire, typed.
        ASSERT_TRUE(ZuvTest::runEventsUntil([this] {
            return !userDialogs.met().empty() && !QApplication::activeModalWidget() && isUp(KEY_A);
        }));
        ZuvState smiling;
        ZS_Init(&smiling);
        ZS_FaciorSetLowerFaceAction(&smiling, 128);
        ZS_FaciorSetLowerFaceActionPower(&smiling, 0.9f);
        ASSERT_TRUE(window->processMappings(0, &smiling));
        ASSERT_TRUE(ZuvTest::runEventsUntil([this] { return isDown(KEY_A); }));
    }
    // The key's last record, its press or its release; none without either.
    std::optional<R> lastRecordOf(unsigned scan) const {
        const Records records = keys->records();
        for (auto record = records.rbegin(); record != records.rend(); ++record)
            if (*record == R::press(scan) || *record == R::release(scan))
                return *record;
        return std::nullopt;
    }
    bool isDown(unsigned scan) const { return lastRecordOf(scan) == R::press(scan); }
    bool isUp(unsigned scan) const { return lastRecordOf(scan) == R::release(scan); }
    bool keyLetGo() {
        return ZuvTest::runEventsUntil([this] { return isUp(KEY_A); });
    }
};

struct sigaction handlerOf(int signal) {
    struct sigaction now = {};
    ::sigaction(signal, nullptr, &now);
    return now;
}

} // namespace

TEST_F(HeldKeysTest, TheKeyIsLetGoWhenItsHeadsetLeaves) {
    holdTheKey();
    api.pushUserRemoved(0);
    pump();
    EXPECT_TRUE(keyLetGo());
}

TEST_F(HeldKeysTest, TheKeyIsLetGoWhenTheEngineGoes) {
    holdTheKey();
    api.pushError("the receiver went");
    pump();
    EXPECT_TRUE(keyLetGo());
    EXPECT_EQ(ui().ZuvEngineStatusDisplay_label->text(), "Disconnected");
}

// Clearing the mappings also ends a hold the key thread is in, however long
// the key map asked it to be: the thread types again at once.
TEST_F(HeldKeysTest, ClearingTheMappingsEndsAHoldInProgress) {
    // Waits that take their time, so that a hold really holds the key thread.
    window.reset();
    InterruptibleSleeper realTime;
    window = std::make_unique<ZuvionControlPanel>(ControlPanelServices{
        api, prompts, files, clock, paths, nullptr, std::nullopt, keys.get(), &realTime});
    addHoldingMapping();
    window->show();
    holdTheKey();
    window->keyboardSimulator()->queueKeys("s", false, 100000000, 0); // a day on 's'
    ASSERT_TRUE(ZuvTest::runEventsUntil([this] { return isDown(KEY_S); }));
    window->on_actionClear_All_ZuvKeys_triggerd();
    EXPECT_TRUE(ZuvTest::runEventsUntil([this] { return isUp(KEY_A) && isUp(KEY_S); }));
    window->keyboardSimulator()->queueKeys("d", false, 0, 0);
    EXPECT_TRUE(ZuvTest::runEventsUntil([this] {
        const Records records = keys->records();
        return !records.empty() && records.back() == R::release(KEY_D);
    })) << "the key thread types no more";
    window.reset(); // before the waits it uses
}

// Each of the three signals closes the window through the event loop, which
// saves and lets go of the key; the handlers that were there come back when
// the signals' watcher goes.
TEST_F(HeldKeysTest, TermIntAndHupCloseTheWindowAndLetGoOfTheKey) {
    for (const int signal : QuitOnSignals::SIGNALS) {
        SCOPED_TRACE(signal);
        SetUp();
        holdTheKey();
        const struct sigaction before = handlerOf(signal);
        bool closed = false;
        {
            QuitOnSignals quit([&] { closed = window->close(); });
            ASSERT_TRUE(quit.isInstalled());
            ASSERT_EQ(::raise(signal), 0);
            ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return quit.received() == 1; }));
            EXPECT_TRUE(closed);
        }
        // As main() does once the event loop has ended.
        window.reset();
        EXPECT_EQ(keys->records().back(), R::release(KEY_A));
        const struct sigaction after = handlerOf(signal);
        EXPECT_EQ(after.sa_handler, before.sa_handler);
    }
}
