#pragma once
// Records the user's samples, with five marker rows added, into the engine's
// per-user sample buffer every 4 samples while recording is switched on
// through its parameters ("parameterMarker-enabled" = 1). The marker rows
// carry the session time, the last queued parameter change (index 1-4 of the
// four watched parameters and its value), a marker value that is recorded
// once, and a label value.
//
// The values set through parameterSanityCheck live in the object: they
// survive a profile change (stop, init) but a new user's clone starts with
// recording off whatever its profile holds.
//
// Threads: engine main thread only; the engine's sample buffer locks itself.

#include "detection/BufferedDetection.h"

#include <deque>
#include <map>
#include <string>
#include <utility>

namespace Zuvion {

class ParameterMarkerDetection : public BufferedDetection {
public:
    // Rows of a recorded block: the 20 channel rows, then these five.
    static constexpr int CHANNEL_ROWS = 20;
    static constexpr int MARKER_ROWS = 5;

    ParameterMarkerDetection();

    // A fresh detection: recording off, values 0, empty queue.
    Detection* clone() const override;
    // BufferedDetection::init; the defaults when the profile's version is not
    // 1. The three values are not loaded from the profile.
    int init() override;
    int stop() override;
    int detect(Matrix<double>& segment, int index) override;
    void setDefaultParameters(ZuvProfile* profile) override;
    // Takes the enabled, marker and label values (truncated to integers);
    // always 0, so the engine stores the value too.
    int parameterSanityCheck(const std::string& key, const ZuvVariant& value) override;
    // Queues a change of one of the four watched parameters.
    void parameterChanged(const std::string& key, const ZuvVariant& value) override;
    void applyOptimization(OptimizationParam_s) override {}
    void clearOptimization() override {}

    bool isRecording() const { return m_recording; }
    int markerValue() const { return m_markerValue; }
    int labelValue() const { return m_labelValue; }
    size_t queuedChanges() const { return m_changes.size(); }

private:
    void record(const Matrix<double>& segment);

    bool m_recording = false;
    int m_markerValue = 0;
    int m_labelValue = 0;
    std::deque<std::pair<int, float>> m_changes;
    std::map<std::string, int> m_watched; // key -> index 1-4
};

} // namespace Zuvion
