#include "assembly/MarkerControlDetection.h"

#include "engine/session/ParameterRules.h"
#include "engine/session/UserSession.h"
#include "foundation/Log.h"
#include "foundation/ParameterKey.h"
#include "foundation/SaturatingCast.h"
#include "input/ChannelTypes.h"

#include <algorithm>
#include <stdexcept>

namespace Zuvion {

namespace {

void logSetting(const char* what, const std::string& fullName, const ZuvVariant& value) {
    if (logThreshold <= LOG_DEBUG)
        logMessage(LOG_DEBUG, "%s \"%s\" = \"%.2f\"", what, fullName.c_str(), value.toDouble());
}

} // namespace

MarkerControlDetection::MarkerControlDetection(std::unique_ptr<Detection> inner, const MarkerTable& table)
    : MarkerControlDetection(std::move(inner), std::make_shared<const MarkerTable>(table)) {}

MarkerControlDetection::MarkerControlDetection(std::unique_ptr<Detection> inner,
                                               std::shared_ptr<const MarkerTable> table)
    : m_inner(std::move(inner)), m_table(table ? std::move(table) : std::make_shared<const MarkerTable>()) {
    if (!m_inner)
        throw std::invalid_argument("MarkerControlDetection : needs an inner detection");
}

MarkerControlDetection::~MarkerControlDetection() = default;

bool MarkerControlDetection::isTrainable() const {
    return m_inner->isTrainable();
}

int MarkerControlDetection::init() {
    m_markerAvailable = false;
    const std::vector<int> channels = channelList();
    const auto found = std::find(channels.begin(), channels.end(), MARKER);
    if (found != channels.end()) {
        m_markerRow = static_cast<int>(found - channels.begin());
        m_markerAvailable = true;
    }
    logMessage(LOG_DEBUG, m_markerAvailable
                              ? "MarkerControlDetection::init() : marker channel is available"
                              : "MarkerControlDetection::init() : marker channel is not available");
    return m_inner->init();
}

int MarkerControlDetection::run(Matrix<double>& block) {
    if (!block.isEmpty()) {
        const unsigned int samples = block.cols();
        if (m_markerAvailable && static_cast<unsigned int>(m_markerRow) < block.rows()) {
            for (unsigned int i = 0; i < samples; ++i) {
                // Recorded files hold any number a line can carry (up to 1e12).
                const int value = saturatingCast<int>(block(static_cast<unsigned int>(m_markerRow), i));
                if (value <= 0)
                    continue;
                if (logThreshold <= LOG_DEBUG)
                    logMessage(LOG_DEBUG, "%s %d %s %lld", "MarkerControlDetection::run() : found marker",
                               value, "at sample", m_sampleCounter + i);
                if (m_markerControlEnabled)
                    execMarkerControl(value);
            }
        }
        m_sampleCounter += samples;
    }
    return m_inner->run(block);
}

int MarkerControlDetection::stop() {
    return m_inner->stop();
}

int MarkerControlDetection::reset() {
    return m_inner->reset();
}

Detection* MarkerControlDetection::clone() const {
    auto copy =
        std::make_unique<MarkerControlDetection>(std::unique_ptr<Detection>(m_inner->clone()), m_table);
    copy->m_markerControlEnabled = m_markerControlEnabled;
    return copy.release();
}

void MarkerControlDetection::setEngine(ZuvEngineInterface* engine) {
    Detection::setEngine(engine);
    m_inner->setEngine(engine);
}

void MarkerControlDetection::setSession(UserSession* session) {
    Detection::setSession(session);
    m_inner->setSession(session);
}

void MarkerControlDetection::enable() {
    Detection::enable();
    m_inner->enable();
}

void MarkerControlDetection::disable() {
    Detection::disable();
    m_inner->disable();
}

void MarkerControlDetection::applyOptimization(OptimizationParam_s param) {
    m_inner->applyOptimization(param);
}

void MarkerControlDetection::clearOptimization() {
    m_inner->clearOptimization();
}

int MarkerControlDetection::parameterSanityCheck(const std::string& key, const ZuvVariant& value) {
    return m_inner->parameterSanityCheck(key, value);
}

void MarkerControlDetection::execMarkerControl(int value) {
    const auto found = m_table->find(value);
    if (found == m_table->end()) {
        if (logThreshold <= LOG_DEBUG)
            logMessage(LOG_DEBUG, "%s %d",
                       "MarkerControlDetection::execMarkerControl() : no control found for marker", value);
        return;
    }
    if (logThreshold <= LOG_DEBUG)
        logMessage(LOG_DEBUG, "%s %d",
                   "MarkerControlDetection::execMarkerControl() : control found for marker", value);
    UserSession* user = session();
    if (!user)
        return; // no profile to store into
    HashTableProfile& profile = *user->profile();
    Detection& chain = *user->detection();
    for (const auto& [fullName, setting] : found->second) {
        const std::string key = parameterKey(fullName);
        // Locked settings are refused before the detections are asked, as
        // for an engine request.
        const bool accepted = !isParameterLocked(profile, fullName) &&
                              chain.parameterSanityCheck(key, setting) == CHECK_ACCEPTED;
        if (!accepted) {
            logSetting("MarkerControlDetection::execMarkerControl() : FAILED to set ", fullName, setting);
            continue;
        }
        logSetting("MarkerControlDetection::execMarkerControl() : setting ", fullName, setting);
        profile.set(key, new ZuvVariant(setting));
    }
}

} // namespace Zuvion
