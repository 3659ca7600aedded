#include "detection/BufferedDetection.h"

#include "detection/ChannelRemap.h"
#include "engine/session/UserSession.h"
#include "foundation/Log.h"
#include "input/LogLimiter.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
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
    m_buffer = Matrix<double>();
    m_stream.reset();
    m_stream =
        std::make_unique<MatrixStream<double>>(&m_buffer, samplingRate(), m_segmentLength, m_segmentStep);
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
            segment = nextSegment();
        }
        if (index == SEGMENT_NONE)
            detect(segment, SEGMENT_NONE);
    } else {
        detect(m_buffer, SEGMENT_DISABLED);
        std::fill(&m_buffer[0], &m_buffer[0] + m_buffer.size(), 0.0);
    }
    return 0;
}

int BufferedDetection::stop() {
    m_stream.reset();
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
    // The buffered columns (none when the buffer is empty), then the block's
    // mapped rows, joined in one new buffer.
    const unsigned int cols = block.cols();
    const unsigned int kept = m_buffer.isEmpty() ? 0 : m_buffer.cols();
    if (kept != 0 && m_buffer.rows() != rows)
        throw MatrixError(MATRIX_SIZE_ERROR, "Number of rows must be equal in concatenating by columns");
    Matrix<double> joined = Matrix<double>::uninitialised(rows, kept + cols);
    for (unsigned int r = 0; r < rows; ++r) {
        double* to = &joined(r, 0);
        if (kept != 0)
            to = std::copy(&m_buffer(r, 0), &m_buffer(r, 0) + kept, to);
        const double* from = &block(static_cast<unsigned int>(m_mappedRows[r]), 0);
        std::copy(from, from + cols, to);
    }
    m_buffer.swap(joined);
}

Matrix<double> BufferedDetection::nextSegment() {
    if (!m_stream)
        return Matrix<double>();
    return m_stream->nextAndConsume();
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
