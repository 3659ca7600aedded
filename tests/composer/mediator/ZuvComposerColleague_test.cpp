#include "composer/mediator/ZuvComposerColleague.h"
#include "model/RequestEvent.h"
#include "support/StubComposerMediator.h"

#include <gtest/gtest.h>

#include <QMetaObject>

#include <memory>

using namespace Zuvion;
using namespace Zuvion::Composer;
using ZuvTest::StubComposerMediator;

namespace {

// A colleague that forwards one event through its mediator, as every
// colleague does: only while the mediator still exists.
class ForwardingColleague : public ZuvComposerColleague {
public:
    using ZuvComposerColleague::ZuvComposerColleague;
    bool forward(ZuvEvent* event) {
        if (auto m = mediator()) {
            m->send(event);
            return true;
        }
        return false;
    }
};

} // namespace

TEST(ZuvComposerColleague, ReachesItsMediatorUntilTheMediatorIsDestroyed) {
    auto mediator = std::make_unique<StubComposerMediator>();
    QObject parent;
    auto* colleague = new ForwardingColleague(mediator.get(), &parent);
    EXPECT_EQ(colleague->parent(), &parent);
    EXPECT_EQ(colleague->mediator().data(), mediator.get());

    QuitEvent event;
    EXPECT_TRUE(colleague->forward(&event));
    EXPECT_EQ(mediator->sentEvents, 1);

    mediator.reset();
    EXPECT_TRUE(colleague->mediator().isNull());
    EXPECT_FALSE(colleague->forward(&event)); // sends nothing, and does not crash
}

TEST(ZuvComposerColleague, NullMediatorStaysNull) {
    ForwardingColleague colleague(nullptr);
    QuitEvent event;
    EXPECT_TRUE(colleague.mediator().isNull());
    EXPECT_FALSE(colleague.forward(&event));
}

// Signals reach these operations, so they must be slots of the meta-object;
// the one-argument log update is the same operation with an empty text.
TEST(ZuvComposerMediator, ColleagueOperationsAreSlots) {
    StubComposerMediator mediator;
    QuitEvent event;
    auto* request = new RequestEvent; // the mediator takes it over
    VirtualZuvEngine* engine = nullptr;
    ASSERT_TRUE(QMetaObject::invokeMethod(&mediator, "onNewClientConnection"));
    ASSERT_TRUE(QMetaObject::invokeMethod(&mediator, "handle", Q_ARG(Zuvion::RequestEvent*, request)));
    ASSERT_TRUE(QMetaObject::invokeMethod(&mediator, "send", Q_ARG(Zuvion::ZuvEvent*, &event)));
    ASSERT_TRUE(QMetaObject::invokeMethod(&mediator, "algSendMentrixEvent",
                                          Q_ARG(Zuvion::Composer::VirtualZuvEngine*, engine),
                                          Q_ARG(ZE_MentrixEvent_t, ZE_MENTRIX_TRAINING_STARTED)));
    ASSERT_TRUE(QMetaObject::invokeMethod(&mediator, "algSendFaciorEvent",
                                          Q_ARG(Zuvion::Composer::VirtualZuvEngine*, engine),
                                          Q_ARG(ZE_FaciorEvent_t, ZE_FACIOR_TRAINING_STARTED)));
    ASSERT_TRUE(QMetaObject::invokeMethod(&mediator, "algUpdateLogDisplay",
                                          Q_ARG(Zuvion::Composer::VirtualZuvEngine*, engine),
                                          Q_ARG(QString, QStringLiteral("trained"))));
    ASSERT_TRUE(QMetaObject::invokeMethod(&mediator, "algUpdateLogDisplay",
                                          Q_ARG(Zuvion::Composer::VirtualZuvEngine*, engine)));
    ASSERT_TRUE(QMetaObject::invokeMethod(&mediator, "zmlUpdateZuvState"));
    ASSERT_TRUE(QMetaObject::invokeMethod(&mediator, "popTrainingResults", Q_ARG(QString, QString())));

    EXPECT_EQ(mediator.calls, QStringList({"onNewClientConnection", "handle", "send", "algSendMentrixEvent",
                                           "algSendFaciorEvent", "algUpdateLogDisplay", "algUpdateLogDisplay",
                                           "zmlUpdateZuvState", "popTrainingResults"}));
    EXPECT_EQ(mediator.logTexts, QStringList({"trained", QString()}));
}
