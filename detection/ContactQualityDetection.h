#pragma once
// The contact-quality detection of board 1, whose headsets have no
// square-wave channel. Every 0.25 s it hands the latest segment of its 16
// rows (AF3, AF3, F7, F3, FC5, T7, P7, OZ, PO4, P8, T8, FC6, F4, F8, AF4, AF4:
// the state record's FP1 .. FP2 entries, with FP1 and FP2 repeating AF3 and
// AF4 and OZ and PO4 standing for O1 and O2) to the contact-quality
// processor (ContactQualityProcessor.h) with the parameter block read from
// the profile; on every block it writes the processor's scores as levels
// into the state record:
//   entries 0-1 (CMS, DRL): 0 when every score is -1, else 4;
//   entries 2-17: contactQualityLevel of each score (signalQualityLen is
//   left alone); before the first segment every score is 0, so these read 1;
//   the per-channel signal flags: the processor's flags with signal-quality
//   mode 0, cleared with mode 1 (shipped) and any other mode;
//   headsetOn and the suite-activity words of markSuiteDetectionsActive = 1.
//
// Parameters: read through the checked reader on every call. The three
// per-channel lists are texts of comma-separated numbers, parsed again only
// when their text changes: fewer than 16 numbers are completed with 1.0,
// negative entries become 1.0 (one warning per text), extra ones are
// ignored. contactQuality-windowSeconds is accepted from 0.25 to 60 s.
//
// Threads: engine main thread only, like every detection.

#include "detection/BufferedDetection.h"
#include "detection/ContactQualityProcessor.h"
#include "model/HardwareConfig.h"

#include <array>
#include <string>
#include <vector>

namespace Zuvion {

class ContactQualityDetection : public BufferedDetection {
public:
    static constexpr int CHANNELS = ContactQualityProcessor::CHANNELS;

    // init: BufferedDetection::init (its answer ignored); the defaults into
    // the profile unless its contactQuality-version is 2.1531 as a float;
    // answers 0.
    int init() override;
    // Keeps the segment stream (the next init replaces it).
    int stop() override;
    int detect(Matrix<double>& segment, int index) override;
    void setDefaultParameters(ZuvProfile* profile) override;
    void applyOptimization(OptimizationParam_s) override {}
    void clearOptimization() override {}

    const ContactQualityState& contactQualityState() const { return m_state; }
    // The block read at the last detect call.
    const ContactQualityParameters& parameterBlock() const { return m_parameters; }

protected:
    // 0.25-s segments of the given 16 channels; the hardware record's
    // signal-quality mode decides the per-channel signal flags.
    ContactQualityDetection(const HardwareConfig& hardware, const std::vector<int>& channels);

    const HardwareConfig& hardware() const { return m_hardware; }

private:
    // The cached parse of one per-channel list.
    struct ChannelList {
        std::string text;
        bool parsed = false;
        bool warned = false; // about a stored value that is no text, since init
    };

    void refreshParameters();
    // The list's numbers, parsed again when the profile's text differs.
    void refreshList(int which, std::vector<float>& out);
    void writeState();

    HardwareConfig m_hardware;
    ContactQualityParameters m_parameters;
    ContactQualityState m_state{1};
    ContactQualityProcessor m_processor;
    std::array<ChannelList, 3> m_lists{};
};

// The board-1 detection that the engine assembly builds.
class ContactQualityDetection14 final : public ContactQualityDetection {
public:
    explicit ContactQualityDetection14(const HardwareConfig& hardware);
    Detection* clone() const override;
};

} // namespace Zuvion
