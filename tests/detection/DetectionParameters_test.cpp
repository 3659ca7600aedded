#include "detection/DetectionParameters.h"
#include "detection/DeviceInfo.h"
#include "foundation/ParameterKey.h"
#include "model/ZuvProfile.h"

#include "DetectionHarness.h"
#include "support/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>

using namespace Zuvion;

namespace {

TEST(ParameterReader, NumbersInRangeAreTakenWhateverTheirType) {
    const DetectionParameter p("suite-gain", 2, 0, 10, ZuvVariant::Type::Int);
    EXPECT_EQ(p.key(), parameterKey("suite-gain"));
    HashTableProfile profile;
    ParameterReader reader;
    for (const ZuvVariant& v : {ZuvVariant(7.5), ZuvVariant(7.5f), ZuvVariant(7)}) {
        profile.set(p.key(), new ZuvVariant(v));
        EXPECT_EQ(reader.read(&profile, p, "Probe"), v.toDouble());
    }
    EXPECT_EQ(reader.readInt(&profile, p, "Probe"), 7);
    EXPECT_EQ(reader.read(nullptr, p, "Probe"), 2.0);
}

TEST(ParameterReader, AMissingKeyGetsItsDefaultStoredInItsType) {
    const DetectionParameter p("suite-gain", 2, 0, 10, ZuvVariant::Type::Int);
    HashTableProfile profile;
    ParameterReader reader;
    EXPECT_EQ(reader.read(&profile, p, "Probe"), 2.0);
    ASSERT_TRUE(profile.has(p.key()));
    EXPECT_EQ(profile.get(p.key())->type(), ZuvVariant::Type::Int);
    EXPECT_TRUE(p.heldAtDefault(&profile));
}

TEST(ParameterReader, BadValuesGiveTheDefaultKeepTheStoredValueAndWarnOncePerKey) {
    const DetectionParameter p("suite-gain", 2, 0, 10);
    const DetectionParameter q("suite-offset", 25, 20, 30);
    HashTableProfile profile;
    ParameterReader reader;
    const double inf = std::numeric_limits<double>::infinity();
    for (const ZuvVariant& bad :
         {ZuvVariant(11.0), ZuvVariant(-0.5f), ZuvVariant(std::nan("")), ZuvVariant(inf),
          ZuvVariant(std::string("5")), ZuvVariant(Matrix<double>(2, 2))}) {
        profile.set(p.key(), new ZuvVariant(bad));
        profile.set(q.key(), new ZuvVariant(bad));
        const std::string log = ZuvTest::logged([&] {
            EXPECT_EQ(reader.read(&profile, p, "Probe"), 2.0);
            EXPECT_EQ(reader.read(&profile, p, "Probe"), 2.0);
            EXPECT_EQ(reader.read(&profile, q, "Probe"), 25.0);
        });
        EXPECT_EQ(profile.get(p.key())->type(), bad.type()) << "the stored value stays";
        reader.forgetWarnings();
        EXPECT_EQ(ZuvTest::count(log, "suite-gain"), 1) << log;
        EXPECT_EQ(ZuvTest::count(log, "suite-offset"), 1) << log;
    }
}

// A reader remembers where it found each value; whatever happens to the
// profiles in between, each read gives what the profile it is handed holds.
TEST(ParameterReader, ReadsWhatEachProfileHoldsNowWhateverHappenedSinceTheLastRead) {
    const DetectionParameter gain("suite-gain", 2, 0, 10);
    ParameterReader reader;
    auto read = [&](HashTableProfile& profile, const DetectionParameter* p = nullptr) {
        return reader.read(&profile, p ? *p : gain, "Probe");
    };
    HashTableProfile a, b, c;
    a.set(gain.key(), new ZuvVariant(3.0));
    b.set(gain.key(), new ZuvVariant(4.0));
    c.set(gain.key(), new ZuvVariant(5.0));
    EXPECT_EQ(read(a), 3.0);
    EXPECT_EQ(read(b), 4.0);
    EXPECT_EQ(read(a), 3.0) << "another profile between two reads";
    a.swap(b);
    EXPECT_EQ(read(a), 4.0) << "swapped";
    EXPECT_EQ(read(b), 3.0) << "swapped";
    a = c;
    EXPECT_EQ(read(a), 5.0) << "copied over";
    a = HashTableProfile();
    EXPECT_EQ(read(a), 2.0) << "emptied: the default";
    a.set(gain.key(), new ZuvVariant(6.0));
    EXPECT_EQ(read(a), 6.0) << "set again";

    std::optional<HashTableProfile> place(std::in_place);
    place->set(gain.key(), new ZuvVariant(7.0));
    EXPECT_EQ(read(*place), 7.0);
    place.reset();
    place.emplace();
    place->set(gain.key(), new ZuvVariant(8.0));
    EXPECT_EQ(read(*place), 8.0) << "a new profile in the place of the old";

    alignas(DetectionParameter) unsigned char storage[sizeof(DetectionParameter)];
    DetectionParameter* parameter = new (storage) DetectionParameter("suite-gain", 2, 0, 10);
    EXPECT_EQ(read(a, parameter), 6.0);
    parameter->~DetectionParameter();
    parameter = new (storage) DetectionParameter("suite-offset", 25, 20, 30);
    a.set(parameter->key(), new ZuvVariant(21.0));
    EXPECT_EQ(read(a, parameter), 21.0) << "a new parameter in the place of the old";
    parameter->~DetectionParameter();
}

// The reader's memory of where values lie grows with the parameters it has
// read and starts again past its bound; every read still finds its own value.
TEST(ParameterReader, ManyParametersEachReadTheirOwnValue) {
    std::vector<std::unique_ptr<DetectionParameter>> parameters;
    HashTableProfile profile;
    for (int i = 0; i < 1500; ++i) {
        parameters.push_back(
            std::make_unique<DetectionParameter>("suite-p" + std::to_string(i), -1, -1, 1e6));
        profile.set(parameters.back()->key(), new ZuvVariant(double(i)));
    }
    ParameterReader reader;
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 0; i < 1500; i += pass + 1)
            ASSERT_EQ(reader.read(&profile, *parameters[i], "Probe"), double(i)) << "pass " << pass;
}

TEST(DetectionParameter, VersionsCompareExactlyOrAsFloats) {
    const DetectionParameter version("suite-version", 2.1531f, -1e9, 1e9);
    HashTableProfile profile;
    EXPECT_FALSE(version.heldAtDefault(&profile));
    profile.set(version.key(), new ZuvVariant(2.1531f));
    EXPECT_TRUE(version.heldAtDefault(&profile));
    profile.set(version.key(), new ZuvVariant(2.1531));
    EXPECT_FALSE(version.heldAtDefault(&profile));
    EXPECT_TRUE(version.heldAtDefault(&profile, true));
    profile.set(version.key(), new ZuvVariant(std::string("2.1531")));
    EXPECT_FALSE(version.heldAtDefault(&profile, true));
    EXPECT_THROW(DetectionParameter("suite-x", 20, 0, 10), std::invalid_argument);
}

TEST(DeviceInfoNumber, OnlyTheExactKeyAtAnItemStartWithDigitsCounts) {
    struct Case {
        const char* info;
        unsigned long value;
    };
    const Case cases[] = {
        {"serialNumber:SN1,dongleVersion:4624,headsetVersion:1376", 1376},
        {"headsetVersion:1362", 1362},
        {"fileName:x,sr:7812,headsetVersion:1376,dongleVersion:4624", 1376},
        {"serialNumber:SN1", 0},
        {"oldheadsetVersion:9,headsetVersion:5", 5},
        {"serialNumber:headsetVersion:9", 0},
        {"headsetVersion:", 0},
        {"headsetVersion:13a6", 0},
        {"headsetVersion: 1376", 0},
        {"headsetVersion:-1", 0},
        {"headsetVersion:65535", 65535},
        {"headsetVersion:65536", 0},
        {"headsetVersion:99999999999999999999999", 0},
        {"headsetVersion:7,headsetVersion:8", 7},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(deviceInfoNumber(c.info, HEADSET_VERSION_KEY, 65535), c.value) << c.info;
    EXPECT_EQ(deviceInfoNumber("dongleVersion:4624", DONGLE_VERSION_KEY, 5), 0u);
    EXPECT_EQ(deviceInfoNumber("dongleVersion:9", DONGLE_VERSION_KEY, 5), 0u);
    EXPECT_EQ(deviceInfoNumber("dongleVersion:5", DONGLE_VERSION_KEY, 5), 5u);
}

} // namespace
