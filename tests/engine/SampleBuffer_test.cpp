#include "engine/SampleBuffer.h"

#include <gtest/gtest.h>

#include <future>
#include <limits>
#include <thread>

using namespace Zuvion;

namespace {

// A rows x cols block whose columns hold consecutive sample numbers from first.
Matrix<double> block(unsigned int cols, double first, unsigned int rows = 2) {
    Matrix<double> m(rows, cols);
    for (unsigned int c = 0; c < cols; ++c)
        for (unsigned int r = 0; r < rows; ++r)
            m(r, c) = first + c;
    return m;
}

// The buffer holds the columns first .. first + count - 1, in order.
void expectColumns(const Matrix<double>& m, double first, unsigned int count) {
    ASSERT_EQ(m.cols(), count);
    ASSERT_EQ(m.rows(), 2u);
    for (unsigned int c = 0; c < count; ++c) {
        EXPECT_EQ(m(0, c), first + c) << "column " << c;
        EXPECT_EQ(m(1, c), first + c) << "column " << c;
    }
}

} // namespace

TEST(SampleBuffer, KeepsTheNewestSamplesAndTakeEmptiesIt) {
    SampleBuffer buffer(2.0f);
    EXPECT_EQ(buffer.seconds(), 2.0f);
    buffer.addUser(0, 128);
    for (int i = 0; i < 3; ++i) {
        Matrix<double> b = block(100, 1 + 100 * i);
        buffer.append(0, &b);
    }
    Matrix<double> out;
    ASSERT_EQ(buffer.take(0, out), 0);
    expectColumns(out, 300 - 256 + 1, 256);
    ASSERT_EQ(buffer.take(0, out), 0);
    EXPECT_TRUE(out.isEmpty());

    int rate = 0;
    EXPECT_EQ(buffer.samplingRate(0, &rate), 0);
    EXPECT_EQ(rate, 128);
}

TEST(SampleBuffer, ShorterLengthTrimsEveryUserAtOnce) {
    SampleBuffer buffer(2.0f);
    buffer.addUser(1, 128);
    buffer.addUser(2, 64);
    Matrix<double> b = block(256, 1);
    buffer.append(1, &b);
    buffer.append(2, &b); // 128 kept at rate 64
    buffer.setSeconds(1.0f);
    EXPECT_EQ(buffer.seconds(), 1.0f);
    Matrix<double> out;
    ASSERT_EQ(buffer.take(1, out), 0);
    expectColumns(out, 129, 128);
    ASSERT_EQ(buffer.take(2, out), 0);
    expectColumns(out, 193, 64);
}

TEST(SampleBuffer, LengthsThatKeepNothingLeaveTheEmptyMatrix) {
    for (float seconds : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SampleBuffer buffer(2.0f);
        buffer.addUser(0, 128);
        Matrix<double> b = block(10, 1);
        buffer.append(0, &b);
        buffer.setSeconds(seconds);
        buffer.append(0, &b);
        Matrix<double> out = block(3, 7);
        ASSERT_EQ(buffer.take(0, out), 0);
        EXPECT_TRUE(out.isEmpty()) << seconds;
    }
}

TEST(SampleBuffer, UnknownUsersAreRefusedOrIgnored) {
    SampleBuffer buffer(2.0f);
    Matrix<double> out = block(3, 7);
    Matrix<double> b = block(4, 1);
    buffer.append(5, &b); // no entry: nothing happens, none is created
    EXPECT_EQ(buffer.take(5, out), SampleBuffer::NO_SUCH_USER);
    expectColumns(out, 7, 3);
    int rate = -1;
    EXPECT_EQ(buffer.samplingRate(5, &rate), SampleBuffer::NO_SUCH_USER);
    EXPECT_EQ(rate, -1);

    buffer.addUser(5, 128);
    buffer.append(5, &b);
    buffer.append(5, nullptr);
    buffer.removeUser(5);
    EXPECT_EQ(buffer.take(5, out), SampleBuffer::NO_SUCH_USER);
    EXPECT_EQ(buffer.samplingRate(5, &rate), SampleBuffer::NO_SUCH_USER);
    expectColumns(out, 7, 3);
}

TEST(SampleBuffer, MismatchedBlockThrowsAndKeepsTheBufferAndTheLockFree) {
    SampleBuffer buffer(2.0f);
    buffer.addUser(0, 128);
    Matrix<double> b = block(4, 1);
    buffer.append(0, &b);
    Matrix<double> threeRows = block(4, 5, 3);
    EXPECT_THROW(buffer.append(0, &threeRows), MatrixError);
    // Another thread can still get in: the lock was released.
    auto taken = std::async(std::launch::async, [&] {
        Matrix<double> out;
        EXPECT_EQ(buffer.take(0, out), 0);
        return out;
    });
    expectColumns(taken.get(), 1, 4);
}

TEST(SampleBuffer, ReaderNeverSeesAHalfAppendedBlock) {
    constexpr int blocks = 2000;
    constexpr unsigned int perBlock = 4;
    SampleBuffer buffer(1e6f); // long enough that nothing is trimmed
    buffer.addUser(0, 128);
    std::thread writer([&] {
        for (int i = 0; i < blocks; ++i) {
            Matrix<double> b = block(perBlock, 1 + perBlock * i);
            buffer.append(0, &b);
        }
    });
    double next = 1;
    while (next <= blocks * perBlock) {
        Matrix<double> out;
        ASSERT_EQ(buffer.take(0, out), 0);
        if (out.isEmpty())
            continue;
        ASSERT_EQ(out.cols() % perBlock, 0u);
        expectColumns(out, next, out.cols());
        next += out.cols();
    }
    writer.join();
    EXPECT_EQ(next, blocks * perBlock + 1);
}
