#pragma once
// One host name looked up on a thread of its own, so that a name server
// that does not answer never holds the GUI: the answer comes back as a
// signal on the thread that made the lookup, or, when none came within the
// limit, a plain error. A lookup that is dropped (its object deleted) or
// runs out of time leaves its thread to end by itself, its answer going
// nowhere; at most MAX_THREADS such threads run at once, so that a name
// server that never answers cannot gather threads.
//
// Threads: made, started and deleted on one thread that runs an event loop;
// the resolver runs on the lookup's own thread.

#include "platform/HostNames.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

class QTimer;

namespace Zuvion {

class HostLookup : public QObject {
    Q_OBJECT
public:
    // Blocks until it has the answer; called on the lookup's thread.
    using Resolver = std::function<HostNameAnswer(const std::string& name)>;

    // The resolver's own retries take seconds for each name server; beyond
    // this the name counts as not found.
    static constexpr int LIMIT_MS = 5000;
    static constexpr int MAX_THREADS = 4;

    // An empty resolver is the system's.
    explicit HostLookup(Resolver resolver = Resolver(), QObject* parent = nullptr);
    ~HostLookup() override;
    HostLookup(const HostLookup&) = delete;
    HostLookup& operator=(const HostLookup&) = delete;

    // Looks `name` up; finished() follows once, also when the lookup cannot
    // start. One lookup per object: later calls do nothing.
    void start(const QString& name, int limitMs = LIMIT_MS);

    // Lookup threads of every object that have not ended yet.
    static int runningThreads();

signals:
    // The addresses in the resolver's order; none, and why, when the name
    // was not found in time.
    void finished(const QStringList& addresses, const QString& error);

private:
    struct Channel;
    void finish(const HostNameAnswer& answer);
    void finishLater(const QString& error);

    Resolver m_resolver;
    std::shared_ptr<Channel> m_channel;
    QTimer* m_limit = nullptr;
    bool m_started = false;
    bool m_finished = false;
};

} // namespace Zuvion
