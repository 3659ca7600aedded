#include "assembly/CompositeDetection.h"

#include "foundation/Log.h"

namespace Zuvion {

CompositeDetection::~CompositeDetection() {
    // In list order, which a vector's own destruction does not promise.
    for (auto& child : m_detections)
        child.reset();
}

bool CompositeDetection::isTrainable() const {
    bool trainable = true;
    for (const auto& child : m_detections)
        trainable = child->isTrainable() && trainable;
    return trainable;
}

int CompositeDetection::init() {
    int result = 0;
    for (const auto& child : m_detections)
        if (const int answer = child->init(); answer != 0)
            result = answer;
    return result;
}

int CompositeDetection::run(Matrix<double>& block) {
    int result = 0;
    for (const auto& child : m_detections)
        if (const int answer = child->run(block); answer != 0)
            result = answer;
    return result;
}

int CompositeDetection::stop() {
    for (auto it = m_detections.begin(); it != m_detections.end();) {
        if ((*it)->stop() == 0) {
            ++it;
            continue;
        }
        if (logThreshold <= LOG_ERROR)
            logMessage(LOG_ERROR, "CompositeDetection::stop() : Algorithm is deactivated");
        it = m_detections.erase(it);
    }
    return 0;
}

int CompositeDetection::reset() {
    int result = 0;
    for (const auto& child : m_detections) {
        const int answer = child->reset();
        if (answer == 0)
            continue;
        if (logThreshold <= LOG_ERROR)
            logMessage(LOG_ERROR,
                       "CompositeDetection::reset(): Error encountered while resetting detection.");
        result = answer;
    }
    return result;
}

Detection* CompositeDetection::clone() const {
    auto copy = std::make_unique<CompositeDetection>();
    for (const auto& child : m_detections)
        copy->addDetection(std::unique_ptr<Detection>(child->clone()));
    return copy.release();
}

void CompositeDetection::setEngine(ZuvEngineInterface* engine) {
    for (const auto& child : m_detections)
        child->setEngine(engine);
}

void CompositeDetection::setSession(UserSession* session) {
    for (const auto& child : m_detections)
        child->setSession(session);
}

void CompositeDetection::applyOptimization(OptimizationParam_s param) {
    setOptimizationOn(true);
    for (const auto& child : m_detections)
        child->applyOptimization(param);
}

void CompositeDetection::clearOptimization() {
    setOptimizationOn(false);
    for (const auto& child : m_detections)
        child->clearOptimization();
}

int CompositeDetection::parameterSanityCheck(const std::string& key, const ZuvVariant& value) {
    for (const auto& child : m_detections)
        if (const int answer = child->parameterSanityCheck(key, value); answer != 0)
            return answer;
    return CHECK_ACCEPTED;
}

void CompositeDetection::addDetection(Detection* detection) {
    std::unique_ptr<Detection> owned(detection);
    if (owned)
        m_detections.push_back(std::move(owned));
}

void CompositeDetection::removeAll() {
    // The children belong to whoever holds them elsewhere.
    for (auto& child : m_detections)
        static_cast<void>(child.release());
    m_detections.clear();
}

std::vector<Detection*> CompositeDetection::detections() const {
    std::vector<Detection*> out;
    out.reserve(m_detections.size());
    for (const auto& child : m_detections)
        out.push_back(child.get());
    return out;
}

} // namespace Zuvion
