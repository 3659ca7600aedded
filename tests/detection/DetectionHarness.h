#pragma once
// One user of the engine main thread, for detection tests: a real
// UserSession around the detection, an engine stand-in that keeps what the
// detection appends to the sample buffer, and helpers that hand it blocks.

#include "model/HardwareConfig.h"
#include "model/ZuvProfile.h"
#include "engine/session/UserSession.h"
#include "foundation/ParameterKey.h"
#include "foundation/numeric/Matrix.h"
#include "input/ChannelTypes.h"
#include "input/DataFileStream.h"
#include "support/CapturedLog.h"
#include "support/RecordingEngine.h"
#include "tools/SyntheticRecording.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZuvTest {

class DetectionHarness {
public:
    // Binds the detection to a new session (setEngine, then the session's
    // setSession and init) and keeps a typed pointer to it.
    template <typename D>
    D* start(std::unique_ptr<D> detection, const std::vector<int>& channels,
             const std::string& deviceInfo = "",
             std::unique_ptr<Zuvion::HashTableProfile> profile = nullptr) {
        D* typed = detection.get();
        typed->setEngine(&engine);
        if (!profile)
            profile = std::make_unique<Zuvion::HashTableProfile>();
        session = std::make_unique<Zuvion::UserSession>(std::move(profile), 7, USER_ID, std::move(detection),
                                                        128, channels, deviceInfo);
        return typed;
    }

    // Runs the session over the block, as the main thread does.
    void feed(Zuvion::Matrix<double> block) { session->process(block); }
    void feedAll(const std::vector<Zuvion::Matrix<double>>& blocks) {
        for (const auto& b : blocks)
            feed(b);
    }

    ZuvState& state() { return *session->state(); }
    Zuvion::HashTableProfile& profile() { return *session->profile(); }
    // The profile's value under parameterKey(name), or null.
    Zuvion::ZuvVariant* stored(const std::string& name) { return profile().get(Zuvion::parameterKey(name)); }

    static constexpr int USER_ID = 3;
    RecordingEngine engine;
    std::unique_ptr<Zuvion::UserSession> session;
};

// A block of the given rows, each a function of (row, column).
template <typename Fill> Zuvion::Matrix<double> makeBlock(unsigned int rows, unsigned int cols, Fill fill) {
    Zuvion::Matrix<double> block(rows, cols);
    for (unsigned int r = 0; r < rows; ++r)
        for (unsigned int c = 0; c < cols; ++c)
            block(r, c) = fill(r, c);
    return block;
}

// The build's hardware record on another board and signal-quality mode.
inline Zuvion::HardwareConfig hardwareOn(int board, int sqMode = 1) {
    Zuvion::HardwareConfig hardware = Zuvion::hardwareConfig();
    hardware.board = board;
    hardware.sqMode = sqMode;
    return hardware;
}

// A recorded data file played back 4 lines a read, each read turned into a
// block as the acquisition thread hands it on (channels x samples, a CLOCK
// row of seconds from the first sample appended).
inline Zuvion::Synthetic::SampleBlocks dataFileBlocks(const std::string& path) {
    using namespace Zuvion;
    Synthetic::SampleBlocks out;
    DataFileStream stream(path, RECEIVER_EEG_SCALE, 1.0, 4, nullptr);
    const int id = stream.nextNewDevice();
    if (id == NO_DEVICE)
        return out;
    stream.channelList(id, &out.channels);
    out.channels.push_back(CLOCK);
    stream.deviceInfo(id, &out.deviceInfo);
    unsigned int samples = 0;
    for (;;) {
        Matrix<double>* frame = nullptr;
        if (stream.read(id, &frame) != INPUT_READ_DATA)
            break;
        std::unique_ptr<Matrix<double>> owned(frame);
        const unsigned int rows = owned->rows(), cols = owned->cols();
        out.blocks.push_back(makeBlock(cols + 1, rows, [&](unsigned r, unsigned c) {
            return r < cols ? (*owned)(c, r) : static_cast<double>(samples + c) / Synthetic::SAMPLE_RATE;
        }));
        samples += rows;
    }
    return out;
}

// The time of a block's last sample, from its CLOCK row (the last).
inline double blockEnd(const Zuvion::Matrix<double>& block) {
    return block(block.rows() - 1, block.cols() - 1);
}

} // namespace ZuvTest
