#include "engine/session/Detection.h"

#include "engine/session/UserSession.h"

namespace Zuvion {

bool Detection::isTrainable() const {
    return false;
}

int Detection::init() {
    return 0;
}

int Detection::stop() {
    return 0;
}

void Detection::setEngine(ZuvEngineInterface* engine) {
    m_engine = engine;
}

void Detection::setSession(UserSession* session) {
    m_session = session;
}

void Detection::enable() {
    m_enabled = true;
}

void Detection::disable() {
    m_enabled = false;
}

bool Detection::isEnabled() const {
    return m_enabled;
}

bool Detection::isOptimizationOn() const {
    return m_optimizationOn;
}

int Detection::parameterSanityCheck(const std::string&, const ZuvVariant&) {
    return CHECK_ACCEPTED;
}

void Detection::parameterChanged(const std::string&, const ZuvVariant&) {}

ZuvEngineInterface* Detection::engine() const {
    return m_engine;
}

UserSession* Detection::session() const {
    return m_session;
}

int Detection::samplingRate() const {
    return m_session ? m_session->samplingRate() : 0;
}

std::vector<int> Detection::channelList() const {
    return m_session ? m_session->channels() : std::vector<int>();
}

} // namespace Zuvion
