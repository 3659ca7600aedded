// ZuvKey conditions and mappings, and the main window's evaluation of the
// model on each state: which mappings fire, what they queue on a simulator
// over the recording stand-in, send-once, held keys, and the mapping's own
// slots through its private simulator.

#include "controlpanel/suites/zuvkey/KeyboardEventSimulator.h"
#include "controlpanel/suites/zuvkey/MappingEvaluation.h"
#include "platform/RecordingKeyInjector.h"
#include "support/CoreApplication.h"
#include "support/EventLoop.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Zuvion;
using ZuvTest::runEventsFor;
using namespace Zuvion::ZuvKey;
using R = KeyRecord;
using Records = std::vector<KeyRecord>;

namespace {

std::unique_ptr<ZuvState> neutralState() {
    auto state = std::make_unique<ZuvState>();
    ZS_Init(state.get());
    return state;
}

std::unique_ptr<ZuvState> smiling(float power) {
    auto state = neutralState();
    ZS_FaciorSetLowerFaceAction(state.get(), 128);
    ZS_FaciorSetLowerFaceActionPower(state.get(), power);
    return state;
}

std::unique_ptr<ZuvState> blinking() {
    auto state = neutralState();
    ZS_FaciorSetBothEyelids(state.get(), 1.0f);
    return state;
}

ZuvStateCondition condition(int actionType, int rule, const QVariant& threshold, bool enabled = true) {
    ZuvStateCondition c(actionType);
    c.rule.setRule(rule);
    c.threshold = threshold;
    c.enabled = enabled;
    return c;
}

// A mapping of user 0 that types "k" while a smile is stronger than 0.5.
ZuvMapping smileMapping(const QString& keys = "k") {
    ZuvMapping m("smile");
    m.keys = keys;
    m.addCondition(condition(ZuvAction::Smile, ZuvActionRule::GreaterThan, 0.5));
    return m;
}

std::vector<std::unique_ptr<KeyEvent>> takeJobs(KeyboardEventSimulator& simulator) {
    std::vector<std::unique_ptr<KeyEvent>> jobs;
    while (auto job = simulator.dequeue())
        jobs.push_back(std::move(job));
    return jobs;
}

class Evaluation : public ::testing::Test {
protected:
    RecordingKeyInjector keys;
    KeyboardEventSimulator simulator{keys, keys};
    ZuvMappingModel model;
};

} // namespace

TEST(ZuvStateConditions, DefaultThresholdFollowsTheTriggerType) {
    const ZuvStateCondition blink(ZuvAction::Blink), smile(ZuvAction::Smile), unknown(40);
    EXPECT_TRUE(blink.enabled);
    EXPECT_EQ(blink.rule.rule(), ZuvActionRule::Equal);
    EXPECT_EQ(blink.threshold, QVariant(true));
    EXPECT_EQ(smile.threshold.userType(), QMetaType::Double);
    EXPECT_EQ(smile.threshold.toDouble(), 0.0);
    EXPECT_FALSE(unknown.threshold.isValid());
    EXPECT_EQ(blink.action()->parent(), &blink);
}

TEST(ZuvStateConditions, EvaluateAppliesTheRuleAndIgnoresEnabled) {
    auto open = neutralState();
    auto closed = blinking();
    ZuvStateCondition blink(ZuvAction::Blink);
    EXPECT_TRUE(blink.evaluate(closed.get()));
    EXPECT_FALSE(blink.evaluate(open.get()));
    EXPECT_EQ(blink.triggeredActionType(closed.get()), ZuvAction::Blink);
    EXPECT_EQ(blink.triggeredActionType(open.get()), -1);
    EXPECT_FALSE(blink.evaluate(nullptr));
    EXPECT_EQ(blink.triggeredActionType(nullptr), -1);
    // A Binary condition with "does not occur" holds while the blink is absent.
    blink.rule.setRule(ZuvActionRule::NotEqual);
    EXPECT_TRUE(blink.evaluate(open.get()));
    blink.enabled = false;
    EXPECT_TRUE(blink.evaluate(open.get()));
}

TEST(ZuvStateConditions, SetActionKeepsTheThreshold) {
    ZuvStateCondition c(ZuvAction::Blink);
    c.setAction(ZuvAction::Smile);
    EXPECT_TRUE(c.isAction(ZuvAction::Smile));
    EXPECT_EQ(c.action()->parent(), &c);
    // Still bool true, which a Range action compares as 1.0.
    EXPECT_EQ(c.threshold, QVariant(true));
    EXPECT_TRUE(c.evaluate(smiling(1.0f).get()));
    EXPECT_FALSE(c.evaluate(smiling(0.6f).get()));
}

TEST(ZuvStateConditions, CopiesHaveActionsOfTheirOwn) {
    QObject parent;
    ZuvStateCondition source = condition(ZuvAction::Push, ZuvActionRule::LessThan, 0.25, false);
    source.setParent(&parent);
    const ZuvStateCondition copy(source);
    EXPECT_EQ(copy.parent(), &parent);
    EXPECT_EQ(copy, source);
    EXPECT_NE(copy.action(), source.action());
    EXPECT_EQ(copy.action()->parent(), &copy);

    ZuvStateCondition assigned(ZuvAction::Blink);
    assigned = source;
    EXPECT_EQ(assigned, source);
    EXPECT_EQ(assigned.parent(), nullptr);
    source.setAction(ZuvAction::Pull);
    EXPECT_TRUE(assigned.isAction(ZuvAction::Push));
}

TEST(ZuvMappings, DefaultsAndKeyCombo) {
    ZuvMapping m("m");
    EXPECT_TRUE(m.enabled);
    EXPECT_EQ(m.playerNum, 0);
    EXPECT_TRUE(m.sendOnce);
    EXPECT_TRUE(m.sendToFocus);
    EXPECT_FALSE(m.sendHotKeys);
    EXPECT_EQ(m.hotKey, 0);
    EXPECT_FALSE(m.holdKey);
    EXPECT_EQ(m.holdTime, 20u);
    EXPECT_EQ(m.triggerDelayTime, 20u);
    EXPECT_EQ(m.name, "m");
    EXPECT_FALSE(m.wasSent());

    EXPECT_EQ(m.keyCombo(), QList<int>{0});
    m.shiftKey = true;
    m.hotKey = Qt::Key_A;
    EXPECT_EQ(m.keyCombo(), (QList<int>{Qt::Key_Shift, Qt::Key_A}));
    m.ctrlKey = m.altKey = m.winKey = true;
    m.hotKey = Qt::Key_Delete;
    EXPECT_EQ(m.keyCombo(),
              (QList<int>{Qt::Key_Control, Qt::Key_Alt, Qt::Key_Shift, Qt::Key_Meta, Qt::Key_Delete}));
}

TEST(ZuvMappings, EnabledConditionsDecide) {
    auto blink = blinking();
    auto open = neutralState();
    const ZuvStateCondition blinkHolds = condition(ZuvAction::Blink, ZuvActionRule::Equal, true);
    const ZuvStateCondition smileFails = condition(ZuvAction::Smile, ZuvActionRule::GreaterThan, 0.5);
    ZuvStateCondition smileDisabled = smileFails;
    smileDisabled.enabled = false;
    ZuvStateCondition blinkDisabled = blinkHolds;
    blinkDisabled.enabled = false;

    struct Case {
        const char* what;
        std::vector<const ZuvStateCondition*> conditions;
        bool satisfied;
        int triggered;
        bool forBlink;
    };
    const Case cases[] = {
        {"no condition", {}, false, -1, false},
        {"only disabled ones", {&blinkDisabled, &smileDisabled}, false, -1, false},
        {"one that holds", {&blinkHolds}, true, ZuvAction::Blink, true},
        {"one that holds and a disabled one that fails",
         {&blinkHolds, &smileDisabled},
         true,
         ZuvAction::Blink,
         true},
        {"one that fails", {&blinkHolds, &smileFails}, false, ZuvAction::Blink, false},
        {"a disabled blink before the one that fails", {&blinkDisabled, &smileFails}, false, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZuvMapping m;
        for (const ZuvStateCondition* condition : c.conditions)
            m.addCondition(*condition);
        EXPECT_EQ(m.isSatisfied(blink.get()), c.satisfied);
        EXPECT_FALSE(m.isSatisfied(open.get()));
        EXPECT_EQ(m.triggeredActionType(blink.get()), c.triggered);
        EXPECT_EQ(m.isForAction(ZuvAction::Blink), c.forBlink);
        EXPECT_FALSE(m.isSatisfied(nullptr));
        EXPECT_EQ(m.triggeredActionType(nullptr), -1);
    }
}

TEST(ZuvMappings, ConditionAccessByIndex) {
    ZuvMapping m = smileMapping();
    EXPECT_EQ(m.condition(1), nullptr);
    EXPECT_EQ(m.condition(-1), nullptr);
    m.setCondition(3, ZuvStateCondition(ZuvAction::Blink)); // out of range: nothing
    ASSERT_EQ(m.conditions.size(), 1);
    m.setCondition(0, condition(ZuvAction::Clench, ZuvActionRule::LessThan, 0.2));
    EXPECT_EQ(*m.condition(0), condition(ZuvAction::Clench, ZuvActionRule::LessThan, 0.2));
}

TEST(ZuvMappings, CopiesStartUnsentWithConditionsOfTheirOwn) {
    QObject parent;
    ZuvMappingModel model;
    model.addMapping(smileMapping());
    RecordingKeyInjector keys;
    KeyboardEventSimulator simulator(keys, keys);
    ASSERT_TRUE(processMappings(&model, simulator, 0, smiling(0.9f).get()));
    ZuvMapping& fired = *model.mapping(0);
    ASSERT_TRUE(fired.wasSent());
    fired.setParent(&parent);

    ZuvMapping copy(fired);
    EXPECT_FALSE(copy.wasSent());
    EXPECT_EQ(copy.parent(), &parent);
    EXPECT_EQ(copy, fired);
    copy.condition(0)->threshold = 0.1;
    EXPECT_EQ(fired.condition(0)->threshold, QVariant(0.5));
}

TEST(ZuvMappings, SettingsAreQtProperties) {
    ZuvMapping m = smileMapping();
    EXPECT_EQ(m.property("keys").toString(), "k");
    EXPECT_TRUE(m.setProperty("playerNum", 3));
    EXPECT_EQ(m.playerNum, 3);
    const QVariant conditions = m.property("conditions");
    ASSERT_TRUE(conditions.isValid());
    QList<ZuvStateCondition> list = conditions.value<QList<ZuvStateCondition>>();
    ASSERT_EQ(list.size(), 1);
    list.append(ZuvStateCondition(ZuvAction::Blink));
    EXPECT_TRUE(m.setProperty("conditions", QVariant::fromValue(list)));
    EXPECT_EQ(m.conditions.size(), 2);

    ZuvMappingModel model;
    model.addMapping(m);
    const QList<ZuvMapping> mappings = model.property("mappings").value<QList<ZuvMapping>>();
    ASSERT_EQ(mappings.size(), 1);
    EXPECT_EQ(mappings.at(0), m);
}

TEST(ZuvMappingModels, OperationsEmitTheirSignals) {
    ZuvMappingModel model("keys.zkm");
    QStringList seen;
    QObject::connect(&model, &ZuvMappingModel::mappingAdded,
                     [&](int i) { seen << QString("added %1").arg(i); });
    QObject::connect(&model, &ZuvMappingModel::mappingCleared, [&] { seen << "cleared"; });
    QObject::connect(&model, &ZuvMappingModel::conditionAdded,
                     [&](int m, int i) { seen << QString("condition %1 %2").arg(m).arg(i); });
    QObject::connect(&model, &ZuvMappingModel::modelEdited, [&] { seen << "edited"; });

    model.addMapping(smileMapping());
    model.addMapping(smileMapping());
    model.addCondition(1, ZuvStateCondition(ZuvAction::Blink));
    model.addCondition(2, ZuvStateCondition(ZuvAction::Blink)); // out of range: nothing
    EXPECT_EQ(model.mapping(1)->conditions.size(), 2);
    model.triggerModelEdited();
    model.clear();
    EXPECT_EQ(model.count(), 0);
    EXPECT_EQ(model.objectName(), "keys.zkm");
    EXPECT_EQ(seen, (QStringList{"added 0", "edited", "added 1", "edited", "condition 1 1", "edited",
                                 "edited", "cleared", "edited"}));
}

TEST_F(Evaluation, SendOnceSendsWhenTheConditionsBeginToHold) {
    auto strong = smiling(0.9f);
    auto weak = smiling(0.2f);
    const ZuvState* states[] = {strong.get(), strong.get(), weak.get(), strong.get()};
    for (bool sendOnce : {true, false}) {
        SCOPED_TRACE(sendOnce);
        model.clear();
        ZuvMapping m = smileMapping("ab");
        m.sendOnce = sendOnce;
        model.addMapping(m);
        std::vector<int> sentAt;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(processMappings(&model, simulator, 0, states[i]), states[i] == strong.get());
            EXPECT_EQ(model.mapping(0)->wasSent(), sendOnce && states[i] == strong.get());
            if (!takeJobs(simulator).empty())
                sentAt.push_back(i);
        }
        EXPECT_EQ(sentAt, sendOnce ? std::vector<int>({0, 3}) : std::vector<int>({0, 1, 3}));
    }
}

TEST_F(Evaluation, QueuesWhatTheMappingSends) {
    ZuvMapping text = smileMapping("Hi");
    text.holdTime = 30;
    text.triggerDelayTime = 40;
    ZuvMapping hot = smileMapping();
    hot.sendHotKeys = true;
    hot.ctrlKey = true;
    hot.hotKey = Qt::Key_F5;
    hot.holdTime = 50;
    ZuvMapping posted = smileMapping("xy");
    posted.sendToFocus = false;
    posted.appTitle = "Target";
    const WindowRef target = keys.addWindow("Target");
    model.addMapping(text);
    model.addMapping(hot);
    model.addMapping(posted);

    ASSERT_TRUE(processMappings(&model, simulator, 0, smiling(0.9f).get()));
    const auto jobs = takeJobs(simulator);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0]->kind, KeyEvent::KeyString);
    EXPECT_EQ(jobs[0]->keys, "Hi");
    EXPECT_FALSE(jobs[0]->holdKey);
    EXPECT_EQ(jobs[0]->holdTime, 30u);
    EXPECT_EQ(jobs[0]->triggerDelayTime, 40u);
    EXPECT_EQ(jobs[1]->kind, KeyEvent::KeyCombo);
    EXPECT_EQ(jobs[1]->keyCombo, (QList<int>{Qt::Key_Control, Qt::Key_F5}));
    EXPECT_EQ(jobs[1]->holdTime, 50u);
    // Posted characters go out at once, on this thread.
    EXPECT_EQ(keys.takeRecords(), (Records{R::post(target, 'x'), R::post(target, 'y')}));
}

TEST_F(Evaluation, OtherUsersAndDisabledMappingsNeverFireAndForgetSent) {
    ZuvMapping user1 = smileMapping("1");
    user1.playerNum = 1;
    ZuvMapping disabled = smileMapping("d");
    disabled.enabled = false;
    model.addMapping(user1);
    model.addMapping(disabled);
    auto strong = smiling(0.9f);

    ASSERT_TRUE(processMappings(&model, simulator, 1, strong.get()));
    EXPECT_TRUE(model.mapping(0)->wasSent());
    model.mapping(1)->setSent(true);
    EXPECT_FALSE(processMappings(&model, simulator, 0, strong.get()));
    EXPECT_FALSE(model.mapping(0)->wasSent());
    EXPECT_FALSE(model.mapping(1)->wasSent());
    const auto jobs = takeJobs(simulator);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0]->keys, "1");
}

TEST_F(Evaluation, AHeldKeyIsReleasedWhenTheMappingStopsFiring) {
    ZuvMapping held = smileMapping("A");
    held.holdKey = true;
    model.addMapping(held);
    ASSERT_TRUE(processMappings(&model, simulator, 0, smiling(0.9f).get()));
    const auto jobs = takeJobs(simulator);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0]->holdKey);
    EXPECT_TRUE(keys.takeRecords().empty());

    EXPECT_FALSE(processMappings(&model, simulator, 0, smiling(0.1f).get()));
    // Shift up before the key, as a release of "A" goes.
    EXPECT_EQ(keys.takeRecords(), (Records{R::release(0x2A), R::release(0x1E)}));
}

// A user that goes (its headset left) gets no more evaluations: its
// mappings let go of their held keys and are re-armed at once; other users'
// mappings keep theirs.
TEST_F(Evaluation, AUserThatGoesLetsGoOfItsHeldKeys) {
    ZuvMapping held = smileMapping("A");
    held.holdKey = true;
    model.addMapping(held);
    ZuvMapping other = smileMapping("b");
    other.holdKey = true;
    other.playerNum = 1;
    model.addMapping(other);
    ASSERT_TRUE(processMappings(&model, simulator, 0, smiling(0.9f).get()));
    takeJobs(simulator);
    keys.takeRecords();
    ASSERT_TRUE(model.mapping(0)->wasSent());

    releaseUserKeys(&model, simulator, 0);
    EXPECT_EQ(keys.takeRecords(), (Records{R::release(0x2A), R::release(0x1E)})) << "user 1's 'b' stays";
    EXPECT_FALSE(model.mapping(0)->wasSent());
    releaseUserKeys(nullptr, simulator, 0);
    EXPECT_TRUE(keys.takeRecords().empty());
}

TEST_F(Evaluation, NothingForANullStateOrAnEmptyModel) {
    EXPECT_FALSE(processMappings(&model, simulator, 0, smiling(0.9f).get()));
    model.addMapping(smileMapping());
    EXPECT_FALSE(processMappings(&model, simulator, 0, nullptr));
    EXPECT_FALSE(processMappings(nullptr, simulator, 0, smiling(0.9f).get()));
    EXPECT_EQ(simulator.queuedJobs(), 0);
    EXPECT_TRUE(triggeredActions(&model, 0, nullptr).isEmpty());
    EXPECT_TRUE(triggeredActions(nullptr, 0, smiling(0.9f).get()).isEmpty());
}

TEST_F(Evaluation, LookupsOfTheSuiteTabs) {
    ZuvMapping smile = smileMapping("s");
    smile.enabled = false; // not consulted by the lookups
    ZuvMapping blink("blink");
    blink.keys = "b";
    blink.playerNum = 1;
    blink.addCondition(ZuvStateCondition(ZuvAction::Blink));
    model.addMapping(smile);
    model.addMapping(blink);
    auto state = smiling(0.9f);

    EXPECT_EQ(triggeredActions(&model, 0, state.get()), QList<int>{ZuvAction::Smile});
    EXPECT_TRUE(triggeredActions(&model, 1, state.get()).isEmpty());
    EXPECT_EQ(mappedKeysForAction(&model, 0, ZuvAction::Smile), "s");
    EXPECT_EQ(mappedKeysForAction(&model, 0, ZuvAction::Blink), "");
    EXPECT_EQ(mappedKeysForAction(&model, 1, ZuvAction::Blink), "b");

    EXPECT_EQ(findOrCreateMapping(&model, 1, ZuvAction::Blink), model.mapping(1));
    ZuvMapping* created = findOrCreateMapping(&model, 1, ZuvAction::Push);
    ASSERT_EQ(model.count(), 3);
    EXPECT_EQ(created, model.mapping(2));
    ZuvMapping expected;
    expected.playerNum = 1;
    expected.addCondition(ZuvStateCondition(ZuvAction::Push));
    EXPECT_EQ(*created, expected);
    EXPECT_EQ(findOrCreateMapping(nullptr, 0, ZuvAction::Push), nullptr);
}

class MappingSlots : public ::testing::Test {
protected:
    void SetUp() override { ZuvMapping::setKeyBackend(&keys, &keys); }
    void TearDown() override { ZuvMapping::setKeyBackend(nullptr, nullptr); }

    ZuvTest::CoreApplication app;
    RecordingKeyInjector keys;
};

TEST_F(MappingSlots, HotKeysGoDownAndComeUpAfterTheHoldTime) {
    ZuvMapping m;
    m.sendHotKeys = true;
    m.ctrlKey = true;
    m.hotKey = Qt::Key_Delete;
    m.holdTime = 30;
    // Started before the keys go down: on a busy machine this thread may
    // run again only late after it.
    QElapsedTimer clock;
    clock.start();
    m.triggerKeys(false);
    EXPECT_TRUE(m.wasSent());
    EXPECT_EQ(keys.takeRecords(), (Records{R::press(0x1D), R::press(0xD3)}));
    m.triggerKeys(false); // sent once already: nothing
    EXPECT_TRUE(keys.takeRecords().empty());

    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return keys.records().size() >= 4; })); // the presses too
    EXPECT_GE(clock.elapsed(), 28); // the hold, less the timer's 5 %
    EXPECT_EQ(keys.takeRecords(), (Records{R::release(0xD3), R::release(0x1D)}));
    EXPECT_FALSE(m.wasSent());
}

TEST_F(MappingSlots, KeyStringsSendTheirFirstCharacter) {
    ZuvMapping m;
    m.keys = "Qz";
    m.sendOnce = false;
    m.holdTime = 0; // released at once
    m.triggerKeys(false);
    EXPECT_EQ(keys.takeRecords(),
              (Records{R::press(0x2A), R::press(0x10), R::release(0x2A), R::release(0x10)}));
    EXPECT_FALSE(m.wasSent());
}

TEST_F(MappingSlots, TheControlPanelsOwnWindowGetsNothing) {
    ZuvMapping m;
    m.keys = "a";
    m.triggerKeys(true);
    EXPECT_FALSE(m.wasSent());
    runEventsFor(40);
    EXPECT_TRUE(keys.records().empty());
}

TEST_F(MappingSlots, WithoutFocusTheKeysArePostedToTheTargetWindow) {
    const WindowRef window = keys.addWindow("Editor");
    ZuvMapping m;
    m.keys = "ok";
    m.sendToFocus = false;
    m.appTitle = "Editor";
    m.triggerKeys(true);
    EXPECT_TRUE(m.wasSent());
    EXPECT_EQ(keys.takeRecords(), (Records{R::post(window, 'o'), R::post(window, 'k')}));
    m.releaseKeys();
    EXPECT_FALSE(m.wasSent());
    EXPECT_EQ(keys.takeRecords(), Records{R::release(0x18)});
}
