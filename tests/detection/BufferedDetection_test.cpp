#include "detection/BufferedDetection.h"
#include "detection/ChannelRemap.h"
#include "foundation/numeric/MatrixStream.h"
#include "input/ChannelTypes.h"

#include "DetectionHarness.h"
#include "support/CapturedLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Zuvion;
using ZuvTest::DetectionHarness;

namespace {

const DetectionParameter PROBE_PARAMETER{"probe-gain", 3, 0, 10};

// Writes down every detect call with a copy of its segment.
class ProbeDetection : public BufferedDetection {
public:
    struct Call {
        int index;
        Matrix<double> segment;
    };

    ProbeDetection(float length, float step, const std::vector<int>& channels)
        : BufferedDetection(length, step) {
        setChannels(channels);
    }

    int detect(Matrix<double>& segment, int index) override {
        calls.push_back({index, segment});
        return 0;
    }
    Detection* clone() const override { return new ProbeDetection(*this); }
    void setDefaultParameters(ZuvProfile* profile) override {
        writeDefaultParameters(profile, {&PROBE_PARAMETER});
        ++defaultsWritten;
    }
    void applyOptimization(OptimizationParam_s) override {}
    void clearOptimization() override {}
    using BufferedDetection::readParameter;

    std::vector<Call> calls;
    int defaultsWritten = 0;

private:
    ProbeDetection(const ProbeDetection& other) = default;
};

// List A and the clock column, as a receiver's blocks arrive.
std::vector<int> receiverChannels() {
    std::vector<int> list;
    receiverChannelList(3, 0, 0, list);
    list.push_back(CLOCK);
    return list;
}

int columnOf(int type) {
    const auto list = receiverChannels();
    return static_cast<int>(std::find(list.begin(), list.end(), type) - list.begin());
}

// Blocks whose element (row r, sample n) holds 1000 r + n, n counted over
// the whole stream, so a segment tells which row and samples it holds.
class Stream {
public:
    explicit Stream(unsigned int rows = 26) : m_rows(rows) {}
    Matrix<double> next(unsigned int cols) {
        const unsigned int first = m_sample;
        m_sample += cols;
        return ZuvTest::makeBlock(m_rows, cols,
                                  [first](unsigned r, unsigned c) { return 1000.0 * r + first + c; });
    }

private:
    unsigned int m_rows;
    unsigned int m_sample = 0;
};

class BufferedDetectionTest : public ::testing::Test {
protected:
    ProbeDetection* start(float length, float step, const std::vector<int>& channels) {
        return harness.start(std::make_unique<ProbeDetection>(length, step, channels), receiverChannels());
    }

    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd{dir.path()};
    DetectionHarness harness;
};

TEST_F(BufferedDetectionTest, HalfSecondSegmentsArriveEverySixteenthBlockWithTheSamplesSinceTheLast) {
    ProbeDetection* probe = start(0.5f, 0.5f, {F3, T8});
    Stream stream;
    for (int round = 0; round < 3; ++round) {
        for (int b = 0; b < 16; ++b)
            harness.feed(stream.next(4));
        ASSERT_EQ(probe->calls.size(), 16u * (round + 1));
        for (int b = 0; b < 15; ++b) {
            const auto& call = probe->calls[16 * round + b];
            EXPECT_EQ(call.index, BufferedDetection::SEGMENT_NONE);
            EXPECT_TRUE(call.segment.isEmpty());
        }
        const auto& segment = probe->calls.back().segment;
        EXPECT_EQ(probe->calls.back().index, 0);
        ASSERT_EQ(segment.rows(), 2u);
        ASSERT_EQ(segment.cols(), 64u);
        // Row 0 is F3's column, row 1 T8's; samples 64 round .. 64 round + 63.
        EXPECT_EQ(segment(0, 0), 1000.0 * columnOf(F3) + 64 * round);
        EXPECT_EQ(segment(1, 63), 1000.0 * columnOf(T8) + 64 * round + 63);
    }
}

TEST_F(BufferedDetectionTest, OverlappingSegmentsAreCutInOneCallAndTheRestStaysBuffered) {
    ProbeDetection* probe = start(0.5f, 0.125f, {AF3});
    Stream stream;
    harness.feed(stream.next(80));
    ASSERT_EQ(probe->calls.size(), 2u);
    EXPECT_EQ(probe->calls[0].index, 0);
    EXPECT_EQ(probe->calls[1].index, 1);
    const double base = 1000.0 * columnOf(AF3);
    EXPECT_EQ(probe->calls[0].segment(0, 0), base + 0);
    EXPECT_EQ(probe->calls[0].segment(0, 63), base + 63);
    EXPECT_EQ(probe->calls[1].segment(0, 0), base + 16);
    EXPECT_EQ(probe->calls[1].segment(0, 63), base + 79);
    ASSERT_EQ(probe->sampleBuffer().cols(), 48u);
    EXPECT_EQ(probe->sampleBuffer()(0, 0), base + 32);
}

TEST_F(BufferedDetectionTest, RemapFileRedirectsListedChannelsAndLeavesTheOthers) {
    struct Case {
        const char* file;
        int f3Column; // where F3 is read from; T7 always keeps its own column
    };
    const Case cases[] = {
        {"F3=AF3\n", columnOf(AF3)},       {"F3,AF3\n", columnOf(AF3)},
        {"f3 af3\r\n", columnOf(AF3)},     {"F3\n", columnOf(F3)},
        {"F3=NOSE\n", columnOf(F3)},       {"", columnOf(F3)},
        {"F3=AF3\nF3=O2\n", columnOf(O2)}, {"F3=AF3 trailing words\n", columnOf(AF3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ZuvTest::writeFile(dir.file(CHANNEL_REMAP_FILE), c.file);
        DetectionHarness h;
        ProbeDetection* probe = h.start(
            std::make_unique<ProbeDetection>(0.5f, 0.5f, std::vector<int>{F3, T7}), receiverChannels());
        EXPECT_EQ(probe->mappedRows(), (std::vector<int>{c.f3Column, columnOf(T7)}));
    }
}

TEST_F(BufferedDetectionTest, AChannelTheDeviceLacksLeavesTheDetectionWithoutChannels) {
    // FP1 is not among list A's columns; redirecting onto it fails the same way.
    for (const char* file : {"", "F3=FP1\n"}) {
        SCOPED_TRACE(file);
        ZuvTest::writeFile(dir.file(CHANNEL_REMAP_FILE), file);
        DetectionHarness h;
        const std::vector<int> wanted = *file ? std::vector<int>{F3} : std::vector<int>{F3, FP1};
        ProbeDetection* probe =
            h.start(std::make_unique<ProbeDetection>(0.5f, 0.5f, wanted), receiverChannels());
        EXPECT_TRUE(probe->mappedRows().empty());
        EXPECT_EQ(probe->init(), 1);
        Stream stream;
        for (int b = 0; b < 20; ++b)
            h.feed(stream.next(4));
        ASSERT_EQ(probe->calls.size(), 20u);
        for (const auto& call : probe->calls)
            EXPECT_EQ(call.index, BufferedDetection::SEGMENT_NONE);
        EXPECT_TRUE(probe->sampleBuffer().isEmpty());
    }
}

TEST_F(BufferedDetectionTest, DisabledDetectionSeesTheZeroedBufferAndResumesWithThoseZeros) {
    ProbeDetection* probe = start(0.5f, 0.5f, {F3});
    Stream stream;
    for (int b = 0; b < 8; ++b)
        harness.feed(stream.next(4)); // 32 samples buffered
    probe->disable();
    for (int b = 0; b < 4; ++b) {
        harness.feed(stream.next(4));
        EXPECT_EQ(probe->calls.back().index, BufferedDetection::SEGMENT_DISABLED);
        EXPECT_EQ(probe->calls.back().segment.cols(), 36u + 4 * b);
    }
    const Matrix<double>& buffer = probe->sampleBuffer();
    for (unsigned int c = 0; c < buffer.cols(); ++c)
        EXPECT_EQ(buffer(0, c), 0.0);
    probe->enable();
    for (int b = 0; b < 4; ++b)
        harness.feed(stream.next(4));
    ASSERT_EQ(probe->calls.back().index, 0);
    const Matrix<double>& segment = probe->calls.back().segment;
    EXPECT_EQ(segment(0, 47), 0.0);
    EXPECT_EQ(segment(0, 48), 1000.0 * columnOf(F3) + 48);
}

TEST_F(BufferedDetectionTest, SegmentsAreThoseASegmentStreamCutsFromTheBufferedSamples) {
    // The buffer against the plain model: a matrix of the buffered columns
    // (a lone 0 counting as the empty matrix) under a segment stream, over
    // blocks of 1 .. 9 samples, a disabled stretch, a step longer than the
    // window and a single row that goes to zero.
    struct Case {
        float length, step;
        std::vector<int> channels;
    };
    const Case cases[] = {
        {0.5f, 0.125f, {F3, T8}}, {0.5f, 0.5f, {O1}}, {0.125f, 0.5f, {F3}}, {0.03125f, 0.03125f, {AF3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " s every " + std::to_string(c.step) + " s");
        DetectionHarness h;
        ProbeDetection* probe =
            h.start(std::make_unique<ProbeDetection>(c.length, c.step, c.channels), receiverChannels());
        Matrix<double> buffer;
        MatrixStream<double> model(&buffer, 128, c.length, c.step);
        std::vector<ProbeDetection::Call> expected;
        Stream stream;
        unsigned int seed = 7;
        for (int b = 0; b < 600; ++b) {
            seed = seed * 1103515245u + 12345u;
            Matrix<double> block = stream.next(1 + (seed >> 16) % 9);
            if (b % 50 < 10) // stretches where the buffered rows hold zeros
                for (unsigned int r = 0; r < block.rows(); ++r)
                    for (unsigned int k = 0; k < block.cols(); ++k)
                        block(r, k) = 0;
            const bool enabled = b < 300 || b >= 340;
            if (enabled != probe->isEnabled())
                enabled ? probe->enable() : probe->disable();

            Matrix<double> rows(static_cast<unsigned int>(c.channels.size()), block.cols());
            for (unsigned int r = 0; r < rows.rows(); ++r)
                for (unsigned int k = 0; k < block.cols(); ++k)
                    rows(r, k) = block(static_cast<unsigned int>(columnOf(c.channels[r])), k);
            if (buffer.isEmpty())
                buffer = rows;
            else
                buffer.concatByColumns(rows);
            Matrix<double> segment = model.nextAndConsume();
            if (enabled) {
                int index = BufferedDetection::SEGMENT_NONE;
                for (; !segment.isEmpty(); segment = model.nextAndConsume())
                    expected.push_back({++index, segment});
                if (index == BufferedDetection::SEGMENT_NONE)
                    expected.push_back({index, segment});
            } else {
                expected.push_back({BufferedDetection::SEGMENT_DISABLED, buffer});
                for (unsigned int i = 0; i < buffer.size(); ++i)
                    buffer[i] = 0;
            }
            h.feed(block);
        }
        ASSERT_EQ(probe->calls.size(), expected.size());
        int segments = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(probe->calls[i].index, expected[i].index) << "call " << i;
            ASSERT_EQ(probe->calls[i].segment.rows(), expected[i].segment.rows()) << "call " << i;
            ASSERT_EQ(probe->calls[i].segment.cols(), expected[i].segment.cols()) << "call " << i;
            EXPECT_TRUE(probe->calls[i].segment == expected[i].segment) << "call " << i;
            segments += expected[i].index >= 0;
        }
        EXPECT_GT(segments, 20);
        EXPECT_TRUE(probe->sampleBuffer() == buffer || (probe->sampleBuffer().isEmpty() && buffer.isEmpty()));
    }
}

TEST_F(BufferedDetectionTest, BlockWithTooFewRowsIsSkippedWithAWarning) {
    ProbeDetection* probe = start(0.5f, 0.5f, {F3, T8});
    Stream longStream;
    harness.feed(longStream.next(4));
    Stream shortStream(5);
    const std::string log = ZuvTest::logged([&] { harness.feed(shortStream.next(4)); });
    EXPECT_NE(log.find("is skipped"), std::string::npos) << log;
    EXPECT_EQ(probe->sampleBuffer().cols(), 4u);
}

TEST_F(BufferedDetectionTest, ResetWritesTheDefaultsAndStartsAgainWithAnEmptyBuffer) {
    ProbeDetection* probe = start(0.5f, 0.5f, {F3});
    Stream stream;
    harness.feed(stream.next(12));
    harness.profile().set(PROBE_PARAMETER.key(), new ZuvVariant(7.0f));
    EXPECT_EQ(probe->reset(), 0);
    EXPECT_EQ(probe->defaultsWritten, 1);
    EXPECT_EQ(harness.stored("probe-gain")->toDouble(), 3.0);
    EXPECT_TRUE(probe->sampleBuffer().isEmpty());
    EXPECT_TRUE(probe->hasSegmentStream());
    probe->stop();
    EXPECT_FALSE(probe->hasSegmentStream());
    harness.feed(stream.next(64));
    EXPECT_EQ(probe->calls.back().index, BufferedDetection::SEGMENT_NONE) << "no stream, no segment";
}

TEST_F(BufferedDetectionTest, CloneCarriesTheConfigurationButNoSessionOrSamples) {
    ProbeDetection* probe = start(0.5f, 0.125f, {F3, T8});
    Stream stream;
    harness.feed(stream.next(12));
    std::unique_ptr<Detection> copy(probe->clone());
    auto* clone = static_cast<ProbeDetection*>(copy.get());
    EXPECT_EQ(clone->session(), nullptr);
    EXPECT_FALSE(clone->hasSegmentStream());
    EXPECT_TRUE(clone->sampleBuffer().isEmpty());
    EXPECT_EQ(clone->requestedChannels(), (std::vector<int>{F3, T8}));
    EXPECT_EQ(clone->segmentStep(), 0.125f);
}

TEST_F(BufferedDetectionTest, ParametersAreReadThroughTheCheckedReader) {
    ProbeDetection* probe = start(0.5f, 0.5f, {F3});
    // Missing: the default is written so that API requests find the key.
    EXPECT_EQ(probe->readParameter(PROBE_PARAMETER), 3.0);
    ASSERT_NE(harness.stored("probe-gain"), nullptr);
    harness.profile().set(PROBE_PARAMETER.key(), new ZuvVariant(4.5f));
    EXPECT_EQ(probe->readParameter(PROBE_PARAMETER), 4.5);
}

} // namespace
