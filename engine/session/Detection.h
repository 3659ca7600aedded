#pragma once
// The interface through which the engine main thread drives every analysis of
// a user's samples, and the bookkeeping every detection shares.
//
// Threads: the prototype chain is built and given its engine before the
// engine's threads start, and afterwards touched only by clone() on the main
// thread. Every other call to a user's detection comes from the engine main
// thread, one at a time; detections take no locks.
//
// Order of calls on a user's clone: setEngine, setSession, init (its result
// is not looked at), then applyOptimization or clearOptimization; then run
// once per sample block, interleaved with parameter checks, optimization
// changes and, when the user's profile is replaced, stop followed by init;
// finally stop, then destruction. A detection reaches the user's state
// record, profile, sampling rate and channel list through its session; it
// owns none of them, nor the engine.
//
// Parameters: a parameter's full name is the suite word, a hyphen and the
// parameter name; the profile holds its value under parameterKey(full
// name). On a set request the engine asks parameterSanityCheck with that key
// and the value as a Float variant, stores the value on CHECK_ACCEPTED and
// then calls parameterChanged; the detections inside the engine's chain read
// their parameters from the profile when they need them.

#include "model/OptimizationParam.h"
#include "foundation/ZuvVariant.h"
#include "foundation/numeric/Matrix.h"

#include <string>
#include <vector>

namespace Zuvion {

class UserSession;
class ZuvEngineInterface;

// The answers of parameterSanityCheck, which the engine turns into the reply
// code. The Mentrix detection adds its refusals of invalid values: 0x301,
// 0x302 and 0x304-0x307, passed on to the caller unchanged.
enum DetectionCheckCode : int {
    // Accepted, or not a key of this detection: the engine stores the value.
    CHECK_ACCEPTED = 0,
    // The key was this detection's reset key and reset() failed.
    CHECK_RESET_FAILED = 1,
    // The key belongs to this detection, which optimization has disabled.
    CHECK_DISABLED_BY_OPTIMIZATION = 0x800,
    // Handled inside the detection (a reset was done): nothing is stored and
    // the request succeeds.
    CHECK_HANDLED = 0x900,
};

class Detection {
public:
    // Engine and session null, enabled, optimization off, not initialised.
    Detection() = default;
    virtual ~Detection() = default;
    Detection& operator=(const Detection&) = delete;

    // True for the detections that learn from training sessions.
    virtual bool isTrainable() const;
    // Operations report failure by a non-zero result.
    virtual int init();
    // One block, channels x samples, whose rows follow channelList().
    virtual int run(Matrix<double>& block) = 0;
    virtual int stop();
    virtual int reset() = 0;
    // A new, uninitialised detection of the same kind and configuration;
    // the caller owns it.
    virtual Detection* clone() const = 0;
    // Not owned; the engine outlives its detections.
    virtual void setEngine(ZuvEngineInterface* engine);
    // Not owned; the session owns this detection.
    virtual void setSession(UserSession* session);
    // A disabled detection still receives run() but analyses nothing.
    virtual void enable();
    virtual void disable();
    virtual bool isEnabled() const;
    virtual bool isOptimizationOn() const;
    virtual void applyOptimization(OptimizationParam_s param) = 0;
    virtual void clearOptimization() = 0;
    // key: 32 hexadecimal digits. Answers a DetectionCheckCode or one of the
    // Mentrix refusals; the base accepts everything.
    virtual int parameterSanityCheck(const std::string& key, const ZuvVariant& value);
    // A notification after the value is stored; the base ignores it.
    virtual void parameterChanged(const std::string& key, const ZuvVariant& value);
    virtual ZuvEngineInterface* engine() const;
    virtual UserSession* session() const;
    // Samples per second of the session's device; 0 without a session.
    virtual int samplingRate() const;
    // A copy of the session's channel types, one per row of the blocks;
    // empty without a session.
    virtual std::vector<int> channelList() const;

protected:
    // A clone may start as a copy of its prototype.
    Detection(const Detection&) = default;
    // Only the composite detection switches this flag, on itself.
    void setOptimizationOn(bool on) { m_optimizationOn = on; }

private:
    ZuvEngineInterface* m_engine = nullptr;
    UserSession* m_session = nullptr;
    bool m_enabled = true;
    bool m_optimizationOn = false;
};

} // namespace Zuvion
