#include "engine/session/UserSession.h"
#include "support/CountedProfile.h"
#include "support/RecordingDetection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>

using namespace Zuvion;
using ZuvTest::CountedProfile;
using ZuvTest::DetectionScript;
using ZuvTest::RecordingDetection;

namespace {

// A profile that writes its end into the detection's call log, so that a
// test sees it between the detection's calls.
class NotingProfile : public HashTableProfile {
public:
    NotingProfile(std::shared_ptr<DetectionScript> script, std::string name)
        : m_script(std::move(script)), m_name(std::move(name)) {}
    ~NotingProfile() override { m_script->note("freed " + m_name); }

private:
    std::shared_ptr<DetectionScript> m_script;
    std::string m_name;
};

class UserSessionTest : public ::testing::Test {
protected:
    std::unique_ptr<Detection> detection() { return std::make_unique<RecordingDetection>(script); }
    std::unique_ptr<HashTableProfile> profile(const std::string& name = "profile") {
        return std::make_unique<NotingProfile>(script, name);
    }
    std::unique_ptr<UserSession> session(int rate = 128) {
        return std::make_unique<UserSession>(profile(), 7, 3, detection(), rate, std::vector<int>{3, 5, 52},
                                             "serial:SN1");
    }

    std::shared_ptr<DetectionScript> script = std::make_shared<DetectionScript>();
};

Matrix<double> block(unsigned int samples) {
    return Matrix<double>(3, samples);
}

} // namespace

TEST_F(UserSessionTest, NewSessionBindsAndInitialisesItsDetectionAndStartsFromAFreshState) {
    auto s = session();
    EXPECT_EQ(script->calls(), (std::vector<std::string>{"setSession", "init"}));
    EXPECT_EQ(s->detection()->session(), s.get());
    EXPECT_EQ(s->userId(), 3);
    EXPECT_EQ(s->deviceId(), 7);
    EXPECT_EQ(s->samplingRate(), 128);
    EXPECT_EQ(s->channels(), (std::vector<int>{3, 5, 52}));
    EXPECT_EQ(s->deviceInfo(), "serial:SN1");
    // The detection reaches the rate and the channels through its session.
    EXPECT_EQ(s->detection()->samplingRate(), 128);
    EXPECT_EQ(s->detection()->channelList(), (std::vector<int>{3, 5, 52}));

    ZuvState state = *s->state();
    EXPECT_EQ(state.actionLabel, 1);
    EXPECT_EQ(state.batteryLevel, -1);
    state.actionLabel = 0;
    state.batteryLevel = 0;
    const ZuvState zero{};
    EXPECT_EQ(std::memcmp(&state, &zero, sizeof state), 0);
}

TEST_F(UserSessionTest, DestructionStopsTheDetectionBeforeFreeingItAndThenTheProfile) {
    session().reset();
    EXPECT_EQ(script->calls(),
              (std::vector<std::string>{"setSession", "init", "stop", "destroyed", "freed profile"}));
    // A stop that throws is contained: a destructor cannot pass it on.
    script->setStopThrows(DetectionScript::Throw::StdException);
    session().reset();
    EXPECT_EQ(script->alive(), 0);
    EXPECT_EQ(script->count("freed profile"), 2);
}

TEST_F(UserSessionTest, ProcessReportsOnlyChangesThatMakeANewState) {
    auto s = session();
    auto b = block(4);
    EXPECT_FALSE(s->process(b)) << "a detection that writes nothing";

    script->setOnRun([](ZuvState& state, const Matrix<double>&) { state.batteryLevel = 3; });
    EXPECT_FALSE(s->process(b)) << "the battery level alone";
    EXPECT_EQ(s->state()->batteryLevel, 3);

    script->setOnRun([](ZuvState& state, const Matrix<double>&) { state.signalQualityData[7] = 2; });
    EXPECT_TRUE(s->process(b)) << "one contact-quality level";
    EXPECT_FALSE(s->process(b)) << "the same level again";

    script->setOnRun([](ZuvState& state, const Matrix<double>&) { state.meditationScore = 0.5f; });
    EXPECT_TRUE(s->process(b)) << "a suite field";
    EXPECT_EQ(script->count("run 4"), 5);
}

TEST_F(UserSessionTest, TimeFromStartCountsProcessedSamples) {
    auto s = session(128);
    EXPECT_FLOAT_EQ(s->timeFromStart(), 0.0f);
    for (unsigned int samples : {4u, 4u, 5u}) {
        auto b = block(samples);
        s->process(b);
    }
    EXPECT_EQ(s->timeFromStart(), 0.1015625f); // 13 / 128, exact in a float
    // A device that reports no rate has no time rather than an infinite one.
    auto rateless = session(0);
    auto b = block(4);
    rateless->process(b);
    EXPECT_EQ(rateless->timeFromStart(), 0.0f);
}

TEST_F(UserSessionTest, SetProfileStopsTheDetectionFreesTheOldProfileThenInitialises) {
    auto s = session();
    script->setInitAnswer(5);
    EXPECT_EQ(s->setProfile(profile("second")), 5) << "the answer of init";
    EXPECT_EQ(script->calls(),
              (std::vector<std::string>{"setSession", "init", "stop", "freed profile", "init"}));

    HashTableProfile* installed = s->profile();
    EXPECT_THROW(s->setProfile(nullptr), std::invalid_argument);
    EXPECT_EQ(s->profile(), installed);
    EXPECT_EQ(script->count("stop"), 1) << "a refused profile does not stop the detection";
}

TEST_F(UserSessionTest, ASessionCannotBeBuiltWithoutADetectionOrAProfile) {
    int deleted = 0;
    EXPECT_THROW(UserSession(std::make_unique<CountedProfile>(deleted), 1, 0, nullptr, 128, {}, ""),
                 std::invalid_argument);
    EXPECT_EQ(deleted, 1);
    EXPECT_THROW(UserSession(nullptr, 1, 0, detection(), 128, {}, ""), std::invalid_argument);
    EXPECT_EQ(script->alive(), 0);
}

TEST(UserSessionList, GivesOutTheLowestFreeUserId) {
    auto script = std::make_shared<DetectionScript>();
    UserSessionList list;
    auto add = [&](int deviceId) {
        return list
            .add(std::make_unique<RecordingDetection>(script), std::make_unique<HashTableProfile>(), deviceId,
                 128, {}, "")
            ->userId();
    };
    EXPECT_EQ(add(10), 0) << "the first session of an empty list";
    EXPECT_EQ(add(11), 1);
    EXPECT_EQ(add(12), 2);

    EXPECT_EQ(list.removeByDevice(11), UserSessionList::FOUND);
    EXPECT_EQ(list.removeByDevice(11), UserSessionList::NOT_FOUND);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(add(13), 1) << "the id of a removed user comes back";
    EXPECT_EQ(add(14), 3);

    UserSession* found = nullptr;
    ASSERT_EQ(list.findByUser(1, found), UserSessionList::FOUND);
    EXPECT_EQ(found->deviceId(), 13);
    ASSERT_EQ(list.findByDevice(14, found), UserSessionList::FOUND);
    EXPECT_EQ(found->userId(), 3);
    UserSession* untouched = found;
    EXPECT_EQ(list.findByUser(9, found), UserSessionList::NOT_FOUND);
    EXPECT_EQ(list.findByDevice(11, found), UserSessionList::NOT_FOUND);
    EXPECT_EQ(found, untouched);

    // The snapshot lists the sessions in the order they were added.
    std::vector<int> order;
    for (UserSession* session : list.snapshot())
        order.push_back(session->deviceId());
    EXPECT_EQ(order, (std::vector<int>{10, 12, 13, 14}));
}

TEST(UserSessionList, AnInitThatThrowsLeavesTheListAsItWasAndLeaksNothing) {
    auto script = std::make_shared<DetectionScript>();
    int deleted = 0;
    UserSessionList list;
    list.add(std::make_unique<RecordingDetection>(script), std::make_unique<HashTableProfile>(), 1, 128, {},
             "");
    script->setInitThrows(DetectionScript::Throw::StdException);
    EXPECT_THROW(list.add(std::make_unique<RecordingDetection>(script),
                          std::make_unique<CountedProfile>(deleted), 2, 128, {}, ""),
                 std::runtime_error);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(script->alive(), 1);
    EXPECT_EQ(list.count(), 1);
    UserSession* found = nullptr;
    EXPECT_EQ(list.findByDevice(2, found), UserSessionList::NOT_FOUND);
}
