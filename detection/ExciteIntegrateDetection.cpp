#include "detection/ExciteIntegrateDetection.h"

#include "detection/ExciteScalingFile.h"
#include "model/ZuvProfile.h"
#include "model/state/ZuvState.h"
#include "foundation/Log.h"
#include "input/ChannelTypes.h"

#include <climits>
#include <cmath>
#include <limits>

namespace Zuvion {

namespace {

constexpr MoodraIdentity IDENTITY = {"ExciteIntegrateDetection", "excitement", MOODRA_EXCITEMENT_BIT};
constexpr double FINITE_MAX = std::numeric_limits<double>::max();
constexpr double FINITE_MIN = -FINITE_MAX;
constexpr double SMALLEST_POSITIVE = std::numeric_limits<double>::min();
constexpr ZuvVariant::Type INT = ZuvVariant::Type::Int;
constexpr const char* WORKING_DIRECTORY = ".";

struct Parameters {
    DetectionParameter version{"excitement-version", ExciteIntegrateDetection::PARAMETER_VERSION, FINITE_MIN,
                               FINITE_MAX};
    DetectionParameter param02{"excitement-param02", 0.5, FINITE_MIN, FINITE_MAX};
    DetectionParameter param03{"excitement-param03", 0.5, FINITE_MIN, FINITE_MAX};
    DetectionParameter trim{"excitement-param04", 0.12, 0, 0.45};
    DetectionParameter upperLimit{"excitement-param05", 9.0, FINITE_MIN, FINITE_MAX};
    DetectionParameter lowerLimit{"excitement-param06", 0.0, FINITE_MIN, FINITE_MAX};
    DetectionParameter activityCeiling{"excitement-param07", 25.0, Algo_Excitement::FLAT_ACTIVITY, 1e6};
    DetectionParameter longSeconds{"excitement-param08", 60.0, 1, 3600};
    DetectionParameter mean{"excitement-param09", 4.5, 0, 1e4};
    DetectionParameter variance{"excitement-param10", 10.0, SMALLEST_POSITIVE, 1e8};
    DetectionParameter count{"excitement-param11", 10, 0, INT_MAX, INT};
    DetectionParameter shortSeconds{"excitement-param12", 6.0, MoodraDetection::SEGMENT_SECONDS, 600};
    DetectionParameter minContactLevel{"excitement-param13", 1.0, 0, 4};
    DetectionParameter clampAtZero{"excitement-param14", 1, 0, 1, INT};
    DetectionParameter upperFactor{"excitement-param15", 2.0, 1e-3, 100};
    DetectionParameter lowerFactor{"excitement-param16", 2.0, 1e-3, 100};
    DetectionParameter updateEvery{"excitement-param17", 5, 1, 1000, INT};
    DetectionParameter maximumCount{"excitement-param18", 57600, 1, 1e7, INT};
    DetectionParameter scalingValue{"excitement-exciteScalingExpParam", EXCITE_SCALING_DEFAULT,
                                    SMALLEST_POSITIVE, EXCITE_SCALING_MAX};

    std::vector<const DetectionParameter*> all() const {
        return {&version,     &param02,         &param03,         &trim,        &upperLimit,
                &lowerLimit,  &activityCeiling, &longSeconds,     &mean,        &variance,
                &count,       &shortSeconds,    &minContactLevel, &clampAtZero, &upperFactor,
                &lowerFactor, &updateEvery,     &maximumCount,    &scalingValue};
    }
    // The histogram's persistent form: mean, variance, count, upper and
    // lower limit, upper and lower factor, clamp flag, maximum count.
    std::vector<const DetectionParameter*> baseline() const {
        return {&mean,        &variance,    &count,       &upperLimit,  &lowerLimit,
                &upperFactor, &lowerFactor, &clampAtZero, &maximumCount};
    }
};

const Parameters& parameters() {
    static const Parameters p;
    return p;
}

const std::vector<int>& excitementChannels() {
    static const std::vector<int> channels = {AF3, F7, T7, O1, O2, T8, F8, AF4};
    return channels;
}

bool differs(float a, float b) {
    return !(a == b);
}

ZuvVariant asStoredType(double value, const DetectionParameter& parameter) {
    return parameter.storedAs() == ZuvVariant::Type::Int ? ZuvVariant(static_cast<int>(value))
                                                         : ZuvVariant(static_cast<float>(value));
}

} // namespace

std::vector<const DetectionParameter*> ExciteIntegrateDetection::parameterTable() {
    return parameters().all();
}

std::vector<const DetectionParameter*> ExciteIntegrateDetection::baselineParameters() {
    return parameters().baseline();
}

ExciteIntegrateDetection::ExciteIntegrateDetection(const HardwareConfig& hardware)
    : MoodraDetection(IDENTITY), m_hardware(hardware) {
    setChannels(excitementChannels());
}

Detection* ExciteIntegrateDetection::clone() const {
    return new ExciteIntegrateDetection(m_hardware);
}

void ExciteIntegrateDetection::setDefaultParameters(ZuvProfile* profile) {
    if (!profile)
        return;
    std::vector<const DetectionParameter*> table = parameters().all();
    table.pop_back();
    writeDefaultParameters(profile, table);
    const ExciteScaling scaling = readExciteScaling(WORKING_DIRECTORY);
    if (scaling.fileTaken)
        writeExciteScalingMessage(WORKING_DIRECTORY, scaling.value, m_hardware.board == 0);
    profile->set(parameters().scalingValue.key(), new ZuvVariant(scaling.value));
}

ExcitementSettings ExciteIntegrateDetection::readSettings() {
    const Parameters& p = parameters();
    ExcitementSettings s;
    s.trim = readParameter(p.trim);
    s.activityCeiling = readParameter(p.activityCeiling);
    s.longSeconds = std::trunc(readFloatParameter(p.longSeconds));
    s.shortSeconds = readParameter(p.shortSeconds);
    s.minContactLevel = readParameter(p.minContactLevel);
    s.updateEvery = readIntParameter(p.updateEvery);
    s.scalingValue = readParameter(p.scalingValue);
    return s;
}

std::vector<ZuvVariant> ExciteIntegrateDetection::readBaseline() {
    std::vector<ZuvVariant> list;
    for (const DetectionParameter* parameter : parameters().baseline())
        list.push_back(asStoredType(readParameter(*parameter), *parameter));
    return list;
}

int ExciteIntegrateDetection::init() {
    const int started = initBase(parameters().version);
    if (started != 0)
        return started;

    const ExcitementSettings settings = readSettings();
    const int samples = static_cast<int>(samplingRate() * segmentLength());
    try {
        m_core = std::make_unique<Algo_Excitement>(requestedChannels(), samples, segmentStep(), settings,
                                                   readBaseline());
    } catch (const MatrixError& e) {
        warnOnce("baseline",
                 std::string("the stored baseline is refused (") + e.what() + "); the defaults are used");
        std::vector<ZuvVariant> defaults;
        for (const DetectionParameter* parameter : parameters().baseline())
            defaults.push_back(asStoredType(parameter->defaultValue(), *parameter));
        m_core = std::make_unique<Algo_Excitement>(requestedChannels(), samples, segmentStep(), settings,
                                                   defaults);
    }
    m_lastShort = 0;
    m_lastLong = 0;
    m_lastStatus = EXCITEMENT_ACTIVE;
    return 0;
}

int ExciteIntegrateDetection::stop() {
    m_core.reset();
    return 0;
}

int ExciteIntegrateDetection::detect(Matrix<double>& segment, int index) {
    if (index < 0 || !m_core)
        return 0;
    ZuvState* st = state();
    const ExcitementResult result = m_core->step(segment, st);
    m_lastStatus = result.status;
    if (result.baselineChanged)
        storeBaseline();
    if (!st)
        return 0;
    st->isExcitementActive = result.status == EXCITEMENT_ACTIVE ? 1 : 0;
    if (differs(result.shortTerm, m_lastShort) || differs(result.longTerm, m_lastLong)) {
        st->instSwp = 0;
        st->instScaledSwp = result.shortTerm;
        st->longTermSwp = 0;
        st->longTermScaledSwp = result.longTerm;
        st->band1Swp = 0.25f;
        st->band2Swp = 0.75f;
        m_lastShort = result.shortTerm;
        m_lastLong = result.longTerm;
        if (logThreshold <= LOG_DEBUG)
            logMessage(LOG_DEBUG, "%s %f, %f", "Algo_Excitement", result.shortTerm, result.longTerm);
    }
    return 0;
}

void ExciteIntegrateDetection::storeBaseline() {
    ZuvProfile* p = profile();
    if (!p || !m_core)
        return;
    const std::vector<ZuvVariant> values = m_core->baseline();
    const std::vector<const DetectionParameter*> keys = parameters().baseline();
    for (size_t i = 0; i < keys.size() && i < values.size(); ++i)
        p->set(keys[i]->key(), new ZuvVariant(values[i]));
}

} // namespace Zuvion
