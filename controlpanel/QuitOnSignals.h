#pragma once
// SIGTERM, SIGINT and SIGHUP as an orderly quit. The handler only writes the
// signal's number to a socket pair; the event loop reads it and calls the
// owner's quit (the program closes its window: the profiles are saved, the
// key thread stops and lets go of every key it holds, and the event loop
// ends). A second signal while the first is handled ends the event loops at
// once. The handlers that were there before come back when the object goes.
//
// One object at a time; made, used and destroyed on the GUI thread.

#include <QObject>

#include <csignal>
#include <functional>

class QSocketNotifier;

namespace Zuvion {

class QuitOnSignals : public QObject {
    Q_OBJECT
public:
    static constexpr int SIGNAL_COUNT = 3;
    static constexpr int SIGNALS[SIGNAL_COUNT] = {SIGTERM, SIGINT, SIGHUP};

    explicit QuitOnSignals(std::function<void()> quit, QObject* parent = nullptr);
    ~QuitOnSignals() override;
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

    // Whether the handlers are in place (a socket pair could be made and no
    // other object holds them).
    bool isInstalled() const { return m_installed; }
    // How many of the signals have reached the event loop.
    int received() const { return m_received; }

private:
    void onSignal();

    std::function<void()> m_quit;
    int m_pair[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
    struct sigaction m_before[SIGNAL_COUNT];
    bool m_installed = false;
    int m_received = 0;
};

} // namespace Zuvion
