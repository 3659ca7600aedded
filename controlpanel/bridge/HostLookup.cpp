#include "controlpanel/bridge/HostLookup.h"

#include <QTimer>

#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace Zuvion {

namespace {

std::atomic<int> threadsRunning{0};

QStringList toStringList(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts)
        list << QString::fromStdString(text);
    return list;
}

} // namespace

// What a lookup's thread shares with its object: the object while it waits
// for the answer, null once it went or stopped waiting.
struct HostLookup::Channel {
    std::mutex mutex;
    HostLookup* owner = nullptr;
};

HostLookup::HostLookup(Resolver resolver, QObject* parent)
    : QObject(parent), m_resolver(resolver ? std::move(resolver) : Resolver(lookUpHostName)),
      m_channel(std::make_shared<Channel>()), m_limit(new QTimer(this)) {
    m_limit->setSingleShot(true);
}

HostLookup::~HostLookup() {
    // An answer posted before this point is dropped with the object.
    std::lock_guard<std::mutex> lock(m_channel->mutex);
    m_channel->owner = nullptr;
}

int HostLookup::runningThreads() {
    return threadsRunning.load();
}

void HostLookup::start(const QString& name, int limitMs) {
    if (m_started)
        return;
    m_started = true;
    if (threadsRunning.fetch_add(1) >= MAX_THREADS) {
        threadsRunning.fetch_sub(1);
        finishLater(tr("Too many host name lookups are still waiting for the name server; try again later."));
        return;
    }
    m_channel->owner = this;
    connect(m_limit, &QTimer::timeout, this, [this, limitMs] {
        HostNameAnswer none;
        none.error = tr("The name server gave no answer within %1 s.").arg(limitMs / 1000.0).toStdString();
        finish(none);
    });
    m_limit->start(limitMs);
    struct Job {
        std::shared_ptr<Channel> channel;
        Resolver resolver;
        std::string name;
    };
    auto job = std::make_unique<Job>(Job{m_channel, m_resolver, name.toStdString()});
    try {
        std::thread([job = std::move(job)]() mutable {
            HostNameAnswer answer;
            try {
                answer = job->resolver(job->name);
            } catch (const std::exception& failure) {
                answer = HostNameAnswer{{}, failure.what()};
            }
            {
                std::lock_guard<std::mutex> lock(job->channel->mutex);
                if (HostLookup* owner = job->channel->owner)
                    QMetaObject::invokeMethod(
                        owner, [owner, answer] { owner->finish(answer); }, Qt::QueuedConnection);
            }
            // What the thread holds goes before it counts as ended.
            job.reset();
            threadsRunning.fetch_sub(1);
        }).detach();
    } catch (const std::system_error& failure) {
        threadsRunning.fetch_sub(1);
        m_limit->stop();
        finishLater(tr("The lookup could not start: %1").arg(QString::fromLocal8Bit(failure.what())));
    }
}

void HostLookup::finish(const HostNameAnswer& answer) {
    if (m_finished)
        return;
    m_finished = true;
    m_limit->stop();
    {
        std::lock_guard<std::mutex> lock(m_channel->mutex);
        m_channel->owner = nullptr;
    }
    QString error = QString::fromStdString(answer.error);
    if (answer.addresses.empty() && error.isEmpty())
        error = tr("The name has no address.");
    emit finished(toStringList(answer.addresses), error);
}

void HostLookup::finishLater(const QString& error) {
    QMetaObject::invokeMethod(
        this,
        [this, error] {
            finish(HostNameAnswer{{}, error.toStdString()});
        },
        Qt::QueuedConnection);
}

} // namespace Zuvion
