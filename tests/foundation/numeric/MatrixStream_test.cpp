#include "foundation/numeric/MatrixStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zuvion;

namespace {
// Two channels over the sample columns [from, to): row 0 holds the sample
// number, row 1 the sample number plus 1000.
Matrix<double> samples(unsigned from, unsigned to) {
    Matrix<double> m(2, to - from);
    for (unsigned c = from; c < to; ++c) {
        m(0, c - from) = c;
        m(1, c - from) = c + 1000.0;
    }
    return m;
}

// A window must be the columns [start, start + length) of the signal.
void expectWindow(const Matrix<double>& w, unsigned start, unsigned length) {
    ASSERT_EQ(w.rows(), 2u);
    ASSERT_EQ(w.cols(), length);
    for (unsigned c = 0; c < length; ++c) {
        ASSERT_EQ(w(0, c), start + c) << "column " << c;
        ASSERT_EQ(w(1, c), start + c + 1000.0) << "column " << c;
    }
}
} // namespace

TEST(MatrixStream, LengthsAreRateTimesSecondsTruncated) {
    Matrix<double> buffer;
    const struct {
        double seconds;
        int samples;
    } cases[] = {{0.5, 64}, {0.125, 16}, {0.03125, 4}, {0.3, 38}, {2.0, 256}, {0.005, 0}};
    for (const auto& c : cases) {
        MatrixStream<double> s(&buffer, 128, c.seconds, c.seconds);
        EXPECT_EQ(s.windowLength(), c.samples) << c.seconds;
        EXPECT_EQ(s.stepLength(), c.samples) << c.seconds;
        EXPECT_EQ(s.samplingRate(), 128);
    }
}

TEST(MatrixStream, HalfSecondWindowsOver100Columns) {
    Matrix<double> buffer = samples(0, 100);
    MatrixStream<double> s(&buffer, 128, 0.5, 0.5);
    expectWindow(s.nextAndConsume(), 0, 64);
    expectWindow(buffer, 64, 36);
    EXPECT_TRUE(s.nextAndConsume().isEmpty());
    s << samples(100, 127);
    EXPECT_TRUE(s.nextAndConsume().isEmpty());
    s << samples(127, 128);
    expectWindow(s.nextAndConsume(), 64, 64);
    EXPECT_TRUE(buffer.isEmpty()); // the window used every column
}

TEST(MatrixStream, TwoSecondWindowsEveryHalfSecond) {
    Matrix<double> buffer = samples(0, 300);
    MatrixStream<double> s(&buffer, 128, 2.0, 0.5);
    expectWindow(s.nextAndConsume(), 0, 256);
    expectWindow(buffer, 64, 236);

    Matrix<double> exact = samples(0, 256);
    MatrixStream<double> t(&exact, 128, 2.0, 0.5);
    Matrix<double> w;
    t >> w;
    expectWindow(w, 0, 256);
    t >> w;
    EXPECT_TRUE(w.isEmpty());
    t << samples(256, 320);
    t >> w;
    expectWindow(w, 64, 256);
}

TEST(MatrixStream, AnExactWindowEmptiesTheBuffer) {
    Matrix<double> buffer = samples(0, 64);
    MatrixStream<double> s(&buffer, 128, 0.5, 0.5);
    expectWindow(s.nextAndConsume(), 0, 64);
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(s.position(), 0u);
}

TEST(MatrixStream, NoWindowBelowOneSampleOfWindowOrStep) {
    Matrix<double> buffer = samples(0, 100);
    MatrixStream<double> zeroWindow(&buffer, 128, 0.005, 0.5);
    EXPECT_TRUE(zeroWindow.next().isEmpty());
    EXPECT_TRUE(zeroWindow.nextAndConsume().isEmpty());
    // A step of 0 would return the same window to a draining caller forever.
    MatrixStream<double> zeroStep(&buffer, 128, 0.5, 0.005);
    EXPECT_TRUE(zeroStep.nextAndConsume().isEmpty());
    expectWindow(buffer, 0, 100);
}

TEST(MatrixStream, AppendingNoDataChangesNothing) {
    Matrix<double> buffer;
    MatrixStream<double> s(&buffer, 128, 0.5, 0.5);
    s << Matrix<double>() << Matrix<double>(1, 1);
    EXPECT_TRUE(buffer.isEmpty());
    s << samples(0, 10);
    expectWindow(buffer, 0, 10);
    s << Matrix<double>();
    expectWindow(buffer, 0, 10);
}

TEST(MatrixStream, ABlockWithAnotherRowCountIsRefused) {
    Matrix<double> buffer = samples(0, 10);
    MatrixStream<double> s(&buffer, 128, 0.5, 0.5);
    try {
        s << Matrix<double>(3, 5);
        FAIL() << "a 3-row block was appended to a 2-row buffer";
    } catch (const MatrixStreamException& e) {
        EXPECT_STREQ(e.what(), "MatrixStreamException -> Matrix Size Error : Number of rows must be equal in "
                               "concatenating by columns");
    }
    expectWindow(buffer, 0, 10);
}

TEST(MatrixStream, RewindReturnsToColumnZero) {
    Matrix<double> buffer = samples(0, 100);
    MatrixStream<double> s(&buffer, 128, 0.125, 0.125, 10);
    expectWindow(s.nextAndRewind(), 10, 16);
    expectWindow(s.nextAndRewind(), 0, 16);
    expectWindow(s.nextAndRewind(), 0, 16);
    expectWindow(buffer, 0, 100);
}

TEST(MatrixStream, ResetEmptiesTheBuffer) {
    Matrix<double> buffer = samples(0, 100);
    MatrixStream<double> s(&buffer, 128, 0.125, 0.125);
    s.next();
    s.reset();
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(s.position(), 0u);
}

// Whatever the block sizes, and also with a step longer than the window, a
// draining caller gets the windows [k step, k step + window) of the signal,
// each once.
TEST(MatrixStream, DrainingGivesEveryWindowOnceAtItsStep) {
    const struct {
        double window, step;
    } settings[] = {{0.5, 0.125}, {0.25, 0.25}, {0.25, 0.5}, {0.125, 0.75}};
    const std::vector<unsigned> blocks = {4, 20, 1, 100, 37, 64, 3, 200, 11, 60};
    for (const auto& setting : settings) {
        Matrix<double> buffer;
        MatrixStream<double> s(&buffer, 128, setting.window, setting.step);
        const unsigned window = s.windowLength(), step = s.stepLength();
        unsigned fed = 0, expectedStart = 0;
        for (unsigned len : blocks) {
            s << samples(fed, fed + len);
            fed += len;
            Matrix<double> w;
            for (s >> w; !w.isEmpty(); s >> w) {
                expectWindow(w, expectedStart, window);
                expectedStart += step;
            }
        }
        // Every window that fits in the signal was handed out.
        EXPECT_GT(expectedStart + window, fed) << setting.window << " " << setting.step;
    }
}

TEST(MatrixStream, NextBeforeConsumingNeverRepeatsAWindow) {
    Matrix<double> buffer = samples(0, 128);
    MatrixStream<double> s(&buffer, 128, 0.5, 0.5);
    expectWindow(s.next(), 0, 64);
    expectWindow(s.nextAndConsume(), 64, 64);
    EXPECT_TRUE(s.nextAndConsume().isEmpty());
    s << samples(128, 192);
    expectWindow(s.nextAndConsume(), 128, 64);
}
