#pragma once
// For the tests of the fixed Facior detectors' framing: a detection whose
// algorithm core is a scripted one that the test steers and reads, and the
// profile values the tests look at.

#include "foundation/ParameterKey.h"
#include "foundation/ZuvVariant.h"

#include "../DetectionHarness.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace FaciorTest {

// What the detection gave its scripted core at each step, what the core
// answers, and how many cores are alive.
template <typename StepT> struct CoreScriptOf {
    using Step = StepT;

    // Notes the step; the answer of step i, 0 beyond the answers given.
    int answer(Step step) {
        steps.push_back(std::move(step));
        const size_t i = steps.size() - 1;
        return i < answers.size() ? answers[i] : 0;
    }

    std::vector<int> answers;
    std::vector<Step> steps;
    int alive = 0;
};

// A core of the interface CoreT that reports to a script (a CoreScriptOf).
template <typename CoreT, typename ScriptT> class ScriptedCoreOf : public CoreT {
public:
    using Base = CoreT;
    using Script = ScriptT;

    explicit ScriptedCoreOf(Script& script) : m_script(script) { ++m_script.alive; }
    ~ScriptedCoreOf() override { --m_script.alive; }

protected:
    Script& script() const { return m_script; }

private:
    Script& m_script;
};

// Detection with newCore() answering a ScriptedCore (a ScriptedCoreOf) over
// the test's script.
template <typename Detection, typename ScriptedCore> class WithScriptedCore : public Detection {
public:
    explicit WithScriptedCore(typename ScriptedCore::Script& script) : m_script(script) {}

protected:
    std::unique_ptr<typename ScriptedCore::Base> newCore() const override {
        return std::make_unique<ScriptedCore>(m_script);
    }

private:
    typename ScriptedCore::Script& m_script;
};

// The profile's number under parameterKey(name); -12345 when it holds none.
inline double number(ZuvTest::DetectionHarness& h, const std::string& name) {
    Zuvion::ZuvVariant* v = h.stored(name);
    return v ? v->toDouble() : -12345;
}

inline void set(ZuvTest::DetectionHarness& h, const std::string& name, const Zuvion::ZuvVariant& value) {
    h.profile().set(Zuvion::parameterKey(name), new Zuvion::ZuvVariant(value));
}

} // namespace FaciorTest
