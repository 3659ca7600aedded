// A synthetic recording, written as the research receiver's raw USB packets
// and scripted through the stand-in vendor USB backend as the device would
// send them, must come out of the raw USB stream as the frames it describes,
// with each single lost frame filled in and counted.

#include "input/RawUsbStream.h"
#include "support/VendorUsbFixtures.h"
#include "tools/SyntheticRecording.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zuvion;
using namespace ZuvTest;
namespace Syn = Zuvion::Synthetic;

namespace {

const std::string PATH = "3-1.2";
constexpr int64_t START_MS = 40000;
constexpr size_t LOST_SAMPLE = 150;   // lost on the way: none of its packets is sent
constexpr size_t BROKEN_SAMPLE = 170; // its second packet is lost, so its group is dropped

Syn::Recording recording() {
    Syn::Plan plan;
    plan.seconds = 1.5;
    plan.seed = 11;
    plan.events = {
        {Syn::EventKind::LostPackets, double(LOST_SAMPLE) / Syn::SAMPLE_RATE, 1.0 / Syn::SAMPLE_RATE},
        {Syn::EventKind::GyroMotion, 0.2, 0.8, 300}};
    return Syn::generate(plan);
}

int64_t sampleTime(size_t i) {
    return START_MS + std::llround(double(i) * 1000.0 / Syn::SAMPLE_RATE);
}

// The 27 values each sample should come out as: its own, or for a sample
// without a whole frame, halfway between its neighbours' electrode values.
std::vector<std::array<int64_t, 27>> expectedRows(const Syn::Recording& rec) {
    const size_t n = rec.samples.size();
    std::vector<std::array<int64_t, 27>> rows(n);
    const auto arrived = [&](size_t i) { return !rec.samples[i].lost && i != BROKEN_SAMPLE; };
    for (size_t i = 0; i < n; ++i) {
        rows[i][1] = int64_t(i % 64);
        if (!arrived(i))
            continue;
        const auto values = Syn::rawUsbValues(rec.samples[i]);
        for (size_t k = 0; k < values.size(); ++k)
            rows[i][2 + k] = values[k];
    }
    for (size_t i = 1; i + 1 < n; ++i)
        if (!arrived(i)) {
            rows[i][0] = 1;
            for (size_t k = 2; k < 18; ++k)
                rows[i][k] = rows[i - 1][k] + (rows[i + 1][k] - rows[i - 1][k]) / 2;
        }
    return rows;
}

class RawUsbEndToEnd : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(RawUsbEndToEnd, PacketsComeOutAsFramesWithSingleGapsFilledIn) {
    const int packetsPerTransfer = GetParam();
    const Syn::Recording rec = recording();
    ASSERT_TRUE(rec.samples[LOST_SAMPLE].lost);

    ManualClock clock{START_MS};
    VendorUsbStandInBackend backend{clock};
    backend.plug(rawReceiverDevice(PATH, u"RX-E2E"));
    RawUsbStream stream{RAW_USB_EEG_SCALE, 1.0,
                        std::make_shared<const RawUsbReceiverContext>(RawUsbReceiverContext{
                            backend, HidReceiverIds{{{RAW_VENDOR, RAW_PRODUCT}}}, clock})};
    const int id = stream.nextNewDevice();
    ASSERT_NE(id, NO_DEVICE);

    // The packets of each sample, with the sample's time; a packet of the
    // broken sample goes missing.
    const std::vector<RawUsbPacket> packets = Syn::encodeRawUsbPackets(rec);
    std::vector<std::pair<int64_t, RawUsbPacket>> timed;
    size_t next = 0;
    for (size_t i = 0; i < rec.samples.size(); ++i) {
        if (rec.samples[i].lost)
            continue;
        for (int p = 0; p < 4; ++p, ++next)
            if (!(i == BROKEN_SAMPLE && p == 1))
                timed.emplace_back(sampleTime(i), packets[next]);
    }
    ASSERT_EQ(next, packets.size());
    for (size_t at = 0; at < timed.size(); at += size_t(packetsPerTransfer)) {
        UsbScriptedTransfer delivery;
        const size_t end = std::min(timed.size(), at + size_t(packetsPerTransfer));
        delivery.atMs = timed[end - 1].first;
        for (size_t k = at; k < end; ++k)
            delivery.bytes.insert(delivery.bytes.end(), timed[k].second.begin(), timed[k].second.end());
        backend.script(PATH, DATA_ENDPOINT, delivery);
    }

    std::vector<std::array<double, 27>> rows;
    int reads = 0;
    while (clock.nowMs() <= timed.back().first + 30) {
        ASSERT_LT(++reads, 100000);
        Matrix<double>* frame = nullptr;
        const int result = stream.read(id, &frame);
        ASSERT_TRUE(result == INPUT_READ_DATA || result == INPUT_READ_NOTHING_YET) << result;
        if (result != INPUT_READ_DATA)
            continue;
        std::unique_ptr<Matrix<double>> owned(frame);
        ASSERT_EQ(owned->cols(), 27u);
        for (unsigned r = 0; r < owned->rows(); ++r) {
            std::array<double, 27> row{};
            for (unsigned c = 0; c < 27; ++c)
                row[c] = (*owned)(r, c);
            rows.push_back(row);
        }
    }

    // The frames of the first read that brought any only prime the gap check.
    const std::vector<std::array<int64_t, 27>> expected = expectedRows(rec);
    ASSERT_LE(rows.size(), expected.size() - 1);
    const size_t skipped = expected.size() - rows.size();
    EXPECT_LE(skipped, size_t(std::max(packetsPerTransfer, 1)));
    int filled = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto& want = expected[skipped + r];
        SCOPED_TRACE("sample " + std::to_string(skipped + r));
        EXPECT_EQ(rows[r][0], double(want[0]));
        EXPECT_EQ(rows[r][1], double(want[1]));
        for (size_t k = 2; k < 18; ++k)
            ASSERT_EQ(rows[r][k], double(want[k]) * RAW_USB_EEG_SCALE) << "column " << k;
        for (size_t k = 18; k < 27; ++k)
            ASSERT_EQ(rows[r][k], double(want[k])) << "column " << k;
        filled += rows[r][0] == 1.0 ? 1 : 0;
    }
    EXPECT_EQ(filled, 2);
    // Motion came through: the gyro columns move.
    EXPECT_NE(rows[40][18], rows[120][18]);

    int level = 0;
    ASSERT_EQ(stream.signalStatus(id, &level), 0);
    EXPECT_EQ(level, 128 - 2);

    const int64_t before = clock.nowMs();
    Matrix<double>* none = nullptr;
    EXPECT_EQ(stream.read(id, &none), INPUT_READ_NOTHING_YET);
    EXPECT_LE(clock.nowMs() - before, 20);

    backend.unplug(PATH);
    EXPECT_EQ(stream.read(id, &none), INPUT_READ_ENDED);
    stream.close(id);
    EXPECT_FALSE(stream.owns(id));
}

// One packet a transfer, as the receiver is expected to send them, and
// several packets a transfer.
INSTANTIATE_TEST_SUITE_P(PacketsPerTransfer, RawUsbEndToEnd, ::testing::Values(1, 7));
