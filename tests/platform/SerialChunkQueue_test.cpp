// The chunk buffer between a port's reader thread and the acquisition thread.

#include "platform/SerialChunkQueue.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace Zuvion;

TEST(SerialChunkQueue, CutsLongPushesAndDropsTheOldestWhenFull) {
    SerialChunkQueue queue(4, 10);
    std::vector<uint8_t> bytes(11);
    std::iota(bytes.begin(), bytes.end(), uint8_t(0));
    queue.push(bytes.data(), bytes.size()); // chunks 0-3, 4-7, 8-10: 11 bytes, one chunk too many
    EXPECT_EQ(queue.dropped(), 4u);
    EXPECT_EQ(queue.bytesQueued(), 7u);

    SerialChunks chunks;
    EXPECT_EQ(queue.take(chunks, 0, 1), SerialReadStatus::Chunks);
    EXPECT_EQ(chunks.lengths, std::vector<std::size_t>{4});
    EXPECT_EQ(queue.take(chunks, 0, 5), SerialReadStatus::Chunks);
    EXPECT_EQ(chunks.bytes, (std::vector<uint8_t>{4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(chunks.lengths, (std::vector<std::size_t>{4, 3}));
    EXPECT_EQ(queue.take(chunks, 5, 5), SerialReadStatus::Timeout);
}

TEST(SerialChunkQueue, HandsOutWhatCameBeforeTheLossThenReportsIt) {
    SerialChunkQueue queue(8, 80);
    const uint8_t bytes[] = {1, 2, 3};
    queue.push(bytes, 3);
    queue.markLost();
    SerialChunks chunks;
    EXPECT_EQ(queue.take(chunks, 1000, 10), SerialReadStatus::Chunks);
    EXPECT_EQ(chunks.bytes, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(queue.take(chunks, 1000, 10), SerialReadStatus::Lost);
    EXPECT_TRUE(queue.isLost());
}

TEST(SerialChunkQueue, ClearThrowsAwayWithoutCounting) {
    SerialChunkQueue queue(8, 80);
    const uint8_t bytes[] = {1, 2, 3};
    queue.push(bytes, 3);
    queue.clear();
    SerialChunks chunks;
    EXPECT_EQ(queue.take(chunks, 0, 10), SerialReadStatus::Timeout);
    EXPECT_EQ(queue.dropped(), 0u);
}
