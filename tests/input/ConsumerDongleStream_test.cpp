// Synthetic samples sent as the serial-bridge headsets send them, in uneven
// cuts with garbage between packets, through the stand-in backend: each
// stream must turn them into the list-A frames they describe.

#include "BridgeTestReceivers.h"

#include "input/ChannelTypes.h"
#include "input/ConsumerDongleStream.h"
#include "tools/BridgeRecording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace Zuvion;
using Synthetic::BridgeForm;

namespace {

constexpr int SAMPLES = 400; // a little over three seconds, so the output counter wraps
constexpr int ZERO_SLOT = 4; // T7 is held at 0 on the 16-channel headset
const std::string LINK = "/dev/ttyUSB0";

using Rows = std::vector<std::vector<double>>;

double lowPassGain() {
    return std::accumulate(BRIDGE_LOWPASS_UNITS.begin(), BRIDGE_LOWPASS_UNITS.end(), 0) * BRIDGE_LOWPASS_UNIT;
}

// The whole chain's gain at 0 Hz, before the frame's scale.
double zeroHzGain(BridgeForm form) {
    double gain = lowPassGain() * BRIDGE_OUTPUT_SCALE;
    if (form == BridgeForm::Channels4)
        gain *= std::accumulate(BRIDGE40_IIR_B, BRIDGE40_IIR_B + BRIDGE40_IIR_ORDER + 1, 0.0) /
                std::accumulate(BRIDGE40_IIR_A, BRIDGE40_IIR_A + BRIDGE40_IIR_ORDER + 1, 0.0);
    return gain;
}

// A steady level per sample slot, each its own.
std::array<int, 16> levels() {
    std::array<int, 16> v{};
    for (int k = 0; k < 16; ++k)
        v[std::size_t(k)] = 3000 + 613 * k;
    v[ZERO_SLOT] = 0;
    return v;
}

// Where garbage runs sit between packets, as fractions of the stream, and
// how long each is.
constexpr double GARBAGE_AT[] = {0.2, 0.4, 0.6, 0.8};
constexpr std::size_t GARBAGE_LENGTH[] = {3, 17, 40, 5};
// Rows that a garbage run may disturb: framing may take garbage for a
// packet, or lose the packet next to it, and the filters then need a few
// rows to forget it.
constexpr int DISTURBED_ROWS_PER_RUN = 16;

// Cuts the bytes into chunks of uneven lengths and scripts them as a bridge
// sends them in real time. The port starts in the middle of a packet, and a
// few runs of line noise sit between packets.
void scriptUneven(ZuvTest::TestBridges& rx, BridgeForm form, const std::vector<uint8_t>& packets) {
    const std::size_t packetSize = form == BridgeForm::Channels16 ? 33 : 9;
    const std::size_t count = packets.size() / packetSize;
    std::vector<uint8_t> bytes(packets.end() - std::ptrdiff_t(packetSize) + 4,
                               packets.end()); // a packet's tail
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    std::size_t run = 0;
    for (std::size_t p = 0; p < count; ++p) {
        if (run < std::size(GARBAGE_AT) && p == std::size_t(GARBAGE_AT[run] * double(count))) {
            for (std::size_t g = 0; g < GARBAGE_LENGTH[run]; ++g)
                bytes.push_back(uint8_t(next()));
            ++run;
        }
        bytes.insert(bytes.end(), packets.begin() + std::ptrdiff_t(p * packetSize),
                     packets.begin() + std::ptrdiff_t((p + 1) * packetSize));
    }
    const double bytesPerMs = Synthetic::bridgePacketRate(form) * double(packetSize) / 1000.0;
    const int64_t start = rx.clock.nowMs() + 5;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = std::min<std::size_t>(1 + next() % 700, bytes.size() - at);
        rx.backend.scriptChunk(LINK, start + int64_t((at + length) / bytesPerMs),
                               std::vector<uint8_t>(bytes.begin() + std::ptrdiff_t(at),
                                                    bytes.begin() + std::ptrdiff_t(at + length)));
        at += length;
    }
}

// Checks the frame rows of steady levels from row `from` to row `to`: every
// row carries its output counter and battery 127; expected(column, counter)
// gives the value of each column from 3 (the first electrode) to 20 (gyro Y),
// NaN where it is not checked. Answers the rows whose values differ, which
// only garbage may cause.
template <typename Expected>
int checkRows(const Rows& rows, Expected expected, std::size_t from, std::size_t to) {
    int disturbed = 0;
    for (std::size_t i = from; i < std::min(to, rows.size()); ++i) {
        SCOPED_TRACE(i);
        const std::vector<double>& row = rows[i];
        const int counter = int(i % 129);
        EXPECT_EQ(row[0], 0.0);
        EXPECT_EQ(row[1], double(counter));
        EXPECT_EQ(row[2], 127.0);
        EXPECT_EQ(row[23], 0.0);
        EXPECT_EQ(row[24], 0.0);
        bool exact = true;
        for (std::size_t column = 3; column <= 20; ++column) {
            const double want = expected(column, counter);
            exact = exact && (std::isnan(want) || std::abs(row[column] - want) <= RECEIVER_EEG_SCALE);
        }
        disturbed += exact ? 0 : 1;
    }
    return disturbed;
}

// Polls the stream as the acquisition thread does until the script is done.
Rows readAll(ReceiverStream& stream, int id, ZuvTest::TestBridges& rx) {
    Rows rows;
    for (int idle = 0; idle < 5;) {
        if (rx.backend.pendingChunks(LINK) == 0)
            ++idle;
        Matrix<double>* raw = nullptr;
        const int result = stream.read(id, &raw);
        EXPECT_TRUE(result == INPUT_READ_DATA || result == INPUT_READ_NOTHING_YET) << result;
        if (result != INPUT_READ_DATA)
            continue;
        std::unique_ptr<Matrix<double>> frame(raw);
        EXPECT_EQ(frame->cols(), unsigned(RECEIVER_FRAME_COLUMNS));
        for (unsigned r = 0; r < frame->rows(); ++r)
            rows.emplace_back(&(*frame)(r, 0), &(*frame)(r, 0) + RECEIVER_FRAME_COLUMNS);
    }
    return rows;
}

template <typename Stream> struct Fixture {
    ZuvTest::TestBridges rx;
    Stream stream;
    int id = NO_DEVICE;
    Fixture(int board, uint16_t product)
        : stream(RECEIVER_EEG_SCALE, 1.0, ReceiverHardware{board, 0, 0}, rx.context) {
        rx.plug(LINK, product, "SB-E2E-0007");
        EXPECT_EQ(stream.count(), 1);
        id = stream.nextNewDevice();
        EXPECT_NE(id, NO_DEVICE);
    }
};

// Standard deviation of one column over the rows from `from` on.
double spread(const Rows& rows, std::size_t column, std::size_t from) {
    double sum = 0, squares = 0;
    const double n = double(rows.size() - from);
    for (std::size_t r = from; r < rows.size(); ++r) {
        sum += rows[r][column];
        squares += rows[r][column] * rows[r][column];
    }
    return std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n)));
}

// A tone at the raw packet rate on every carried channel; answers its
// amplitude in each carried column relative to the chain's 0 Hz gain, in dB.
template <typename Stream>
std::vector<double> toneGainsDb(BridgeForm form, int board, uint16_t product, double hz) {
    Fixture<Stream> f(board, product);
    const int rate = Synthetic::bridgePacketRate(form);
    const double amplitude = 2000;
    std::vector<std::array<int, 16>> values(std::size_t(rate * 4));
    for (std::size_t p = 0; p < values.size(); ++p)
        values[p].fill(8192 + int(std::lround(amplitude * std::sin(2 * M_PI * hz * double(p) / rate))));
    const std::vector<uint8_t> bytes = Synthetic::bridgePackets(form, values);
    const int64_t start = f.rx.clock.nowMs() + 5;
    for (std::size_t at = 0; at < bytes.size(); at += 600)
        f.rx.backend.scriptChunk(
            LINK, start + int64_t(at / 30),
            std::vector<uint8_t>(bytes.begin() + std::ptrdiff_t(at),
                                 bytes.begin() + std::ptrdiff_t(std::min(at + 600, bytes.size()))));
    const Rows rows = readAll(f.stream, f.id, f.rx);
    EXPECT_GT(rows.size(), 400u);
    const std::vector<std::size_t> columns = form == BridgeForm::Channels16
                                                 ? std::vector<std::size_t>{3, 4, 9, 12, 18}
                                                 : std::vector<std::size_t>{5, 6, 15, 16};
    std::vector<double> gains;
    const double expected = amplitude / std::sqrt(2.0) * zeroHzGain(form) * RECEIVER_EEG_SCALE;
    for (std::size_t column : columns)
        gains.push_back(20 * std::log10(spread(rows, column, 64) / expected));
    return gains;
}

} // namespace

TEST(ConsumerDongleStream, SixteenChannelSamplesComeOutAsListAFrames) {
    Fixture<Consumer30DongleStream> f(5, ZuvTest::BRIDGE_PRODUCT_30);
    std::vector<int> channels;
    ASSERT_EQ(f.stream.channelList(f.id, &channels), 0);
    ASSERT_EQ(channels.size(), 25u);
    EXPECT_EQ(channels[10], SQWAVE);
    std::string info;
    ASSERT_EQ(f.stream.deviceInfo(f.id, &info), 0);
    EXPECT_EQ(info, "serialNumber:SB-E2E-0007");

    Synthetic::Recording recording;
    const std::array<int, 16> level = levels();
    for (int i = 0; i < SAMPLES; ++i) {
        Synthetic::Sample s;
        s.values = level;
        s.gyroY = 0x6A5;
        recording.samples.push_back(s);
    }
    scriptUneven(f.rx, BridgeForm::Channels16,
                 Synthetic::heldBridgePackets(BridgeForm::Channels16, recording));
    const Rows rows = readAll(f.stream, f.id, f.rx);

    // A row per held sample, give or take what the garbage cost; the start
    // (after the port's first, partial packet) and the end are exact.
    const int runs = int(std::size(GARBAGE_AT));
    EXPECT_NEAR(double(rows.size()), SAMPLES, 2.0 * runs);
    const double gain = zeroHzGain(BridgeForm::Channels16);
    const auto expected = [&](std::size_t column, int counter) {
        // The square-wave column, unscaled on board 5, carries the contact
        // quality: a steady level, and a channel at 0, read 35.
        if (column == 10)
            return counter != 128 && counter % 64 <= 13 ? 35.0 : 0.0;
        if (column == 19) // gyro X: the bytes of the UNUSED column's value
            return std::nan("");
        if (column == 20)
            return double(0x6A5);
        return std::trunc(level[column - 3] * gain) * RECEIVER_EEG_SCALE;
    };
    EXPECT_LE(checkRows(rows, expected, 0, rows.size()), runs * DISTURBED_ROWS_PER_RUN);
    EXPECT_EQ(checkRows(rows, expected, 0, 60), 0);
    EXPECT_EQ(checkRows(rows, expected, rows.size() - 40, rows.size()), 0);
    EXPECT_EQ(rows[ZERO_SLOT][10], 35.0);
    EXPECT_EQ(rows[ZERO_SLOT][3 + ZERO_SLOT], 0.0);
}

TEST(ConsumerDongleStream, FourChannelSamplesComeOutInTheirColumnsAndSettle) {
    Fixture<Consumer40DongleStream> f(6, ZuvTest::BRIDGE_PRODUCT_40);
    Synthetic::Recording recording;
    const std::array<int, 16> level = levels();
    recording.samples.assign(SAMPLES, Synthetic::Sample{});
    for (Synthetic::Sample& s : recording.samples)
        s.values = level;
    scriptUneven(f.rx, BridgeForm::Channels4, Synthetic::heldBridgePackets(BridgeForm::Channels4, recording));
    const Rows rows = readAll(f.stream, f.id, f.rx);

    const int runs = int(std::size(GARBAGE_AT));
    EXPECT_NEAR(double(rows.size()), SAMPLES, 2.0 * runs);
    const double gain = zeroHzGain(BridgeForm::Channels4);
    // AF3, F7, F8 and AF4 carry the four channels; the other electrodes, and
    // the quality of a steady level, read 0.
    const auto expected = [&](std::size_t column, int) {
        const bool carried = column == 5 || column == 6 || column == 15 || column == 16;
        return carried ? level[column - 3] * gain * RECEIVER_EEG_SCALE : 0.0;
    };
    // The anti-alias filter settles within its first rows.
    const int settling = 40;
    EXPECT_LE(checkRows(rows, expected, 0, rows.size()), runs * DISTURBED_ROWS_PER_RUN + settling);
    EXPECT_EQ(checkRows(rows, expected, settling, 60), 0);
    EXPECT_EQ(checkRows(rows, expected, rows.size() - 40, rows.size()), 0);
}

TEST(ConsumerDongleStream, RawRateTonesPassAt10HzAndAreStoppedAt200Hz) {
    for (double db :
         toneGainsDb<Consumer30DongleStream>(BridgeForm::Channels16, 5, ZuvTest::BRIDGE_PRODUCT_30, 10))
        EXPECT_LE(std::abs(db), 1.5);
    for (double db :
         toneGainsDb<Consumer30DongleStream>(BridgeForm::Channels16, 5, ZuvTest::BRIDGE_PRODUCT_30, 200))
        EXPECT_LE(db, -30);
    for (double db :
         toneGainsDb<Consumer40DongleStream>(BridgeForm::Channels4, 6, ZuvTest::BRIDGE_PRODUCT_40, 10))
        EXPECT_LE(std::abs(db), 1.5);
    for (double db :
         toneGainsDb<Consumer40DongleStream>(BridgeForm::Channels4, 6, ZuvTest::BRIDGE_PRODUCT_40, 200))
        EXPECT_LE(db, -30);
}

TEST(ConsumerDongleStream, AnUnpluggedReceiverEndsItsDevice) {
    Fixture<Consumer30DongleStream> f(5, ZuvTest::BRIDGE_PRODUCT_30);
    EXPECT_EQ(f.stream.nextNewDevice(), NO_DEVICE); // the one receiver is open already
    Matrix<double>* frame = nullptr;
    EXPECT_EQ(f.stream.read(f.id, &frame), INPUT_READ_NOTHING_YET);
    f.rx.backend.unplug(LINK);
    EXPECT_EQ(f.stream.read(f.id, &frame), INPUT_READ_ENDED);
    f.stream.close(f.id);
    EXPECT_FALSE(f.stream.owns(f.id));
    f.rx.plug(LINK, ZuvTest::BRIDGE_PRODUCT_30, "SB-E2E-0007");
    EXPECT_NE(f.stream.nextNewDevice(), NO_DEVICE);
}
