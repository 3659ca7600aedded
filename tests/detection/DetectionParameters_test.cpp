#include "detection/DetectionParameters.h"
#include "detection/DeviceInfo.h"
#include "model/ZuvProfile.h"
#include "foundation/ParameterKey.h"

#include "DetectionHarness.h"
#include "support/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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
