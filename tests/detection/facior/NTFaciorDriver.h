#pragma once
// One user of the trained facial-expression detection, driven as the engine
// main thread drives it: a clone of the prototype given the engine, a
// session (setSession, init), the optimization setting, then data blocks
// and parameter requests that pass the engine's checks (a key the profile
// lacks, a locked key) before the detection's own. The engine stand-in keeps
// the Facior events; a manual clock stands in for the wall clock.

#include "detection/DetectionHarness.h"
#include "detection/facior/FaciorClasses.h"
#include "detection/facior/NTFaciorDetection.h"
#include "detection/facior/NTFaciorParameters.h"
#include "model/EngineEventTypes.h"
#include "engine/session/ParameterRules.h"
#include "foundation/MillisecondClock.h"
#include "tools/SyntheticRecording.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace FaciorTest {

// One analysed epoch as the state record reported it after its block.
struct Report {
    double end = 0; // seconds, the epoch's last sample in its recording
    int upper = 0;
    float upperPower = 0;
    int lower = 0;
    float lowerPower = 0;

    int action() const { return upper != Zuvion::FACIOR_NEUTRAL ? upper : lower; }
    float power() const { return upper != Zuvion::FACIOR_NEUTRAL ? upperPower : lowerPower; }
};

// A plan's recording in blocks of one epoch step (16 samples), so that every
// block after the first four gives exactly one epoch.
inline Zuvion::Synthetic::SampleBlocks epochBlocks(const Zuvion::Synthetic::Plan& plan) {
    return Zuvion::Synthetic::sampleBlocks(Zuvion::Synthetic::generate(plan), {}, 16);
}

// The facial background with expression events of the given codes, each
// burst seconds long, the first at first and then every period seconds.
inline Zuvion::Synthetic::Plan burstPlan(const std::vector<int>& codes, double seconds, uint64_t seed,
                                         double first = 2.0, double burst = 3.0, double period = 6.0) {
    using namespace Zuvion::Synthetic;
    Plan plan = facialBackgroundPlan(seconds, seed);
    double start = first;
    for (const int code : codes) {
        plan.events.push_back({EventKind::Expression, start, burst, expressionAmplitude(code), -1, code});
        start += period;
    }
    return plan;
}

// The facial background with one expression held from the first sample.
inline Zuvion::Synthetic::Plan heldPlan(int code, double seconds, uint64_t seed) {
    return code == Zuvion::FACIOR_NEUTRAL ? Zuvion::Synthetic::facialBackgroundPlan(seconds, seed)
                                          : burstPlan({code}, seconds, seed, 0.0, seconds);
}

class FaciorDriver {
public:
    // A user on the channels of the synthetic blocks (list A and CLOCK).
    explicit FaciorDriver(std::unique_ptr<Zuvion::HashTableProfile> profile = nullptr) {
        const Zuvion::NTFaciorDetection prototype(clock);
        std::unique_ptr<Zuvion::NTFaciorDetection> user(
            static_cast<Zuvion::NTFaciorDetection*>(prototype.clone()));
        detection = harness.start(std::move(user), blockChannels(), "", std::move(profile));
        detection->clearOptimization();
    }

    // Feeds the blocks; answers the state's report after each block.
    std::vector<Report> feed(const Zuvion::Synthetic::SampleBlocks& recording) {
        std::vector<Report> reports;
        for (const auto& block : recording.blocks) {
            harness.feed(block);
            const ZuvState& s = harness.state();
            reports.push_back({ZuvTest::blockEnd(block), s.upperFaceType, s.upperFacePower, s.lowerFaceType,
                               s.lowerFacePower});
        }
        return reports;
    }
    std::vector<Report> feed(const Zuvion::Synthetic::Plan& plan) { return feed(epochBlocks(plan)); }
    // Blocks of background, one epoch each once the buffer is full.
    void tick(int blocks = 1) {
        static const Zuvion::Synthetic::SampleBlocks background =
            epochBlocks(Zuvion::Synthetic::facialBackgroundPlan(4, 77));
        for (int i = 0; i < blocks; ++i)
            harness.feed(background.blocks[m_tick++ % background.blocks.size()]);
    }
    // A block that gives no epoch: it lacks the detection's rows, so the
    // buffer skips it and the detection sees the empty matrix.
    void emptyBlock() { harness.feed(Zuvion::Matrix<double>(1, 4)); }

    // A set request of "ntfacior-<name>" as the engine handles it: 0x302 for
    // a key the profile lacks, 0x303 for a locked one, then the detection's
    // check; an accepted value is stored as a float.
    int request(const std::string& name, float value) {
        const std::string full = "ntfacior-" + name;
        const std::string key = Zuvion::faciorParameterKey(name);
        Zuvion::HashTableProfile& p = harness.profile();
        if (!Zuvion::isResetName(full) && !p.has(key))
            return 0x302;
        if (Zuvion::isParameterLocked(p, full))
            return 0x303;
        const Zuvion::ZuvVariant variant(value);
        const int check = detection->parameterSanityCheck(key, variant);
        if (check == Zuvion::CHECK_ACCEPTED) {
            p.set(key, new Zuvion::ZuvVariant(value));
            detection->parameterChanged(key, variant);
        }
        return check == Zuvion::CHECK_HANDLED ? 0 : check;
    }

    // The Facior event codes posted since the last call.
    std::vector<int> events() {
        std::vector<int> codes;
        while (auto event = harness.engine.takeOutput(0)) {
            EXPECT_EQ(event->getType(), ZE_FACIOR_EVENT);
            EXPECT_EQ(event->getUserId(), static_cast<unsigned>(ZuvTest::DetectionHarness::USER_ID));
            codes.push_back(event->getFaciorEvent());
        }
        return codes;
    }

    // A whole training run of the expression on a recording held seconds
    // long; answers the events it posted (without the accept or reject).
    std::vector<int> train(int code, double seconds, uint64_t seed) {
        EXPECT_EQ(request("trainingExpression", static_cast<float>(code)), 0);
        EXPECT_EQ(request("trainingControl", Zuvion::FCR_START), 0);
        feed(heldPlan(code, seconds, seed));
        return events();
    }

    // The profile's value of "ntfacior-<name>" as an int (-1 when absent).
    int storedInt(const std::string& name) {
        const Zuvion::ZuvVariant* v = harness.profile().get(Zuvion::faciorParameterKey(name));
        return v ? v->toInt() : -1;
    }
    bool locked(const std::string& name) {
        return harness.profile().isLocked(Zuvion::faciorParameterKey(name));
    }
    // Rows stored for a class index (0 when none).
    unsigned storedRows(int classIndex) {
        const Zuvion::ZuvVariant* v =
            harness.profile().get(Zuvion::faciorParameterKey("trainingData_", classIndex));
        const Zuvion::Matrix<double>* m = v ? v->toMatrix() : nullptr;
        return m && !m->isEmpty() ? m->rows() : 0;
    }
    const Zuvion::NTFaciorDetectionManager& manager() const { return detection->manager(); }

    static std::vector<int> blockChannels() {
        return epochBlocks(Zuvion::Synthetic::facialBackgroundPlan(1, 1)).channels;
    }

    Zuvion::ManualClock clock;
    ZuvTest::DetectionHarness harness;
    Zuvion::NTFaciorDetection* detection = nullptr;

private:
    std::size_t m_tick = 0;
};

// Of the epochs wholly inside [from, to] (seconds of the recording): the
// share that reported the code with a power above 0.
inline double hitRate(const std::vector<Report>& reports, double from, double to, int code) {
    unsigned inside = 0, hits = 0;
    for (const Report& r : reports)
        if (r.end - 0.5 >= from && r.end <= to) {
            ++inside;
            hits += r.action() == code && r.power() > 0.0f ? 1 : 0;
        }
    return inside ? static_cast<double>(hits) / inside : 0.0;
}

} // namespace FaciorTest
