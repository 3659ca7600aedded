#pragma once
// The most recent stretch of sample data per user: a detection appends its
// output blocks, an API reader takes what arrived since its last read, but
// never more than rate x seconds columns. Shared between threads; every
// operation holds the buffer's lock.

#include "foundation/ZuvThread.h"
#include "foundation/numeric/Matrix.h"

#include <map>

namespace Zuvion {

class SampleBuffer {
public:
    static constexpr int NO_SUCH_USER = 0x400;

    explicit SampleBuffer(float seconds);

    // The user's buffer starts as the empty matrix.
    void addUser(int userId, int rate);
    void removeUser(int userId);
    // Appends the block's columns and keeps the newest rate x seconds. A
    // user without an entry, or a null block, changes nothing. A block whose
    // row count differs throws MatrixError and leaves the buffer unchanged.
    void append(int userId, const Matrix<double>* block);
    // out = everything buffered for the user, whose buffer becomes empty;
    // NO_SUCH_USER (out unchanged) for a user without an entry.
    int take(int userId, Matrix<double>& out);
    void setSeconds(float seconds);
    float seconds() const;
    int samplingRate(int userId, int* out) const;

private:
    void trim(int userId);

    mutable ZuvMutex m_mutex;                // guards everything below
    std::map<int, int> m_rates;              // samples per second per user
    std::map<int, Matrix<double>> m_samples; // one column per sample; empty matrix when none
    float m_seconds;
};

} // namespace Zuvion
