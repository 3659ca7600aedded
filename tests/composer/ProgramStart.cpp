// The built zuvComposer, started the way a user starts it (from the
// resources folder, with its defaults), serves port 1726: a connecting client
// gets its user-added event and an answer to its first request.

#include "model/RequestEvent.h"
#include "model/ZuvEngineEvent.h"
#include "engine/remote/RemoteZuvEventClient.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace Zuvion;

namespace {

struct Heard {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events; // guarded by mutex

    void add(ZuvEvent* event) {
        std::unique_ptr<ZuvEvent> owned(event);
        std::string text;
        if (auto* engineEvent = dynamic_cast<ZuvEngineEvent*>(event))
            text = "engine " + std::to_string(engineEvent->getType()) + " user " +
                   std::to_string(engineEvent->getUserId());
        else if (auto* reply = dynamic_cast<ReplyEvent*>(event))
            text = "reply " + std::to_string(reply->getRequestType()) + " code " +
                   std::to_string(reply->getCode()) + " int " + std::to_string(reply->getInt());
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(text);
        changed.notify_all();
    }
    std::vector<std::string> waitFor(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(20), [&] { return events.size() >= count; });
        return events;
    }
};

bool someoneListens() {
    RemoteZuvEventClient probe;
    const bool connected = probe.connect("127.0.0.1", "1726");
    probe.disconnect();
    return connected;
}

} // namespace

TEST(ComposerProgram, ServesPort1726WithItsDefaults) {
    int argc = 1;
    char name[] = "test_composer_program";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    if (someoneListens())
        GTEST_SKIP() << "port 1726 is taken by another program";

    QProcess program;
    program.setWorkingDirectory(QStringLiteral(ZUV_RESOURCES_DIR));
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(ZUV_COMPOSER_PROGRAM), QStringList());
    ASSERT_TRUE(program.waitForStarted(20000));

    Heard heard;
    auto client = std::make_unique<RemoteZuvEventClient>();
    client->setEventReceivedCallback([&heard](ZuvEvent* event) { heard.add(event); });
    bool connected = false;
    // A program that starts on a busy machine may take its time to listen.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!connected && std::chrono::steady_clock::now() < limit) {
        connected = client->connect("127.0.0.1", "1726");
        if (!connected) {
            // A client serves one connection; a failed one is made anew.
            client = std::make_unique<RemoteZuvEventClient>();
            client->setEventReceivedCallback([&heard](ZuvEvent* event) { heard.add(event); });
            QThread::msleep(50);
        }
        ASSERT_EQ(program.state(), QProcess::Running) << "the program ended before it listened";
    }
    ASSERT_TRUE(connected);
    RequestEvent request;
    request.makeUserCount();
    client->send(&request);
    const auto events = heard.waitFor(2);
    EXPECT_EQ(events, std::vector<std::string>({"engine 16 user 0", "reply 5 code 0 int 1"}));

    client->disconnect();
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
}
