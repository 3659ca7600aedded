// A host name looked up on a thread of its own: the answer comes back on the
// owner's thread, a name server that does not answer in time is a plain
// error whose late answer goes nowhere, a dropped lookup says nothing, and
// no more than a few lookup threads wait at once.

#include "controlpanel/bridge/HostLookup.h"
#include "support/CoreApplication.h"
#include "support/EventLoop.h"
#include "support/StandInNameServer.h"

#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using namespace Zuvion;
using ZuvTest::StandInNameServer;

namespace {

struct Finished {
    QStringList addresses;
    QString error;
    QThread* thread = nullptr;
};

class HostLookupTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (StandInNameServer& server : servers)
            server.release();
        // No lookup thread outlives the test.
        EXPECT_TRUE(threadsEnded());
    }
    // Once every lookup thread has ended, what they posted is delivered.
    static bool threadsEnded() {
        if (!ZuvTest::runEventsUntil([] { return HostLookup::runningThreads() == 0; }, 30000))
            return false;
        QCoreApplication::processEvents();
        return true;
    }

    // A lookup whose answers are noted in `answers`.
    std::unique_ptr<HostLookup> lookUp(StandInNameServer& server, const QString& name, int limitMs) {
        servers.push_back(server);
        auto lookup = std::make_unique<HostLookup>(server.resolver());
        QObject::connect(lookup.get(), &HostLookup::finished, &context,
                         [this](const QStringList& addresses, const QString& error) {
                             answers.push_back({addresses, error, QThread::currentThread()});
                         });
        lookup->start(name, limitMs);
        return lookup;
    }
    bool answered(size_t count = 1) {
        return ZuvTest::runEventsUntil([&] { return answers.size() >= count; }, 20000);
    }

    ZuvTest::CoreApplication app;
    QObject context;
    // Copies share their name server's state: each is released at the end.
    std::vector<StandInNameServer> servers;
    std::vector<Finished> answers;
};

TEST_F(HostLookupTest, TheAnswerIsLookedUpOnAnotherThreadAndComesBackOnTheOwners) {
    StandInNameServer server({{"::1", "127.0.0.1"}, ""}, true);
    const auto lookup = lookUp(server, "simhost", HostLookup::LIMIT_MS);
    ASSERT_TRUE(answered());
    ASSERT_TRUE(threadsEnded());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].addresses, QStringList({"::1", "127.0.0.1"}));
    EXPECT_TRUE(answers[0].error.isEmpty());
    EXPECT_EQ(answers[0].thread, QThread::currentThread());
    EXPECT_EQ(server.names(), std::vector<std::string>{"simhost"});
    ASSERT_EQ(server.threads().size(), 1u);
    EXPECT_NE(server.threads()[0], std::this_thread::get_id());
}

TEST_F(HostLookupTest, ANameServerThatDoesNotAnswerInTimeIsAPlainErrorAndItsLateAnswerGoesNowhere) {
    StandInNameServer server({{"10.0.0.9"}, ""});
    const auto lookup = lookUp(server, "simhost", 200);
    ASSERT_TRUE(answered());
    EXPECT_TRUE(answers[0].addresses.isEmpty());
    EXPECT_EQ(answers[0].error, "The name server gave no answer within 0.2 s.");

    server.release();
    ASSERT_TRUE(threadsEnded());
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(HostLookupTest, ADroppedLookupSaysNothing) {
    StandInNameServer server({{"10.0.0.9"}, ""});
    auto lookup = lookUp(server, "simhost", HostLookup::LIMIT_MS);
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return server.names().size() == 1; }, 20000));
    lookup.reset();
    server.release();
    ASSERT_TRUE(threadsEnded());
    EXPECT_TRUE(answers.empty());
}

TEST_F(HostLookupTest, WhatTheResolverCouldNotFindIsSaidInPlainWords) {
    const struct {
        HostNameAnswer answer;
        const char* error;
    } cases[] = {
        {{{}, "Name or service not known"}, "Name or service not known"},
        {{{}, ""}, "The name has no address."},
        {{{}, "throw"}, "the resolver failed"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.error);
        answers.clear();
        StandInNameServer server(each.answer, true);
        const auto lookup = lookUp(server, "nosuchhost", HostLookup::LIMIT_MS);
        ASSERT_TRUE(answered());
        EXPECT_TRUE(answers[0].addresses.isEmpty());
        EXPECT_EQ(answers[0].error, each.error);
    }
}

TEST_F(HostLookupTest, NoMoreThanAFewLookupThreadsWaitAtOnce) {
    StandInNameServer server({{"10.0.0.9"}, ""});
    std::vector<std::unique_ptr<HostLookup>> waiting;
    for (int i = 0; i < HostLookup::MAX_THREADS; ++i)
        waiting.push_back(lookUp(server, "slowhost", HostLookup::LIMIT_MS));
    ASSERT_TRUE(ZuvTest::runEventsUntil(
        [&] { return server.names().size() == static_cast<size_t>(HostLookup::MAX_THREADS); }, 20000));

    StandInNameServer other({{"10.0.0.10"}, ""}, true);
    const auto refused = lookUp(other, "otherhost", HostLookup::LIMIT_MS);
    ASSERT_TRUE(answered());
    EXPECT_EQ(answers[0].error,
              "Too many host name lookups are still waiting for the name server; try again later.");
    EXPECT_TRUE(other.names().empty()) << "no thread was started for it";

    // Once they have ended, a lookup starts again.
    server.release();
    ASSERT_TRUE(answered(1 + HostLookup::MAX_THREADS));
    ASSERT_TRUE(threadsEnded());
    const auto again = lookUp(other, "otherhost", HostLookup::LIMIT_MS);
    ASSERT_TRUE(answered(2 + HostLookup::MAX_THREADS));
    EXPECT_EQ(answers.back().addresses, QStringList({"10.0.0.10"}));
}

} // namespace
