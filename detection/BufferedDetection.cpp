#include "detection/BufferedDetection.h"

#include "detection/ChannelRemap.h"
#include "engine/session/UserSession.h"
#include "foundation/Log.h"
#include "input/LogLimiter.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <typeinfo>

namespace Zuvion {

namespace {

// Short blocks come from a device whose frames changed shape: tell it a few
// times a minute, not 32 times a second.
constexpr int BLOCK_WARNINGS_PER_INTERVAL = 3;
constexpr int64_t BLOCK_WARNING_INTERVAL_MS = 60000;

std::unique_ptr<LogLimiter> newBlockWarnings() {
    return std::make_unique<LogLimiter>(BLOCK_WARNINGS_PER_INTERVAL, BLOCK_WARNING_INTERVAL_MS);
}

} // namespace

BufferedDetection::BufferedDetection(float segmentLength, float segmentStep)
    : m_segmentLength(segmentLength), m_segmentStep(segmentStep), m_blockWarnings(newBlockWarnings()) {}

BufferedDetection::BufferedDetection(const BufferedDetection& other)
    : Detection(other), m_segmentLength(other.m_segmentLength), m_segmentStep(other.m_segmentStep),
      m_mappedRows(other.m_requestedChannels.size(), 0), m_requestedChannels(other.m_requestedChannels),
      m_blockWarnings(newBlockWarnings()) {
    Detection::setSession(nullptr);
}

BufferedDetection::~BufferedDetection() = default;

bool BufferedDetection::isTrainable() const {
    return false;
}

int BufferedDetection::init() {
    if (m_mappedRows.empty())
        return 1;
    m_parameters.forgetWarnings();
    clearBuffer();
    // The window and step in samples, as a segment stream counts them.
    Matrix<double> unused;
    const MatrixStream<double> geometry(&unused, samplingRate(), m_segmentLength, m_segmentStep);
    m_window = geometry.windowLength();
    m_step = geometry.stepLength();
    m_streaming = true;
    return 0;
}

int BufferedDetection::run(Matrix<double>& block) {
    appendSamples(block);
    Matrix<double> segment = nextSegment();
    int index = SEGMENT_NONE;
    if (isEnabled()) {
        while (!segment.isEmpty()) {
            ++index;
            detect(segment, index);
            // Its array serves the next segment of the same shape.
            m_spareSegment = std::move(segment);
            segment = nextSegment();
        }
        if (index == SEGMENT_NONE)
            detect(segment, SEGMENT_NONE);
    } else {
        Matrix<double> buffer = sampleBuffer();
        detect(buffer, SEGMENT_DISABLED);
        for (unsigned int r = 0; r < m_rows && m_count != 0; ++r)
            std::fill(bufferRow(r), bufferRow(r) + m_count, 0.0);
    }
    return 0;
}

int BufferedDetection::stop() {
    m_streaming = false;
    return 0;
}

int BufferedDetection::reset() {
    const int stopped = stop();
    if (stopped != 0)
        return stopped;
    if (ZuvProfile* p = profile())
        setDefaultParameters(p);
    return init();
}

void BufferedDetection::setSession(UserSession* session) {
    Detection::setSession(session);
    try {
        const ChannelRemap remap = loadChannelRemap(".");
        int missing = -1;
        m_mappedRows = mapChannelRows(m_requestedChannels, channelList(), remap, &missing);
        if (m_mappedRows.empty() && !m_requestedChannels.empty() && logThreshold <= LOG_INFO)
            logMessage(LOG_INFO,
                       "%s: the device carries no channel %d (after %s); the detection has no channels",
                       detectionName().c_str(), remap.target(missing), CHANNEL_REMAP_FILE);
    } catch (const std::exception& e) {
        m_mappedRows.clear();
        logException(e, "BufferedDetection::setSession");
    }
}

int BufferedDetection::detect(Matrix<double>&, int) {
    return 0;
}

void BufferedDetection::appendSamples(Matrix<double>& block) {
    if (m_mappedRows.empty())
        return;
    const unsigned int rows = static_cast<unsigned int>(m_mappedRows.size());
    const int highest = *std::max_element(m_mappedRows.begin(), m_mappedRows.end());
    if (static_cast<unsigned int>(highest) >= block.rows()) {
        if (m_blockWarnings->allow())
            logMessage(LOG_WARNING,
                       "%s: a block of %u rows lacks row %d; the block is skipped (%d skips not told)",
                       detectionName().c_str(), block.rows(), highest, m_blockWarnings->takeSuppressed());
        return;
    }
    // An empty buffer takes the block's rows in place of whatever it held.
    if (bufferedColumns() == 0) {
        m_rows = rows;
        m_first = 0;
        m_count = 0;
    } else if (m_rows != rows) {
        throw MatrixError(MATRIX_SIZE_ERROR, "Number of rows must be equal in concatenating by columns");
    }
    const unsigned int cols = block.cols();
    reserveColumns(cols);
    for (unsigned int r = 0; r < rows; ++r) {
        const double* from = &block(static_cast<unsigned int>(m_mappedRows[r]), 0);
        std::copy(from, from + cols, bufferRow(r) + m_count);
    }
    m_count += cols;
}

Matrix<double> BufferedDetection::nextSegment() {
    if (!m_streaming || m_window <= 0 || m_step <= 0)
        return Matrix<double>();
    if (m_skip != 0 && bufferedColumns() != 0) {
        const unsigned int skip = m_skip;
        m_skip = 0;
        dropColumns(skip);
    }
    const unsigned int window = static_cast<unsigned int>(m_window);
    const unsigned int buffered = bufferedColumns();
    if (buffered == 0 || window > buffered)
        return Matrix<double>();
    Matrix<double> segment;
    if (m_spareSegment.rows() == m_rows && m_spareSegment.cols() == window)
        segment.swap(m_spareSegment);
    else
        segment = Matrix<double>::uninitialised(m_rows, window);
    for (unsigned int r = 0; r < m_rows; ++r)
        std::copy(bufferRow(r), bufferRow(r) + window, &segment(r, 0));
    dropColumns(static_cast<unsigned int>(m_step));
    return segment;
}

Matrix<double> BufferedDetection::sampleBuffer() const {
    if (m_count == 0)
        return Matrix<double>();
    Matrix<double> buffer = Matrix<double>::uninitialised(m_rows, m_count);
    for (unsigned int r = 0; r < m_rows; ++r)
        std::copy(bufferRow(r), bufferRow(r) + m_count, &buffer(r, 0));
    return buffer;
}

unsigned int BufferedDetection::bufferedColumns() const {
    // A matrix of one 0 is the empty matrix.
    if (m_count == 1 && m_rows == 1 && bufferRow(0)[0] == 0.0)
        return 0;
    return m_count;
}

void BufferedDetection::clearBuffer() {
    m_first = 0;
    m_count = 0;
    m_skip = 0;
}

void BufferedDetection::reserveColumns(unsigned int count) {
    const std::uint64_t needed = std::uint64_t(m_count) + count;
    const bool laidOut = m_samples.size() == std::size_t(m_rows) * m_capacity;
    if (laidOut && m_first + needed <= m_capacity)
        return;
    if (laidOut && needed <= m_capacity) {
        // Room at the front: the kept columns move there.
        for (unsigned int r = 0; r < m_rows; ++r) {
            double* row = m_samples.data() + std::size_t(r) * m_capacity;
            std::copy(row + m_first, row + m_first + m_count, row);
        }
        m_first = 0;
        return;
    }
    if (needed > std::numeric_limits<unsigned int>::max() / 2)
        throw MatrixError(MATRIX_MEMORY_ERROR, "out of memory");
    const unsigned int capacity = std::max(static_cast<unsigned int>(2 * needed), 64u);
    std::vector<double> grown(std::size_t(m_rows) * capacity);
    for (unsigned int r = 0; r < m_rows && m_count != 0; ++r)
        std::copy(bufferRow(r), bufferRow(r) + m_count, grown.data() + std::size_t(r) * capacity);
    m_samples.swap(grown);
    m_capacity = capacity;
    m_first = 0;
}

void BufferedDetection::dropColumns(unsigned int count) {
    if (count >= m_count) {
        // Every column is used up; the rest have not arrived yet.
        m_skip += count - m_count;
        m_first = 0;
        m_count = 0;
        return;
    }
    m_first += count;
    m_count -= count;
}

void BufferedDetection::setChannels(const std::vector<int>& channels) {
    m_requestedChannels = channels;
    m_mappedRows.assign(channels.size(), 0);
}

ZuvProfile* BufferedDetection::profile() const {
    return session() ? session()->profile() : nullptr;
}

ZuvState* BufferedDetection::state() const {
    return session() ? session()->state() : nullptr;
}

const std::string& BufferedDetection::detectionName() const {
    if (m_name.empty()) {
        const char* mangled = typeid(*this).name();
        int status = 0;
        char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
        std::string name = status == 0 && demangled ? demangled : mangled;
        std::free(demangled);
        // "Zuvion::SignalQualitySW" -> "SignalQualitySW"
        const size_t colon = name.rfind("::");
        m_name = colon == std::string::npos ? name : name.substr(colon + 2);
    }
    return m_name;
}

double BufferedDetection::readParameter(const DetectionParameter& parameter) {
    return m_parameters.read(profile(), parameter, detectionName());
}

float BufferedDetection::readFloatParameter(const DetectionParameter& parameter) {
    return m_parameters.readFloat(profile(), parameter, detectionName());
}

void BufferedDetection::enableWhile(bool kept) {
    if (!kept)
        disable();
    else if (!isEnabled())
        enable();
}

int BufferedDetection::readIntParameter(const DetectionParameter& parameter) {
    return m_parameters.readInt(profile(), parameter, detectionName());
}

} // namespace Zuvion
