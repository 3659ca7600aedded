#include "platform/TtySerialBridgeBackend.h"

#include "foundation/Log.h"
#include "foundation/ZuvThread.h"
#include "platform/SerialChunkQueue.h"
#include "platform/TtyLine.h"
#include "platform/UdevMonitor.h"

#include <libudev.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace Zuvion {

namespace {

// A USB id as sysfs writes it: four hexadecimal digits.
bool parseUsbId(const char* text, uint16_t& id) {
    if (!text || !*text)
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 16);
    if (errno != 0 || end == text || (*end != '\0' && *end != '\n') || value > 0xFFFF)
        return false;
    id = uint16_t(value);
    return true;
}

std::string textOf(const char* text) {
    return text ? std::string(text) : std::string();
}

// What ends the reader: the line hung up or the device went away.
bool meansLost(int error) {
    return error == EIO || error == ENODEV || error == ENXIO;
}

class TtyPort;

// Moves received bytes into the port's queue until the port is lost or
// the owner stops it.
class TtyReader : public ZuvThread {
public:
    explicit TtyReader(TtyPort& port) : ZuvThread("TTYR", false, false), m_port(port) {}
    ~TtyReader() override { wait(); }

protected:
    void run() override;

private:
    TtyPort& m_port;
};

class TtyPort : public SerialBridgePort {
public:
    TtyPort(int fd, int stopFd, std::string linkName, std::size_t chunkSize, std::size_t chunkCount)
        : m_fd(fd), m_stopFd(stopFd), m_linkName(std::move(linkName)),
          m_queue(chunkSize, chunkSize * std::max<std::size_t>(chunkCount, 1)), m_buffer(m_queue.chunkSize()),
          m_reader(*this) {
        m_reader.start();
    }

    ~TtyPort() override {
        const uint64_t one = 1;
        if (::write(m_stopFd, &one, sizeof one) != ssize_t(sizeof one))
            logMessage(LOG_ERROR, "TtySerialBridge: cannot stop the reader of %s", m_linkName.c_str());
        m_reader.wait();
        ::close(m_stopFd);
        ::close(m_fd);
    }

    bool setBaudRate(int baud) override {
        int readBack = 0;
        if (!setLineRate(m_fd, baud, readBack)) {
            logMessage(LOG_INFO, "TtySerialBridge: %s refuses %d baud: %s", m_linkName.c_str(), baud,
                       std::strerror(errno));
            return false;
        }
        m_baud = readBack;
        logMessage(LOG_INFO, "TtySerialBridge: %s set to %d baud, reads back %d baud", m_linkName.c_str(),
                   baud, readBack);
        return true;
    }

    int baudRate() const override { return m_baud; }

    bool setFlowControl(const SerialFlowControl& settings) override {
        if (std::any_of(settings.begin(), settings.end(), [](uint8_t b) { return b != 0; })) {
            logMessage(LOG_DEBUG, "TtySerialBridge: only no flow control is supported");
            return false;
        }
        return setNoFlowControl(m_fd);
    }

    bool setTimeouts(int readTimeoutMs, int writeTimeoutMs) override {
        if (readTimeoutMs < 0 || writeTimeoutMs < 0)
            return false;
        m_writeTimeoutMs = writeTimeoutMs;
        return true;
    }

    bool flush() override {
        if (::tcflush(m_fd, TCIOFLUSH) != 0)
            return false;
        m_queue.clear();
        return true;
    }

    SerialReadStatus read(SerialChunks& chunks, int timeoutMs, std::size_t maxChunks) override {
        return m_queue.take(chunks, timeoutMs, maxChunks);
    }

    SerialWriteStatus writeByte(uint8_t byte) override {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_writeTimeoutMs);
        for (;;) {
            const ssize_t n = ::write(m_fd, &byte, 1);
            if (n == 1)
                return SerialWriteStatus::Written;
            const int error = n < 0 ? errno : EAGAIN;
            if (error == EINTR)
                continue;
            if (meansLost(error)) {
                m_queue.markLost();
                return SerialWriteStatus::Lost;
            }
            if (error != EAGAIN)
                return SerialWriteStatus::Failed;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            pollfd writable{m_fd, POLLOUT, 0};
            if (left <= 0 || ::poll(&writable, 1, int(left)) <= 0)
                return SerialWriteStatus::Failed;
        }
    }

    bool isLost() const override { return m_queue.isLost(); }
    uint64_t droppedBytes() const override { return m_queue.dropped(); }

    // The reader's side: waits for bytes or the stop signal and queues what
    // came. False once the port is lost or stopped.
    bool readOnce() {
        pollfd waiting[2] = {{m_fd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        if (::poll(waiting, 2, -1) < 0)
            return errno == EINTR;
        if (waiting[1].revents)
            return false;
        const ssize_t n = ::read(m_fd, m_buffer.data(), m_buffer.size());
        if (n > 0) {
            m_queue.push(m_buffer.data(), std::size_t(n));
            return true;
        }
        const int error = n < 0 ? errno : 0;
        // Nothing to take while the line still stands: wait again.
        if ((error == EINTR || error == EAGAIN) && !(waiting[0].revents & (POLLHUP | POLLERR | POLLNVAL)))
            return true;
        if (n < 0 && !meansLost(error) && error != EAGAIN)
            logMessage(LOG_WARNING, "TtySerialBridge: reading %s failed: %s", m_linkName.c_str(),
                       std::strerror(error));
        m_queue.markLost();
        return false;
    }

private:
    const int m_fd;
    const int m_stopFd; // an eventfd that wakes the reader to stop
    const std::string m_linkName;
    int m_baud = 0;
    int m_writeTimeoutMs = 1000;
    SerialChunkQueue m_queue;
    std::vector<uint8_t> m_buffer; // the reader's
    TtyReader m_reader;            // last: stopped before the rest goes
};

void TtyReader::run() {
    while (m_port.readOnce()) {
    }
}

class TtyMonitor : public SerialBridgeChangeMonitor {
public:
    explicit TtyMonitor(std::unique_ptr<UdevMonitor> monitor) : m_monitor(std::move(monitor)) {}
    bool changed() override { return !m_monitor->poll().empty(); }

private:
    std::unique_ptr<UdevMonitor> m_monitor;
};

// The bridge behind one tty device, or false when the tty has no USB parent.
bool bridgeOf(udev_device* tty, SerialBridgeInfo& info) {
    const char* node = udev_device_get_devnode(tty);
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(tty, "usb", "usb_device");
    if (!node || !usb)
        return false;
    info.linkName = node;
    info.serialNumber = textOf(udev_device_get_sysattr_value(usb, "serial"));
    info.description = textOf(udev_device_get_sysattr_value(usb, "product"));
    info.complete = parseUsbId(udev_device_get_sysattr_value(usb, "idVendor"), info.vendorId) &&
                    parseUsbId(udev_device_get_sysattr_value(usb, "idProduct"), info.productId);
    return true;
}

} // namespace

std::vector<SerialBridgeInfo> TtySerialBridgeBackend::enumerate() {
    std::vector<SerialBridgeInfo> found;
    udev* context = udev_new();
    if (!context)
        return found;
    udev_enumerate* listing = udev_enumerate_new(context);
    if (listing && udev_enumerate_add_match_subsystem(listing, "tty") >= 0 &&
        udev_enumerate_scan_devices(listing) >= 0) {
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(listing)) {
            udev_device* tty = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
            if (!tty)
                continue;
            SerialBridgeInfo info;
            if (bridgeOf(tty, info))
                found.push_back(std::move(info));
            udev_device_unref(tty);
        }
    }
    if (listing)
        udev_enumerate_unref(listing);
    udev_unref(context);
    std::sort(found.begin(), found.end(),
              [](const SerialBridgeInfo& a, const SerialBridgeInfo& b) { return a.linkName < b.linkName; });
    return found;
}

std::unique_ptr<SerialBridgePort>
TtySerialBridgeBackend::open(const std::string& linkName, std::size_t chunkSize, std::size_t chunkCount) {
    const int fd = ::open(linkName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        logMessage(LOG_DEBUG, "TtySerialBridge: cannot open %s: %s", linkName.c_str(), std::strerror(errno));
        return nullptr;
    }
    const char* refusal = nullptr;
    if (!::isatty(fd))
        refusal = "not a terminal";
    else if (::ioctl(fd, TIOCEXCL) != 0)
        refusal = "cannot be held exclusively";
    else if (!setRawLine(fd))
        refusal = "refuses raw 8N1";
    int stopFd = -1;
    if (!refusal && (stopFd = ::eventfd(0, EFD_CLOEXEC)) < 0)
        refusal = "no event descriptor for its reader";
    if (refusal) {
        logMessage(LOG_DEBUG, "TtySerialBridge: %s %s", linkName.c_str(), refusal);
        ::close(fd);
        return nullptr;
    }
    try {
        return std::make_unique<TtyPort>(fd, stopFd, linkName, chunkSize, chunkCount);
    } catch (...) {
        ::close(stopFd);
        ::close(fd);
        throw;
    }
}

std::unique_ptr<SerialBridgeChangeMonitor> TtySerialBridgeBackend::monitorChanges() {
    std::unique_ptr<UdevMonitor> monitor = UdevMonitor::watch("tty");
    return monitor ? std::make_unique<TtyMonitor>(std::move(monitor)) : nullptr;
}

} // namespace Zuvion
