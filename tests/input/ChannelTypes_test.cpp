#include "model/HardwareConfig.h"
#include "input/ChannelTypes.h"

#include <gtest/gtest.h>

using namespace Zuvion;

TEST(ChannelTypes, NameTablesDifferInCaseAndCoverage) {
    const struct {
        const char* name;
        int configType; // channelTypeFromName
        int labelType;  // dataFileLabelType
    } cases[] = {
        {"AF3", 1, 1},
        {"af3", 1, UNMATCHED},
        {"FP2", 15, 15},
        {"o2", 50, UNMATCHED},
        {"O1", 49, 49},
        {"FC1", 34, 35},
        {"PO3", 34, 48},
        {"SQWAVE", 34, 33},
        {"BATTERY", 28, UNMATCHED},
        {"ete3", 31, UNMATCHED},
        {"RESERVED", 32, UNMATCHED},
        {"UNUSED", 34, UNMATCHED},
        {"Gyro2", 20, UNMATCHED},
        {"MAG3", 27, 27},
        {"COUNTER", 17, 17},
        {"MARKER", 18, 18},
        {"", 34, UNMATCHED},
        {"XYZ", 34, UNMATCHED},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(channelTypeFromName(c.name), c.configType) << c.name;
        EXPECT_EQ(dataFileLabelType(c.name), c.labelType) << c.name;
    }
}

TEST(ChannelTypes, ReceiverListFollowsBoardHarnessAndMapping) {
    enum { A, B, C, NONE };
    const struct {
        int board, harness, mapping, list;
    } cases[] = {
        {3, 0, 0, A},    {2, 4, 9, A},    {5, 1, 0, A},    {6, 0, 0, A},  {1, 0, 0, C},
        {1, 0, 1, B},    {1, 0, 2, NONE}, {1, 1, 2, B},    {0, 0, 5, B},  {0, 3, 0, B},
        {4, 0, 0, NONE}, {4, 1, 0, B},    {7, 0, 0, NONE}, {-1, 1, 0, B},
    };
    for (const auto& c : cases) {
        std::vector<int> list = {99};
        const bool found = receiverChannelList(c.board, c.harness, c.mapping, list);
        SCOPED_TRACE(testing::Message() << c.board << "/" << c.harness << "/" << c.mapping);
        if (c.list == NONE) {
            EXPECT_FALSE(found);
            EXPECT_EQ(list.size(), 1u);
            continue;
        }
        ASSERT_TRUE(found);
        ASSERT_EQ(list.size(), 26u); // appended behind what was there
        EXPECT_EQ(list[1], INTERPOLATED);
        EXPECT_EQ(list[20], GYRO1);
        EXPECT_EQ(list[25], ETE3);
        const int column10[] = {SQWAVE, OZ, F3};
        const int column4[] = {FC5, F8, UNUSED};
        EXPECT_EQ(list[1 + 10], column10[c.list]);
        EXPECT_EQ(list[1 + 4], column4[c.list]);
    }
}

TEST(ChannelTypes, TheShippedRecordSelectsListA) {
    std::vector<int> list;
    ASSERT_TRUE(receiverChannelList(hardwareConfig(), list));
    ASSERT_EQ(list.size(), 25u);
    EXPECT_EQ(list[3], F3);
    EXPECT_EQ(list[10], SQWAVE);
    HardwareConfig other = hardwareConfig();
    other.board = 1;
    other.mapping = 2;
    list.clear();
    EXPECT_FALSE(receiverChannelList(other, list));
    EXPECT_TRUE(list.empty());
}

TEST(ChannelTypes, ReceiverFrameColumns) {
    std::vector<SampleRecord> records(3);
    for (int i = 0; i < 3; ++i) {
        SampleRecord& r = records[static_cast<size_t>(i)];
        r.interpolated = i == 1;
        r.counter = 126 + i;
        r.battery = 40;
        for (int k = 0; k < 16; ++k)
            r.value[k] = 8000 + 10 * k + i;
        r.value[7] = 9000;
        r.gyroX = 1650 + i;
        r.gyroY = 1700;
        r.lastByte = 0xC3;
    }
    const auto frame = receiverFrame(records, 3, RECEIVER_EEG_SCALE, 2.0, 17);
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->rows(), 3u);
    ASSERT_EQ(frame->cols(), 25u);
    for (unsigned int i = 0; i < 3; ++i) {
        const Matrix<double>& f = *frame;
        EXPECT_EQ(f(i, 0), i == 1 ? 1.0 : 0.0);
        EXPECT_EQ(f(i, 1), 126.0 + i);
        EXPECT_EQ(f(i, 2), 40.0);
        EXPECT_EQ(f(i, 3), (8000.0 + i) * 0.5128205128205129);
        EXPECT_EQ(f(i, 18), (8150.0 + i) * 0.5128205128205129);
        EXPECT_EQ(f(i, 10), 9000.0); // the square wave stays raw on board 3
        EXPECT_EQ(f(i, 19), (1650.0 + i) * 2.0);
        EXPECT_EQ(f(i, 20), 3400.0);
        EXPECT_EQ(f(i, 21), 0xC3);
        EXPECT_EQ(f(i, 22), 17.0);
        EXPECT_EQ(f(i, 23), 0.0);
        EXPECT_EQ(f(i, 24), 0.0);
    }
    EXPECT_EQ((*receiverFrame(records, 5, RECEIVER_EEG_SCALE, 1.0, 0))(0, 10), 9000.0);
    EXPECT_EQ((*receiverFrame(records, 6, RECEIVER_EEG_SCALE, 1.0, 0))(0, 10), 9000 * 0.5128205128205129);
    EXPECT_EQ((*receiverFrame(records, 0, RECEIVER_EEG_SCALE_BOARD0, 1.0, 0))(0, 10),
              9000 * 0.9259259259259258);
    EXPECT_FALSE(receiverFrame({}, 3, RECEIVER_EEG_SCALE, 1.0, 0));
}
