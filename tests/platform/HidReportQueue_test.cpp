#include "platform/HidReportQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Zuvion;

namespace {

void push(HidReportQueue& q, std::vector<uint8_t> r) {
    q.push(r.data(), r.size());
}

} // namespace

TEST(HidReportQueue, TakesWholeReportsUpToTheByteLimitAndKeepsTheRest) {
    HidReportQueue q(3, 10);
    push(q, {1, 2, 3});
    push(q, {4, 5});        // padded
    push(q, {7, 8, 9, 10}); // cut
    std::vector<uint8_t> out{0xEE};
    EXPECT_EQ(q.take(out, 0, 7), HidReadStatus::Reports);
    EXPECT_EQ(out, (std::vector<uint8_t>{0xEE, 1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(q.size(), 1u);
    out.clear();
    EXPECT_EQ(q.take(out, 0, 512), HidReadStatus::Reports);
    EXPECT_EQ(out, (std::vector<uint8_t>{7, 8, 9}));
    EXPECT_EQ(q.take(out, 0, 512), HidReadStatus::Timeout);
    EXPECT_EQ(out.size(), 3u);
}

TEST(HidReportQueue, AFullQueueDropsTheOldestAndCountsThem) {
    HidReportQueue q(1, 3);
    for (uint8_t i = 0; i < 5; ++i)
        push(q, {i});
    EXPECT_EQ(q.dropped(), 2u);
    std::vector<uint8_t> out;
    EXPECT_EQ(q.take(out, 0, 100), HidReadStatus::Reports);
    EXPECT_EQ(out, (std::vector<uint8_t>{2, 3, 4}));
}

TEST(HidReportQueue, QueuedReportsComeBeforeTheLoss) {
    HidReportQueue q(2, 10);
    push(q, {1, 2});
    q.markLost();
    std::vector<uint8_t> out;
    EXPECT_EQ(q.take(out, 1000, 100), HidReadStatus::Reports);
    EXPECT_EQ(q.take(out, 1000, 100), HidReadStatus::Lost);
    EXPECT_TRUE(q.isLost());
    EXPECT_EQ(out.size(), 2u);
}

TEST(HidReportQueue, AWaitingReadWakesForAReportFromTheReaderThread) {
    HidReportQueue q(2, 10);
    std::vector<uint8_t> out;
    HidReadStatus status = HidReadStatus::Timeout;
    std::thread consumer([&] { status = q.take(out, 600000, 100); });
    push(q, {5, 6});
    consumer.join();
    EXPECT_EQ(status, HidReadStatus::Reports);
    EXPECT_EQ(out, (std::vector<uint8_t>{5, 6}));
}
