#pragma once
// The stand-in for the key-injection layer that tests drive: it records every
// press, release, posted character and requested wait in one ordered list,
// and spends no time on the waits. Windows exist only once a test adds them.
// Safe to use from several threads at once.

#include "platform/KeyInjector.h"
#include "platform/Sleeper.h"

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace Zuvion {

struct KeyRecord {
    enum Kind { Press, Release, Post, Sleep };
    Kind kind = Press;
    unsigned value = 0;   // the scan code, the posted Latin-1 code or the milliseconds
    WindowRef window = 0; // Post only

    static KeyRecord press(unsigned scan) { return {Press, scan, 0}; }
    static KeyRecord release(unsigned scan) { return {Release, scan, 0}; }
    static KeyRecord post(WindowRef window, unsigned latin1) { return {Post, latin1, window}; }
    static KeyRecord sleep(unsigned ms) { return {Sleep, ms, 0}; }

    bool operator==(const KeyRecord& other) const {
        return kind == other.kind && value == other.value && window == other.window;
    }
};

std::ostream& operator<<(std::ostream& out, const KeyRecord& record);

class RecordingKeyInjector final : public KeyInjector, public Sleeper {
public:
    void press(uint16_t scan) override;
    void release(uint16_t scan) override;
    WindowRef findWindow(const std::string& title) override;
    void postChar(WindowRef window, uint8_t latin1) override;

    // Records the wait and returns at once; false once cancelled (the wait is
    // still recorded, as it was asked for).
    bool sleepMs(unsigned ms) override;
    void cancel() override;

    // A window with that title; findWindow then answers it. Ids count from 1.
    WindowRef addWindow(const std::string& title);

    std::vector<KeyRecord> records() const;
    // The records made since the last call.
    std::vector<KeyRecord> takeRecords();
    // Waits until `count` records exist; false after timeoutMs without them.
    bool waitForRecords(std::size_t count, int timeoutMs) const;

private:
    void add(const KeyRecord& record);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_added;    // notified on every record
    std::vector<KeyRecord> m_records;           // guarded by m_mutex
    std::size_t m_taken = 0;                    // records handed out by takeRecords; guarded by m_mutex
    std::map<std::string, WindowRef> m_windows; // guarded by m_mutex
    WindowRef m_lastWindow = 0;                 // guarded by m_mutex
    bool m_cancelled = false;                   // guarded by m_mutex
};

} // namespace Zuvion
