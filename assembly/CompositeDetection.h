#pragma once
// The detections built for the headset's board and harness, made to look
// like one: every call goes to each child in the order they were added,
// which is the order in which they answer parameter checks (the first
// refusal wins) and write into the user's state record.
//
// Ownership: the composite owns its children. A child whose stop fails is
// destroyed and dropped for good from this user's chain. The composite keeps
// no engine or session of its own: it only passes them on, so its own
// engine(), session(), samplingRate() and channelList() are the base's
// (null, null, 0, empty).
//
// Threads: the prototype is filled before the engine's threads start; a
// user's clone is called from the engine main thread only.

#include "engine/session/Detection.h"

#include <memory>
#include <vector>

namespace Zuvion {

class CompositeDetection : public Detection {
public:
    CompositeDetection() = default;
    // Destroys the children in list order.
    ~CompositeDetection() override;

    // True when every child answers true, also when there is none; every
    // child is asked.
    bool isTrainable() const override;
    // Each child's init; a child that fails stays. The last non-zero answer,
    // else 0.
    int init() override;
    // Each child's run with the same block; a child that fails stays. The
    // last non-zero answer, else 0.
    int run(Matrix<double>& block) override;
    // Each child's stop; a child that answers non-zero is logged, destroyed
    // and removed. Always 0.
    int stop() override;
    // Each child's reset; every failure is logged. The last non-zero answer,
    // else 0.
    int reset() override;
    // A new composite holding a clone of every child, in order.
    Detection* clone() const override;
    void setEngine(ZuvEngineInterface* engine) override;
    void setSession(UserSession* session) override;
    // Switches the composite's own optimization flag, then passes the call on.
    void applyOptimization(OptimizationParam_s param) override;
    void clearOptimization() override;
    // The first non-zero answer of the children in order (the later ones are
    // not asked), else 0.
    int parameterSanityCheck(const std::string& key, const ZuvVariant& value) override;

    // Appends the detection, which the composite owns from then on; null is
    // ignored.
    virtual void addDetection(Detection* detection);
    void addDetection(std::unique_ptr<Detection> detection) { addDetection(detection.release()); }
    // Empties the list without destroying the children; the caller must
    // already own them elsewhere.
    virtual void removeAll();

    // The children in order, still owned by the composite.
    std::vector<Detection*> detections() const;

private:
    std::vector<std::unique_ptr<Detection>> m_detections; // never null
};

} // namespace Zuvion
