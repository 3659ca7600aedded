#pragma once
// What the bridge's gyroscope poll tells the gyroscope mouse, once per user
// and pump tick: the tick's own movement, or a status code when reading it
// failed. The mouse itself drives widgets and so lives above the bridge.
//
// Threads: GUI thread only; called with the bridge's gyroscope lock held,
// so an implementation must not call back into the bridge.

namespace Zuvion {

class GyroListener {
public:
    // Status codes of setStatus.
    static constexpr int STATUS_NO_HEADSET = 2;     // the read failed otherwise, or the last headset left
    static constexpr int STATUS_NOT_CALIBRATED = 4; // no gyroscope data yet
    static constexpr int STATUS_NO_DATA = 5;        // the gyroscope cannot be read

    virtual ~GyroListener() = default;
    // A positive dx is a movement to the right, a positive dy upwards.
    virtual void onGyroDelta(int user, int dx, int dy) = 0;
    virtual void setStatus(int user, int code) = 0;
};

} // namespace Zuvion
