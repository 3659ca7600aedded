#include "detection/ContactQualityDetection.h"

#include "detection/SuiteActivity.h"
#include "model/ZuvProfile.h"
#include "model/state/ContactQualityLevel.h"
#include "model/state/ZuvState.h"
#include "foundation/Log.h"
#include "foundation/ParameterKey.h"
#include "foundation/StringUtils.h"
#include "input/ChannelTypes.h"

#include <algorithm>
#include <cmath>

namespace Zuvion {

namespace {

constexpr int FIRST_ELECTRODE_ENTRY = 2;
constexpr double BIG = 1e9;

struct ListParameter {
    std::string name;
    std::string key;
    std::string defaultText;
};

struct Parameters {
    // The version is a float widened to double: 2.15310001373291.
    DetectionParameter version{"contactQuality-version", static_cast<double>(2.1531f), -BIG, BIG};
    DetectionParameter param1{"contactQuality-param1", 2000, 1e-3, BIG};
    DetectionParameter param2{"contactQuality-param2", 7000, 1e-3, BIG};
    DetectionParameter param3{"contactQuality-param3", 45000, 1e-3, BIG};
    DetectionParameter param4{"contactQuality-param4", 7, 0, 30, ZuvVariant::Type::Int};
    DetectionParameter windowSeconds{"contactQuality-windowSeconds", 3, 0.25, 60};
    DetectionParameter param5{"contactQuality-param5", 250, 0, BIG};
    std::array<ListParameter, 3> lists = {
        list("contactQuality-channelList1",
             "1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0"),
        list("contactQuality-channelList2",
             "1.0,1.0, 1.0, 1.0, 1.0, 0.9, 1.0, 1.0, 1.0, 1.0, 0.9, 1.0, 1.0, 1.0, 1.0, 1.0"),
        list("contactQuality-channelList3",
             "1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0")};

    static ListParameter list(const std::string& name, const std::string& text) {
        return {name, parameterKey(name), text};
    }
    // In the order the profile receives them.
    std::vector<const DetectionParameter*> numbers() const {
        return {&version, &param1, &param2, &param3, &param4, &windowSeconds, &param5};
    }
};

const Parameters& parameters() {
    static const Parameters p;
    return p;
}

} // namespace

ContactQualityDetection::ContactQualityDetection(const HardwareConfig& hardware,
                                                 const std::vector<int>& channels)
    : BufferedDetection(0.25f, 0.25f), m_hardware(hardware) {
    setChannels(channels);
    m_state.setChannelCount(CHANNELS);
}

void ContactQualityDetection::setDefaultParameters(ZuvProfile* profile) {
    if (!profile)
        return;
    const Parameters& p = parameters();
    writeDefaultParameters(profile, {&p.version, &p.param1, &p.param2, &p.param3});
    for (const ListParameter& list : p.lists)
        profile->set(list.key, new ZuvVariant(list.defaultText));
    writeDefaultParameters(profile, {&p.param4, &p.windowSeconds, &p.param5});
}

int ContactQualityDetection::init() {
    BufferedDetection::init();
    if (!parameters().version.heldAtDefault(profile(), true))
        setDefaultParameters(profile());
    for (ChannelList& list : m_lists)
        list.warned = false;
    return 0;
}

int ContactQualityDetection::stop() {
    return 0;
}

int ContactQualityDetection::detect(Matrix<double>& segment, int index) {
    refreshParameters();
    if (index != SEGMENT_NONE)
        m_processor.process(segment, m_parameters, m_state);
    writeState();
    return 0;
}

void ContactQualityDetection::refreshParameters() {
    const Parameters& p = parameters();
    m_parameters.samplingRate = samplingRate();
    m_parameters.windowLength =
        static_cast<int>(static_cast<double>(m_parameters.samplingRate) * readParameter(p.windowSeconds));
    m_parameters.param1 = readFloatParameter(p.param1);
    m_parameters.param2 = readFloatParameter(p.param2);
    m_parameters.param3 = readFloatParameter(p.param3);
    m_parameters.param4 = readIntParameter(p.param4);
    m_parameters.param5 = readFloatParameter(p.param5);
    refreshList(0, m_parameters.channelList1);
    refreshList(1, m_parameters.channelList2);
    refreshList(2, m_parameters.channelList3);
}

void ContactQualityDetection::refreshList(int which, std::vector<float>& out) {
    const ListParameter& parameter = parameters().lists[static_cast<size_t>(which)];
    ChannelList& cache = m_lists[static_cast<size_t>(which)];
    ZuvProfile* prof = profile();
    const ZuvVariant* stored = prof ? prof->get(parameter.key) : nullptr;
    if (prof && !stored) {
        prof->set(parameter.key, new ZuvVariant(parameter.defaultText));
        stored = prof->get(parameter.key);
    }
    const std::string* text = stored ? stored->toString() : nullptr;
    if (stored && !text && !cache.warned) {
        cache.warned = true;
        if (logThreshold <= LOG_WARNING)
            logMessage(LOG_WARNING, "%s: the stored %s is no text; its default is used",
                       detectionName().c_str(), parameter.name.c_str());
    }
    const std::string& current = text ? *text : parameter.defaultText;
    if (cache.parsed && current == cache.text)
        return;
    cache.text = current;
    cache.parsed = true;

    splitToFloats(out, ",", current);
    const size_t numbers = out.size();
    out.resize(CHANNELS, 1.0f);
    bool replaced = false;
    for (float& v : out)
        if (!(v >= 0.0f) || !std::isfinite(v)) {
            v = 1.0f;
            replaced = true;
        }
    if ((numbers < CHANNELS || replaced) && logThreshold <= LOG_WARNING)
        logMessage(LOG_WARNING, "%s: %s holds %zu numbers%s; 1.0 is taken for every missing or negative one",
                   detectionName().c_str(), parameter.name.c_str(), numbers,
                   replaced ? " and some below 0" : "");
}

void ContactQualityDetection::writeState() {
    ZuvState* st = state();
    if (!st)
        return;
    st->headsetOn = 1;
    const std::vector<float>& scores = m_state.scores();
    const bool noSignal = std::all_of(scores.begin(), scores.end(), [](float s) { return s == -1.0f; });
    const int reference = contactQualityLevel(noSignal ? -1.0f : 1.0f);
    st->signalQualityData[0] = reference;
    st->signalQualityData[1] = reference;
    for (size_t j = 0; j < scores.size(); ++j)
        st->signalQualityData[FIRST_ELECTRODE_ENTRY + j] = contactQualityLevel(scores[j]);

    if (m_hardware.sqMode == 0) {
        const std::vector<int>& flags = m_state.flags();
        for (size_t j = 0; j < flags.size(); ++j)
            st->channelSignalFlags[j] = flags[j];
    } else {
        clearChannelSignalFlags(*st);
    }
    markSuiteDetectionsActive(*st);
}

ContactQualityDetection14::ContactQualityDetection14(const HardwareConfig& hardware)
    : ContactQualityDetection(hardware,
                              {AF3, AF3, F7, F3, FC5, T7, P7, OZ, PO4, P8, T8, FC6, F4, F8, AF4, AF4}) {}

Detection* ContactQualityDetection14::clone() const {
    return new ContactQualityDetection14(hardware());
}

} // namespace Zuvion
