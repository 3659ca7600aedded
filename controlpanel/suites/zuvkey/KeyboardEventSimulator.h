#pragma once
// ZuvKey's keyboard emulation: a thread that types queued key jobs into
// whatever window has the focus, one job per 10 ms tick, plus immediate slots
// for single keys, key strings, combinations and characters posted to a
// window found by its title, and the two key tables (characters and Qt keys
// to PC scan codes, set 1).
//
// Threads: queueKeys and queueKeyCombo are for the GUI thread and only
// append a job; the jobs run on the simulator's own thread. The immediate
// slots run on the caller's thread and sleep there for hold and delay times
// (a debug line warns when that thread is not the simulator's). Keys go out
// through a KeyInjector and every wait through a Sleeper, so tests can
// record both.
//
// Key strings are typed as the keys of a US keyboard: under another layout
// the same keys type that layout's characters.
//
// Every key it presses is remembered until released: stop() or the end of
// the thread, releaseAllKeys() and the destructor let go of what is left, so
// no key stays down after the program ends.

#include "platform/HeldKeys.h"
#include "platform/KeyInjector.h"
#include "platform/Sleeper.h"

#include <QList>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace Zuvion {

// One queued key job.
struct KeyEvent {
    enum Kind : int {
        KeyString = 0,
        KeyCombo = 1,
        // Lets go of the first character of `keys`: a release that must not
        // overtake a queued press of the same key (see releaseKey).
        KeyRelease = 2,
        // Lets go of every key held, after the job that was running when the
        // jobs were cancelled (see cancelJobs).
        ReleaseAll = 3,
    };
    int kind = KeyString;
    bool holdKey = false;          // key string only: keep a single key pressed
    unsigned holdTime = 0;         // ms each key (or the whole combination) stays pressed
    unsigned triggerDelayTime = 0; // key string: ms of pause after each character
    QString keys;                  // the characters to type (empty for a combination)
    QList<int> keyCombo;           // Qt key codes pressed together, in press order
};

// The key that types a character on a US keyboard.
struct ScanKey {
    uint16_t scan = 0; // 0: no key types it
    bool shift = false;
};

class KeyboardEventSimulator : public QThread {
    Q_OBJECT
public:
    // Jobs beyond this many queued ones are dropped, so a mapping that fires
    // faster than its keys are typed cannot grow the queue without end.
    static constexpr int MAX_QUEUED_JOBS = 1000;
    static constexpr int TICK_MS = 10;

    // Types through the X backend of this process's display.
    explicit KeyboardEventSimulator(QObject* parent = nullptr);
    // Types through `injector` and waits through `sleeper`; both must outlive
    // the simulator.
    KeyboardEventSimulator(KeyInjector& injector, Sleeper& sleeper, QObject* parent = nullptr);
    // Stops the thread if it runs, drops the queued jobs and lets go of every
    // key still held.
    ~KeyboardEventSimulator() override;

    // The character table: `c` is lower-cased first and an upper-case letter
    // always needs Shift. Covers the printable ASCII range; any other
    // character gives scan code 0, a key that sends nothing.
    static ScanKey charToScanCode(char c);
    // The Qt key table: the display name ("" for a key not in it) and the
    // scan value (0 for a key not in it). Modifiers have values but no names.
    static QString qtKeyName(int key);
    static uint16_t qtKeyToScanCode(int key);

    // GUI thread: each appends one job and returns at once. False when the
    // queue was full and the job was dropped.
    bool queueKeys(const QString& keys, bool holdKey, unsigned holdTime, unsigned triggerDelayTime);
    bool queueKeyCombo(const QList<int>& keyCombo, unsigned holdTime);
    // The two locked queue operations. enqueue takes the job; dequeue gives
    // the first one (null when none) to the caller.
    bool enqueue(std::unique_ptr<KeyEvent> job);
    std::unique_ptr<KeyEvent> dequeue();
    int queuedJobs() const;

    // In place of quit(), from any thread: the current wait is cut short, the
    // rest of the running job and all queued jobs are dropped, the loop ends
    // within one tick and the held keys are let go as the thread ends. Final:
    // the sleeps of this simulator return at once from then on. Call wait()
    // to join.
    void stop();
    // Lets go of every key this simulator holds, the last pressed first.
    void releaseAllKeys();
    // From any thread, when the mappings go or the engine goes: the queued
    // jobs are dropped, the running job's wait is cut short (the rest of it
    // is dropped), and every held key is let go, now and once more after the
    // running job, which may press a key before it sees the cut. Unlike
    // stop(), the thread goes on taking new jobs.
    void cancelJobs();

public slots:
    void simulateKey(char keychar, bool holdKey = false, unsigned holdTime = 20);
    void triggerKey(char keychar);
    // From another thread while a queued or running job presses the same key,
    // the release is queued right behind that job (else it could come before
    // the press and leave the key down); otherwise it happens at once.
    void releaseKey(char keychar);
    void simulateKeys(const QString& keys, bool holdKey = false, unsigned holdTime = 20,
                      unsigned triggerDelayTime = 20);
    void simulateKeyCombo(const QList<int>& keyCombo, unsigned holdTime = 20);
    void triggerKeyCombo(const QList<int>& keyCombo);
    void releaseKeyCombo(const QList<int>& keyCombo);
    // Posting: each character as its unsigned Latin-1 code, no hold and no
    // delay; nothing for window 0 or a title that names no window.
    void sendKeyToWindow(WindowRef windowHandle, char key);
    void sendKeysToWindow(WindowRef windowHandle, const QString& keys);
    void sendKeyToWindow(const QString& windowTitle, char key);
    void sendKeysToWindow(const QString& windowTitle, const QString& keys);

protected:
    void run() override;

private slots:
    // The timer's slot: performs at most one queued job.
    void processKeyEvents();

private:
    void perform(const KeyEvent& job);
    void pressScan(uint16_t scan);
    void releaseScan(uint16_t scan);
    void releaseNow(char keychar);
    // Warns when a hold or delay wait is about to block another thread, then
    // waits. False when stop() cut the wait short.
    bool sleepFor(unsigned ms, const char* function);
    // Whether the job presses this key. Under queueMutex.
    static bool presses(const KeyEvent& job, uint16_t scan);
    bool deferRelease(char keychar);

    KeyInjector& m_injector;
    std::unique_ptr<Sleeper> m_ownSleeper; // the real one, when none was given
    Sleeper& m_sleeper;
    std::atomic<bool> m_stopping{false};
    // Counts cancelJobs calls; a job whose count changed while it ran stops.
    std::atomic<unsigned long> m_cancellations{0};
    unsigned long m_runningCancellations = 0; // the simulator's thread only

    mutable std::mutex queueMutex;               // held for one queue operation only, never while typing
    std::deque<std::unique_ptr<KeyEvent>> queue; // guarded by queueMutex; first in, first out
    const KeyEvent* m_running = nullptr;         // the job being performed; guarded by queueMutex
    int m_dropped = 0;                           // jobs dropped on a full queue; guarded by queueMutex
    int64_t m_lastDropReportMs = -1;             // guarded by queueMutex

    std::mutex m_heldMutex; // held around each press or release, so the set follows the injector
    HeldKeys m_held;        // guarded by m_heldMutex
};

} // namespace Zuvion
