#pragma once
// The outermost detection of the engine's chain: it wraps the composite of
// the hardware's detections and passes every call on. On the way it watches
// the marker channel of each block; every sample that carries a positive
// marker value applies, while marker control is on, the settings that
// "zdk.cfg" binds to that value to the user's profile, before the inner
// detections see the block.
//
// A setting is stored as an engine set request would store it, except that
// no key needs to be present in the profile: a setting whose suite or key
// the profile locks (training locks its keys while it runs) is refused, as
// is one that the user's chain does not accept; either is logged FAILED and
// nothing is stored. parameterChanged is not called.
//
// Ownership: the wrapper owns the inner detection; the marker table is copied
// once, when the prototype is built, and shared unchanged by every clone.
// Threads: engine main thread only, as every detection; the shared table is
// never written after it was built.

#include "engine/session/Detection.h"
#include "model/ZuvConfigParser.h"

#include <memory>

namespace Zuvion {

class MarkerControlDetection : public Detection {
public:
    using MarkerTable = ZuvConfigParser::MarkerTable;

    // Takes the inner detection (not null: std::invalid_argument) and copies
    // the table. Marker control starts enabled.
    MarkerControlDetection(std::unique_ptr<Detection> inner, const MarkerTable& table);
    // Shares the table (null: an empty one).
    MarkerControlDetection(std::unique_ptr<Detection> inner, std::shared_ptr<const MarkerTable> table);
    ~MarkerControlDetection() override;

    bool isTrainable() const override;
    // Finds the first MARKER row of the channel list, then answers the inner
    // init.
    int init() override;
    // Applies the markers of a non-empty block and counts its samples, then
    // answers the inner run.
    int run(Matrix<double>& block) override;
    int stop() override;
    int reset() override;
    // A wrapper around the inner clone, with the same table and switch; its
    // sample counter starts at 0.
    Detection* clone() const override;
    // Kept here and passed on.
    void setEngine(ZuvEngineInterface* engine) override;
    void setSession(UserSession* session) override;
    void enable() override;
    void disable() override;
    // Passed on; the wrapper's own flags stay.
    void applyOptimization(OptimizationParam_s param) override;
    void clearOptimization() override;
    int parameterSanityCheck(const std::string& key, const ZuvVariant& value) override;

    // Applies the table's settings for the marker value, in ascending order
    // of their full names.
    virtual void execMarkerControl(int value);

    void setMarkerControlEnabled(bool enabled) { m_markerControlEnabled = enabled; }
    bool isMarkerControlEnabled() const { return m_markerControlEnabled; }
    bool isMarkerAvailable() const { return m_markerAvailable; }
    int markerRow() const { return m_markerRow; }
    // Samples of every non-empty block since construction.
    long long sampleCounter() const { return m_sampleCounter; }
    Detection& inner() const { return *m_inner; }
    const MarkerTable& markerTable() const { return *m_table; }

private:
    std::unique_ptr<Detection> m_inner;
    int m_markerRow = 0;
    bool m_markerAvailable = false;
    bool m_markerControlEnabled = true;
    // Wide, so that a headset worn for months never wraps it.
    long long m_sampleCounter = 0;
    std::shared_ptr<const MarkerTable> m_table; // never null
};

} // namespace Zuvion
