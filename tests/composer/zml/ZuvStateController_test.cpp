#include "support/StubComposerMediator.h"
#include "support/TempDir.h"

#include "composer/zml/ZuvStateController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Zuvion::Composer;

namespace {

class ZuvStateControllerTest : public ::testing::Test {
protected:
    // Writes the document to a fresh file and loads it.
    bool load(const std::string& document) {
        const std::string path = dir.file("script" + std::to_string(++files) + ".zuv");
        ZuvTest::writeFile(path, document);
        return controller.load(QString::fromStdString(path));
    }
    std::string sequence(const std::string& blocks, const std::string& config = "") {
        return "<ZML version=\"1\" language=\"en_US\">" + config + "<sequence>" + blocks +
               "</sequence></ZML>";
    }
    // The frame of a tick, valid until the next call.
    const ZuvState* stateAt(unsigned tick) {
        ZS_Init(&last);
        EXPECT_TRUE(controller.frame(&last, tick)) << tick;
        return &last;
    }

    ZuvTest::TempDir dir;
    int files = 0;
    ZuvState last;
    ZuvTest::StubComposerMediator mediator;
    ZuvStateController controller{&mediator};
};

const std::string kBlinkReset =
    "<config><autoreset group=\"facior_eye\" event=\"blink\" value=\"1\"/></config>";

} // namespace

TEST_F(ZuvStateControllerTest, NoFrameBeforeTheFirstKeyFrame) {
    EXPECT_EQ(controller.length(), 0u);
    ZuvState state;
    EXPECT_FALSE(controller.frame(&state, 0)); // nothing loaded

    ASSERT_TRUE(load(sequence("<time value=\"2s\"><mentrix event=\"drop\" value=\"0.25\"/></time>")));
    EXPECT_EQ(controller.length(), 66u);
    std::memset(&state, 0x5A, sizeof state);
    const ZuvState untouched = state;
    for (unsigned tick : {0u, 1u, 63u}) {
        EXPECT_FALSE(controller.frame(&state, tick));
        EXPECT_EQ(std::memcmp(&state, &untouched, sizeof state), 0) << tick;
    }
    EXPECT_FALSE(controller.frame(nullptr, 64));
    EXPECT_EQ(ZS_MentrixGetCurrentAction(stateAt(64)), 16);
}

TEST_F(ZuvStateControllerTest, InBetweenAndLaterTicksTakeTheLatestFrameWithTheAutoreset) {
    ASSERT_TRUE(load(sequence("<time value=\"0s\"><facior_eye event=\"blink\" value=\"1\"/></time>"
                              "<time value=\"1s\"><mentrix event=\"push\" value=\"0.5\"/>"
                              "<facior_eye event=\"blink\" value=\"1\"/></time>",
                              kBlinkReset)));
    EXPECT_EQ(ZS_FaciorIsBlink(stateAt(0)), 1); // a key frame is served as rendered
    EXPECT_EQ(ZS_FaciorIsEyesOpen(stateAt(1)), 1);
    EXPECT_EQ(ZS_FaciorIsBlink(stateAt(32)), 1);
    for (unsigned tick : {33u, 34u, 1000u, 4000000000u}) {
        const ZuvState state = *stateAt(tick);
        EXPECT_EQ(ZS_FaciorIsEyesOpen(&state), 1) << tick;
        EXPECT_EQ(ZS_MentrixGetCurrentActionPower(&state), 0.5f) << tick;
    }

    ASSERT_TRUE(load(sequence("<time value=\"0s\"><facior_eye event=\"blink\" value=\"1\"/></time>")));
    EXPECT_EQ(ZS_FaciorIsBlink(stateAt(0)), 1);
    EXPECT_EQ(ZS_FaciorIsBlink(stateAt(1)), 1); // no autoreset
}

// The table as it stands at the end of the read applies between frames,
// even where blocks before the setting rendered without it.
TEST_F(ZuvStateControllerTest, DerivedFramesUseTheFinalAutoresetTable) {
    ASSERT_TRUE(load("<ZML version=\"1\" language=\"en_US\"><sequence>"
                     "<time value=\"0s\"><facior_eye event=\"blink\" value=\"1\"/></time>"
                     "<time value=\"1s\"><mentrix event=\"lift\" value=\"1\"/></time></sequence>" +
                     kBlinkReset + "</ZML>"));
    EXPECT_EQ(ZS_FaciorIsBlink(stateAt(32)), 1); // rendered before the setting
    EXPECT_EQ(ZS_FaciorIsEyesOpen(stateAt(5)), 1);
}

TEST_F(ZuvStateControllerTest, CacheKeepsTheHundredMostRecentlyUsedDerivedFrames) {
    ASSERT_TRUE(load(sequence("<time value=\"0s\"><mentrix event=\"right\" value=\"0.75\"/></time>")));
    const ZuvState first = *stateAt(2);
    for (unsigned tick = 1; tick <= 100; ++tick)
        stateAt(tick);
    EXPECT_TRUE(controller.hasCachedFrame(1));
    EXPECT_TRUE(controller.hasCachedFrame(100));
    stateAt(1); // now the most recently used
    stateAt(101);
    EXPECT_TRUE(controller.hasCachedFrame(1));
    EXPECT_FALSE(controller.hasCachedFrame(2));
    EXPECT_TRUE(controller.hasCachedFrame(101));
    const ZuvState rebuilt = *stateAt(2);
    EXPECT_TRUE(controller.hasCachedFrame(2));
    EXPECT_FALSE(controller.hasCachedFrame(3)); // the least recently used went
    EXPECT_EQ(std::memcmp(&rebuilt, &first, sizeof rebuilt), 0);
    EXPECT_EQ(ZS_MentrixGetCurrentAction(&rebuilt), 64);
}

TEST_F(ZuvStateControllerTest, SecondLoadDiscardsEveryFrameOfTheFirst) {
    ASSERT_TRUE(load(sequence("<time value=\"0s\"><mentrix event=\"push\" value=\"1\"/></time>")));
    EXPECT_EQ(ZS_MentrixGetCurrentAction(stateAt(10)), 2);
    ASSERT_TRUE(controller.hasCachedFrame(10));
    ASSERT_TRUE(load(sequence("<time value=\"0s\"><mentrix event=\"pull\" value=\"1\"/></time>")));
    EXPECT_FALSE(controller.hasCachedFrame(10));
    EXPECT_EQ(ZS_MentrixGetCurrentAction(stateAt(10)), 4);

    ASSERT_TRUE(load(sequence("<time value=\"3s\"><mentrix event=\"lift\" value=\"1\"/></time>")));
    ZuvState state;
    EXPECT_FALSE(controller.frame(&state, 10)); // before the new first frame
}

TEST_F(ZuvStateControllerTest, FailedLoadReportsTheReaderTextAndKeepsThePartialScript) {
    ASSERT_FALSE(load(sequence("<time value=\"0s\"><mentrix event=\"push\" shape=\"normal\"/></time>"
                               "<time value=\"2s\"><mentrix event=\"bogus\" value=\"1\"/></time>")));
    EXPECT_TRUE(controller.errorString().startsWith("ZML parse error on line 1, column "))
        << qPrintable(controller.errorString());
    EXPECT_EQ(controller.length(), 33u);
    EXPECT_EQ(ZS_MentrixGetCurrentAction(stateAt(40)), 2);

    const QString missing = QString::fromStdString(dir.file("absent.zuv"));
    EXPECT_FALSE(controller.load(missing));
    EXPECT_EQ(controller.errorString(), QString("The file %1 could not be opened.").arg(missing));
    EXPECT_EQ(controller.length(), 0u);
}
