#pragma once
// A pseudo-terminal pair for tests of the real serial-bridge backend: the
// far side (the master) stands in for the bridge, the near side (the slave
// node) is opened as its port.

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace ZuvTest {

class PseudoTerminal {
public:
    PseudoTerminal() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            throw std::runtime_error("no pseudo-terminal");
        m_slave = ::ptsname(m_master);
    }
    ~PseudoTerminal() { closeFarSide(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& nearSide() const { return m_slave; }

    void send(const std::vector<uint8_t>& bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.data() + at, bytes.size() - at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw std::runtime_error("cannot write to the pseudo-terminal");
            at += std::size_t(n);
        }
    }

    // What the near side wrote, waiting up to timeoutMs for the first byte.
    std::vector<uint8_t> receive(int timeoutMs) {
        std::vector<uint8_t> bytes(256);
        const int flags = ::fcntl(m_master, F_GETFL);
        ::fcntl(m_master, F_SETFL, flags | O_NONBLOCK);
        ssize_t n = -1;
        for (int waited = 0; waited <= timeoutMs && n <= 0; waited += 5) {
            n = ::read(m_master, bytes.data(), bytes.size());
            if (n <= 0)
                ::usleep(5000);
        }
        ::fcntl(m_master, F_SETFL, flags);
        bytes.resize(n > 0 ? std::size_t(n) : 0);
        return bytes;
    }

    void closeFarSide() {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

private:
    int m_master = -1;
    std::string m_slave;
};

} // namespace ZuvTest
