#pragma once
// Several detections run as one, in order, for tests and benchmarks that
// need a chain (the square-wave quality first, so that the detections after
// it see the contact levels of the same block) before the engine's own
// composite detection is at hand. Every call goes to each member in order;
// the first non-zero answer of init, run, stop or a parameter check wins.

#include "engine/session/Detection.h"

#include <memory>
#include <utility>
#include <vector>

namespace ZuvTest {

class DetectionChain : public Zuvion::Detection {
public:
    DetectionChain() = default;
    explicit DetectionChain(std::vector<std::unique_ptr<Zuvion::Detection>> members)
        : m_members(std::move(members)) {}

    DetectionChain& add(std::unique_ptr<Zuvion::Detection> member) {
        m_members.push_back(std::move(member));
        return *this;
    }
    Zuvion::Detection& member(size_t i) const { return *m_members.at(i); }
    template <typename D> D& member(size_t i) const { return dynamic_cast<D&>(*m_members.at(i)); }
    size_t size() const { return m_members.size(); }

    int init() override {
        return first([](Zuvion::Detection& d) { return d.init(); });
    }
    int run(Zuvion::Matrix<double>& block) override {
        return first([&](Zuvion::Detection& d) { return d.run(block); });
    }
    int stop() override {
        return first([](Zuvion::Detection& d) { return d.stop(); });
    }
    int reset() override {
        return first([](Zuvion::Detection& d) { return d.reset(); });
    }
    Zuvion::Detection* clone() const override {
        auto copy = new DetectionChain();
        for (const auto& m : m_members)
            copy->m_members.emplace_back(m->clone());
        return copy;
    }
    void setEngine(Zuvion::ZuvEngineInterface* engine) override {
        Detection::setEngine(engine);
        for (auto& m : m_members)
            m->setEngine(engine);
    }
    void setSession(Zuvion::UserSession* session) override {
        Detection::setSession(session);
        for (auto& m : m_members)
            m->setSession(session);
    }
    void applyOptimization(Zuvion::OptimizationParam_s param) override {
        for (auto& m : m_members)
            m->applyOptimization(param);
    }
    void clearOptimization() override {
        for (auto& m : m_members)
            m->clearOptimization();
    }
    int parameterSanityCheck(const std::string& key, const Zuvion::ZuvVariant& value) override {
        return first([&](Zuvion::Detection& d) { return d.parameterSanityCheck(key, value); });
    }

private:
    template <typename Call> int first(Call call) {
        int answer = 0;
        for (auto& m : m_members) {
            const int a = call(*m);
            if (answer == 0)
                answer = a;
        }
        return answer;
    }

    std::vector<std::unique_ptr<Zuvion::Detection>> m_members;
};

} // namespace ZuvTest
