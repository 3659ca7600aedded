#pragma once
// The trained mental-command detection: one clone per user, driven by the
// engine main thread like every buffered detection. Its epochs are fresh
// 0.125-s blocks (16 samples at 128 Hz, no overlap); it hands each to its
// MentrixDetectionManagerG2, which does all the work (features, validity,
// training, scores, the Mentrix fields of the state record and the Mentrix
// events). The detection itself keeps the channel list, writes the default
// parameter table and guards the training commands and value ranges that a
// set request may bring.
//
// Two forms: MentrixDetectionG2 reads 16 channels (FP1, AF3 .. AF4, FP2;
// harness 1), MentrixDetectionG2_Velcor the 14 of the consumer headset
// (harnesses 0, 2 and 3). With 16 channels the 112 features never match the
// 98 feature bounds, so the bounds mark no channel (logged at debug level).
//
// Parameter checks (parameterSanityCheck): the engine asks before it stores
// a set request's value, which arrives as a float; the rules read it as an
// int where a count or a code is meant. Refusals are logged at level 2 (3
// for a detection disabled by optimization) and answered with the codes of
// DetectionCheckCode and 0x301, 0x302, 0x304 .. 0x307.
//
// Threads: engine main thread only; no lock is taken.

#include "detection/BufferedDetection.h"
#include "detection/mentrix/MentrixDetectionManagerG2.h"
#include "model/HardwareConfig.h"
#include "foundation/MillisecondClock.h"

#include <string>
#include <vector>

namespace Zuvion {

class MentrixDetectionG2 : public BufferedDetection {
public:
    static constexpr float EPOCH_SECONDS = 0.125f;
    // The version of the default table; a profile holding another one (read
    // as a float) gets the whole table anew, and loses its training data.
    static constexpr float VERSION = 2.2475f;
    // The action bits a mask may hold: push 2 .. disappear 8192.
    static constexpr unsigned int ACTION_BITS = 0x3FFE;

    // The refusals of the Mentrix parameter checks.
    static constexpr int CHECK_NEGATIVE_CACHE_SIZE = 0x301;
    static constexpr int CHECK_CACHE_SWITCH = 0x302;
    static constexpr int CHECK_TRAINING_ACTION = 0x304;
    static constexpr int CHECK_TRAINING_CONTROL = 0x305;
    static constexpr int CHECK_ACTIVE_ACTIONS = 0x306;
    static constexpr int CHECK_TOO_MANY_ACTIONS = 0x307;

    // The 16-channel list in the base and the manager. The hardware record
    // gives the manager its harness and signal-quality mode; the clock times
    // trainings.
    explicit MentrixDetectionG2(const HardwareConfig& hardware = hardwareConfig(),
                                MillisecondClock& clock = processClock());
    ~MentrixDetectionG2() override;

    bool isTrainable() const override;
    // BufferedDetection::init (its non-zero answer is returned); the default
    // table when the profile's version is absent or not 2.2475 as a float;
    // then the manager's init. 0.
    int init() override;
    // BufferedDetection::stop, then the manager's stop with the profile. 0.
    int stop() override;
    // A new detection of the same form, hardware and clock; no state copied.
    Detection* clone() const override;
    // Enabled when the Mentrix vital mask holds any action bit, else disabled.
    void applyOptimization(OptimizationParam_s setting) override;
    void clearOptimization() override;
    int parameterSanityCheck(const std::string& key, const ZuvVariant& value) override;
    // Every epoch but the disabled detection's flush (index -2) goes to the
    // manager with the session's profile, state record and user id.
    int detect(Matrix<double>& epoch, int index) override;
    // The default table, after the stored training data of all 14 action
    // codes and the stored classifier are erased. Null: nothing.
    void setDefaultParameters(ZuvProfile* profile) override;

    const MentrixDetectionManagerG2& manager() const { return m_manager; }
    static const std::vector<int>& channels16();
    static const std::vector<int>& channels14();

protected:
    // The channel list of the base and of the manager.
    void useChannels(const std::vector<int>& channels);

    const HardwareConfig& hardware() const { return m_hardware; }
    MillisecondClock& clock() const { return m_clock; }

private:
    // The rules of parameterSanityCheck, each for its own key.
    int checkActiveActions(const ZuvVariant& value);
    int checkTrainingControl(const ZuvVariant& value);
    // Logs "MentrixDetectionG2: parameterSanityCheck failed." and the reason at level 2.
    static void refuse(const std::string& reason);

    HardwareConfig m_hardware;
    MillisecondClock& m_clock;
    MentrixDetectionManagerG2 m_manager;
};

class MentrixDetectionG2_Velcor : public MentrixDetectionG2 {
public:
    // The 14-channel list in the base and the manager.
    explicit MentrixDetectionG2_Velcor(const HardwareConfig& hardware = hardwareConfig(),
                                       MillisecondClock& clock = processClock());
    ~MentrixDetectionG2_Velcor() override;

    Detection* clone() const override;
};

} // namespace Zuvion
