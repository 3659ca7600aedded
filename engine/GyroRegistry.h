#pragma once
// The headset's two-axis gyroscope turned into pointer movement: per user a
// GyroProcessor that smooths each axis, learns the axis's rest level while
// the headset is still, and gives the distance from it (outside a dead zone,
// sign inverted) as the latest delta. The GyroRegistry holds one processor
// per user with the frame columns of the user's gyro channels.
//
// Threads: the acquisition thread registers and removes users, feeds frames
// and reports loss of signal; API threads take deltas and re-zero them
// through the engine. Every registry operation holds the registry's lock.
// A GyroProcessor itself takes no lock: only the registry touches one.

#include "foundation/ZuvThread.h"
#include "foundation/numeric/IIRFilter.h"
#include "foundation/numeric/Matrix.h"

#include <deque>
#include <map>
#include <vector>

namespace Zuvion {

class GyroProcessor {
public:
    // Samples of a still window: half a second at 128 samples a second.
    static constexpr int WINDOW_SAMPLES = 64;
    // The rest candidates remembered per axis.
    static constexpr int REST_HISTORY = 30;
    // Half the dead zone around the rest level, in gyro units.
    static constexpr float DEAD_ZONE = 2.0f;

    // In its reset state: no rest level, no signal until the first sample.
    GyroProcessor();

    // Feeds one sample of each axis. Once both axes have a rest level, the
    // delta becomes the negated distance from it, truncated toward zero;
    // before that it stays (0, 0).
    void addSample(int x, int y);
    // The latest delta, which is then cleared.
    void takeDelta(int& dx, int& dy);
    // Replaces the pending delta; the rest levels stay.
    void setDelta(int dx, int dy);
    // Back to the state of construction.
    void reset();
    // True once both axes have learned a rest level.
    bool hasDelta() const { return m_hasDelta; }
    // True from a reset until the first sample, and while the signal is lost.
    bool noSignal() const { return m_noSignal; }
    void setNoSignal(bool flag) { m_noSignal = flag; }

private:
    // One axis: a 4-sample moving average, the still window and the rest level.
    struct Axis {
        Axis();
        void reset();
        // The axis output for one sample: 0 while no rest level is known,
        // else the dead-zoned distance from it.
        float step(int value);
        void learnRest(float candidate);

        float threshold;
        // The window's front holds its smallest value, the back its largest.
        std::deque<float> window;
        std::deque<float> restHistory; // oldest first
        float gain;
        float restLevel; // 0: none learned yet
        IIRFilter smoother;
    };

    Axis m_x;
    Axis m_y;
    int m_deltaX = 0;
    int m_deltaY = 0;
    bool m_hasDelta = false;
    bool m_noSignal = true;
};

class GyroRegistry {
public:
    // Results of the operations; the engine turns them into API codes.
    enum Status : int {
        DONE = 0,
        UNKNOWN_USER = 1,
        // addUser: the user has a processor already.
        USER_EXISTS = 1,
        // No signal or no sample since the reset; for processSamples: the
        // user has no gyro columns.
        NOT_READY = 2,
        // No rest level learned yet.
        NO_REST_LEVEL = 3,
    };

    GyroRegistry() = default;
    virtual ~GyroRegistry() = default;
    GyroRegistry(const GyroRegistry&) = delete;
    GyroRegistry& operator=(const GyroRegistry&) = delete;

    virtual bool hasUser(int userId);
    // Registers the user with a fresh processor; the channel list (ChannelType
    // values in frame-column order) names the gyro X and Y columns, the last
    // match winning. A user registered already answers USER_EXISTS and
    // keeps its processor.
    virtual int addUser(int userId, const std::vector<int>& channels);
    virtual int removeUser(int userId);
    // Feeds every row's gyro X and Y values (truncated toward zero) to the
    // user's processor, in row order. NOT_READY for a user without gyro
    // columns or a frame too narrow to hold them.
    virtual int processSamples(int userId, const Matrix<double>& frame);
    // DONE with the taken delta; NOT_READY while the signal is lost or before
    // the first sample; NO_REST_LEVEL before the first still window.
    virtual int getDelta(int userId, int* dx, int* dy);
    // Replaces the user's pending delta (the engine passes 0, 0 to drop it).
    virtual int reZero(int userId, int dx, int dy);
    // Set while the user's device reports no packets; every sample clears it.
    virtual int setNoSignal(int userId, bool flag);

private:
    struct Entry {
        GyroProcessor processor;
        int xColumn = -1; // -1: the channel list has no such channel
        int yColumn = -1;
    };
    // The user's entry, or null; called under m_mutex.
    Entry* find(int userId);

    ZuvMutex m_mutex;             // guards m_users
    std::map<int, Entry> m_users; // by user id
};

} // namespace Zuvion
