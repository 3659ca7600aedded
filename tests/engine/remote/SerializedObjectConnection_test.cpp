#include "RemoteTestSupport.h"
#include "engine/remote/MemoryStream.h"
#include "engine/remote/SerializedObjectConnection.h"
#include "foundation/Log.h"
#include "support/TempDir.h"

#include <asio/executor_work_guard.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Zuvion;
using namespace ZuvTest;

namespace {

using MemoryConnection = BasicSerializedObjectConnection<MemoryStream>;

struct ReadResult {
    std::error_code error;
    std::string body;
};

// Reads frames until the first error; bodies and the final error in order.
class FrameCollector {
public:
    explicit FrameCollector(std::shared_ptr<MemoryConnection> connection)
        : m_connection(std::move(connection)) {}
    void start() {
        m_connection->asyncReadFrame([this](const std::error_code& error) {
            const auto& body = m_connection->frameBody();
            results.push_back({error, error ? std::string() : std::string(body.begin(), body.end())});
            if (!error)
                start();
        });
    }
    std::vector<ReadResult> results;

private:
    std::shared_ptr<MemoryConnection> m_connection;
};

std::vector<std::string> bodiesOf(const std::vector<ReadResult>& results) {
    std::vector<std::string> bodies;
    for (const auto& r : results)
        if (!r.error)
            bodies.push_back(r.body);
    return bodies;
}

} // namespace

TEST(SerializedObjectConnection, WritesFramesInCallOrderEachHeaderBeforeItsBody) {
    asio::io_context io;
    auto connection = std::make_shared<MemoryConnection>(io);
    const std::string first(255, 'a');
    const std::string second = "22 serialization::archive";
    int failures = 0;
    connection->asyncWriteFrame(first, [&](const std::error_code&) { ++failures; });
    connection->asyncWriteFrame(second, [&](const std::error_code&) { ++failures; });
    io.run();
    EXPECT_EQ(connection->socket().written(), "      ff" + first + "      19" + second);
    EXPECT_EQ(failures, 0);
}

TEST(SerializedObjectConnection, FramesFromManyThreadsStayWholeAndInEachThreadsOrder) {
    asio::io_context io;
    auto guard = asio::make_work_guard(io);
    std::thread ioThread([&] { io.run(); });
    auto connection = std::make_shared<MemoryConnection>(io);
    constexpr int THREADS = 4, FRAMES = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < THREADS; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < FRAMES; ++i)
                connection->asyncWriteFrame(
                    std::to_string(t) + ":" + std::to_string(i) + std::string(i % 37, '.'), nullptr);
        });
    for (auto& w : writers)
        w.join();
    asio::post(io, [&] { guard.reset(); });
    ioThread.join();

    // Read the written bytes back as frames.
    asio::io_context readIo;
    auto reader = std::make_shared<MemoryConnection>(readIo);
    reader->socket().feed(connection->socket().written());
    reader->socket().closeInput();
    FrameCollector collector(reader);
    collector.start();
    readIo.run();
    ASSERT_EQ(collector.results.size(), std::size_t(THREADS * FRAMES + 1));
    EXPECT_EQ(collector.results.back().error, asio::error::eof);
    std::map<int, int> next;
    for (const std::string& body : bodiesOf(collector.results)) {
        const auto colon = body.find(':');
        ASSERT_NE(colon, std::string::npos) << body;
        const int t = std::stoi(body.substr(0, colon));
        const int i = std::stoi(body.substr(colon + 1));
        EXPECT_EQ(i, next[t]++) << "thread " << t;
        EXPECT_EQ(body, std::to_string(t) + ":" + std::to_string(i) + std::string(i % 37, '.'));
    }
}

TEST(SerializedObjectConnection, FailedWriteIsReportedAndTheQueueGoesOn) {
    asio::io_context io;
    auto connection = std::make_shared<MemoryConnection>(io);
    connection->socket().failNextWrite(asio::error::broken_pipe);
    std::vector<std::string> reports;
    connection->asyncWriteFrame("lost",
                                [&](const std::error_code& e) { reports.push_back("lost:" + e.message()); });
    connection->asyncWriteFrame("kept",
                                [&](const std::error_code& e) { reports.push_back("kept:" + e.message()); });
    io.run();
    EXPECT_EQ(connection->socket().written(), frame("kept"));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "lost:" + std::error_code(asio::error::broken_pipe).message());
}

TEST(SerializedObjectConnection, BodyOverTheLimitIsRefusedAndNothingIsSent) {
    asio::io_context io;
    auto connection = std::make_shared<MemoryConnection>(io, 16);
    std::optional<std::error_code> reported;
    connection->asyncWriteFrame(std::string(17, 'x'), [&](const std::error_code& e) { reported = e; });
    connection->asyncWriteFrame(std::string(16, 'y'), nullptr);
    io.run();
    ASSERT_TRUE(reported.has_value());
    EXPECT_EQ(*reported, asio::error::invalid_argument);
    EXPECT_EQ(connection->socket().written(), "      10" + std::string(16, 'y'));
}

TEST(SerializedObjectConnection, ReadsBackToBackFramesWhateverPiecesTheyArriveIn) {
    const std::string wire = frame("first") + frame("") + frame(std::string(300, 'z')) + frame("last");
    for (std::size_t chunk : {1u, 3u, 7u, 0u}) {
        asio::io_context io;
        auto connection = std::make_shared<MemoryConnection>(io);
        connection->socket().setReadChunk(chunk);
        connection->socket().feed(wire);
        connection->socket().closeInput();
        FrameCollector collector(connection);
        collector.start();
        io.run();
        EXPECT_EQ(bodiesOf(collector.results),
                  (std::vector<std::string>{"first", "", std::string(300, 'z'), "last"}))
            << "chunk " << chunk;
        EXPECT_EQ(collector.results.back().error, asio::error::eof);
    }
}

TEST(SerializedObjectConnection, BadHeadersEndInInvalidArgumentWithoutAllocating) {
    for (const std::string header : {"        ", "zzzzzzzz", "-0000010", "ffffffff", "14000001"}) {
        asio::io_context io;
        auto connection = std::make_shared<MemoryConnection>(io);
        connection->socket().feed(header + "tail of the stream");
        std::optional<std::error_code> result;
        connection->asyncReadFrame([&](const std::error_code& e) { result = e; });
        io.run();
        ASSERT_TRUE(result.has_value()) << header;
        EXPECT_EQ(*result, asio::error::invalid_argument) << header;
        EXPECT_EQ(connection->frameBody().capacity(), 0u) << header;
        EXPECT_EQ(connection->socket().inputConsumed(), FRAME_HEADER_LENGTH) << header;
    }
}

TEST(SerializedObjectConnection, ShortBodyWaitsForTheRestOrEndsInEndOfStream) {
    for (bool peerCloses : {false, true}) {
        asio::io_context io;
        auto connection = std::make_shared<MemoryConnection>(io);
        connection->socket().feed("      10" + std::string(10, 'p'));
        std::optional<std::error_code> result;
        connection->asyncReadFrame([&](const std::error_code& e) { result = e; });
        io.poll();
        EXPECT_FALSE(result.has_value()) << "the frame is not complete yet";
        io.restart();
        if (peerCloses)
            connection->socket().closeInput();
        else
            connection->socket().feed(std::string(6, 'q'));
        io.run();
        ASSERT_TRUE(result.has_value());
        if (peerCloses) {
            EXPECT_EQ(*result, asio::error::eof);
        } else {
            EXPECT_FALSE(*result);
            const auto& body = connection->frameBody();
            EXPECT_EQ(std::string(body.begin(), body.end()), std::string(10, 'p') + std::string(6, 'q'));
        }
    }
}

TEST(SerializedObjectConnection, ClosingEndsAPendingReadWithItsError) {
    asio::io_context io;
    auto connection = std::make_shared<MemoryConnection>(io);
    std::optional<std::error_code> result;
    connection->asyncReadFrame([&](const std::error_code& e) { result = e; });
    io.poll();
    EXPECT_FALSE(result.has_value());
    connection->close();
    io.restart();
    io.run();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, asio::error::operation_aborted);
}

TEST(SerializedObjectConnection, WritesAPackageAsTheTextArchiveOfItsEvent) {
    asio::io_context io;
    auto connection = std::make_shared<MemoryConnection>(io);
    auto event = userAdded(0);
    connection->asyncWrite(ZuvEventPackage(event.get()), nullptr);
    event.reset(); // archived during the call
    io.run();
    EXPECT_EQ(connection->socket().written(),
              "      35" + std::string("22 serialization::archive 18 0 0 7 0 1 0 0 7 16 0 0 0"));
}

TEST(SerializedObjectConnection, PackageThatCannotBeArchivedIsRefusedAndNothingIsSent) {
    asio::io_context io;
    auto connection = std::make_shared<MemoryConnection>(io);
    ZuvEventPackage empty; // a request package without its request
    empty.kind = REQUEST_EVENT;
    std::optional<std::error_code> reported;
    connection->asyncWrite(empty, [&](const std::error_code& e) { reported = e; });
    io.run();
    ASSERT_TRUE(reported.has_value());
    EXPECT_EQ(*reported, asio::error::invalid_argument);
    EXPECT_TRUE(connection->socket().written().empty());
}

TEST(SerializedObjectConnection, ReadsEventsAndSkipsOtherKindsWithoutAStaleEvent) {
    ZuvState state{};
    std::memset(&state, 0x3c, sizeof state);
    ZuvEngineEvent update;
    update.setStateUpdated(4, &state);
    ZuvEventPackage quit;
    quit.kind = QUIT_EVENT;
    asio::io_context io;
    auto connection = std::make_shared<MemoryConnection>(io);
    connection->socket().feed(packageFrame(update) + frame(packageToText(quit)) +
                              packageFrame(*parameterRequest("after", 2)));
    connection->socket().closeInput();
    std::vector<std::unique_ptr<ZuvEvent>> events;
    std::error_code last;
    std::function<void()> next = [&] {
        connection->asyncRead([&](const std::error_code& error, std::unique_ptr<ZuvEvent> event) {
            last = error;
            if (error)
                return;
            events.push_back(std::move(event));
            next();
        });
    };
    next();
    io.run();
    EXPECT_EQ(last, asio::error::eof);
    ASSERT_EQ(events.size(), 3u);
    auto* received = dynamic_cast<ZuvEngineEvent*>(events[0].get());
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->getType(), 64);
    ASSERT_NE(received->getZuvState(), nullptr);
    EXPECT_EQ(std::memcmp(received->getZuvState(), &state, sizeof state), 0);
    EXPECT_EQ(events[1], nullptr);
    EXPECT_EQ(describe(events[2].get()), "request 3 after 0 2.000000");
}

TEST(SerializedObjectConnection, BodyThatIsNotAPackageIsLoggedAndEndsInInvalidArgument) {
    ZuvTest::TempDir dir;
    const std::string logFile = (dir.path() / "log.txt").string();
    logSetFileName(logFile.c_str());
    logSetLevel(LOG_ERROR);
    for (const std::string body : {"", "22 serialization::archive 18 0 0 5", "hello"}) {
        asio::io_context io;
        auto connection = std::make_shared<MemoryConnection>(io);
        connection->socket().feed(frame(body));
        std::optional<std::error_code> result;
        bool gotEvent = false;
        connection->asyncRead([&](const std::error_code& e, std::unique_ptr<ZuvEvent> event) {
            result = e;
            gotEvent = event != nullptr;
        });
        io.run();
        ASSERT_TRUE(result.has_value()) << body;
        EXPECT_EQ(*result, asio::error::invalid_argument) << body;
        EXPECT_FALSE(gotEvent);
    }
    logClose();
    logSetLevel(LOG_NONE);
    std::ifstream in(logFile);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t lines = 0;
    for (std::size_t at = text.find("SerializedObjectConnection::handle_read_data - C++ exception: ");
         at != std::string::npos; at = text.find("SerializedObjectConnection::handle_read_data", at + 1))
        ++lines;
    EXPECT_EQ(lines, 3u) << text;
}

// A peer that reads too slowly is given up once the bytes waiting for it
// would pass the limit; a frame that finds the queue empty always goes.
TEST(SerializedObjectConnection, QueueBeyondTheLimitGivesThePeerUp) {
    asio::io_context io;
    const std::size_t limit = 3 * (FRAME_HEADER_LENGTH + 10);
    auto connection = std::make_shared<MemoryConnection>(io, MAX_FRAME_BODY, limit);
    std::vector<std::string> reports;
    const auto note = [&](const std::string& name) {
        return [&reports, name](const std::error_code& e) { reports.push_back(name + ":" + e.message()); };
    };
    // Nothing is written before the I/O thread runs, so the frames wait.
    for (const char* name : {"a", "b", "c"})
        connection->asyncWriteFrame(std::string(10, *name), note(name));
    EXPECT_EQ(connection->queuedBytes(), limit);
    connection->asyncWriteFrame("d", note("d"));
    connection->asyncWriteFrame("e", note("e"));
    EXPECT_EQ(connection->queuedBytes(), FRAME_HEADER_LENGTH + 10) << "only the frame in flight is kept";
    io.run();
    const std::string noBuffer = std::error_code(asio::error::no_buffer_space).message();
    EXPECT_EQ(reports, (std::vector<std::string>{"d:" + noBuffer, "e:" + noBuffer}));
    EXPECT_EQ(connection->socket().written(), frame(std::string(10, 'a')));
    EXPECT_FALSE(connection->socket().is_open());
    EXPECT_EQ(connection->queuedBytes(), 0u);

    asio::io_context io2;
    auto roomy = std::make_shared<MemoryConnection>(io2, MAX_FRAME_BODY, 4);
    int failures = 0;
    roomy->asyncWriteFrame(std::string(100, 'x'), [&](const std::error_code&) { ++failures; });
    io2.run();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(roomy->socket().written(), frame(std::string(100, 'x')));
}

// What the stream takes of a frame counts at once, long before the frame is
// out: a peer that reads slowly still shows that it reads.
TEST(SerializedObjectConnection, CountsTheBytesTakenWhileAFrameIsBeingWritten) {
    asio::io_context io;
    auto connection = std::make_shared<MemoryConnection>(io);
    connection->socket().setWriteChunk(1000);
    const std::size_t frameBytes = FRAME_HEADER_LENGTH + 4500;
    connection->asyncWriteFrame(std::string(4500, 'x'), nullptr);
    connection->asyncWriteFrame(std::string(4500, 'y'), nullptr);
    std::vector<std::uint64_t> whileQueued;
    while (io.run_one()) {
        if (connection->queuedBytes() == 2 * frameBytes)
            whileQueued.push_back(connection->writtenBytes());
    }
    EXPECT_EQ(whileQueued.back(), 4000u) << "the first frame's first four pieces";
    EXPECT_EQ(connection->writtenBytes(), 2 * frameBytes);
    EXPECT_EQ(connection->socket().written(), frame(std::string(4500, 'x')) + frame(std::string(4500, 'y')));
}

// The body buffer grows with the bytes that arrive, not with what the header
// claims, and a large one is not kept after its frame.
TEST(SerializedObjectConnection, BodyBufferGrowsAsBytesArriveAndALargeOneIsReleased) {
    asio::io_context io;
    auto connection = std::make_shared<MemoryConnection>(io);
    connection->socket().feed("14000000" + std::string(10, 'b')); // the largest body allowed, 320 MiB
    std::optional<std::error_code> result;
    connection->asyncReadFrame([&](const std::error_code& e) { result = e; });
    io.poll();
    EXPECT_FALSE(result.has_value());
    EXPECT_LE(connection->frameBody().capacity(), BODY_READ_CHUNK);
    connection->socket().closeInput();
    io.restart();
    io.run();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, asio::error::eof);

    std::string large(3 * BODY_READ_CHUNK + 123, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>('a' + i % 23);
    std::string huge(KEPT_BODY_CAPACITY + 1, 'h');
    asio::io_context io2;
    auto reader = std::make_shared<MemoryConnection>(io2);
    reader->socket().setReadChunk(1000);
    reader->socket().feed(frame(large) + frame(huge) + frame("small"));
    reader->socket().closeInput();
    FrameCollector collector(reader);
    collector.start();
    io2.run();
    EXPECT_EQ(bodiesOf(collector.results), (std::vector<std::string>{large, huge, "small"}));
    EXPECT_LE(reader->frameBody().capacity(), KEPT_BODY_CAPACITY);
}
