#pragma once
// The keys a key sender has pressed and not yet released, so that it can let
// go of all of them when it stops. Not locked: its owner guards it.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Zuvion {

class HeldKeys {
public:
    // A key pressed twice is held once: one release lets it go.
    void pressed(uint16_t scan) {
        if (std::find(m_keys.begin(), m_keys.end(), scan) == m_keys.end())
            m_keys.push_back(scan);
    }
    void released(uint16_t scan) {
        m_keys.erase(std::remove(m_keys.begin(), m_keys.end(), scan), m_keys.end());
    }
    bool empty() const { return m_keys.empty(); }
    // Every held key, the last pressed first (the order to release them in);
    // afterwards none is held.
    std::vector<uint16_t> takeAll() {
        std::vector<uint16_t> keys(m_keys.rbegin(), m_keys.rend());
        m_keys.clear();
        return keys;
    }

private:
    std::vector<uint16_t> m_keys; // in press order
};

} // namespace Zuvion
