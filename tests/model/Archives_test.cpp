#include "model/Archives.h"

#include "model/ArchiveLayouts.h"

#include "ArchiveTestUtil.h"
#include "model/RequestEvent.h"
#include "model/ZuvEngineEvent.h"
#include "model/ZuvProfile.h"

#include <boost/archive/text_oarchive.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

using namespace Zuvion;

namespace {

const std::string HEADER = "22 serialization::archive 18 ";

std::unique_ptr<ZuvEvent> roundTrip(ZuvEvent& event) {
    ZuvEventPackage sent(&event);
    const std::string text = packageToText(sent);
    ZuvEventPackage received;
    packageFromText(text, received);
    EXPECT_EQ(received.kind, event.kind());
    EXPECT_NE(received.event, nullptr);
    EXPECT_NE(received.event, &event);
    return std::unique_ptr<ZuvEvent>(received.event);
}

template <class T> std::unique_ptr<T> roundTripAs(ZuvEvent& event) {
    std::unique_ptr<ZuvEvent> back = roundTrip(event);
    T* typed = dynamic_cast<T*>(back.get());
    EXPECT_NE(typed, nullptr);
    if (typed)
        back.release();
    return std::unique_ptr<T>(typed);
}

// Loads text that must be refused: the error names what was read and no
// event comes out, not even the one the package pointed to before.
void expectRefused(const std::string& text, const std::string& why) {
    ZuvEngineEvent earlier;
    ZuvEventPackage package(&earlier);
    try {
        packageFromText(text, package);
        ADD_FAILURE() << "accepted: " << why;
        delete package.event;
    } catch (const ArchiveFormatError& e) {
        EXPECT_NE(std::string(e.what()).find("event package: "), std::string::npos) << e.what();
        EXPECT_EQ(package.event, nullptr) << why;
    }
}

std::string stateBytes(const ZuvState& state) {
    return std::string(reinterpret_cast<const char*>(&state), sizeof state);
}

} // namespace

TEST(EventPackage, ExampleFrameOfAUserAddedEvent) {
    ZuvEngineEvent event;
    event.setUserAdded(0);
    const std::string text = packageToText(ZuvEventPackage(&event));
    // Header, package class info, kind, engine-event class info (version 1),
    // event base class info, kind, type, Mentrix code, Facior code, user id.
    EXPECT_EQ(text, "22 serialization::archive 18 0 0 7 0 1 0 0 7 16 0 0 0");
    EXPECT_EQ(text.size(), 53u);
}

TEST(EventPackage, RequestsAndRepliesRoundTrip) {
    OptimizationParam_s optimization;
    optimization.enabled = true;
    optimization.faciorVitalBits = 0x12;
    optimization.moodraVitalBits = 0;

    RequestEvent request;
    request.makeSetParameter(0xffffffffu, "mentrix-trainingControl", 2.5f);
    request.makeSetOptimization(optimization);
    request.makeSetParameter(0xffffffffu, "mentrix-trainingControl", 2.5f);
    const std::string text = packageToText(ZuvEventPackage(&request));
    EXPECT_NE(text.find(" 4294967295 "), std::string::npos) << "a user id of -1 travels unsigned: " << text;
    auto back = roundTripAs<RequestEvent>(request);
    ASSERT_TRUE(back);
    unsigned user = 0;
    std::string key;
    float value = 0;
    back->getParameterArgs(user, key, value);
    EXPECT_EQ(back->getType(), SET_PARAMETER);
    EXPECT_EQ(user, 0xffffffffu);
    EXPECT_EQ(key, "mentrix-trainingControl");
    EXPECT_EQ(value, 2.5f);
    EXPECT_EQ(back->getOptimization(), optimization);
    HashTableProfile* none = nullptr;
    back->getProfileArgs(user, none);
    EXPECT_EQ(none, nullptr) << "only set-profile requests carry a profile";

    ReplyEvent reply(GYRO_DELTA, -3);
    reply.setText(std::string("bytes\0 with\nbreaks", 18));
    reply.setFloat(-1.25f);
    reply.setInt(0xfffffffeu);
    reply.setValuePair(-7, 2147483647);
    reply.setOptimization(optimization);
    auto backReply = roundTripAs<ReplyEvent>(reply);
    ASSERT_TRUE(backReply);
    EXPECT_EQ(backReply->getRequestType(), GYRO_DELTA);
    EXPECT_EQ(backReply->getCode(), -3);
    EXPECT_EQ(backReply->getText(), reply.getText());
    EXPECT_EQ(backReply->getFloat(), -1.25f);
    EXPECT_EQ(backReply->getInt(), 0xfffffffeu);
    int x = 0, y = 0;
    backReply->getValuePair(x, y);
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, 2147483647);
    EXPECT_EQ(backReply->getOptimization(), optimization);
}

TEST(EventPackage, FloatsThatAreNotNumbersOrInfiniteRoundTrip) {
    const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::denorm_min(),
                            -0.0f,
                            3.4028235e38f};
    for (const float value : values) {
        ReplyEvent reply(GET_PARAMETER, 0);
        reply.setFloat(value);
        auto back = roundTripAs<ReplyEvent>(reply);
        ASSERT_TRUE(back);
        const float got = back->getFloat();
        EXPECT_EQ(std::memcmp(&got, &value, sizeof value), 0) << value;
    }
    expectRefused(HEADER + "0 0 6 0 0 0 0 6 4 0  1.5x 0 0 0 0 0 0 0 0", "a float with trailing letters");
}

TEST(EventPackage, SetProfileRequestCarriesParametersWithoutLocks) {
    auto* profile = new HashTableProfile;
    ZuvTest::fillWithEveryType(*profile);
    profile->lockKey("int");
    profile->lockKey("not a value");
    RequestEvent request;
    request.makeSetUserProfile(4, profile);
    auto back = roundTripAs<RequestEvent>(request);
    ASSERT_TRUE(back);
    unsigned user = 0;
    HashTableProfile* carried = nullptr;
    back->getProfileArgs(user, carried);
    EXPECT_EQ(user, 4u);
    ASSERT_NE(carried, nullptr);
    ZuvTest::expectSameParameters(*profile, *carried);
    EXPECT_FALSE(carried->isLocked("int"));
    EXPECT_FALSE(carried->isLocked("not a value"));

    RequestEvent empty;
    empty.makeSetUserProfile(1, nullptr);
    EXPECT_THROW(packageToText(ZuvEventPackage(&empty)), ArchiveFormatError);
}

TEST(EventPackage, EngineEventsOfEveryTypeRoundTrip) {
    ZuvState state;
    ZS_Init(&state);
    ZS_MentrixSetActionSkills(&state, 1, 2, 3, 4);
    ZS_SetTimeFromStart(&state, 12.5f);
    const std::string text("an error\0 with a zero\n", 22);

    ZuvEngineEvent events[9];
    events[0].setError(text);
    events[1].setPreloadedProfile(3);
    events[2].setUserAdded(0xffffffffu);
    events[3].setUserRemoved(5, text);
    events[4].setStateUpdated(6, &state);
    events[5].setProfile(0xffff, text);
    events[6].setMentrixEvent(7, ZE_MENTRIX_SIGNATURE_UPDATED);
    events[7].setFaciorEvent(8, ZE_FACIOR_TRAINING_RESET);
    events[8].setInternalStateChanged(9);
    for (ZuvEngineEvent& event : events) {
        auto back = roundTripAs<ZuvEngineEvent>(event);
        ASSERT_TRUE(back);
        SCOPED_TRACE(event.getType());
        EXPECT_EQ(back->getType(), event.getType());
        EXPECT_EQ(back->getUserId(), event.getUserId());
        EXPECT_EQ(back->getMentrixEvent(), event.getMentrixEvent());
        EXPECT_EQ(back->getFaciorEvent(), event.getFaciorEvent());
        ASSERT_EQ(back->getText() != nullptr, event.getText() != nullptr);
        if (event.getText()) {
            EXPECT_EQ(*back->getText(), *event.getText());
        }
        ASSERT_EQ(back->getZuvState() != nullptr, event.getZuvState() != nullptr);
        if (event.getZuvState()) {
            EXPECT_EQ(stateBytes(*back->getZuvState()), stateBytes(state));
        }
    }
}

TEST(EventPackage, StatePayloadLongerOrShorterThanARecord) {
    ZuvState state;
    ZS_Init(&state);
    ZS_SetHeadsetOn(&state, 1);
    const std::string record = stateBytes(state);
    const std::string prefix = HEADER + "0 0 7 0 1 0 0 7 64 0 0 ";

    // Longer: only the first 512 bytes count.
    const std::string longer = record + std::string(88, '\x7f');
    ZuvEventPackage package;
    packageFromText(prefix + "600 " + longer + " 2", package);
    std::unique_ptr<ZuvEvent> owner(package.event);
    auto* event = dynamic_cast<ZuvEngineEvent*>(package.event);
    ASSERT_NE(event, nullptr);
    ASSERT_NE(event->getZuvState(), nullptr);
    EXPECT_EQ(stateBytes(*event->getZuvState()), record);
    EXPECT_EQ(event->getUserId(), 2u);

    // Shorter: the bytes given, then the rest of a fresh record.
    const std::string zeros(8, '\0');
    packageFromText(prefix + "8 " + zeros + " 3", package);
    owner.reset(package.event);
    event = dynamic_cast<ZuvEngineEvent*>(package.event);
    ASSERT_NE(event, nullptr);
    const ZuvState* shorter = event->getZuvState();
    ASSERT_NE(shorter, nullptr);
    EXPECT_EQ(ZS_MentrixGetCurrentAction(shorter), 1);
    int level = 0, maxLevel = 0;
    ZS_GetBatteryChargeLevel(shorter, &level, &maxLevel);
    EXPECT_EQ(level, -1);
}

TEST(EventPackage, EngineEventOfClassVersionZeroHasNoFaciorCode) {
    // Class information "0 0": version 0, so no Facior code follows the Mentrix code.
    ZuvEventPackage package;
    packageFromText(HEADER + "0 0 7 0 0 0 0 7 256 5 3", package);
    std::unique_ptr<ZuvEvent> owner(package.event);
    auto* event = dynamic_cast<ZuvEngineEvent*>(package.event);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->getType(), ZE_MENTRIX_EVENT);
    EXPECT_EQ(event->getMentrixEvent(), 5);
    EXPECT_EQ(event->getFaciorEvent(), 0);
    EXPECT_EQ(event->getUserId(), 3u);
}

TEST(EventPackage, OtherKindsCarryNoEventAndDropAnEarlierOne) {
    ZuvEventPackage quit;
    quit.kind = QUIT_EVENT;
    const std::string text = packageToText(quit);
    EXPECT_EQ(text, HEADER + "0 0 8");

    ZuvEngineEvent earlier;
    ZuvEventPackage package(&earlier);
    packageFromText(text, package);
    EXPECT_EQ(package.kind, QUIT_EVENT);
    EXPECT_EQ(package.event, nullptr);

    ZuvEventPackage mismatched(&earlier);
    mismatched.kind = REQUEST_EVENT;
    EXPECT_THROW(packageToText(mismatched), ArchiveFormatError);
}

TEST(EventPackage, MalformedInputIsRefused) {
    auto* profile = new HashTableProfile;
    ZuvTest::fillWithEveryType(*profile);
    RequestEvent request;
    request.makeSetUserProfile(1, profile);
    const std::string valid = packageToText(ZuvEventPackage(&request));

    // Every cut before the last number (whose own prefixes are numbers too).
    const std::size_t lastToken = valid.rfind(' ');
    for (std::size_t length = 0; length < lastToken; ++length)
        expectRefused(valid.substr(0, length), "cut at " + std::to_string(length));

    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {"22 serialization::archivX 18 0 0 8", "wrong signature"},
        {"22 serialization::archive 19 0 0 8", "newer library version"},
        {HEADER + "0 0 7 0 1 0 0 5 16 0 0 0", "a request's kind inside an engine event"},
        {HEADER + "0 0 6 0 0 0 0 6 2 99999999 abc", "a text longer than the input"},
        {HEADER + "0 0 6 0 0 0 0 6 2 -1 abc", "a negative text length"},
        {HEADER + "0 0 5 0 0 0 0 5 1 0  1 0 0 0 0 0 0 0 99999999 0", "more entries than the input holds"},
        {HEADER + "0 0 5 0 0 0 0 5 1 0  1 0 0 0 0 0 0 0 1 0 0 0 1 a 7 1 0\n0 9 1 0 0 0 0 0",
         "unknown value type"},
        {HEADER + "0 0 5 0 0 0 0 5 1 0  1 0 0 0 0 0 0 0 1 0 0 0 1 a 7 1 0\n0 3 3 0 40 0 0 0 0 0 0 0 0",
         "bad matrix"},
        {HEADER + "0 0 7 0 1 0 0 7 1 0 0 5 ab", "a text cut short"},
    };
    for (const auto& c : cases)
        expectRefused(c.text, c.why);
}

TEST(ProfileBytes, EveryValueTypeRoundTripsAndLocksStayBehind) {
    HashTableProfile profile;
    ZuvTest::fillWithEveryType(profile);
    profile.lockKey("double");
    const std::string bytes = profileToBytes(profile);

    // Header: signature, library version 18, sizes of int, long, float and
    // double on this platform, and the byte-order mark 1.
    const std::string header =
        std::string("\x16\0\0\0\0\0\0\0serialization::archive\x12\0\x04\x08\x04\x08\x01\0\0\0", 40);
    EXPECT_EQ(bytes.substr(0, header.size()), header);

    std::unique_ptr<HashTableProfile> back = profileFromBytes(bytes);
    ZuvTest::expectSameParameters(profile, *back);
    EXPECT_FALSE(back->isLocked("double"));
    EXPECT_EQ(profileToBytes(*back), bytes);

    HashTableProfile empty;
    std::unique_ptr<HashTableProfile> none = profileFromBytes(profileToBytes(empty));
    std::vector<std::string> keys{"stale"};
    none->listKeys(keys);
    EXPECT_TRUE(keys.empty());
}

namespace {

// Profile bytes of {a: 1.0, b: 2.0} and where the parts of entry b begin.
struct TwoEntries {
    std::string bytes;
    std::size_t count;  // the 8-byte entry count
    std::size_t keyB;   // the 8-byte length of key "b"
    std::size_t classB; // b's pointer: class id (2 bytes), object id (4), value (4 + 8)
};

TwoEntries twoEntries() {
    HashTableProfile profile;
    profile.set("a", new ZuvVariant(1.0));
    profile.set("b", new ZuvVariant(2.0));
    TwoEntries t;
    t.bytes = profileToBytes(profile);
    const std::size_t keyA = t.bytes.find(std::string("\x01\0\0\0\0\0\0\0a", 9));
    t.keyB = t.bytes.find(std::string("\x01\0\0\0\0\0\0\0b", 9));
    EXPECT_NE(keyA, std::string::npos);
    EXPECT_NE(t.keyB, std::string::npos);
    t.count = keyA - 5 - 4 - 8; // before the pair's class info and the item version
    t.classB = t.keyB + 9;
    EXPECT_EQ(t.bytes.size(), t.classB + 2 + 4 + 12);
    return t;
}

void expectRefusedProfile(const std::string& bytes, const std::string& message) {
    try {
        profileFromBytes(bytes);
        ADD_FAILURE() << "accepted, expected: " << message;
    } catch (const ArchiveFormatError& e) {
        EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
}

} // namespace

TEST(ProfileBytes, CraftedEntriesAreRefused) {
    const TwoEntries t = twoEntries();
    ASSERT_TRUE(profileFromBytes(t.bytes)); // the unaltered bytes load

    // b refers back to a's value (object id 0) instead of bringing its own.
    std::string shared = t.bytes.substr(0, t.classB + 2) + std::string(4, '\0');
    expectRefusedProfile(shared, "shares the value of another entry");

    std::string twice = t.bytes;
    twice[t.keyB + 8] = 'a';
    expectRefusedProfile(twice, "profile key \"a\" appears twice");

    // A class id other than a's: the library's own pointer loader would index
    // its class table with it.
    std::string otherClass = t.bytes;
    otherClass.replace(t.classB, 2, "\xfb\xff");
    expectRefusedProfile(otherClass, "profile entry \"b\" names another class");

    // The null-pointer tag in place of b's value.
    std::string null = t.bytes.substr(0, t.classB) + "\xff\xff";
    expectRefusedProfile(null, "profile entry \"b\" has no value");
}

TEST(ProfileBytes, LengthsBeyondTheInputAreRefusedBeforeAllocating) {
    const TwoEntries t = twoEntries();
    std::string longKey = t.bytes;
    longKey.replace(t.keyB, 8, std::string("\0\0\0\0\0\x01\0\0", 8)); // 2^40 bytes
    expectRefusedProfile(longKey, "string length 1099511627776 exceeds");

    std::string manyEntries = t.bytes;
    manyEntries.replace(t.count, 8, std::string("\0\0\0\0\0\0\0\x10", 8));
    expectRefusedProfile(manyEntries, "collection length 1152921504606846976 exceeds");

    std::string newer = t.bytes;
    newer[30] = '\x13';
    expectRefusedProfile(newer, "profile bytes: ");
    std::string otherLong = t.bytes;
    otherLong[33] = '\x04';
    expectRefusedProfile(otherLong, "size of long");
    expectRefusedProfile("", "profile bytes: ");
    expectRefusedProfile(t.bytes.substr(0, t.bytes.size() - 1), "profile bytes: ");
}

// The archive library reads the version byte after the signature unchecked;
// builds with assertions used to abort on such input instead of refusing it.
TEST(ProfileBytes, AnArchiveEndingRightAfterItsSignatureIsRefused) {
    const std::string bytes = twoEntries().bytes;
    // The length of the signature (8 bytes) and its 22 characters.
    const std::string cut = bytes.substr(0, 30);
    ASSERT_EQ(cut.substr(8), "serialization::archive");
    expectRefusedProfile(cut, "archive header cut short: 30 bytes");
    ExternalProfileManager store;
    store.addProfile("kept");
    EXPECT_THROW(storeFromBytes(storeToBytes(store).substr(0, 30), store), ArchiveFormatError);
    EXPECT_TRUE(store.hasProfile("kept"));
    // One byte more holds the version: from there on the usual checks apply.
    expectRefusedProfile(bytes.substr(0, 31), "profile bytes: ");
}

TEST(ProfileStoreArchive, AnIndividualStoreThroughABasePointerIsNamedByItsExportKey) {
    IndividualProfileManager individual("folder");
    individual.setProfileBytes("a", "x", 1);
    const ExternalProfileManager* base = &individual;
    std::ostringstream out;
    {
        boost::archive::text_oarchive archive(out);
        archive << base;
    }
    EXPECT_NE(out.str().find(" 24 IndividualProfileManager "), std::string::npos) << out.str();

    const std::string text = out.str();
    TextInput input(text);
    ExternalProfileManager* loaded = nullptr;
    input.archive() >> loaded;
    std::unique_ptr<ExternalProfileManager> owner(loaded);
    auto* typed = dynamic_cast<IndividualProfileManager*>(loaded);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->getDirectory(), "folder");
    EXPECT_TRUE(typed->hasProfile("a"));
}
