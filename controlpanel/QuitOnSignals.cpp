#include "controlpanel/QuitOnSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace Zuvion {

namespace {

// The writing end of the installed object's pair; -1 when none is installed.
std::atomic<int> signalWriter{-1};

// Async-signal-safe: one write of one byte, errno kept.
void writeSignal(int number) {
    const int saved = errno;
    const int fd = signalWriter.load();
    if (fd >= 0) {
        const char byte = static_cast<char>(number);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

QuitOnSignals::QuitOnSignals(std::function<void()> quit, QObject* parent)
    : QObject(parent), m_quit(std::move(quit)) {
    if (signalWriter.load() >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_pair) != 0)
        return;
    // The handler must never block on a full pair.
    ::fcntl(m_pair[0], F_SETFL, O_NONBLOCK);
    ::fcntl(m_pair[1], F_SETFL, O_NONBLOCK);
    signalWriter = m_pair[0];
    m_notifier = new QSocketNotifier(m_pair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitOnSignals::onSignal);
    struct sigaction action = {};
    action.sa_handler = writeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < SIGNAL_COUNT; ++i)
        ::sigaction(SIGNALS[i], &action, &m_before[i]);
    m_installed = true;
}

QuitOnSignals::~QuitOnSignals() {
    if (!m_installed)
        return;
    for (int i = 0; i < SIGNAL_COUNT; ++i)
        ::sigaction(SIGNALS[i], &m_before[i], nullptr);
    signalWriter = -1;
    delete m_notifier;
    ::close(m_pair[0]);
    ::close(m_pair[1]);
}

void QuitOnSignals::onSignal() {
    char byte = 0;
    while (::read(m_pair[1], &byte, 1) == 1) {
        ++m_received;
        if (m_received == 1) {
            if (m_quit)
                m_quit();
        } else {
            // Asked again while the first quit still runs (a question at
            // exit): no more waiting.
            QCoreApplication::exit(128 + byte);
        }
    }
}

} // namespace Zuvion
