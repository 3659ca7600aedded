#include "input/ChannelTypes.h"

#include "model/HardwareConfig.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace Zuvion {

namespace {

struct NamedType {
    const char* name;
    int type;
};

constexpr NamedType ELECTRODES_0_15[] = {{"FP1", FP1}, {"AF3", AF3}, {"F7", F7},   {"F3", F3},
                                         {"FC5", FC5}, {"T7", T7},   {"P7", P7},   {"OZ", OZ},
                                         {"PO4", PO4}, {"P8", P8},   {"T8", T8},   {"FC6", FC6},
                                         {"F4", F4},   {"F8", F8},   {"AF4", AF4}, {"FP2", FP2}};
constexpr NamedType ELECTRODES_35_48[] = {{"FC1", FC1}, {"FC2", FC2}, {"C3", C3},   {"C4", C4},  {"CP1", CP1},
                                          {"CP2", CP2}, {"CP5", CP5}, {"CP6", CP6}, {"P3", P3},  {"P4", P4},
                                          {"PZ", PZ},   {"CZ", CZ},   {"FZ", FZ},   {"PO3", PO3}};
constexpr NamedType SHARED[] = {{"O1", O1},           {"O2", O2},         {"INTERPOLATED", INTERPOLATED},
                                {"COUNTER", COUNTER}, {"MARKER", MARKER}, {"GYRO1", GYRO1},
                                {"GYRO2", GYRO2},     {"GYRO3", GYRO3},   {"ACC1", ACC1},
                                {"ACC2", ACC2},       {"ACC3", ACC3},     {"MAG1", MAG1},
                                {"MAG2", MAG2},       {"MAG3", MAG3}};
constexpr NamedType CONFIG_ONLY[] = {{"BATTERY", BATTERY}, {"ETE1", ETE1},         {"ETE2", ETE2},
                                     {"ETE3", ETE3},       {"RESERVED", RESERVED}, {"UNUSED", UNUSED}};

template <size_t N> void addAll(std::map<std::string, int>& table, const NamedType (&entries)[N]) {
    for (const NamedType& e : entries)
        table.emplace(e.name, e.type);
}

const std::map<std::string, int>& configNameTable() {
    static const std::map<std::string, int> table = [] {
        std::map<std::string, int> t;
        addAll(t, ELECTRODES_0_15);
        addAll(t, SHARED);
        addAll(t, CONFIG_ONLY);
        return t;
    }();
    return table;
}

const std::map<std::string, int>& labelTable() {
    static const std::map<std::string, int> table = [] {
        std::map<std::string, int> t;
        addAll(t, ELECTRODES_0_15);
        addAll(t, ELECTRODES_35_48);
        addAll(t, SHARED);
        t.emplace("SQWAVE", SQWAVE);
        return t;
    }();
    return table;
}

// clang-format off
constexpr int LIST_A[RECEIVER_FRAME_COLUMNS] = {
    INTERPOLATED, COUNTER, BATTERY, F3, FC5, AF3, F7, T7, P7, O1, SQWAVE, UNUSED, O2, P8, T8, F8, AF4, FC6, F4,
    GYRO1, GYRO2, RESERVED, ETE1, ETE2, ETE3};
constexpr int LIST_B[RECEIVER_FRAME_COLUMNS] = {
    INTERPOLATED, COUNTER, BATTERY, FC6, F8, T8, PO4, F4, AF4, FP2, OZ, P8, FP1, AF3, F3, P7, T7, F7, FC5,
    GYRO1, GYRO2, RESERVED, ETE1, ETE2, ETE3};
constexpr int LIST_C[RECEIVER_FRAME_COLUMNS] = {
    INTERPOLATED, COUNTER, BATTERY, F8, UNUSED, AF4, T8, UNUSED, T7, F7, F3, F4, P8, PO4, FC6, P7, AF3, FC5, OZ,
    GYRO1, GYRO2, RESERVED, ETE1, ETE2, ETE3};
// clang-format on

// Sample value 7 carries the square wave on these boards and stays unscaled.
bool squareWaveUnscaled(int board) {
    return board == 3 || board == 5;
}

} // namespace

bool isElectrodeChannel(int type) {
    return (type >= FP1 && type <= FP2) || (type >= FC1 && type <= O2);
}

bool isMotionChannel(int type) {
    return type >= GYRO1 && type <= MAG3;
}

int channelTypeFromName(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const auto& table = configNameTable();
    const auto it = table.find(name);
    return it == table.end() ? UNUSED : it->second;
}

int dataFileLabelType(const std::string& label) {
    const auto& table = labelTable();
    const auto it = table.find(label);
    return it == table.end() ? UNMATCHED : it->second;
}

bool receiverChannelList(int board, int harness, int mapping, std::vector<int>& types) {
    const int* list = nullptr;
    if (board == 2 || board == 3 || board == 5 || board == 6)
        list = LIST_A;
    else if (board == 1 && harness == 0)
        list = mapping == 0 ? LIST_C : mapping == 1 ? LIST_B : nullptr;
    else if (board == 0 || harness == 1)
        list = LIST_B;
    if (!list)
        return false;
    types.insert(types.end(), list, list + RECEIVER_FRAME_COLUMNS);
    return true;
}

bool receiverChannelList(const HardwareConfig& hardware, std::vector<int>& types) {
    return receiverChannelList(hardware.board, hardware.harness, hardware.mapping, types);
}

std::unique_ptr<Matrix<double>> receiverFrame(const std::vector<SampleRecord>& records, int board,
                                              double eegScale, double gyroScale, int64_t readGapMs) {
    if (records.empty())
        return nullptr;
    auto frame = std::make_unique<Matrix<double>>(static_cast<unsigned int>(records.size()),
                                                  static_cast<unsigned int>(RECEIVER_FRAME_COLUMNS));
    const bool rawSquareWave = squareWaveUnscaled(board);
    const double gap = static_cast<double>(readGapMs);
    for (unsigned int i = 0; i < records.size(); ++i) {
        const SampleRecord& r = records[i];
        double* row = &(*frame)(i, 0);
        row[0] = r.interpolated;
        row[1] = r.counter;
        row[2] = r.battery;
        for (int k = 0; k < SAMPLE_VALUE_COUNT; ++k)
            row[3 + k] = static_cast<double>(r.value[k]) * eegScale;
        if (rawSquareWave)
            row[10] = r.value[7];
        row[19] = static_cast<double>(r.gyroX) * gyroScale;
        row[20] = static_cast<double>(r.gyroY) * gyroScale;
        row[21] = r.lastByte;
        row[22] = gap;
        row[23] = 0.0;
        row[24] = 0.0;
    }
    return frame;
}

} // namespace Zuvion
