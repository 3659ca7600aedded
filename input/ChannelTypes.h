#pragma once
// The numbering of sample-frame columns, the two tables that turn channel
// names into that numbering, the receivers' channel lists and the frame that
// one receiver read becomes.

#include "foundation/numeric/Matrix.h"
#include "input/SampleRecord.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zuvion {

struct HardwareConfig;

// Channel lists are plain ints holding these values.
// clang-format off
enum ChannelType : int {
    FP1 = 0, AF3 = 1, F7 = 2, F3 = 3, FC5 = 4, T7 = 5, P7 = 6, OZ = 7,
    PO4 = 8, P8 = 9, T8 = 10, FC6 = 11, F4 = 12, F8 = 13, AF4 = 14, FP2 = 15,
    INTERPOLATED = 16, COUNTER = 17, MARKER = 18,
    GYRO1 = 19, GYRO2 = 20, GYRO3 = 21, ACC1 = 22, ACC2 = 23, ACC3 = 24, MAG1 = 25, MAG2 = 26, MAG3 = 27,
    BATTERY = 28, ETE1 = 29, ETE2 = 30, ETE3 = 31, RESERVED = 32, SQWAVE = 33, UNUSED = 34,
    FC1 = 35, FC2 = 36, C3 = 37, C4 = 38, CP1 = 39, CP2 = 40, CP5 = 41, CP6 = 42,
    P3 = 43, P4 = 44, PZ = 45, CZ = 46, FZ = 47, PO3 = 48, O1 = 49, O2 = 50,
    UNMATCHED = 51, // a data-file label outside the label table
    CLOCK = 52,     // the seconds column appended by the acquisition thread
};
// clang-format on

bool isElectrodeChannel(int type);
// Gyroscope, accelerometer and magnetometer columns.
bool isMotionChannel(int type);

// Names in "CQ.cfg" and "channelRemap.cfg": case-insensitive; any name
// outside the table (FC1 .. PO3 and SQWAVE included) gives UNUSED.
int channelTypeFromName(std::string name);

// Labels of recorded data files: case-sensitive; anything outside the
// table gives UNMATCHED.
int dataFileLabelType(const std::string& label);

inline constexpr int RECEIVER_FRAME_COLUMNS = 25;

// The 25-entry list that the board, harness and mapping codes select; false
// (nothing appended) when the combination has none.
bool receiverChannelList(int board, int harness, int mapping, std::vector<int>& types);
// The list of the build's record.
bool receiverChannelList(const HardwareConfig& hardware, std::vector<int>& types);

// Frame scale factors of the receiver streams.
inline constexpr double RECEIVER_EEG_SCALE_BOARD0 = 0.9259259259259258;
inline constexpr double RECEIVER_EEG_SCALE = 0.5128205128205129;

// The N x 25 frame of one receiver read, one row per record in arrival order;
// null for no records. readGapMs goes into column 22 of every row.
std::unique_ptr<Matrix<double>> receiverFrame(const std::vector<SampleRecord>& records, int board,
                                              double eegScale, double gyroScale, int64_t readGapMs);

} // namespace Zuvion
