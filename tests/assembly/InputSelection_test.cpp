#include "assembly/InputSelection.h"

#include "model/ProfileManager.h"
#include "model/ZuvConfigParser.h"
#include "foundation/ParameterKey.h"
#include "input/ChannelTypes.h"
#include "input/CompositeInputDevice.h"
#include "input/ConsumerDongleStream.h"
#include "input/DataFileStream.h"
#include "input/HidDongleStream.h"
#include "input/RawUsbStream.h"
#include "input/ZuvDongleCQScaledStream.h"
#include "support/CapturedLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Zuvion;

namespace {

HardwareConfig hardware(int inputMode, int board, int harness = 0) {
    HardwareConfig record = hardwareConfig();
    record.inputMode = inputMode;
    record.board = board;
    record.harness = harness;
    return record;
}

class InputSelectionTest : public ::testing::Test {
protected:
    // The choices for a configuration file with the text (none when empty).
    std::vector<InputChoice> choose(const std::string& configText,
                                    const HardwareConfig& record = hardwareConfig()) {
        if (!configText.empty())
            ZuvTest::writeFile(ENGINE_CONFIG_FILE, configText);
        ZuvConfigParser config;
        config.parse(ENGINE_CONFIG_FILE);
        return chooseInputs(config, record, manager);
    }
    // A profile file holding "test-preloaded" = value.
    void writeProfile(const std::string& name, int value) {
        HashTableProfile profile;
        profile.set(parameterKey("test-preloaded"), new ZuvVariant(value));
        std::string bytes;
        ASSERT_EQ(manager.profileToStr(&profile, bytes), 0);
        ZuvTest::writeFile(name, bytes);
    }
    static int preloadedValue(ZuvProfile& profile) {
        const ZuvVariant* value = profile.get(parameterKey("test-preloaded"));
        return value ? value->toInt() : -1;
    }

    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd{dir.path()};
    BoostProfileManager manager;
};

TEST_F(InputSelectionTest, WithoutDataFilesTheHardwareRecordChoosesTheReceiverStream) {
    struct Case {
        int inputMode, board, harness;
        std::vector<InputKind> kinds;
        double eegScale;
    };
    const double receiver = 20.0 / 39.0, board0 = 25.0 / 27.0, rawUsb = 1.0 / 78.0;
    const Case cases[] = {
        {2, 3, 0, {InputKind::ZuvDongle}, receiver}, // the shipped record
        {2, 0, 0, {InputKind::ZuvDongle}, board0},
        {2, 1, 2, {InputKind::ZuvDongle}, receiver},
        {2, 2, 0, {InputKind::ZuvDongle}, receiver},
        {2, 3, 2, {InputKind::ZuvDongleCQScaled}, receiver},
        {2, 4, 2, {InputKind::ZuvDongleCQScaled}, receiver},
        {2, 5, 0, {InputKind::Consumer30Dongle}, receiver},
        {2, 6, 0, {InputKind::Consumer40Dongle}, receiver},
        {1, 3, 0, {InputKind::RawUsb}, rawUsb},
        {1, 9, 0, {InputKind::RawUsb}, rawUsb},
        {2, 7, 0, {}, 0},
        {0, 3, 0, {}, 0},
        {3, 3, 0, {}, 0},
    };
    for (const Case& c : cases) {
        std::vector<InputChoice> choices = choose("", hardware(c.inputMode, c.board, c.harness));
        std::vector<InputKind> kinds;
        for (const InputChoice& choice : choices) {
            kinds.push_back(choice.kind);
            EXPECT_DOUBLE_EQ(choice.eegScale, c.eegScale);
            EXPECT_EQ(choice.gyroScale, 1.0);
            EXPECT_EQ(choice.profile, nullptr);
        }
        EXPECT_EQ(kinds, c.kinds) << "mode " << c.inputMode << " board " << c.board << " harness "
                                  << c.harness;
    }
}

TEST_F(InputSelectionTest, AnUnknownBoardIsLoggedAsAnError) {
    const std::string log = ZuvTest::logged([&] { EXPECT_TRUE(choose("", hardware(2, 9)).empty()); });
    EXPECT_NE(log.find(" E ZE_EngineConnect : unknown board type [9]"), std::string::npos) << log;
}

TEST_F(InputSelectionTest, EachChoiceBuildsItsStream) {
    auto built = [](InputKind kind) {
        InputChoice choice;
        choice.kind = kind;
        choice.fileName = "absent.csv";
        return makeInput(choice);
    };
    EXPECT_NE(dynamic_cast<DataFileStream*>(built(InputKind::DataFile).get()), nullptr);
    EXPECT_NE(dynamic_cast<RawUsbStream*>(built(InputKind::RawUsb).get()), nullptr);
    auto plain = built(InputKind::ZuvDongle);
    EXPECT_NE(dynamic_cast<ZuvDongleStream*>(plain.get()), nullptr);
    EXPECT_EQ(dynamic_cast<ZuvDongleCQScaledStream*>(plain.get()), nullptr);
    EXPECT_NE(dynamic_cast<ZuvDongleCQScaledStream*>(built(InputKind::ZuvDongleCQScaled).get()), nullptr);
    EXPECT_NE(dynamic_cast<Consumer30DongleStream*>(built(InputKind::Consumer30Dongle).get()), nullptr);
    EXPECT_NE(dynamic_cast<Consumer40DongleStream*>(built(InputKind::Consumer40Dongle).get()), nullptr);
}

TEST_F(InputSelectionTest, DataFilesReplaceTheReceiverInNameOrderWithTheirProfiles) {
    writeProfile("alice.zvu", 42);
    ZuvTest::writeFile("broken.zvu", "not a profile");
    ZuvTest::writeFile("empty.zvu", "");
    std::vector<InputChoice> choices;
    const std::string log = ZuvTest::logged([&] {
        choices = choose("isofflinestreamon = 1\n"
                         "isrealtime = 0\n"
                         "datafile = b.csv, alice.zvu\n"
                         "datafile = a.csv\n"
                         "datafile = c.csv, broken.zvu\n"
                         "datafile = d.csv, missing.zvu\n"
                         "datafile = e.csv, empty.zvu\n");
    });
    ASSERT_EQ(choices.size(), 5u);
    const char* names[] = {"a.csv", "b.csv", "c.csv", "d.csv", "e.csv"};
    for (size_t i = 0; i < choices.size(); ++i) {
        EXPECT_EQ(choices[i].kind, InputKind::DataFile);
        EXPECT_EQ(choices[i].fileName, names[i]);
        EXPECT_EQ(choices[i].eegScale, 1.0 / 8192.0);
        EXPECT_EQ(choices[i].gyroScale, 1.0);
        EXPECT_EQ(choices[i].linesPerRead, 4);
    }
    ASSERT_NE(choices[1].profile, nullptr);
    EXPECT_EQ(preloadedValue(*choices[1].profile), 42);
    // A profile that fails to load is no profile: its stream gets none.
    EXPECT_EQ(choices[0].profile, nullptr);
    EXPECT_EQ(choices[2].profile, nullptr);
    EXPECT_EQ(choices[3].profile, nullptr);
    EXPECT_EQ(choices[4].profile, nullptr);
    // An empty profile name is not even tried.
    EXPECT_EQ(ZuvTest::count(log, "ZE_EngineConnect : Loading file"), 4) << log;
    EXPECT_EQ(ZuvTest::count(log, "ZE_EngineConnect : Profile  [alice.zvu] has been loaded."), 1);
    EXPECT_EQ(ZuvTest::count(log, "ZE_EngineConnect : Error loading profile  [broken.zvu]"), 1);
    EXPECT_EQ(ZuvTest::count(log, "loadUserProfileFromDisk : Cannot open file [missing.zvu]"), 1);
    EXPECT_EQ(ZuvTest::count(log, "ZE_EngineConnect : Error loading profile  [missing.zvu]"), 1);
    EXPECT_EQ(ZuvTest::count(log, "ZE_EngineConnect : Error loading profile  [empty.zvu]"), 1);
}

TEST_F(InputSelectionTest, RealTimePlaybackIsPacedByTheClock) {
    std::vector<InputChoice> choices = choose("isofflinestreamon=1\nisrealtime=1\ndatafile=a.csv\n");
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].linesPerRead, 0);
}

TEST_F(InputSelectionTest, OfflineStreamingDecidesBetweenDataFilesAndTheReceiver) {
    // On without any data file: no input at all, not the receiver.
    EXPECT_TRUE(choose("isofflinestreamon = 1\n").empty());
    // Off: the data-file lines are not played.
    std::vector<InputChoice> off = choose("isofflinestreamon = 0\ndatafile = a.csv\n");
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0].kind, InputKind::ZuvDongle);
}

TEST_F(InputSelectionTest, TheDataFileStreamHandsItsProfileOutWithItsDevice) {
    writeProfile("alice.zvu", 7);
    ZuvTest::writeFile("a.csv", "labels:AF3 F7\n1,2\n3,4\n");
    std::vector<InputChoice> choices = choose("isofflinestreamon = 1\ndatafile = a.csv, alice.zvu\n");
    std::unique_ptr<CompositeInputDevice> input = buildInput(choices);
    EXPECT_EQ(choices[0].profile, nullptr); // taken by the stream
    const int id = input->nextNewDevice();
    ASSERT_NE(id, NO_DEVICE);
    ZuvProfile* handed = nullptr;
    ASSERT_EQ(input->userHint(id, &handed), 0);
    std::unique_ptr<ZuvProfile> owned(handed);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(preloadedValue(*owned), 7);
    EXPECT_EQ(input->nextNewDevice(), NO_DEVICE);
}

} // namespace
