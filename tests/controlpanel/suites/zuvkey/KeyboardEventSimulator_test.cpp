// The keyboard emulation against the recording stand-in: the key tables, the
// exact press, release and wait sequences, the job queue one tick at a time,
// and, on the real thread, one job per tick, stop() during a long job and a
// release that must wait for its press.

#include "controlpanel/suites/zuvkey/KeyboardEventSimulator.h"
#include "platform/RecordingKeyInjector.h"
#include "support/CoreApplication.h"
#include "support/DebugLines.h"
#include "support/EventLoop.h"

#include <QMetaObject>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

using namespace Zuvion;
using ZuvTest::DebugLines;
using R = KeyRecord;
using Records = std::vector<KeyRecord>;

namespace {

void tick(KeyboardEventSimulator& simulator) {
    ASSERT_TRUE(QMetaObject::invokeMethod(&simulator, "processKeyEvents", Qt::DirectConnection));
}

class KeyboardEventSimulatorTest : public ::testing::Test {
protected:
    RecordingKeyInjector keys;
    KeyboardEventSimulator simulator{keys, keys};
};

} // namespace

TEST(KeyTables, CharacterTableCoversPrintableAsciiAsOnAUsKeyboard) {
    struct Case {
        char c;
        uint16_t scan;
        bool shift;
    };
    const Case cases[] = {
        {'1', 0x02, false},
        {'!', 0x02, true},
        {'@', 0x03, true},
        {'0', 0x0B, false},
        {')', 0x0B, true},
        {'-', 0x0C, false},
        {'_', 0x0C, true},
        {'=', 0x0D, false},
        {'+', 0x0D, true},
        {'q', 0x10, false},
        {'P', 0x19, true},
        {'[', 0x1A, false},
        {'{', 0x1A, true},
        {']', 0x1B, false},
        {'}', 0x1B, true},
        {'a', 0x1E, false},
        {'L', 0x26, true},
        {';', 0x27, false},
        {':', 0x27, true},
        {'\'', 0x28, false},
        {'"', 0x28, true},
        {'`', 0x29, false},
        {'~', 0x29, true},
        {'\\', 0x2B, false},
        {'|', 0x2B, true},
        {'z', 0x2C, false},
        {'M', 0x32, true},
        {',', 0x33, false},
        {'<', 0x33, true},
        {'.', 0x34, false},
        {'>', 0x34, true},
        {'/', 0x35, false},
        {'?', 0x35, true},
        {' ', 0x39, false},
        // Outside the table nothing is typed: no stray key for a tab, a line
        // feed or a Latin-1 letter, and no Shift either.
        {'\t', 0, false},
        {'\n', 0, false},
        {'\0', 0, false},
        {'\x7f', 0, false},
        {'\xe9', 0, false},
        {'\xc9', 0, false},
        {'\xff', 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.c)));
        const ScanKey key = KeyboardEventSimulator::charToScanCode(c.c);
        EXPECT_EQ(key.scan, c.scan);
        EXPECT_EQ(key.shift, c.shift);
    }
    for (int c = 32; c <= 126; ++c)
        EXPECT_NE(KeyboardEventSimulator::charToScanCode(static_cast<char>(c)).scan, 0) << c;
    for (char c = 'a'; c <= 'z'; ++c) {
        const ScanKey lower = KeyboardEventSimulator::charToScanCode(c);
        const ScanKey upper = KeyboardEventSimulator::charToScanCode(static_cast<char>(c - 32));
        EXPECT_EQ(lower.scan, upper.scan);
        EXPECT_FALSE(lower.shift);
        EXPECT_TRUE(upper.shift);
    }
}

TEST(KeyTables, QtKeyTableNamesAndScanValues) {
    struct Case {
        int key;
        const char* name;
        uint16_t scan;
    };
    const Case cases[] = {
        {Qt::Key_Escape, "Esc", 0x01},
        {Qt::Key_Tab, "Tab", 0x0F},
        {Qt::Key_Backspace, "Backspace", 0x0E},
        {Qt::Key_Return, "Return", 0x1C},
        {Qt::Key_Enter, "Enter", 0x1C},
        {1, "Left Click", 0x040C},
        {Qt::Key_Insert, "Insert", 0xD2},
        {Qt::Key_Delete, "Delete", 0xD3},
        {Qt::Key_Pause, "Pause", 0xC5},
        {Qt::Key_Cancel, "Break", 0xC5},
        {Qt::Key_SysReq, "Sys Req", 0xB7},
        {Qt::Key_Home, "Home", 0xC7},
        {Qt::Key_End, "End", 0xCF},
        {Qt::Key_Left, "Left", 0xCB},
        {Qt::Key_Up, "Up", 0xC8},
        {Qt::Key_Right, "Right", 0xCD},
        {Qt::Key_Down, "Down", 0xD0},
        {Qt::Key_PageUp, "Page Up", 0xC9},
        {Qt::Key_PageDown, "Page Down", 0xD1},
        {Qt::Key_CapsLock, "Caps Lock", 0x3A},
        {Qt::Key_NumLock, "Num Lock", 0x45},
        {Qt::Key_ScrollLock, "Scroll Lock", 0x46},
        {Qt::Key_F1, "F1", 0x3B},
        {Qt::Key_F5, "F5", 0x3F},
        {Qt::Key_F10, "F10", 0x44},
        {Qt::Key_F11, "F11", 0x57},
        {Qt::Key_F12, "F12", 0x58},
        {Qt::Key_Menu, "Menu", 0xDD},
        {Qt::Key_VolumeDown, "Volumn Down", 0xAE},
        {Qt::Key_VolumeMute, "Volumn Mute", 0xA0},
        {Qt::Key_VolumeUp, "Volumn Up", 0xB0},
        {Qt::Key_MediaPlay, "Media Play/Pause", 0xA2},
        {Qt::Key_MediaStop, "Media Stop", 0xA4},
        {Qt::Key_MediaPrevious, "Media Previous", 0x90},
        {Qt::Key_MediaNext, "Media Next", 0x99},
        {Qt::Key_HomePage, "Home Page", 0xB2},
        {Qt::Key_Space, "Space", 0x39},
        {Qt::Key_Apostrophe, "'", 0x28},
        {Qt::Key_Comma, ",", 0x33},
        {Qt::Key_Minus, "-", 0x0C},
        {Qt::Key_Period, ".", 0x34},
        {Qt::Key_Slash, "/", 0x35},
        {Qt::Key_0, "0", 0x0B},
        {Qt::Key_1, "1", 0x02},
        {Qt::Key_9, "9", 0x0A},
        {Qt::Key_Semicolon, ";", 0x27},
        {Qt::Key_Equal, "=", 0x0D},
        {Qt::Key_A, "A", 0x1E},
        {Qt::Key_Q, "Q", 0x10},
        {Qt::Key_Z, "Z", 0x2C},
        {Qt::Key_BracketLeft, "[", 0x1A},
        {Qt::Key_Backslash, "\\", 0x2B},
        {Qt::Key_BracketRight, "]", 0x1B},
        {192, "`", 0x29},
        // Modifiers: a scan value, no name.
        {Qt::Key_Shift, "", 0x2A},
        {Qt::Key_Control, "", 0x1D},
        {Qt::Key_Alt, "", 0x38},
        {Qt::Key_Meta, "", 0xDB},
        // Not in the table.
        {Qt::Key_Print, "", 0},
        {Qt::Key_F13, "", 0},
        {Qt::Key_Exclam, "", 0},
        {0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(KeyboardEventSimulator::qtKeyName(c.key), QString::fromLatin1(c.name));
        EXPECT_EQ(KeyboardEventSimulator::qtKeyToScanCode(c.key), c.scan);
    }
}

TEST_F(KeyboardEventSimulatorTest, SequencesOfPressesReleasesAndWaits) {
    const QList<int> ctrlAltDel{Qt::Key_Control, Qt::Key_Alt, Qt::Key_Delete};
    struct Case {
        const char* what;
        std::function<void(KeyboardEventSimulator&)> act;
        Records expected;
    };
    const std::vector<Case> cases = {
        {"aB with hold 20 and delay 20",
         [](auto& s) { s.simulateKeys("aB", false, 20, 20); },
         {R::press(0x1E), R::sleep(20), R::release(0x1E), R::sleep(20), R::press(0x2A), R::press(0x30),
          R::sleep(20), R::release(0x2A), R::release(0x30), R::sleep(20)}},
        {"one held character is never released",
         [](auto& s) { s.simulateKeys("a", true, 20, 30); },
         {R::press(0x1E), R::sleep(30)}},
        {"two held characters are released as usual",
         [](auto& s) { s.simulateKeys("ab", true, 20, 30); },
         {R::press(0x1E), R::sleep(20), R::release(0x1E), R::sleep(30), R::press(0x30), R::sleep(20),
          R::release(0x30), R::sleep(30)}},
        {"hold and delay 0 never sleep",
         [](auto& s) { s.simulateKeys("a?", false, 0, 0); },
         {R::press(0x1E), R::release(0x1E), R::press(0x2A), R::press(0x35), R::release(0x2A),
          R::release(0x35)}},
        {"empty string", [](auto& s) { s.simulateKeys("", false, 20, 20); }, {}},
        {"a tab types nothing but keeps its time",
         [](auto& s) { s.simulateKeys("\t", false, 20, 20); },
         {R::press(0), R::sleep(20), R::release(0), R::sleep(20)}},
        {"a character outside Latin-1 types nothing",
         [](auto& s) { s.simulateKeys(QString(QChar(0x20AC)), false, 0, 0); },
         {R::press(0), R::release(0)}},
        {"Control+Alt+Delete",
         [&](auto& s) { s.simulateKeyCombo(ctrlAltDel, 20); },
         {R::press(0x1D), R::press(0x38), R::press(0xD3), R::sleep(20), R::release(0xD3), R::release(0x38),
          R::release(0x1D)}},
        {"Page Up, Page Down, Up, Down",
         [](auto& s) {
             for (int key : {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_Down})
                 s.simulateKeyCombo({key}, 0);
         },
         {R::press(0xC9), R::release(0xC9), R::press(0xD1), R::release(0xD1), R::press(0xC8),
          R::release(0xC8), R::press(0xD0), R::release(0xD0)}},
        {"a key outside the table sends scan value 0",
         [](auto& s) { s.simulateKeyCombo({Qt::Key_Print}, 0); },
         {R::press(0), R::release(0)}},
        {"empty combination", [](auto& s) { s.simulateKeyCombo({}, 20); }, {}},
        {"trigger and release a combination",
         [&](auto& s) {
             s.triggerKeyCombo(ctrlAltDel);
             s.releaseKeyCombo(ctrlAltDel);
         },
         {R::press(0x1D), R::press(0x38), R::press(0xD3), R::release(0xD3), R::release(0x38),
          R::release(0x1D)}},
        {"simulateKey with Shift",
         [](auto& s) { s.simulateKey('A', false, 20); },
         {R::press(0x2A), R::press(0x1E), R::sleep(20), R::release(0x2A), R::release(0x1E)}},
        {"simulateKey held", [](auto& s) { s.simulateKey('a', true, 20); }, {R::press(0x1E)}},
        {"trigger and release a key",
         [](auto& s) {
             s.triggerKey('}');
             s.releaseKey('}');
         },
         {R::press(0x2A), R::press(0x1B), R::release(0x2A), R::release(0x1B)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act(simulator);
        EXPECT_EQ(keys.takeRecords(), c.expected);
        simulator.releaseAllKeys();
        keys.takeRecords();
    }
}

TEST_F(KeyboardEventSimulatorTest, PostsUnsignedLatin1CodesToTheWindowWithThatTitle) {
    const WindowRef notepad = keys.addWindow("Notepad \xE2\x9C\x93");
    simulator.sendKeysToWindow(QString::fromUtf8("Notepad \xE2\x9C\x93"),
                               QString::fromUtf8("a\xC3\xA9\xC3\xBF"));
    simulator.sendKeyToWindow(QString::fromUtf8("Notepad \xE2\x9C\x93"), '\xe9');
    simulator.sendKeysToWindow(notepad, "Z");
    simulator.sendKeyToWindow(notepad, '!');
    EXPECT_EQ(keys.takeRecords(),
              (Records{R::post(notepad, 'a'), R::post(notepad, 0xE9), R::post(notepad, 0xFF),
                       R::post(notepad, 0xE9), R::post(notepad, 'Z'), R::post(notepad, '!')}));

    simulator.sendKeysToWindow(QStringLiteral("notepad \u2713"), "a"); // titles match exactly
    simulator.sendKeysToWindow(QStringLiteral("Notepad"), "a");
    simulator.sendKeyToWindow(QStringLiteral("Calculator"), 'a');
    simulator.sendKeysToWindow(WindowRef(0), "abc");
    simulator.sendKeyToWindow(WindowRef(0), 'a');
    EXPECT_TRUE(keys.takeRecords().empty());
}

TEST_F(KeyboardEventSimulatorTest, WaitsOnAnotherThreadAreFlaggedInTheDebugOutput) {
    DebugLines debug;
    simulator.simulateKeys("ab", false, 20, 20);
    simulator.simulateKey('a', false, 20);
    simulator.simulateKeyCombo({Qt::Key_A}, 20);
    simulator.simulateKeys("ab", false, 0, 0); // no wait, no warning
    const QString key = "Warning: KeyboardEventSimulator::simulateKey() is blocking another thread!";
    const QString keys = "Warning: KeyboardEventSimulator::simulateKeys() is blocking another thread!";
    const QString combo = "Warning: KeyboardEventSimulator::simulateKeyCombo() is blocking another thread!";
    EXPECT_EQ(debug.lines(), (QStringList{key, keys, key, keys, key, combo}));
}

TEST_F(KeyboardEventSimulatorTest, QueuedJobsCarryTheirSettings) {
    EXPECT_TRUE(simulator.queueKeys("xy", true, 15, 25));
    EXPECT_TRUE(simulator.queueKeyCombo({Qt::Key_Control, Qt::Key_C}, 35));
    EXPECT_EQ(simulator.queuedJobs(), 2);

    std::unique_ptr<KeyEvent> first = simulator.dequeue();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, KeyEvent::KeyString);
    EXPECT_TRUE(first->holdKey);
    EXPECT_EQ(first->holdTime, 15u);
    EXPECT_EQ(first->triggerDelayTime, 25u);
    EXPECT_EQ(first->keys, "xy");
    EXPECT_TRUE(first->keyCombo.isEmpty());

    std::unique_ptr<KeyEvent> second = simulator.dequeue();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->kind, KeyEvent::KeyCombo);
    EXPECT_FALSE(second->holdKey);
    EXPECT_EQ(second->holdTime, 35u);
    EXPECT_EQ(second->triggerDelayTime, 20u);
    EXPECT_TRUE(second->keys.isEmpty());
    EXPECT_EQ(second->keyCombo, (QList<int>{Qt::Key_Control, Qt::Key_C}));

    EXPECT_FALSE(simulator.dequeue());
    EXPECT_TRUE(keys.records().empty()); // queueing types nothing
}

TEST_F(KeyboardEventSimulatorTest, EachTickPerformsOneJobInQueueOrder) {
    simulator.queueKeys("a", false, 20, 20);
    simulator.queueKeyCombo({Qt::Key_Alt, Qt::Key_F4}, 20);
    auto unknown = std::make_unique<KeyEvent>();
    unknown->kind = 7; // does nothing
    unknown->keys = "z";
    simulator.enqueue(std::move(unknown));

    tick(simulator);
    EXPECT_EQ(keys.takeRecords(), (Records{R::press(0x1E), R::sleep(20), R::release(0x1E), R::sleep(20)}));
    tick(simulator);
    EXPECT_EQ(keys.takeRecords(),
              (Records{R::press(0x38), R::press(0x3E), R::sleep(20), R::release(0x3E), R::release(0x38)}));
    tick(simulator);
    tick(simulator);
    EXPECT_TRUE(keys.takeRecords().empty());
    EXPECT_EQ(simulator.queuedJobs(), 0);
}

TEST_F(KeyboardEventSimulatorTest, AFullQueueDropsNewJobs) {
    DebugLines debug;
    for (int i = 0; i < KeyboardEventSimulator::MAX_QUEUED_JOBS; ++i)
        ASSERT_TRUE(simulator.queueKeys("a", false, 0, 0));
    EXPECT_FALSE(simulator.queueKeys("b", false, 0, 0));
    EXPECT_FALSE(simulator.queueKeyCombo({Qt::Key_B}, 0));
    EXPECT_EQ(simulator.queuedJobs(), KeyboardEventSimulator::MAX_QUEUED_JOBS);
    EXPECT_EQ(debug.lines().size(), 1); // rate-limited

    tick(simulator);
    EXPECT_TRUE(simulator.queueKeys("c", false, 0, 0));
    keys.takeRecords();
    while (simulator.queuedJobs() > 1)
        tick(simulator);
    tick(simulator);
    EXPECT_EQ(keys.takeRecords().back(), R::release(0x2E)); // "c" came last; no "b" was typed
}

TEST_F(KeyboardEventSimulatorTest, HeldKeysAreLetGoWhenAskedAndOnDestruction) {
    simulator.triggerKey('A');
    simulator.simulateKeys("x", true, 0, 0);
    simulator.triggerKeyCombo({Qt::Key_Control});
    keys.takeRecords();
    simulator.releaseAllKeys();
    EXPECT_EQ(keys.takeRecords(),
              (Records{R::release(0x1D), R::release(0x2D), R::release(0x1E), R::release(0x2A)}));
    simulator.releaseAllKeys();
    EXPECT_TRUE(keys.takeRecords().empty());

    {
        KeyboardEventSimulator scoped(keys, keys);
        scoped.triggerKey('q');
        scoped.simulateKey('w', false, 0); // released already
    }
    EXPECT_EQ(keys.takeRecords(),
              (Records{R::press(0x10), R::press(0x11), R::release(0x11), R::release(0x10)}));
}

// --- The real thread ---

namespace {

// A sleeper that lets waits pass only when the test allows them.
class GateSleeper final : public Sleeper {
public:
    bool sleepMs(unsigned) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_allowed > 0 || m_cancelled; });
        --m_waiting;
        if (m_cancelled)
            return false;
        --m_allowed;
        return true;
    }
    void cancel() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cancelled = true;
        m_changed.notify_all();
    }
    void allow(int waits) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_allowed += waits;
        m_changed.notify_all();
    }
    bool waitUntilBlocked(int timeoutMs) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [this] { return m_waiting > 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_allowed = 0;
    int m_waiting = 0;
    bool m_cancelled = false;
};

// Remembers when each key went down.
class TimingInjector final : public KeyInjector {
public:
    void press(uint16_t scan) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_presses.push_back({scan, std::chrono::steady_clock::now()});
        m_pressed.notify_all();
    }
    void release(uint16_t) override {}
    WindowRef findWindow(const std::string&) override { return 0; }
    void postChar(WindowRef, uint8_t) override {}

    struct Press {
        uint16_t scan;
        std::chrono::steady_clock::time_point at;
    };
    std::vector<Press> waitForPresses(std::size_t count, int timeoutMs) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_pressed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return m_presses.size() >= count; });
        return m_presses;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_pressed;
    std::vector<Press> m_presses;
};

class SimulatorThreadTest : public ::testing::Test {
protected:
    // Starts the simulator on 'h' held down, then "ab" whose hold of 'a'
    // lasts holdMs, then 'c' behind it; true once 'h' and 'a' are down.
    static bool startDuringALongHold(KeyboardEventSimulator& simulator, RecordingKeyInjector& keys,
                                     unsigned int holdMs, unsigned int delayMs) {
        simulator.queueKeys("h", true, 0, 0);
        simulator.queueKeys("ab", false, holdMs, delayMs);
        simulator.queueKeys("c", false, 0, 0);
        simulator.start();
        return keys.waitForRecords(2, 20000);
    }

    ZuvTest::CoreApplication app;
};

} // namespace

TEST_F(SimulatorThreadTest, PerformsOneJobPerTimerTick) {
    TimingInjector keys;
    InterruptibleSleeper sleeper;
    KeyboardEventSimulator simulator(keys, sleeper);
    const QString letters = "asdfg";
    for (QChar letter : letters)
        simulator.queueKeys(QString(letter), false, 0, 0);
    const auto started = std::chrono::steady_clock::now();
    simulator.start();
    const auto presses = keys.waitForPresses(letters.size(), 20000);
    simulator.stop();
    ASSERT_TRUE(simulator.wait(20000));

    ASSERT_EQ(presses.size(), static_cast<std::size_t>(letters.size()));
    for (int i = 0; i < letters.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(presses[i].scan, KeyboardEventSimulator::charToScanCode(letters[i].toLatin1()).scan);
        // Job i needs tick i + 1 of its own; a tick never comes before its
        // time (a coarse timer at most 5 % early), however late others are.
        EXPECT_GE(presses[i].at - started, (i + 1) * std::chrono::microseconds(9000));
    }
    const auto span = presses.back().at - presses.front().at;
    RecordProperty("press_span_us",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(span).count()));
}

TEST_F(SimulatorThreadTest, StopCutsALongJobShortAndLetsGoOfEveryKey) {
    RecordingKeyInjector keys;
    InterruptibleSleeper sleeper;
    KeyboardEventSimulator simulator(keys, sleeper);
    ASSERT_TRUE(startDuringALongHold(simulator, keys, 60000, 20)); // a minute of hold on 'a'

    const auto start = std::chrono::steady_clock::now();
    simulator.stop();
    ASSERT_TRUE(simulator.wait(20000)) << "the hold is cut short";
    const auto took = std::chrono::steady_clock::now() - start;
    RecordProperty("stop_us",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
    EXPECT_EQ(keys.records(), (Records{R::press(0x23), R::press(0x1E), R::release(0x1E), R::release(0x23)}));
}

// Clearing the mappings (or losing the engine) ends what is being typed:
// the queued jobs go, a long hold in progress is cut short, every key is let
// go, and the thread then types the next job as usual.
TEST_F(SimulatorThreadTest, CancellingEndsARunningHoldAndTheQueueButNotTheThread) {
    RecordingKeyInjector keys;
    InterruptibleSleeper sleeper;
    KeyboardEventSimulator simulator(keys, sleeper);
    ASSERT_TRUE(startDuringALongHold(simulator, keys, 100000000, 0)); // a day of hold on 'a'

    simulator.cancelJobs();
    EXPECT_LE(simulator.queuedJobs(), 1) << "at most the release behind the running job";
    simulator.queueKeys("d", false, 0, 0);
    // The cut hold ends its job, so 'd' comes; both held keys were let go
    // by then (the release of 'a' may come twice: at once, and as the cut
    // job lets go of its key), and 'c' was never typed.
    ASSERT_TRUE(keys.waitForRecords(6, 20000)) << "the hold on 'a' is not cut short";
    ZuvTest::waitWithoutEvents([&] { return keys.records().back() == R::release(0x20); });
    const Records records = keys.records();
    EXPECT_EQ(records.back(), R::release(0x20));
    EXPECT_EQ(std::vector<KeyRecord>(records.begin(), records.begin() + 2),
              (Records{R::press(0x23), R::press(0x1E)}));
    const auto press = std::find(records.begin(), records.end(), R::press(0x20));
    ASSERT_NE(press, records.end());
    EXPECT_NE(std::find(records.begin(), press, R::release(0x23)), press) << "'h' was let go first";
    EXPECT_NE(std::find(records.begin(), press, R::release(0x1E)), press) << "'a' was let go first";
    EXPECT_EQ(std::find(records.begin(), records.end(), R::press(0x2E)), records.end()) << "'c' was dropped";
    EXPECT_TRUE(simulator.isRunning());
    simulator.stop();
    ASSERT_TRUE(simulator.wait(20000));
}

TEST_F(SimulatorThreadTest, StopBeforeTheLoopStartsStillEndsTheThread) {
    RecordingKeyInjector keys;
    KeyboardEventSimulator simulator(keys, keys);
    simulator.queueKeys("a", false, 0, 0);
    simulator.stop();
    simulator.start();
    EXPECT_TRUE(simulator.wait(20000));
    EXPECT_TRUE(keys.records().empty());
}

TEST_F(SimulatorThreadTest, AReleaseFromTheGuiThreadWaitsForTheQueuedPress) {
    RecordingKeyInjector keys;
    GateSleeper gate;
    KeyboardEventSimulator simulator(keys, gate);
    simulator.queueKeys("x", false, 5, 0); // holds the thread in its wait
    simulator.start();
    ASSERT_TRUE(gate.waitUntilBlocked(20000));

    simulator.queueKeys("a", true, 0, 0); // a held key, still queued
    simulator.queueKeys("s", false, 0, 0);
    simulator.releaseKey('a'); // must come after the press of 'a'
    simulator.releaseKey('a'); // asked again: still one release job
    simulator.releaseKey('q'); // no job presses 'q': at once
    EXPECT_EQ(simulator.queuedJobs(), 3);
    EXPECT_EQ(keys.records(), (Records{R::press(0x2D), R::release(0x10)}));

    gate.allow(1);
    ASSERT_TRUE(keys.waitForRecords(7, 20000));
    EXPECT_EQ(keys.records(), (Records{R::press(0x2D), R::release(0x10), R::release(0x2D), R::press(0x1E),
                                       R::release(0x1E), R::press(0x1F), R::release(0x1F)}));

    // A running job that has yet to press the key: the release queues first.
    simulator.queueKeys("kd", false, 0, 7);
    ASSERT_TRUE(gate.waitUntilBlocked(20000)); // in the wait after 'k'
    simulator.releaseKey('d');
    simulator.releaseKey('d');
    EXPECT_EQ(simulator.queuedJobs(), 1);
    gate.allow(2);
    ASSERT_TRUE(keys.waitForRecords(12, 20000));
    const Records all = keys.records();
    EXPECT_EQ(Records(all.begin() + 7, all.end()), (Records{R::press(0x25), R::release(0x25), R::press(0x20),
                                                            R::release(0x20), R::release(0x20)}));

    simulator.stop();
    ASSERT_TRUE(simulator.wait(20000));
}
