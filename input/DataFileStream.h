#pragma once
// Plays a recorded data file back as one headset device: at 128 samples a
// second on the clock, or a fixed number of lines on every read.
//
// The file's first line is a header of "key:value" items separated by ","
// ("units:", "eegScalingFactor:", "gyroScalingFactor:", "sampling:",
// "labels:"); every further line holds one sample, numbers separated by ","
// in the order of the labels. The file is outside input: a line that does
// not fit its labels is skipped with a warning, and nothing thrown leaves
// nextNewDevice or read.

#include "model/ZuvProfile.h"
#include "foundation/MillisecondClock.h"
#include "input/InputDevice.h"
#include "input/LineReader.h"
#include "input/LogLimiter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zuvion {

class DataFileStream : public InputDevice {
public:
    // Longest line that is read; longer lines are skipped.
    static constexpr size_t MAX_LINE_LENGTH = 10239;
    // Samples whose magnitude exceeds this are no recording but damage.
    static constexpr double MAX_SAMPLE_MAGNITUDE = 1e12;
    static constexpr int SAMPLE_RATE = 128;
    // What the made-up square-wave column holds.
    static constexpr double MADE_UP_SQUARE_WAVE = 16382.0;

    // linesPerRead 0 paces playback by the clock; otherwise each read takes
    // that many lines. The stream owns hint (may be null) until userHint
    // hands it out as the device's preloaded profile.
    DataFileStream(const std::string& fileName, double eegScale, double gyroScale, int linesPerRead,
                   ZuvProfile* hint, MillisecondClock& clock = processClock());
    ~DataFileStream() override;

    int count() override { return 1; }
    int nextNewDevice() override;
    void close(int id) override;
    int read(int id, Matrix<double>** frame) override;
    int samplingRate(int id, int* rate) override;
    int signalStatus(int id, int* level) override;
    int channelList(int id, std::vector<int>* types) override;
    int deviceInfo(int id, std::string* text) override;
    // Hands the profile out once, with its ownership; later answers are null.
    int userHint(int id, ZuvProfile** profile) override;
    bool owns(int id) override { return id != NO_DEVICE && id == m_deviceId; }

    // Reads the next line as the header: 0 when it fits, 2 when it does not
    // (or nothing is left).
    virtual int parseHeader();

    double eegScale() const { return m_eegScale; }
    double gyroScale() const { return m_gyroScale; }
    bool ended() const { return m_ended; }

private:
    bool announced(int id) const { return m_deviceId != NO_DEVICE && id == m_deviceId; }
    int linesWanted();
    int readRows(Matrix<double>** frame);
    void buildChannelTypes(std::string labels);
    // Converts one sample line into row; false (and why) when it is skipped.
    bool convertLine(const std::string& line, std::vector<double>& row, const char** why);
    void warnSkipped(const char* why);

    int m_deviceId = NO_DEVICE;
    std::string m_fileName;
    int m_linesPerRead;
    LineReader m_file;
    int m_rate = SAMPLE_RATE;
    int64_t m_lastTick = 0;
    // Sample periods carried over from the last paced read, in thousandths.
    int64_t m_tickCarry = 0;
    std::vector<int> m_channelTypes;
    size_t m_labelCount = 0; // numbers each sample line must give
    bool m_needHeader = true;
    bool m_ended = false;
    bool m_ownSqCounter = false;
    unsigned int m_counter = 0;
    double m_samplePeriod = 1.0 / SAMPLE_RATE;
    double m_eegScale;
    double m_gyroScale;
    std::unique_ptr<ZuvProfile> m_hint;
    MillisecondClock& m_clock;
    int64_t m_lineNumber = 0;
    bool m_openFailureLogged = false;
    LogLimiter m_warnings;
    std::string m_line;           // reused between reads
    std::vector<double> m_values; // rows of the current read
};

} // namespace Zuvion
