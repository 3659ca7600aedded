// A remote client's large set-profile request: what it costs the bridge in
// resident memory while it is read, parsed and carried out, and that it is
// given back once the client has the reply. A program of its own, since it
// sets up the allocator for good, as the control panel's main does.

#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "foundation/FreedMemory.h"
#include "model/Archives.h"
#include "model/ZuvEventPackage.h"
#include "model/ZuvProfile.h"
#include "support/BridgeSetUp.h"
#include "support/CoreApplication.h"
#include "support/EventLoop.h"
#include "support/FakeEngineApi.h"

#include <asio/connect.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <thread>

using namespace Zuvion;

namespace {

// Before any thread, as the control panel's main does.
const bool allocatorSetUp = [] {
    allocateFromOneHeap();
    return true;
}();

constexpr double MIB = 1024.0 * 1024.0;

// The sanitizer that replaces the C library's allocator in this build, or
// null. What this program reads of resident memory is that allocator's
// doing; a sanitizer's own allocator holds freed memory back in its own way.
const char* allocatorReplacedBy() {
#if defined(__SANITIZE_ADDRESS__)
    return "the address sanitizer";
#elif defined(__SANITIZE_THREAD__)
    return "the thread sanitizer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return "the address sanitizer";
#elif __has_feature(thread_sanitizer)
    return "the thread sanitizer";
#elif __has_feature(memory_sanitizer)
    return "the memory sanitizer";
#else
    return nullptr;
#endif
#else
    return nullptr;
#endif
}

// The bytes that operator new has handed out and not taken back, and their
// highest mark, for the whole program: what one call costs in allocations,
// whatever the allocator keeps or gives back meanwhile.
std::atomic<std::size_t> heapLive{0};
std::atomic<std::size_t> heapPeak{0};
constexpr std::size_t HEAP_HEADER = alignof(std::max_align_t);

void* countedNew(std::size_t size) {
    void* block = std::malloc(size + HEAP_HEADER);
    if (!block)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    const std::size_t live = heapLive.fetch_add(size) + size;
    std::size_t peak = heapPeak.load();
    while (live > peak && !heapPeak.compare_exchange_weak(peak, live)) {
    }
    return static_cast<char*>(block) + HEAP_HEADER;
}

void countedDelete(void* memory) noexcept {
    if (!memory)
        return;
    void* block = static_cast<char*>(memory) - HEAP_HEADER;
    heapLive.fetch_sub(*static_cast<std::size_t*>(block));
    std::free(block);
}

void* countedNewOrNull(std::size_t size) noexcept {
    try {
        return countedNew(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// A field of /proc/self/status in MiB; negative when it cannot be read.
double statusMiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
    }
    return -1.0;
}

// Starts VmHWM (the peak) afresh from the present size.
bool restartPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

// A set-profile request whose profile holds `values` matrices of 256 KiB,
// as trained profiles hold their data; each is about 0.9 MiB of text.
std::unique_ptr<RequestEvent> setProfileRequest(std::size_t values) {
    auto* profile = new HashTableProfile;
    for (std::size_t i = 0; i < values; ++i) {
        Matrix<double> value(512, 64);
        for (unsigned j = 0; j < value.size(); ++j)
            value[j] = 0.001 * static_cast<double>(i + j);
        profile->set("value" + std::to_string(i), new ZuvVariant(value));
    }
    auto request = std::make_unique<RequestEvent>();
    request->makeSetUserProfile(0, profile);
    return request;
}

std::string setProfileFrame(std::size_t values) {
    const std::string body = packageToText(ZuvEventPackage(setProfileRequest(values).get()));
    char header[16];
    std::snprintf(header, sizeof header, "%8x", static_cast<unsigned>(body.size()));
    return header + body;
}

// An engine that answers a set-profile request for a user who is not there,
// freeing the request (and the profile with it) before it replies, as the
// engine main thread does.
class RefusingEngineApi : public ZuvTest::FakeEngineApi {
public:
    void postToMainThread(RequestEvent* request) override {
        delete request;
        replies.emplace_back(SET_USER_PROFILE, ZE_NO_SUCH_USER);
    }
};

} // namespace

void* operator new(std::size_t size) {
    return countedNew(size);
}
void* operator new[](std::size_t size) {
    return countedNew(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return countedNewOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return countedNewOrNull(size);
}
void operator delete(void* memory) noexcept {
    countedDelete(memory);
}
void operator delete[](void* memory) noexcept {
    countedDelete(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    countedDelete(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    countedDelete(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    countedDelete(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    countedDelete(memory);
}

// Reading costs the body and the profile made of it, whose matrices take
// about a quarter of their text here: under twice the body (the frame
// format allows three times), however often the body's buffer grew.
TEST(LargeRequestMemory, ASetProfileRequestCostsUnderTwiceItsBodyAndIsGivenBackAfterTheReply) {
    if (const char* sanitizer = allocatorReplacedBy())
        GTEST_SKIP() << "resident memory measures the C library's allocator, which " << sanitizer
                     << " replaces with its own";
    ASSERT_TRUE(allocatorSetUp);
    ZuvTest::CoreApplication app;
    RefusingEngineApi api;
    ZuvTest::TempDir data;
    ScriptedAppPaths paths = ZuvTest::dataFolder(data);
    ZuvEngineWidget bridge(api, paths, nullptr, ZuvTest::freeLoopbackPort());
    ASSERT_TRUE(bridge.hasRemoteServer());
    ASSERT_TRUE(bridge.connectEngine());
    const std::string frame = setProfileFrame(20);
    const double body = static_cast<double>(frame.size() - 8) / MIB;

    asio::io_context io;
    asio::ip::tcp::socket client(io);
    client.connect({asio::ip::make_address("127.0.0.1"), bridge.remoteServerPort()});
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return bridge.isRemoteClientConnected(); }, 10000));
    const double before = statusMiB("VmRSS");
    if (before < 0 || !restartPeak())
        GTEST_SKIP() << "this system does not tell a process its resident memory";

    // The client waits for its reply on a thread of its own while the GUI
    // thread serves the request.
    std::atomic<bool> replied{false};
    std::thread sender([&] {
        std::error_code error;
        asio::write(client, asio::buffer(frame), error);
        char header[9] = {};
        asio::read(client, asio::buffer(header, 8), error);
        std::string reply(error ? 0 : std::stoul(header, nullptr, 16), '\0');
        asio::read(client, asio::buffer(reply), error);
        replied = !error;
    });
    const bool answered = ZuvTest::runEventsUntil([&] { return replied.load(); }, 30000);
    if (!answered)
        client.close();
    sender.join();
    ASSERT_TRUE(answered) << "no reply came";
    const double peak = statusMiB("VmHWM");
    const double after = statusMiB("VmRSS");

    EXPECT_LE(peak - before, 2 * body) << "peak " << peak << " MiB from " << before << " MiB, body " << body;
    EXPECT_LE(after - before, 4.0) << "kept after the reply: " << after - before << " MiB";
}

// Against a remote engine the request is written out again: its text is
// built in one string, which holds, while it doubles its room, that room and
// the one before; a copy of the text besides would go past 1.8 times it.
TEST(LargeRequestMemory, WritingASetProfileRequestMakesNoSecondCopyOfItsText) {
    // About 15 MiB of text, short of a power of two: just past one, the
    // string's last doubling alone would hold nearly three times its text.
    const std::unique_ptr<RequestEvent> request = setProfileRequest(16);
    const std::size_t before = heapLive.load();
    heapPeak = before;
    const std::string text = packageToText(ZuvEventPackage(request.get()));
    const double peak = static_cast<double>(heapPeak.load() - before) / MIB;
    const double size = static_cast<double>(text.size()) / MIB;
    EXPECT_LE(peak, 1.8 * size) << "text " << size << " MiB";
}
