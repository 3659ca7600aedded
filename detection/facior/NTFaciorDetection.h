#pragma once
// The trained facial-expression detection of boards 3, 5 and 6: the upper-
// face (eyebrow raise, furrow) and lower-face (smile, clench, laugh, smirks)
// expression of one user, each with a power between 0 and 1, written into
// the state record, and the training runs the user starts through the engine
// API. The detection only cuts 0.5-s epochs every 0.125 s of its 14 channels
// (AF3, F7, F3, FC5, T7, P7, O1, O2, P8, T8, FC6, F4, F8, AF4); its manager
// (NTFaciorDetectionManager.h) does the rest.
//
// init writes every default (and so drops the stored training data) when the
// profile's "ntfacior-version" is missing or not 12, then sets the manager up.
// stop and every init end a running training run without an event.
//
// parameterSanityCheck, in this order: a detection disabled by optimization
// refuses its 25 keys (the sensitivities, the training keys,
// "trainingControl" and "resetDetection") with 0x800; "trainingControl"
// values that the run's state does not allow are refused with 0x302 (START
// and NONE while a run is active, ACCEPT and REJECT while none is, values
// outside 0 .. 5); "trainingExpression" must be a code of the class table;
// "resetDetection" resets the detection (0x900, or 1 when that fails).
//
// Threads: engine main thread only, like every detection.

#include "detection/BufferedDetection.h"
#include "detection/facior/NTFaciorDetectionManager.h"
#include "foundation/MillisecondClock.h"

namespace Zuvion {

class NTFaciorDetection : public BufferedDetection {
public:
    // The wall clock of training runs; it must outlive the detection and its
    // clones, which share it.
    explicit NTFaciorDetection(MillisecondClock& clock = processClock());

    bool isTrainable() const override { return true; }
    int init() override;
    // Resets the training state; the epoch stream stays (init replaces it).
    int stop() override;
    // A new detection on the same clock; nothing else is copied.
    Detection* clone() const override;
    int detect(Matrix<double>& segment, int index) override;
    void setDefaultParameters(ZuvProfile* profile) override;
    // Enabled while the Facior vital bits hold one of eyebrow 32 ... smirk
    // right 2048 (0xFE0); disabled otherwise.
    void applyOptimization(OptimizationParam_s param) override;
    void clearOptimization() override;
    int parameterSanityCheck(const std::string& key, const ZuvVariant& value) override;

    // setChannels, and the same list for the manager.
    void setManagerChannels(const std::vector<int>& channels);

    const NTFaciorDetectionManager& manager() const { return m_manager; }

private:
    int checkTrainingControl(const ZuvVariant& value);

    MillisecondClock* m_clock;
    NTFaciorDetectionManager m_manager;
};

} // namespace Zuvion
