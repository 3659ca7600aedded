#pragma once
// A time-weighted average over a ring of slots, one slot per step of time:
// pushing a value stores it in the slot of the current time, fills the
// slots of any steps skipped since the last push with the previous value,
// and answers the weighted sum of all slots, the newest weighing most.
// Weights fall linearly: weight[k] = (2 - 2k / length) / length for the k-th
// newest slot, so they add up to (length + 1) / length, not to 1.

#include <vector>

namespace Zuvion {

class WeightedRing {
public:
    // length = trunc(window / step) slots, all 0; a window below one step (or
    // a step that is not positive and finite) gives a ring without a slot.
    WeightedRing(float window, float step);

    // Stores value after elapsed time (in the unit of step) and answers the
    // weighted average. One push per step moves one slot on; a push after c
    // steps fills the c - 1 slots in between with the previous value; a push
    // within the same step replaces the newest slot. A negative or non-finite
    // elapsed time stores nothing. A ring without a slot answers 0.
    float push(float value, float elapsed);
    // Every slot 0; the position and the previous value are kept, so the
    // next push goes on from where the last one left off.
    void clear();

    int length() const { return m_length; }
    const std::vector<float>& weights() const { return m_weights; }

private:
    float weightedSum() const;

    // Position in steps, kept below length so that it never loses the
    // precision of a float on long runs.
    float m_position = 0.0f;
    int m_length = 0;
    float m_lastValue = 0.0f;
    float m_step;
    std::vector<float> m_values;
    std::vector<float> m_weights;
};

} // namespace Zuvion
