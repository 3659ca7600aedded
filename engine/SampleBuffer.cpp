#include "engine/SampleBuffer.h"

#include "foundation/SaturatingCast.h"

#include <cstdint>

namespace Zuvion {

SampleBuffer::SampleBuffer(float seconds) : m_seconds(seconds) {}

void SampleBuffer::addUser(int userId, int rate) {
    ZuvMutexLocker locker(&m_mutex);
    m_samples[userId] = Matrix<double>();
    m_rates[userId] = rate;
}

void SampleBuffer::removeUser(int userId) {
    ZuvMutexLocker locker(&m_mutex);
    m_samples.erase(userId);
    m_rates.erase(userId);
}

void SampleBuffer::append(int userId, const Matrix<double>* block) {
    if (!block)
        return;
    ZuvMutexLocker locker(&m_mutex);
    auto it = m_samples.find(userId);
    if (it == m_samples.end())
        return;
    it->second.concatByColumns(*block);
    trim(userId);
}

int SampleBuffer::take(int userId, Matrix<double>& out) {
    ZuvMutexLocker locker(&m_mutex);
    auto it = m_samples.find(userId);
    if (it == m_samples.end())
        return NO_SUCH_USER;
    out = it->second;
    it->second = Matrix<double>();
    return 0;
}

void SampleBuffer::setSeconds(float seconds) {
    ZuvMutexLocker locker(&m_mutex);
    m_seconds = seconds;
    for (auto& entry : m_samples)
        trim(entry.first);
}

float SampleBuffer::seconds() const {
    ZuvMutexLocker locker(&m_mutex);
    return m_seconds;
}

int SampleBuffer::samplingRate(int userId, int* out) const {
    ZuvMutexLocker locker(&m_mutex);
    auto it = m_rates.find(userId);
    if (it == m_rates.end())
        return NO_SUCH_USER;
    if (out)
        *out = it->second;
    return 0;
}

void SampleBuffer::trim(int userId) {
    Matrix<double>& samples = m_samples[userId];
    if (samples.isEmpty())
        return;
    // The length comes from the API: a NaN, negative or zero length keeps
    // nothing, and a huge one keeps everything.
    const uint64_t keep =
        saturatingCast<uint64_t>(static_cast<long double>(static_cast<uint32_t>(m_rates[userId])) *
                                 static_cast<long double>(m_seconds));
    const unsigned int cols = samples.cols();
    if (keep >= cols)
        return;
    if (keep == 0)
        samples = Matrix<double>();
    else
        samples.keepColumns(cols - static_cast<unsigned int>(keep), cols - 1);
}

} // namespace Zuvion
