#pragma once
// One simulated user for the engine and algorithm tests: a profile, an
// engine with its algorithm, and the recording mediator, with the dialogue
// delays at a hundredth of the program's (a Mentrix training takes 80 ms).

#include "composer/engine/VirtualAlgorithm.h"
#include "composer/engine/VirtualZuvEngine.h"
#include "composer/profiles/VirtualProfile.h"
#include "support/CoreApplication.h"
#include "support/EventLoop.h"
#include "support/StubComposerMediator.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace ZuvTest {

class SimulatedUser : public ::testing::Test {
protected:
    static constexpr double kScale = 0.01;

    SimulatedUser() { algorithm.scaleDelays(kScale); }

    int mentrix(const QString& name, const QString& value) {
        return engine.setParameter("mentrix", name, value);
    }
    int facior(const QString& name, const QString& value) {
        return engine.setParameter("ntfacior", name, value);
    }
    // Runs the event loop until `count` algorithm events have come in all.
    bool waitForEvents(int count) {
        return runEventsUntil([&] { return mediator.algEvents.size() >= count; });
    }
    QStringList eventsSince(int mark) const { return mediator.algEvents.mid(mark); }
    QStringList logSince(int mark) const { return mediator.logTexts.mid(mark); }
    // Milliseconds between the algorithm events at two positions.
    qint64 between(int first, int second) const {
        return mediator.eventTimes.at(second) - mediator.eventTimes.at(first);
    }
    // Runs a training up to its completion and returns the completion event
    // ("mentrix 2" or "mentrix 3", "facior 2" or "facior 3"); a succeeded
    // Mentrix training is then rejected and a Facior one accepted, so that
    // the dialogue is ready again.
    QString trainMentrix() { return train("mentrix", "mentrix", "3"); }
    QString trainFacior() { return train("ntfacior", "facior", "2"); }

    CoreApplication app;
    StubComposerMediator mediator;
    Zuvion::Composer::VirtualProfile profile{"Player-0"};
    Zuvion::Composer::VirtualZuvEngine engine{&mediator, &profile};
    Zuvion::Composer::VirtualAlgorithm& algorithm = *engine.algorithm();

private:
    QString train(const QString& suiteWord, const QString& eventSuite, const QString& decision) {
        const int mark = mediator.algEvents.size();
        EXPECT_EQ(engine.setParameter(suiteWord, "trainingControl", "1"), 0);
        if (!waitForEvents(mark + 2))
            return "no completion";
        const QString completion = mediator.algEvents.at(mark + 1);
        if (completion == eventSuite + " 2") {
            EXPECT_EQ(engine.setParameter(suiteWord, "trainingControl", decision), 0);
            waitForEvents(mark + 3);
        }
        return completion;
    }
};

} // namespace ZuvTest
