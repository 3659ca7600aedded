#include "platform/RecordingKeyInjector.h"

#include <chrono>

namespace Zuvion {

std::ostream& operator<<(std::ostream& out, const KeyRecord& record) {
    switch (record.kind) {
    case KeyRecord::Press:
        return out << "press 0x" << std::hex << record.value << std::dec;
    case KeyRecord::Release:
        return out << "release 0x" << std::hex << record.value << std::dec;
    case KeyRecord::Post:
        return out << "post 0x" << std::hex << record.value << std::dec << " to " << record.window;
    case KeyRecord::Sleep:
        return out << "sleep " << record.value << " ms";
    }
    return out << "?";
}

void RecordingKeyInjector::add(const KeyRecord& record) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_records.push_back(record);
    }
    m_added.notify_all();
}

void RecordingKeyInjector::press(uint16_t scan) {
    add(KeyRecord::press(scan));
}

void RecordingKeyInjector::release(uint16_t scan) {
    add(KeyRecord::release(scan));
}

WindowRef RecordingKeyInjector::findWindow(const std::string& title) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_windows.find(title);
    return it == m_windows.end() ? 0 : it->second;
}

void RecordingKeyInjector::postChar(WindowRef window, uint8_t latin1) {
    if (window != 0)
        add(KeyRecord::post(window, latin1));
}

bool RecordingKeyInjector::sleepMs(unsigned ms) {
    add(KeyRecord::sleep(ms));
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_cancelled;
}

void RecordingKeyInjector::cancel() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cancelled = true;
}

WindowRef RecordingKeyInjector::addWindow(const std::string& title) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_windows[title] = ++m_lastWindow;
    return m_lastWindow;
}

std::vector<KeyRecord> RecordingKeyInjector::records() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records;
}

std::vector<KeyRecord> RecordingKeyInjector::takeRecords() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<KeyRecord> fresh(m_records.begin() + static_cast<std::ptrdiff_t>(m_taken), m_records.end());
    m_taken = m_records.size();
    return fresh;
}

bool RecordingKeyInjector::waitForRecords(std::size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_added.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return m_records.size() >= count; });
}

} // namespace Zuvion
