#include "input/DataFileStream.h"

#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "input/ChannelTypes.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <locale>
#include <sstream>

namespace Zuvion {

namespace {

constexpr const char* CONTEXT = "DataFileStream";
// Versions reported for a played-back file: a headset and receiver whose
// square-wave readings are scaled per electrode.
constexpr int PLAYBACK_HEADSET_VERSION = 1376;
constexpr int PLAYBACK_DONGLE_VERSION = 4624;
constexpr double BIOSEMI_SCALE = 0.0001220703125; // 2^-13
// A paced read takes at most this many lines; the rest follows in later reads.
constexpr int64_t MAX_PACED_LINES = 10 * DataFileStream::SAMPLE_RATE;

bool isSeparator(char c) {
    return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool isBlank(const std::string& line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return isSeparator(c) && c != ','; });
}

// The value of a "key:" item: from the end of the key to the next ",".
bool headerValue(const std::string& line, const char* key, std::string& value) {
    const size_t at = line.find(key);
    if (at == std::string::npos)
        return false;
    const size_t begin = at + std::char_traits<char>::length(key);
    const size_t comma = line.find(',', begin);
    value = line.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
    return true;
}

// The leading integer of a text, as atoi reads it, but saturating.
long leadingInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value > LONG_MAX / 20 ? LONG_MAX / 20 : value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

// A scale factor from the header; the constructed value stays when the text
// is no finite number.
void readScale(const std::string& text, double& scale) {
    try {
        const double value = parseTo<double>(text);
        if (std::isfinite(value))
            scale = value;
    } catch (const StringConvertionException&) {
    }
}

} // namespace

DataFileStream::DataFileStream(const std::string& fileName, double eegScale, double gyroScale,
                               int linesPerRead, ZuvProfile* hint, MillisecondClock& clock)
    : m_fileName(fileName), m_linesPerRead(std::max(linesPerRead, 0)), m_eegScale(eegScale),
      m_gyroScale(gyroScale), m_hint(hint), m_clock(clock), m_warnings(5, 10000, clock) {
    m_file.open(m_fileName);
}

DataFileStream::~DataFileStream() = default;

int DataFileStream::nextNewDevice() {
    try {
        if (!m_needHeader || m_ended)
            return NO_DEVICE;
        if (!m_file.isOpen()) {
            std::string reason;
            if (!m_file.open(m_fileName, &reason)) {
                if (!m_openFailureLogged)
                    logMessage(LOG_WARNING, "%s: cannot open data file %s: %s", CONTEXT, m_fileName.c_str(),
                               reason.c_str());
                m_openFailureLogged = true;
                return NO_DEVICE;
            }
        }
        if (parseHeader() != 0)
            return NO_DEVICE;
        m_deviceId = newDeviceId();
        m_needHeader = false;
        return m_deviceId;
    } catch (const std::exception& e) {
        logException(e, "DataFileStream::nextNewDevice");
        return NO_DEVICE;
    }
}

void DataFileStream::close(int id) {
    if (!announced(id))
        return;
    m_deviceId = NO_DEVICE;
    m_needHeader = true;
    m_rate = 0;
}

int DataFileStream::parseHeader() {
    if (m_linesPerRead == 0) {
        m_lastTick = m_clock.nowMs();
        m_tickCarry = 0;
    }
    if (m_file.atEnd())
        return 2;
    bool tooLong = false;
    m_file.readLine(m_line, MAX_LINE_LENGTH, tooLong);
    ++m_lineNumber;
    if (tooLong) {
        warnSkipped("a header longer than the longest line");
        return 2;
    }
    std::string value;
    if (headerValue(m_line, "units:", value)) {
        if (value.find("microvolts") != std::string::npos)
            m_eegScale = 1.0;
        else if (value.find("biosemis") != std::string::npos)
            m_eegScale = BIOSEMI_SCALE;
    } else if (headerValue(m_line, "eegScalingFactor:", value)) {
        readScale(value, m_eegScale);
    }
    if (headerValue(m_line, "gyroScalingFactor:", value))
        readScale(value, m_gyroScale);
    if (headerValue(m_line, "sampling:", value) && leadingInteger(value) != SAMPLE_RATE)
        return 2;
    if (!headerValue(m_line, "labels:", value))
        return 2;
    buildChannelTypes(value);
    m_rate = SAMPLE_RATE;
    return 0;
}

void DataFileStream::buildChannelTypes(std::string labels) {
    std::istringstream words(labels);
    std::string word;
    bool hasOccipital = false;
    while (words >> word)
        hasOccipital = hasOccipital || word == "O1" || word == "O2";
    // Headsets without O1 and O2 carry the occipital pair as OZ and PO4.
    if (!hasOccipital) {
        if (const size_t at = labels.find("OZ"); at != std::string::npos)
            labels.replace(at, 2, "O1");
        if (const size_t at = labels.find("PO4"); at != std::string::npos)
            labels.replace(at, 3, "O2");
    }
    m_channelTypes.clear();
    size_t begin = 0;
    for (;;) {
        const size_t blank = labels.find(' ', begin);
        m_channelTypes.push_back(dataFileLabelType(labels.substr(begin, blank - begin)));
        if (blank == std::string::npos)
            break;
        begin = blank + 1;
    }
    m_labelCount = m_channelTypes.size();
    m_ownSqCounter = std::any_of(m_channelTypes.begin(), m_channelTypes.end(),
                                 [](int type) { return type == SQWAVE || type == COUNTER; });
    if (!m_ownSqCounter) {
        m_channelTypes.push_back(SQWAVE);
        m_channelTypes.push_back(COUNTER);
    }
}

int DataFileStream::linesWanted() {
    if (m_linesPerRead != 0)
        return m_linesPerRead;
    const int64_t now = m_clock.nowMs();
    if (now <= m_lastTick)
        return 0;
    // Whole sample periods since the last paced read, in thousandths of a
    // period so that the fraction left over is carried, not lost.
    const int64_t elapsed = std::min<int64_t>(now - m_lastTick, INT64_C(1) << 40);
    const int64_t thousandths = elapsed * SAMPLE_RATE + m_tickCarry;
    const int64_t lines = std::min(thousandths / 1000, MAX_PACED_LINES);
    m_tickCarry = thousandths - lines * 1000;
    m_lastTick = now;
    return static_cast<int>(lines);
}

int DataFileStream::read(int id, Matrix<double>** frame) {
    try {
        const int wanted = linesWanted();
        if (m_deviceId == NO_DEVICE)
            return INPUT_READ_ENDED;
        if (id != m_deviceId)
            return INPUT_READ_NOT_OWNED;
        if (m_file.atEnd()) {
            m_ended = true;
            return INPUT_READ_ENDED;
        }
        if (m_needHeader) {
            if (const int result = parseHeader(); result != 0)
                return result;
            m_needHeader = false;
        }
        if (!frame)
            return INPUT_READ_NOTHING_YET;
        m_values.clear();
        unsigned int rows = 0;
        for (int taken = 0; taken < wanted && !m_file.atEnd(); ++taken) {
            bool tooLong = false;
            m_file.readLine(m_line, MAX_LINE_LENGTH, tooLong);
            ++m_lineNumber;
            const char* why = "a line longer than the longest line";
            if (tooLong) {
                warnSkipped(why);
                continue;
            }
            if (isBlank(m_line))
                continue;
            if (!convertLine(m_line, m_values, &why)) {
                warnSkipped(why);
                continue;
            }
            ++rows;
        }
        if (rows == 0)
            return INPUT_READ_NOTHING_YET;
        const auto cols = static_cast<unsigned int>(m_channelTypes.size());
        *frame = new Matrix<double>(rows, cols, m_values.data(), rows * cols);
        return INPUT_READ_DATA;
    } catch (const std::exception& e) {
        logException(e, "DataFileStream::read");
        return INPUT_READ_NOTHING_YET;
    }
}

bool DataFileStream::convertLine(const std::string& line, std::vector<double>& row, const char** why) {
    const size_t start = row.size();
    const char* p = line.data();
    const char* const end = p + line.size();
    for (size_t i = 0; i < m_labelCount; ++i) {
        while (p < end && isSeparator(*p))
            ++p;
        if (p == end) {
            *why = "fewer numbers than labels";
            row.resize(start);
            return false;
        }
        const char* tokenEnd = p;
        while (tokenEnd < end && !isSeparator(*tokenEnd))
            ++tokenEnd;
        // from_chars takes no plus sign; one plus before an unsigned number is accepted.
        const bool plus = *p == '+';
        const char* first = plus ? p + 1 : p;
        double number = 0.0;
        const auto parsed = std::from_chars(first, tokenEnd, number);
        if (first == tokenEnd || (plus && *first == '-') || parsed.ec != std::errc() ||
            parsed.ptr != tokenEnd) {
            *why = "a value that is not a number";
            row.resize(start);
            return false;
        }
        const int type = m_channelTypes[i];
        const double value = isElectrodeChannel(type) ? number * m_eegScale
                             : isMotionChannel(type)  ? number * m_gyroScale
                                                      : number;
        if (!std::isfinite(number) || std::fabs(number) > MAX_SAMPLE_MAGNITUDE || !std::isfinite(value)) {
            *why = "a value that is not finite or out of any recording's range";
            row.resize(start);
            return false;
        }
        row.push_back(value);
        p = tokenEnd;
    }
    if (!m_ownSqCounter) {
        row.push_back(MADE_UP_SQUARE_WAVE);
        row.push_back(static_cast<double>(m_counter));
        m_counter = m_counter >= 128 ? 0 : m_counter + 1;
    }
    return true;
}

void DataFileStream::warnSkipped(const char* why) {
    if (!m_warnings.allow())
        return;
    logMessage(LOG_WARNING, "%s: %s line %lld skipped: %s (%d similar lines suppressed before)", CONTEXT,
               m_fileName.c_str(), static_cast<long long>(m_lineNumber), why, m_warnings.takeSuppressed());
}

int DataFileStream::samplingRate(int id, int* rate) {
    if (!announced(id))
        return 1;
    if (rate)
        *rate = m_rate;
    return 0;
}

int DataFileStream::signalStatus(int id, int* level) {
    if (!announced(id))
        return 1;
    if (level)
        *level = m_rate;
    return 0;
}

int DataFileStream::channelList(int id, std::vector<int>* types) {
    if (!announced(id))
        return 1;
    if (types)
        types->insert(types->end(), m_channelTypes.begin(), m_channelTypes.end());
    return 0;
}

int DataFileStream::deviceInfo(int id, std::string* text) {
    if (!announced(id))
        return 1;
    if (text) {
        std::ostringstream info;
        info.imbue(std::locale::classic());
        info << "fileName:" << cleanDeviceInfoValue(m_fileName) << ",sr:" << m_samplePeriod
             << ",headsetVersion:" << PLAYBACK_HEADSET_VERSION
             << ",dongleVersion:" << PLAYBACK_DONGLE_VERSION;
        *text = info.str();
    }
    return 0;
}

int DataFileStream::userHint(int id, ZuvProfile** profile) {
    if (!announced(id))
        return 1;
    if (profile)
        *profile = m_hint.release();
    return 0;
}

} // namespace Zuvion
